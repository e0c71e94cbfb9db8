#pragma once

// What the due-date popover edits for one task: the due with its repetition, and the reminder.
// Each change that alters a value is handed to the opener at once through its two callbacks;
// the popover has no result of its own when it closes.

#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/zyn_utils/change_notifier.h"
#include "ui/zyn_utils/local_date.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

class AppLocalizations;

// One of the repetition view's choices, its texts already in the catalogue's words.
struct TaskRepetitionOption {
    TaskRepetition repetition;
    bool isSelected = false;
    QString label;
    std::optional<QString> hint;
};

// Marks the first entry equal to `repetition` (none marks nothing) and unmarks the others.
std::vector<TaskRepetitionOption> selectRepetition(std::vector<TaskRepetitionOption> options,
                                                   const std::optional<TaskRepetition>& repetition);

// The repeat row's texts: "Daily", "Every 2 weeks", "Every weekday", "Yearly"; "?" without a
// repetition. The hint: "on Monday", "on the 3rd", "on Mar 3", "Monday to Friday", or none.
QString localizedRepetitionText(const DueDate& dueDate, const AppLocalizations& l10n);
std::optional<QString> localizedRepetitionHintText(const DueDate& dueDate, const AppLocalizations& l10n);

// A monthly rule takes the due's day of month, a weekly one its weekday; the others stay.
TaskRepetition synchronizeWithDue(const TaskRepetition& repetition, const TaskDue& due);

class DueDateSelectionViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using DueDateCallback = std::function<void(const std::optional<DueDate>&)>;
    using ReminderCallback = std::function<void(const std::optional<ReminderOffset>&)>;

    // Once per instance: a second call fails with StateError. Does not notify.
    void initialize(std::optional<DueDate> dueDate, DueDateCallback onDueDateChanged, ReminderCallback onReminderChanged,
                    std::optional<ReminderOffset> reminderOffset);

    const std::optional<DueDate>& dueDate() const { return dueDate_; }
    const std::optional<ReminderOffset>& reminderOffset() const { return reminderOffset_; }

    bool todayIsSelected() const;
    bool tomorrowIsSelected() const;
    bool nextWeekIsSelected() const;
    // A chosen suggestion that is already the due clears the due (and then the reminder).
    void onTodaySelected();
    void onTomorrowSelected();
    void onNextWeekSelected();
    // Moves the due to `date`, keeping a timed due's local hour and minute and the repetition.
    void onDateSelected(const zyn::LocalDate& date);
    // A time of day on the due's date, or on today without a due.
    void onTimeSelected(const TimeOfDay& time);
    // A timed due becomes its local day; the reminder stays.
    void onTimeCleared();
    // A missing due becomes today, without a time.
    void onRepetitionSelected(const TaskRepetition& repetition);
    void clearRepetition();
    void onReminderCleared();
    // The due with its repetition, then the reminder.
    void clearDueDate();
    void maybeChangeReminder(const std::optional<ReminderOffset>& offset);

    // The six choices for the due's day (today without a due), the current rule's marked.
    std::vector<TaskRepetitionOption> createTaskRepetitionOptions(const AppLocalizations& l10n) const;

    // The Monday after `today` (a week later on a Monday).
    static zyn::LocalDate nextWeekOf(const zyn::LocalDate& today);

private:
    void maybeChangeDueDate(const std::optional<TaskDue>& due, std::optional<TaskRepetition> repetition);
    std::optional<TaskDue> currentDue() const;
    std::optional<TaskRepetition> currentRepetition() const;

    bool initialized_ = false;
    std::optional<DueDate> dueDate_;
    std::optional<ReminderOffset> reminderOffset_;
    DueDateCallback onDueDateChanged_;
    ReminderCallback onReminderChanged_;
};

// A local day at a local time of day as a timed due (the offset of that day applies).
TaskDue timedDueOn(const zyn::LocalDate& date, const TimeOfDay& time);
// The local time of day of a timed due; none for a date-only due.
std::optional<TimeOfDay> localTimeOf(const TaskDue& due);

// The date view's reminder row: "Remind me", "When task is due", "2 Hours before"...
QString reminderOffsetLabel(const std::optional<ReminderOffset>& offset, const std::optional<DueDate>& dueDate,
                            const AppLocalizations& l10n);
// The time a date-only due's reminder fires at ("09:00"); none for a timed due or no reminder.
std::optional<QString> reminderOffsetHint(const std::optional<ReminderOffset>& offset, const std::optional<DueDate>& dueDate,
                                          bool use24HourFormat);

}  // namespace quillane
