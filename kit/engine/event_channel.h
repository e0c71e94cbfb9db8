#pragma once

#include "kit/engine/binary_messenger.h"

#include "kit/codec/value.h"
#include "kit/async/stream.h"

#include <string>

namespace kit {

// The listening side of a named event channel: the first listener of the stream sends "listen"
// with the arguments, the last one to cancel sends "cancel". Events arrive as success envelopes
// (data) or error envelopes (PlatformException); an empty message ends the stream.
class EventChannel {
public:
    EventChannel(BinaryMessenger& messenger, std::string name) : messenger_(&messenger), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    Stream<panecraft::Value> receiveBroadcastStream(panecraft::Value arguments = {}) const;

private:
    BinaryMessenger* messenger_;
    std::string name_;
};

}  // namespace kit
