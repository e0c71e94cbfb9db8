#include "kit/phoenix/phoenix_socket.h"

#include "kit/async/detached.h"
#include "kit/phoenix/phoenix_channel.h"

#include <QRegularExpression>
#include <QWebSocket>

namespace kit {

namespace {

// The live channels (of `topic` when given), taken before they are told something: what they
// tell their listeners may make or drop channels, which changes the socket's list.
std::vector<std::shared_ptr<PhoenixChannel>> liveSocketChannels(const std::vector<std::weak_ptr<PhoenixChannel>>& channels,
                                                                const QString* topic = nullptr) {
    std::vector<std::shared_ptr<PhoenixChannel>> live;
    for (const auto& weak : channels) {
        auto channel = weak.lock();
        if (channel && (!topic || channel->topic() == *topic)) live.push_back(std::move(channel));
    }
    return live;
}

}  // namespace

int refusedUpgradeStatus(const QString& errorText) {
    static const QRegularExpression status(QStringLiteral(R"(http status code: (\d{3}))"), QRegularExpression::CaseInsensitiveOption);
    const auto match = status.match(errorText);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

const std::vector<std::chrono::seconds>& PhoenixSocket::reconnectDelays() {
    static const std::vector<std::chrono::seconds> delays = {std::chrono::seconds(0),  std::chrono::seconds(1),
                                                             std::chrono::seconds(2),  std::chrono::seconds(4),
                                                             std::chrono::seconds(8),  std::chrono::seconds(16),
                                                             std::chrono::seconds(32)};
    return delays;
}

namespace {
QCoro::Task<QUrlQuery> buildNow(PhoenixSocket::ParamsBuilder params) { co_return params(); }
}  // namespace

PhoenixSocket::PhoenixSocket(QUrl endpoint, ParamsBuilder params, QObject* parent)
    : PhoenixSocket(std::move(endpoint),
                    params ? AsyncParamsBuilder([params = std::move(params)] { return buildNow(params); }) : AsyncParamsBuilder(),
                    parent) {}

PhoenixSocket::PhoenixSocket(QUrl endpoint, AsyncParamsBuilder params, QObject* parent)
    : QObject(parent), endpoint_(std::move(endpoint)), params_(std::move(params)) {}

PhoenixSocket::~PhoenixSocket() {
    wanted_ = false;
    ++attemptId_;
    stopTimers();
    if (ws_) {
        ws_->disconnect(this);
        ws_->abort();
    }
}

void PhoenixSocket::connect() {
    wanted_ = true;
    // Already open, opening, building its parameters or waiting for the next retry.
    if (ws_ || buildingParams_ || reconnectTimer_) return;
    startAttempt();
}

void PhoenixSocket::disconnect() {
    wanted_ = false;
    // An attempt still waiting for its parameters must not open anything once they arrive.
    ++attemptId_;
    buildingParams_ = false;
    stopTimers();
    if (ws_) ws_->close();
}

void PhoenixSocket::stopTimers() {
    if (heartbeatTimer_) heartbeatTimer_->cancel();
    heartbeatTimer_.reset();
    if (reconnectTimer_) reconnectTimer_->cancel();
    reconnectTimer_.reset();
}

void PhoenixSocket::startAttempt() {
    buildingParams_ = true;
    startDetached(runAttempt(QPointer<PhoenixSocket>(this), ++attemptId_, params_));
}

// The parameters (the token among them) are built anew for every attempt. Static, with the
// builder held by the frame: the socket may be gone, or the attempt superseded, by the time the
// builder is done.
QCoro::Task<> PhoenixSocket::runAttempt(QPointer<PhoenixSocket> self, std::uint64_t attemptId, AsyncParamsBuilder params) {
    QUrlQuery query;
    QString failure;
    bool failed = false;
    try {
        if (params) query = co_await params();
    } catch (...) {
        failed = true;
        failure = describeException(std::current_exception());
    }
    if (!self || self->attemptId_ != attemptId || !self->wanted_) co_return;
    self->buildingParams_ = false;
    if (failed) {
        self->attemptFailed(failure);
    } else {
        self->openSocket(std::move(query));
    }
}

void PhoenixSocket::attemptFailed(const QString& reason) {
    // The retry is set before the event goes out: a listener's connect() then waits for it
    // instead of starting over at once (a builder failing at once would spin otherwise).
    scheduleReconnect();
    events_.add({PhoenixSocketEvent::Kind::error, reason});
}

void PhoenixSocket::openSocket(QUrlQuery query) {
    query.removeAllQueryItems(QStringLiteral("vsn"));
    query.addQueryItem(QStringLiteral("vsn"), phoenix::kVersion);
    currentUrl_ = endpoint_;
    currentUrl_.setQuery(query);
    ws_ = std::make_unique<QWebSocket>();
    QObject::connect(ws_.get(), &QWebSocket::connected, this, [this] { onConnected(); });
    QObject::connect(ws_.get(), &QWebSocket::disconnected, this, [this] { onDisconnected(); });
    QObject::connect(ws_.get(), &QWebSocket::textMessageReceived, this, [this](const QString& text) { onText(text); });
    // QWebSocket signals a refused handshake twice; one failed WebSocket is one error event.
    QObject::connect(ws_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, reported = false](QAbstractSocket::SocketError) mutable {
                         if (std::exchange(reported, true)) return;
                         const QString reason = ws_ ? ws_->errorString() : QString();
                         events_.add({PhoenixSocketEvent::Kind::error, reason, refusedUpgradeStatus(reason)});
                     });
    ws_->open(currentUrl_);
}

void PhoenixSocket::onConnected() {
    pendingHeartbeat_.reset();
    sendHeartbeat();
    heartbeatTimer_ = currentTimers().startPeriodic(heartbeatInterval, [this] {
        if (pendingHeartbeat_) {
            // The previous heartbeat went unanswered: the connection is dead.
            if (ws_) ws_->abort();
            return;
        }
        sendHeartbeat();
    });
}

void PhoenixSocket::sendHeartbeat() {
    pendingHeartbeat_ = makeRef();
    send({std::nullopt, pendingHeartbeat_, phoenix::kPhoenixTopic, phoenix::kHeartbeat, Json::object()});
}

void PhoenixSocket::onDisconnected() {
    const bool wasOpen = std::exchange(open_, false);
    pendingHeartbeat_.reset();
    if (heartbeatTimer_) heartbeatTimer_->cancel();
    heartbeatTimer_.reset();
    if (ws_) {
        ws_->disconnect(this);
        ws_.release()->deleteLater();
    }
    for (const auto& channel : liveSocketChannels(channels_)) channel->onSocketClose();
    if (wasOpen || !wanted_) events_.add({PhoenixSocketEvent::Kind::close, QString()});
    if (wanted_) scheduleReconnect();
}

void PhoenixSocket::scheduleReconnect() {
    const auto& delays = reconnectDelays();
    const auto delay = delays[std::min(attempt_, delays.size() - 1)];
    ++attempt_;
    reconnectTimer_ = currentTimers().startTimer(delay, [this] {
        reconnectTimer_.reset();
        if (wanted_ && !ws_ && !buildingParams_) startAttempt();
    });
}

void PhoenixSocket::onText(const QString& text) {
    PhoenixMessage message;
    try {
        message = PhoenixMessage::decode(text.toUtf8(), textEvents_);
    } catch (...) {
        reportError(std::current_exception());
        return;
    }
    // Nobody listening gets nothing, as the broadcast stream would drop it; the copy a listener
    // would get (a first sync's frame holds a hundred events) is not made for nobody.
    if (incoming_.hasListener()) incoming_.add(message);
    if (message.topic == phoenix::kPhoenixTopic) {
        if (message.event == phoenix::kReply && message.ref == pendingHeartbeat_) {
            pendingHeartbeat_.reset();
            if (!open_) {
                open_ = true;
                attempt_ = 0;
                // The channels there are rejoin before anyone hears of the open: a listener
                // that then joins one finds it joining already, and one it makes sends its own
                // join, so no channel sends two.
                for (const auto& channel : liveSocketChannels(channels_)) channel->onSocketOpen();
                events_.add({PhoenixSocketEvent::Kind::open, QString()});
            }
        }
        return;
    }
    for (const auto& channel : liveSocketChannels(channels_, &message.topic)) channel->handle(message);
}

bool PhoenixSocket::send(const PhoenixMessage& message) {
    if (!ws_ || (!open_ && message.topic != phoenix::kPhoenixTopic)) return false;
    ws_->sendTextMessage(QString::fromUtf8(message.encode()));
    return true;
}

QString PhoenixSocket::makeRef() { return QString::number(++nextRef_); }

std::shared_ptr<PhoenixChannel> PhoenixSocket::channel(const QString& topic, Json params) {
    auto channel = std::make_shared<PhoenixChannel>(*this, topic, std::move(params));
    std::erase_if(channels_, [](const auto& weak) { return weak.expired(); });
    channels_.push_back(channel);
    return channel;
}

void PhoenixSocket::removeChannel(const PhoenixChannel* channel) {
    std::erase_if(channels_, [channel](const auto& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == channel;
    });
}

}  // namespace kit

#include "moc_phoenix_socket.cpp"
