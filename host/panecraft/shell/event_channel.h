/*
 * Lets native code stream events to engines that listen on a named channel. EventChannelInternal
 * turns "listen" and "cancel" calls into callbacks, and RegisteredEventChannel routes those to the
 * user's handler. The handler gets an EventSink per listener, sends through it, and is later told
 * the sink's id when listening ends.
 */
#pragma once

#include "host/panecraft/shell/message_manager.h"

#include <cstdint>
#include <map>

namespace panecraft {

// One listener of an event channel in one engine.
class EventSink {
public:
    EventSink(std::string channel, Context context, std::int64_t id, EngineHandle engine)
        : channel_(std::move(channel)), context_(std::move(context)), id_(id), engine_(engine) {}
    // Posts one event (a success envelope, no answer).
    Result<> send_message(const Value& event) const;
    std::int64_t id() const { return id_; }
    EngineHandle engine() const { return engine_; }

private:
    std::string channel_;
    Context context_;
    // Tells the handler which sink has ended; sending uses only the channel, context and engine.
    std::int64_t id_;
    EngineHandle engine_;
};

// Native code's side of an event channel: told when an engine starts and stops listening.
class EventChannelHandler {
public:
    virtual ~EventChannelHandler() = default;
    virtual void register_event_sink(EventSink sink, const Value& arguments) = 0;
    virtual void unregister_event_sink(std::int64_t sink_id) = 0;
};

// The method handler behind an event channel: "listen" and "cancel" from each engine.
class EventChannelInternal : public MethodCallHandler {
public:
    EventChannelInternal(std::string name, Context context, std::function<void(EventSink, const Value&)> on_listen,
                         std::function<void(std::int64_t)> on_cancel)
        : name_(std::move(name)), context_(std::move(context)), on_listen_(std::move(on_listen)), on_cancel_(std::move(on_cancel)) {}

    void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) override;
    // A destroyed engine counts as a cancel, so the handler hears of the end even if "cancel"
    // never came. Nothing happens if the engine was not listening.
    void on_engine_destroyed(EngineHandle engine) override { cancel(engine); }

private:
    void cancel(EngineHandle engine);

    std::string name_;
    Context context_;
    std::function<void(EventSink, const Value&)> on_listen_;
    std::function<void(std::int64_t)> on_cancel_;
    // The current sink id of each listening engine, at most one per engine. If engine 1 listens
    // twice, sink 1 is unregistered and the entry becomes 2.
    std::map<EngineHandle, std::int64_t> listening_;
    // Counts across all engines of this channel, so an id is unique within the channel but not
    // between channels.
    std::int64_t next_sink_id_ = 1;
};

template <typename T>
class RegisteredEventChannel {
public:
    static RegisteredEventChannel new_ref(const ContextRef& context, std::string name, SharedHandler<T> handler) {
        // The callbacks hold the handler weakly, so they do not keep it alive; once it is gone
        // they do nothing.
        std::weak_ptr<RefCell<T>> weak = handler;
        EventChannelInternal internal(
            name, context.weak(),
            [weak](EventSink sink, const Value& arguments) {
                if (auto h = weak.lock()) h->borrow_mut()->register_event_sink(std::move(sink), arguments);
            },
            [weak](std::int64_t id) {
                if (auto h = weak.lock()) h->borrow_mut()->unregister_event_sink(id);
            });
        // The name is moved only here, after internal took its own copy above.
        return RegisteredEventChannel(
            RegisteredMethodCallHandler<EventChannelInternal>::new_(context, std::move(name), std::move(internal)), handler);
    }
    const SharedHandler<T>& handler() const { return handler_; }

private:
    RegisteredEventChannel(RegisteredMethodCallHandler<EventChannelInternal> internal, SharedHandler<T> handler)
        : internal_(std::move(internal)), handler_(std::move(handler)) {}
    RegisteredMethodCallHandler<EventChannelInternal> internal_;
    // Shares ownership of the handler, which keeps the weak pointers in the callbacks valid while
    // this object lives.
    SharedHandler<T> handler_;
};

}  // namespace panecraft
