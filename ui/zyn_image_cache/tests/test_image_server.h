#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace zyn::testing {

// What the server answers to one request.
struct TestReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool announceLength = true;  // send Content-Length (else the body ends with the connection)
    bool hold = false;           // answer only when the test releases held requests
    bool stall = false;          // never answer
};

struct ReceivedRequest {
    QByteArray method, path;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hasHeader(const QByteArray& name) const {
        for (const auto& h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    }
};

// Counts of open (received, not yet answered) requests, shared by several servers.
struct OpenRequests {
    int open = 0;
    int maxOpen = 0;
};

// A small HTTP/1.1 server on 127.0.0.1 for image tests: one request per connection, answered
// by a handler; requests can be held (answered on release) or stalled (never answered).
class TestImageServer : public QObject {
public:
    using Handler = std::function<TestReply(const ReceivedRequest&)>;

    explicit TestImageServer(Handler handler, std::shared_ptr<OpenRequests> open = std::make_shared<OpenRequests>())
        : TestImageServer(std::move(handler), std::make_unique<QTcpServer>(), std::move(open)) {}

    // An HTTPS server: TLS with the given configuration (certificate and key) on 127.0.0.1.
    TestImageServer(Handler handler, const QSslConfiguration& tls)
        : TestImageServer(std::move(handler), sslServer(tls), std::make_shared<OpenRequests>()) {
        secure_ = true;
    }

    QByteArray url(const QByteArray& path) const {
        return QByteArray(secure_ ? "https" : "http") + "://127.0.0.1:" + QByteArray::number(server_->serverPort()) + path;
    }
    const QList<ReceivedRequest>& requests() const { return requests_; }
    int count(const QByteArray& path) const {
        int n = 0;
        for (const auto& r : requests_) n += r.path == path;
        return n;
    }
    const OpenRequests& open() const { return *open_; }

    void releaseHeld() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& [socket, reply] : held) {
            if (socket) answer(socket, reply);
        }
    }

private:
    TestImageServer(Handler handler, std::unique_ptr<QTcpServer> server, std::shared_ptr<OpenRequests> open)
        : handler_(std::move(handler)), open_(std::move(open)), server_(std::move(server)) {
        server_->listen(QHostAddress::LocalHost, 0);
        // A TLS server offers its connections once the handshake is done.
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) accept(socket);
        });
    }
    static std::unique_ptr<QTcpServer> sslServer(const QSslConfiguration& tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        return server;
    }

    void accept(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || socket->property("seen").toBool()) return;
            socket->setProperty("seen", true);
            ReceivedRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0) request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            requests_.append(request);
            ++open_->open;
            open_->maxOpen = std::max(open_->maxOpen, open_->open);
            const TestReply reply = handler_(request);
            if (reply.stall) return;
            if (reply.hold) {
                held_.append({QPointer<QTcpSocket>(socket), reply});
                return;
            }
            answer(socket, reply);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (socket->property("seen").toBool() && !socket->property("answered").toBool()) --open_->open;
            socket->deleteLater();
        });
    }

    void answer(QTcpSocket* socket, const TestReply& reply) {
        socket->setProperty("answered", true);
        --open_->open;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
        if (reply.announceLength) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        socket->write(head + "\r\n");
        socket->write(reply.body);
        socket->disconnectFromHost();
    }

    Handler handler_;
    std::shared_ptr<OpenRequests> open_;
    std::unique_ptr<QTcpServer> server_;
    bool secure_ = false;
    QList<ReceivedRequest> requests_;
    QList<QPair<QPointer<QTcpSocket>, TestReply>> held_;
};

}  // namespace zyn::testing
