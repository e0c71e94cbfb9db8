#pragma once

// A test client of one of the stand-in's protobuf WebSockets (talk, meeting audio): it opens the
// socket, keeps every server message it parses, the close reason, and waits for messages or the
// close within `kProtoSocketWaitMs`.

#include <QByteArray>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <cstddef>
#include <string>
#include <vector>

namespace devserver::tests {

inline constexpr int kProtoSocketWaitMs = 10'000;

template <class ServerMessage>
class ProtoSocketClient {
public:
    ProtoSocketClient() {
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& frame) {
            ServerMessage message;
            message.ParseFromArray(frame.constData(), static_cast<int>(frame.size()));
            received.push_back(message);
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closeReason = socket.closeReason(); });
    }
    // Whether the upgrade was taken (a refused one ends the wait at once).
    bool open(const QUrl& url) {
        QSignalSpy connected(&socket, &QWebSocket::connected);
        QSignalSpy failed(&socket, &QWebSocket::disconnected);
        socket.open(url);
        QElapsedTimer waited;
        waited.start();
        while (connected.isEmpty() && failed.isEmpty() && waited.elapsed() < kProtoSocketWaitMs) connected.wait(50);
        return !connected.isEmpty();
    }
    template <class ClientMessage>
    void send(const ClientMessage& message) {
        socket.sendBinaryMessage(QByteArray::fromStdString(message.SerializeAsString()));
    }
    // Waits until `count` messages came, or the socket closed.
    bool waitFor(std::size_t count, int timeoutMs = kProtoSocketWaitMs) {
        while (received.size() < count) {
            if (socket.state() == QAbstractSocket::UnconnectedState) return false;
            QSignalSpy message(&socket, &QWebSocket::binaryMessageReceived);
            if (!message.wait(timeoutMs)) return received.size() >= count;
        }
        return true;
    }
    bool waitClosed() {
        if (socket.state() == QAbstractSocket::UnconnectedState) return true;
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        return closed.wait(kProtoSocketWaitMs);
    }

    QWebSocket socket;
    std::vector<ServerMessage> received;
    QString closeReason;
};

}  // namespace devserver::tests
