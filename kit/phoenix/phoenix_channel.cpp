#include "kit/phoenix/phoenix_channel.h"

#include "kit/async/clock.h"
#include "kit/phoenix/phoenix_socket.h"

namespace kit {

namespace {
PhoenixReply timeoutReply() { return {QStringLiteral("timeout"), Json::object()}; }

PhoenixReply replyOf(const PhoenixMessage& message) {
    const auto& p = message.payload;
    PhoenixReply reply;
    reply.status = p.contains("status") && p["status"].is_string() ? QString::fromStdString(p["status"].get<std::string>())
                                                                    : QStringLiteral("unknown");
    reply.response = p.contains("response") ? p["response"] : Json::object();
    return reply;
}
}  // namespace

PhoenixChannel::PhoenixChannel(PhoenixSocket& socket, QString topic, Json params)
    : socket_(socket), topic_(std::move(topic)), params_(std::move(params)) {}

PhoenixChannel::~PhoenixChannel() {
    for (auto& [ref, pending] : pending_) {
        if (pending.timer) pending.timer->cancel();
    }
    for (auto& waiter : joinWaiters_) {
        if (waiter.timer) waiter.timer->cancel();
    }
}

QCoro::Task<PhoenixReply> PhoenixChannel::join(std::chrono::milliseconds timeout) {
    wantJoined_ = true;
    Pending waiter;
    auto reply = waiter.reply;
    waiter.timer = currentTimers().startTimer(timeout, [reply]() mutable { reply.complete(timeoutReply()); });
    joinWaiters_.push_back(waiter);
    if (state_ != State::joining) {
        state_ = State::joining;
        if (socket_.isConnected()) sendJoin();
    }
    co_return co_await waiter.reply.future();
}

void PhoenixChannel::sendJoin() {
    joinRef_ = socket_.makeRef();
    socket_.send({joinRef_, joinRef_, topic_, phoenix::kJoin, params_});
}

void PhoenixChannel::finishJoin(const PhoenixReply& reply) {
    state_ = reply.isOk() ? State::joined : State::errored;
    for (auto& waiter : std::exchange(joinWaiters_, {})) {
        if (waiter.timer) waiter.timer->cancel();
        waiter.reply.complete(reply);
    }
}

QCoro::Task<PhoenixReply> PhoenixChannel::push(QString event, Json payload, std::chrono::milliseconds timeout) {
    return request(std::move(event), std::move(payload), timeout, joinRef_);
}

QCoro::Task<PhoenixReply> PhoenixChannel::leave(std::chrono::milliseconds timeout) {
    wantJoined_ = false;
    const bool wasJoined = state_ == State::joined;
    state_ = State::leaving;
    PhoenixReply reply{QStringLiteral("ok"), Json::object()};
    if (wasJoined && socket_.isConnected()) {
        std::weak_ptr<bool> alive = alive_;
        std::exception_ptr failure;
        try {
            reply = co_await request(phoenix::kLeave, Json::object(), timeout, joinRef_);
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.expired()) {
            if (failure) std::rethrow_exception(failure);
            co_return reply;
        }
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
    pending_.emplace(ref, std::move(pending));
    // Not sent while the socket is down: the push then times out, as the server never saw it.
    socket_.send({std::move(joinRef), ref, topic_, std::move(event), std::move(payload)});
    co_return co_await std::move(future);
}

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
    messages_.add(message);
}

void PhoenixChannel::onSocketOpen() {
    if (!wantJoined_) return;
    state_ = State::joining;
    sendJoin();
}

void PhoenixChannel::onSocketClose() {
    if (state_ == State::joined || state_ == State::joining) state_ = State::errored;
    // The server will never answer what it was asked on the dead connection.
    const auto lost = [] { return std::make_exception_ptr(PhoenixException(QStringLiteral("Connection closed"))); };
    for (auto& waiter : std::exchange(joinWaiters_, {})) {
        if (waiter.timer) waiter.timer->cancel();
        waiter.reply.completeError(lost());
    }
    for (auto& [ref, pending] : std::exchange(pending_, {})) {
        if (pending.timer) pending.timer->cancel();
        pending.reply.completeError(lost());
    }
}

}  // namespace kit
