#pragma once

// Bare relay frames: a benchmark's helper sends them straight back to the client they came
// from, with no IPC message or channel manager in between, so that a benchmark can time the
// relay alone (client channel, socket, the helper's server channel and server engine) beside the
// IPC calls it measures.
#include <utility>  // before the messenger header, which uses std::exchange

#include "kit/async/detached.h"
#include "kit/codec/standard_codec.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/ipc_endpoints.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillane::bench {

// Bare frames begin with these bytes. An encoded IPC message begins with the codec's one-byte
// type tag of a map (a small number), never with them.
inline constexpr std::string_view kBareFrameMagic = "BARE";

inline bool isBareFrame(const std::vector<std::uint8_t>& payload) {
    return payload.size() >= kBareFrameMagic.size() && std::equal(kBareFrameMagic.begin(), kBareFrameMagic.end(), payload.begin());
}

// Marks a payload as a bare frame (its first bytes become the magic).
inline void markBareFrame(std::vector<std::uint8_t>& payload) {
    if (payload.size() < kBareFrameMagic.size()) payload.resize(kBareFrameMagic.size());
    std::copy(kBareFrameMagic.begin(), kBareFrameMagic.end(), payload.begin());
}

// The helper's server engine's messenger as the IPC sees it. The host's calls on the server
// channel pass through here first: a bare frame is sent back at once, and everything else goes
// on to the IPC's own handler. It also follows which clients are connected, to end the helper
// when the last one has gone.
class BareFrameSplitter final : public kit::BinaryMessenger {
public:
    explicit BareFrameSplitter(kit::BinaryMessenger& engine) : engine_(engine), hostChannel_(engine, quillane::kIpcServerChannel) {
        engine_.setMessageHandler(quillane::kIpcServerChannel,
                                  [this](const kit::MessageBytes& message, kit::BinaryReply reply) { route(message, std::move(reply)); });
    }
    ~BareFrameSplitter() override { engine_.setMessageHandler(quillane::kIpcServerChannel, {}); }

    void setMessageHandler(const std::string& channel, kit::BinaryMessageHandler handler) override {
        if (channel == quillane::kIpcServerChannel) {
            ipcHandler_ = std::move(handler);
        } else {
            engine_.setMessageHandler(channel, std::move(handler));
        }
    }
    using kit::BinaryMessenger::send;
    void send(const std::string& channel, kit::MessageBytes message, kit::BinaryReplyCallback onReply) override {
        engine_.send(channel, std::move(message), std::move(onReply));
    }

private:
    using Value = panecraft::Value;
    using ValueMap = panecraft::ValueMap;

    static const std::string* text(const Value* value) { return value ? value->as_string() : nullptr; }

    void route(const kit::MessageBytes& message, kit::BinaryReply reply) {
        if (const auto call = panecraft::StandardMethodCodec::decode_method_call(message)) {
            const ValueMap* arguments = call->arguments.as_map();
            if (call->method == "onMessageReceived" && arguments && echoBareFrame(*arguments)) {
                reply.send(panecraft::StandardMethodCodec::encode_success_envelope(Value()));
                return;
            }
            if (call->method == "onClientConnected" && arguments) {
                if (const std::string* id = text(arguments->find_key("clientId"))) clients_.insert(*id);
            } else if (call->method == "onClientDisconnected") {
                const std::string* id = text(&call->arguments);
                if (id && clients_.erase(*id) == 1 && clients_.empty())
                    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            }
        }
        if (ipcHandler_) ipcHandler_(message, std::move(reply));
    }

    bool echoBareFrame(const ValueMap& arguments) {
        const std::string* id = text(arguments.find_key("clientId"));
        const Value* payload = arguments.find_key("payload");
        if (!id || !payload || !payload->as_u8_list() || !isBareFrame(*payload->as_u8_list())) return false;
        kit::startDetached(hostChannel_.invokeMethod("sendMessage", ValueMap{{"clientId", *id}, {"payload", *payload}}));
        return true;
    }

    kit::BinaryMessenger& engine_;
    kit::MethodChannel hostChannel_;
    kit::BinaryMessageHandler ipcHandler_;
    std::set<std::string> clients_;
};

}  // namespace quillane::bench
