/*
 * Turns reminder and due date edits into task events for the sync engine. The due date path reads
 * the stored row first, sends the change, then uses the old row to decide on analytics and on a
 * default reminder, which goes out as a second event through the reminder use case.
 */
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/task_analytics_event.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {

QCoro::Task<> ChangeTaskReminderUseCase::call(QString taskId, std::optional<ReminderOffset> reminderOffset) const {
    TaskEvent::ReminderChanged changed;
    changed.id = std::move(taskId);
    changed.reminderOffset = reminderOffset;
    // Hands back the engine's task without awaiting it, so its completion or failure reaches the
    // caller directly.
    return syncEngine_->sendEvent(TaskEvent::reminderChanged(std::move(changed)));
}

ChangeTaskDueDateUseCase::ChangeTaskDueDateUseCase(std::shared_ptr<TasksRepository> tasks, std::shared_ptr<SyncEngine<TaskEvent>> syncEngine,
                                                   std::shared_ptr<TrackEventUseCase> trackEvent,
                                                   std::shared_ptr<ChangeTaskReminderUseCase> changeReminder)
    : tasks_(std::move(tasks)), syncEngine_(std::move(syncEngine)), trackEvent_(std::move(trackEvent)),
      changeReminder_(std::move(changeReminder)) {}

QCoro::Task<> ChangeTaskDueDateUseCase::call(QString taskId, std::optional<DueDate> dueDate) const {
    // Must come before the event is sent, since the checks below need the old repetition and
    // reminder. A missing row counts as having neither, and the change is still sent.
    const auto row = co_await tasks_->getTaskById(taskId);
    const std::optional<TaskRepetition> previous = row ? row->repetition : std::nullopt;
    const std::optional<TaskRepetition> repetition = dueDate ? dueDate->repetition : std::nullopt;
    TaskEvent::DueDateChanged changed;
    changed.id = taskId;
    changed.due = dueDate ? std::optional(dueDate->due) : std::nullopt;
    changed.repetition = repetition;
    auto event = TaskEvent::dueDateChanged(std::move(changed));
    co_await syncEngine_->sendEvent(std::move(event));
    // None to weekly is tracked as set, weekly to none as updated with scheme "none". The tracking
    // call is not awaited.
    if (previous != repetition) {
        auto tracked = previous ? TaskAnalyticsEvent::taskRepetitionUpdated(repetition, taskId)
                                : TaskAnalyticsEvent::taskRepetitionSet(repetition, taskId);
        startHeld(trackEvent_, std::move(tracked));
    }
    const bool hadReminder = row && row->reminderOffsetInMinutes;
    // A date-only due has no time to remind at. Otherwise zero minutes of offset puts the reminder
    // at the due time.
    if (!hadReminder && dueDate && !dueDate->due.isDate()) {
        const ReminderOffset atDueTime{ReminderOffsetType::minute, 0};
        co_await changeReminder_->call(taskId, atDueTime);
    }
}

}  // namespace quillane
