/*
 * Checks ranges of time on a day or around now, first as the recognizer reports them and then in
 * the extractor and parser that produce them. The extractor finds a span by joining dates, time
 * periods and parts of the day; the parser tries a series of cases on such a span and takes the
 * first that succeeds. Tests on single steps build the chain of sub-extractors and sub-parsers by
 * hand, in order of dependence. Pattern tests near the end fix what single patterns match, offsets
 * included.
 */
#include "ui/nlp/date_time_recognizer.h"
#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/date_time/base_date_parser.h"
#include "ui/nlp/src/date_time/base_date_time_extractor.h"
#include "ui/nlp/src/date_time/base_date_time_parser.h"
#include "ui/nlp/src/date_time/base_date_time_period_extractor.h"
#include "ui/nlp/src/date_time/base_date_time_period_parser.h"
#include "ui/nlp/src/date_time/base_holiday_extractor.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/base_time_parser.h"
#include "ui/nlp/src/date_time/base_time_period_parser.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace nlp {
namespace {

// Wednesday 2024-05-01 10:00.
const QDateTime kDateTimePeriodReference = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);

// "text@start timex start end mod" of the first result's first resolution value.
std::string describe(const DateTimeRecognizer& recognizer, const QString& input) {
    const auto results = recognizer.recognizeDateTime(input, kDateTimePeriodReference);
    // Exactly one result is demanded: two spans for one phrase give "results: 2". "results: 1"
    // means that the one span found has no values.
    if (results.size() != 1 || !results[0].resolution || results[0].resolution->values.empty()) {
        return "results: " + std::to_string(results.size());
    }
    const ModelResult& r = results[0];
    // The first value is the past reading where the day is open, so a Saturday seen from Wednesday
    // 1 May is 27 April.
    const StringMap& v = r.resolution->values.front();
    return (r.text + u'@' + QString::number(r.start) + u' ' + r.typeName + u' ' + v.get(u"timex"_qs).value_or(QString()) +
            u' ' + v.get(u"start"_qs).value_or(QString()) + u" - "_qs + v.get(u"end"_qs).value_or(QString()) + u' ' +
            v.get(u"Mod"_qs).value_or(QString()))
        .toStdString();
}

// The parts of the day have fixed hours: morning 8 to 12, evening 16 to 20, and tonight 20:00 to
// 23:59:59. "Early" and "late" split the day at noon, and the second half ends at midnight of the
// next day, 3 May for "late tomorrow". The result text is lower-case even where the input is not.
TEST(DateTimePeriodTest, PeriodsOnADay) {
    // The form of the duration tells which case of the parser gave an hour range:
    // ParsePureNumberCases writes hours with a decimal, PT2.0H, and MergeDateWithSingleTimePeriod
    // without, PT1H. "call mom " is nine units long, hence the offset 9.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"tomorrow 5-6pm",
         "tomorrow 5-6pm@0 datetimeV2.datetimerange (2024-05-02T17,2024-05-02T18,PT1H) 2024-05-02 17:00:00 - 2024-05-02 "
         "18:00:00 "},
        {u"saturday at 5-6pm",
         "saturday at 5-6pm@0 datetimeV2.datetimerange (XXXX-WXX-6T17,XXXX-WXX-6T18,PT1H) 2024-04-27 17:00:00 - "
         "2024-04-27 18:00:00 "},
        {u"from 3 to 5 tomorrow",
         "from 3 to 5 tomorrow@0 datetimeV2.datetimerange (2024-05-02T03,2024-05-02T05,PT2.0H) 2024-05-02 03:00:00 - "
         "2024-05-02 05:00:00 "},
        {u"tonight 8 to 10",
         "tonight 8 to 10@0 datetimeV2.datetimerange (2024-05-01T20,2024-05-01T22,PT2.0H) 2024-05-01 20:00:00 - "
         "2024-05-01 22:00:00 "},
        {u"call mom tonight",
         "tonight@9 datetimeV2.datetimerange 2024-05-01TNI 2024-05-01 20:00:00 - 2024-05-01 23:59:59 "},
        {u"Tomorrow Morning",
         "tomorrow morning@0 datetimeV2.datetimerange 2024-05-02TMO 2024-05-02 08:00:00 - 2024-05-02 12:00:00 "},
        {u"next evening",
         "next evening@0 datetimeV2.datetimerange 2024-05-02TEV 2024-05-02 16:00:00 - 2024-05-02 20:00:00 "},
        {u"morning on tuesday",
         "morning on tuesday@0 datetimeV2.datetimerange XXXX-WXX-2TMO 2024-04-30 08:00:00 - 2024-04-30 12:00:00 "},
        {u"early tomorrow",
         "early tomorrow@0 datetimeV2.datetimerange 2024-05-02 2024-05-02 00:00:00 - 2024-05-02 12:00:00 start"},
        {u"late tomorrow",
         "late tomorrow@0 datetimeV2.datetimerange 2024-05-02 2024-05-02 12:00:00 - 2024-05-03 00:00:00 end"},
    };
    const DateTimeRecognizer recognizer;
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(describe(recognizer, QString::fromUtf16(input)), expected) << QString::fromUtf16(input).toStdString();
    }
}

// "Next" and "last" spans have the reference at one end: 10:00 plus or minus three hours. The rest
// of the day runs to 23:59:59, which is 13 h 59 min 59 s or 50399 seconds. A bare "3 hours" has no
// such anchor and stays a duration without start and end.
TEST(DateTimePeriodTest, SpansAroundNowAndDatesBeforeOrAfterATime) {
    // A date said with one end can serve both: "from 3pm to tomorrow 5pm" starts at 15:00
    // tomorrow, not today. With a date for each end the range can cross midnight, 17:00 to 09:00
    // in 16 hours. "Before 5pm" gives an end and a mod but no start.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"next 3 hours",
         "next 3 hours@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T13:00:00,PT3H) 2024-05-01 10:00:00 - "
         "2024-05-01 13:00:00 "},
        {u"last 3 hours",
         "last 3 hours@0 datetimeV2.datetimerange (2024-05-01T07:00:00,2024-05-01T10:00:00,PT3H) 2024-05-01 07:00:00 - "
         "2024-05-01 10:00:00 "},
        {u"within the next 3 hours",
         "within the next 3 hours@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T13:00:00,PT3H) 2024-05-01 "
         "10:00:00 - 2024-05-01 13:00:00 "},
        {u"rest of the day",
         "rest of the day@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T23:59:59,PT50399.0S) 2024-05-01 "
         "10:00:00 - 2024-05-01 23:59:59 "},
        {u"next hour",
         "next hour@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T11:00:00,PT1H) 2024-05-01 10:00:00 - "
         "2024-05-01 11:00:00 "},
        {u"tomorrow before 5pm", "tomorrow before 5pm@0 datetimeV2.datetimerange 2024-05-02T17  - 2024-05-02 17:00:00 before"},
        {u"3 hours", "3 hours@0 datetimeV2.duration PT3H  -  "},
        {u"5pm today to 9am tomorrow",
         "5pm today to 9am tomorrow@0 datetimeV2.datetimerange (2024-05-01T17,2024-05-02T09,PT16H) 2024-05-01 17:00:00 - "
         "2024-05-02 09:00:00 "},
        {u"from 3pm to tomorrow 5pm",
         "from 3pm to tomorrow 5pm@0 datetimeV2.datetimerange (2024-05-02T15,2024-05-02T17,PT2H) 2024-05-02 15:00:00 - "
         "2024-05-02 17:00:00 "},
    };
    const DateTimeRecognizer recognizer;
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(describe(recognizer, QString::fromUtf16(input)), expected) << QString::fromUtf16(input).toStdString();
    }
}

// In the evening 7 to 9 becomes 19 to 21, in the afternoon 1 to 3 becomes 13 to 15, and in the
// morning 9 to 11 stays. Minutes go into the timex where they are said, T19:30 beside T21, and
// into the duration, PT1H30M.
TEST(DateTimePeriodTest, TimeRangesWithinAPartOfADay) {
    // The range inside "<date> <part of the day> <range>" wins over the part of the day; hours
    // that could be morning or afternoon are read in that part of the day.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"tomorrow evening from 7 to 9",
         "tomorrow evening from 7 to 9@0 datetimeV2.datetimerange (2024-05-02T19,2024-05-02T21,PT2H) 2024-05-02 "
         "19:00:00 - 2024-05-02 21:00:00 "},
        {u"tomorrow evening 7:30 to 9",
         "tomorrow evening 7:30 to 9@0 datetimeV2.datetimerange (2024-05-02T19:30,2024-05-02T21,PT1H30M) 2024-05-02 "
         "19:30:00 - 2024-05-02 21:00:00 "},
        {u"tomorrow afternoon between 1 and 3",
         "tomorrow afternoon between 1 and 3@0 datetimeV2.datetimerange (2024-05-02T13,2024-05-02T15,PT2H) 2024-05-02 "
         "13:00:00 - 2024-05-02 15:00:00 "},
        {u"tomorrow morning from 9 to 11",
         "tomorrow morning from 9 to 11@0 datetimeV2.datetimerange (2024-05-02T09,2024-05-02T11,PT2H) 2024-05-02 "
         "09:00:00 - 2024-05-02 11:00:00 "},
        // Without a date the range is on the reference day.
        {u"5-7pm, in the evening",
         "5-7pm, in the evening@0 datetimeV2.datetimerange (2024-05-01T17,2024-05-01T19,PT2H) 2024-05-01 17:00:00 - "
         "2024-05-01 19:00:00 "},
        {u"evening, 5-7pm",
         "evening, 5-7pm@0 datetimeV2.datetimerange (2024-05-01T17,2024-05-01T19,PT2H) 2024-05-01 17:00:00 - "
         "2024-05-01 19:00:00 "},
        {u"tonight, 8-10pm",
         "tonight, 8-10pm@0 datetimeV2.datetimerange (2024-05-01T20,2024-05-01T22,PT2.0H) 2024-05-01 20:00:00 - "
         "2024-05-01 22:00:00 "},
        {u"tomorrow night 9-11pm",
         "tomorrow night 9-11pm@0 datetimeV2.datetimerange (2024-05-02T21,2024-05-02T23,PT2H) 2024-05-02 21:00:00 - "
         "2024-05-02 23:00:00 "},
    };
    const DateTimeRecognizer recognizer;
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(describe(recognizer, QString::fromUtf16(input)), expected) << QString::fromUtf16(input).toStdString();
    }
}

TEST(DateTimePeriodExtractorTest, TimePeriodsJoinAPartOfTheDayLikeDates) {
    // The time periods that MergeTwoTimePoints appends to the dates are joined with a part of the
    // day (or an am/pm word) by MatchTimeOfDay just as a date is.
    RecognitionScope scope;
    // Built in order of use: the date extractor takes the three before it, and the date-time
    // period extractor takes the dates and periods.
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseHolidayExtractor holidays;
    BaseDateExtractor dates{numbers, durations, holidays};
    BaseTimePeriodExtractor periods;
    // Durations fill the fourth place as well, where the fixture further down passes a date-time
    // extractor; the steps called here are tested without one.
    const BaseDateTimePeriodExtractor extractor(dates, periods, durations, durations);
    // Start and end of the joined span, the end exclusive: "evening, 5-7pm" has 14 units.
    const std::tuple<const char16_t*, qsizetype, qsizetype> cases[] = {
        {u"5-7pm, in the evening", 0, 21},  // the part of the day after a pause
        {u"evening, 5-7pm", 0, 14},         // and before it
        {u"5 to 7pm pm", 0, 11},            // an am/pm word after the period
    };
    for (const auto& [input, start, end] : cases) {
        const QString text = QString::fromUtf16(input);
        ExtractResults list = dates.extractDateTime(text, kDateTimePeriodReference);
        // These texts hold no dates, so whatever is in the list after the next call was put there
        // by MergeTwoTimePoints.
        ASSERT_TRUE(list.empty()) << text.toStdString();
        // Appends to the list it is given, so it has to run before MatchTimeOfDay reads that list.
        // The empty last argument means that no single times are passed.
        extractor.MergeTwoTimePoints(text, kDateTimePeriodReference, list, {});
        ASSERT_FALSE(list.empty()) << text.toStdString();
        const auto tokens = extractor.MatchTimeOfDay(text, kDateTimePeriodReference, list);
        // The bindings are captured by initializers because C++17 lambdas cannot capture
        // structured bindings directly. Other tokens may come along; the test asks just that this
        // span is among them.
        const bool found = std::any_of(tokens.begin(), tokens.end(),
                                       [&, start = start, end = end](const Token& t) { return t.start == start && t.end == end; });
        EXPECT_TRUE(found) << text.toStdString();
    }
}

TEST(DateTimePeriodExtractorTest, HolidaysAndMealtimesJoinOnlyInTheTasksMode) {
    RecognitionScope scope;
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseHolidayExtractor holidays;
    BaseDateExtractor dates{numbers, durations, holidays};
    const BaseTimePeriodExtractor periods;
    const BaseTimePeriodExtractor tasksPeriods(DateTimeOptions{DateTimeOptions::TasksMode});
    // Both extractors share the same dates, durations and holidays, so a difference in their spans
    // comes from the mode or from the time periods, which take the mode too.
    const BaseDateTimePeriodExtractor plain(dates, periods, durations, durations, DateTimeOptions{}, &holidays);
    const BaseDateTimePeriodExtractor tasks(dates, tasksPeriods, durations, durations,
                                            DateTimeOptions{DateTimeOptions::TasksMode}, &holidays);
    auto spans = [&](const BaseDateTimePeriodExtractor& extractor, const QString& text) {
        std::vector<std::string> out;
        for (const ExtractResult& r : extractor.extractDateTime(text, kDateTimePeriodReference)) {
            out.push_back(std::to_string(r.start) + ":" + r.text.toStdString());
        }
        return out;
    };
    struct Case {
        const char16_t* text;
        std::vector<std::string> plain;
        std::vector<std::string> tasks;
    };
    // In the first three rows a holiday or a mealtime joins in the tasks mode and not without it.
    // The last row joins in both, which shows that the plain extractor does work with these
    // sub-extractors.
    const Case cases[] = {
        {u"from 3 to 5 on christmas", {}, {"0:from 3 to 5 on christmas"}},
        {u"christmas 4-6pm", {}, {"0:christmas 4-6pm"}},
        {u"tomorrow lunchtime", {}, {"0:tomorrow lunchtime"}},
        {u"tomorrow 5-6pm", {"0:tomorrow 5-6pm"}, {"0:tomorrow 5-6pm"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(spans(plain, text), c.plain);
        EXPECT_EQ(spans(tasks, text), c.tasks);
    }
}

// A bare hour takes its half of the day from the words around it, 7 becoming 19 in the evening,
// but an am or pm of its own wins: "this evening 7am to 9am" stays at 7 to 9. Friday is the past
// one, 26 April, since describe() shows the first value.
TEST(DateTimePeriodTest, BareHoursAreReadInThePartOfTheDayTheyAreSaidWith) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"this evening 7-9",
         "this evening 7-9@0 datetimeV2.datetimerange (2024-05-01T19,2024-05-01T21,PT2.0H) 2024-05-01 19:00:00 - "
         "2024-05-01 21:00:00 "},
        {u"this afternoon from 1 to 3",
         "this afternoon from 1 to 3@0 datetimeV2.datetimerange (2024-05-01T13,2024-05-01T15,PT2.0H) 2024-05-01 "
         "13:00:00 - 2024-05-01 15:00:00 "},
        {u"this morning 9 to 11",
         "this morning 9 to 11@0 datetimeV2.datetimerange (2024-05-01T09,2024-05-01T11,PT2.0H) 2024-05-01 09:00:00 - "
         "2024-05-01 11:00:00 "},
        {u"this evening 7am to 9am",
         "this evening 7am to 9am@0 datetimeV2.datetimerange (2024-05-01T07,2024-05-01T09,PT2.0H) 2024-05-01 "
         "07:00:00 - 2024-05-01 09:00:00 "},
        {u"friday 7 to 9 in the evening",
         "friday 7 to 9 in the evening@0 datetimeV2.datetimerange (XXXX-WXX-5T19,XXXX-WXX-5T21,PT2H) 2024-04-26 "
         "19:00:00 - 2024-04-26 21:00:00 "},
    };
    const DateTimeRecognizer recognizer;
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(describe(recognizer, QString::fromUtf16(input)), expected) << QString::fromUtf16(input).toStdString();
    }
}

// The date-time period extractor over the sub-extractors the recognizer gives it.
class DateTimePeriodExtractorSpansTest : public ::testing::Test {
protected:
    std::vector<std::string> spans(const QString& text) const {
        RecognitionScope scope;
        std::vector<std::string> out;
        for (const ExtractResult& r : extractor.extractDateTime(text, kDateTimePeriodReference)) {
            // Checked for each result, so a span of another kind fails here even if its text
            // matches.
            EXPECT_EQ(r.type, u"datetimerange"_qs);
            out.push_back(std::to_string(r.start) + ":" + r.text.toStdString());
        }
        return out;
    }

    // Members are built in the order they are declared, and several take earlier ones in their
    // constructors; moving one of those up would pass an object not yet built.
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseHolidayExtractor holidays;
    BaseTimeExtractor times{DateTimeOptions{}};
    BaseDateExtractor dates{numbers, durations, holidays};
    BaseDateTimeExtractor dateTimes{DateTimeOptions{}, dates, times, durations, holidays};
    BaseTimePeriodExtractor periods;
    BaseDateTimePeriodExtractor extractor{dates, periods, durations, dateTimes, DateTimeOptions{}, &holidays};
};

// A part of the day or a range of times needs a day, and a duration needs a word such as "next",
// "within" or "hence" that ties it to now. "3 hours" and "3pm to 5pm" therefore give nothing, and
// "monday at 3pm" is a point in time.
TEST_F(DateTimePeriodExtractorSpansTest, SpansOfPeriodsOnADayOrAroundNow) {
    using Spans = std::vector<std::string>;
    // Two ranges in one text stay apart: "tuesday 3-5pm" is 13 units and " and " five more, so the
    // second starts at 18. The first "the" is not part of "rest of the day", which starts at 4.
    const std::pair<const char16_t*, Spans> cases[] = {
        {u"this evening from 7 to 9", {"0:this evening from 7 to 9"}},
        {u"from 3 to 5 tomorrow", {"0:from 3 to 5 tomorrow"}},
        {u"tomorrow from 3 to 5", {"0:tomorrow from 3 to 5"}},
        {u"from 3 to 5 on friday", {"0:from 3 to 5 on friday"}},
        {u"from 3 to 5, tomorrow", {}},  // a comma alone does not join the date
        {u"tuesday morning", {"0:tuesday morning"}},
        {u"morning on tuesday", {"0:morning on tuesday"}},
        {u"this morning, tuesday", {"0:this morning, tuesday"}},
        {u"morning, tuesday at 5", {}},  // text follows the date
        {u"tuesday pm", {"0:tuesday pm"}},
        {u"tuesday am", {"0:tuesday am"}},
        {u"next 3 hours", {"0:next 3 hours"}},
        {u"last 2 minutes", {"0:last 2 minutes"}},
        {u"within the next 5 hours", {"0:within the next 5 hours"}},
        {u"2 hours hence", {"0:2 hours hence"}},
        {u"3 hours", {}},
        {u"the rest of the day", {"4:rest of the day"}},
        {u"early in the day monday", {"0:early in the day monday"}},
        {u"monday before 3pm", {"0:monday before 3pm"}},
        {u"monday at 3pm", {}},
        {u"Tuesday Morning", {"0:tuesday morning"}},  // result texts are lower-case
        {u"tomorrow 3pm to friday 5pm", {"0:tomorrow 3pm to friday 5pm"}},
        {u"3pm to 5pm", {}},  // two times are a time range, not found here
        {u"tuesday 3-5pm and wednesday 6-8pm", {"0:tuesday 3-5pm", "18:wednesday 6-8pm"}},
        {u"3-5pm on tuesday", {"0:3-5pm on tuesday"}},
        {u"may 5 3-5pm 2016", {"0:may 5 3-5pm 2016"}},  // the date split by the period is read whole
    };
    for (const auto& [input, expected] : cases) {
        const QString text = QString::fromUtf16(input);
        EXPECT_EQ(spans(text), expected) << text.toStdString();
    }
}

TEST_F(DateTimePeriodExtractorSpansTest, OnlyABlankGapOrOnBeforeADateJoinsATimePeriod) {
    RecognitionScope scope;
    auto merged = [&](const QString& text) {
        // Not const, since MergeTwoTimePoints adds time periods to it.
        ExtractResults list = dates.extractDateTime(text, kDateTimePeriodReference);
        const ExtractResults found = times.extractDateTime(text, kDateTimePeriodReference);
        // Just the number of joined spans is compared, not their limits.
        return extractor.MergeTwoTimePoints(text, kDateTimePeriodReference, list, found).size();
    };
    EXPECT_EQ(merged(u"3-5pm on tuesday"_qs), 1u);
    EXPECT_EQ(merged(u"tuesday 3-5pm"_qs), 1u);
    // A comma or a word other than "on" between them keeps them apart.
    EXPECT_EQ(merged(u"tuesday, 3-5pm"_qs), 0u);
    EXPECT_EQ(merged(u"tuesday in 3-5pm"_qs), 0u);
}

// The date-time period parser over the parts the recognizer gives it.
class DateTimePeriodParserTest : public ::testing::Test {
protected:
    // "timex begin end comment" of the future value, or "fails".
    static std::string range(const DateTimeResolutionResult& r) {
        // Besides a failed parse, a value that holds a single date-time reads as "fails". The
        // check also keeps the std::get below from throwing.
        if (!r.success || !std::holds_alternative<DateTimeRange>(r.futureValue)) {
            return "fails";
        }
        const auto& [b, e] = std::get<DateTimeRange>(r.futureValue);
        return (r.timex + u' ' + b.toString(Qt::ISODate) + u' ' + e.toString(Qt::ISODate) + u' ' + r.comment)
            .toStdString();
    }

    // First member, so it is built before the extractors and parsers and destroyed after them, and
    // it is open whenever a test calls the parser.
    RecognitionScope scope;
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseDurationParser durationParser{numbers};
    BaseHolidayExtractor holidays;
    BaseTimeExtractor times{DateTimeOptions{}};
    BaseTimeParser timeParser;
    BaseDateExtractor dates{numbers, durations, holidays};
    BaseDateParser dateParser{DateTimeOptions{}, numbers, durations, durationParser, dates};
    BaseDateTimeExtractor dateTimes{DateTimeOptions{}, dates, times, durations, holidays};
    // Takes the date and time parsers along with the extractors, all declared above; the period
    // parser below takes this one in turn.
    BaseDateTimeParser dateTimeParser{DateTimeOptions{}, BaseDateTimeParser::Parts{dates, times, holidays, durations,
                                                                                   dateParser, timeParser, durationParser,
                                                                                   numbers}};
    BaseTimePeriodExtractor periods;
    BaseTimePeriodParser periodParser;
    BaseDateTimePeriodParser parser{BaseDateTimePeriodParser::Parts{dates, dateParser, periods, periodParser, times,
                                                                    timeParser, durations, durationParser, dateTimes,
                                                                    dateTimeParser}};
};

// Hours without am or pm are read as said, and the comment "ampm" records the doubt; "1pm" in "11
// to 1pm" settles it for both ends. An end that comes before the start moves on by 12 hours, so 11
// to 1 ends at 13. 12 counts as hour 0, so 12 to 2 runs from midnight to 2.
TEST_F(DateTimePeriodParserTest, BareHourRanges) {
    const std::pair<const char16_t*, const char*> cases[] = {
        // The hours of "5 to 6" could be morning or afternoon.
        {u"5 to 6 tomorrow", "(2024-05-02T05,2024-05-02T06,PT1.0H) 2024-05-02T05:00:00 2024-05-02T06:00:00 ampm"},
        {u"11 to 1 tomorrow", "(2024-05-02T11,2024-05-02T13,PT2.0H) 2024-05-02T11:00:00 2024-05-02T13:00:00 ampm"},
        {u"12 to 2 tomorrow", "(2024-05-02T00,2024-05-02T02,PT2.0H) 2024-05-02T00:00:00 2024-05-02T02:00:00 ampm"},
        {u"11 to 1pm tomorrow", "(2024-05-02T11,2024-05-02T13,PT2.0H) 2024-05-02T11:00:00 2024-05-02T13:00:00 "},
        {u"5am to 7pm tomorrow", "(2024-05-02T05,2024-05-02T19,PT14.0H) 2024-05-02T05:00:00 2024-05-02T19:00:00 "},
        // "tonight" moves the hours into the evening and leaves no doubt.
        {u"tonight 8 to 10", "(2024-05-01T20,2024-05-01T22,PT2.0H) 2024-05-01T20:00:00 2024-05-01T22:00:00 "},
        {u"on 3 to 5 monday", "fails"},  // the range must open or close the text
        {u"10-12-2020", "fails"},        // a date written with hyphens
    };
    for (const auto& [input, expected] : cases) {
        const QString text = QString::fromUtf16(input);
        EXPECT_EQ(range(parser.ParsePureNumberCases(text, kDateTimePeriodReference)), expected) << text.toStdString();
    }
}

// range() compares the future value, Saturday 4 May, where describe() shows the past one, 27
// April, for the same phrase.
TEST_F(DateTimePeriodParserTest, CasesInTheirOrder) {
    // The first case that succeeds gives the result.
    EXPECT_EQ(range(parser.MergeDateWithSingleTimePeriod(u"saturday at 5-6pm"_qs, kDateTimePeriodReference)),
              "(XXXX-WXX-6T17,XXXX-WXX-6T18,PT1H) 2024-05-04T17:00:00 2024-05-04T18:00:00 ");
    // Two periods follow one date: this case takes a single one and gives up.
    EXPECT_EQ(range(parser.MergeDateWithSingleTimePeriod(u"tomorrow 5-6pm and 7-8pm"_qs, kDateTimePeriodReference)), "fails");
    EXPECT_EQ(range(parser.ParseSpecificTimeOfDay(u"early tonight"_qs, kDateTimePeriodReference)), "fails");
    // "Early" halves the evening, so 16 to 20 becomes 16 to 18. The timex keeps the whole evening,
    // and the comment tells the half.
    EXPECT_EQ(range(parser.ParseSpecificTimeOfDay(u"tomorrow early evening"_qs, kDateTimePeriodReference)),
              "2024-05-02TEV 2024-05-02T16:00:00 2024-05-02T18:00:00 early");
    // The result is open at the start, so it holds one date-time with a mod and not a range.
    const auto before = parser.ParseDateWithTimePeriodSuffix(u"tomorrow before 5pm"_qs, kDateTimePeriodReference);
    ASSERT_TRUE(before.success);
    EXPECT_EQ(before.mod, u"before"_qs);
    EXPECT_EQ(before.futureDate(), QDateTime(QDate(2024, 5, 2), QTime(17, 0), Qt::LocalTime));
    EXPECT_FALSE(parser.ParseDateWithTimePeriodSuffix(u"tomorrow 5pm"_qs, kDateTimePeriodReference).success);
    // The phrase has no count of units, so ParseDuration declines it; ParseRelativeUnit takes it
    // in the next check.
    EXPECT_FALSE(parser.ParseDuration(u"rest of the day"_qs, kDateTimePeriodReference).success);
    EXPECT_EQ(range(parser.ParseRelativeUnit(u"rest of the day"_qs, kDateTimePeriodReference)),
              "(2024-05-01T10:00:00,2024-05-01T23:59:59,PT50399.0S) 2024-05-01T10:00:00 2024-05-01T23:59:59 ");
    const auto next = parser.ParseDuration(u"next 3 hours"_qs, kDateTimePeriodReference);
    ASSERT_EQ(next.subDateTimeEntities.size(), 1u);
    EXPECT_EQ(next.subDateTimeEntities[0].value->mod, u"after"_qs);  // the mod goes to the duration
    EXPECT_TRUE(next.mod.isEmpty());
    // "Within" leaves the duration without a mod even though "next" follows it, unlike the "after"
    // above.
    const auto within = parser.ParseDuration(u"within the next 3 hours"_qs, kDateTimePeriodReference);
    ASSERT_EQ(within.subDateTimeEntities.size(), 1u);
    EXPECT_TRUE(within.subDateTimeEntities[0].value->mod.isEmpty());
}

TEST(DateTimePeriodPatternsTest, WordsOfTimeRangesAndPartsOfTheDay) {
    // Each pattern's matches in a text, left to right, as "start:text".
    auto matches = [](const char16_t* name, const QString& text) {
        std::vector<std::string> out;
        for (const PlainMatch& m : datePattern(name).allMatches(text)) {
            out.push_back(std::to_string(m.start) + ":" + m.value.toStdString());
        }
        return out;
    };
    using Strings = std::vector<std::string>;
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        Strings expected;
    };
    // The start offsets matter as much as the texts. The pm pattern takes in a colon before it, so
    // in "5:pm" it starts at 1, while the am pattern starts at 2 in "5:am". "Twenty one" is one
    // hour, but "twenty five" falls into two matches. SpecificTimeOfDayRegex finds "tonight" by
    // itself, whereas "morning" matches with "this" before it and not alone.
    const Case cases[] = {
        {u"PmDescRegex", u"pm p.m. p. m. p m", {"0:pm", "3:p.m.", "8:p. m.", "14:p m"}},
        {u"PmDescRegex", u"5:pm", {"1::pm"}},
        {u"AmDescRegex", u"am a.m.", {"0:am", "3:a.m."}},
        {u"AmDescRegex", u"5:am", {"2:am"}},
        {u"PeriodHourNumRegex", u"seven", {"0:seven"}},
        {u"PeriodHourNumRegex", u"nineteen", {"0:nineteen"}},
        {u"PeriodHourNumRegex", u"twenty one", {"0:twenty one"}},
        {u"PeriodHourNumRegex", u"twenty five", {"0:twenty", "7:five"}},  // not "twenty five"
        {u"HourRegex", u"1.5", {"0:1"}},  // no hour 5 after "1."
        {u"PrefixDayRegex", u"early", {"0:early"}},
        {u"PrefixDayRegex", u"earlier in the day", {"0:earlier in the day"}},
        {u"PrefixDayRegex", u"middle in", {"0:middle in"}},
        {u"PrefixDayRegex", u"mid", {"0:mid"}},
        {u"PrefixDayRegex", u"later the day", {"0:later the day"}},
        {u"PrefixDayRegex", u"late monday", {}},  // only at the end of the text
        {u"SpecificTimeOfDayRegex", u"tonight tonite", {"0:tonight", "8:tonite"}},
        {u"SpecificTimeOfDayRegex", u"this morning, next evening, last night", {"0:this morning", "14:next evening",
                                                                                 "28:last night"}},
        {u"SpecificTimeOfDayRegex", u"this lunchtime", {"0:this lunchtime"}},
        {u"SpecificTimeOfDayRegex", u"morning", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(matches(c.pattern, text), c.expected) << QString::fromUtf16(c.pattern).toStdString() << " in "
                                                        << text.toStdString();
    }
    // Blanks may stand around the marks, and an empty rest counts as an ending too.
    for (const char16_t* ending : {u"", u"  ", u".,", u" . ", u",", u"!", u" ? "}) {
        EXPECT_TRUE(datePattern(u"GeneralEndingRegex").hasMatch(QString::fromUtf16(ending)))
            << QString::fromUtf16(ending).toStdString();
    }
    // A blank between two marks breaks the ending, though ".," without one passes.
    EXPECT_FALSE(datePattern(u"GeneralEndingRegex").hasMatch(u"., !"_qs));
    EXPECT_FALSE(datePattern(u"GeneralEndingRegex").hasMatch(u"at 5"_qs));
}

// The parser test above shows that the hour-range case refuses this text; here the whole
// recognizer must find one date in it and nothing else.
TEST(DateTimePeriodTest, HyphenDatesAreNotHourRanges) {
    const DateTimeRecognizer recognizer;
    const auto results = recognizer.recognizeDateTime(u"10-12-2020"_qs, kDateTimePeriodReference);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].typeName, u"datetimeV2.date"_qs);
}

}  // namespace
}  // namespace nlp
