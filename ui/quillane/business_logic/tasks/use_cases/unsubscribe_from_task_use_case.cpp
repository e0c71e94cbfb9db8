/*
 * Unsubscribes from a task by sending an event through the sync engine.
 */
#include "ui/quillane/business_logic/tasks/use_cases/unsubscribe_from_task_use_case.h"

namespace quillane {

// Not itself a coroutine: the caller gets sendEvent's own task to await.
QCoro::Task<> UnsubscribeFromTaskUseCase::call(QString taskId) const {
    return syncEngine_->sendEvent(TaskEvent::unsubscribed({.id = taskId}));
}

}  // namespace quillane
