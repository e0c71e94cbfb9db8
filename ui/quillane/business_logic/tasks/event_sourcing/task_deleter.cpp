/*
 * Awaits each removal in turn and runs the base class's step last, so it is reached only when the
 * others succeed.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/task_deleter.h"

namespace quillane {

QCoro::Task<> TaskDeleter::deletePermanently(QString uuid) {
    co_await tasks_->deleteTask(uuid);
    co_await documents_->deleteByIdentifier(DocumentIdentifier::task(uuid));
    co_await updates_->deletePermanentlyByTaskId(uuid);
    co_await ResourceDeleter::deletePermanently(uuid);
}

}  // namespace quillane
