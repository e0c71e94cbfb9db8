#include "host/panecraft/shell/binary_messenger.h"

namespace panecraft {

PlatformBinaryMessenger::~PlatformBinaryMessenger() {
    const auto names = channels_;
    for (const auto& name : names) unregister_channel_handler(name);
}

void PlatformBinaryMessenger::register_channel_handler(const std::string& channel, ChannelHandler handler) {
    messenger_->setMessageHandler(channel, std::move(handler));
    channels_.insert(channel);
}

void PlatformBinaryMessenger::unregister_channel_handler(const std::string& channel) {
    channels_.erase(channel);
    messenger_->setMessageHandler(channel, {});
}

Result<> PlatformBinaryMessenger::send_message(const std::string& channel, kit::ByteView bytes,
                                               std::function<void(kit::ByteView)> reply) {
    return send_owned_message(channel, kit::Bytes(bytes.begin(), bytes.end()), std::move(reply));
}

Result<> PlatformBinaryMessenger::send_owned_message(const std::string& channel, kit::Bytes bytes,
                                                     std::function<void(kit::ByteView)> reply) {
    // A send always asks for an answer; a caller without interest still gets the zero-byte
    // answer of an unhandled channel delivered to a no-op.
    if (!reply) reply = [](kit::ByteView) {};
    messenger_->send(channel, std::move(bytes), std::move(reply));
    return {};
}

Result<> PlatformBinaryMessenger::post_message(const std::string& channel, kit::ByteView bytes) {
    messenger_->send(channel, kit::Bytes(bytes.begin(), bytes.end()));
    return {};
}

}  // namespace panecraft
