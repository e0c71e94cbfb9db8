/*
 * Stands in for a user socket that is connected from the start. Connecting and disconnecting
 * finish at once and change no state, and channels come from the factory the test passes in, kept
 * by topic.
 */
#pragma once

#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"

#include <functional>
#include <map>
#include <memory>

namespace quillane::testing {

// A connected user socket whose channels the test makes, one per topic.
class ChannelsSocket final : public QuillaneUserSocket {
public:
    using Factory = std::function<std::shared_ptr<QuillaneChannel>(const QString& topic)>;
    explicit ChannelsSocket(Factory factory) : factory_(std::move(factory)) {}

    QCoro::Task<> connect() override { co_return; }
    QCoro::Task<> disconnect() override { co_return; }
    QCoro::Task<bool> isConnected() override { co_return true; }
    kit::Stream<SocketConnectionStatus> connectionStateChanges() override {
        return kit::Stream<SocketConnectionStatus>::value(SocketConnectionStatus::connected);
    }
    std::shared_ptr<QuillaneChannel> channel(const QString& topic, kit::Json) override {
        // operator[] stores a null pointer for a new topic, so the factory runs at the first
        // request and runs again only if it returned null. The payload argument is ignored.
        auto& channel = channels_[topic];
        if (!channel) channel = factory_(topic);
        return channel;
    }

private:
    Factory factory_;
    std::map<QString, std::shared_ptr<QuillaneChannel>> channels_;
};

}  // namespace quillane::testing
