/*
 * Holds one task's due, repetition and reminder while they are edited, and turns each choice into
 * a new value. The date, time and repetition handlers meet in maybeChangeDueDate, which fits the
 * rule to the day, ignores changes that alter nothing, stores the result, notifies listeners and
 * then calls the opener. maybeChangeReminder follows the same order for the reminder. A due change
 * can lead to a reminder change, but not the reverse. initialize supplies the starting values and
 * both callbacks; until it runs, changes are stored and notified without reaching an opener. The
 * free functions convert between dues and local times and produce the row texts.
 */
#include "ui/quillane/ui/popovers/due_date/due_date_selection_view_model.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/tasks/models/reminders.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/ordinal_extension.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QDateTime>

#include <type_traits>

namespace quillane {

namespace {

QDateTime midnightOf(const zyn::LocalDate& date) { return date.toCoreLocal(); }

// Yearly rules are stored in months: 12 is each year and 24 every 2 years, while 18 remains a
// monthly rule.
bool isYearly(const MonthlyRepetition& rule) { return rule.every % 12 == 0; }

}  // namespace

// Only the first equal entry is marked, so duplicates in the list cannot show two selections.
std::vector<TaskRepetitionOption> selectRepetition(std::vector<TaskRepetitionOption> options,
                                                   const std::optional<TaskRepetition>& repetition) {
    std::optional<std::size_t> match;
    if (repetition) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].repetition == *repetition) {
                match = i;
                break;
            }
        }
    }
    // Runs without a match too, which clears marks the incoming options may already carry.
    for (std::size_t i = 0; i < options.size(); ++i) options[i].isSelected = match && *match == i;
    return options;
}

QString localizedRepetitionText(const DueDate& dueDate, const AppLocalizations& l10n) {
    if (!dueDate.repetition) return QStringLiteral("?");
    return std::visit(
        [&](const auto& rule) -> QString {
            using T = std::decay_t<decltype(rule)>;
            if constexpr (std::is_same_v<T, MonthlyRepetition>) {
                if (isYearly(rule)) return l10n.taskRepetitionYearly(int(rule.every / 12));
                return l10n.taskRepetitionMonthly(int(rule.every));
            } else if constexpr (std::is_same_v<T, WeeklyRepetition>) {
                return l10n.taskRepetitionWeekly(int(rule.every));
            } else if constexpr (std::is_same_v<T, DaysOfWeekRepetition>) {
                return l10n.taskRepetitionWeekdays();
            } else {
                return l10n.taskRepetitionDaily(int(rule.every));
            }
        },
        *dueDate.repetition);
}

std::optional<QString> localizedRepetitionHintText(const DueDate& dueDate, const AppLocalizations& l10n) {
    if (!dueDate.repetition) return std::nullopt;
    // Weekday and day of month in the hints come from the due's day, not from the fields inside
    // the rule.
    const zyn::LocalDate day = dueDate.asLocalDate();
    return std::visit(
        [&](const auto& rule) -> std::optional<QString> {
            using T = std::decay_t<decltype(rule)>;
            if constexpr (std::is_same_v<T, MonthlyRepetition>) {
                if (rule.every == 12) return l10n.taskRepetitionYearlyHint(midnightOf(day));
                return l10n.taskRepetitionMonthlyHint(OrdinalExtension::ordinalEn(day.day()));
            } else if constexpr (std::is_same_v<T, WeeklyRepetition>) {
                return l10n.taskRepetitionWeeklyHint(midnightOf(day));
            } else if constexpr (std::is_same_v<T, DaysOfWeekRepetition>) {
                return l10n.taskRepetitionWeekdaysHint();
            } else {
                return std::nullopt;
            }
        },
        *dueDate.repetition);
}

// The interval is kept and only the anchor is replaced: a rule for every 2 weeks on weekday 1, put
// on a Thursday due, becomes every 2 weeks on weekday 4. Daily and fixed-weekday rules have no
// anchor tied to the due.
TaskRepetition synchronizeWithDue(const TaskRepetition& repetition, const TaskDue& due) {
    const zyn::LocalDate day = due.asLocalDate();
    if (const auto* monthly = std::get_if<MonthlyRepetition>(&repetition)) return MonthlyRepetition{monthly->every, day.day()};
    if (const auto* weekly = std::get_if<WeeklyRepetition>(&repetition)) return WeeklyRepetition{weekly->every, day.weekday()};
    return repetition;
}

// The time is taken as local wall-clock time and converted to a UTC instant; localTimeOf is the
// way back.
TaskDue timedDueOn(const zyn::LocalDate& date, const TimeOfDay& time) {
    return TaskDue::dateWithTime(zyn::LocalDateTime(date.year(), date.month(), date.day(), time.hour, time.minute).toUtcDateTime());
}

std::optional<TimeOfDay> localTimeOf(const TaskDue& due) {
    const auto instant = due.getDueDateWithTime();
    if (!instant) return std::nullopt;
    const zyn::LocalDateTime local = instant->toLocalDateTime();
    return TimeOfDay{local.hour(), local.minute()};
}

void DueDateSelectionViewModel::initialize(std::optional<DueDate> dueDate, DueDateCallback onDueDateChanged,
                                           ReminderCallback onReminderChanged, std::optional<ReminderOffset> reminderOffset) {
    // Checked before any member is assigned, so a rejected second call leaves the current values
    // and callbacks as they were.
    if (initialized_)
        throw kit::StateError(QStringLiteral("DueDateSelectionViewModel was already initialized"));
    initialized_ = true;
    dueDate_ = std::move(dueDate);
    reminderOffset_ = reminderOffset;
    onDueDateChanged_ = std::move(onDueDateChanged);
    onReminderChanged_ = std::move(onReminderChanged);
}

// Compares with the clock's day at the moment of the call, so the answer can change at midnight
// without any notification.
bool DueDateSelectionViewModel::todayIsSelected() const { return dueDate_ && dueDate_->asLocalDate() == zyn::LocalDate::today(); }

bool DueDateSelectionViewModel::tomorrowIsSelected() const {
    return dueDate_ && dueDate_->asLocalDate() == zyn::LocalDate::tomorrow();
}

bool DueDateSelectionViewModel::nextWeekIsSelected() const {
    return dueDate_ && dueDate_->asLocalDate() == nextWeekOf(zyn::LocalDate::today());
}

void DueDateSelectionViewModel::onTodaySelected() {
    if (todayIsSelected()) return clearDueDate();
    onDateSelected(zyn::LocalDate::today());
}

void DueDateSelectionViewModel::onTomorrowSelected() {
    if (tomorrowIsSelected()) return clearDueDate();
    onDateSelected(zyn::LocalDate::tomorrow());
}

void DueDateSelectionViewModel::onNextWeekSelected() {
    if (nextWeekIsSelected()) return clearDueDate();
    onDateSelected(nextWeekOf(zyn::LocalDate::today()));
}

void DueDateSelectionViewModel::onDateSelected(const zyn::LocalDate& date) {
    const std::optional<TaskDue> due = currentDue();
    // The time is read as local hour and minute and rebuilt on the new date instead of shifting
    // the instant by whole days. A due at 14:30 therefore stays at 14:30 even if the UTC offset
    // differs between the two days.
    const std::optional<TimeOfDay> time = due ? localTimeOf(*due) : std::nullopt;
    maybeChangeDueDate(time ? timedDueOn(date, *time) : TaskDue::date(date), currentRepetition());
}

void DueDateSelectionViewModel::onTimeSelected(const TimeOfDay& time) {
    const zyn::LocalDate date = dueDate_ ? dueDate_->asLocalDate() : zyn::LocalDate::today();
    maybeChangeDueDate(timedDueOn(date, time), currentRepetition());
}

void DueDateSelectionViewModel::onTimeCleared() {
    if (!dueDate_) return;
    // The day is the local one, which can differ from the UTC day of the stored instant.
    maybeChangeDueDate(TaskDue::date(dueDate_->asLocalDate()), currentRepetition());
}

void DueDateSelectionViewModel::onRepetitionSelected(const TaskRepetition& repetition) {
    const std::optional<TaskDue> due = currentDue();
    maybeChangeDueDate(due ? *due : TaskDue::date(zyn::LocalDate::today()), repetition);
}

void DueDateSelectionViewModel::clearRepetition() { maybeChangeDueDate(currentDue(), std::nullopt); }

void DueDateSelectionViewModel::onReminderCleared() { maybeChangeReminder(std::nullopt); }

// The opener hears of the two removals separately, the due first. Either step drops out by itself
// when its value is already absent.
void DueDateSelectionViewModel::clearDueDate() {
    maybeChangeDueDate(std::nullopt, std::nullopt);
    maybeChangeReminder(std::nullopt);
}

void DueDateSelectionViewModel::maybeChangeDueDate(const std::optional<TaskDue>& due, std::optional<TaskRepetition> repetition) {
    // Must come before the comparison below. With a weekly rule on a Thursday due, choosing weekly
    // with weekday 1 is first turned into weekday 4, so it counts as no change and nobody is told.
    if (due && repetition) repetition = synchronizeWithDue(*repetition, *due);
    std::optional<DueDate> next = DueDate::fromDueAndRepetition(due, repetition);
    if (next == dueDate_) return;
    // Stored before anyone is told, so listeners and the callback that read dueDate() get the new
    // value.
    dueDate_ = next;
    notifyListeners();
    if (onDueDateChanged_) onDueDateChanged_(next);
    // A timed due without a reminder gets one at the due time itself. This applies to each change
    // that leaves such a due, not just the one that first adds a time. It comes after the due
    // callback, so the opener knows the due before its reminder.
    if (!reminderOffset_ && next && !next->due.isDate()) maybeChangeReminder(ReminderOffset{ReminderOffsetType::minute, 0});
}

void DueDateSelectionViewModel::maybeChangeReminder(const std::optional<ReminderOffset>& offset) {
    // Lets callers pass any offset, even the current one or none, without checking first.
    if (offset == reminderOffset_) return;
    reminderOffset_ = offset;
    notifyListeners();
    if (onReminderChanged_) onReminderChanged_(offset);
}

std::optional<TaskDue> DueDateSelectionViewModel::currentDue() const {
    if (!dueDate_) return std::nullopt;
    return dueDate_->due;
}

std::optional<TaskRepetition> DueDateSelectionViewModel::currentRepetition() const {
    if (!dueDate_) return std::nullopt;
    return dueDate_->repetition;
}

// With Monday as 1 and Sunday as 7, the step is 7 days from a Monday, 4 from a Thursday and 1 from
// a Sunday; it is never 0.
zyn::LocalDate DueDateSelectionViewModel::nextWeekOf(const zyn::LocalDate& today) { return today.addDays(8 - today.weekday()); }

std::vector<TaskRepetitionOption> DueDateSelectionViewModel::createTaskRepetitionOptions(const AppLocalizations& l10n) const {
    const zyn::LocalDate base = dueDate_ ? dueDate_->asLocalDate() : zyn::LocalDate::today();
    const QDateTime baseTime = midnightOf(base);
    const QString weekdayHint = l10n.taskRepetitionWeeklyHint(baseTime);
    // The rules are anchored to the base day because selectRepetition compares whole rules. For a
    // Thursday the 15th the weekly entries carry weekday 4 and the monthly and yearly ones day 15,
    // the same values synchronizeWithDue puts into the current rule. A custom rule such as every 3
    // weeks equals none of them, so no entry is marked.
    std::vector<TaskRepetitionOption> options{
        {DailyRepetition{1}, false, l10n.taskRepetitionDaily(1), std::nullopt},
        {WeeklyRepetition{1, base.weekday()}, false, l10n.taskRepetitionWeekly(1), weekdayHint},
        {WeeklyRepetition{2, base.weekday()}, false, l10n.taskRepetitionWeekly(2), weekdayHint},
        {DaysOfWeekRepetition{{1, 2, 3, 4, 5}}, false, l10n.taskRepetitionWeekdays(), l10n.taskRepetitionWeekdaysHint()},
        {MonthlyRepetition{1, base.day()}, false, l10n.taskRepetitionMonthly(1),
         l10n.taskRepetitionMonthlyHint(OrdinalExtension::ordinalEn(base.day()))},
        {MonthlyRepetition{12, base.day()}, false, l10n.taskRepetitionYearly(1), l10n.taskRepetitionYearlyHint(baseTime)},
    };
    return selectRepetition(std::move(options), currentRepetition());
}

QString reminderOffsetLabel(const std::optional<ReminderOffset>& offset, const std::optional<DueDate>& dueDate,
                            const AppLocalizations& l10n) {
    if (!offset) return l10n.dueDateOptionReminder();
    // Zero means the due time in whichever unit it is stored, so it is handled before the unit is
    // looked at.
    if (offset->value == 0) return l10n.remindersWhenTaskIsDueLong();
    if (offset->value < 0) {
        // The texts count upwards, so an offset of -2 hours is passed on as 2.
        const int count = int(-offset->value);
        switch (offset->type) {
        case ReminderOffsetType::minute: return l10n.remindersMinsBeforeLong(count);
        case ReminderOffsetType::hour: return l10n.remindersHoursBeforeLong(count);
        case ReminderOffsetType::day: return l10n.remindersDaysBeforeLong(count);
        case ReminderOffsetType::week: return l10n.remindersWeeksBeforeLong(count);
        }
    }
    // Only offsets after the due are left here, and they need a date to be placed on.
    if (!dueDate) return l10n.dueDateOptionReminder();
    const zyn::LocalDateTime base = dueDate->due.isDate()
                                        ? zyn::LocalDateTime(dueDate->asLocalDate().year(), dueDate->asLocalDate().month(),
                                                             dueDate->asLocalDate().day(), 9)
                                        : dueDate->getDueDateWithTime()->toLocalDateTime();
    // A date-only due counts from 09:00, so +180 minutes gives 12:00 on the same day and reads as
    // due that day. For a due at 18:00, +420 minutes gives 01:00 of the next day and falls back to
    // the general label.
    const zyn::LocalDateTime fires = base.add(offset->asDuration());
    return fires.isSameDayAs(base) ? l10n.remindersWhenTaskIsDueLong() : l10n.dueDateOptionReminder();
}

std::optional<QString> reminderOffsetHint(const std::optional<ReminderOffset>& offset, const std::optional<DueDate>& dueDate,
                                          bool use24HourFormat) {
    if (!offset || !dueDate || !dueDate->due.isDate()) return std::nullopt;
    if (offset->value == 0) return TaskDueFormatter::timeOfDayString(reminders::defaultDueTime(dueDate), use24HourFormat);
    const zyn::LocalDate day = dueDate->asLocalDate();
    // This 09:00 has to match the base predefinedReminders counts from; otherwise the offset of
    // +180 made for its 12:00 entry would show another time here.
    const zyn::LocalDateTime fires = zyn::LocalDateTime(day.year(), day.month(), day.day(), 9).add(offset->asDuration());
    // Only later days are left without a hint: +900 minutes reaches 00:00 of the next day and
    // gives none. An earlier day still shows its time, so -1440 minutes gives 09:00 when no clock
    // change lies between.
    if (offset->value > 0 && fires.toLocalDate() != day) return std::nullopt;
    return TaskDueFormatter::timeOfDayString(TimeOfDay{fires.hour(), fires.minute()}, use24HourFormat);
}

}  // namespace quillane
