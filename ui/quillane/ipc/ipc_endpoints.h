#pragma once

#include "ui/quillane/ipc/ipc_connection_state.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class EngineContext;

inline constexpr const char* kIpcServerChannel = "com.quillane/ipc/server";
inline constexpr const char* kIpcClientChannel = "com.quillane/ipc/client";

// A method call as the channels hand it to their handlers.
struct IpcMethodCall {
    QString method;
    IpcValue arguments;
};

// Receives what the client binding learns from the host.
class ClientDelegate {
public:
    virtual ~ClientDelegate() = default;
    virtual void onConnectionStateChanged(IpcConnectionState state) = 0;
    virtual void onMessageReceived(const IpcBytes& payload) = 0;
};

// Receives what the server binding learns from the host.
class ServerDelegate {
public:
    virtual ~ServerDelegate() = default;
    virtual void onClientConnected(const ClientInfo& client) = 0;
    virtual void onClientDisconnected(const QString& clientId) = 0;
    virtual void onMessageReceived(const IpcEnvelope& message) = 0;
};

// A client engine's side of "com.quillane/ipc/client". Made, it has installed its host-call
// handler, asked the host for its client id ("init") and reported `disconnected`; then it
// connects, retrying after 100, 200, 400 and 800 ms and then every second, on the timers of the
// current context, until the host connects it. After "onServerDisconnected" it reconnects with
// the same client id; a report that arrives while a "connect" is under way ends that loop
// unreported (the connection it makes is the one that has ended), and only the new loop reports
// `connected`.
class Client {
public:
    virtual ~Client() = default;
    static std::unique_ptr<Client> create(EngineContext& context, ClientDelegate& delegate);

    // None until the host has answered "init".
    virtual const QString& clientId() const = 0;
    // Completes when the host has taken the payload; throws kit::PlatformException with the
    // host's refusal ("not_connected").
    virtual QCoro::Task<> sendMessage(IpcBytes payload) = 0;
};

// The server engine's side of "com.quillane/ipc/server". Made, it has installed its host-call
// handler and sent "register".
class Server {
public:
    virtual ~Server() = default;
    static std::unique_ptr<Server> create(EngineContext& context, ServerDelegate& delegate);

    // Completes when the host has taken the frame; throws kit::PlatformException with the host's
    // refusal ("client_not_found").
    virtual QCoro::Task<> sendMessage(IpcEnvelope message) = 0;
};

}  // namespace quillane
