#pragma once

#include "kit/async/clock.h"
#include "kit/async/publish_subject.h"
#include "kit/phoenix/phoenix_message.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWebSocket;

namespace kit {

class PhoenixChannel;

// What the socket's connection did: opened (after the first heartbeat was answered), closed,
// or failed (with the reason). A failure whose server answered the upgrade with an HTTP status
// other than 101 carries that status (401 and 403: the server refused the connect parameters'
// credentials); 0 for every other event.
struct PhoenixSocketEvent {
    enum class Kind { open, close, error };
    Kind kind;
    QString reason;
    int refusedStatus = 0;
};

// The HTTP status in the WebSocket's message about a refused upgrade ("... Unhandled http status
// code: 403 (Forbidden)."), 0 when the message names none.
int refusedUpgradeStatus(const QString& errorText);

// The failures of the socket itself; error reporting leaves these out.
class PhoenixException : public Exception {
public:
    using Exception::Exception;
    QString typeName() const override { return QStringLiteral("PhoenixException"); }
};

// A Phoenix channels client over QWebSocket. Connect parameters are built anew at the start of
// every attempt (the builder may be asynchronous: the attempt waits for it); after a failed attempt
// or a lost connection it tries again after 0, 1, 2, 4, 8, 16 and then every 32 s, and its
// channels rejoin. A builder that fails ends its attempt like a refused connection: an error
// event, then the next delay. A heartbeat goes out on open (open is reported once it is answered)
// and then every 30 s; an unanswered heartbeat closes the connection. All timers come from the
// context's timer factory.
class PhoenixSocket : public QObject {
    Q_OBJECT
public:
    using ParamsBuilder = std::function<QUrlQuery()>;
    using AsyncParamsBuilder = std::function<QCoro::Task<QUrlQuery>()>;
    static constexpr std::chrono::seconds heartbeatInterval{30};
    static constexpr std::chrono::seconds defaultTimeout{10};
    static const std::vector<std::chrono::seconds>& reconnectDelays();

    // `endpoint` is the socket's URL without query (ws or wss).
    PhoenixSocket(QUrl endpoint, ParamsBuilder params, QObject* parent = nullptr);
    PhoenixSocket(QUrl endpoint, AsyncParamsBuilder params, QObject* parent = nullptr);
    ~PhoenixSocket() override;

    void connect();
    void disconnect();
    bool isConnected() const { return open_; }
    Stream<PhoenixSocketEvent> events() { return events_.stream(); }
    // Whether an attempt waits for its connect parameters.
    bool isBuildingParams() const { return buildingParams_; }
    // The URL of the current attempt with the given query (for logs, redact it first).
    QUrl currentUrl() const { return currentUrl_; }

    std::shared_ptr<PhoenixChannel> channel(const QString& topic, Json params = Json::object());
    void removeChannel(const PhoenixChannel* channel);

    // Sends a frame; false when the socket is not open.
    bool send(const PhoenixMessage& message);
    QString makeRef();

    // Frames as they arrive and go (for tests and diagnostics).
    Stream<PhoenixMessage> incoming() { return incoming_.stream(); }
    // Frames of these events arrive with their payload as text (PhoenixMessage::payloadText),
    // for readers that read it straight into their own values.
    void readPayloadsAsText(QSet<QString> events) { textEvents_ = std::move(events); }

private:
    void startAttempt();
    static QCoro::Task<> runAttempt(QPointer<PhoenixSocket> self, std::uint64_t attemptId, AsyncParamsBuilder params);
    void attemptFailed(const QString& reason);
    void openSocket(QUrlQuery query);
    void onConnected();
    void onDisconnected();
    void onText(const QString& text);
    void sendHeartbeat();
    void scheduleReconnect();
    void stopTimers();

    QUrl endpoint_;
    AsyncParamsBuilder params_;
    QUrl currentUrl_;
    // Tells the current attempt from those superseded by disconnect() or a newer connect().
    std::uint64_t attemptId_ = 0;
    bool buildingParams_ = false;
    std::unique_ptr<QWebSocket> ws_;
    bool wanted_ = false;
    bool open_ = false;
    std::size_t attempt_ = 0;
    std::uint64_t nextRef_ = 0;
    std::optional<QString> pendingHeartbeat_;
    std::shared_ptr<Timer> heartbeatTimer_;
    std::shared_ptr<Timer> reconnectTimer_;
    PublishSubject<PhoenixSocketEvent> events_;
    PublishSubject<PhoenixMessage> incoming_;
    QSet<QString> textEvents_;
    std::vector<std::weak_ptr<PhoenixChannel>> channels_;
};

}  // namespace kit
