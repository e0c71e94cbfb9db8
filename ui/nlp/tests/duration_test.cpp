/*
 * Tests the two halves of duration handling apart: the extractor that finds durations in a phrase,
 * and the parser that turns a found duration into a timex string and a length in seconds. The
 * parser is fed hand-built extraction results that cover the whole text, so its cases do not
 * depend on what the extractor finds. The link between the halves is the data tag: the extractor
 * sets "more" or "less" there, and the parser passes "more" on as the modifier of its value.
 */
#include "ui/nlp/src/duration/base_duration_parser.h"
#include "ui/nlp/src/duration/duration_extractor.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"

#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Both calls take a reference time, but the expected values are texts and lengths that do not
// depend on it.
const QDateTime kDurationReference = QDateTime(QDate(2024, 5, 15), QTime(10, 30), Qt::LocalTime);

TEST(DurationExtractorTest, FindsAndMergesDurations) {
    struct Case {
        const char16_t* text;
        // With merge on, neighbouring durations become one result; with it off, "2 hours and 30
        // minutes" stays two.
        bool merge;
        std::vector<std::pair<QString, QString>> expected;  // (text, data)
    };
    // The tag of a merged result tells which units went into it: clock units give Time, calendar
    // units give Date, a mix gives DateTime. Merging needs different units, so "2 hours 3 hours"
    // stays apart, and "or" separates as well. A leading "more than" covers the whole merged span
    // and replaces its tag. Matching is case-sensitive: "3 Hours" finds nothing.
    const Case cases[] = {
        {u"3 hours", true, {{u"3 hours"_qs, QString()}}},
        {u"3h", true, {{u"3h"_qs, QString()}}},
        {u"an hour", true, {{u"an hour"_qs, QString()}}},
        {u"a couple of days", true, {{u"a couple of days"_qs, QString()}}},
        {u"2 and a half hours", true, {{u"2 and a half hours"_qs, QString()}}},
        {u"2 hours and a half", true, {{u"2 hours and a half"_qs, QString()}}},
        {u"next week", true, {{u"week"_qs, QString()}}},
        {u"the hour", true, {{u"the hour"_qs, QString()}}},
        {u"for the week", true, {}},
        {u"2 hours 30 minutes", true, {{u"2 hours 30 minutes"_qs, u"multipleDurationTime"_qs}}},
        {u"2 hours and 30 minutes", true, {{u"2 hours and 30 minutes"_qs, u"multipleDurationTime"_qs}}},
        {u"2 hours, 30 minutes", true, {{u"2 hours, 30 minutes"_qs, u"multipleDurationTime"_qs}}},
        {u"2 hours and 30 minutes", false, {{u"2 hours"_qs, QString()}, {u"30 minutes"_qs, QString()}}},
        {u"3 days 2 hours", true, {{u"3 days 2 hours"_qs, u"multipleDurationDateTime"_qs}}},
        {u"2 years 3 months", true, {{u"2 years 3 months"_qs, u"multipleDurationDate"_qs}}},
        {u"1 hour or 2 days 3 weeks", true,
         {{u"1 hour"_qs, QString()}, {u"2 days 3 weeks"_qs, u"multipleDurationDate"_qs}}},
        {u"2 hours 3 hours", true, {{u"2 hours"_qs, QString()}, {u"3 hours"_qs, QString()}}},
        {u"more than 3 days", true, {{u"more than 3 days"_qs, u"more"_qs}}},
        {u"less than 2 weeks", true, {{u"less than 2 weeks"_qs, u"less"_qs}}},
        {u"more than 2 hours 30 minutes", true, {{u"more than 2 hours 30 minutes"_qs, u"more"_qs}}},
        {u"3 Hours", true, {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const ExtractResults results = DurationExtractor({}, c.merge).extractDateTime(text, kDurationReference);
        // Stops this test on a wrong count, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(results.size(), c.expected.size()) << text.toStdString();
        for (size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].text, c.expected[i].first) << text.toStdString();
            // A missing tag and an empty one count as equal here; the table writes both as
            // QString().
            EXPECT_EQ(results[i].data.value_or(QString()), c.expected[i].second) << text.toStdString();
            EXPECT_EQ(results[i].type, u"duration"_qs);
        }
    }
    // The phrase that gave nothing under the default options is found in calendar mode, and with
    // its leading words.
    const ExtractResults calendar =
        DurationExtractor(DateTimeOptions{DateTimeOptions::CalendarMode}).extractDateTime(u"for the week"_qs, kDurationReference);
    ASSERT_EQ(calendar.size(), 1u);
    EXPECT_EQ(calendar[0].text, u"for the week"_qs);
}

TEST(DurationParserTest, ResolvesTimexAndSeconds) {
    struct Case {
        const char16_t* text;
        const char* timex;
        double seconds;
    };
    // A year counts 365 days, so 3 decades are 30 * 365 * 86400 = 946080000 seconds. A weekend
    // counts two days although its timex is in weeks: 3 * 2 * 86400 = 518400 next to P3W. Business
    // days come out whole, 2.6 as 3. A unit without a number means one, "a couple" two and "a few"
    // three, except that "a few decades" is thus P30Y, since decades are written in years.
    const Case cases[] = {
        {u"3 hours", "PT3H", 10800},
        {u"90 minutes", "PT90M", 5400},
        {u"2.5h", "PT2.5H", 9000},
        {u"hours", "PT1H", 3600},
        {u"3 decades", "P30Y", 946080000},
        {u"3decades", "P30Y", 946080000},
        {u"a fortnight", "P2W", 1209600},
        {u"all fortnight", "P2W", 1209600},
        {u"half an hour", "PT0.5H", 1800},
        {u"an hour and a half", "PT1.5H", 5400},
        {u"a few minutes", "PT3M", 180},
        {u"a couple of days", "P2D", 172800},
        {u"a few decades", "P30Y", 946080000},
        {u"3 business days", "P3BD", 259200},
        {u"2.6 business days", "P3BD", 259200},
        {u"3 weekends", "P3W", 518400},
        {u"3 hours 20 minutes", "PT3H20M", 12000},
        {u"2 hours and 30 minutes", "PT2H30M", 9000},
        {u"hour and 30 minutes", "PT1H30M", 5400},
        {u"1 day and 2 hours", "P1DT2H", 93600},
        // A unit named twice adds up, and a bare "m" is a minute in both tables.
        {u"2 hours 3 hours", "PT5H", 18000},
        {u"3m", "PT3M", 180},
    };
    BaseNumberParser numbers;
    BaseDurationParser parser(numbers);
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        ExtractResult er{0, text.size(), u"duration"_qs, text, {}, {}};
        const DateTimeParseResult pr = parser.parseDateTime(er, kDurationReference);
        // The value is dereferenced below, so a case that does not resolve has to end the test
        // here.
        ASSERT_TRUE(pr.value) << text.toStdString();
        EXPECT_EQ(pr.timexStr, QString::fromLatin1(c.timex)) << text.toStdString();
        EXPECT_DOUBLE_EQ(std::get<double>(pr.value->futureValue), c.seconds) << text.toStdString();
        // The resolution repeats the seconds as text, in the form formatNumber gives.
        EXPECT_EQ(pr.value->futureResolution->get(u"duration"_qs), formatNumber(c.seconds)) << text.toStdString();
    }
    ExtractResult more{0, 6, u"duration"_qs, u"3 days"_qs, u"more"_qs, {}};
    EXPECT_EQ(parser.parseDateTime(more, kDurationReference).value->mod, u"more"_qs);
    // The parser goes by the type, not the text: "3 days" marked as a date yields neither a value
    // nor a timex.
    ExtractResult other{0, 6, u"date"_qs, u"3 days"_qs, {}, {}};
    const auto none = parser.parseDateTime(other, kDurationReference);
    EXPECT_FALSE(none.value);
    EXPECT_EQ(none.timexStr, QString());
    // The right type alone is no guarantee of a value. "3 weekdays" does not resolve, unlike "3
    // business days", so callers must check before reading it.
    ExtractResult weekdays{0, 10, u"duration"_qs, u"3 weekdays"_qs, {}, {}};
    EXPECT_FALSE(parser.parseDateTime(weekdays, kDurationReference).value);
}

}  // namespace
}  // namespace nlp
