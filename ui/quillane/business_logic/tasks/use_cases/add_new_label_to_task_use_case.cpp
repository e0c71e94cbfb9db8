/*
 * Wraps the task id and label in one event and returns the engine's ordinary send.
 */
#include "ui/quillane/business_logic/tasks/use_cases/add_new_label_to_task_use_case.h"

namespace quillane {

QCoro::Task<> AddNewLabelToTaskUseCase::call(QString taskId, QString label) const {
    return syncEngine_->sendEvent(TaskEvent::labelAdded({.id = taskId, .label = label}));
}

}  // namespace quillane
