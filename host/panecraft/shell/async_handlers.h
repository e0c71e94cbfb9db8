#pragma once

#include "host/panecraft/shell/message_manager.h"
#include "host/panecraft/shell/run_loop.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>

namespace panecraft {

class AsyncMethodCallError {
public:
    static AsyncMethodCallError shell_error(Error error) { return AsyncMethodCallError(std::move(error)); }
    static AsyncMethodCallError method_call_error(MethodCallError error) { return AsyncMethodCallError(std::move(error)); }

    const Error* as_shell_error() const { return std::get_if<Error>(&error_); }
    const MethodCallError* as_method_call_error() const { return std::get_if<MethodCallError>(&error_); }
    // "Panecraft Error: <text>" or "MethodCallError: <message> (<code>)" / "MethodCallError: <code>".
    std::string to_string() const;
    std::string debug() const;

private:
    explicit AsyncMethodCallError(std::variant<Error, MethodCallError> error) : error_(std::move(error)) {}
    std::variant<Error, MethodCallError> error_;
};

// Task results are wrapped in plain structs: a QCoro task of a std::expected trips over the
// standard library's generic comparison of expected values (g++ 12).
struct AsyncCallOutcome {
    std::expected<Value, AsyncMethodCallError> result;
};
struct MethodCallOutcome {
    MethodCallResult result;
};

// Calls methods of the UI program on one channel and waits for the answer.
class AsyncMethodInvoker {
public:
    AsyncMethodInvoker(std::string channel, Context context) : channel_(std::move(channel)), context_(std::move(context)) {}
    // Completes with the result, the error envelope, or the shell's error. An engine that answers
    // with zero bytes, or goes before answering, completes it with
    // Platform(SendMessageFailure) on the next run-loop pass.
    QCoro::Task<AsyncCallOutcome> call_method(EngineHandle engine, std::string method, Value arguments) const;

private:
    std::string channel_;
    Context context_;
};

// A handler whose answers are tasks on the main thread's run loop. It is held for reading for the
// whole of each outstanding call.
class AsyncMethodCallHandler {
public:
    virtual ~AsyncMethodCallHandler() = default;
    virtual QCoro::Task<MethodCallOutcome> on_method_call(MethodCall call, EngineHandle engine) const = 0;
    virtual void assign_invoker(AsyncMethodInvoker invoker) { invoker_.set(std::move(invoker)); }
    virtual void on_engine_destroyed(EngineHandle) const {}

protected:
    const AsyncMethodInvoker& invoker() const { return invoker_.get(); }

private:
    Late<AsyncMethodInvoker> invoker_;
};

namespace detail {
// Spawns the answering task of one call; drops the reply (an empty answer) when the context is gone.
void spawn_async_answer(const Context& context, std::function<QCoro::Task<MethodCallOutcome>()> answer,
                        MethodCallReply reply);
}  // namespace detail

template <typename T>
class RegisteredAsyncMethodCallHandler {
public:
    static RegisteredAsyncMethodCallHandler new_(const ContextRef& context, std::string name, T handler) {
        return new_ref(context, std::move(name), std::make_shared<RefCell<T>>(std::move(handler)));
    }
    static RegisteredAsyncMethodCallHandler new_ref(const ContextRef& context, std::string name, SharedHandler<T> handler) {
        RegisteredAsyncMethodCallHandler out(context.weak(), name, handler);
        std::weak_ptr<RefCell<T>> weak = handler;
        handler->borrow_mut()->assign_invoker(AsyncMethodInvoker(name, context.weak()));
        out.notification_ = detail::register_handler(
            context, name,
            [weak](EngineHandle engine) {
                if (auto h = weak.lock()) h->borrow()->on_engine_destroyed(engine);
            },
            [handler, context = context.weak()](MethodCall call, MethodCallReply reply, EngineHandle engine) {
                detail::spawn_async_answer(
                    context,
                    // Called once: the call (whose arguments may be large) moves on, never copied.
                    [handler, call = std::move(call), engine]() mutable -> QCoro::Task<MethodCallOutcome> {
                        return answer(handler, std::move(call), engine);
                    },
                    std::move(reply));
            });
        return out;
    }

    RegisteredAsyncMethodCallHandler(RegisteredAsyncMethodCallHandler&&) noexcept = default;
    RegisteredAsyncMethodCallHandler& operator=(RegisteredAsyncMethodCallHandler&&) = delete;
    ~RegisteredAsyncMethodCallHandler() {
        if (handler_) detail::unregister_handler(context_, name_);
    }
    const SharedHandler<T>& handler() const { return handler_; }

private:
    RegisteredAsyncMethodCallHandler(Context context, std::string name, SharedHandler<T> handler)
        : name_(std::move(name)), context_(std::move(context)), handler_(std::move(handler)) {}

    static QCoro::Task<MethodCallOutcome> answer(SharedHandler<T> handler, MethodCall call, EngineHandle engine) {
        auto access = handler->borrow();
        auto answered = access->on_method_call(std::move(call), engine);
        co_return co_await std::move(answered);
    }

    std::string name_;
    Context context_;
    SharedHandler<T> handler_;
    Handle notification_;
};

}  // namespace panecraft
