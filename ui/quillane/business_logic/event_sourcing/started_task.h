#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <utility>

namespace quillane::detail {

// A task that has already failed with `error`.
QCoro::Task<> failedTask(std::exception_ptr error);
// A task that has already finished.
QCoro::Task<> finishedTask();
// Awaits `task` while holding `owner` (what a call's temporary kept alive across its await).
QCoro::Task<> keepingAlive(std::shared_ptr<void> owner, QCoro::Task<> task);

// What `start()` returns, or a task failed with what it threw. A template member that hands its
// work to a coroutine compiled once, instead of being a coroutine of its own in every instance,
// fails through its task as a coroutine would, never in the call itself.
template <class Start>
QCoro::Task<> startedTask(Start&& start) {
    try {
        return std::forward<Start>(start)();
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

}  // namespace quillane::detail
