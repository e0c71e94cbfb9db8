#pragma once

#include "kit/async/completer.h"

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace kit {

// Runs asynchronous actions one at a time, in the order protect() was called, on the calling
// thread's event loop. This orders actions that interleave at their awaits, not threads.
//
// When the mutex is free, protect() starts the action at once, in the caller's turn. Otherwise
// the action waits in a FIFO queue. When an action ends and the queue is not empty, one drain
// is posted as a zero-delay callback; it runs the queued actions one after another, including
// those queued while it runs, and frees the mutex when the queue is empty. An action's error is
// delivered only to its own caller; the queue goes on. Queued actions still run when the Mutex
// object is destroyed first. An action must not await protect() of its own mutex: it would wait
// for itself.
class Mutex {
public:
    Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    bool isLocked() const { return state_->locked; }

    template <class T>
    QCoro::Task<T> protect(std::function<QCoro::Task<T>()> action) {
        return protectIn<T>(state_, std::move(action));
    }

    // Accepts any callable returning a QCoro::Task, deducing T.
    template <class F, class Task = std::invoke_result_t<F&>>
        requires(!std::is_same_v<std::decay_t<F>, std::function<Task()>>)
    Task protect(F action) {
        return protect(std::function<Task()>(std::move(action)));
    }

private:
    struct State {
        bool locked = false;
        std::deque<std::function<QCoro::Task<>()>> queue;
    };

    template <class T>
    using Result = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    // How an action ended: with a result or with an exception.
    template <class T>
    struct Outcome {
        std::optional<Result<T>> result;
        std::exception_ptr error;

        T take() {
            if (error) std::rethrow_exception(error);
            if constexpr (!std::is_void_v<T>) return std::move(*result);
        }
    };

    template <class T>
    static QCoro::Task<Outcome<T>> settle(std::function<QCoro::Task<T>()> action) {
        Outcome<T> outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await action();
                outcome.result.emplace();
            } else {
                outcome.result.emplace(co_await action());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    }

    template <class T>
    static QCoro::Task<T> protectIn(std::shared_ptr<State> state, std::function<QCoro::Task<T>()> action) {
        if (state->locked) {
            Completer<T> completer;
            state->queue.push_back([action = std::move(action), completer]() mutable {
                return runQueued<T>(std::move(action), std::move(completer));
            });
            co_return co_await completer.future();
        }
        state->locked = true;
        Outcome<T> outcome = co_await settle<T>(std::move(action));
        release(state);
        co_return outcome.take();
    }

    template <class T>
    static QCoro::Task<> runQueued(std::function<QCoro::Task<T>()> action, Completer<T> completer) {
        Outcome<T> outcome = co_await settle<T>(std::move(action));
        completer.completeWith([&outcome] { return outcome.take(); });
    }

    // Called when the action started by protect() has ended: frees the mutex or posts the drain.
    static void release(const std::shared_ptr<State>& state);
    static QCoro::Task<> drain(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace kit
