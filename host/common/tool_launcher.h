#pragma once

#include "host/common/connection.h"
#include "host/common/host_error.h"
#include "host/common/named_lock.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <string>

namespace quillane::host {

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
    bool is_running() const { return running_; }

private:
    std::string token_;
    std::shared_ptr<NamedLock> lock_;
    ToolPath tool_path_;
    bool running_ = false;
};

// "exit status: <code>" or "signal: <number>", from a waitid() result.
std::string describe_exit(int code, int status);

}  // namespace quillane::host
