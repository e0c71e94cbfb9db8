#pragma once

// Small UI programs for the relay's tests and benchmark: they speak the two IPC channels the way
// the real UI program does, from inside an engine.

#include "kit/codec/value.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillane::host::testing {

using Payload = std::vector<std::uint8_t>;

// The server engine's program: registers, and sends every payload back to the client it came
// from. Records who came and went.
struct EchoServerProgram {
    explicit EchoServerProgram(kit::BinaryMessenger& messenger);
    static void start(std::shared_ptr<EchoServerProgram> self);

    kit::MethodChannel channel;
    std::optional<std::string> register_error;
    std::vector<std::string> connected;
    std::vector<std::string> disconnected;
    std::vector<std::string> events;  // "connected:<id>", "message:<id>", "disconnected:<id>"
    int messages = 0;
    // When set, "onMessageReceived" answers with this error instead of echoing.
    std::optional<std::string> fail_messages_with;
    // How "onClientConnected" is answered after it is recorded.
    enum class Answer { Null, Error, Nothing } connections_answer = Answer::Null;
    std::vector<std::string> send_errors;  // the codes of refused "sendMessage" calls
    int sends_answered = 0;                // "sendMessage" calls the host answered with success
    // sendMessage to a client, as the server engine's program does.
    static void send(std::shared_ptr<EchoServerProgram> self, std::string client_id, Payload payload);
};

// A client engine's program: init, then connect until it succeeds (as the UI layer retries,
// every `retry_ms`), then tell `on_connected`. Records what the helper sends.
struct ClientProgram {
    explicit ClientProgram(kit::BinaryMessenger& messenger);
    static void start(std::shared_ptr<ClientProgram> self, int retry_ms = 50, int max_attempts = 200);
    // sendMessage with this client's id; the error code, if the host refused.
    static void send(std::shared_ptr<ClientProgram> self, Payload payload);

    kit::MethodChannel channel;
    std::string client_id;
    bool connected = false;
    int attempts = 0;
    std::vector<std::string> connect_errors;  // "<code>: <message>"
    std::vector<Payload> received;
    std::vector<std::string> server_disconnected;
    std::vector<std::string> send_errors;
    std::function<void(ClientProgram&)> on_connected;
    std::function<void(ClientProgram&, const Payload&)> on_message;
};

}  // namespace quillane::host::testing
