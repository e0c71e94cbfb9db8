#include "devserver/testing/phoenix_client.h"

#include "kit/json/json_parse.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace devserver::tests {

PhoenixTestClient::PhoenixTestClient() {
    connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        frames_.push_back(kit::parseJsonOrDiscarded(text.toStdString()));
    });
}

bool PhoenixTestClient::open(const QUrl& url) {
    QSignalSpy connected(&socket_, &QWebSocket::connected);
    QSignalSpy disconnected(&socket_, &QWebSocket::disconnected);
    QSignalSpy failed(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
    socket_.open(url);
    // A refused handshake ends in an error or a disconnect instead of connected.
    (void)QTest::qWaitFor([&] { return !connected.isEmpty() || !disconnected.isEmpty() || !failed.isEmpty(); }, kTimeoutMs);
    return !connected.isEmpty() && isOpen();
}

std::optional<QString> PhoenixTestClient::waitClosed() {
    if (socket_.state() != QAbstractSocket::UnconnectedState) {
        QSignalSpy disconnected(&socket_, &QWebSocket::disconnected);
        if (!disconnected.wait(kTimeoutMs)) return std::nullopt;
    }
    return socket_.closeReason();
}

bool PhoenixTestClient::waitFrame(int timeoutMs) {
    QSignalSpy received(&socket_, &QWebSocket::textMessageReceived);
    return received.wait(timeoutMs);
}

std::string PhoenixTestClient::send(const QString& topic, const std::string& event, const json& payload) {
    const std::string ref = std::to_string(nextRef_++);
    json joinRef = nullptr;
    if (event == "phx_join") joinRefs_[topic] = ref;
    if (joinRefs_.contains(topic)) joinRef = joinRefs_[topic];
    socket_.sendTextMessage(QString::fromStdString(json::array({joinRef, ref, topic.toStdString(), event, payload}).dump()));
    return ref;
}

bool PhoenixTestClient::replyQueued(const std::string& ref) const {
    for (const auto& frame : frames_)
        if (frame.is_array() && frame.size() == 5 && frame[1] == ref && frame[3] == "phx_reply") return true;
    return false;
}

std::optional<PhoenixTestClient::json> PhoenixTestClient::call(const QString& topic, const std::string& event,
                                                               const json& payload) {
    const std::string ref = send(topic, event, payload);
    while (true) {
        for (auto it = frames_.begin(); it != frames_.end(); ++it) {
            if (it->is_array() && it->size() == 5 && (*it)[1] == ref && (*it)[3] == "phx_reply") {
                json reply = (*it)[4];
                frames_.erase(it);
                return reply;
            }
        }
        if (!waitFrame()) return std::nullopt;
    }
}

std::optional<PhoenixTestClient::json> PhoenixTestClient::join(const QString& topic, const json& payload) {
    return call(topic, "phx_join", payload);
}

bool PhoenixTestClient::hasQueued(const QString& topic, const std::string& event) const {
    for (const auto& frame : frames_)
        if (frame.is_array() && frame.size() == 5 && frame[2] == topic.toStdString() && frame[3] == event) return true;
    return false;
}

std::optional<PhoenixTestClient::json> PhoenixTestClient::next(const QString& topic, const std::string& event, int timeoutMs) {
    while (true) {
        for (auto it = frames_.begin(); it != frames_.end(); ++it) {
            if (it->is_array() && it->size() == 5 && (*it)[2] == topic.toStdString() && (*it)[3] == event) {
                json payload = (*it)[4];
                frames_.erase(it);
                return payload;
            }
        }
        if (!waitFrame(timeoutMs)) return std::nullopt;
    }
}

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace devserver::tests

#include "moc_phoenix_client.cpp"
