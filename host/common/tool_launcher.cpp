#include "host/common/tool_launcher.h"

#include "host/common/executable_token.h"
#include "host/common/logging_future.h"
#include "host/panecraft/util/log.h"
#include "host/common/socket_wait.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillane::host {
namespace {

constexpr std::string_view kLogTarget = "quillane_common::ipc::tool_launcher";
constexpr const char* kToolRelativePath = "/../libexec/quillane/zynhelper";

// Waits until the pidfd reports the child's exit, then reaps it.
QCoro::Task<Outcome> wait_for_exit(pid_t pid, int pidfd, std::string& status) {
    {
        QSocketNotifier exited(pidfd, QSocketNotifier::Read);
        auto pending26 = wait_activated(&exited);
        co_await std::move(pending26);
    }
    siginfo_t info {};
    int result;
    do {
        result = ::waitid(P_PID, id_t(pid), &info, WEXITED);
    } while (result != 0 && errno == EINTR);
    ::close(pidfd);
    if (result != 0) co_return Outcome{HostError::system(errno)};
    status = describe_exit(info.si_code, info.si_status);
    co_return Outcome{};
}

}  // namespace

std::string describe_exit(int code, int status) {
    if (code == CLD_EXITED) return "exit status: " + std::to_string(status);
    return "signal: " + std::to_string(status);
}

HostResult<> ToolLauncher::launch_if_needed() {
    auto locked = lock_->try_lock();
    if (!locked) return std::unexpected(locked.error());
    if (*locked == NamedLock::TryLock::WouldBlock) return {};
    lock_->release();
    spawn_logged(run());
    return {};
}

HostResult<std::string> ToolLauncher::get_tool_path() {
    auto self = current_executable_path();
    if (!self) return std::unexpected(self.error());
    std::string folder = *self;
    folder.erase(folder.rfind('/'));
    const std::string path = folder + kToolRelativePath;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::unexpected(HostError::from_errno(path, errno));
    std::string out(resolved);
    std::free(resolved);
    return out;
}

QCoro::Task<Outcome> ToolLauncher::run() {
    if (running_) co_return Outcome{};
    auto self = shared_from_this();
    running_ = true;
    Outcome outcome;
    std::string status;
    if (auto path = tool_path_(); !path) {
        outcome.error = path.error();
    } else {
        panecraft::log(panecraft::LogLevel::Debug, kLogTarget, "Launching Quillane Helper at " + *path);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        std::string token = token_;
        char* argv[] = {path->data(), token.data(), nullptr};
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, path->c_str(), nullptr, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            outcome.error = HostError::from_errno(*path, spawned);
        } else if (const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0)); pidfd < 0) {
            outcome.error = HostError::from_errno("pidfd_open", errno);
        } else {
            auto pending27 = wait_for_exit(pid, pidfd, status);
            outcome = co_await std::move(pending27);
            if (outcome.ok())
                panecraft::log(panecraft::LogLevel::Warning, kLogTarget,
                               "Quillane Helper prematurely exitted with status " + status);
        }
    }
    running_ = false;
    co_return outcome;
}

}  // namespace quillane::host
