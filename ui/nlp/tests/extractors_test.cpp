/*
 * Runs the date, time and holiday extractors on short phrases and checks which pieces of text they
 * report; turning those pieces into dates is not tested here. The date extractor works on top of a
 * number parser, a duration extractor and a holiday extractor, which its fixture supplies.
 * Extraction uses one fixed reference time. Comparisons go mainly through the result texts, with
 * offsets, types and metadata checked where they matter, and two tests look at year reading and at
 * the memo kept during a RecognitionScope.
 */
#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/base_holiday_extractor.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/tests/reference_times.h"

#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Wednesday.
using tests::kReference;

// Keeps the order of the results, so a comparison with the expected list checks order and count
// too, but not positions.
std::vector<QString> texts(const ExtractResults& results) {
    std::vector<QString> t;
    for (const auto& r : results) {
        t.push_back(r.text);
    }
    return t;
}

class DateExtractorTest : public ::testing::Test {
protected:
    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseHolidayExtractor holidays;
    // Members are built in the order they are declared. The extractor has to stay last, because it
    // is handed the three objects above it.
    BaseDateExtractor extractor{numbers, durations, holidays};
};

TEST_F(DateExtractorTest, FindsDates) {
    struct Case {
        const char16_t* text;
        std::vector<QString> expected;
    };
    // The reported text is the user's own, capitals included, without surrounding blanks. "In 3
    // days" style phrases keep their preposition, while "on" before "the 20th" is left out. Days
    // or weeks can be counted from a date, as in "3 days after march 5", but hours cannot, so "3
    // hours before today" yields just "today". A year in words after the day is not taken: "june 5
    // twenty twenty" stops at the 5.
    const Case cases[] = {
        {u"tomorrow", {u"tomorrow"_qs}},
        {u"buy milk tomorrow", {u"tomorrow"_qs}},
        {u"next friday", {u"next friday"_qs}},
        {u"Next Friday", {u"Next Friday"_qs}},
        {u"friday", {u"friday"_qs}},
        {u"in 3 days", {u"in 3 days"_qs}},
        {u"3 days ago", {u"3 days ago"_qs}},
        {u"2 weeks later", {u"2 weeks later"_qs}},
        {u"in 3 weeks", {u"in 3 weeks"_qs}},
        {u"3 hours before today", {u"today"_qs}},
        {u"the 20th of next month", {u"the 20th of next month"_qs}},
        {u"20th of next month  buy milk  ", {u"20th of next month"_qs}},
        {u"buy the milk on the 20th of next month", {u"the 20th of next month"_qs}},
        {u"march 15", {u"march 15"_qs}},
        {u"3/15/2024", {u"3/15/2024"_qs}},
        {u"the 15th of march 2024", {u"the 15th of march 2024"_qs}},
        {u"twenty second of june 2024", {u"twenty second of june 2024"_qs}},
        // The year is outside the window of the number-with-month rule, but a basic date pattern
        // takes it.
        {u"june 5 1499", {u"june 5 1499"_qs}},
        {u"june 5 twenty twenty", {u"june 5"_qs}},
        {u"sunday, june 2 2024", {u"sunday, june 2 2024"_qs}},
        {u"second sunday", {u"second sunday"_qs}},
        {u"$5", {}},
        {u"3.5", {}},
        {u"march 32", {u"march 32"_qs}},  // a month with a two-digit year
        {u"monday in 3 days", {u"monday in 3 days"_qs}},
        {u"3 days after march 5", {u"3 days after march 5"_qs}},
        {u"nothing to see", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(texts(extractor.extractDateTime(text, kReference)), c.expected) << text.toStdString();
    }
}

TEST_F(DateExtractorTest, ReadsYears) {
    struct Case {
        const char16_t* text;
        int year;
    };
    // Two-digit years are completed by range: 45 becomes 1945 and 05 becomes 2005, but 35 falls
    // between the two ranges and stays 35.
    const Case cases[] = {{u"1999", 1999}, {u"45", 1945}, {u"05", 2005}, {u"35", 35},
                          {u"nineteen ninety nine", 1999}, {u"two thousand ten", 2010}};
    // The group names are what matters, since getYearFromText reads the match through them. Digits
    // fill one group; words fill a pair, where the first part is either a count of hundreds
    // (nineteen, ninety nine: 1900 + 99) or already thousands (two thousand, ten: 2000 + 10).
    const Regex yearSuffix = RegExpComposer::sanitizeGroupsAndCompile(
        u"(?<year>\\d{2,4})$|(?<firsttwoyearnum>nineteen|two thousand)\\s+(?<lasttwoyearnum>ninety nine|ten)"_qs);
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        auto m = RegExpComposer::firstMatch(*yearSuffix, text);
        ASSERT_TRUE(m) << text.toStdString();
        EXPECT_EQ(extractor.getYearFromText(*m), c.year) << text.toStdString();
    }
}

TEST_F(DateExtractorTest, MemoisesWithinOneRecognitionOnly) {
    // Opened before the first call, so that both calls belong to the same recognition.
    RecognitionScope scope;
    auto first = extractor.extractDateTime(u"tomorrow"_qs, kReference);
    first.front().start = 99;  // changing a handed-out list does not reach the memo
    EXPECT_EQ(extractor.extractDateTime(u"tomorrow"_qs, kReference).front().start, 0);
}

TEST(TimeExtractorTest, FindsTimes) {
    struct Case {
        const char16_t* text;
        int options;
        std::vector<QString> expected;
        // Read only when something was found; in rows that expect nothing the 0 is a filler.
        qsizetype firstStart;
    };
    // Unlike the date extractor, this one reports lower-case text: "5PM" comes back as "5pm". "At"
    // is left out before a bare hour, so "at 7" starts at 3, but belongs to the match in "at
    // 7.30". What follows can veto a time, as "%" and "shift" do. "before 5" gives a time only in
    // calendar mode.
    const Case cases[] = {
        {u"5pm", 0, {u"5pm"_qs}, 0},
        {u"5PM", 0, {u"5pm"_qs}, 0},
        {u"at 7", 0, {u"7"_qs}, 3},
        {u"at 7.30", 0, {u"at 7.30"_qs}, 0},
        {u"at 5%", 0, {}, 0},
        {u"half past six", 0, {u"half past six"_qs}, 0},
        {u"quarter to 8 in the evening", 0, {u"quarter to 8 in the evening"_qs}, 0},
        {u"10:30:15", 0, {u"10:30:15"_qs}, 0},
        {u"1030pm", 0, {u"1030pm"_qs}, 0},
        {u"12 noon", 0, {u"12 noon"_qs}, 0},
        {u"noonish", 0, {u"noonish"_qs}, 0},
        {u"7ish", 0, {u"7ish"_qs}, 0},
        {u"10 at night", 0, {u"10 at night"_qs}, 0},
        {u"10 at night shift", 0, {}, 0},
        {u"before 5", 0, {}, 0},
        {u"before 5", DateTimeOptions::CalendarMode, {u"5"_qs}, 7},
        {u"by noon", 0, {u"noon"_qs}, 3},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const auto results = BaseTimeExtractor(DateTimeOptions{c.options}).extractDateTime(text, kReference);
        EXPECT_EQ(texts(results), c.expected) << text.toStdString();
        // The list may rightly be empty, and front() on an empty list is undefined.
        if (!results.empty()) {
            EXPECT_EQ(results.front().start, c.firstStart) << text.toStdString();
        }
    }
    // The time zone option is refused with an exception instead of being ignored, even for a text
    // without a zone.
    EXPECT_THROW(BaseTimeExtractor(DateTimeOptions{DateTimeOptions::TimeZoneMode}).extractDateTime(u"5pm"_qs, kReference),
                 UnimplementedError);
}

TEST(HolidayExtractorTest, FindsHolidays) {
    BaseHolidayExtractor extractor;
    auto r = extractor.extractDateTime(u"christmas"_qs, kReference);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, u"date"_qs);
    EXPECT_TRUE(r[0].metadata->isHoliday);
    // "The weekend of" turns the result from a date into a range. The name in the metadata drops
    // those words but keeps the year.
    r = extractor.extractDateTime(u"the weekend of thanksgiving 2030"_qs, kReference);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, u"daterange"_qs);
    EXPECT_EQ(r[0].metadata->holidayName, u"thanksgiving 2030"_qs);
    EXPECT_EQ(texts(extractor.extractDateTime(u"next christmas"_qs, kReference)), std::vector<QString>{u"next christmas"_qs});
    // Only the lower-case spelling matches, so the text has to be lowered before it gets here.
    EXPECT_TRUE(extractor.extractDateTime(u"Christmas"_qs, kReference).empty());
}

}  // namespace
}  // namespace nlp
