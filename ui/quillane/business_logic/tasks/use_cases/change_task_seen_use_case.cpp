/*
 * Turns seen marks and new subtask links into task events, each awaited before the call goes on.
 */
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"

namespace quillane {

QCoro::Task<> ChangeTaskSeenUseCase::call(QString taskId, bool seen) const {
    if (!seen) co_return;
    auto event = TaskEvent::seen({.id = taskId});
    co_await syncEngine_->sendEvent(std::move(event));
}

QCoro::Task<> AddSubtaskIdsToTaskUseCase::call(QString taskId, QStringList subtaskIds) const {
    for (const auto& subtaskId : subtaskIds) {
        auto event = TaskEvent::subtaskAdded({.id = taskId, .subtaskId = subtaskId});
        // If a send throws, the ids before it are already sent and the later ones are not.
        co_await syncEngine_->sendEvent(std::move(event));
    }
}

}  // namespace quillane
