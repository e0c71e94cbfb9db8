/*
 * Bridges an asynchronous source of connect parameters to an inner socket that asks for them
 * synchronously. connect() and the status listener start gatherings that store the newest
 * parameters in a shared holder, and the provider given to the inner socket copies them out. The
 * callbacks hold the holder weakly, so they don't keep it alive once the wrapper is gone.
 */
#include "ui/quillane/di/gathering_user_socket.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"

namespace quillane {

ParamsGatheringUserSocket::ParamsGatheringUserSocket(Gather gather, const SocketFactory& makeSocket) : gather_(std::move(gather)) {
    std::weak_ptr<Gathered> gathered = gathered_;
    socket_ = makeSocket([gathered]() -> QuillaneUserSocketParams {
        const auto held = gathered.lock();
        if (!held || !held->latest) throw kit::StateError(kSocketParamsNotGathered);
        return QuillaneUserSocketParams(*held->latest);
    });
    // The listener gets its own copy of the gatherer instead of this, because a detached gathering
    // can outlive the wrapper.
    Gather again = gather_;
    statusChanges_ = socket_->connectionStateChanges().listen([again, gathered](SocketConnectionStatus status) {
        const auto held = gathered.lock();
        if (status != SocketConnectionStatus::disconnected || !held || !held->wanted) return;
        // A failure is reported by the gatherer; the next attempt fails on the old parameters'
        // expiry at worst, and connect() gathers again.
        kit::startDetached(regather(again, gathered), [](std::exception_ptr) {});
    });
}

ParamsGatheringUserSocket::~ParamsGatheringUserSocket() { statusChanges_.cancel(); }

QCoro::Task<> ParamsGatheringUserSocket::regather(Gather gather, std::weak_ptr<Gathered> gathered) {
    auto gathering = gather();
    QuillaneUserSocketParams params = co_await std::move(gathering);
    if (const auto held = gathered.lock()) held->latest = std::move(params);
}

QCoro::Task<> ParamsGatheringUserSocket::connect() {
    // Set before the wait, so a drop reported during the gathering also gathers again.
    gathered_->wanted = true;
    auto gathering = gather_();
    QuillaneUserSocketParams params = co_await std::move(gathering);
    gathered_->latest = std::move(params);
    auto connecting = socket_->connect();
    co_await std::move(connecting);
}

QCoro::Task<> ParamsGatheringUserSocket::disconnect() {
    // Cleared first, so the disconnected status that follows starts no new gathering.
    gathered_->wanted = false;
    auto disconnecting = socket_->disconnect();
    co_await std::move(disconnecting);
}

}  // namespace quillane
