/*
 * Sends one label-removed event for the task and returns the engine's task directly.
 */
#include "ui/quillane/business_logic/tasks/use_cases/remove_label_from_task_use_case.h"

namespace quillane {

QCoro::Task<> RemoveLabelFromTaskUseCase::call(QString taskId, QString label) const {
    return syncEngine_->sendEvent(TaskEvent::labelRemoved({.id = taskId, .label = label}));
}

}  // namespace quillane
