/*
 * Sends one subtask-removed event naming both tasks; the local removal flag only travels in it and
 * is not acted on here.
 */
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"

namespace quillane {

QCoro::Task<> RemoveSubtaskFromTaskUseCase::call(QString taskId, QString subtaskId, bool removeRelationLocally) const {
    return syncEngine_->sendEvent(TaskEvent::subtaskRemoved({.id = taskId, .subtaskId = subtaskId, .removeRelationLocally = removeRelationLocally}));
}

}  // namespace quillane
