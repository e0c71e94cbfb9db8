#pragma once

#include "kit/async/exception.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kit {

// A one-shot result slot with a task that waits for it: the producer calls complete() or
// completeError() (later calls are ignored); the one consumer takes future() once (a second
// call throws StateError, as the result is moved out to the first). The waiting coroutine resumes
// synchronously inside complete(), on the producer's stack, as QCoro does for finished tasks.
template <class T>
class Completer {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Value> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        bool done = false;
        bool futureTaken = false;
    };

    // Holds a plain pointer: the waiting frame owns the state, and g++ 12 mishandles awaiter
    // temporaries that have non-trivial destructors.
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        void await_resume() const noexcept {}
    };

public:
    Completer() : state_(std::make_shared<State>()) {}

    bool isCompleted() const { return state_->done; }

    template <class... Args>
    void complete(Args&&... args) {
        if (state_->done) return;
        state_->value.emplace(std::forward<Args>(args)...);
        finish();
    }

    void completeError(std::exception_ptr error) {
        if (state_->done) return;
        state_->error = std::move(error);
        finish();
    }

    // Completes with the result of the call: the value it returns or the exception it throws.
    template <class F>
    void completeWith(F&& producer) noexcept {
        try {
            if constexpr (std::is_void_v<T>) {
                producer();
                complete();
            } else {
                complete(producer());
            }
        } catch (...) {
            completeError(std::current_exception());
        }
    }

    QCoro::Task<T> future() const {
        if (std::exchange(state_->futureTaken, true)) {
            throw StateError(QStringLiteral("The future of a completer can be taken only once"));
        }
        return wait(state_);
    }

    // The result of a completed completer, taken without waiting: the value (moved out) or the
    // rethrown error.
    T takeResult() { return take(*state_); }

private:
    static QCoro::Task<T> wait(std::shared_ptr<State> state) {
        co_await Awaiter{state.get()};
        co_return take(*state);
    }

    static T take(State& state) {
        if (state.error) std::rethrow_exception(state.error);
        if constexpr (!std::is_void_v<T>) return std::move(*state.value);
    }

    void finish() {
        state_->done = true;
        if (auto waiter = std::exchange(state_->waiter, nullptr)) waiter.resume();
    }

    std::shared_ptr<State> state_;
};

}  // namespace kit
