/*
 * Checks that time ranges such as "5 to 7pm" are cut out of a text at the right place and resolved
 * to the right begin and end. The extractor cases go from text to spans, once with default options
 * and once with CalendarMode. The parser cases skip the extractor: they wrap the whole text in an
 * ExtractResult by hand, so a failure there points at the parser. Both work relative to
 * kReference, for which the expected ranges begin on 15 May 2024.
 */
#include "ui/nlp/src/date_time/base_time_period_extractor.h"
#include "ui/nlp/src/date_time/base_time_period_parser.h"
#include "ui/nlp/src/core/recognition_scope.h"
#include "kit/testing/qstring_printer.h"
#include "ui/nlp/tests/reference_times.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

using tests::kReference;

// A local time on a day of May 2024.
QDateTime mayAt(int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second), Qt::LocalTime);
}

// A range becomes "start:text", so a failed comparison prints something readable: "call mom from
// 9am till noon" gives "9:from 9am till noon". The type is checked here once for both callers.
std::vector<std::string> spans(const BaseTimePeriodExtractor& extractor, const char16_t* text) {
    RecognitionScope scope;
    std::vector<std::string> out;
    for (const ExtractResult& r : extractor.extractDateTime(QString::fromUtf16(text), kReference)) {
        EXPECT_EQ(r.type, u"timerange"_qs);
        out.push_back(std::to_string(r.start) + ":" + r.text.toStdString());
    }
    return out;
}

// Bare hours are the hard case. "between 3 and 4" has no am, pm or minutes and counts as a range
// in CalendarMode alone; a word after it, as in "from 5 to 7 tomorrow", has it refused in both
// modes.
TEST(TimePeriodExtractorTest, RangesAndPartsOfTheDay) {
    struct Case {
        const char16_t* text;
        std::vector<std::string> plain;     // options None
        std::vector<std::string> calendar;  // CalendarMode
    };
    // Matching depends on case: "5 To 7PM" gives nothing, so text has to be lowered before it gets
    // here. Leading blanks and closing punctuation stay outside the span.
    const Case cases[] = {
        {u"5 to 7pm", {"0:5 to 7pm"}, {"0:5 to 7pm"}},
        {u"from 5 to 7 in the evening", {"0:from 5 to 7 in the evening"}, {"0:from 5 to 7 in the evening"}},
        {u"between 3 and 4pm", {"0:between 3 and 4pm"}, {"0:between 3 and 4pm"}},
        {u"between 3 and 4", {}, {"0:between 3 and 4"}},
        {u"from 5 to 7", {}, {"0:from 5 to 7"}},
        {u"from 5 to 7 tomorrow", {}, {}},
        {u"10:30 to 11", {"0:10:30 to 11"}, {"0:10:30 to 11"}},
        {u"10:30 to 11.", {"0:10:30 to 11"}, {"0:10:30 to 11"}},
        {u"10:30 to 11 !", {"0:10:30 to 11"}, {"0:10:30 to 11"}},
        {u"10:30 to 11 on monday", {"0:10:30 to 11"}, {"0:10:30 to 11"}},
        {u"10:30 to 11pm tomorrow", {"0:10:30 to 11pm"}, {"0:10:30 to 11pm"}},
        {u"in the morning", {"0:in the morning"}, {"0:in the morning"}},
        {u"call mom from 9am till noon", {"9:from 9am till noon"}, {"9:from 9am till noon"}},
        {u"5 To 7PM", {}, {}},
        {u"3 to 5pm", {"0:3 to 5pm"}, {"0:3 to 5pm"}},
        {u"  from 9am to 11am", {"2:from 9am to 11am"}, {"2:from 9am to 11am"}},
        {u"  between 3 and 5pm", {"2:between 3 and 5pm"}, {"2:between 3 and 5pm"}},
        {u"3 and 5pm", {}, {}},
        {u"from 3pm", {}, {}},
    };
    const BaseTimePeriodExtractor plain;
    const BaseTimePeriodExtractor calendar(DateTimeOptions{DateTimeOptions::CalendarMode});
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(spans(plain, c.text), c.plain);
        EXPECT_EQ(spans(calendar, c.text), c.calendar);
    }
}

// A meal time carries metadata and an ordinary part of the day has none, so code that reads
// isMealtime must test for the metadata first.
TEST(TimePeriodExtractorTest, MealTimesCarryTheirFlag) {
    RecognitionScope scope;
    const BaseTimePeriodExtractor extractor;
    const auto lunch = extractor.extractDateTime(u"lunchtime"_qs, kReference);
    ASSERT_EQ(lunch.size(), 1u);
    ASSERT_TRUE(lunch[0].metadata);
    EXPECT_TRUE(lunch[0].metadata->isMealtime);
    const auto morning = extractor.extractDateTime(u"in the morning"_qs, kReference);
    ASSERT_EQ(morning.size(), 1u);
    EXPECT_FALSE(morning[0].metadata);
}

// The parser fills in what the text leaves open. A pm at the end also serves the start (5 to 7pm
// is 17 to 19), and one at the start can serve the end (8pm to 9 is 20 to 21). An end that would
// come before its start can move on: 3 to 1 ends at 13, and 6pm to 1 ends at 01 on the 16th.
TEST(TimePeriodParserTest, RangesWithinADay) {
    struct Case {
        const char16_t* text;
        const char* timex;
        QDateTime begin;
        QDateTime end;
        const char* comment;
    };
    // Zero units are left out of the duration, so equal ends leave a bare PT. A part of the day
    // has a code in place of the triple; early or late narrows the times and keeps the code: early
    // night ends at 22:00, where late night starts.
    const Case cases[] = {
        {u"5 to 7pm", "(T17,T19,PT2H)", mayAt(15, 17), mayAt(15, 19), ""},
        {u"10 to 11am", "(T10,T11,PT1H)", mayAt(15, 10), mayAt(15, 11), ""},
        {u"11 to 3am", "(T23,T03,PT4H)", mayAt(15, 23), mayAt(15, 3), ""},
        // 12pm is noon.
        {u"10 to 12pm", "(T10,T12,PT2H)", mayAt(15, 10), mayAt(15, 12), ""},
        {u"between 2 and 4pm", "(T14,T16,PT2H)", mayAt(15, 14), mayAt(15, 16), ""},
        {u"from 10 to 11 in the morning", "(T10,T11,PT1H)", mayAt(15, 10), mayAt(15, 11), ""},
        {u"5 to 7", "(T05,T07,PT2H)", mayAt(15, 5), mayAt(15, 7), "ampm"},
        {u"9:30 to 11", "(T09:30,T11,PT1H30M)", mayAt(15, 9, 30), mayAt(15, 11), "ampm"},
        {u"from 6pm to 9pm", "(T18,T21,PT3H)", mayAt(15, 18), mayAt(15, 21), ""},
        {u"10 to 11:30am", "(T10,T11:30,PT1H30M)", mayAt(15, 10), mayAt(15, 11, 30), ""},
        {u"11pm to 2am", "(T23,T02,PT3H)", mayAt(15, 23), mayAt(16, 2), ""},
        {u"8pm to 9", "(T20,T21,PT1H)", mayAt(15, 20), mayAt(15, 21), ""},
        {u"6pm to 1", "(T18,T01,PT7H)", mayAt(15, 18), mayAt(16, 1), ""},
        {u"12 to 3", "(T00,T03,PT3H)", mayAt(15, 0), mayAt(15, 3), "ampm"},
        {u"3 to 1", "(T03,T13,PT10H)", mayAt(15, 3), mayAt(15, 13), "ampm"},
        {u"9:30 to 9:30", "(T09:30,T09:30,PT)", mayAt(15, 9, 30), mayAt(15, 9, 30), "ampm"},
        {u"between 0930 and 1130", "(T09:30,T11:30,PT2H)", mayAt(15, 9, 30), mayAt(15, 11, 30), "ampm"},
        {u"half past 5 to 7", "(T05:30,T07,PT1H30M)", mayAt(15, 5, 30), mayAt(15, 7), "ampm"},
        {u"9am till noon", "(T09,T12,PT3H)", mayAt(15, 9), mayAt(15, 12), ""},
        {u"early morning", "TMO", mayAt(15, 8), mayAt(15, 10), "early"},
        {u"late morning", "TMO", mayAt(15, 10), mayAt(15, 12), "late"},
        {u"night", "TNI", mayAt(15, 20), mayAt(15, 23, 59, 59), ""},
        {u"early night", "TNI", mayAt(15, 20), mayAt(15, 22), "early"},
        {u"late night", "TNI", mayAt(15, 22), mayAt(15, 23, 59, 59), "late"},
    };
    const BaseTimePeriodParser parser;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        RecognitionScope scope;
        const DateTimeParseResult r = parser.parseDateTime(ExtractResult{0, text.size(), u"timerange"_qs, text, {}, {}}, kReference);
        // Ends the test at the first row without a value, because the lines below dereference it.
        ASSERT_TRUE(r.value);
        EXPECT_EQ(r.timexStr.toStdString(), c.timex);
        const auto& range = std::get<DateTimeRange>(r.value->futureValue);
        EXPECT_EQ(range.first, c.begin);
        EXPECT_EQ(range.second, c.end);
        EXPECT_EQ(r.value->comment.toStdString(), c.comment);
    }
}

TEST(TimePeriodParserTest, ModsSubEntitiesAndFailures) {
    const BaseTimePeriodParser parser;
    RecognitionScope scope;
    auto parse = [&](const QString& text, const QString& type = u"timerange"_qs) {
        return parser.parseDateTime(ExtractResult{0, text.size(), type, text, {}, {}}, kReference);
    };
    const auto early = parse(u"early morning"_qs);
    ASSERT_TRUE(early.value);
    EXPECT_EQ(early.value->mod, u"start"_qs);
    EXPECT_EQ(parse(u"late evening"_qs).value->mod, u"end"_qs);
    const auto marked = parse(u"from 6pm to 9pm"_qs);
    // With pm on both ends the value lists them as two sub-entities, the start first; the bare "5
    // to 7" has none.
    ASSERT_EQ(marked.value->subDateTimeEntities.size(), 2u);
    EXPECT_EQ(marked.value->subDateTimeEntities[1].timexStr, u"T21"_qs);
    EXPECT_EQ(marked.value->futureResolution->get(u"startTime"_qs), u"18:00:00"_qs);
    EXPECT_TRUE(parse(u"5 to 7"_qs).value->subDateTimeEntities.empty());
    // Text that is no time range gives a result without a value and with an empty timex, not an
    // exception.
    EXPECT_FALSE(parse(u"the weekend"_qs).value);
    EXPECT_EQ(parse(u"the weekend"_qs).timexStr, QString());
    EXPECT_FALSE(parse(u"5 to 7pm"_qs, u"time"_qs).value);
}

}  // namespace
}  // namespace nlp
