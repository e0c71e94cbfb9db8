#pragma once

// The pending choices of the due-date popover's time, reminder and repetition views, kept apart
// from their widgets: what each offers, and what a key, a tap or a typed text makes pending.

#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillane {

class AppLocalizations;

// ---- Reminder view

struct PredefinedReminder {
    ReminderOffset offset;
    QString label;
    std::optional<QString> hint;
};

// For a date-only due (counted from 09:00 of its day): 09:00, 12:00 and 18:00 "on due date",
// "1 day before" and "1 week before" at 09:00. For a timed due: "when task is due", "5 mins
// before", "1 day before" at 09:00, and 09:00, 12:00, 18:00 of its day. Offsets are the real
// minutes between the local times, so a daylight-saving change shows in them.
std::vector<PredefinedReminder> predefinedReminders(const DueDate& dueDate, bool use24HourFormat, const AppLocalizations& l10n);

// The units the custom reminder offers: minutes to weeks for a timed due, days and weeks else.
std::vector<ReminderOffsetType> customReminderUnits(const DueDate& dueDate);

// The custom reminder editor: a count before the due in one of the allowed units.
class CustomReminderOffset {
public:
    CustomReminderOffset(std::vector<ReminderOffsetType> units, const std::optional<ReminderOffset>& given);

    std::int64_t count() const { return count_; }
    ReminderOffsetType unit() const { return unit_; }
    const std::vector<ReminderOffsetType>& units() const { return units_; }
    // The offset the editor stands for (value −count).
    ReminderOffset offset() const { return {unit_, -count_}; }
    // A whole number changes the count and answers the new offset; other text changes nothing.
    std::optional<ReminderOffset> countTyped(const QString& text);
    ReminderOffset unitChosen(ReminderOffsetType unit);
    // "Days before" and the like, for the count.
    QString unitLabel(const AppLocalizations& l10n) const;
    static QString unitName(ReminderOffsetType unit, std::int64_t count, const AppLocalizations& l10n);

private:
    std::vector<ReminderOffsetType> units_;
    ReminderOffsetType unit_;
    std::int64_t count_ = 1;
};

// ---- Repetition view

enum class RepetitionFrequency { daily, weekly, monthly, yearly };

// The custom repetition editor: every n days, weeks, months or years. The rules it builds carry
// weekday 1 or day 1; the view model puts the due's in when the rule is applied.
class CustomTaskRepetition {
public:
    explicit CustomTaskRepetition(const std::optional<TaskRepetition>& given);

    std::int64_t every() const { return every_; }
    RepetitionFrequency frequency() const { return frequency_; }
    const TaskRepetition& selected() const { return selected_; }
    TaskRepetition build() const;
    // A whole number of at least 1 changes the count and answers the new rule. Other text, 0 and
    // negative counts change nothing: a rule must advance by at least one unit.
    std::optional<TaskRepetition> countTyped(const QString& text);
    TaskRepetition frequencyChosen(RepetitionFrequency frequency);
    // A rule given from outside; answers whether the fields changed (nothing is reported).
    bool take(const std::optional<TaskRepetition>& given);
    static QString frequencyName(RepetitionFrequency frequency, std::int64_t every, const AppLocalizations& l10n);

private:
    void deriveFields();

    TaskRepetition selected_;
    std::int64_t every_ = 1;
    RepetitionFrequency frequency_ = RepetitionFrequency::weekly;
};

// ---- Time view

// The time view's highlighted time among the 48 half hours, and the time typed over it.
class DueTimeSelection {
public:
    explicit DueTimeSelection(const std::optional<DueDate>& dueDate);

    const std::vector<TimeOfDay>& predefinedTimes() const { return times_; }
    const TimeOfDay& selected() const { return selected_; }
    const std::optional<TimeOfDay>& typed() const { return typed_; }
    // The typed time, else the highlighted one.
    TimeOfDay chosen() const { return typed_ ? *typed_ : selected_; }
    // Next and previous wrap around; a highlighted time between the half hours does not move.
    bool selectNext();
    bool selectPrevious();
    void setTyped(std::optional<TimeOfDay> typed) { typed_ = typed; }
    void tapped(const TimeOfDay& time);
    // The row the list centres: the typed time's, else the highlighted one's.
    std::size_t focusIndex() const;

private:
    std::vector<TimeOfDay> times_;
    TimeOfDay selected_;
    std::optional<TimeOfDay> typed_;
};

}  // namespace quillane
