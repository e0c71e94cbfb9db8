/*
 * Sends one subscribed event for the task, returning the engine's task directly.
 */
#include "ui/quillane/business_logic/tasks/use_cases/subscribe_to_task_use_case.h"

namespace quillane {

QCoro::Task<> SubscribeToTaskUseCase::call(QString taskId) const {
    return syncEngine_->sendEvent(TaskEvent::subscribed({.id = taskId}));
}

}  // namespace quillane
