/*
 * Checks how a repeating due date is put into English words, with the clock fixed in Berlin. One
 * table pairs due dates and repetitions with the expected text, and a loop runs each row through
 * getLocalizedRepetition. A second test checks that a due date without a repetition throws.
 */
#include "ui/quillane/ui/due_date/due_date_localized_repetition.h"

#include "kit/async/exception.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using zyn::LocalDate;
using zyn::LocalDateTime;

TEST(DueDateLocalizedRepetitionTest, RepetitionsReadAsWords) {
    // Must come before the due dates below, because toUtcDateTime turns local times into instants:
    // 17:00 on 3 May in Berlin is 15:00 UTC, and it reads as 5 PM again only in the same zone.
    testing::BerlinClock now(2024, 5, 1);
    const TaskDue friday = TaskDue::date(LocalDate(2024, 5, 3));
    const TaskDue fridayAtFive = TaskDue::dateWithTime(LocalDateTime(2024, 5, 3, 17).toUtcDateTime());
    const TaskDue mondayAtHalfNine = TaskDue::dateWithTime(LocalDateTime(2024, 5, 6, 9, 30).toUtcDateTime());
    const TaskDue mondayAtNine = TaskDue::dateWithTime(LocalDateTime(2024, 5, 6, 9).toUtcDateTime());
    struct Case {
        TaskDue due;
        TaskRepetition repetition;
        bool use24;
        const char* text;
    };
    // The first number of a monthly repetition counts months, so 12 reads as "Yearly" with a month
    // name and 24 as "Every 2 years" with an ordinal day. Day 11 is there because it takes "th"
    // although it ends in 1.
    const std::vector<Case> cases = {
        {fridayAtFive, DailyRepetition{1}, true, "Daily"},
        {friday, DailyRepetition{3}, true, "Every 3 days"},
        {friday, MonthlyRepetition{12, 3}, true, "Yearly on May 3"},
        {friday, MonthlyRepetition{24, 3}, true, "Every 2 years on the 3rd"},
        {friday, MonthlyRepetition{3, 3}, true, "Every 3 months on the 3rd"},
        {friday, MonthlyRepetition{1, 3}, true, "Monthly on the 3rd"},
        {friday, WeeklyRepetition{2, 5}, true, "Every 2 weeks on Friday"},
        {fridayAtFive, MonthlyRepetition{12, 3}, false, "Yearly on May 3 at 5 PM"},
        {mondayAtNine, WeeklyRepetition{1, 1}, false, "Weekly on Monday at 9 AM"},
        {mondayAtHalfNine, WeeklyRepetition{1, 1}, true, "Weekly on Monday at 09:30"},
        {friday, DaysOfWeekRepetition{{1, 2, 3, 4, 5}}, true, "Every weekday"},
        {friday, DaysOfWeekRepetition{{6}}, true, "Every weekday"},
        {TaskDue::date(LocalDate(2024, 5, 11)), MonthlyRepetition{1, 11}, true, "Monthly on the 11th"},
        {TaskDue::date(LocalDate(2024, 5, 22)), MonthlyRepetition{1, 22}, true, "Monthly on the 22nd"},
        {TaskDue::date(LocalDate(2024, 5, 31)), MonthlyRepetition{1, 31}, true, "Monthly on the 31st"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getLocalizedRepetition(DueDate{c.due, c.repetition}, AppLocalizations::english(), c.use24), QString::fromUtf8(c.text))
            << c.text;
    }
}

TEST(DueDateLocalizedRepetitionTest, ADueDateWithoutRepetitionFails) {
    try {
        getLocalizedRepetition(DueDate{TaskDue::date(LocalDate(2024, 5, 3)), std::nullopt}, AppLocalizations::english(), true);
        // Reached only when nothing was thrown. An exception of another type passes the catch and
        // fails the test as well.
        FAIL();
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Repetition cannot be null"));
    }
}

}  // namespace
}  // namespace quillane
