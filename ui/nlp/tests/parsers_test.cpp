/*
 * Runs hand-made inputs through the time parser, the date parser and the model, and compares the
 * timexes and dates that come out. span() takes the place of extraction: it labels a whole phrase
 * as one find, so a parser can be given phrases that would not be found in that form. Unless a
 * test passes its own reference, phrases are read against kReference, Wednesday 15 May 2024 at
 * 10:00. An open date such as "the twelfth" yields both a future and a past reading, and the tests
 * check the two apart.
 */
#include "ui/nlp/src/date_time/base_date_parser.h"
#include "ui/nlp/src/date_time/base_time_parser.h"
#include "ui/nlp/src/date_time/date_time_model.h"
#include "kit/testing/qstring_printer.h"
#include "ui/nlp/tests/reference_times.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

using tests::kReference;

// Covers the text from 0 to its full length, so the parser sees nothing around it. The remaining
// fields stay empty; a test that needs metadata sets it itself.
ExtractResult span(const char16_t* text, const char16_t* type) {
    const QString t = QString::fromUtf16(text);
    return ExtractResult{0, t.size(), QString::fromUtf16(type), t, {}, {}};
}

TEST(TimeParserTest, HoursDescriptionsPrefixesAndSuffixes) {
    struct Case {
        // ampm is true where the phrase leaves open which half of the day is meant: "7" may be
        // morning or evening, while "13", "7pm" and "noon" may not.
        const char16_t* text;
        const char* timex;
        bool ampm;
    };
    // Hours above 12 meet the descriptions in different ways: "19 pm" stays 19, but "20 am" loses
    // 12 hours and becomes T08. Words for a part of the day move the hour only where it needs it:
    // at lunchtime 11 stays T11 and 1 becomes T13; at night 2 stays T02, 11 becomes T23 and twelve
    // becomes T00. Minutes show in the timex once they are spoken, even as zero: "7" gives T07,
    // "7:00" gives T07:00.
    const Case cases[] = {
        {u"24", "T00", false},       {u"0", "T00", false},
        {u"12", "T12", true},        {u"13", "T13", false},
        {u"7", "T07", true},         {u"nineteen", "T19", false},
        {u"7pm", "T19", false},      {u"7 am", "T07", false},
        {u"19 pm", "T19", false},    {u"20 am", "T08", false},
        {u"7 ampm", "T07", true},    {u"19 ampm", "T07", true},
        {u"noon", "T12", false},     {u"midday", "T12", false},
        {u"midnight", "T00", false}, {u"quarter to twelve", "T11:45", true},
        {u"a quarter past 9", "T09:15", true}, {u"7:30:15", "T07:30:15", true},
        {u"7:00", "T07:00", true},   {u"ten minutes to eight", "T07:50", true},
        {u"half past twelve", "T12:30", true}, {u"5 in the evening", "T17", false},
        {u"11 at lunchtime", "T11", false}, {u"12 at lunchtime", "T12", false},
        {u"1 at lunchtime", "T13", false},  {u"2 at night", "T02", false},
        {u"twelve at night", "T00", false}, {u"11 at night", "T23", false},
        {u"20 in the morning", "T08", true}, {u"7 o'clock", "T07", true},
        // "to" before hour 0 wraps to 23 of the day before.
        {u"quarter to zero", "T23:45", false},
    };
    BaseTimeParser parser;
    for (const auto& c : cases) {
        const DateTimeParseResult r = parser.parseDateTime(span(c.text, u"time"), kReference);
        // The checks below dereference the value, so a phrase without one has to end the test
        // here. The message names the phrase, as the loop alone would not tell which case failed.
        ASSERT_TRUE(r.value) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(r.timexStr, QString::fromLatin1(c.timex)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(r.value->comment == u"ampm", c.ampm) << QString::fromUtf16(c.text).toStdString();
    }
    // The timex T23:45 carries no day, so the table cannot show the wrap. A quarter before 0:00 on
    // 15 May is 23:45 on 14 May.
    const DateTimeParseResult wrapped = parser.parseDateTime(span(u"quarter to zero", u"time"), kReference);
    EXPECT_EQ(wrapped.value->futureDate(), QDateTime(QDate(2024, 5, 14), QTime(23, 45), Qt::LocalTime));
    // The span's type decides, not its text: a time parser gives no value for a span labelled as a
    // date, even one that reads as a time.
    EXPECT_FALSE(parser.parseDateTime(span(u"5pm", u"date"), kReference).value);
}

class DateParserTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, and the later ones are constructed from
    // the earlier ones. Keep numbers, durations and holidays above dates, and the parser last.
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseHolidayExtractor holidays;
    BaseDateExtractor dates{numbers, durations, holidays};
    BaseDurationParser durationParser{numbers};
    BaseDateParser parser{DateTimeOptions{}, numbers, durations, durationParser, dates};

    DateTimeParseResult parse(const char16_t* text, const QDateTime& reference = kReference) {
        return parser.parseDateTime(span(text, u"date"), reference);
    }
};

TEST_F(DateParserTest, CasesNotFoundAsSpansOfTheirOwn) {
    auto twelfth = parse(u"the twelfth");
    ASSERT_TRUE(twelfth.value);
    EXPECT_EQ(twelfth.timexStr, u"XXXX-XX-12"_qs);
    // 12 May is already past on 15 May, so the next twelfth falls in June.
    EXPECT_EQ(twelfth.value->futureDate().date(), QDate(2024, 6, 12));
    EXPECT_EQ(twelfth.value->pastDate().date(), QDate(2024, 5, 12));
    // On the twelfth itself the current day counts as the past reading, and the future one moves
    // on a month.
    auto sameDay = parse(u"the twelfth", QDateTime(QDate(2024, 5, 12), QTime(10, 0), Qt::LocalTime));
    EXPECT_EQ(sameDay.value->futureDate().date(), QDate(2024, 6, 12));
    EXPECT_EQ(sameDay.value->pastDate().date(), QDate(2024, 5, 12));
    // The extractor hands "31" of "on 31" to the parser.
    auto onThe31st = parse(u"31", QDateTime(QDate(2024, 4, 15), QTime(10, 0), Qt::LocalTime));
    ASSERT_TRUE(onThe31st.value);
    // April has no 31st, so both readings skip it: forward to 31 May and back to 31 March, rather
    // than settling on 30 April.
    EXPECT_EQ(onThe31st.value->futureDate().date(), QDate(2024, 5, 31));
    EXPECT_EQ(onThe31st.value->pastDate().date(), QDate(2024, 3, 31));
    auto lastFriday = parse(u"last friday of may");
    ASSERT_TRUE(lastFriday.value);
    // "last" is written as a count within the month: the Fridays are 3, 10, 17, 24 and 31 May,
    // hence #5. A reference in another year could change the number.
    EXPECT_EQ(lastFriday.timexStr, u"XXXX-05-WXX-5-#5"_qs);  // May 2024 has five Fridays
    auto threeDaysAfter = parse(u"3 days after may 5th");
    ASSERT_TRUE(threeDaysAfter.value);
    // The anchor is resolved first: 5 May 2024 is past, so the future reading starts from 5 May
    // 2025 and adds three days.
    EXPECT_EQ(threeDaysAfter.value->futureDate().date(), QDate(2025, 5, 8));
    // A year that reads as no year ("twenty twenty") leaves the date open.
    auto noYear = parse(u"june 5 twenty twenty");
    ASSERT_TRUE(noYear.value);
    EXPECT_EQ(noYear.timexStr, u"XXXX-06-05"_qs);
    EXPECT_FALSE(parse(u"thurday").value);
    // "monday 21 days" is no weekday with a day; only the bare number reading is left.
    EXPECT_EQ(parse(u"monday 21 days").timexStr, u"XXXX-XX-21"_qs);
}

TEST_F(DateParserTest, WeekdayNextToADurationDate) {
    ExtractResult er = span(u"friday in 3 weeks", u"date");
    // The flag marks a weekday that belongs to a date counted by a duration. The result is then
    // the Friday of the week reached, not the reference day plus 21 days.
    er.metadata = Metadata{};
    er.metadata->isDurationDateWithWeekday = true;
    const auto r = parser.parseDateTime(er, kReference);
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->futureDate().date(), QDate(2024, 6, 7));  // 3 weeks on is Wednesday 5 June
}

TEST(DateTimeModelTest, ResolutionEdges) {
    DurationExtractor durations;
    BaseMergedDateTimeExtractor extractor(DateTimeOptions{}, {});
    DateTimeModel model(extractor, MergedParserConfiguration{});
    DateTimeParseResult pr;
    pr.type = u"date"_qs;
    pr.timexStr = u"XXXX-01-01"_qs;
    pr.value = std::make_shared<DateTimeResolutionResult>();
    pr.value->futureResolution = StringMap{};
    pr.value->futureResolution->set(u"date"_qs, u"0001-01-01"_qs);
    // A lone date in year 1 must not reach the caller as a real date; one entry remains, and its
    // value says so in words.
    auto unresolved = model.dateTimeResolution(pr);
    ASSERT_EQ(unresolved->values.size(), 1u);
    EXPECT_EQ(unresolved->values[0].get(u"value"_qs), u"not resolved"_qs);

    pr.type = u"daterange"_qs;
    // With the comment doubleTimex the timex holds two halves split by a bar: A goes with the
    // future range and B with the past one.
    pr.timexStr = u"A|B"_qs;
    pr.value->comment = u"doubleTimex"_qs;
    pr.value->futureResolution = StringMap{};
    pr.value->futureResolution->set(u"startDate"_qs, u"2024-06-01"_qs);
    pr.value->futureResolution->set(u"endDate"_qs, u"2024-06-08"_qs);
    pr.value->pastResolution = StringMap{};
    pr.value->pastResolution->set(u"startDate"_qs, u"2024-05-01"_qs);
    pr.value->pastResolution->set(u"endDate"_qs, u"2024-05-08"_qs);
    auto doubled = model.dateTimeResolution(pr);
    ASSERT_EQ(doubled->values.size(), 2u);
    EXPECT_EQ(doubled->values[0].get(u"timex"_qs), u"B"_qs);  // past first
    EXPECT_EQ(doubled->values[1].get(u"timex"_qs), u"A"_qs);
    EXPECT_EQ(doubled->values[1].get(u"start"_qs), u"2024-06-01"_qs);

    // pr is reused, so the comment has to go, or the range would still be treated as a double
    // timex. The type and timex stay as set above.
    pr.value->comment.clear();
    pr.value->mod = u"before"_qs;
    pr.value->futureResolution = StringMap{};
    pr.value->pastResolution.reset();
    auto emptyEnd = model.dateTimeResolution(pr);
    ASSERT_FALSE(emptyEnd->values.empty());
    // With no dates to draw on, a "before" range still yields an entry, and its end is an empty
    // string.
    EXPECT_EQ(emptyEnd->values.front().get(u"end"_qs), QString());
    EXPECT_EQ(DateTimeModel::combineMod(u"start"_qs, u"before"_qs), u"before-start"_qs);
}

}  // namespace
}  // namespace nlp
