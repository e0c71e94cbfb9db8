/*
 * Owns both ends of the relay for one user and token: the server with its lock and socket, and the
 * client handler with its launcher. Each end has an optional early step, listen_early before
 * start_server and launch_helper_early before start_client, whose result waits in a member until
 * the later call takes it over. The lock object is shared with the launcher, and the server's
 * registration lives until its accept loop ends or this context goes.
 */
#include "host/common/ipc_context.h"

#include "host/common/ipc_names.h"
#include "host/common/logging_future.h"
#include "host/panecraft/util/late.h"
#include "kit/async/detached.h"

namespace quillane::host {

HostResult<std::unique_ptr<IpcContext>> IpcContext::create(std::string token, std::optional<std::string> directory) {
    if (!directory) {
        auto found = ipc_directory();
        if (!found) return std::unexpected(found.error());
        directory = std::move(*found);
    }
    std::string user = current_user_name();
    auto lock = NamedLock::create(tool_lock_name(user, token), *directory);
    if (!lock) return std::unexpected(lock.error());
    return std::unique_ptr<IpcContext>(new IpcContext(std::move(token), std::move(user), std::move(*directory), std::move(*lock)));
}

IpcContext::~IpcContext() = default;

std::string IpcContext::pipe_name() const { return host::pipe_name(user_, token_); }

// Gives true when the lock is held elsewhere and false when this process now serves. A failed bind
// is not returned here; it travels into the accept loop.
HostResult<bool> IpcContext::start_server(const panecraft::ContextRef& context,
                                          std::function<void(const HostError&)> on_listener_failed) {
    auto locked = early_lock_ ? std::move(*early_lock_) : lock_->try_lock();
    // Moving out leaves the optional engaged, so it is cleared to keep a later call from reading
    // the spent result.
    early_lock_.reset();
    if (!locked) return std::unexpected(locked.error());
    if (*locked == NamedLock::TryLock::WouldBlock) return true;
    // The lock stays held until the process exits. The channel is there before any engine
    // runs, so the server engine's first "register" finds it.
    server_ = std::make_shared<std::optional<RelayHandlerRegistration<IpcServer>>>(
        RelayHandlerRegistration<IpcServer>::new_(context, kIpcServerChannel, IpcServer()));
    std::optional<HostResult<BoundSocket>> bound = std::move(early_socket_);
    early_socket_.reset();
    if (!bound) bound.emplace(BoundSocket::bind(pipe_name(), directory_));
    // Captures nothing and takes its inputs as parameters: the coroutine outlives this local
    // lambda object, and captures would end with it.
    auto accept_loop = [](std::weak_ptr<std::optional<RelayHandlerRegistration<IpcServer>>> slot,
                          HostResult<BoundSocket> socket,
                          std::function<void(const HostError&)> on_failed) -> QCoro::Task<Outcome> {
        QCoro::Task<Outcome> loop;
        {
            // The strong reference is confined to this block, so the running loop does not keep
            // the registration alive.
            auto registration = slot.lock();
            if (!registration || !*registration) co_return Outcome{};
            loop = (*registration)->handler()->borrow()->start_on(std::move(socket));
        }
        Outcome outcome = co_await std::move(loop);
        // Locked anew because the context may have gone during the wait. The registration is
        // dropped before the failure is reported.
        if (auto registration = slot.lock()) registration->reset();
        if (outcome.error && on_failed) on_failed(*outcome.error);
        co_return outcome;
    };
    spawn_logged(accept_loop(server_, std::move(*bound), std::move(on_listener_failed)));
    return false;
}

void IpcContext::listen_early() {
    if (early_lock_ || server_) return;
    early_lock_.emplace(lock_->try_lock());
    // Binds only with the lock in hand; a failed or refused lock is kept for start_server to
    // report.
    if (*early_lock_ && **early_lock_ == NamedLock::TryLock::Locked)
        early_socket_.emplace(BoundSocket::bind(pipe_name(), directory_));
}

void IpcContext::set_server_engine(panecraft::EngineHandle engine) {
    if (server_ && *server_) (*server_)->handler()->borrow()->set_server_engine(engine);
}

void IpcContext::start_client(const panecraft::ContextRef& context, ToolLauncher::ToolPath tool_path) {
    if (client_) panecraft::fatal("start_client may only be called once");
    // With an early launcher present, the tool_path given here is ignored.
    auto launcher = early_launcher_ ? std::move(early_launcher_) : std::make_shared<ToolLauncher>(token_, lock_, std::move(tool_path));
    launcher->set_socket(directory_, pipe_name());
    launcher->watch_launched();
    client_.emplace(RelayHandlerRegistration<IpcClient>::new_(
        context, kIpcClientChannel, IpcClient(pipe_name(), directory_, std::move(launcher))));
}

void IpcContext::launch_helper_early(ToolLauncher::ToolPath tool_path) {
    if (client_ || early_launcher_) return;
    early_launcher_ = std::make_shared<ToolLauncher>(token_, lock_, std::move(tool_path));
    early_launcher_->set_socket(directory_, pipe_name());
    // A failure here is met again by the first "connect", which reports it.
    const auto launched = early_launcher_->launch_now_if_needed();
    // An error counts as not launched.
    launched_early_ = launched && *launched;
}

// Null before start_server and again once the accept loop has ended, so callers should not hold on
// to the pointer.
const panecraft::SharedHandler<IpcServer>* IpcContext::server() const {
    return server_ && *server_ ? &(*server_)->handler() : nullptr;
}

const panecraft::SharedHandler<IpcClient>* IpcContext::client() const { return client_ ? &client_->handler() : nullptr; }

}  // namespace quillane::host
