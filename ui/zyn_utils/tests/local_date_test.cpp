/*
 * Pins down LocalDate, a calendar day without a time: normalising construction, day arithmetic,
 * ordering, hashing, the text form and conversion to and from QDateTime. Tables of cases run
 * through one loop body, so a new case is a new row. Tests that depend on the zone hold a
 * TimeZoneScope, which changes the TZ variable of the whole process until its block ends. The test
 * of the current day also installs a fake clock. Refusals go through expectArgumentError, which
 * compares value, name and message.
 */
#include "ui/zyn_utils/local_date.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <QDateTime>

#include <unordered_set>

namespace zyn {
namespace {

using testing::expectArgumentError;
using testing::TimeZoneScope;

// Components as a table row writes them. They are not normalised, so {2024, 2, 30} stays as it is
// until a loop hands it to LocalDate.
struct Ymd {
    int year, month, day;
};

// The month carries into the year first, then days count from the first of that month. {2024, 3,
// -1} starts from 1 March, so day 0 is 29 February and day -1 is 28 February. Year 0 exists and is
// a leap year of 366 days, which is why {1, 1, -365} lands on 1 January of year 0.
TEST(LocalDateTest, NormalisesOutOfRangeComponentsAsCalendarArithmetic) {
    const struct {
        Ymd input, expected;
    } cases[] = {
        {{2024, 2, 30}, {2024, 3, 1}},     {{2024, 1, 0}, {2023, 12, 31}},  {{2024, 1, 32}, {2024, 2, 1}},
        {{2024, 13, 1}, {2025, 1, 1}},     {{2024, 0, 1}, {2023, 12, 1}},   {{2024, -1, 1}, {2023, 11, 1}},
        {{2024, 3, -1}, {2024, 2, 28}},    {{2023, 3, 0}, {2023, 2, 28}},   {{2024, 25, 1}, {2026, 1, 1}},
        {{2024, 1, 366}, {2024, 12, 31}},  {{1900, 2, 29}, {1900, 3, 1}},   {{2000, 2, 29}, {2000, 2, 29}},
        {{0, 2, 29}, {0, 2, 29}},          {{0, 1, 0}, {-1, 12, 31}},       {{-4, 2, 29}, {-4, 2, 29}},
        {{1, 1, -365}, {0, 1, 1}},
    };
    for (const auto& c : cases) {
        const LocalDate date(c.input.year, c.input.month, c.input.day);
        EXPECT_EQ(date, LocalDate(c.expected.year, c.expected.month, c.expected.day))
            << c.input.year << "-" << c.input.month << "-" << c.input.day << " gave " << date.toString().toStdString();
        // The getters are compared with the raw numbers because the expected LocalDate goes
        // through the same constructor: a mistake there could hit both sides and leave the
        // equality true.
        EXPECT_EQ(date.year(), c.expected.year);
        EXPECT_EQ(date.month(), c.expected.month);
        EXPECT_EQ(date.day(), c.expected.day);
    }
}

TEST(LocalDateTest, AddsDaysAcrossMonthsAndYears) {
    EXPECT_EQ(LocalDate(2024, 1, 31).addDays(1), LocalDate(2024, 2, 1));
    EXPECT_EQ(LocalDate(2024, 3, 1).addDays(-1), LocalDate(2024, 2, 29));
    EXPECT_EQ(LocalDate(2023, 12, 31).addDays(1), LocalDate(2024, 1, 1));
    EXPECT_EQ(LocalDate(2024, 1, 1).addDays(366), LocalDate(2025, 1, 1));
    // 146097 days are exactly 400 Gregorian years (400 * 365 + 97 leap days), so month and day
    // come out unchanged.
    EXPECT_EQ(LocalDate(2024, 1, 1).addDays(-146097), LocalDate(1624, 1, 1));
}

TEST(LocalDateTest, KnowsTheLastDayOfTheMonthAndTheWeekday) {
    EXPECT_TRUE(LocalDate(2024, 2, 29).isLastDayOfMonth());
    EXPECT_TRUE(LocalDate(2023, 2, 28).isLastDayOfMonth());
    EXPECT_FALSE(LocalDate(2024, 2, 28).isLastDayOfMonth());
    EXPECT_TRUE(LocalDate(2024, 12, 31).isLastDayOfMonth());
    EXPECT_FALSE(LocalDate(2024, 12, 30).isLastDayOfMonth());

    EXPECT_EQ(LocalDate(2024, 3, 4).weekday(), 1);   // Monday
    EXPECT_EQ(LocalDate(2024, 3, 10).weekday(), 7);  // Sunday
    EXPECT_EQ(LocalDate(1970, 1, 1).weekday(), 4);
    // Four days before the epoch's Thursday: a negative day count must still give 7 for Sunday,
    // not 0 or a negative remainder.
    EXPECT_EQ(LocalDate(1969, 12, 28).weekday(), 7);
    EXPECT_EQ(LocalDate(0, 1, 1).weekday(), 6);
}

TEST(LocalDateTest, DifferenceInDaysIgnoresDaylightSavingChanges) {
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Tokyo", "UTC",
                             "America/Sao_Paulo", "Pacific/Apia"}) {
        TimeZoneScope scope(zone);
        // Berlin skips an hour on 31 March 2024, so these two local midnights are 71 hours apart.
        // Dividing elapsed time by 24 hours and truncating would give 2.
        EXPECT_EQ(LocalDate(2024, 4, 2).differenceInDays(LocalDate(2024, 3, 30)), 3) << zone;
        EXPECT_EQ(LocalDate(2024, 3, 30).differenceInDays(LocalDate(2024, 4, 2)), -3) << zone;
        EXPECT_EQ(LocalDate(2024, 11, 4).differenceInDays(LocalDate(2024, 10, 26)), 9) << zone;
        // Apia left out 30 December 2011 altogether, yet the calendar difference stays 2.
        EXPECT_EQ(LocalDate(2011, 12, 31).differenceInDays(LocalDate(2011, 12, 29)), 2) << zone;
    }
    EXPECT_EQ(LocalDate(2025, 1, 1).differenceInDays(LocalDate(2024, 1, 1)), 366);
}

TEST(LocalDateTest, OrdersChronologically) {
    const LocalDate a(2024, 3, 5), b(2024, 3, 6), c(2025, 1, 1);
    EXPECT_EQ(a.compareTo(b), -1);
    EXPECT_EQ(c.compareTo(b), 1);
    // February 2024 has 29 days, so day 34 is 5 March, the same day as a.
    EXPECT_EQ(a.compareTo(LocalDate(2024, 2, 34)), 0);
    EXPECT_TRUE(a.isBefore(b));
    EXPECT_FALSE(a.isBefore(a));
    EXPECT_TRUE(c.isAfter(b));
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b >= b);
    EXPECT_FALSE(a >= b);
    EXPECT_TRUE(LocalDate(2024, 12, 1) > LocalDate(2024, 11, 30));
}

TEST(LocalDateTest, EqualDaysHashAlike) {
    const LocalDate a(2024, 3, 1), b(2024, 2, 30);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LocalDate>{}(a), std::hash<LocalDate>{}(b));
    // Month and day are swapped here, so a hash that combined them without regard to position
    // would collide.
    EXPECT_NE(std::hash<LocalDate>{}(LocalDate(2024, 3, 2)), std::hash<LocalDate>{}(LocalDate(2024, 2, 3)));
    std::unordered_set<LocalDate> set{a, b, LocalDate(2024, 3, 2)};
    // a and b are the same day, so three insertions leave two entries.
    EXPECT_EQ(set.size(), 2u);
}

TEST(LocalDateTest, WritesTheStoredTextForm) {
    const struct {
        Ymd date;
        const char* text;
    } cases[] = {
        {{2024, 3, 5}, "2024-03-05"},     {{5, 1, 2}, "0005-01-02"},        {{0, 12, 31}, "0000-12-31"},
        {{999, 10, 10}, "0999-10-10"},    {{12345, 1, 1}, "12345-01-01"},   {{-5, 1, 2}, "-0005-01-02"},
        {{-12345, 6, 7}, "-12345-06-07"}, {{2024, 2, 30}, "2024-03-01"},
    };
    for (const auto& c : cases) {
        const LocalDate date(c.date.year, c.date.month, c.date.day);
        EXPECT_EQ(date.toString(), QString::fromLatin1(c.text));
        // Reading the text back must give the same day, also for negative years and years of five
        // digits.
        EXPECT_EQ(LocalDate::fromString(date.toString()), date) << c.text;
    }
}

// Month and day need two digits each, while the year may have fewer or more than four. Values out
// of range are carried, not refused: in "2024-00-00" month 0 is December 2023, and day 0 of that
// is 30 November.
TEST(LocalDateTest, ReadsTheStrictTextForm) {
    const struct {
        const char* text;
        Ymd expected;
    } accepted[] = {
        {"2024-03-05", {2024, 3, 5}},  {"2024-02-30", {2024, 3, 1}}, {"5-01-02", {5, 1, 2}},
        {"-0005-01-02", {-5, 1, 2}},   {"2024-13-01", {2025, 1, 1}}, {"2024-00-00", {2023, 11, 30}},
        {"012024-01-01", {12024, 1, 1}},
    };
    for (const auto& c : accepted) {
        EXPECT_EQ(LocalDate::fromString(QString::fromLatin1(c.text)),
                  LocalDate(c.expected.year, c.expected.month, c.expected.day))
            << c.text;
    }
    // The newline row matters because a pattern ending in "$" can match just before a final
    // newline. A plus sign is refused although a minus sign is accepted above.
    for (const char* text : {"2024-3-05", "2024-03-05 ", " 2024-03-05", "2024-03-05\n", "2024-03-5", "2024/03/05",
                             "20240305", "2024-03-05T00:00:00", "+2024-03-05", "", "-", "2024-03-005",
                             "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-03-05"}) {
        // One row holds bytes outside ASCII, so the text is decoded as UTF-8 here, not as Latin-1.
        const QString input = QString::fromUtf8(text);
        expectArgumentError([&] { LocalDate::fromString(input); }, input, "date", "Expected format 'yyyy-mm-dd'");
    }
}

TEST(LocalDateTest, RefusesDaysBeyondTheRepresentableRange) {
    // The reported value lists all eight components down to the microsecond, with the time as
    // zeros.
    expectArgumentError([] { LocalDate(2'000'000'000, 1, 1); }, "(2000000000, 1, 1, 0, 0, 0, 0, 0)", "year",
                        "Date out of range");
    // 100,000,000 days, the limit documented for UtcDateTime, are about 273,790 years and reach
    // from 1970 into the year 275760, so this date lies just inside such a range.
    EXPECT_NO_THROW(LocalDate(275'000, 1, 1));
}

TEST(LocalDateTest, TodayAndTomorrowFollowTheContextClockInTheLocalZone) {
    TimeZoneScope zone("Europe/Berlin");
    // 2024-03-05T23:30:00Z is already 6 March in Berlin.
    kit::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch() * 1000);
    // today(), tomorrow() and the is... queries read the fake only while this scope lives, so it
    // has to stay in place for all the checks below.
    kit::ClockScope scope(clock, clock);
    EXPECT_EQ(LocalDate::today(), LocalDate(2024, 3, 6));
    EXPECT_EQ(LocalDate::tomorrow(), LocalDate(2024, 3, 7));
    EXPECT_TRUE(LocalDate(2024, 3, 6).isToday());
    EXPECT_FALSE(LocalDate(2024, 3, 5).isToday());
    EXPECT_TRUE(LocalDate(2024, 3, 7).isTomorrow());
    EXPECT_FALSE(LocalDate(2024, 3, 6).isTomorrow());

    // The instant becomes 23:30 UTC on 6 March, which is 00:30 on 7 March in Berlin.
    clock.elapse(std::chrono::hours(24));
    EXPECT_EQ(LocalDate::today(), LocalDate(2024, 3, 7));
    EXPECT_TRUE(LocalDate(2024, 3, 8).isTomorrow());
}

TEST(LocalDateTest, ConvertsFromAndToQtValues) {
    TimeZoneScope zone("America/New_York");
    // 21:00 in New York on 5 March is 02:00 UTC on 6 March, the same instant as utcNight below.
    // The zone must be set before this local value is built.
    const QDateTime localEvening(QDate(2024, 3, 5), QTime(21, 0), Qt::LocalTime);
    EXPECT_EQ(LocalDate::fromCoreLocalDateTime(localEvening), LocalDate(2024, 3, 5));
    EXPECT_EQ(LocalDate::fromCoreDateTime(localEvening), LocalDate(2024, 3, 5));
    EXPECT_EQ(toLocalDate(localEvening), LocalDate(2024, 3, 5));

    // 02:00 UTC on 6 March is still 5 March in New York.
    const QDateTime utcNight(QDate(2024, 3, 6), QTime(2, 0), Qt::UTC);
    EXPECT_EQ(LocalDate::fromCoreUtcDateTime(utcNight), LocalDate(2024, 3, 5));
    EXPECT_EQ(LocalDate::fromCoreDateTime(utcNight), LocalDate(2024, 3, 5));

    // The two specific converters refuse a value of the other kind, while fromCoreDateTime takes
    // both.
    expectArgumentError([&] { LocalDate::fromCoreLocalDateTime(utcNight); }, utcNight.toString(Qt::ISODateWithMs),
                        "local", "Expected local DateTime");
    expectArgumentError([&] { LocalDate::fromCoreUtcDateTime(localEvening); },
                        localEvening.toString(Qt::ISODateWithMs), "utc", "Expected UTC DateTime");

    const QDateTime midnight = LocalDate(2024, 3, 10).toCoreLocal();
    EXPECT_EQ(midnight.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(midnight.date(), QDate(2024, 3, 10));
    EXPECT_EQ(midnight.time(), QTime(0, 0));
    EXPECT_EQ(LocalDate(2024, 3, 10).toLocalDateTime(), LocalDateTime(2024, 3, 10));
}

TEST(LocalDateTest, MidnightInsideADaylightSavingGapStaysOnItsDay) {
    // São Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
    TimeZoneScope zone("America/Sao_Paulo");
    // Midnight does not exist on this day. The start of the day has to move forward to 01:00,
    // since moving back would land on 3 November.
    const QDateTime start = LocalDate(2018, 11, 4).toCoreLocal();
    EXPECT_TRUE(start.isValid());
    EXPECT_EQ(start.date(), QDate(2018, 11, 4));
    EXPECT_EQ(start.time(), QTime(1, 0));
    EXPECT_EQ(LocalDate(2018, 11, 4).toLocalDateTime().toLocalDate(), LocalDate(2018, 11, 4));
}

}  // namespace
}  // namespace zyn
