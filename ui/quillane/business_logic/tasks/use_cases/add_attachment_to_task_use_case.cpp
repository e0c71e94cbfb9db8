/*
 * Turns the two ids into an attachment event and returns the engine's synchronous send as its
 * task.
 */
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"

namespace quillane {

QCoro::Task<> AddAttachmentToTaskUseCase::call(QString taskId, QString attachmentId) const {
    return syncEngine_->sendSynchronousEvent(TaskEvent::attachmentAdded({.id = taskId, .attachmentId = attachmentId}));
}

}  // namespace quillane
