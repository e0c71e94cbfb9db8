/*
 * Sends one labels-cleared event for the task and returns the engine's task directly.
 */
#include "ui/quillane/business_logic/tasks/use_cases/clear_labels_from_task_use_case.h"

namespace quillane {

QCoro::Task<> ClearLabelsFromTaskUseCase::call(QString taskId) const {
    return syncEngine_->sendEvent(TaskEvent::labelsCleared({.id = taskId}));
}

}  // namespace quillane
