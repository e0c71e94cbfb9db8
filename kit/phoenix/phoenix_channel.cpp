/*
 * Keeps one topic joined over a shared socket and matches replies to the requests that await them.
 * Callers waiting for a join collect in joinWaiters_ and share a single join message, while other
 * requests wait in pending_ under their own ref. Incoming messages enter through handle, and
 * connection changes through onSocketOpen and onSocketClose. wantJoined_ records whether the
 * channel should be joined at all and so decides whether it joins again after a reconnect or a
 * refusal. Callbacks and coroutines that may outlive the channel test alive_ before touching it.
 */
#include "kit/phoenix/phoenix_channel.h"

#include "kit/async/clock.h"
#include "kit/phoenix/phoenix_socket.h"

#include <algorithm>

namespace kit {

namespace {
PhoenixReply timeoutReply() { return {QStringLiteral("timeout"), Json::object()}; }

// Each key is tested with contains first, because indexing a const nlohmann object by an absent
// key is undefined. A reply without a text status still yields a result, with status "unknown".
PhoenixReply replyOf(const PhoenixMessage& message) {
    const auto& p = message.payload;
    PhoenixReply reply;
    reply.status = p.contains("status") && p["status"].is_string() ? QString::fromStdString(p["status"].get<std::string>())
                                                                    : QStringLiteral("unknown");
    reply.response = p.contains("response") ? p["response"] : Json::object();
    return reply;
}
}  // namespace

const std::vector<std::chrono::seconds>& PhoenixChannel::rejoinDelays() {
    static const std::vector<std::chrono::seconds> delays = {std::chrono::seconds(1), std::chrono::seconds(2),
                                                             std::chrono::seconds(4), std::chrono::seconds(8),
                                                             std::chrono::seconds(16), std::chrono::seconds(32)};
    return delays;
}

PhoenixChannel::PhoenixChannel(PhoenixSocket& socket, QString topic, Json params)
    : socket_(socket), topic_(std::move(topic)), params_(std::move(params)) {}

PhoenixChannel::~PhoenixChannel() {
    cancelRejoin();
    for (auto& [ref, pending] : pending_) {
        if (pending.timer) pending.timer->cancel();
    }
    for (auto& waiter : joinWaiters_) {
        if (waiter.timer) waiter.timer->cancel();
    }
}

// A call made while a join is under way only adds a waiter and sends nothing. A timeout answers
// its own caller alone: state_ stays joining, so a late reply can still complete the join.
QCoro::Task<PhoenixReply> PhoenixChannel::join(std::chrono::milliseconds timeout) {
    wantJoined_ = true;
    Pending waiter;
    auto reply = waiter.reply;
    waiter.timer = currentTimers().startTimer(timeout, [reply]() mutable { reply.complete(timeoutReply()); });
    joinWaiters_.push_back(waiter);
    if (state_ != State::joining) {
        cancelRejoin();
        state_ = State::joining;
        // With the socket down nothing is sent now; onSocketOpen sends the join later because
        // wantJoined_ is set.
        if (socket_.isConnected()) sendJoin();
    }
    co_return co_await waiter.reply.future();
}

void PhoenixChannel::sendJoin() {
    // The join's own ref doubles as the joinRef of what follows, and handle uses it to tell this
    // join from earlier ones.
    joinRef_ = socket_.makeRef();
    socket_.send({joinRef_, joinRef_, topic_, phoenix::kJoin, params_});
}

void PhoenixChannel::finishJoin(const PhoenixReply& reply) {
    state_ = reply.isOk() ? State::joined : State::errored;
    // A refused join that someone awaits is theirs to retry; the rejoin the channel sent by itself
    // after a reconnect has nobody else to try it again.
    const bool unawaited = joinWaiters_.empty();
    // The list is emptied before anyone is answered, as a resumed caller may call join again and
    // add to it during the loop.
    for (auto& waiter : std::exchange(joinWaiters_, {})) {
        if (waiter.timer) waiter.timer->cancel();
        waiter.reply.complete(reply);
    }
    if (reply.isOk()) {
        rejoinAttempt_ = 0;
    } else if (unawaited && wantJoined_) {
        scheduleRejoin();
    }
}

void PhoenixChannel::scheduleRejoin() {
    cancelRejoin();
    const auto& delays = rejoinDelays();
    // Attempts 0 to 5 wait 1, 2, 4, 8, 16 and 32 seconds; later ones stay at 32.
    const auto delay = delays[std::min(rejoinAttempt_, delays.size() - 1)];
    ++rejoinAttempt_;
    std::weak_ptr<bool> alive = alive_;
    rejoinTimer_ = currentTimers().startTimer(delay, [this, alive] {
        if (alive.expired()) return;
        rejoinTimer_.reset();
        // The channel may have been left or joined again, or the connection lost, during the
        // delay.
        if (!wantJoined_ || state_ != State::errored || !socket_.isConnected()) return;
        state_ = State::joining;
        sendJoin();
    });
}

void PhoenixChannel::cancelRejoin() {
    if (rejoinTimer_) rejoinTimer_->cancel();
    rejoinTimer_.reset();
}

QCoro::Task<PhoenixReply> PhoenixChannel::push(QString event, Json payload, std::chrono::milliseconds timeout) {
    return request(std::move(event), std::move(payload), timeout, joinRef_);
}

QCoro::Task<PhoenixReply> PhoenixChannel::leave(std::chrono::milliseconds timeout) {
    wantJoined_ = false;
    cancelRejoin();
    rejoinAttempt_ = 0;
    // Must be read before state_ is overwritten. A channel that is not joined has nothing to tell
    // the server and reports "ok" without sending.
    const bool wasJoined = state_ == State::joined;
    state_ = State::leaving;
    PhoenixReply reply{QStringLiteral("ok"), Json::object()};
    if (wasJoined && socket_.isConnected()) {
        std::weak_ptr<bool> alive = alive_;
        // The error is held back so that both outcomes pass the same checks below before it is
        // rethrown.
        std::exception_ptr failure;
        try {
            reply = co_await request(phoenix::kLeave, Json::object(), timeout, joinRef_);
        } catch (...) {
            failure = std::current_exception();
        }
        // The channel may have been destroyed during the wait, so from here only locals may be
        // used until this check has passed.
        if (alive.expired()) {
            if (failure) std::rethrow_exception(failure);
            co_return reply;
        }
        // A join sent while the leave was on its way stands: its state and ref are its own.
        if (state_ != State::leaving) {
            if (failure) std::rethrow_exception(failure);
            co_return reply;
        }
        // Happens when the connection drops during the leave: onSocketClose fails the request but
        // does not change a leaving state, so the channel is closed here.
        if (failure) {
            state_ = State::closed;
            joinRef_.reset();
            std::rethrow_exception(failure);
        }
    }
    state_ = State::closed;
    joinRef_.reset();
    co_return reply;
}

QCoro::Task<PhoenixReply> PhoenixChannel::request(QString event, Json payload, std::chrono::milliseconds timeout,
                                                  std::optional<QString> joinRef) {
    const auto ref = socket_.makeRef();
    Pending pending;
    std::weak_ptr<bool> alive = alive_;
    pending.timer = currentTimers().startTimer(timeout, [this, ref, alive] {
        if (!alive.expired()) settle(ref, timeoutReply());
    });
    auto future = pending.reply.future();
    // Registered before sending, so that a reply finds its entry however soon it arrives.
    pending_.emplace(ref, std::move(pending));
    // Not sent while the socket is down: the push then times out, as the server never saw it.
    socket_.send({std::move(joinRef), ref, topic_, std::move(event), std::move(payload)});
    co_return co_await std::move(future);
}

// The reply and the timeout both end here, and whichever comes first removes the entry, so the
// other finds nothing. The entry is erased before completion because a resumed caller may change
// pending_.
void PhoenixChannel::settle(const QString& ref, PhoenixReply reply) {
    auto it = pending_.find(ref);
    if (it == pending_.end()) return;
    auto pending = std::move(it->second);
    pending_.erase(it);
    if (pending.timer) pending.timer->cancel();
    pending.reply.complete(std::move(reply));
}

void PhoenixChannel::handle(const PhoenixMessage& message) {
    if (message.event == phoenix::kReply && message.ref) {
        // Only the current join's reply may change the state. If the channel is already leaving,
        // that reply goes to settle, which has no entry for its ref and ignores it.
        if (state_ == State::joining && message.ref == joinRef_) {
            finishJoin(replyOf(message));
        } else {
            settle(*message.ref, replyOf(message));
        }
        return;
    }
    // Messages of an earlier join of this topic are stale.
    if (message.joinRef && joinRef_ && message.joinRef != joinRef_) return;
    if (message.event == phoenix::kClose) {
        state_ = State::closed;
    } else if (message.event == phoenix::kError) {
        state_ = State::errored;
    }
    // Close and error messages are passed on too, after state_ has been updated, so listeners see
    // the new state.
    messages_.add(message);
}

void PhoenixChannel::onSocketOpen() {
    if (!wantJoined_) return;
    // The join is sent under a new ref, and its reply also answers callers who began waiting while
    // the socket was down.
    state_ = State::joining;
    sendJoin();
}

void PhoenixChannel::onSocketClose() {
    // The next open rejoins at once, and its refusals start the retries over.
    cancelRejoin();
    rejoinAttempt_ = 0;
    if (state_ == State::joined || state_ == State::joining) state_ = State::errored;
    // The server will never answer what it was asked on the dead connection.
    const auto lost = [] { return std::make_exception_ptr(PhoenixException(QStringLiteral("Connection closed"))); };
    for (auto& waiter : std::exchange(joinWaiters_, {})) {
        if (waiter.timer) waiter.timer->cancel();
        waiter.reply.completeError(lost());
    }
    // Requests fail at once instead of running into their timeouts. The map is swapped out first,
    // since a resumed caller may push again.
    for (auto& [ref, pending] : std::exchange(pending_, {})) {
        if (pending.timer) pending.timer->cancel();
        pending.reply.completeError(lost());
    }
}

}  // namespace kit
