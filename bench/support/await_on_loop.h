#pragma once

// A task of the program's own awaited from a benchmark's synchronous code.
#include "bench/support/event_loop_pump.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace bench {

// Runs `task` on this thread's event loop as pumpUntil does (never spinning, so that a server
// on the same core gets its turn) until it ends: its result, or its failure rethrown; a
// StateError when it has not ended within `timeoutMs`.
template <class T>
T awaitOnLoop(QCoro::Task<T> task, int timeoutMs) {
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    // Shared with the running task, which may outlive a call that gave up on it.
    struct Outcome {
        std::optional<Slot> result;
        std::exception_ptr error;
    };
    const auto outcome = std::make_shared<Outcome>();
    kit::startDetached([](QCoro::Task<T> running, std::shared_ptr<Outcome> ended) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
                ended->result = true;
            } else {
                ended->result = co_await std::move(running);
            }
        } catch (...) {
            ended->error = std::current_exception();
        }
    }(std::move(task), outcome));
    pumpUntil([&] { return outcome->result || outcome->error; }, timeoutMs);
    if (outcome->error) std::rethrow_exception(outcome->error);
    if (!outcome->result) throw kit::StateError(QStringLiteral("The task did not end in time"));
    if constexpr (!std::is_void_v<T>) return std::move(*outcome->result);
}

}  // namespace bench
