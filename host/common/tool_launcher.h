#pragma once

#include "host/common/connection.h"
#include "host/common/host_error.h"
#include "host/common/named_lock.h"
#include "host/common/socket_appearance.h"
#include "kit/async/completer.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace quillane::host {

// A started child process and the pidfd that reports its end.
struct Spawned {
    pid_t pid = 0;
    int pidfd = -1;
};

// Starts the helper executable when no helper holds the tool lock. The helper is started with
// posix_spawn (in its own session, so it outlives this process and its terminal), with the
// executable token as its only argument; a pidfd tells when it has exited. The helper is never
// stopped from here.
class ToolLauncher : public std::enable_shared_from_this<ToolLauncher> {
public:
    using ToolPath = std::function<HostResult<std::string>()>;

    ToolLauncher(std::string token, std::shared_ptr<NamedLock> lock, ToolPath tool_path = get_tool_path)
        : token_(std::move(token)), lock_(std::move(lock)), tool_path_(std::move(tool_path)) {}

    // When the lock is free: starts the launch task (not awaited). When a helper holds it (this
    // process included): nothing. A lock failure is the error.
    HostResult<> launch_if_needed();
    // <folder of the running executable>/../libexec/quillane/zynhelper, canonicalized.
    static HostResult<std::string> get_tool_path();
    // Starts the helper and waits, without blocking the thread, until it exits. Ends at once
    // while a helper of this launcher is running.
    QCoro::Task<Outcome> run();
    // As launch_if_needed, for a process whose event loop does not run yet: the helper starts at
    // once and watch_launched(), called once the loop exists, waits for its exit as run() does.
    // True when it started one; false when a helper holds the lock or this launcher's runs.
    HostResult<bool> launch_now_if_needed();
    void watch_launched();
    bool is_running() const { return running_; }
    // The socket the helper listens on: a helper this launcher starts is watched for it.
    void set_socket(std::string directory, std::string name);
    // Until a helper this launcher started is ready for a connect: its socket is in place, or it
    // has ended (a connect is then refused as ever), or kReadyWaitLimitMs have gone by. At once
    // when no helper of ours is starting.
    QCoro::Task<> until_ready();
    static constexpr int kReadyWaitLimitMs = 3000;

private:
    // The helper's socket came, or the helper ended: the waiters go on.
    void settle();
    std::string token_;
    std::shared_ptr<NamedLock> lock_;
    ToolPath tool_path_;
    // The helper started (running_ set), or the error.
    HostResult<Spawned> spawn();
    QCoro::Task<Outcome> watch(Spawned child);

    bool running_ = false;
    std::optional<Spawned> unwatched_;  // started by launch_now_if_needed, not yet watched
    std::string socket_directory_;
    std::string socket_name_;
    // While a helper this launcher started has not put its socket in place.
    std::unique_ptr<SocketAppearance> appearance_;
    std::vector<kit::Completer<void>> ready_waiters_;
    // Helpers started so far: a wait's time limit applies to the launch it began under.
    std::uint64_t launches_ = 0;
};

// "exit status: <code>" or "signal: <number>", from a waitid() result.
std::string describe_exit(int code, int status);

// Starts the executable with the arguments (argv[0] is the path), in its own session, with the
// environment and standard streams inherited.
HostResult<Spawned> spawn_process(const std::string& path, const std::vector<std::string>& arguments);
struct Exited {
    std::optional<HostError> error;
    std::string status;  // describe_exit's words
};
// Waits without blocking the thread until the child exits, and reaps it.
QCoro::Task<Exited> wait_for_exit(Spawned child);

}  // namespace quillane::host
