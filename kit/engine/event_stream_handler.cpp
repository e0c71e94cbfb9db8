/*
 * Connects an event channel's native end to an EventStreamHandler. setEventStreamHandler() decodes
 * each incoming call, routes listen and cancel to the handler and turns its result into the reply
 * envelope. With listen goes an EventSink on the same channel name, through which later events
 * travel as separate messages.
 */
#include "kit/engine/event_stream_handler.h"

#include "kit/codec/standard_codec.h"

namespace kit {

using panecraft::MethodCallError;
using panecraft::StandardMethodCodec;

EventSink::EventSink(BinaryMessenger& messenger, std::string channel) : messenger_(&messenger), channel_(std::move(channel)) {}

void EventSink::success(const panecraft::Value& event) const {
    if (!messenger_) return;
    messenger_->send(channel_, StandardMethodCodec::encode_success_envelope_shared(event));
}

void setEventStreamHandler(BinaryMessenger& messenger, const std::string& name, std::shared_ptr<EventStreamHandler> handler) {
    if (!handler) {
        messenger.setMessageHandler(name, {});
        return;
    }
    // The closure keeps a plain reference to the messenger that stores it, so the messenger must
    // outlive its use.
    messenger.setMessageHandler(name, [&messenger, name, handler = std::move(handler)](const MessageBytes& bytes, BinaryReply reply) {
        auto call = StandardMethodCodec::decode_method_call_shared(bytes);
        if (!call) return;  // zero bytes: not understood
        std::optional<MethodCallError> error;
        if (call->method == "listen") {
            error = handler->onListen(call->arguments, EventSink(messenger, name));
        } else if (call->method == "cancel") {
            error = handler->onCancel(call->arguments);
        } else {
            // Leaving without a send lets the reply end unsent, which the caller receives as zero
            // bytes.
            return;
        }
        if (error) {
            reply.send(StandardMethodCodec::encode_error_envelope(
                error->code, error->message ? std::optional<std::string_view>(*error->message) : std::nullopt, error->details));
        } else {
            reply.send(StandardMethodCodec::encode_success_envelope(panecraft::Value()));
        }
    });
}

}  // namespace kit
