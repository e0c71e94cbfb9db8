#pragma once

#include "kit/json/json.h"

#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <deque>
#include <optional>

namespace devserver::tests {

// A small Phoenix channels 2.0.0 client for the tests, over a real QWebSocket. Every wait is
// bounded; frames the server sends are kept in arrival order until a test takes them.
class PhoenixTestClient : public QObject {
    Q_OBJECT
public:
    using json = nlohmann::ordered_json;

    PhoenixTestClient();

    bool open(const QUrl& url);
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Waits until the server closed the socket; its close reason.
    std::optional<QString> waitClosed();

    // Sends [join_ref, ref, topic, event, payload] and waits for the phx_reply with that ref: the
    // reply's payload {"status", "response"}; nothing when none came in time.
    std::optional<json> call(const QString& topic, const std::string& event, const json& payload = json::object());
    std::optional<json> join(const QString& topic, const json& payload = json::object());
    std::optional<json> heartbeat() { return call(QStringLiteral("phoenix"), "heartbeat"); }
    void sendRaw(const QString& text) { socket_.sendTextMessage(text); }
    // Sends a push without waiting; its ref.
    std::string send(const QString& topic, const std::string& event, const json& payload = json::object());
    // Whether the reply to the ref has arrived (no waiting).
    bool replyQueued(const std::string& ref) const;

    // The next server message (not a reply) of the event on the topic, waiting for it (at most
    // `timeoutMs` for each frame); the messages before it stay queued.
    std::optional<json> next(const QString& topic, const std::string& event, int timeoutMs = kTimeoutMs);
    // Whether a message of the event on the topic is queued now (no waiting).
    bool hasQueued(const QString& topic, const std::string& event) const;
    QWebSocket& socket() { return socket_; }

    static constexpr int kTimeoutMs = 5000;

private:
    bool waitFrame(int timeoutMs = kTimeoutMs);

    QWebSocket socket_;
    std::deque<json> frames_;
    int nextRef_ = 1;
    QHash<QString, std::string> joinRefs_;
};

// A fresh UUID in its plain text form, for the ids the tests make up.
QString newUuid();

}  // namespace devserver::tests
