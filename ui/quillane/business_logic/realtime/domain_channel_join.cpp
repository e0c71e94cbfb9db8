/*
 * Shares one channel join among overlapping callers: the first caller joins, and later ones queue
 * a completer in the InFlight that `joining_` points to. Whoever takes that InFlight out of
 * `joining_` settles it, be it the join, release() or the destructor. After its await, the first
 * caller therefore checks `alive_` and `joining_` before touching members.
 */
#include "ui/quillane/business_logic/realtime/domain_channel_join.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"

#include <utility>
#include <vector>

namespace quillane {

struct DomainChannelJoin::InFlight {
    std::vector<kit::Completer<void>> waiters;
    void finish(const std::exception_ptr& error) {
        // The list is emptied first, so a repeated finish completes nobody twice.
        for (auto& waiter : std::exchange(waiters, {})) {
            if (error) {
                waiter.completeError(error);
            } else {
                waiter.complete();
            }
        }
    }
};

DomainChannelJoin::~DomainChannelJoin() {
    if (auto pending = std::exchange(joining_, nullptr)) pending->finish(nullptr);
}

QCoro::Task<> DomainChannelJoin::join(QuillaneUserSocket& socket, QString topic, std::function<void()> onJoined) {
    if (joined_) co_return;
    if (joining_) {
        kit::Completer<void> waiter;
        joining_->waiters.push_back(waiter);
        co_await waiter.future();
        co_return;
    }
    auto state = std::make_shared<InFlight>();
    joining_ = state;
    // Expires with this object, which may be destroyed during the await.
    std::weak_ptr<bool> alive = alive_;
    auto channel = socket.channel(topic);
    channel_ = channel;
    try {
        co_await channel->join();
    } catch (...) {
        const auto error = std::current_exception();
        // After a release, `joining_` differs and the channel belongs to release()'s caller, so it
        // is not left here.
        if (!alive.expired() && joining_ == state) {
            joining_.reset();
            if (channel_ == channel) channel_.reset();
            kit::startDetached(channel->leave());
        }
        state->finish(error);
        throw;
    }
    if (alive.expired()) co_return;
    if (joining_ == state) {
        joining_.reset();
        if (channel_ == channel) {
            joined_ = true;
            if (onJoined) onJoined();
        }
    }
    state->finish(nullptr);
}

std::shared_ptr<QuillaneChannel> DomainChannelJoin::release() {
    if (auto pending = std::exchange(joining_, nullptr)) pending->finish(nullptr);
    joined_ = false;
    return std::exchange(channel_, nullptr);
}

}  // namespace quillane
