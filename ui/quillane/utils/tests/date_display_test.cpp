/*
 * Checks the texts and categories that views derive from dates, durations and numbers, mainly
 * through tables of inputs and expected results. Results that depend on the present read the
 * context clock, which the fixture replaces with a fake one, so those tests call setNow before
 * anything else. Inputs are built as local wall times and turned into UTC or epoch values where an
 * overload or the clock needs them. The hour cycle, duration and ordinal tests need no clock and
 * run without the fixture.
 */
#include "ui/quillane/utils/due_date_window.h"
#include "ui/quillane/utils/duration_formatter.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/quillane/utils/ordinal_extension.h"
#include "ui/quillane/utils/quillane_date_format.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Times are in the zone of the machine that runs the tests, so the expected texts are not tied to
// one particular zone.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// The context clock set to a local wall time.
class DateDisplayTest : public ::testing::Test {
protected:
    // QDateTime counts milliseconds since the epoch and the clock microseconds, hence the factor
    // of 1000.
    void setNow(const QDateTime& now) { clock.setNowMicros(now.toMSecsSinceEpoch() * 1000); }
    kit::FakeClock clock;
    // Must stay below clock: members are built in the order of declaration and destroyed in
    // reverse, so the scope ends before the clock it was given.
    kit::ClockScope scope{clock, clock};
};

TEST_F(DateDisplayTest, FormattersApplyTheirPatterns) {
    const QDateTime value = local(2024, 3, 5, 14, 7);
    EXPECT_EQ(QuillaneDateFormat::formatHoursMinutes(value), QStringLiteral("14:07"));
    EXPECT_EQ(QuillaneDateFormat::format12HourHoursMinutes(value), QStringLiteral("2:07 PM"));
    // On a twelve-hour clock the hour after midnight is 12, so 0:05 must not come out as 0:05 AM.
    EXPECT_EQ(QuillaneDateFormat::format12HourHoursMinutes(local(2024, 3, 5, 0, 5)), QStringLiteral("12:05 AM"));
    EXPECT_EQ(QuillaneDateFormat::formatMonthDate(value), QStringLiteral("Mar 5"));
    EXPECT_EQ(QuillaneDateFormat::formatMonthDateYear(value), QStringLiteral("Mar 5, 2024"));
    EXPECT_EQ(QuillaneDateFormat::formatWeekdayMonthDate(value), QStringLiteral("Tuesday, March 5"));
    // The two-letter hour pattern pads, so nine o'clock keeps its leading zero.
    EXPECT_EQ(QuillaneDateFormat::formatHoursMinutes(local(2024, 3, 5, 9, 30)), QStringLiteral("09:30"));
}

// Calendar days decide, not elapsed hours. With now at 10:00 on 16 December, 00:00 on the 15th is
// 34 hours back and still yesterday, while 23:59 on the 16th lies ahead and is still today. The
// year appears for 2025 but not for 2027. The UTC row is the same instant as the first row, so it
// must be turned into local time before its day and hour are read.
TEST_F(DateDisplayTest, FormattedDateNamesNearDaysAndShowsOnlyPastYears) {
    setNow(local(2026, 12, 16, 10, 0));
    struct Case {
        QDateTime value;
        bool formatTomorrow;
        bool withTime;
        const char* expected;
    } cases[] = {
        {local(2026, 12, 16, 9, 30), false, true, "Today at 09:30"},
        {local(2026, 12, 16, 23, 59), false, false, "Today"},
        {local(2026, 12, 15, 0, 0), false, true, "Yesterday at 00:00"},
        {local(2026, 12, 17, 14, 7), true, true, "Tomorrow at 14:07"},
        {local(2026, 12, 17, 14, 7), false, true, "Dec 17 at 14:07"},
        {local(2026, 12, 18, 8, 0), true, false, "Dec 18"},
        {local(2026, 3, 5, 8, 0), false, false, "Mar 5"},
        {local(2025, 3, 5, 8, 0), false, true, "Mar 5, 2025 at 08:00"},
        {local(2027, 3, 5, 8, 0), false, false, "Mar 5"},
        {local(2026, 12, 16, 9, 30).toUTC(), false, true, "Today at 09:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuillaneDateFormat::formattedDate(c.value, c.formatTomorrow, c.withTime),
                  QLatin1StringView(c.expected))
            << c.expected;
    }
    // The other two overloads must name the same day for the same instant. The first call also
    // relies on the default arguments, which show the time.
    const zyn::UtcDateTime utc = zyn::UtcDateTime::fromCoreUtcDateTime(local(2026, 12, 15, 7, 45).toUTC());
    EXPECT_EQ(QuillaneDateFormat::formattedDate(utc), QStringLiteral("Yesterday at 07:45"));
    EXPECT_EQ(QuillaneDateFormat::formattedDate(utc.toLocalDateTime(), false, false), QStringLiteral("Yesterday"));
}

TEST_F(DateDisplayTest, FormattedDateAcrossTheTurnOfTheYear) {
    // The named days win over the year rule: 31 December is in an earlier year but reads as
    // yesterday, while 30 December has no name and gets its year.
    setNow(local(2027, 1, 1, 8, 0));
    EXPECT_EQ(QuillaneDateFormat::formattedDate(local(2026, 12, 31, 23, 59)), QStringLiteral("Yesterday at 23:59"));
    EXPECT_EQ(QuillaneDateFormat::formattedDate(local(2026, 12, 30, 12, 0)), QStringLiteral("Dec 30, 2026 at 12:00"));
    EXPECT_EQ(QuillaneDateFormat::formattedDate(local(2027, 1, 2, 12, 0), true, false), QStringLiteral("Tomorrow"));
}

TEST_F(DateDisplayTest, FormatTimestampPicksTheLargestWholeUnit) {
    const QDateTime now = local(2026, 12, 16, 10, 0);
    setNow(now);
    const auto hours = [](int n) { return QStringLiteral("%1 h").arg(n); };
    const auto minutes = [](int n) { return QStringLiteral("%1 min").arg(n); };
    const auto nowText = [] { return QStringLiteral("now"); };
    const auto days = [](int n) { return QStringLiteral("%1 d").arg(n); };
    // The age is subtracted from the clock's present, so a negative age gives a timestamp in the
    // future.
    const auto ago = [&](std::chrono::microseconds age) {
        return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros() - age.count());
    };
    // Units are cut, not rounded, and each limit is tried from both sides: 59.999 s is still now
    // and 60 s is 1 min, 23 h 59 min is 23 h and 24 h is 1 d. The row of -48 h shows that the sign
    // counts: two days ahead is now, not 2 d.
    const std::pair<std::chrono::microseconds, const char*> cases[] = {
        {0s, "now"},          {59s + 999ms, "now"}, {60s, "1 min"},        {59min + 59s, "59 min"},
        {60min, "1 h"},       {23h + 59min, "23 h"}, {24h, "1 d"},         {24h * 9 + 5h, "9 d"},
        {-1s, "now"},         {-48h, "now"},
    };
    for (const auto& [age, expected] : cases) {
        EXPECT_EQ(QuillaneDateFormat::formatTimestamp(ago(age), hours, minutes, nowText, {}, days),
                  QLatin1StringView(expected))
            << expected;
    }
    // The absolute date, when given, wins over the day count and sees the local timestamp.
    const auto absolute = [](const zyn::LocalDateTime& at) { return at.toString(); };
    // Exactly 24 hours before 10:00 is 10:00 on the day before, provided the local zone does not
    // change its clocks between the two.
    EXPECT_EQ(QuillaneDateFormat::formatTimestamp(ago(24h), hours, minutes, nowText, absolute, days),
              QStringLiteral("2026-12-15 10:00:00.000"));
    // Below one whole day the absolute text is not used, even though it was given.
    EXPECT_EQ(QuillaneDateFormat::formatTimestamp(ago(23h), hours, minutes, nowText, absolute, days),
              QStringLiteral("23 h"));
    // An age of 25 hours needs a day text, and neither of the two optional ones was passed.
    EXPECT_THROW(QuillaneDateFormat::formatTimestamp(ago(25h), hours, minutes, nowText), kit::ArgumentError);
}

TEST(HourCycleTest, DayPeriodMarkerMeansTwelveHours) {
    // Quoted parts of a pattern are literal text. If the quotes were ignored, the a of 'at' would
    // pass for a day period marker and make a 24-hour format look like a twelve-hour one.
    const std::pair<const char*, HourCycle::Value> cases[] = {
        {"h:mm AP", HourCycle::twelve}, {"h:mm ap", HourCycle::twelve}, {"h:mm a", HourCycle::twelve},
        {"HH:mm", HourCycle::twentyFour}, {"H:mm", HourCycle::twentyFour},
        {"'at' HH:mm", HourCycle::twentyFour}, {"HH 'h' mm", HourCycle::twentyFour}};
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(HourCycle::ofTimeFormat(QLatin1StringView(format)), expected) << format;
    }
    // These expectations rest on the time formats in Qt's locale data. The two English locales
    // differ, so the language alone cannot decide.
    EXPECT_EQ(HourCycle::of(QLocale(QLocale::English, QLocale::UnitedStates)), HourCycle::twelve);
    EXPECT_EQ(HourCycle::of(QLocale(QLocale::German, QLocale::Germany)), HourCycle::twentyFour);
    EXPECT_EQ(HourCycle::of(QLocale(QLocale::English, QLocale::UnitedKingdom)), HourCycle::twentyFour);
}

TEST(DurationFormatterTest, MinutesAndSecondsDropHours) {
    // Whole hours fall away and part seconds are cut: 1 h 2 min 3 s gives 02:03, and 999 ms gives
    // 00:00 instead of rounding up to 00:01.
    const std::pair<std::chrono::microseconds, const char*> cases[] = {
        {0s, "00:00"}, {65s, "01:05"}, {1h + 2min + 3s, "02:03"}, {59min + 59s + 999ms, "59:59"},
        {10min, "10:00"}, {999ms, "00:00"}};
    for (const auto& [duration, expected] : cases) {
        EXPECT_EQ(DurationFormatter::minutesSeconds(duration), QLatin1StringView(expected)) << expected;
    }
}

TEST(OrdinalExtensionTest, EnglishOrdinals) {
    // Numbers ending in 11, 12 or 13 take th, hence 111th and 1013th beside 101st. The sign does
    // not affect the ending. The last row is the one 64-bit value whose negation overflows, so the
    // ending cannot be found by simply negating n.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {11, "11th"},  {12, "12th"},
        {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {101, "101st"}, {111, "111th"},
        {112, "112th"}, {0, "0th"},     {-1, "-1st"},   {-12, "-12th"}, {1013, "1013th"},
        {INT64_MIN, "-9223372036854775808th"}};
    for (const auto& [n, expected] : cases) {
        EXPECT_EQ(OrdinalExtension::ordinalEn(n), QLatin1StringView(expected)) << expected;
    }
}

TEST_F(DateDisplayTest, DueDateWindowsForEveryWeekday) {
    // For each weekday of today: the inclusive day ranges of thisWeek, thisWeekend, nextWeek
    // (0, 0 for none). Monday 14 December 2026 starts the week.
    struct Ranges {
        // Numbers are days after today. For Monday, 2 to 4 are Wednesday to Friday, 5 and 6 the
        // weekend, 7 to 11 the next Monday to Friday. Tomorrow has its own window and is left out
        // of the ranges: on Friday the weekend is just Sunday (2, 2), and on Sunday next week
        // starts at Tuesday (2 to 5).
        int weekFrom, weekTo, weekendFrom, weekendTo, nextFrom, nextTo;
    } table[] = {{2, 4, 5, 6, 7, 11}, {2, 3, 4, 5, 6, 10}, {2, 2, 3, 4, 5, 9}, {0, 0, 2, 3, 4, 8},
                 {0, 0, 2, 2, 3, 7},  {0, 0, 0, 0, 2, 6},  {0, 0, 0, 0, 2, 5}};
    const auto within = [](int d, int from, int to) { return from != 0 && d >= from && d <= to; };
    for (int weekday = 1; weekday <= 7; ++weekday) {
        const zyn::LocalDate today(2026, 12, 13 + weekday);
        // Guards the table lookup: 13 + weekday must give Monday the 14th to Sunday the 20th, or
        // the rows would be checked against the wrong days.
        ASSERT_EQ(today.weekday(), weekday);
        setNow(local(2026, 12, 13 + weekday, 12, 0));
        const Ranges& r = table[weekday - 1];
        EXPECT_EQ(DueDateWindow::fromDate(today.addDays(-1)), DueDateWindow::overdue);
        EXPECT_EQ(DueDateWindow::fromDate(today), DueDateWindow::today);
        EXPECT_EQ(DueDateWindow::fromDate(today.addDays(1)), DueDateWindow::tomorrow);
        // Starts at 2 because the nearer days are checked above, and runs to 30 so that the days
        // after next week are seen to stay later.
        for (int d = 2; d <= 30; ++d) {
            // The ranges of one row do not overlap, so the order of these tests does not affect
            // the result.
            const DueDateWindow::Value expected = within(d, r.weekFrom, r.weekTo)         ? DueDateWindow::thisWeek
                                                  : within(d, r.weekendFrom, r.weekendTo) ? DueDateWindow::thisWeekend
                                                  : within(d, r.nextFrom, r.nextTo)       ? DueDateWindow::nextWeek
                                                                                          : DueDateWindow::later;
            EXPECT_EQ(DueDateWindow::fromDate(today.addDays(d)), expected)
                << "weekday " << weekday << ", " << d << " days ahead";
        }
    }
}

TEST_F(DateDisplayTest, DueDateWindowEdgesAndNames) {
    setNow(local(2027, 1, 4, 0, 0));  // a Monday
    EXPECT_EQ(DueDateWindow::fromDate(zyn::LocalDate(2026, 12, 31)), DueDateWindow::overdue);
    // 15 January is the Friday of next week, 11 days ahead and the last day of that window; the
    // Saturday after it is already later.
    EXPECT_EQ(DueDateWindow::fromDate(zyn::LocalDate(2027, 1, 15)), DueDateWindow::nextWeek);
    EXPECT_EQ(DueDateWindow::fromDate(zyn::LocalDate(2027, 1, 16)), DueDateWindow::later);
    EXPECT_EQ(DueDateWindow::fromDate(std::nullopt), DueDateWindow::none);

    const char* names[] = {"Overdue",   "Today",     "Tomorrow", "This week",
                           "This weekend", "Next week", "Later",    "No due date"};
    // The position in values, the index and the name must agree. The loop runs over values, so
    // names needs one entry for each of them, in the same order.
    for (std::size_t i = 0; i < DueDateWindow::values.size(); ++i) {
        const DueDateWindow window = DueDateWindow::values[i];
        EXPECT_EQ(window.index(), static_cast<int>(i));
        EXPECT_EQ(window.localizedName(), QLatin1StringView(names[i]));
    }
}

}  // namespace
}  // namespace quillane
