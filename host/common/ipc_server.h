#pragma once

#include "host/common/connection.h"
#include "host/common/ipc_records.h"
#include "host/common/unix_socket.h"

#include "host/panecraft/shell/async_handlers.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillane::host {

inline constexpr const char* kIpcServerChannel = "com.quillane/ipc/server";
// How long an accepted connection may take to send its client id before it is closed.
inline constexpr std::chrono::seconds kClientIdTimeout{5};

// The helper's half of the relay: accepts the window engines' connections on the socket, keeps
// them by client id and joins them to the server engine over "com.quillane/ipc/server".
// Incoming frames become "onMessageReceived" calls, one at a time per client; "sendMessage"
// writes a frame to a client; "onClientConnected"/"onClientDisconnected" tell the engine who
// comes and goes.
class IpcServer : public panecraft::AsyncMethodCallHandler {
public:
    struct State;

    // Only `server_engine` may register as the engine behind the relay.
    explicit IpcServer(std::optional<panecraft::EngineHandle> server_engine = std::nullopt);

    QCoro::Task<panecraft::MethodCallOutcome> on_method_call(panecraft::MethodCall call,
                                                             panecraft::EngineHandle engine) const override;
    void assign_invoker(panecraft::AsyncMethodInvoker invoker) override;
    void on_engine_destroyed(panecraft::EngineHandle engine) const override;

    void set_server_engine(panecraft::EngineHandle engine) const;
    // The accept loop: creates the listener, then serves each accepted connection in its own
    // task. Ends with the listener's error (creation or accept); connections already served
    // go on.
    QCoro::Task<Outcome> start(std::string socket_name, std::string directory) const;
    // The same on a socket bound earlier (or the error of binding it).
    QCoro::Task<Outcome> start_on(HostResult<BoundSocket> bound) const;
    // For tests: the uid that peers must have.
    void set_allowed_uid(uid_t uid) const;
    // Clients in the registry, and accepted connections still being served.
    std::size_t client_count() const;
    std::size_t connection_count() const;

private:
    std::shared_ptr<State> state_;
};

}  // namespace quillane::host
