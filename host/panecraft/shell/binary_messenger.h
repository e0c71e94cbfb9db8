#pragma once

#include "host/panecraft/shell/error.h"
#include "kit/engine/binary_messenger.h"

#include <functional>
#include <set>
#include <string>

namespace panecraft {

using BinaryMessengerReply = kit::BinaryReply;
using ChannelHandler = std::function<void(kit::ByteView message, BinaryMessengerReply reply)>;

// An engine's platform-side messenger as the shell uses it: handlers per channel name, sends
// with and without a reply. It remembers the names it installed and removes them all when it is
// destroyed.
class PlatformBinaryMessenger {
public:
    explicit PlatformBinaryMessenger(kit::BinaryMessenger& messenger) : messenger_(&messenger) {}
    ~PlatformBinaryMessenger();
    PlatformBinaryMessenger(const PlatformBinaryMessenger&) = delete;
    PlatformBinaryMessenger& operator=(const PlatformBinaryMessenger&) = delete;

    void register_channel_handler(const std::string& channel, ChannelHandler handler);
    void unregister_channel_handler(const std::string& channel);
    // The bytes are copied: the caller may reuse them at once. The callback gets the answer once,
    // or is destroyed uncalled if the engine goes before answering.
    Result<> send_message(const std::string& channel, kit::ByteView bytes, std::function<void(kit::ByteView)> reply);
    // As send_message, the bytes handed over rather than copied (a message may be large).
    Result<> send_owned_message(const std::string& channel, kit::Bytes bytes, std::function<void(kit::ByteView)> reply);
    Result<> post_message(const std::string& channel, kit::ByteView bytes);

    const std::set<std::string>& channels() const { return channels_; }

private:
    kit::BinaryMessenger* messenger_;
    std::set<std::string> channels_;
};

using BinaryMessenger = PlatformBinaryMessenger;

}  // namespace panecraft
