/*
 * Sends one attachment-removed event naming the task and the attachment, and returns the engine's
 * task directly.
 */
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"

namespace quillane {

QCoro::Task<> RemoveAttachmentFromTaskUseCase::call(QString taskId, QString attachmentId) const {
    return syncEngine_->sendEvent(TaskEvent::attachmentRemoved({.id = taskId, .attachmentId = attachmentId}));
}

}  // namespace quillane
