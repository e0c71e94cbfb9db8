#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// Marks a task seen; there is no way back, so false sends nothing.
class ChangeTaskSeenUseCase {
public:
    explicit ChangeTaskSeenUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine) : syncEngine_(std::move(syncEngine)) {}
    QCoro::Task<> call(QString taskId, bool seen) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
};

// Adds subtasks to a parent task, one event per id in order, each waited for.
class AddSubtaskIdsToTaskUseCase {
public:
    explicit AddSubtaskIdsToTaskUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine) : syncEngine_(std::move(syncEngine)) {}
    QCoro::Task<> call(QString taskId, QStringList subtaskIds) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
};

}  // namespace quillane
