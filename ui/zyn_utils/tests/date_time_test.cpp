/*
 * Checks the two moment types: UtcDateTime, which is written and read with a zone, and
 * LocalDateTime, whose components follow the zone in force. Both take components that may be out
 * of range, carry them over and keep microseconds through arithmetic, comparison and hashing. The
 * tests go from components or a text to a value and compare the text it writes. Those that depend
 * on the zone or the time set a TimeZoneScope or a ClockScope before they make a local value or
 * ask for the current time.
 */
#include "ui/zyn_utils/utc_date_time.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <QDateTime>
#include <QTimeZone>

#include <concepts>
#include <unordered_set>

namespace zyn {
namespace {

using namespace std::chrono_literals;
using testing::expectArgumentError;
using testing::TimeZoneScope;

// Comparing a day, a local time and an instant with each other must not compile, because the
// answer would depend on a zone that the expression does not name. The checks run at compile time,
// so a new implicit conversion or mixed operator== breaks the build here.
static_assert(!std::equality_comparable_with<LocalDate, LocalDateTime>);
static_assert(!std::equality_comparable_with<LocalDateTime, UtcDateTime>);
static_assert(!std::equality_comparable_with<LocalDate, UtcDateTime>);
// A plain number must not turn into a year unnoticed; UtcDateTime(300'000) has to be spelled out.
static_assert(!std::is_convertible_v<int, UtcDateTime>);

// Lets a table row name just the leading components: {2024} is midnight on 1 January 2024. Nothing
// is checked here, so out-of-range numbers reach the constructors as written.
struct Components {
    int year, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0, microsecond = 0;
};

UtcDateTime utc(const Components& c) {
    return UtcDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond, c.microsecond);
}
// The result depends on the zone in force, so a TimeZoneScope has to be set up before the call.
LocalDateTime local(const Components& c) {
    return LocalDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond, c.microsecond);
}

TEST(UtcDateTimeTest, WritesTheStoredIsoForm) {
    // The fraction has three digits when the microsecond part is 0 and six otherwise. Years up to
    // 9999 on either side of zero take four digits, with a minus sign where needed; beyond that
    // they take a sign and six digits, as in +010000. The 1969 row lies one microsecond before the
    // epoch, where a negative count must still split into a fraction that counts upwards, .999999.
    const struct {
        Components value;
        const char* text;
    } cases[] = {
        {{2024, 3, 5, 14, 7, 9}, "2024-03-05T14:07:09.000Z"},
        {{2024, 3, 5, 14, 7, 9, 250, 17}, "2024-03-05T14:07:09.250017Z"},
        {{2024, 3, 5, 14, 7, 9, 0, 5}, "2024-03-05T14:07:09.000005Z"},
        {{2024, 12, 31, 23, 59, 59, 999, 999}, "2024-12-31T23:59:59.999999Z"},
        {{2024}, "2024-01-01T00:00:00.000Z"},
        {{5, 6, 7, 8, 9, 10, 11}, "0005-06-07T08:09:10.011Z"},
        {{0}, "0000-01-01T00:00:00.000Z"},
        {{-5}, "-0005-01-01T00:00:00.000Z"},
        {{9999, 12, 31}, "9999-12-31T00:00:00.000Z"},
        {{-9999}, "-9999-01-01T00:00:00.000Z"},
        {{10000}, "+010000-01-01T00:00:00.000Z"},
        {{-10000}, "-010000-01-01T00:00:00.000Z"},
        {{123456}, "+123456-01-01T00:00:00.000Z"},
        {{1969, 12, 31, 23, 59, 59, 999, 999}, "1969-12-31T23:59:59.999999Z"},
    };
    for (const auto& c : cases) {
        const UtcDateTime value = utc(c.value);
        EXPECT_EQ(value.toIso8601String(), QString::fromLatin1(c.text));
        // The written form has to be readable by the type itself, signed and six-digit years
        // included.
        EXPECT_EQ(UtcDateTime::fromIso8601String(value.toIso8601String()), value) << c.text;
    }
    // toString differs from the ISO form by a space in place of the T; the year padding, the
    // fraction rule and the Z stay the same.
    EXPECT_EQ(utc({2024, 3, 5, 14, 7, 9, 250, 17}).toString(), "2024-03-05 14:07:09.250017Z");
    EXPECT_EQ(utc({-5, 3, 5, 14, 7, 9, 250}).toString(), "-0005-03-05 14:07:09.250Z");
}

TEST(UtcDateTimeTest, RepeatedAndNeighbouringInstantsKeepTheirOwnTexts) {
    // a and b differ by a single microsecond, so a text kept for one and handed out for the other
    // would show in the last digit.
    const UtcDateTime a = utc({2026, 12, 17, 9, 0, 0, 0, 1});
    const UtcDateTime b = a.add(1us);
    const UtcDateTime before = utc({1970});
    // Asking for a twice running and then for other instants covers both an immediate repeat and,
    // in the second round, a return to a after other texts were made.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a.toIso8601String(), "2026-12-17T09:00:00.000001Z");
        EXPECT_EQ(a.toIso8601String(), "2026-12-17T09:00:00.000001Z");
        EXPECT_EQ(b.toIso8601String(), "2026-12-17T09:00:00.000002Z");
        EXPECT_EQ(before.toIso8601String(), "1970-01-01T00:00:00.000Z");
        // The same instant as before, made from a count instead of components, must give the same
        // text.
        EXPECT_EQ(UtcDateTime::fromMicrosecondsSinceEpoch(0).toIso8601String(), "1970-01-01T00:00:00.000Z");
    }
    // A caller changing its text changes nobody else's.
    QString changed = a.toIso8601String();
    // Writing to a QString detaches it from any data it shares, so the change stays in this copy.
    changed[0] = u'X';
    changed.append(u'!');
    EXPECT_EQ(a.toIso8601String(), "2026-12-17T09:00:00.000001Z");
}

TEST(UtcDateTimeTest, NormalisesOutOfRangeComponents) {
    // Each overflow carries into the next larger unit, in both directions. For {2024, 13, 32, 25,
    // 61}, month 13 is January 2025, day 32 is 1 February, hour 25 is 01:00 on 2 February, and 61
    // minutes make it 02:01. Day 0 is the last day of the month before, so {2024, 1, 0, -24} goes
    // to 31 December and then back one more day.
    const struct {
        Components input;
        const char* text;
    } cases[] = {
        {{2024, 1, 1, 24}, "2024-01-02T00:00:00.000Z"},
        {{2024, 1, 1, 0, -1}, "2023-12-31T23:59:00.000Z"},
        {{2024, 3, 1, 0, 0, 0, -1}, "2024-02-29T23:59:59.999Z"},
        {{2024, 3, 1, 0, 0, 0, 0, -1}, "2024-02-29T23:59:59.999999Z"},
        {{2024, 1, 1, 0, 0, 0, 0, 1000}, "2024-01-01T00:00:00.001Z"},
        {{2024, 1, 1, 0, 0, 61, 1000}, "2024-01-01T00:01:02.000Z"},
        {{2024, 13, 32, 25, 61}, "2025-02-02T02:01:00.000Z"},
        {{2024, 2, 30}, "2024-03-01T00:00:00.000Z"},
        {{2024, 1, 0, -24}, "2023-12-30T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utc(c.input).toIso8601String(), QString::fromLatin1(c.text));
    }
    // The accessors return the carried parts and not the arguments: 1500 microseconds are 1
    // millisecond and 500 microseconds.
    const UtcDateTime value = utc({2024, 1, 1, 0, 0, 0, 0, 1500});
    EXPECT_EQ(value.millisecond(), 1);
    EXPECT_EQ(value.microsecond(), 500);
    // Weekdays run from Monday as 1 to Sunday as 7.
    EXPECT_EQ(utc({2024, 3, 10, 12}).weekday(), 7);
    // Carrying has a limit: a year this large is an error, and its value lists all eight
    // components with the defaults filled in.
    expectArgumentError([] { UtcDateTime(300'000); }, "(300000, 1, 1, 0, 0, 0, 0, 0)", "year", "Date out of range");
}

TEST(UtcDateTimeTest, ReadsIsoTextsWithZone) {
    // The offset is subtracted to reach UTC: 10:37 at -0330 is 14:07, and 00:30 at +01:00 is 23:30
    // on the day before. The text's own components carry over first, so 30 February at 24:00 is 1
    // March plus a day, 2 March. One space may stand before the zone.
    const struct {
        const char* text;
        const char* expected;
    } accepted[] = {
        {"2024-03-05T14:07:09Z", "2024-03-05T14:07:09.000Z"},
        {"2024-03-05T16:07:09+02:00", "2024-03-05T14:07:09.000Z"},
        {"2024-03-05T10:37:09-0330", "2024-03-05T14:07:09.000Z"},
        {"2024-03-05T16:07:09+02", "2024-03-05T14:07:09.000Z"},
        {"2024-03-05 14:07:09.1234567Z", "2024-03-05T14:07:09.123456Z"},
        {"2024-03-05T14:07:09,5z", "2024-03-05T14:07:09.500Z"},
        {"2024-03-05T14:07:09.000017 Z", "2024-03-05T14:07:09.000017Z"},
        {"20240305T140709Z", "2024-03-05T14:07:09.000Z"},
        {"2024-03-05T14Z", "2024-03-05T14:00:00.000Z"},
        {"2024-03-05T1407Z", "2024-03-05T14:07:00.000Z"},
        {"2024-03-05T00:30:00+01:00", "2024-03-04T23:30:00.000Z"},
        {"2024-02-30T24:00:00Z", "2024-03-02T00:00:00.000Z"},
        {"+012024-03-05T14:07:09Z", "+012024-03-05T14:07:09.000Z"},
        {"-0005-03-05T14:07:09Z", "-0005-03-05T14:07:09.000Z"},
        {"2024-03-05T14:07:09 -01:00", "2024-03-05T15:07:09.000Z"},
    };
    for (const auto& c : accepted) {
        EXPECT_EQ(UtcDateTime::fromIso8601String(QString::fromLatin1(c.text)).toIso8601String(),
                  QString::fromLatin1(c.expected))
            << c.text;
    }
    // A zone is required, and it needs a time before it, so 2024-03-05Z fails too. An offset hour
    // needs two digits, and a second space or a line break is refused. The year 999999 is well
    // formed but out of range, and gives the same error as a malformed text.
    for (const char* text : {"2024-03-05", "2024-03-05T14:07:09", "2024-03-05 14:07", "2024-03-05T14:07:09ZZ",
                             "2024-03-05T14:07:09+2", "2024-03-05T14:07:09.Z", "2024-3-05T14:07:09Z",
                             "2024-03-05T14:07:09Z\n", "2024-03-05Z", "not a date at all", "+999999-01-01T00:00:00Z",
                             "2024-03-05T14:07:09  Z", ""}) {
        const QString input = QString::fromLatin1(text);
        expectArgumentError([&] { UtcDateTime::fromIso8601String(input); }, input, "iso8601",
                            "Expected UTC ISO-8601 format");
    }
}

TEST(UtcDateTimeTest, EqualInstantsAreEqualAndHashAlike) {
    const UtcDateTime withOffset = UtcDateTime::fromIso8601String("2024-03-05T16:07:09.5+02:00");
    const UtcDateTime withZ = UtcDateTime::fromIso8601String("2024-03-05T14:07:09.500Z");
    EXPECT_EQ(withOffset, withZ);
    // Equal values must hash alike for the set below to work, so the offset a text was written
    // with must not enter the hash.
    EXPECT_EQ(std::hash<UtcDateTime>{}(withOffset), std::hash<UtcDateTime>{}(withZ));
    EXPECT_TRUE(withOffset.isSameMomentAs(withZ));
    EXPECT_NE(withZ, withZ.add(1us));
    EXPECT_EQ(withZ.compareTo(withZ.add(1us)), -1);
    EXPECT_EQ(withZ.add(1us).compareTo(withZ), 1);
    EXPECT_EQ(withZ.compareTo(withOffset), 0);
    EXPECT_TRUE(withZ < withZ.add(1us));
    std::unordered_set<UtcDateTime> set{withOffset, withZ, withZ.add(1us)};
    // The first two elements are the same instant and collapse into one.
    EXPECT_EQ(set.size(), 2u);
}

TEST(UtcDateTimeTest, ArithmeticKeepsMicroseconds) {
    // The last microsecond of 28 February in a leap year, so one more microsecond carries through
    // all the smaller units into 29 February.
    const UtcDateTime start = utc({2024, 2, 28, 23, 59, 59, 999, 999});
    EXPECT_EQ(start.add(1us).toIso8601String(), "2024-02-29T00:00:00.000Z");
    EXPECT_EQ(start.add(-24h).toIso8601String(), "2024-02-27T23:59:59.999999Z");
    EXPECT_EQ(start.addDays(2).toIso8601String(), "2024-03-01T23:59:59.999999Z");
    EXPECT_EQ(start.addDays(2).difference(start), 48h);
    // The argument is subtracted from the receiver, so a later argument gives a negative result.
    EXPECT_EQ(start.difference(start.add(1500us)), -1500us);
}

TEST(UtcDateTimeTest, NowAndIsPastFollowTheContextClock) {
    // The clock is declared before the scope that refers to it, so it is destroyed after it.
    kit::FakeClock clock(1'709'647'629'250'017);  // 2024-03-05T14:07:09.250017Z
    kit::ClockScope scope(clock, clock);
    EXPECT_EQ(UtcDateTime::now().toIso8601String(), "2024-03-05T14:07:09.250017Z");
    const UtcDateTime soon = UtcDateTime::now().add(1s);
    EXPECT_FALSE(soon.isPast());
    // Time stands still until elapse is called, so this instant equals the clock's reading, and
    // equal does not count as past.
    EXPECT_FALSE(UtcDateTime::now().isPast());
    // After one second the clock reads exactly soon, which is still not past; one more microsecond
    // makes it so.
    clock.elapse(1s);
    EXPECT_FALSE(soon.isPast());
    clock.elapse(1us);
    EXPECT_TRUE(soon.isPast());
}

TEST(UtcDateTimeTest, ConvertsToTheLocalCalendar) {
    // Half an hour before midnight UTC: Berlin, an hour ahead, is already on 6 March, while New
    // York, five hours behind, is at 18:30 on the 5th.
    const UtcDateTime lateEvening = utc({2024, 3, 5, 23, 30});
    {
        TimeZoneScope zone("Europe/Berlin");
        EXPECT_EQ(lateEvening.toLocalDate(), LocalDate(2024, 3, 6));
        EXPECT_EQ(lateEvening.toLocalDateTime().toString(), "2024-03-06 00:30:00.000");
        EXPECT_EQ(lateEvening.toLocalDateTime().toUtcDateTime(), lateEvening);
    }
    {
        TimeZoneScope zone("America/New_York");
        EXPECT_EQ(lateEvening.toLocalDate(), LocalDate(2024, 3, 5));
        EXPECT_EQ(lateEvening.toLocalDateTime().hour(), 18);
    }
}

TEST(UtcDateTimeTest, ConvertsFromAndToQtValues) {
    TimeZoneScope zone("Europe/Berlin");
    // Both values are the same instant, since Berlin is one hour ahead of UTC in early March.
    const QDateTime utcValue(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC);
    const QDateTime localValue(QDate(2024, 3, 5), QTime(15, 7, 9, 250), Qt::LocalTime);
    EXPECT_EQ(UtcDateTime::fromCoreUtcDateTime(utcValue).toIso8601String(), "2024-03-05T14:07:09.250Z");
    EXPECT_EQ(UtcDateTime::fromCoreLocalDateTime(localValue).toIso8601String(), "2024-03-05T14:07:09.250Z");
    EXPECT_EQ(UtcDateTime::fromCoreUtcDateTime(utcValue).toCoreUtc(), utcValue);
    // QDateTime compares moments whatever their time spec, so the equality above would also hold
    // for a local value. The spec needs its own check.
    EXPECT_EQ(UtcDateTime::fromCoreUtcDateTime(utcValue).toCoreUtc().timeSpec(), Qt::UTC);
    // Each factory goes by the time spec and refuses the other kind, although the value could be
    // converted.
    expectArgumentError([&] { UtcDateTime::fromCoreUtcDateTime(localValue); },
                        localValue.toString(Qt::ISODateWithMs), "utc", "Expected UTC DateTime");
    expectArgumentError([&] { UtcDateTime::fromCoreLocalDateTime(utcValue); }, utcValue.toString(Qt::ISODateWithMs),
                        "local", "Expected local DateTime");
    // A fixed offset of 7200 seconds is neither UTC nor local time, and the UTC factory refuses it
    // as well.
    const QDateTime offsetValue(QDate(2024, 3, 5), QTime(16, 7), QTimeZone(7200));
    expectArgumentError([&] { UtcDateTime::fromCoreUtcDateTime(offsetValue); },
                        offsetValue.toString(Qt::ISODateWithMs), "utc", "Expected UTC DateTime");
}

TEST(LocalDateTimeTest, ReadsComponentsAndWritesTheDiagnosticForm) {
    TimeZoneScope zone("Europe/Berlin");
    const LocalDateTime value(2024, 3, 5, 14, 7, 9, 250, 17);
    EXPECT_EQ(value.year(), 2024);
    EXPECT_EQ(value.month(), 3);
    EXPECT_EQ(value.day(), 5);
    EXPECT_EQ(value.hour(), 14);
    EXPECT_EQ(value.minute(), 7);
    EXPECT_EQ(value.second(), 9);
    EXPECT_EQ(value.millisecond(), 250);
    EXPECT_EQ(value.microsecond(), 17);
    EXPECT_EQ(value.weekday(), 2);
    EXPECT_EQ(value.toString(), "2024-03-05 14:07:09.250017");
    EXPECT_EQ(LocalDateTime(2024, 3, 5).toString(), "2024-03-05 00:00:00.000");
    // Hour 24 is midnight of the next day, which here carries on into the next year.
    EXPECT_EQ(LocalDateTime(2024, 12, 31, 24).toString(), "2025-01-01 00:00:00.000");
    EXPECT_EQ(LocalDateTime(5, 1, 2, 3, 4, 5, 6).toString(), "0005-01-02 03:04:05.006");
    EXPECT_EQ(value.toUtcDateTime().toIso8601String(), "2024-03-05T13:07:09.250017Z");
    EXPECT_EQ(value.toLocalDate(), LocalDate(2024, 3, 5));
    // copyWith takes the hour and then the minute, and keeps the seconds and the fraction.
    // std::nullopt leaves a part as it is, whereas 0 is a value to set. Hour 24 carries into the
    // next day.
    EXPECT_EQ(value.copyWith(9, 45).toString(), "2024-03-05 09:45:09.250017");
    EXPECT_EQ(value.copyWith(std::nullopt, 0).toString(), "2024-03-05 14:00:09.250017");
    EXPECT_EQ(value.copyWith(24).toString(), "2024-03-06 00:07:09.250017");
}

TEST(LocalDateTimeTest, ReadsIsoTextsWithoutZone) {
    TimeZoneScope zone("Europe/Berlin");
    // The last row falls into the hour that Berlin skips in spring, so the reader moves it on to
    // 03:30 just as the constructor does.
    const struct {
        const char* text;
        const char* expected;
    } accepted[] = {
        {"2024-03-05T14:07:09", "2024-03-05 14:07:09.000"},
        {"2024-03-05 14:07:09.1234567", "2024-03-05 14:07:09.123456"},
        {"2024-03-05T14", "2024-03-05 14:00:00.000"},
        {"20240305T1407", "2024-03-05 14:07:00.000"},
        {"2024-02-30T24:00", "2024-03-02 00:00:00.000"},
        {"2024-03-31T02:30:00", "2024-03-31 03:30:00.000"},
    };
    for (const auto& c : accepted) {
        EXPECT_EQ(LocalDateTime::fromIso8601String(QString::fromLatin1(c.text)).toString(),
                  QString::fromLatin1(c.expected))
            << c.text;
    }
    // The mirror image of the UTC reader: a zone is refused here, even one that matches the local
    // offset. A date without a time is refused too, though readIso8601 accepts it.
    for (const char* text : {"2024-03-05T14:07:09Z", "2024-03-05T14:07:09+01:00", "2024-03-05", "20240305T",
                             "2024-03-05T14:07:09 ", "garbage text"}) {
        const QString input = QString::fromLatin1(text);
        expectArgumentError([&] { LocalDateTime::fromIso8601String(input); }, input, "iso8601",
                            "Expected local ISO-8601 format");
    }
}

TEST(LocalDateTimeTest, WallTimesInDaylightSavingChangesResolveToOneMoment) {
    // A skipped wall time is taken with the offset from before the gap. Berlin's 02:30 at +01:00
    // is 01:30 UTC, which reads as 03:30 at +02:00. Lord Howe's gap is half an hour, so 02:10
    // becomes 02:40. In autumn Berlin's 02:30 occurs at 00:30 and again at 01:30 UTC, and the
    // earlier one is taken.
    const struct {
        const char* zone;
        Components wall;
        const char* readBack;
        const char* instant;
    } cases[] = {
        // Skipped hour: the wall time lands as far after the gap as it was into it.
        {"Europe/Berlin", {2024, 3, 31, 2, 30}, "2024-03-31 03:30:00.000", "2024-03-31T01:30:00.000Z"},
        {"America/New_York", {2024, 3, 10, 2, 15}, "2024-03-10 03:15:00.000", "2024-03-10T07:15:00.000Z"},
        {"Australia/Lord_Howe", {2024, 10, 6, 2, 10}, "2024-10-06 02:40:00.000", "2024-10-05T15:40:00.000Z"},
        // Repeated hour: the first occurrence.
        {"Europe/Berlin", {2024, 10, 27, 2, 30}, "2024-10-27 02:30:00.000", "2024-10-27T00:30:00.000Z"},
        {"America/New_York", {2024, 11, 3, 1, 30}, "2024-11-03 01:30:00.000", "2024-11-03T05:30:00.000Z"},
        // A whole day skipped when Samoa crossed the date line.
        {"Pacific/Apia", {2011, 12, 30, 12}, "2011-12-31 12:00:00.000", "2011-12-30T22:00:00.000Z"},
    };
    for (const auto& c : cases) {
        // The zone has to be in place before the value is made, and stay until it has been read
        // back.
        TimeZoneScope zone(c.zone);
        const LocalDateTime value = local(c.wall);
        EXPECT_EQ(value.toString(), QString::fromLatin1(c.readBack)) << c.zone;
        EXPECT_EQ(value.toUtcDateTime().toIso8601String(), QString::fromLatin1(c.instant)) << c.zone;
    }
}

TEST(LocalDateTimeTest, AddDaysKeepsTheWallClockWhileAddKeepsElapsedTime) {
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        TimeZoneScope scope(zone);
        // Noon on the day before each zone's own change to summer time, so that the step to the
        // next day crosses the lost hour.
        const LocalDateTime beforeSpring =
            std::string_view(zone) == "Europe/Berlin" ? LocalDateTime(2024, 3, 30, 12) : LocalDateTime(2024, 3, 9, 12);
        const LocalDateTime nextDay = beforeSpring.addDays(1);
        EXPECT_EQ(nextDay.hour(), 12) << zone;
        EXPECT_EQ(nextDay.day(), beforeSpring.day() + 1) << zone;
        // The calendar day is an hour short: noon to noon is 23 hours, and a full 24 hours end at
        // 13:00.
        EXPECT_EQ(nextDay.difference(beforeSpring), 23h) << zone;
        const LocalDateTime dayLater = beforeSpring.add(24h);
        EXPECT_EQ(dayLater.hour(), 13) << zone;
        EXPECT_EQ(dayLater.difference(beforeSpring), 24h) << zone;
        EXPECT_EQ(nextDay.addDays(-1), beforeSpring) << zone;
    }
}

TEST(LocalDateTimeTest, EqualWhenTheSameMoment) {
    TimeZoneScope zone("Europe/Berlin");
    const LocalDateTime a(2024, 3, 5, 10);
    // Hour 34 of 4 March is 10:00 on 5 March, so b is the same moment as a by way of other
    // components.
    const LocalDateTime b(2024, 3, 4, 34);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LocalDateTime>{}(a), std::hash<LocalDateTime>{}(b));
    EXPECT_TRUE(a.isSameMomentAs(b));
    EXPECT_NE(a, a.add(1us));
    EXPECT_TRUE(a.isBefore(a.add(1us)));
    EXPECT_TRUE(a.add(1us).isAfter(a));
    EXPECT_EQ(a.compareTo(a.add(-1us)), 1);
    // The same day means the same calendar date: the last microsecond of 5 March still counts, the
    // midnight right after it does not.
    EXPECT_TRUE(a.isSameDayAs(LocalDateTime(2024, 3, 5, 23, 59, 59, 999, 999)));
    EXPECT_FALSE(a.isSameDayAs(LocalDateTime(2024, 3, 6)));
    EXPECT_EQ(a.add(90min).difference(a), 90min);
    std::unordered_set<LocalDateTime> set{a, b, a.add(1us)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(LocalDateTimeTest, NowReadsTheContextClockInTheLocalZone) {
    TimeZoneScope zone("Asia/Tokyo");
    kit::FakeClock clock(1'709'647'629'250'017);  // 2024-03-05T14:07:09.250017Z
    kit::ClockScope scope(clock, clock);
    // Tokyo is nine hours ahead of UTC, so 14:07 reads as 23:07, and the hour added below crosses
    // local midnight while the UTC date stays 5 March.
    EXPECT_EQ(LocalDateTime::now().toString(), "2024-03-05 23:07:09.250017");
    clock.elapse(1h);
    EXPECT_EQ(LocalDateTime::now().toLocalDate(), LocalDate(2024, 3, 6));
}

}  // namespace
}  // namespace zyn
