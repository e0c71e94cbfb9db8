/*
 * Runs a task inside a coroutine that owns itself, catches what the task throws and passes it to
 * an error hook. The hook is settled before that coroutine starts, from the argument or from a
 * thread-local pointer that ErrorHookScope swaps in and out. Hooks run through callHook(), which
 * lets nothing escape.
 */
#include "kit/async/detached.h"

#include "kit/async/exception.h"

#include <QtGlobal>

#include <coroutine>

namespace kit {
namespace {

// Points into the innermost live ErrorHookScope, so scopes must end in reverse order of creation,
// on the thread that made them.
thread_local const ErrorHook* tCurrentHook = nullptr;

void logError(std::exception_ptr error) {
    qCritical("Uncaught error in a detached task: %s", qUtf8Printable(describeException(error)));
}

void callHook(const ErrorHook& hook, std::exception_ptr error) noexcept {
    try {
        if (hook) {
            hook(std::move(error));
        } else {
            logError(std::move(error));
        }
    } catch (...) {
        // A failing hook has nowhere left to report to.
    }
}

// A coroutine nobody owns or awaits: it starts at once and frees its frame when it ends.
struct FireAndForget {
    struct promise_type {
        FireAndForget get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {}
    };
};

// Both parameters are taken by value: the coroutine frame must own them, since the caller goes on
// at the first suspension.
FireAndForget runDetached(QCoro::Task<> task, ErrorHook hook) {
    std::exception_ptr error;
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) callHook(hook, std::move(error));
}

}  // namespace

void startDetached(QCoro::Task<> task, ErrorHook errorHook) {
    runDetached(std::move(task), errorHook ? std::move(errorHook) : currentErrorHook());
}

ErrorHook currentErrorHook() {
    // An empty hook in the innermost scope falls back to logging, not to the outer scope's hook.
    if (tCurrentHook && *tCurrentHook) return *tCurrentHook;
    return logError;
}

void reportError(std::exception_ptr error) noexcept { callHook(currentErrorHook(), std::move(error)); }

ErrorHookScope::ErrorHookScope(ErrorHook hook) : hook_(std::move(hook)), previous_(tCurrentHook) {
    tCurrentHook = &hook_;
}

ErrorHookScope::~ErrorHookScope() { tCurrentHook = previous_; }

}  // namespace kit
