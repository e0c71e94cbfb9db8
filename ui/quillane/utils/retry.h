#pragma once

#include "kit/async/clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>

namespace quillane {

// The one retry routine: runs an action up to `maxAttempts` times while `retryIf` accepts its
// failure, waiting after the n-th failure delayFactor × 2^n, multiplied by a random factor in
// [1 − randomizationFactor, 1 + randomizationFactor] and capped at maxDelay. The waits run on the
// context's timers and the draws come from its random source, so a fake clock drives them.
struct RetryOptions {
    std::chrono::milliseconds delayFactor{200};
    double randomizationFactor = 0.25;
    std::chrono::milliseconds maxDelay{30000};
    int maxAttempts = 8;

    // The wait after the attempt-th failure (attempt counts from 1).
    kit::Micros delayAfter(int attempt) const;
};

using RetryIf = std::function<bool(const std::exception_ptr&)>;
using OnRetry = std::function<void(const std::exception_ptr&)>;

// Waits `delay` on the context's timers.
QCoro::Task<> waitOnTimers(kit::Micros delay);

// The action's result, or the failure that was not retried (or that of the last attempt).
// `onRetry` hears each failure that is retried, before its wait.
template <class T>
QCoro::Task<T> retry(std::function<QCoro::Task<T>()> action, RetryOptions options, RetryIf retryIf, OnRetry onRetry = {}) {
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await action();
                co_return;
            } else {
                co_return co_await action();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= options.maxAttempts || (retryIf && !retryIf(failure))) std::rethrow_exception(failure);
        if (onRetry) onRetry(failure);
        const kit::Micros wait = options.delayAfter(attempt);
        co_await waitOnTimers(wait);
    }
}

}  // namespace quillane
