#pragma once

#include "host/common/host_error.h"
#include "host/common/ipc_client.h"
#include "host/common/ipc_server.h"
#include "host/common/named_lock.h"
#include "host/common/relay_handler.h"
#include "host/common/tool_launcher.h"

#include "host/panecraft/shell/async_handlers.h"
#include "host/panecraft/shell/context_ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillane::host {

// What both processes derive from the executable token without talking to each other: the
// folder, the socket name and the tool lock that keeps one helper per user and installation.
// The helper starts the server side; both processes start the client side.
class IpcContext {
public:
    // The folder defaults to ipc_directory(). Fails when the lock file cannot be made.
    static HostResult<std::unique_ptr<IpcContext>> create(std::string token,
                                                          std::optional<std::string> directory = std::nullopt);
    ~IpcContext();

    const std::string& directory() const { return directory_; }
    const std::string& token() const { return token_; }
    std::string pipe_name() const;

    // Helper only. Takes the tool lock for the rest of the process and serves the socket. True
    // when another helper holds the lock (nothing is taken). When the listener fails (it cannot
    // be created, or accepting fails for good), the channel is released and `on_listener_failed`
    // gets the error.
    HostResult<bool> start_server(const panecraft::ContextRef& context,
                                  std::function<void(const HostError&)> on_listener_failed);
    // Helper only, before its event loop and Qt exist: takes the tool lock and binds the socket
    // at once, so that windows' connects are queued from the first moments of the process, while
    // it loads, sets up and opens its database; start_server then serves that socket. When
    // another helper holds the lock, nothing is bound and start_server answers true.
    void listen_early();
    void set_server_engine(panecraft::EngineHandle engine);
    // Both processes; once. The tool path defaults to the helper beside the running executable.
    void start_client(const panecraft::ContextRef& context, ToolLauncher::ToolPath tool_path = ToolLauncher::get_tool_path);
    // Main process, before its event loop exists: starts the helper at once when none runs, so
    // that it loads and opens its database while this process sets up. The client of
    // start_client (whose tool path is then this one) goes on with the same launcher: it waits
    // for that helper's end, and its first "connect" launches no other.
    void launch_helper_early(ToolLauncher::ToolPath tool_path = ToolLauncher::get_tool_path);
    // launch_helper_early started a helper: none ran before this process. A helper that answers
    // later is this process's own, not a running instance to hand links to.
    bool launched_helper_early() const { return launched_early_; }

    const panecraft::SharedHandler<IpcServer>* server() const;
    const panecraft::SharedHandler<IpcClient>* client() const;

private:
    IpcContext(std::string token, std::string user, std::string directory, std::shared_ptr<NamedLock> lock)
        : token_(std::move(token)), user_(std::move(user)), directory_(std::move(directory)), lock_(std::move(lock)) {}

    std::string token_;
    std::string user_;
    std::string directory_;
    std::shared_ptr<NamedLock> lock_;
    std::shared_ptr<std::optional<RelayHandlerRegistration<IpcServer>>> server_;
    std::optional<RelayHandlerRegistration<IpcClient>> client_;
    std::shared_ptr<ToolLauncher> early_launcher_;
    // What listen_early found: the lock's outcome, and the socket bound (or why not) once held.
    std::optional<HostResult<NamedLock::TryLock>> early_lock_;
    std::optional<HostResult<BoundSocket>> early_socket_;
    bool launched_early_ = false;
};

}  // namespace quillane::host
