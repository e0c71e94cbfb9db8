#include "host/panecraft/shell/event_channel.h"

namespace panecraft {

Result<> EventSink::send_message(const Value& event) const {
    if (!context_.get()) return std::unexpected(Error::invalid_context());
    return EventSender(channel_, context_, engine_).send_event(event);
}

void EventChannelInternal::on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) {
    if (call.method == "listen") {
        // A second "listen" from the same engine replaces its sink: the old one is unregistered
        // first, so the handler never keeps a sink nobody cancels.
        cancel(engine);
        const std::int64_t id = next_sink_id_++;
        listening_[engine] = id;
        on_listen_(EventSink(name_, context_, id, engine), call.arguments);
        std::move(reply).send(MethodCallResult(Value()));
    } else if (call.method == "cancel") {
        cancel(engine);
        std::move(reply).send(MethodCallResult(Value()));
    }
    // Any other method: the reply is dropped (not implemented).
}

void EventChannelInternal::cancel(EngineHandle engine) {
    const auto found = listening_.find(engine);
    if (found == listening_.end()) return;
    const std::int64_t id = found->second;
    listening_.erase(found);
    on_cancel_(id);
}

}  // namespace panecraft
