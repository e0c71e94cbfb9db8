/*
 * Declares the use case that takes a single label off a task by way of the sync engine.
 */
#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// Removes a label from a task.
class RemoveLabelFromTaskUseCase {
public:
    explicit RemoveLabelFromTaskUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine) : syncEngine_(std::move(syncEngine)) {}
    QCoro::Task<> call(QString taskId, QString label) const;

private:
    // Shared ownership keeps the engine alive while this use case exists.
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
};

}  // namespace quillane
