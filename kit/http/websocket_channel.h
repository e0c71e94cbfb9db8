#pragma once

// One WebSocket connection as a stream of binary frames in and a sink of binary frames out.

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/stream_controller.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWebSocket;

namespace kit {

// The socket failed to open, or a frame was added to a socket that is not open.
class WebSocketException : public Exception {
public:
    using Exception::Exception;
    QString typeName() const override;
};

struct WebSocketCloseStatus {
    int code = 0;
    QString reason;
    friend bool operator==(const WebSocketCloseStatus&, const WebSocketCloseStatus&) = default;
};

// Opens at construction. "wss" URLs with the system's certificate checks (a failed check ends the
// connection), "ws" only to a loopback host; any other URL is refused with ArgumentError before
// anything is sent. Binary frames arrive on `incoming()` (single listener, buffered until it
// listens), which is done when the socket closes; `closeStatus()` then holds the peer's code and
// reason. Text frames are counted and dropped. `add` throws WebSocketException on a socket that
// is not open, so a lost connection shows on the next send.
class WebSocketChannel final : public QObject {
public:
    explicit WebSocketChannel(const QUrl& url, QObject* parent = nullptr);
    ~WebSocketChannel() override;

    // Completes once the socket is open; throws WebSocketException when it closes or fails first.
    // One waiter.
    QCoro::Task<> ready();
    Stream<QByteArray> incoming() const { return incoming_.stream(); }
    void add(const QByteArray& frame);
    // Closes with the code (1000, normal, by default); the incoming stream ends when the close
    // completes. Safe to call more than once.
    void close(int code = 1000, const QString& reason = {});

    bool isOpen() const;
    std::optional<WebSocketCloseStatus> closeStatus() const { return closeStatus_; }
    int droppedTextFrames() const { return droppedTextFrames_; }

    // Whether `url` may be opened: wss anywhere, ws to loopback. The refusal's text, or nothing.
    static std::optional<QString> refusalOf(const QUrl& url);

private:
    void onDisconnected();

    std::unique_ptr<QWebSocket> socket_;
    StreamController<QByteArray> incoming_;
    Completer<void> opened_;
    std::optional<WebSocketCloseStatus> closeStatus_;
    QString lastError_;
    int droppedTextFrames_ = 0;
};

}  // namespace kit
