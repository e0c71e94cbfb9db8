/*
 * Checks English date ranges from phrase to resolved start and end days, against a fixed
 * Wednesday. Tests on the first fixture send a phrase through the whole recognizer and mostly
 * compare the last value of its date range, whereas the parser fixture hands a span straight to
 * the period parser and looks at its future and past values. The closing tests call term checks
 * and the phrase-widening step of the extractor on their own. Expected days count from the
 * reference or from a year in the text, so a new reference means new tables.
 */
#include "ui/nlp/date_time_recognizer.h"
#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/date_time/base_date_period_extractor.h"
#include "ui/nlp/src/date_time/base_date_period_parser.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Wednesday 2021-05-12 10:00.
const QDateTime kDatePeriodReference = QDateTime(QDate(2021, 5, 12), QTime(10, 0), Qt::LocalTime);

struct ExpectedRange {
    const char16_t* input;
    const char16_t* text;  // the date range found
    const char* timex;     // of the last resolution value
    const char* start;
    const char* end;
    // A missing Mod entry and an empty one look the same here, since describe() puts an empty
    // string for a missing one.
    const char* mod;
};

// The date range of the input, as "timex start end mod" of its last resolution value.
std::string describe(const DateTimeRecognizer& recognizer, const QString& input, const QDateTime& reference,
                     QString* text = nullptr) {
    for (const ModelResult& r : recognizer.recognizeDateTime(input, reference)) {
        // Results of other types and unresolved ranges are passed over, so "none" can mean either
        // that no date range was found or that the one found has no values.
        if (r.typeName != u"datetimeV2.daterange" || !r.resolution || r.resolution->values.empty()) {
            continue;
        }
        if (text) {
            *text = r.text;
        }
        // Where the year is open, the last value is the future one. On 12 May 2021, "between 5th
        // and 10th of may" has begun already and therefore reads as 2022.
        const StringMap& v = r.resolution->values.back();
        return (v.get(u"timex"_qs).value_or(QString()) + u' ' + v.get(u"start"_qs).value_or(QString()) + u' ' +
                v.get(u"end"_qs).value_or(QString()) + u' ' + v.get(u"Mod"_qs).value_or(QString()))
            .toStdString();
    }
    return "none";
}

class DatePeriodTest : public ::testing::Test {
protected:
    void check(const std::vector<ExpectedRange>& cases, const QDateTime& reference = kDatePeriodReference) {
        check(recognizer, cases, reference);
    }
    // Static and given its recognizer, so that a test can run a table against one built with other
    // options.
    static void check(const DateTimeRecognizer& recognizer, const std::vector<ExpectedRange>& cases,
                      const QDateTime& reference = kDatePeriodReference) {
        for (const ExpectedRange& c : cases) {
            const QString input = QString::fromUtf16(c.input);
            SCOPED_TRACE(input.toStdString());
            // Stays empty when describe() finds no range, so the text comparison fails as well and
            // the trace names the input.
            QString text;
            const std::string expected = std::string(c.timex) + ' ' + c.start + ' ' + c.end + ' ' + c.mod;
            EXPECT_EQ(describe(recognizer, input, reference, &text), expected);
            EXPECT_EQ(text, QString::fromUtf16(c.text));
        }
    }

    // With the switch on, the end of a named week, month or year is its last day: "next week" ends
    // on Sunday 23 May and not on Monday 24.
    DateTimeRecognizer recognizer{DateTimeOptions{.inclusiveEndPeriod = true}};
};

// "Early", "mid" and "late" narrow the days but leave the timex of the whole period; the mod tells
// the part. Early next week runs Monday to Wednesday, late this week Thursday to Sunday, and early
// 2021 to the end of April. "Earlier this week" stops at the reference day and sets no mod.
TEST_F(DatePeriodTest, OneWordPeriods) {
    check({
        {u"next week", u"next week", "2021-W20", "2021-05-17", "2021-05-23", ""},
        {u"plan trip this weekend", u"this weekend", "2021-W19-WE", "2021-05-15", "2021-05-16", ""},
        {u"next working week", u"next working week", "2021-W20", "2021-05-17", "2021-05-21", ""},
        {u"early next week", u"early next week", "2021-W20", "2021-05-17", "2021-05-19", "start"},
        {u"late this week", u"late this week", "2021-W19", "2021-05-13", "2021-05-16", "end"},
        {u"earlier this week", u"earlier this week", "2021-W19", "2021-05-10", "2021-05-12", ""},
        {u"this month", u"this month", "2021-05", "2021-05-01", "2021-05-31", ""},
        {u"mid this month", u"mid this month", "2021-05", "2021-05-10", "2021-05-20", "mid"},
        {u"next year", u"next year", "2022", "2022-01-01", "2022-12-31", ""},
        {u"early 2021", u"early 2021", "2021", "2021-01-01", "2021-04-30", "start"},
        {u"year to date", u"year to date", "2021", "2021-01-01", "2021-05-12", ""},
        {u"that week", u"that week", "XXXX-WXX", "2021-05-10", "2021-05-16", "ref_undef"},
    });
}

// Counts differ by phrase. Between two named days the timex holds the step from one to the other,
// so 5 to 10 May is P5D. "Next" and "past" leave today out and count both ends: 13 to 15 May is
// P3D, and 28 April to 11 May is P2W.
TEST_F(DatePeriodTest, RangesAndDurations) {
    check({
        {u"between 5th and 10th of may", u"between 5th and 10th of may", "(XXXX-05-05,XXXX-05-10,P5D)", "2022-05-05",
         "2022-05-10", ""},
        {u"from monday to friday", u"from monday to friday", "(XXXX-WXX-1,XXXX-WXX-5,P4D)", "2021-05-10", "2021-05-14",
         ""},
        {u"next 3 days", u"next 3 days", "(2021-05-13,2021-05-15,P3D)", "2021-05-13", "2021-05-15", ""},
        {u"past 2 weeks", u"past 2 weeks", "(2021-04-28,2021-05-11,P2W)", "2021-04-28", "2021-05-11", ""},
        {u"2 weeks in the future", u"2 weeks in the future", "(2021-05-13,2021-05-26,P2W)", "2021-05-13",
         "2021-05-26", ""},
        // The rest of a unit ends on its last day, today counted.
        {u"finish it rest of the month", u"rest of the month", "(2021-05-12,2021-05-31,P20D)", "2021-05-12",
         "2021-05-31", ""},
        {u"rest of the week", u"rest of the week", "(2021-05-12,2021-05-16,P5D)", "2021-05-12", "2021-05-16", ""},
        {u"rest of the year", u"rest of the year", "(2021-05-12,2021-12-31,P234D)", "2021-05-12", "2021-12-31", ""},
    });
    // On a Sunday the rest of the week is that Sunday.
    check({{u"rest of the week", u"rest of the week", "(2021-05-16,2021-05-16,P1D)", "2021-05-16", "2021-05-16", ""}},
          QDateTime(QDate(2021, 5, 16), QTime(9, 0), Qt::LocalTime));
}

// Some periods do not follow the switch: a numbered week, quarters, halves, decades and centuries
// end on the day after their last, as in 2021-10-01 for the third quarter. "First week", "last
// week" and a plain year end on their last day.
TEST_F(DatePeriodTest, WeeksQuartersHalvesYearsDecadesAndCenturies) {
    // ISO week 1 holds the year's first Thursday, so that of 2020 starts on 30 December 2019, and
    // the last week of 2021 runs into January 2022. The first week of May follows the same rule: 1
    // May 2022 is a Sunday and belongs to the week before. Two digits leave the century open, XX90
    // in the timex, and the last value takes the coming one, 2090.
    check({
        {u"week 1 of 2021", u"week 1 of 2021", "2021-W01", "2021-01-04", "2021-01-11", ""},
        {u"week 1 of 2020", u"week 1 of 2020", "2020-W01", "2019-12-30", "2020-01-06", ""},
        {u"first week of 2021", u"first week of 2021", "2021-W01", "2021-01-04", "2021-01-10", ""},
        {u"last week of 2021", u"last week of 2021", "2021-W52", "2021-12-27", "2022-01-02", ""},
        {u"first week of may", u"first week of may", "XXXX-05-W01", "2022-05-02", "2022-05-08", ""},
        {u"q3 2021", u"q3 2021", "(2021-07-01,2021-10-01,P3M)", "2021-07-01", "2021-10-01", ""},
        {u"the second quarter", u"the second quarter", "(XXXX-04-01,XXXX-07-01,P3M)", "2021-04-01", "2021-07-01", ""},
        {u"next 4 quarters", u"next 4 quarters", "(2021-07-01,2022-07-01,P12M)", "2021-07-01", "2022-07-01", ""},
        {u"first half of 2021", u"first half of 2021", "(2021-01-01,2021-07-01,P6M)", "2021-01-01", "2021-07-01", ""},
        {u"trip in 2024", u"2024", "2024", "2024-01-01", "2024-12-31", ""},
        {u"the 1990s", u"the 1990s", "(1990-01-01,2000-01-01,P10Y)", "1990-01-01", "2000-01-01", ""},
        {u"the 90s", u"the 90s", "(XX90-01-01,XX00-01-01,P10Y)", "2090-01-01", "2100-01-01", ""},
        {u"next 2 decades", u"next 2 decades", "(2030-01-01,2050-01-01,P20Y)", "2030-01-01", "2050-01-01", ""},
        {u"the 21st century", u"21st century", "(2000-01-01,2100-01-01,P100Y)", "2000-01-01", "2100-01-01", ""},
    });
    // Seasons and fiscal years carry a timex only.
    for (const auto& [input, timex] : {std::pair{u"summer", u"SU"}, std::pair{u"next summer", u"2022-SU"},
                                       std::pair{u"fy 2021", u"FY2021"}}) {
        const auto results = recognizer.recognizeDateTime(QString::fromUtf16(input), kDatePeriodReference);
        ASSERT_EQ(results.size(), 1u) << QString::fromUtf16(input).toStdString();
        EXPECT_EQ(results[0].resolution->values.back().get(u"timex"_qs), QString::fromUtf16(timex));
    }
    EXPECT_EQ(describe(recognizer, u"in 1499"_qs, kDatePeriodReference), "none");
}

// A year at the end serves both dates: "from may 5 to june 10 2022" starts in 2022 as well, 36
// days earlier. A range between months runs from the first day of one to the first day of the
// other, so March to May is P2M and ends on 1 May.
TEST_F(DatePeriodTest, RangesBetweenPeriodsAndSharedYears) {
    check({
        {u"from march to may", u"from march to may", "(XXXX-03-01,XXXX-05-01,P2M)", "2021-03-01", "2021-05-01", ""},
        {u"from may 5 to june 10 2022", u"from may 5 to june 10 2022", "(2022-05-05,2022-06-10,P36D)", "2022-05-05",
         "2022-06-10", ""},
        {u"from now to friday", u"from now to friday", "(2021-05-12,XXXX-WXX-5,P2D)", "2021-05-12", "2021-05-14", ""},
        {u"done within 3 days from today", u"within 3 days from today", "(2021-05-12,2021-05-15,P3D)", "2021-05-12",
         "2021-05-15", ""},
        {u"next 3 business days", u"next 3 business days", "(2021-05-13,2021-05-17,P3BD)", "2021-05-13",
         "2021-05-17", ""},
        {u"first 2 weeks of 2021", u"first 2 weeks of 2021", "(2021-01-04,2021-01-17,P2W)", "2021-01-04",
         "2021-01-17", ""},
    });
    // Ends that have a timex but no days (seasons) give no range.
    const auto seasons = recognizer.recognizeDateTime(u"between summer and winter"_qs, kDatePeriodReference);
    ASSERT_EQ(seasons.size(), 1u);
    EXPECT_TRUE(!seasons[0].resolution || seasons[0].resolution->values.empty());
    // An end with a day the month lacks is no month of a two-digit year either ("june 31" is not
    // June of the year 31): the range is not resolved.
    const auto june31 = recognizer.recognizeDateTime(u"from june 31 to july 5"_qs, kDatePeriodReference);
    ASSERT_EQ(june31.size(), 1u);
    EXPECT_TRUE(!june31[0].resolution || june31[0].resolution->values.empty());
    // By contrast 99 can be no day and is read as the year 1999. P30D is the length of June, from
    // 1 June to 1 July.
    check({{u"june 99 to july 99", u"june 99 to july 99", "(1999-06,1999-07,P30D)", "1999-06-01", "1999-07-01", ""}});
}

TEST_F(DatePeriodTest, ExclusiveEndsWithoutTheSwitch) {
    // The switch belongs to each recognizer: one built without it, beside the fixture's.
    const DateTimeRecognizer exclusive;
    // Without the switch the end is the day after the period: Monday 24 May instead of Sunday 23.
    // The timex of a named week or month stays as it was, but a timex that spells out its ends
    // moves with the day, to 2021-06-01, and keeps its count of 20 days.
    check(exclusive, {
        {u"next week", u"next week", "2021-W20", "2021-05-17", "2021-05-24", ""},
        {u"this month", u"this month", "2021-05", "2021-05-01", "2021-06-01", ""},
        {u"rest of the month", u"rest of the month", "(2021-05-12,2021-06-01,P20D)", "2021-05-12", "2021-06-01", ""},
        {u"first week of 2021", u"first week of 2021", "2021-W01", "2021-01-04", "2021-01-11", ""},
    });
    // Run again after the exclusive recognizer has worked, the fixture's must still give Sunday; a
    // switch kept in shared state would show here.
    check({{u"next week", u"next week", "2021-W20", "2021-05-17", "2021-05-23", ""}});
}

TEST_F(DatePeriodTest, TimexOnlyAndOpenPeriods) {
    const auto fiscal = recognizer.recognizeDateTime(u"fiscal year"_qs, kDatePeriodReference);
    ASSERT_EQ(fiscal.size(), 1u);
    EXPECT_EQ(fiscal[0].resolution->values.back().get(u"timex"_qs), u"FYXXXX"_qs);
    const auto till = recognizer.recognizeDateTime(u"till date"_qs, kDatePeriodReference);
    ASSERT_EQ(till.size(), 1u);
    EXPECT_EQ(till[0].resolution->values.back().get(u"timex"_qs), u"PRESENT_REF"_qs);
    EXPECT_EQ(till[0].resolution->values.back().get(u"end"_qs), u"2021-05-12"_qs);
}

// The timex stays that of the date while the days are those of the week or month around it. 5
// March 2022 is a Saturday, so its week runs from Monday 28 February to Sunday 6 March.
TEST_F(DatePeriodTest, WeekAndMonthOfADateInText) {
    // A month after "of" with no day before it must not take the place of the whole date.
    check({
        {u"meet the week of march 5", u"the week of march 5", "XXXX-03-05", "2022-02-28", "2022-03-06", ""},
        {u"week of march 5th 2021", u"week of march 5th 2021", "2021-03-05", "2021-03-01", "2021-03-07", ""},
        {u"month of june 1st", u"month of june 1st", "XXXX-06-01", "2021-06-01", "2021-06-30", ""},
    });
    const auto ofMonth = recognizer.recognizeDateTime(u"5th of march"_qs, kDatePeriodReference);
    ASSERT_EQ(ofMonth.size(), 1u);
    EXPECT_EQ(ofMonth[0].text, u"5th of march"_qs);
}

// The parser alone, on spans the extractor does not form yet.
class DatePeriodParserTest : public DatePeriodTest {
protected:
    DateTimeParseResult parse(const char16_t* input) {
        const QString text = QString::fromUtf16(input);
        RecognitionScope scope;
        return parser.parseDateTime(ExtractResult{0, text.size(), u"daterange"_qs, text, {}, {}}, kDatePeriodReference);
    }
    // Requires a value that holds a range; on a single date std::get throws.
    static std::string range(const DateTimeValue& value) {
        const auto& [begin, end] = std::get<DateTimeRange>(value);
        return begin.date().toString(Qt::ISODate).toStdString() + " " + end.date().toString(Qt::ISODate).toStdString();
    }

    // Members are built in the order they are declared, and later ones take earlier ones as
    // arguments, so the order must hold.
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseHolidayExtractor holidays;
    BaseDateExtractor dates{numbers, durations, holidays};
    BaseDurationParser durationParser{numbers};
    BaseDateParser dateParser{DateTimeOptions{}, numbers, durations, durationParser, dates};
    BaseDatePeriodParser parser{BaseDatePeriodParser::Parts{dates, dateParser, durations, durationParser, numbers},
                                true};
};

// Without a year in the text the two values come from different years: 20 May is still ahead in
// 2021, a Thursday in the week of 17 May, and last passed in 2020, a Wednesday in the week of 18
// May.
TEST_F(DatePeriodParserTest, WeekAndMonthOfADate) {
    const auto week = parse(u"week of may 20");
    ASSERT_TRUE(week.value);
    EXPECT_EQ(week.value->comment, u"WeekOf"_qs);
    EXPECT_EQ(range(week.value->futureValue), "2021-05-17 2021-05-23");
    EXPECT_EQ(range(week.value->pastValue), "2020-05-18 2020-05-24");
    const auto month = parse(u"month of 5/20/2021");
    ASSERT_TRUE(month.value);
    EXPECT_EQ(month.value->comment, u"MonthOf"_qs);
    EXPECT_EQ(range(month.value->futureValue), "2021-05-01 2021-05-31");
    EXPECT_FALSE(parse(u"the weekend of nothing").value);
}

// "In" counts from the reference to the last day, 12 + 3 = 15 May, and 12 + 14 = 26 May for two
// weeks, of which the last week, 20 to 26, is kept. "Within the next" counts today as the first
// day and so ends on the 14th, a day before "next 3 days".
TEST_F(DatePeriodParserTest, DurationsAnchoredAtTheReference) {
    struct Case {
        const char16_t* input;
        const char* timex;
        const char* range;
        const char* durationMod;  // of the duration's own result
    };
    const Case cases[] = {
        {u"next 3 days", "(2021-05-13,2021-05-15,P3D)", "2021-05-13 2021-05-15", "after"},
        {u"past 2 weeks", "(2021-04-28,2021-05-11,P2W)", "2021-04-28 2021-05-11", "before"},
        // "in" names the last day of the duration, and the timex counts that one day.
        {u"in 3 days", "(2021-05-15,2021-05-15,P1D)", "2021-05-15 2021-05-15", "after"},
        {u"in 2 weeks", "(2021-05-20,2021-05-26,P1W)", "2021-05-20 2021-05-26", "after"},
        {u"within the next 3 days", "(2021-05-12,2021-05-14,P3D)", "2021-05-12 2021-05-14", "after"},
        {u"3 past weeks", "(2021-04-21,2021-05-11,P3W)", "2021-04-21 2021-05-11", "before"},
        // Business days skip the weekend.
        {u"next 3 business days", "(2021-05-13,2021-05-17,P3BD)", "2021-05-13 2021-05-17", "after"},
        {u"last 2 business days", "(2021-05-10,2021-05-11,P2BD)", "2021-05-10 2021-05-11", "before"},
        // The first or last of a year counts from its ISO weeks or its days ("last" is also a
        // past word, which marks the duration).
        {u"first 2 weeks of 2021", "(2021-01-04,2021-01-17,P2W)", "2021-01-04 2021-01-17", ""},
        {u"the last 3 days of next year", "(2022-12-29,2022-12-31,P3D)", "2022-12-29 2022-12-31", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        const auto pr = parse(c.input);
        ASSERT_TRUE(pr.value);
        EXPECT_EQ(pr.timexStr.toStdString(), c.timex);
        EXPECT_EQ(range(pr.value->futureValue), c.range);
        ASSERT_EQ(pr.value->subDateTimeEntities.size(), 1u);
        EXPECT_EQ(pr.value->subDateTimeEntities[0].value->mod.toStdString(), c.durationMod);
    }
    const auto business = parse(u"next 3 business days");
    ASSERT_TRUE(business.value);
    std::vector<QDate> days;
    // The list holds the single days, which the two ends alone do not tell: the weekend of 15 and
    // 16 May lies inside the range but is left out.
    for (const QDateTime& d : business.value->list) {
        days.push_back(d.date());
    }
    EXPECT_EQ(days, (std::vector<QDate>{QDate(2021, 5, 13), QDate(2021, 5, 14), QDate(2021, 5, 17)}));
    // A duration alone gives no range.
    EXPECT_FALSE(parse(u"3 weeks").value);
}

// The anchor and the shifted date are the two ends, so "within 3 days from today" reaches the
// 15th, one day further than "within the next 3 days". With "ago" the shifted date comes first, 9
// to 12 May.
TEST_F(DatePeriodParserTest, RangesBetweenAShiftedDateAndItsAnchor) {
    const auto within = parse(u"within 3 days from today");
    ASSERT_TRUE(within.value);
    EXPECT_EQ(within.timexStr, u"(2021-05-12,2021-05-15,P3D)"_qs);
    EXPECT_EQ(range(within.value->futureValue), "2021-05-12 2021-05-15");
    const auto lessAgo = parse(u"less than 3 days ago");
    ASSERT_TRUE(lessAgo.value);
    EXPECT_EQ(range(lessAgo.value->pastValue), "2021-05-09 2021-05-12");
    // More than a shifted date: open on one side, with the date itself.
    const auto more = parse(u"more than 2 weeks from now");
    ASSERT_TRUE(more.value);
    EXPECT_EQ(more.value->mod, u"after"_qs);
    EXPECT_EQ(more.value->futureDate().date(), QDate(2021, 5, 26));
    const auto moreAgo = parse(u"more than 3 days ago");
    ASSERT_TRUE(moreAgo.value);
    EXPECT_EQ(moreAgo.value->mod, u"before"_qs);
    EXPECT_EQ(moreAgo.value->pastDate().date(), QDate(2021, 5, 9));
    // Without a phrase before the shifted date there is no range.
    EXPECT_FALSE(parse(u"3 days ago").value);
}

// The weekdays are taken from the named week: next week starts on 17 May, and last week, which
// starts on 3 May, has its Tuesday on the 4th.
TEST_F(DatePeriodParserTest, WeekdayRangesInANamedWeek) {
    for (const auto& [input, expected] : {std::pair{u"next week from monday to friday", "2021-05-17 2021-05-21"},
                                          std::pair{u"last week between tuesday and thursday", "2021-05-04 2021-05-06"}}) {
        SCOPED_TRACE(QString::fromUtf16(input).toStdString());
        const auto pr = parse(input);
        ASSERT_TRUE(pr.value);
        EXPECT_EQ(range(pr.value->futureValue), expected);
    }
}

// "Week after next" counts as a week only with "the" before it, and "weekend" and "yearly" must
// not match on the word they start with.
TEST(DatePeriodTermsTest, TermTestsAndOffsets) {
    EXPECT_TRUE(BaseDatePeriodParser::IsWeekOnly(u"next week"_qs));
    EXPECT_TRUE(BaseDatePeriodParser::IsWeekOnly(u"the week after next"_qs));
    EXPECT_FALSE(BaseDatePeriodParser::IsWeekOnly(u"week after next"_qs));
    EXPECT_FALSE(BaseDatePeriodParser::IsWeekOnly(u"this weekend"_qs));
    EXPECT_TRUE(BaseDatePeriodParser::IsWeekend(u"this weekend"_qs));
    EXPECT_TRUE(BaseDatePeriodParser::IsYearOnly(u"eoy"_qs));
    EXPECT_TRUE(BaseDatePeriodParser::IsYearOnly(u"fiscal year"_qs));
    EXPECT_FALSE(BaseDatePeriodParser::IsYearOnly(u"yearly"_qs));
    // -10 is no real offset: it marks a year with no relative word, apart from the 0 of "this
    // year". GetSwiftDayOrMonth gives 0 for that same text.
    const std::pair<const char16_t*, int> swifts[] = {
        {u"after next year", 2}, {u"next year", 1}, {u"last year", -1}, {u"this year", 0}, {u"current year", 0}, {u"year", -10}};
    for (const auto& [text, swift] : swifts) {
        EXPECT_EQ(BaseDatePeriodParser::GetSwiftYear(QString::fromUtf16(text)), swift) << QString::fromUtf16(text).toStdString();
    }
    EXPECT_EQ(BaseDatePeriodParser::GetSwiftDayOrMonth(u"year"_qs), 0);
}

TEST(DatePeriodExtractorTest, PhrasesBeforeADateWidenIt) {
    const QString text = u"meet the week of march 5"_qs;
    const ExtractResult date{17, 7, u"date"_qs, text.mid(17, 7), {}, {}};
    // Gets the text before the date, not the date itself. The token starts where the phrase does,
    // at 5, and ends where the date does, 17 + 7 = 24, so phrase and date become one span.
    const auto token = BaseDatePeriodExtractor::GetTokenForRegexMatching(text.left(17), datePattern(u"WeekOfRegex"), date);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->start, 5);
    EXPECT_EQ(token->end, 24);
    // Other words between the phrase and the date: nothing.
    const QString far = u"week of the trip on march 5"_qs;
    EXPECT_FALSE(BaseDatePeriodExtractor::GetTokenForRegexMatching(
        far.left(20), datePattern(u"WeekOfRegex"), ExtractResult{20, 7, u"date"_qs, far.mid(20), {}, {}}));
}

}  // namespace
}  // namespace nlp
