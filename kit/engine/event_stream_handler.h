#pragma once

#include "kit/engine/binary_messenger.h"

#include "kit/codec/method_call.h"
#include "kit/codec/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

// Hands events to the listening side of one event channel: each value goes out as a success
// envelope, in order. An empty sink does nothing. Copies share the channel; the sink stays valid
// while the messenger lives.
class EventSink {
public:
    EventSink() = default;
    EventSink(BinaryMessenger& messenger, std::string channel);

    explicit operator bool() const { return messenger_ != nullptr; }
    void success(const panecraft::Value& event) const;

private:
    BinaryMessenger* messenger_ = nullptr;
    std::string channel_;
};

// The native side of an event channel: "listen" and "cancel" from the listening side reach the
// handler; an error it returns is sent back as the call's error envelope. Any other method is
// answered as not implemented.
class EventStreamHandler {
public:
    virtual ~EventStreamHandler() = default;
    virtual std::optional<panecraft::MethodCallError> onListen(const panecraft::Value& arguments, EventSink sink) = 0;
    virtual std::optional<panecraft::MethodCallError> onCancel(const panecraft::Value& arguments) = 0;
};

// Installs `handler` for the channel `name` on `messenger` (the native end of an engine's pair);
// an empty handler removes it. The channel keeps the handler alive while installed.
void setEventStreamHandler(BinaryMessenger& messenger, const std::string& name,
                           std::shared_ptr<EventStreamHandler> handler);

}  // namespace kit
