#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// Detaches a subtask from its parent task; the local link goes only with removeRelationLocally.
class RemoveSubtaskFromTaskUseCase {
public:
    explicit RemoveSubtaskFromTaskUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine) : syncEngine_(std::move(syncEngine)) {}
    QCoro::Task<> call(QString taskId, QString subtaskId, bool removeRelationLocally = true) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
};

}  // namespace quillane
