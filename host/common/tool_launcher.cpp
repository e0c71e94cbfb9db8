/*
 * Starts the helper process, follows it to its exit through a pidfd, and holds back connects until
 * its socket is in place. The launch calls probe the lock, then spawn() starts the child and sets
 * running_, and watch() clears it after the exit. Waiters in until_ready() are released by
 * settle(), which runs when the socket appears, the helper ends or the time limit passes. This
 * state has no locking of its own, and the waits depend on a running Qt event loop.
 */
#include "host/common/tool_launcher.h"

#include "host/common/executable_token.h"
#include "host/common/logging_future.h"
#include "host/panecraft/util/log.h"
#include "host/common/socket_wait.h"

#include <QSocketNotifier>
#include <QTimer>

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

constexpr std::string_view kToolLauncherLogTarget = "quillane_common::ipc::tool_launcher";
// Appended to a folder without a trailing slash, hence the leading one.
constexpr const char* kToolRelativePath = "/../libexec/quillane/zynhelper";

}  // namespace

HostResult<Spawned> spawn_process(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> copies{path};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    // Filled only once copies is complete: growing that vector could move the strings and leave
    // these pointers dangling.
    std::vector<char*> argv;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    Spawned child;
    // posix_spawn returns the error number instead of setting errno.
    const int spawned = ::posix_spawn(&child.pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return std::unexpected(HostError::from_errno(path, spawned));
    // The pid cannot have been reused by now, even if the child has already exited: it stays a
    // zombie until wait_for_exit() reaps it.
    child.pidfd = int(::syscall(SYS_pidfd_open, child.pid, 0));
    if (child.pidfd < 0) return std::unexpected(HostError::from_errno("pidfd_open", errno));
    return child;
}

QCoro::Task<Exited> wait_for_exit(Spawned child) {
    {
        // A pidfd becomes readable when its process ends. The inner scope destroys the notifier
        // before the descriptor is closed below.
        QSocketNotifier exited(child.pidfd, QSocketNotifier::Read);
        auto waiting = wait_activated(&exited);
        co_await std::move(waiting);
    }
    siginfo_t info {};
    int result;
    do {
        result = ::waitid(P_PID, id_t(child.pid), &info, WEXITED);
    } while (result != 0 && errno == EINTR);
    ::close(child.pidfd);
    if (result != 0) co_return Exited{HostError::system(errno), {}};
    co_return Exited{{}, describe_exit(info.si_code, info.si_status)};
}

// For CLD_EXITED the status is the exit code; otherwise it is taken as a signal number.
std::string describe_exit(int code, int status) {
    if (code == CLD_EXITED) return "exit status: " + std::to_string(status);
    return "signal: " + std::to_string(status);
}

HostResult<> ToolLauncher::launch_if_needed() {
    auto locked = lock_->try_lock();
    if (!locked) return std::unexpected(locked.error());
    if (*locked == NamedLock::TryLock::WouldBlock) return {};
    // Taking the lock was only a probe; it must be free again for the helper.
    lock_->release();
    spawn_logged(run());
    return {};
}

HostResult<std::string> ToolLauncher::get_tool_path() {
    auto self = current_executable_path();
    if (!self) return std::unexpected(self.error());
    std::string folder = *self;
    // For /opt/q/bin/app this leaves /opt/q/bin, and the path resolves to
    // /opt/q/libexec/quillane/zynhelper.
    folder.erase(folder.rfind('/'));
    const std::string path = folder + kToolRelativePath;
    // Fails when the file does not exist, so a missing helper is reported here. With a null buffer
    // realpath allocates the result, which is freed below.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::unexpected(HostError::from_errno(path, errno));
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Unlike launch_if_needed(), this hands a failed start back to the caller. After a true result
// watch_launched() has to follow: until watch() sees the exit, running_ stays set and this object
// starts no other helper.
HostResult<bool> ToolLauncher::launch_now_if_needed() {
    auto locked = lock_->try_lock();
    if (!locked) return std::unexpected(locked.error());
    if (*locked == NamedLock::TryLock::WouldBlock) return false;
    lock_->release();
    // The lock can still be free while our helper is starting up, so running_ prevents a second
    // one.
    if (running_) return false;
    auto child = spawn();
    if (!child) return std::unexpected(child.error());
    unwatched_ = *child;
    return true;
}

void ToolLauncher::watch_launched() {
    if (!unwatched_) return;
    const Spawned child = *unwatched_;
    // Emptied first, so a second call does not watch and reap the same child again.
    unwatched_.reset();
    spawn_logged(watch(child));
}

HostResult<Spawned> ToolLauncher::spawn() {
    auto path = tool_path_();
    if (!path) return std::unexpected(path.error());
    panecraft::log(panecraft::LogLevel::Debug, kToolLauncherLogTarget, "Launching Quillane Helper at " + *path);
    // Watched before the helper starts, so that its socket cannot come unseen.
    if (!socket_name_.empty()) appearance_ = SocketAppearance::watch(socket_directory_, socket_name_);
    auto child = spawn_process(*path, {token_});
    if (!child) {
        appearance_.reset();
        return std::unexpected(child.error());
    }
    running_ = true;
    ++launches_;
    return child;
}

QCoro::Task<Outcome> ToolLauncher::watch(Spawned child) {
    // Keeps the launcher alive while the coroutine is suspended.
    auto self = shared_from_this();
    auto waiting = wait_for_exit(child);
    auto exited = co_await std::move(waiting);
    Outcome outcome{exited.error};
    if (outcome.ok())
        panecraft::log(panecraft::LogLevel::Warning, kToolLauncherLogTarget, "Quillane Helper prematurely exitted with status " + exited.status);
    // Cleared before the waiters are released, so one that resumes at once already finds the
    // launcher stopped.
    running_ = false;
    settle();
    co_return outcome;
}

void ToolLauncher::set_socket(std::string directory, std::string name) {
    socket_directory_ = std::move(directory);
    socket_name_ = std::move(name);
}

void ToolLauncher::settle() {
    appearance_.reset();
    // Swapped out first, so completing a waiter cannot change the list being walked.
    std::vector<kit::Completer<void>> waiters;
    waiters.swap(ready_waiters_);
    for (auto& waiter : waiters) waiter.complete();
}

QCoro::Task<> ToolLauncher::until_ready() {
    auto self = shared_from_this();
    if (!running_ || !appearance_) co_return;
    // The socket may have come between the start and this call.
    if (appearance_->appeared()) {
        settle();
        co_return;
    }
    kit::Completer<void> ready;
    ready_waiters_.push_back(ready);
    // The first waiter sets up the callback and the timer for all; later ones just join the list.
    if (ready_waiters_.size() == 1) {
        appearance_->on_change([weak = weak_from_this()] {
            const auto launcher = weak.lock();
            if (launcher && launcher->appearance_ && launcher->appearance_->appeared()) launcher->settle();
        });
        // A helper that hangs before it binds holds no connect for ever: past the limit the
        // waiters go on, their connect is refused and the engine's reconnect schedule takes over.
        QTimer::singleShot(kReadyWaitLimitMs, [weak = weak_from_this(), launch = launches_] {
            const auto launcher = weak.lock();
            // If helper 1 ends and helper 2 starts within the limit, the timer from launch 1 finds
            // launches_ at 2 and leaves the new waiters alone.
            if (launcher && launcher->launches_ == launch && !launcher->ready_waiters_.empty()) launcher->settle();
        });
    }
    auto waiting = ready.future();
    co_await std::move(waiting);
}

QCoro::Task<Outcome> ToolLauncher::run() {
    // Already running counts as success, and the caller does not wait for that helper's exit.
    if (running_) co_return Outcome{};
    auto self = shared_from_this();
    // spawn() marks the launcher running; watch() marks it stopped once the helper has exited.
    auto child = spawn();
    if (!child) co_return Outcome{child.error()};
    auto watching = watch(*child);
    Outcome outcome = co_await std::move(watching);
    co_return outcome;
}

}  // namespace quillane::host
