/*
 * Works out what the time, reminder and repetition views offer and what each input makes pending,
 * without touching a widget. Predefined reminders are signed minutes from a base, which is 09:00
 * of the day for a date-only due and the due's own local time otherwise. The two custom editors
 * keep a count and a unit, and an accepted input is answered with a complete offset or rule made
 * from both. In the repetition editor the stored rule and its count and frequency are two views of
 * one choice: build() goes one way, deriveFields() the other.
 */
#include "ui/quillane/ui/popovers/due_date/due_date_popover_choices.h"

#include "ui/quillane/business_logic/tasks/models/reminders.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_utils/local_date.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <algorithm>
#include <chrono>

namespace quillane {

namespace {

zyn::LocalDateTime at(const zyn::LocalDate& day, int hour) { return zyn::LocalDateTime(day.year(), day.month(), day.day(), hour); }

// Signed: the result is negative when `to` is the earlier time, which is how a reminder before the
// due is encoded.
std::int64_t minutesBetween(const zyn::LocalDateTime& from, const zyn::LocalDateTime& to) {
    return std::chrono::duration_cast<std::chrono::minutes>(to.difference(from)).count();
}

QString clock(int hour, bool use24HourFormat) { return TaskDueFormatter::timeOfDayString(TimeOfDay{hour, 0}, use24HourFormat); }

// Blanks around the number are ignored. Empty text, other characters or a value too large for 64
// bits give nullopt; zero and negative numbers pass, so each caller sets its own lower limit.
std::optional<std::int64_t> wholeNumber(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

std::vector<PredefinedReminder> predefinedReminders(const DueDate& dueDate, bool use24HourFormat, const AppLocalizations& l10n) {
    const QString onDueDate = l10n.remindersOnDueDate();
    const QString nine = clock(9, use24HourFormat);
    std::vector<PredefinedReminder> entries;
    const auto entry = [&](std::int64_t minutes, QString label, std::optional<QString> hint) {
        entries.push_back({ReminderOffset::fromMinutes(minutes), std::move(label), std::move(hint)});
    };
    if (dueDate.due.isDate()) {
        const zyn::LocalDate day = dueDate.asLocalDate();
        const zyn::LocalDateTime base = at(day, 9);
        entry(0, nine, onDueDate);
        // From the 09:00 base, 12:00 is +180, 18:00 is +540 and 09:00 of the day before is -1440,
        // as long as no clock change lies between.
        entry(minutesBetween(base, at(day, 12)), clock(12, use24HourFormat), onDueDate);
        entry(minutesBetween(base, at(day, 18)), clock(18, use24HourFormat), onDueDate);
        entry(minutesBetween(base, at(day.addDays(-1), 9)), l10n.remindersDaysBefore(1), nine);
        entry(minutesBetween(base, at(day.addDays(-7), 9)), l10n.remindersWeeksBefore(1), nine);
        return entries;
    }
    // The dereference relies on the return above: only a due with a time gets here.
    const zyn::LocalDateTime t = dueDate.getDueDateWithTime()->toLocalDateTime();
    const zyn::LocalDate day = t.toLocalDate();
    entry(0, l10n.remindersWhenTaskIsDue(), std::nullopt);
    entry(-5, l10n.remindersMinsBefore(5), std::nullopt);
    // Aims at 09:00 of the previous day, not at 24 hours earlier: a due at 14:30 gives -1770.
    entry(minutesBetween(t, at(day.addDays(-1), 9)), l10n.remindersDaysBefore(1), nine);
    // These three can fall on either side of the due. For 14:30 they are -330, -150 and +210; for
    // a due at exactly 09:00 the first is 0, the same offset as the "when task is due" entry.
    entry(minutesBetween(t, at(day, 9)), nine, onDueDate);
    entry(minutesBetween(t, at(day, 12)), clock(12, use24HourFormat), onDueDate);
    entry(minutesBetween(t, at(day, 18)), clock(18, use24HourFormat), onDueDate);
    return entries;
}

std::vector<ReminderOffsetType> customReminderUnits(const DueDate& dueDate) {
    if (dueDate.due.isDate()) return {ReminderOffsetType::day, ReminderOffsetType::week};
    return {ReminderOffsetType::minute, ReminderOffsetType::hour, ReminderOffsetType::day, ReminderOffsetType::week};
}

// `units` must not be empty, because front() supplies the starting unit. Without a given offset
// the editor starts at 1 of that unit.
CustomReminderOffset::CustomReminderOffset(std::vector<ReminderOffsetType> units, const std::optional<ReminderOffset>& given)
    : units_(std::move(units)), unit_(units_.front()) {
    if (!given) return;
    // The editor counts backwards from the due, so an offset of -3 shows as 3; offset() turns the
    // sign back.
    count_ = -given->value;
    if (std::find(units_.begin(), units_.end(), given->type) != units_.end()) unit_ = given->type;
}

// An unchanged count is also answered with nullopt, so a caller sees an offset only when there is
// something new.
std::optional<ReminderOffset> CustomReminderOffset::countTyped(const QString& text) {
    const std::optional<std::int64_t> number = wholeNumber(text);
    if (!number || *number == count_) return std::nullopt;
    count_ = *number;
    return offset();
}

ReminderOffset CustomReminderOffset::unitChosen(ReminderOffsetType unit) {
    unit_ = unit;
    return offset();
}

QString CustomReminderOffset::unitLabel(const AppLocalizations& l10n) const {
    const int count = int(count_);
    switch (unit_) {
    case ReminderOffsetType::minute: return l10n.remindersMinsBeforeLabel(count);
    case ReminderOffsetType::hour: return l10n.remindersHoursBeforeLabel(count);
    case ReminderOffsetType::day: return l10n.remindersDaysBeforeLabel(count);
    case ReminderOffsetType::week: return l10n.remindersWeeksBeforeLabel(count);
    }
    return {};
}

QString CustomReminderOffset::unitName(ReminderOffsetType unit, std::int64_t count, const AppLocalizations& l10n) {
    switch (unit) {
    case ReminderOffsetType::minute: return l10n.minute(double(count));
    case ReminderOffsetType::hour: return l10n.hour(double(count));
    case ReminderOffsetType::day: return l10n.day(double(count));
    case ReminderOffsetType::week: return l10n.week(int(count));
    }
    return {};
}

CustomTaskRepetition::CustomTaskRepetition(const std::optional<TaskRepetition>& given)
    : selected_(given ? *given : TaskRepetition(WeeklyRepetition{1, 1})) {
    deriveFields();
}

// Reads count and frequency back out of selected_. There is no yearly rule type: 24 months become
// every 2 years, while 18 months stay monthly.
void CustomTaskRepetition::deriveFields() {
    if (const auto* monthly = std::get_if<MonthlyRepetition>(&selected_)) {
        const bool yearly = monthly->every % 12 == 0;
        every_ = yearly ? monthly->every / 12 : monthly->every;
        frequency_ = yearly ? RepetitionFrequency::yearly : RepetitionFrequency::monthly;
    } else if (const auto* weekly = std::get_if<WeeklyRepetition>(&selected_)) {
        every_ = weekly->every;
        frequency_ = RepetitionFrequency::weekly;
    } else if (const auto* daily = std::get_if<DailyRepetition>(&selected_)) {
        every_ = daily->every;
        frequency_ = RepetitionFrequency::daily;
    } else {
        // A rule made of fixed weekdays has no count, so the fields fall back to weekly 1 while
        // selected_ keeps the real rule until an edit rebuilds it.
        every_ = 1;
        frequency_ = RepetitionFrequency::weekly;
    }
}

TaskRepetition CustomTaskRepetition::build() const {
    switch (frequency_) {
    case RepetitionFrequency::daily: return DailyRepetition{every_};
    case RepetitionFrequency::weekly: return WeeklyRepetition{every_, 1};
    case RepetitionFrequency::monthly: return MonthlyRepetition{every_, 1};
    case RepetitionFrequency::yearly: return MonthlyRepetition{every_ * 12, 1};
    }
    return WeeklyRepetition{every_, 1};
}

std::optional<TaskRepetition> CustomTaskRepetition::countTyped(const QString& text) {
    const std::optional<std::int64_t> number = wholeNumber(text);
    if (!number || *number < 1) return std::nullopt;
    every_ = *number;
    selected_ = build();
    return selected_;
}

// The count carries over, so every 3 weeks becomes every 3 months. The fields are not derived
// again here: 12 with monthly stays 12 months in the editor, although deriveFields() would read
// that rule as 1 year.
TaskRepetition CustomTaskRepetition::frequencyChosen(RepetitionFrequency frequency) {
    frequency_ = frequency;
    selected_ = build();
    return selected_;
}

bool CustomTaskRepetition::take(const std::optional<TaskRepetition>& given) {
    const TaskRepetition next = given ? *given : TaskRepetition(WeeklyRepetition{1, 1});
    // Besides sparing a refresh, this keeps an equal rule coming back from outside from reaching
    // deriveFields() and turning 12 months into 1 year under the user's hands.
    if (next == selected_) return false;
    selected_ = next;
    deriveFields();
    return true;
}

QString CustomTaskRepetition::frequencyName(RepetitionFrequency frequency, std::int64_t every, const AppLocalizations& l10n) {
    const int n = int(every);
    switch (frequency) {
    case RepetitionFrequency::daily: return l10n.taskRepetitionCustomOptionDaily(n);
    case RepetitionFrequency::weekly: return l10n.taskRepetitionCustomOptionWeekly(n);
    case RepetitionFrequency::monthly: return l10n.taskRepetitionCustomOptionMonthly(n);
    case RepetitionFrequency::yearly: return l10n.taskRepetitionCustomOptionYearly(n);
    }
    return {};
}

DueTimeSelection::DueTimeSelection(const std::optional<DueDate>& dueDate)
    : times_(TimePickerUtils::generatePredefinedTimes()), selected_(reminders::defaultDueTime(dueDate)) {
    if (dueDate && !dueDate->due.isDate()) {
        const zyn::LocalDateTime local = dueDate->getDueDateWithTime()->toLocalDateTime();
        // This time need not be one of times_; 14:10, for example, is kept as it is.
        selected_ = TimeOfDay{local.hour(), local.minute()};
    }
}

// Moves only the highlight. A typed time stays in place and still wins in chosen(). False means
// the highlighted time is not in the list, which also covers an empty list before front() is used.
bool DueTimeSelection::selectNext() {
    const auto it = std::find(times_.begin(), times_.end(), selected_);
    if (it == times_.end()) return false;
    selected_ = std::next(it) == times_.end() ? times_.front() : *std::next(it);
    return true;
}

bool DueTimeSelection::selectPrevious() {
    const auto it = std::find(times_.begin(), times_.end(), selected_);
    if (it == times_.end()) return false;
    selected_ = it == times_.begin() ? times_.back() : *std::prev(it);
    return true;
}

void DueTimeSelection::tapped(const TimeOfDay& time) {
    selected_ = time;
    // chosen() prefers the typed time, so without this reset the tap would have no effect on it.
    typed_.reset();
}

std::size_t DueTimeSelection::focusIndex() const { return TimePickerUtils::indexOfClosestTime(chosen(), times_); }

}  // namespace quillane
