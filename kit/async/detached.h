#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <type_traits>

namespace kit {

using ErrorHook = std::function<void(std::exception_ptr)>;

// Runs `task` to completion without anyone waiting for it. An exception the task ends with is
// handed to `errorHook`, or, when that is empty, to the error hook of the current context
// (taken now, at the call, not when the task ends). Nothing escapes into the event loop.
void startDetached(QCoro::Task<> task, ErrorHook errorHook = {});

namespace detail {
template <class T>
QCoro::Task<> discardResult(QCoro::Task<T> task) {
    co_await task;
}
}  // namespace detail

// The same for a task with a result, which is dropped.
template <class T>
    requires(!std::is_void_v<T>)
void startDetached(QCoro::Task<T> task, ErrorHook errorHook = {}) {
    startDetached(detail::discardResult(std::move(task)), std::move(errorHook));
}

// The error hook of the current context: the innermost ErrorHookScope on this thread, else a
// hook that writes the error to the Qt message log as a critical message.
ErrorHook currentErrorHook();

// Reports an error nobody else can handle to the current error hook. Never throws: an
// exception thrown by the hook itself is swallowed.
void reportError(std::exception_ptr error) noexcept;

// Replaces the current error hook for the lifetime of the scope (scopes nest).
class ErrorHookScope {
public:
    explicit ErrorHookScope(ErrorHook hook);
    ~ErrorHookScope();
    ErrorHookScope(const ErrorHookScope&) = delete;
    ErrorHookScope& operator=(const ErrorHookScope&) = delete;

private:
    ErrorHook hook_;
    const ErrorHook* previous_;
};

}  // namespace kit
