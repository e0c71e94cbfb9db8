#pragma once

#include "kit/codec/shared_bytes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kit {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
// A message's bytes in shared storage; it reads as a ByteView wherever one is taken.
using panecraft::MessageBytes;

// The one answer to one incoming message. Move-only; send() answers once, and destroying an
// unsent reply answers with zero bytes (read by callers as "not implemented"). An answer whose
// asker has gone is dropped.
class BinaryReply {
public:
    using Deliver = std::function<void(MessageBytes)>;

    BinaryReply() = default;
    explicit BinaryReply(Deliver deliver) : deliver_(std::move(deliver)) {}
    BinaryReply(BinaryReply&& other) noexcept : deliver_(std::exchange(other.deliver_, nullptr)) {}
    BinaryReply& operator=(BinaryReply&& other) noexcept;
    BinaryReply(const BinaryReply&) = delete;
    BinaryReply& operator=(const BinaryReply&) = delete;
    ~BinaryReply();

    void send(ByteView bytes);
    void send(Bytes bytes);
    void send(MessageBytes bytes);
    bool isSent() const { return !deliver_; }

private:
    Deliver deliver_;
};

// Handlers and reply callbacks get the message itself, so that a reader can keep slices of it;
// one that takes a ByteView gets its bytes.
using BinaryMessageHandler = std::function<void(const MessageBytes& message, BinaryReply reply)>;
// Receives the answer to a sent message, at most once. It is destroyed uncalled when the other
// side goes away before answering.
using BinaryReplyCallback = std::function<void(const MessageBytes& reply)>;

// One end of an engine's messenger pair. Messages and answers travel as bytes; each is delivered
// by a posted zero-delay callback on the GUI thread, never inside the call that sent it.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;
    // Installs the handler of a channel name on this end; an empty handler removes it.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
    // Sends to the other end. A message on a channel without handler there is answered with zero
    // bytes. An empty callback sends without asking for the answer.
    virtual void send(const std::string& channel, MessageBytes message, BinaryReplyCallback onReply = {}) = 0;
    // Bytes of unknown origin (their texts are checked as they are read).
    void send(const std::string& channel, Bytes message, BinaryReplyCallback onReply = {}) {
        send(channel, MessageBytes(std::move(message)), std::move(onReply));
    }
};

}  // namespace kit
