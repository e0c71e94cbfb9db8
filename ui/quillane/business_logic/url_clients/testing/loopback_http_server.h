#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace quillane::testing {

// What the server received: method, the path and the query as sent (percent-encoded), headers
// and body.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// An HTTP server on 127.0.0.1 (a free port) for tests: every request is recorded and answered
// by the handler, which sees the request and returns the reply.
class LoopbackHttpServer final : public QAbstractHttpServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    // Listens on a free port of `address` (127.0.0.1 unless a test needs another interface).
    explicit LoopbackHttpServer(Handler handler = {}, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // "http://<address>:<port>" followed by `path`.
    QUrl url(const QString& path = {}) const;
    quint16 port() const { return port_; }

    const std::vector<RecordedRequest>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    QHostAddress address_;
    quint16 port_ = 0;
};

}  // namespace quillane::testing
