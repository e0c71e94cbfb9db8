#pragma once

#include "host/panecraft/shell/async_handlers.h"
#include "host/panecraft/shell/context.h"

#include "kit/async/detached.h"

#include <memory>
#include <string>
#include <utility>

namespace quillane::host {

// The registration of one of the relay's asynchronous channel handlers. Unlike the shell's
// general registration, the answering task starts inside the engine's delivery of the call,
// which is itself a posted callback, rather than on a further pass of the run loop: every
// relayed frame crosses these channels twice, and each pass is an event-loop wake-up on the
// path of the round trip. Calls keep their order, the handler is held for reading for the whole
// of each outstanding call, and the reply is dropped (an empty answer) when the context is gone.
// Dropping the registration removes the channel from every engine.
template <typename T>
class RelayHandlerRegistration {
public:
    static RelayHandlerRegistration new_(const panecraft::ContextRef& context, std::string name, T handler) {
        auto shared = std::make_shared<panecraft::RefCell<T>>(std::move(handler));
        RelayHandlerRegistration out(context.weak(), name, shared);
        std::weak_ptr<panecraft::RefCell<T>> weak = shared;
        shared->borrow_mut()->assign_invoker(panecraft::AsyncMethodInvoker(name, context.weak()));
        out.notification_ = panecraft::detail::register_handler(
            context, name,
            [weak](panecraft::EngineHandle engine) {
                if (auto h = weak.lock()) h->borrow()->on_engine_destroyed(engine);
            },
            [shared, context = context.weak()](panecraft::MethodCall call, panecraft::MethodCallReply reply,
                                               panecraft::EngineHandle engine) {
                if (!context.get()) return;  // the reply is dropped: an empty answer
                kit::startDetached(answer(shared, std::move(call), engine, std::move(reply)));
            });
        return out;
    }

    RelayHandlerRegistration(RelayHandlerRegistration&&) noexcept = default;
    RelayHandlerRegistration& operator=(RelayHandlerRegistration&&) = delete;
    ~RelayHandlerRegistration() {
        if (handler_) panecraft::detail::unregister_handler(context_, name_);
    }
    const panecraft::SharedHandler<T>& handler() const { return handler_; }

private:
    RelayHandlerRegistration(panecraft::Context context, std::string name, panecraft::SharedHandler<T> handler)
        : name_(std::move(name)), context_(std::move(context)), handler_(std::move(handler)) {}

    static QCoro::Task<> answer(panecraft::SharedHandler<T> handler, panecraft::MethodCall call,
                                panecraft::EngineHandle engine, panecraft::MethodCallReply reply) {
        panecraft::MethodCallOutcome outcome;
        {
            auto access = handler->borrow();
            auto answered = access->on_method_call(std::move(call), engine);
            outcome = co_await std::move(answered);
        }
        std::move(reply).send(outcome.result);
    }

    std::string name_;
    panecraft::Context context_;
    panecraft::SharedHandler<T> handler_;
    panecraft::Handle notification_;
};

}  // namespace quillane::host
