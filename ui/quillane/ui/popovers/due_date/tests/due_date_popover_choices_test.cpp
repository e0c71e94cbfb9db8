/*
 * Pins down the choice lists and small editors behind the due date views: the predefined
 * reminders, the custom reminder and repetition editors, and the list of times. The tests feed
 * them a due, typed text, picks or arrow steps, then compare both the returned value and the state
 * left behind. An editor answers with the new offset or rule, or with nothing when the text is no
 * usable count. Zone and clock are fixed because offsets are counted in local hours and the
 * default time depends on now.
 */
#include "ui/quillane/ui/popovers/due_date/due_date_popover_choices.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_utils/local_date.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using zyn::LocalDate;
using zyn::LocalDateTime;
using T = ReminderOffsetType;

// The members are built in this order: the zone has to be in force before 16:45 Berlin time is
// turned into microseconds, and the scope needs a finished clock. They go in reverse, so the scope
// ends before the clock it was given.
struct ChoicesTest : ::testing::Test {
    zyn::testing::TimeZoneScope zone{"Europe/Berlin"};
    kit::FakeClock clock{LocalDateTime(2024, 3, 14, 16, 45).microsecondsSinceEpoch()};
    kit::ClockScope scope{clock, clock};
    const AppLocalizations& l10n = AppLocalizations::english();

    // Takes Berlin wall-clock time and stores the matching UTC instant, so 14:00 in a test is
    // 14:00 to the code that reads the due locally.
    static DueDate timedAt(int y, int m, int d, int h, int min) {
        return {TaskDue::dateWithTime(LocalDateTime(y, m, d, h, min).toUtcDateTime()), std::nullopt};
    }
    static QStringList describe(const std::vector<PredefinedReminder>& entries) {
        QStringList out;
        // One string per entry lets a failed comparison print the whole row. The "-" marks an
        // absent hint, which an empty string would not show.
        for (const auto& e : entries) out << e.offset.toString() + " " + e.label + " / " + e.hint.value_or(QStringLiteral("-"));
        return out;
    }
};

TEST_F(ChoicesTest, RemindersOfADateOnlyDueCountFromNine) {
    const DueDate due{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt};
    // A date-only due has 09:00 as its zero point: hour 3 is labelled 12:00, hour 9 is 18:00, and
    // week 0 is 09:00 itself.
    EXPECT_EQ(describe(predefinedReminders(due, true, l10n)),
              (QStringList{"ReminderOffset(type: week, value: 0) 09:00 / on due date",
                           "ReminderOffset(type: hour, value: 3) 12:00 / on due date",
                           "ReminderOffset(type: hour, value: 9) 18:00 / on due date",
                           "ReminderOffset(type: day, value: -1) 1 day before / 09:00",
                           "ReminderOffset(type: week, value: -1) 1 week before / 09:00"}));
    // Without a time, minutes and hours are not offered; the timed due in the next test gets four
    // units.
    EXPECT_EQ(customReminderUnits(due), (std::vector<ReminderOffsetType>{T::day, T::week}));
}

TEST_F(ChoicesTest, RemindersOfATimedDueCountFromItsTime) {
    const DueDate due = timedAt(2024, 3, 20, 14, 0);
    // From 14:00 on the 20th, -29 hours is 09:00 on the 19th, -5 is 09:00 and -2 is 12:00 on the
    // day, and 4 is 18:00. The false argument selects the 12-hour labels.
    EXPECT_EQ(describe(predefinedReminders(due, false, l10n)),
              (QStringList{"ReminderOffset(type: week, value: 0) when task is due / -",
                           "ReminderOffset(type: minute, value: -5) 5 mins before / -",
                           "ReminderOffset(type: hour, value: -29) 1 day before / 9 AM",
                           "ReminderOffset(type: hour, value: -5) 9 AM / on due date",
                           "ReminderOffset(type: hour, value: -2) 12 PM / on due date",
                           "ReminderOffset(type: hour, value: 4) 6 PM / on due date"}));
    EXPECT_EQ(customReminderUnits(due).size(), 4u);
}

TEST_F(ChoicesTest, TheDayBeforeSpansTheRealHoursOverADaylightSavingChange) {
    // Summer time starts in Berlin on 31 March 2024: 09:00 on 31 March lies 23 hours after 09:00 the day before.
    const auto entries = predefinedReminders({TaskDue::date(LocalDate(2024, 3, 31)), std::nullopt}, true, l10n);
    // Entry 3 is the day-before row. It must hold -1380 minutes, not -1440, or the reminder would
    // fall at 08:00 on 30 March.
    EXPECT_EQ(entries[3].offset.inMinutes(), -23 * 60);
}

TEST_F(ChoicesTest, TheCustomReminderEditsACountBeforeTheDue) {
    // The editor shows a positive count and puts the minus sign back in the offset it returns: -3
    // hours opens as 3.
    CustomReminderOffset opened({T::minute, T::hour, T::day, T::week}, ReminderOffset{T::hour, -3});
    EXPECT_EQ(opened.count(), 3);
    EXPECT_EQ(opened.unit(), T::hour);
    EXPECT_EQ(opened.unitLabel(l10n), QStringLiteral("Hours before"));

    // Without an offset the editor starts at one of the first allowed unit.
    CustomReminderOffset fresh({T::day, T::week}, std::nullopt);
    EXPECT_EQ(fresh.offset(), (ReminderOffset{T::day, -1}));
    EXPECT_EQ(fresh.unitLabel(l10n), QStringLiteral("Day before"));
    EXPECT_EQ(fresh.countTyped(QStringLiteral("2")), (ReminderOffset{T::day, -2}));
    // Text that is no number changes nothing: the count stays 2, and the week chosen next is built
    // from it.
    EXPECT_EQ(fresh.countTyped(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(fresh.count(), 2);
    EXPECT_EQ(fresh.unitChosen(T::week), (ReminderOffset{T::week, -2}));
    EXPECT_EQ(CustomReminderOffset::unitName(T::week, 2, l10n), QStringLiteral("Weeks"));

    // A unit the due does not allow shows as the first allowed unit.
    CustomReminderOffset notAllowed({T::day, T::week}, ReminderOffset{T::hour, -4});
    // Only the unit is replaced. The count of 4 is kept as it is, so 4 hours becomes 4 days with
    // no conversion.
    EXPECT_EQ(notAllowed.unit(), T::day);
    EXPECT_EQ(notAllowed.count(), 4);
}

TEST_F(ChoicesTest, TheCustomRepetitionReadsAndBuildsRules) {
    const struct {
        const char* name;
        // A monthly rule of whole twelves reads as years, so 24 months gives 2 yearly while 3
        // months stays monthly. A set of weekdays has no count of its own and opens as every 1
        // week.
        std::optional<TaskRepetition> given;
        std::int64_t every;
        RepetitionFrequency frequency;
    } cases[] = {
        {"none: weekly", std::nullopt, 1, RepetitionFrequency::weekly},
        {"every 3 months", MonthlyRepetition{3, 14}, 3, RepetitionFrequency::monthly},
        {"every 24 months", MonthlyRepetition{24, 14}, 2, RepetitionFrequency::yearly},
        {"days of the week", DaysOfWeekRepetition{{2, 4}}, 1, RepetitionFrequency::weekly},
        {"every 5 days", DailyRepetition{5}, 5, RepetitionFrequency::daily},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomTaskRepetition editor(c.given);
        EXPECT_EQ(editor.every(), c.every);
        EXPECT_EQ(editor.frequency(), c.frequency);
    }
    CustomTaskRepetition years(MonthlyRepetition{24, 14});
    // Five years are stored as 5 × 12 = 60 months. The day comes back as 1, not 14: the view model
    // takes the day from the due once the rule is selected.
    EXPECT_EQ(years.countTyped(QStringLiteral("5")), TaskRepetition(MonthlyRepetition{60, 1}));
    // The count of 5 typed above survives the change of frequency.
    EXPECT_EQ(years.frequencyChosen(RepetitionFrequency::daily), TaskRepetition(DailyRepetition{5}));
    EXPECT_EQ(CustomTaskRepetition::frequencyName(RepetitionFrequency::yearly, 2, l10n), QStringLiteral("Years"));
}

TEST_F(ChoicesTest, ACountBelowOneKeepsThePreviousRule) {
    CustomTaskRepetition editor(WeeklyRepetition{3, 1});
    // One is the smallest count accepted. Zero, a negative, empty text, a word and a fraction each
    // leave both the count and the rule untouched.
    for (const char* text : {"0", "-2", "", "two", "1.5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(editor.countTyped(QString::fromUtf8(text)), std::nullopt);
        EXPECT_EQ(editor.every(), 3);
        EXPECT_EQ(editor.selected(), TaskRepetition(WeeklyRepetition{3, 1}));
    }
    EXPECT_EQ(editor.countTyped(QStringLiteral("1")), TaskRepetition(WeeklyRepetition{1, 1}));
}

TEST_F(ChoicesTest, AGivenRuleReplacesTheFieldsWithoutAReport) {
    CustomTaskRepetition editor(std::nullopt);
    // The result says whether the fields changed: none given to an editor that started from none
    // is no change.
    EXPECT_FALSE(editor.take(std::nullopt));
    EXPECT_TRUE(editor.take(MonthlyRepetition{36, 1}));
    EXPECT_EQ(editor.every(), 3);
    EXPECT_EQ(editor.frequency(), RepetitionFrequency::yearly);
}

TEST_F(ChoicesTest, TheTimeViewHighlightsAndWraps) {
    // Due today, opened at 16:45: the next full hour.
    DueTimeSelection today({{TaskDue::date(LocalDate(2024, 3, 14)), std::nullopt}});
    EXPECT_EQ(today.selected(), (TimeOfDay{17, 0}));

    DueTimeSelection between(timedAt(2024, 3, 20, 14, 10));
    EXPECT_EQ(between.selected(), (TimeOfDay{14, 10}));
    // 14:10 is not a listed time, so the arrows have no row to step from and refuse. The focus
    // index still points at 14:00, which gives the list a place to scroll to.
    EXPECT_FALSE(between.selectNext());
    EXPECT_EQ(between.selected(), (TimeOfDay{14, 10}));
    EXPECT_EQ(between.predefinedTimes()[between.focusIndex()], (TimeOfDay{14, 0}));

    // 8:30 is a listed time, so the arrows do move here.
    DueTimeSelection last(timedAt(2024, 3, 20, 8, 30));
    EXPECT_TRUE(last.selectNext());
    EXPECT_EQ(last.selected(), (TimeOfDay{9, 0}));
    EXPECT_TRUE(last.selectPrevious());
    EXPECT_EQ(last.selected(), (TimeOfDay{8, 30}));

    // A typed time wins until a row is tapped.
    last.setTyped(TimeOfDay{15, 0});
    EXPECT_EQ(last.chosen(), (TimeOfDay{15, 0}));
    last.tapped(TimeOfDay{10, 30});
    EXPECT_EQ(last.chosen(), (TimeOfDay{10, 30}));
}

TEST_F(ChoicesTest, LateInTheDayTheDefaultTimeStopsAtEleven) {
    // The next full hour after 23:30 would be midnight, on the following day, so the default is
    // held at 23:00 although that has already passed.
    clock.setNowMicros(LocalDateTime(2024, 3, 14, 23, 30).microsecondsSinceEpoch());
    DueTimeSelection late({{TaskDue::date(LocalDate(2024, 3, 14)), std::nullopt}});
    EXPECT_EQ(late.selected(), (TimeOfDay{23, 0}));
}

}  // namespace
}  // namespace quillane
