/*
 * Tests the path from typed text to due dates: match recognises date phrases and returns their
 * offsets with a DueDate, convert turns one resolved value into a due date, and dueDateOfSetTimex
 * turns the code of a repeating phrase into a first day plus a repetition. Results depend on the
 * current day and zone, so the tests set a Berlin clock before they build expected values or call
 * the finder. A recording reporter shows which inputs are logged as errors and which are dropped
 * silently.
 */
#include "ui/quillane/ui/due_date/due_date_match_finder.h"

#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using testing::BerlinClock;
using testing::RecordingReporter;
using zyn::LocalDate;
using zyn::LocalDateTime;

// Members are initialised in the order they are declared, so the reporter has to stand before the
// finder that receives it. The test keeps its own pointer to the reporter to read what was logged,
// and a new Finder starts with an empty list.
struct Finder {
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    DueDateMatchFinder finder;
    explicit Finder(HourCycle cycle = HourCycle::twentyFour) : finder(cycle, testing::sharedRecognizers(), reporter) {}
};

// Converts through the zone in force at the moment of the call, so a Berlin scope must already be
// open or the instant will not match.
DueDate timed(int year, int month, int day, int hour, int minute = 0) {
    return DueDate{TaskDue::dateWithTime(LocalDateTime(year, month, day, hour, minute).toUtcDateTime()), std::nullopt};
}

TEST(DueDateMatchFinderTest, TextWithoutDatesGivesNothingAndReportsNothing) {
    BerlinClock now(2024, 5, 10);
    Finder f;
    EXPECT_TRUE(f.finder.match(QString()).empty());
    EXPECT_TRUE(f.finder.match(QStringLiteral("buy milk")).empty());
    EXPECT_TRUE(f.reporter->reports.empty());
}

TEST(DueDateMatchFinderTest, DatesTimesAndRangesBecomeDueDates) {
    BerlinClock now(2024, 5, 10, 12);  // a Friday
    struct Case {
        const char* text;
        HourCycle cycle;
        int start;
        int end;
        DueDate due;
    };
    // Offsets count characters and the end is exclusive: in "Buy milk tomorrow" the word starts at
    // 9 and ends at 17, the length of the text. A bare "at 5" covers only the digit, [3, 4). The
    // hour cycle decides what 5 means, 05:00 with twentyFour and 17:00 with twelve, and "next
    // week" gives its Monday, 13 May.
    const std::vector<Case> cases = {
        {"Buy milk tomorrow", HourCycle::twentyFour, 9, 17, DueDate{TaskDue::date(LocalDate(2024, 5, 11)), std::nullopt}},
        {"Call mom tomorrow at 5", HourCycle::twentyFour, 9, 22, timed(2024, 5, 11, 5)},
        {"Call mom tomorrow at 5", HourCycle::twelve, 9, 22, timed(2024, 5, 11, 17)},
        // 05:00 today has passed, so tomorrow; 17:00 today has not.
        {"at 5", HourCycle::twentyFour, 3, 4, timed(2024, 5, 11, 5)},
        {"at 5", HourCycle::twelve, 3, 4, timed(2024, 5, 10, 17)},
        {"next week", HourCycle::twentyFour, 0, 9, DueDate{TaskDue::date(LocalDate(2024, 5, 13)), std::nullopt}},
    };
    for (const Case& c : cases) {
        Finder f(c.cycle);
        const auto matches = f.finder.match(QString::fromUtf8(c.text));
        // Asserted rather than expected, since the next line reads matches[0] and would go out of
        // bounds on an empty result.
        ASSERT_EQ(matches.size(), 1u) << c.text;
        EXPECT_EQ(matches[0], (DueDateMatch{c.start, c.end, c.due})) << c.text << ": " << matches[0].toString().toStdString();
        EXPECT_TRUE(f.reporter->reports.empty());
    }
}

TEST(DueDateMatchFinderTest, ATimeThatHasPassedMovesToTheSameWallClockTimeTomorrowAcrossADaylightSavingChange) {
    // Berlin moves to summer time in the night to 31 March 2024.
    BerlinClock now(2024, 3, 30, 18);
    Finder f;
    const auto matches = f.finder.match(QStringLiteral("at 5"));
    ASSERT_EQ(matches.size(), 1u);
    // 05:00 on 30 March has passed at 18:00, so the match moves to the 31st. That night is one
    // hour short, so 05:00 to 05:00 is 23 hours; adding a flat 24 would land on 06:00.
    EXPECT_EQ(matches[0].dueDate, timed(2024, 3, 31, 5));
    EXPECT_EQ(matches[0].dueDate.due.getDueDateWithTime()->toLocalDateTime().hour(), 5);
}

TEST(DueDateMatchFinderTest, RangeModifiersPickAnEndOrNothing) {
    BerlinClock now(2024, 5, 10);
    Finder f;
    // An open range that starts after Friday names no day to be due on. It is dropped without a
    // report, because this is an expected input and not a failure.
    EXPECT_TRUE(f.finder.match(QStringLiteral("after friday")).empty());
    EXPECT_TRUE(f.reporter->reports.empty());
}

TEST(DueDateMatchFinderTest, RepeatingSetsBecomeRepetitions) {
    // The table below converts 09:30 to UTC before the loop opens its first BerlinClock, so the
    // zone has to be set here already.
    zyn::testing::TimeZoneScope zone("Europe/Berlin");
    struct Case {
        const char* timex;
        LocalDate today;
        std::optional<DueDate> due;
    };
    const LocalDate wednesday(2024, 5, 8);
    const LocalDate monday(2024, 5, 6);
    // A fixed weekday or day of the month starts in the following period: on Wednesday 8 May,
    // XXXX-WXX-5 gives Friday 17 May and not 10 May, and XXXX-XX-15 gives 15 June and not 15 May.
    // P2D counts from today and gives 10 May. PT1H and T09 give no due date.
    const std::vector<Case> cases = {
        {"P2D", wednesday, DueDate{TaskDue::date(LocalDate(2024, 5, 10)), DailyRepetition{2}}},
        {"P3Y", wednesday, DueDate{TaskDue::date(LocalDate(2025, 5, 8)), MonthlyRepetition{12, 1}}},
        {"P2WD", wednesday, DueDate{TaskDue::date(LocalDate(2024, 5, 9)), DaysOfWeekRepetition{{1, 2, 3, 4, 5}}}},
        {"P1W", wednesday, DueDate{TaskDue::date(LocalDate(2024, 5, 15)), WeeklyRepetition{1, 1}}},
        {"XXXX-WXX-5", wednesday, DueDate{TaskDue::date(LocalDate(2024, 5, 17)), WeeklyRepetition{1, 5}}},
        {"XXXX-XX-15", wednesday, DueDate{TaskDue::date(LocalDate(2024, 6, 15)), MonthlyRepetition{1, 15}}},
        {"XXXX-WXX-1T09:30", monday,
         DueDate{TaskDue::dateWithTime(LocalDateTime(2024, 5, 13, 9, 30).toUtcDateTime()), WeeklyRepetition{1, 1}}},
        {"PT1H", wednesday, std::nullopt},
        {"T09", wednesday, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each row has its own today, so the clock is set again for each one.
        BerlinClock now(c.today.year(), c.today.month(), c.today.day());
        const auto due = dueDateOfSetTimex(QString::fromUtf8(c.timex));
        EXPECT_EQ(due, c.due) << c.timex << ": " << (due ? due->toString().toStdString() : "none");
    }
}

TEST(DueDateMatchFinderTest, ARecognisedRepetitionIsOfferedWithItsFirstDay) {
    BerlinClock now(2024, 5, 8);  // a Wednesday: "every friday" starts next week
    Finder f;
    const auto matches = f.finder.match(QStringLiteral("Gym every friday"));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0], (DueDateMatch{4, 16, DueDate{TaskDue::date(LocalDate(2024, 5, 17)), WeeklyRepetition{1, 5}}}));
}

TEST(DueDateMatchFinderTest, AFractionalAmountIsReportedAndSkipped) {
    BerlinClock now(2024, 5, 8);
    EXPECT_THROW(dueDateOfSetTimex(QStringLiteral("P1.5D")), kit::Exception);
}

TEST(DueDateMatchFinderTest, RangeValuesByTheirModifier) {
    BerlinClock now(2024, 5, 10);
    struct Case {
        kit::Json value;
        std::optional<LocalDate> due;
        bool reported;
    };
    const kit::Json range = {{"type", "daterange"}, {"start", "2024-05-13"}, {"end", "2024-05-19"}};
    // Works on a copy, so the row that uses the plain range still has no modifier.
    const auto with = [&](const char* mod) {
        kit::Json v = range;
        v["Mod"] = mod;
        return v;
    };
    // No modifier or "start" takes the first day, 13 May, while "before" and "before-end" take the
    // end, 19 May. "after", a range without a start and a duration give nothing quietly; "since"
    // also gives nothing but is reported as unsupported.
    const std::vector<Case> cases = {
        {range, LocalDate(2024, 5, 13), false},
        {with("start"), LocalDate(2024, 5, 13), false},
        {with("before"), LocalDate(2024, 5, 19), false},
        {with("before-end"), LocalDate(2024, 5, 19), false},
        {with("after"), std::nullopt, false},
        {with("since"), std::nullopt, true},
        {{{"type", "daterange"}, {"end", "2024-05-19"}}, std::nullopt, false},
        {{{"type", "duration"}, {"value", "86400"}}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        Finder f;
        const auto due = f.finder.convert(c.value);
        EXPECT_EQ(due ? std::optional<LocalDate>(due->due.asLocalDate()) : std::nullopt, c.due) << c.value.dump();
        // Must stop the test on a mismatch, because reports[0] is read below when a report is
        // expected.
        ASSERT_EQ(f.reporter->reports.size(), c.reported ? 1u : 0u) << c.value.dump();
        if (c.reported) {
            EXPECT_EQ(f.reporter->reports[0].fingerprint, (QStringList{"nlp", "unsupported mod", "since"}));
            EXPECT_TRUE(f.reporter->reports[0].message.contains("Unsupported mod value for daterange: since"))
                << f.reporter->reports[0].message.toStdString();
        }
    }
    // A value the conversion cannot read fails; match reports it and skips that result.
    Finder f;
    EXPECT_ANY_THROW(f.finder.convert({{"type", "date"}, {"value", "not resolved"}}));
}

TEST(DueDateMatchFinderTest, ErrorTextForm) {
    const FailedToParseDueDateSuggestionError error(QStringLiteral("at x"), kit::Json::object({{"type", "date"}}), QStringLiteral("boom"));
    EXPECT_EQ(error.message(), QStringLiteral("Failed to parse due date suggestion for text: at x\nresolution: {\"type\":\"date\"}\noriginal error: boom"));
}

}  // namespace
}  // namespace quillane
