#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class TasksRepository;
class TrackEventUseCase;

// Sets a task's reminder; none clears it.
class ChangeTaskReminderUseCase {
public:
    explicit ChangeTaskReminderUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine) : syncEngine_(std::move(syncEngine)) {}
    QCoro::Task<> call(QString taskId, std::optional<ReminderOffset> reminderOffset) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
};

// Sets (none: clears) a task's due and repetition; a changed repetition is tracked, and a timed
// due on a task without a reminder gets one at the due time.
class ChangeTaskDueDateUseCase {
public:
    ChangeTaskDueDateUseCase(std::shared_ptr<TasksRepository> tasks, std::shared_ptr<SyncEngine<TaskEvent>> syncEngine,
                             std::shared_ptr<TrackEventUseCase> trackEvent, std::shared_ptr<ChangeTaskReminderUseCase> changeReminder);
    QCoro::Task<> call(QString taskId, std::optional<DueDate> dueDate) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
    std::shared_ptr<TrackEventUseCase> trackEvent_;
    std::shared_ptr<ChangeTaskReminderUseCase> changeReminder_;
};

}  // namespace quillane
