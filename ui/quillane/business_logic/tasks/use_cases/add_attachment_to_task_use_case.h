#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// Links an attachment to a task once the server accepted it (a synchronous send: CannotReachServerException or
// ServerRejectedEventException otherwise, and nothing linked).
class AddAttachmentToTaskUseCase {
public:
    explicit AddAttachmentToTaskUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine) : syncEngine_(std::move(syncEngine)) {}
    QCoro::Task<> call(QString taskId, QString attachmentId) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
};

}  // namespace quillane
