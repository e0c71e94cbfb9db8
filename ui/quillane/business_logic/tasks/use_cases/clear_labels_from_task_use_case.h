/*
 * Declares the use case that empties a task's labels by way of the sync engine.
 */
#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// Removes every label of a task.
class ClearLabelsFromTaskUseCase {
public:
    explicit ClearLabelsFromTaskUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine) : syncEngine_(std::move(syncEngine)) {}
    QCoro::Task<> call(QString taskId) const;

private:
    // Shared ownership keeps the engine alive for as long as this use case exists.
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
};

}  // namespace quillane
