/*
 * Checks the view model that holds a due and its reminder while the popover is open, along with
 * the functions that turn rules and offsets into texts. A test initializes a model with start
 * values and two callbacks, calls one of its selection methods, and compares what was reported, in
 * which order, and how often listeners were notified. The cases cover how due, time, rule and
 * reminder pull on one another, such as a cleared due taking its reminder along. The clock is fake
 * because today, next week and some hints depend on now.
 */
#include "ui/quillane/ui/popovers/due_date/due_date_selection_view_model.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using zyn::LocalDate;
using zyn::LocalDateTime;

// Reads the arguments as local time and stores the UTC instant, as a due with a time is held.
TaskDue timed(int y, int m, int d, int h, int min) { return TaskDue::dateWithTime(LocalDateTime(y, m, d, h, min).toUtcDateTime()); }

// Berlin time on a fake clock: Thursday 14 March 2024, 15:20 unless moved.
struct DueDateViewModelTest : ::testing::Test {
    zyn::testing::TimeZoneScope zone{"Europe/Berlin"};
    // The clock gets its time only in SetUp, by when the Berlin zone above is in force.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    DueDateSelectionViewModel model;
    // Every report in order: "due <text or none>", "reminder <text or none>".
    QStringList reports;
    // Counted apart from the reports, because a change of the due and a reminder can be two
    // reports.
    int notifications = 0;

    void SetUp() override {
        // The default locale belongs to the whole process, so it is set here to keep the machine's
        // own settings out of the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        now(2024, 3, 14, 15, 20);
    }
    // May also be called in the middle of a test to move the clock on.
    void now(int y, int m, int d, int h, int min) { clock.setNowMicros(LocalDateTime(y, m, d, h, min).microsecondsSinceEpoch()); }
    // The listener is added after initialize, so the start values never count as a notification.
    // Use it once per test: a second initialize on the same model throws.
    void open(std::optional<DueDate> due, std::optional<ReminderOffset> reminder = std::nullopt) {
        model.initialize(
            std::move(due),
            [this](const std::optional<DueDate>& value) { reports << "due " + (value ? value->toString() : QStringLiteral("none")); },
            [this](const std::optional<ReminderOffset>& value) {
                reports << "reminder " + (value ? value->toString() : QStringLiteral("none"));
            },
            reminder);
        model.addListener([this] { ++notifications; });
    }
    // Builds the same text as the callback in open, so a whole list of reports can be compared in
    // order.
    static QString due(const TaskDue& value, std::optional<TaskRepetition> repetition = std::nullopt) {
        return "due " + DueDate{value, repetition}.toString();
    }
    static QString reminder(ReminderOffsetType type, int value) { return "reminder " + ReminderOffset{type, value}.toString(); }
};

// Each case starts with the due already on the suggested day, which makes the tap a toggle that
// switches it off. Monday 18 March is next week as seen from Thursday 14 March.
TEST_F(DueDateViewModelTest, ASuggestionThatIsAlreadyTheDueClearsItThenTheReminder) {
    const struct {
        const char* name;
        LocalDate day;
        void (DueDateSelectionViewModel::*select)();
    } cases[] = {
        {"today", LocalDate(2024, 3, 14), &DueDateSelectionViewModel::onTodaySelected},
        {"tomorrow", LocalDate(2024, 3, 15), &DueDateSelectionViewModel::onTomorrowSelected},
        {"next week", LocalDate(2024, 3, 18), &DueDateSelectionViewModel::onNextWeekSelected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A model can be initialized only once, so each case needs its own.
        DueDateSelectionViewModel fresh;
        QStringList seen;
        fresh.initialize(
            DueDate{TaskDue::date(c.day), std::nullopt},
            [&](const std::optional<DueDate>& v) { seen << (v ? v->toString() : QStringLiteral("due none")); },
            [&](const std::optional<ReminderOffset>& v) { seen << (v ? v->toString() : QStringLiteral("reminder none")); },
            ReminderOffset{ReminderOffsetType::day, -1});
        (fresh.*c.select)();
        // The due is reported first, then the reminder, which has nothing left to count from.
        EXPECT_EQ(seen, (QStringList{"due none", "reminder none"}));
        EXPECT_FALSE(fresh.dueDate());
        EXPECT_FALSE(fresh.reminderOffset());
    }
}

TEST_F(DueDateViewModelTest, ASuggestionMovesAnotherDueAndKeepsItsTime) {
    // Only the day moves: 14:30 on the 10th becomes 14:30 on the 15th. The reminder is an offset
    // from the due, so it stays valid and is not reported again.
    open(DueDate{timed(2024, 3, 10, 14, 30), std::nullopt}, ReminderOffset{ReminderOffsetType::minute, 0});
    model.onTomorrowSelected();
    EXPECT_EQ(reports, QStringList{due(timed(2024, 3, 15, 14, 30))});
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(model.tomorrowIsSelected());
    EXPECT_FALSE(model.todayIsSelected());
}

TEST_F(DueDateViewModelTest, APickedDayKeepsTheLocalTimeAcrossADaylightSavingChange) {
    // Berlin moves to summer time on 31 March 2024: 14:30 is 13:30 UTC before and 12:30 after.
    open(DueDate{timed(2024, 3, 28, 14, 30), std::nullopt}, ReminderOffset{ReminderOffsetType::minute, 0});
    // The new instant has to be built from the local day and time. Moving the UTC instant by whole
    // days would keep 13:30 UTC, which is 15:30 in Berlin on 2 April.
    model.onDateSelected(LocalDate(2024, 4, 2));
    ASSERT_TRUE(model.dueDate());
    EXPECT_EQ(*model.dueDate()->getDueDateWithTime(), zyn::UtcDateTime(2024, 4, 2, 12, 30));
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(DueDateViewModelTest, ATimeReportsTheDueThenAReminderAtTheDueOnlyWhenThereWasNone) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt});
    // With no reminder set, choosing a time adds one at zero minutes, reported after the due.
    model.onTimeSelected(TimeOfDay{17, 0});
    EXPECT_EQ(reports, (QStringList{due(timed(2024, 3, 20, 17, 0)), reminder(ReminderOffsetType::minute, 0)}));

    DueDateSelectionViewModel withReminder;
    QStringList seen;
    withReminder.initialize(
        DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt}, [&](const std::optional<DueDate>&) { seen << "due"; },
        [&](const std::optional<ReminderOffset>&) { seen << "reminder"; }, ReminderOffset{ReminderOffsetType::day, -1});
    // The reminder that is already there is kept, so only the due is reported.
    withReminder.onTimeSelected(TimeOfDay{17, 0});
    EXPECT_EQ(seen, QStringList{"due"});
}

TEST_F(DueDateViewModelTest, ATimeWithoutADueLandsToday) {
    open(std::nullopt);
    model.onTimeSelected(TimeOfDay{18, 15});
    // Only the first report matters here, as a reminder may follow it. QStringList::value gives an
    // empty string for an empty list, so a missing report fails the comparison instead of
    // crashing.
    EXPECT_EQ(reports.value(0), due(timed(2024, 3, 14, 18, 15)));
}

TEST_F(DueDateViewModelTest, ClearingTheTimeKeepsTheDayAndTheReminder) {
    open(DueDate{timed(2024, 3, 20, 23, 30), std::nullopt}, ReminderOffset{ReminderOffsetType::hour, -2});
    // The offset of -2 hours is left alone even though the due no longer has a time to count from.
    model.onTimeCleared();
    EXPECT_EQ(reports, QStringList{due(TaskDue::date(LocalDate(2024, 3, 20)))});
    EXPECT_EQ(model.reminderOffset(), (ReminderOffset{ReminderOffsetType::hour, -2}));
}

TEST_F(DueDateViewModelTest, RulesFollowTheDue) {
    // Monthly and weekly rules carry a day that has to match the due: day 31 becomes 15, and
    // weekday 1 (Monday) becomes 4 (Thursday), while the interval is kept. Daily rules and sets of
    // weekdays hold no such day and stay as they are.
    const struct {
        const char* name;
        TaskRepetition before;
        LocalDate from, to;
        TaskRepetition after;
    } cases[] = {
        {"monthly on the 31st to 15 May", MonthlyRepetition{1, 31}, LocalDate(2024, 3, 31), LocalDate(2024, 5, 15),
         MonthlyRepetition{1, 15}},
        {"weekly from a Monday to a Thursday", WeeklyRepetition{2, 1}, LocalDate(2024, 3, 18), LocalDate(2024, 3, 21),
         WeeklyRepetition{2, 4}},
        {"daily stays", DailyRepetition{3}, LocalDate(2024, 3, 18), LocalDate(2024, 3, 21), DailyRepetition{3}},
        {"weekdays stay", DaysOfWeekRepetition{{1, 3}}, LocalDate(2024, 3, 18), LocalDate(2024, 3, 21),
         DaysOfWeekRepetition{{1, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DueDateSelectionViewModel fresh;
        std::optional<DueDate> reported;
        fresh.initialize(DueDate{TaskDue::date(c.from), c.before}, [&](const std::optional<DueDate>& v) { reported = v; }, {},
                         std::nullopt);
        fresh.onDateSelected(c.to);
        // Stops the test before the next line would read an empty optional.
        ASSERT_TRUE(reported);
        EXPECT_EQ(*reported, (DueDate{TaskDue::date(c.to), c.after}));
    }
}

TEST_F(DueDateViewModelTest, ARuleWithoutADueStartsToday) {
    open(std::nullopt);
    // The rule needs a due, so today is set, and the given day 1 is replaced by the 14th to match
    // it.
    model.onRepetitionSelected(MonthlyRepetition{1, 1});
    EXPECT_EQ(reports, QStringList{due(TaskDue::date(LocalDate(2024, 3, 14)), MonthlyRepetition{1, 14})});
}

TEST_F(DueDateViewModelTest, UnchangedValuesNeitherNotifyNorReport) {
    // Each call below ends at the value already held: the same day, no rule to clear, and a
    // reminder of zero weeks, which is zero minutes like the one given.
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt}, ReminderOffset{ReminderOffsetType::minute, 0});
    model.onDateSelected(LocalDate(2024, 3, 20));
    model.clearRepetition();
    model.maybeChangeReminder(ReminderOffset{ReminderOffsetType::week, 0});  // the same minutes
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(notifications, 0);
}

TEST_F(DueDateViewModelTest, InitializingTwiceIsRefused) {
    open(std::nullopt);
    // Start values and callbacks are fixed for the life of a model; empty callbacks make no
    // difference.
    EXPECT_THROW(model.initialize(std::nullopt, {}, {}, std::nullopt), kit::StateError);
}

TEST_F(DueDateViewModelTest, ADisposedModelNoLongerNotifies) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt});
    model.dispose();
    // Changing the model after dispose must be harmless to listeners, as a late tap may still
    // arrive.
    model.onTodaySelected();
    EXPECT_EQ(notifications, 0);
}

TEST_F(DueDateViewModelTest, NextWeekIsTheFollowingMonday) {
    // 7 January 2024 is a Sunday, so the answer is the very next day. From Monday the 8th it is a
    // full week on: the given day itself is never returned.
    EXPECT_EQ(DueDateSelectionViewModel::nextWeekOf(LocalDate(2024, 1, 7)), LocalDate(2024, 1, 8));
    EXPECT_EQ(DueDateSelectionViewModel::nextWeekOf(LocalDate(2024, 1, 8)), LocalDate(2024, 1, 15));
    EXPECT_EQ(DueDateSelectionViewModel::nextWeekOf(LocalDate(2024, 3, 14)), LocalDate(2024, 3, 18));
}

TEST_F(DueDateViewModelTest, TheSixChoicesForADayMarkTheTaskRule) {
    const AppLocalizations& l10n = AppLocalizations::english();
    const struct {
        const char* name;
        std::optional<TaskRepetition> rule;
        // Index of the option that must be marked, or -1 when the rule is none of the six. Yearly
        // is stored as 12 months and marks option 5; every 3 months has no option.
        int selected;
    } cases[] = {
        {"none", std::nullopt, -1},
        {"every 3 months", MonthlyRepetition{3, 14}, -1},
        {"yearly on its day", MonthlyRepetition{12, 14}, 5},
        {"every 2 weeks", WeeklyRepetition{2, 4}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DueDateSelectionViewModel fresh;
        fresh.initialize(DueDate{TaskDue::date(LocalDate(2024, 3, 14)), c.rule}, {}, {}, std::nullopt);
        // The six texts follow the day of the due and not its rule, so one list of expected texts
        // serves all the cases.
        const auto options = fresh.createTaskRepetitionOptions(l10n);
        ASSERT_EQ(options.size(), 6u);
        QStringList texts;
        for (std::size_t i = 0; i < options.size(); ++i) {
            texts << options[i].label + " / " + options[i].hint.value_or(QStringLiteral("-"));
            EXPECT_EQ(options[i].isSelected, int(i) == c.selected) << i;
        }
        EXPECT_EQ(texts, (QStringList{"Daily / -", "Weekly / on Thursday", "Every 2 weeks / on Thursday",
                                      "Every weekday / Monday to Friday", "Monthly / on the 14th", "Yearly / on Mar 14"}));
    }
}

TEST_F(DueDateViewModelTest, RepetitionTexts) {
    const AppLocalizations& l10n = AppLocalizations::english();
    const LocalDate monday(2024, 3, 18), third(2024, 3, 3);
    // Whole twelves of months read as years: 12 is "Yearly" with the date as its hint, 24 is
    // "Every 2 years" with the day of the month. A due without a rule gives "?" and no hint.
    const struct {
        LocalDate day;
        std::optional<TaskRepetition> rule;
        QString text;
        std::optional<QString> hint;
    } cases[] = {
        {monday, WeeklyRepetition{2, 1}, "Every 2 weeks", "on Monday"},
        {third, MonthlyRepetition{1, 3}, "Monthly", "on the 3rd"},
        {third, MonthlyRepetition{12, 3}, "Yearly", "on Mar 3"},
        {third, MonthlyRepetition{24, 3}, "Every 2 years", "on the 3rd"},
        {monday, DailyRepetition{1}, "Daily", std::nullopt},
        {monday, DaysOfWeekRepetition{{6, 7}}, "Every weekday", "Monday to Friday"},
        {monday, std::nullopt, "?", std::nullopt},
    };
    for (const auto& c : cases) {
        const DueDate dueDate{TaskDue::date(c.day), c.rule};
        SCOPED_TRACE(dueDate.toString().toStdString());
        EXPECT_EQ(localizedRepetitionText(dueDate, l10n), c.text);
        EXPECT_EQ(localizedRepetitionHintText(dueDate, l10n), c.hint);
    }
}

TEST_F(DueDateViewModelTest, ReminderLabelsAndHints) {
    const AppLocalizations& l10n = AppLocalizations::english();
    const DueDate dateOnly{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt};
    const DueDate dueToday{TaskDue::date(LocalDate(2024, 3, 14)), std::nullopt};
    const DueDate timedDue{timed(2024, 3, 20, 14, 0), std::nullopt};
    using T = ReminderOffsetType;
    // An offset after the due counts as due while it stays on the same day: 14:00 plus 2 hours is
    // 16:00, but plus 12 is 02:00 on the next day and falls back to the plain label. A date-only
    // due counts from 09:00, so plus 16 is 01:00 on the next day. If it is due today and nine has
    // passed, the next full hour is used, which is 16:00 at 15:20.
    const struct {
        const char* name;
        std::optional<ReminderOffset> offset;
        DueDate dueDate;
        QString label;
        // The same moment in the 24-hour and the 12-hour form.
        std::optional<QString> hint24, hint12;
    } cases[] = {
        {"none", std::nullopt, dateOnly, "Remind me", std::nullopt, std::nullopt},
        {"a day before", ReminderOffset{T::day, -1}, dateOnly, "1 Day before", "09:00", "9 AM"},
        {"three weeks before", ReminderOffset{T::week, -3}, dateOnly, "3 Weeks before", "09:00", "9 AM"},
        {"at the due, today after nine", ReminderOffset{T::minute, 0}, dueToday, "When task is due", "16:00", "4 PM"},
        {"after the due, same day", ReminderOffset{T::hour, 2}, timedDue, "When task is due", std::nullopt, std::nullopt},
        {"after the due, past midnight", ReminderOffset{T::hour, 12}, timedDue, "Remind me", std::nullopt, std::nullopt},
        {"a date-only due, after, past midnight", ReminderOffset{T::hour, 16}, dateOnly, "Remind me", std::nullopt, std::nullopt},
        {"five minutes before", ReminderOffset{T::minute, -5}, timedDue, "5 Minutes before", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reminderOffsetLabel(c.offset, c.dueDate, l10n), c.label);
        EXPECT_EQ(reminderOffsetHint(c.offset, c.dueDate, true), c.hint24);
        EXPECT_EQ(reminderOffsetHint(c.offset, c.dueDate, false), c.hint12);
    }
    // Late in the evening the next full hour stops at 23:00.
    now(2024, 3, 14, 23, 10);
    // The due was built before the clock moved, yet its hint is now a different one: the hour is
    // worked out at each call.
    EXPECT_EQ(reminderOffsetHint(ReminderOffset{T::minute, 0}, dueToday, true), QStringLiteral("23:00"));
}

}  // namespace
}  // namespace quillane
