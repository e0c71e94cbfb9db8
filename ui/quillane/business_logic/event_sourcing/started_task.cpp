/*
 * Small non-template coroutines that give startedTask and similar callers a ready-made task.
 */
#include "ui/quillane/business_logic/event_sourcing/started_task.h"

namespace quillane::detail {

QCoro::Task<> failedTask(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Never reached, but it makes this function a coroutine, so the exception is stored in the
    // task instead of leaving the call.
    co_return;
}

QCoro::Task<> finishedTask() {
    co_return;
}

QCoro::Task<> keepingAlive([[maybe_unused]] std::shared_ptr<void> owner, QCoro::Task<> task) {
    co_await std::move(task);
}

}  // namespace quillane::detail
