#pragma once

#include "kit/codec/method_call.h"
#include "kit/codec/value.h"
#include "host/panecraft/shell/binary_messenger.h"
#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/shell/engine_manager.h"
#include "host/panecraft/util/late.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace panecraft {

// The answer to one message of a message channel. Sent at most once; dropping it unsent answers
// with zero bytes.
class MessageReply {
public:
    explicit MessageReply(BinaryMessengerReply reply) : reply_(std::move(reply)) {}
    void send(const Value& value) &&;

private:
    BinaryMessengerReply reply_;
};

// The answer to one method call. Dropping it unsent answers with zero bytes, which the UI
// program reads as a method that is not implemented.
class MethodCallReply {
public:
    explicit MethodCallReply(BinaryMessengerReply reply) : reply_(std::move(reply)) {}
    void send(const MethodCallResult& result) &&;
    void send_error(std::string code, std::optional<std::string> message, Value details) &&;

private:
    BinaryMessengerReply reply_;
};

using MessageHandlerCallback = std::function<void(Value, MessageReply, EngineHandle)>;
using MethodHandlerCallback = std::function<void(MethodCall, MethodCallReply, EngineHandle)>;

// One handler per channel name, installed on every engine's messenger (present and future);
// each incoming message is decoded and routed with the sending engine's handle.
class MessageManager {
public:
    template <typename Callback>
    using HandlerMap = std::shared_ptr<RefCell<std::map<std::string, Callback>>>;

    explicit MessageManager(Context context);
    ~MessageManager();

    void register_message_handler(const std::string& name, MessageHandlerCallback callback);
    void register_method_handler(const std::string& name, MethodHandlerCallback callback);
    void unregister_message_handler(const std::string& name);
    void unregister_method_handler(const std::string& name);

    void register_message_channel_for_engine(const EngineManager& engines, EngineHandle engine, const std::string& name);
    void register_method_channel_for_engine(const EngineManager& engines, EngineHandle engine, const std::string& name);

    std::vector<std::string> message_handler_names() const;
    std::vector<std::string> method_handler_names() const;

    static void on_message(const HandlerMap<MessageHandlerCallback>& handlers, Value message, const std::string& name,
                           MessageReply reply, EngineHandle engine);
    static void on_method(const HandlerMap<MethodHandlerCallback>& handlers, MethodCall call, const std::string& name,
                          MethodCallReply reply, EngineHandle engine);

private:
    // One name installed on one engine; destroying it removes the engine's channel handler.
    class ChannelRecord {
    public:
        ChannelRecord(std::string name, Context context, EngineHandle engine)
            : name_(std::move(name)), context_(std::move(context)), engine_(engine) {}
        ChannelRecord(const ChannelRecord&) = delete;
        ChannelRecord& operator=(const ChannelRecord&) = delete;
        ~ChannelRecord();

    private:
        std::string name_;
        Context context_;
        EngineHandle engine_;
    };
    using Records = std::map<EngineHandle, std::map<std::string, std::unique_ptr<ChannelRecord>>>;

    void install(const EngineManager& engines, EngineHandle engine, const std::string& name, bool method);

    Context context_;
    Records message_channels_;
    HandlerMap<MessageHandlerCallback> message_handlers_;
    Records method_channels_;
    HandlerMap<MethodHandlerCallback> method_handlers_;
};

// What every sender addresses: one channel of one engine, through a weak context.
class EngineChannelTarget {
public:
    EngineChannelTarget(std::string channel, Context context, EngineHandle engine)
        : channel_(std::move(channel)), context_(std::move(context)), engine_(engine) {}
    EngineHandle engine() const { return engine_; }

protected:
    std::string channel_;
    Context context_;
    EngineHandle engine_;
};

// Calls methods of one engine's UI program on one channel.
class MethodInvoker : public EngineChannelTarget {
public:
    using EngineChannelTarget::EngineChannelTarget;
    // The reply callback gets the result once; an empty answer is logged ("Received empty
    // response from isolate") and never reaches it.
    Result<> call_method(const std::string& method, Value arguments,
                         std::function<void(MethodCallResult)> reply) const;
};

// Sends values of a message channel to one engine.
class MessageSender : public EngineChannelTarget {
public:
    using EngineChannelTarget::EngineChannelTarget;
    // An empty or unreadable answer reaches the callback as Null.
    Result<> send_message(Value message, std::function<void(Value)> reply) const;
};

// Posts events (success envelopes, no answer) to one engine.
class EventSender : public EngineChannelTarget {
public:
    using EngineChannelTarget::EngineChannelTarget;
    Result<> send_event(const Value& event) const;
};

class MethodInvokerProvider {
public:
    MethodInvokerProvider(std::string channel, Context context) : channel_(std::move(channel)), context_(std::move(context)) {}
    MethodInvoker get_method_invoker_for_engine(EngineHandle engine) const { return MethodInvoker(channel_, context_, engine); }

private:
    std::string channel_;
    Context context_;
};

// A synchronous channel handler object: one per channel name, serving every engine.
class MethodCallHandler {
public:
    virtual ~MethodCallHandler() = default;
    virtual void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) = 0;
    virtual void assign_invoker_provider(MethodInvokerProvider provider) { invoker_provider_.set(std::move(provider)); }
    virtual void on_engine_destroyed(EngineHandle) {}

protected:
    const MethodInvokerProvider& invoker_provider() const { return invoker_provider_.get(); }

private:
    Late<MethodInvokerProvider> invoker_provider_;
};

// Shared ownership of a handler object with checked exclusive access.
template <typename T>
using SharedHandler = std::shared_ptr<RefCell<T>>;

namespace detail {
// Registers the method callback and the destroy notification of one handler; the returned
// handle removes the notification.
Handle register_handler(const ContextRef& context, const std::string& name, std::function<void(EngineHandle)> on_destroyed,
                        MethodHandlerCallback on_call);
void unregister_handler(const Context& context, const std::string& name);
}  // namespace detail

// The registration of one synchronous handler object on one channel name. Dropping it removes
// the channel from every engine and the destroy-engine notification.
template <typename T>
class RegisteredMethodCallHandler {
public:
    static RegisteredMethodCallHandler new_(const ContextRef& context, std::string name, T handler) {
        return new_ref(context, std::move(name), std::make_shared<RefCell<T>>(std::move(handler)));
    }
    static RegisteredMethodCallHandler new_ref(const ContextRef& context, std::string name, SharedHandler<T> handler) {
        RegisteredMethodCallHandler out(context.weak(), name, handler);
        std::weak_ptr<RefCell<T>> weak = handler;
        handler->borrow_mut()->assign_invoker_provider(MethodInvokerProvider(name, context.weak()));
        out.notification_ = detail::register_handler(
            context, name,
            [weak](EngineHandle engine) {
                if (auto h = weak.lock()) h->borrow_mut()->on_engine_destroyed(engine);
            },
            [handler](MethodCall call, MethodCallReply reply, EngineHandle engine) {
                handler->borrow_mut()->on_method_call(std::move(call), std::move(reply), engine);
            });
        return out;
    }

    RegisteredMethodCallHandler(RegisteredMethodCallHandler&&) noexcept = default;
    RegisteredMethodCallHandler& operator=(RegisteredMethodCallHandler&&) = delete;
    ~RegisteredMethodCallHandler() {
        if (handler_) detail::unregister_handler(context_, name_);
    }

    const SharedHandler<T>& handler() const { return handler_; }

private:
    RegisteredMethodCallHandler(Context context, std::string name, SharedHandler<T> handler)
        : name_(std::move(name)), context_(std::move(context)), handler_(std::move(handler)) {}

    std::string name_;
    Context context_;
    SharedHandler<T> handler_;
    Handle notification_;
};

}  // namespace panecraft
