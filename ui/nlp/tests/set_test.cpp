/*
 * Checks how repeated times are recognized, first through the whole recognizer and then through
 * the set parser alone. describe() turns each result into one line of text, so a case compares the
 * full list and an extra or missing result fails it. The second test calls the parser directly to
 * reach frequency words and durations that have no timex.
 */
#include "ui/nlp/date_time_recognizer.h"
#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/date_time/base_set_parser.h"
#include "ui/nlp/src/duration/base_duration_parser.h"
#include "ui/nlp/src/duration/duration_extractor.h"
#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Fixed, so that no result depends on the day the tests run.
const QDateTime kSetReference = QDateTime(QDate(2021, 5, 12), QTime(10, 0), Qt::LocalTime);

// "text@start timex" of each result of the input.
std::vector<std::string> describe(const DateTimeRecognizer& recognizer, const char16_t* input) {
    std::vector<std::string> out;
    for (const ModelResult& r : recognizer.recognizeDateTime(QString::fromUtf16(input), kSetReference)) {
        // Stays empty when a result has no resolved values; the line then ends in a space instead
        // of the test crashing.
        QString timex;
        if (r.resolution && !r.resolution->values.empty()) {
            // Several values may come back for one phrase; the last one stands for the result
            // here.
            timex = r.resolution->values.back().get(u"timex"_qs).value_or(QString());
        }
        out.push_back((r.text + u'@' + QString::number(r.start) + u' ' + r.typeName + u' ' + timex).toStdString());
    }
    return out;
}

TEST(SetTest, RepetitionsResolveToSetTimexes) {
    struct Case {
        const char16_t* input;
        std::vector<std::string> results;
    };
    // The position shows what belongs to the set: "on mondays" starts at 4 and keeps its "on",
    // while "the 5th every month" starts at 12, after the "on". Texts come back in lower case, as
    // "Each Monday" shows. A time takes the place of a daily period, so "every day at 5pm" is T17
    // and not P1D. A plain "monday" stays a date; the plural or "every" makes it a set.
    const Case cases[] = {
        {u"daily", {"daily@0 datetimeV2.set P1D"}},
        {u"bi-weekly", {"bi-weekly@0 datetimeV2.set P2W"}},
        {u"semimonthly", {"semimonthly@0 datetimeV2.set P0.5M"}},
        {u"every week", {"every week@0 datetimeV2.set P1W"}},
        {u"once a week", {"once a week@0 datetimeV2.set P1W"}},
        {u"every other month", {"every other month@0 datetimeV2.set P2M"}},
        {u"every second week", {"every second week@0 datetimeV2.set P2W"}},
        {u"weekends", {"weekends@0 datetimeV2.set P1WE"}},
        {u"every 2 weeks", {"every 2 weeks@0 datetimeV2.set P2W"}},
        {u"every 3 hours", {"every 3 hours@0 datetimeV2.set PT3H"}},
        {u"every day at 5pm", {"every day at 5pm@0 datetimeV2.set T17"}},
        {u"5pm every day", {"5pm every day@0 datetimeV2.set T17"}},
        {u"water plants every tuesday", {"every tuesday@13 datetimeV2.set XXXX-WXX-2"}},
        {u"Each Monday", {"each monday@0 datetimeV2.set XXXX-WXX-1"}},
        {u"every monday at 9", {"every monday at 9@0 datetimeV2.set XXXX-WXX-1T09"}},
        {u"gym on mondays", {"on mondays@4 datetimeV2.set XXXX-WXX-1"}},
        {u"every morning", {"every morning@0 datetimeV2.set TMO"}},
        {u"pay rent on the 5th every month", {"the 5th every month@12 datetimeV2.set XXXX-XX-05"}},
        {u"monday", {"monday@0 datetimeV2.date XXXX-WXX-1"}},
    };
    const DateTimeRecognizer recognizer;
    for (const Case& c : cases) {
        EXPECT_EQ(describe(recognizer, c.input), c.results) << QString::fromUtf16(c.input).toStdString();
    }
}

TEST(SetParserTest, FrequencyWordsAndEmptyDurations) {
    const std::pair<const char16_t*, const char*> words[] = {
        {u"daily", "P1D"},   {u"weekly", "P1W"},        {u"biweekly", "P2W"},   {u"semiweekly", "P0.5W"},
        {u"monthly", "P1M"}, {u"quarterly", "P3M"},     {u"annually", "P1Y"},   {u"semiannually", "P0.5Y"},
        {u"weekdays", "P1D"}, {u"trimonthly", "P1M"},
    };
    for (const auto& [word, timex] : words) {
        EXPECT_EQ(BaseSetParser::GetMatchedDailyTimex(QString::fromUtf16(word)).value_or(QString()).toStdString(), timex)
            << QString::fromUtf16(word).toStdString();
    }
    // A word that names no frequency gives an empty optional, not an empty timex.
    EXPECT_FALSE(BaseSetParser::GetMatchedDailyTimex(u"hour"_qs));

    // A duration without a timex gives no set, not an empty one.
    RecognitionScope scope;
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseDurationParser durationParser(numbers);
    // Only the duration part is supplied, so a set can come only from a duration here. The parser
    // is handed the addresses of the two locals, which therefore have to outlive it.
    const BaseSetParser parser(DateTimeOptions{}, BaseSetParser::Parts{.duration = {&durations, &durationParser}});
    const QString text = u"every 3 weekdays"_qs;
    const DateTimeParseResult r = parser.parseDateTime(ExtractResult{0, text.size(), u"set"_qs, text, {}, {}}, kSetReference);
    EXPECT_FALSE(r.value);
    EXPECT_EQ(r.timexStr, QString());
    const QString hours = u"every 3 hours"_qs;
    const DateTimeParseResult h = parser.parseDateTime(ExtractResult{0, hours.size(), u"set"_qs, hours, {}, {}}, kSetReference);
    // The same parser does give a set for hours, so the empty result above is due to the weekdays
    // and not to the parts left out. The resolution is the timex behind "Set: ".
    ASSERT_TRUE(h.value);
    EXPECT_EQ(h.value->futureResolution->get(u"set"_qs), u"Set: PT3H"_qs);
}

}  // namespace
}  // namespace nlp
