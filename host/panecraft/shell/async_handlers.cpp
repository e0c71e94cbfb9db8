#include "host/panecraft/shell/async_handlers.h"

#include "host/panecraft/shell/context.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"

namespace panecraft {

std::string AsyncMethodCallError::to_string() const {
    if (const Error* error = as_shell_error()) return "Panecraft Error: " + error->to_string();
    const MethodCallError& error = std::get<MethodCallError>(error_);
    if (error.message) return "MethodCallError: " + *error.message + " (" + error.code + ")";
    return "MethodCallError: " + error.code;
}

std::string AsyncMethodCallError::debug() const {
    if (const Error* error = as_shell_error()) return "ShellError(" + error->debug() + ")";
    return "MethodCallError(" + std::get<MethodCallError>(error_).debug() + ")";
}

namespace {

using CallOutcome = AsyncCallOutcome;

// Completes the slot when the reply callback that owns it is destroyed without having answered
// (an empty answer, or an engine gone first). The completion goes through the run loop so the
// waiting task never resumes inside an engine's teardown.
struct UnansweredGuard {
    kit::Completer<CallOutcome> slot;
    std::optional<PlatformRunLoopSender> sender;
    std::string channel;
    ~UnansweredGuard() {
        if (slot.isCompleted() || !sender) return;
        sender->send([slot = slot, channel = channel]() mutable {
            slot.complete(CallOutcome{std::unexpected(
                AsyncMethodCallError::shell_error(Error::platform(PlatformError::send_message_failure(channel))))});
        });
    }
};

}  // namespace

QCoro::Task<CallOutcome> AsyncMethodInvoker::call_method(EngineHandle engine, std::string method, Value arguments) const {
    kit::Completer<CallOutcome> slot;
    auto guard = std::make_shared<UnansweredGuard>();
    guard->slot = slot;
    guard->channel = channel_;
    if (auto context = context_.get()) guard->sender = (*context)->run_loop.borrow()->new_sender();
    auto result = MethodInvoker(channel_, context_, engine).call_method(method, std::move(arguments), [guard](MethodCallResult answer) {
        if (answer) {
            guard->slot.complete(CallOutcome{std::move(*answer)});
        } else {
            guard->slot.complete(CallOutcome{std::unexpected(AsyncMethodCallError::method_call_error(std::move(answer.error())))});
        }
    });
    if (!result) {
        if (slot.isCompleted()) fatal("call_method failed with error but reply block was already invoked.");
        slot.complete(CallOutcome{std::unexpected(AsyncMethodCallError::shell_error(result.error()))});
    }
    guard.reset();
    co_return co_await slot.future();
}

namespace detail {

void spawn_async_answer(const Context& context, std::function<QCoro::Task<MethodCallOutcome>()> answer,
                        MethodCallReply reply) {
    auto ctx = context.get();
    if (!ctx) return;  // the reply is dropped: an empty answer
    auto shared_reply = std::make_shared<std::optional<MethodCallReply>>(std::move(reply));
    // The answer holds the call, whose arguments may be large: it is moved, never copied.
    (*ctx)->run_loop.borrow()->spawn([answer = std::move(answer), shared_reply]() mutable -> QCoro::Task<> {
        return [](std::function<QCoro::Task<MethodCallOutcome>()> answer,
                  std::shared_ptr<std::optional<MethodCallReply>> reply) -> QCoro::Task<> {
            MethodCallOutcome outcome = co_await answer();
            if (*reply) std::move(**reply).send(outcome.result);
            reply->reset();
        }(std::move(answer), shared_reply);
    });
}

}  // namespace detail

}  // namespace panecraft
