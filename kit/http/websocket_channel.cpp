/*
 * Turns the signals of one QWebSocket into a one-time completion for ready() and a stream of
 * binary frames. The constructor checks the URL, connects the signals and starts opening;
 * everything after that is driven by the event loop. Whichever way the connection ends, the
 * disconnected signal leads to onDisconnected(), which settles the close status, a still pending
 * ready() and the stream, in that order.
 */
#include "kit/http/websocket_channel.h"

#include <QHostAddress>
#include <QWebSocket>

namespace kit {

QString WebSocketException::typeName() const { return QStringLiteral("WebSocketException"); }

std::optional<QString> WebSocketChannel::refusalOf(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Not a WebSocket URL");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("wss"))
        return std::nullopt;
    if (scheme != QLatin1String("ws"))
        return QStringLiteral("Only ws and wss URLs can be opened");
    const QString host = url.host().toLower();
    // QUrl::host() gives an IPv6 host without its brackets, so "::1" parses as an address. Any
    // other host name yields a null QHostAddress, which is not loopback; names are not looked up.
    if (host == QLatin1String("localhost") || QHostAddress(host).isLoopback())
        return std::nullopt;
    return QStringLiteral("Unencrypted WebSocket connections are only allowed to loopback");
}

WebSocketChannel::WebSocketChannel(const QUrl& url, QObject* parent)
    : QObject(parent) {
    // Runs before the socket exists, so a refused URL causes no traffic. The query and user info
    // are cut from the reported URL because they can carry credentials.
    if (const std::optional<QString> refusal = refusalOf(url))
        throw ArgumentError(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo), QStringLiteral("url"), *refusal);
    socket_ = std::make_unique<QWebSocket>();
    QObject::connect(socket_.get(), &QWebSocket::connected, this, [this] { opened_.complete(); });
    QObject::connect(socket_.get(), &QWebSocket::disconnected, this, [this] { onDisconnected(); });
    QObject::connect(socket_.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError) { lastError_ = socket_->errorString(); });
    QObject::connect(socket_.get(), &QWebSocket::binaryMessageReceived, this,
                     [this](const QByteArray& frame) { incoming_.add(frame); });
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, this, [this](const QString&) { ++droppedTextFrames_; });
    // Comes last, so that every handler is in place before the socket can report anything.
    socket_->open(url);
}

WebSocketChannel::~WebSocketChannel() {
    if (socket_) {
        // abort() can emit disconnected, which would run onDisconnected() on a channel half
        // destroyed; cutting the connections first prevents that.
        socket_->disconnect(this);
        socket_->abort();
    }
}

QCoro::Task<> WebSocketChannel::ready() { return opened_.future(); }

bool WebSocketChannel::isOpen() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

void WebSocketChannel::add(const QByteArray& frame) {
    if (!isOpen())
        throw WebSocketException(QStringLiteral("Cannot send on a closed WebSocket"));
    // A return value other than the frame's size means that the frame was not taken whole.
    if (socket_->sendBinaryMessage(frame) != frame.size())
        throw WebSocketException(QStringLiteral("The WebSocket did not take the whole frame"));
}

void WebSocketChannel::close(int code, const QString& reason) {
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void WebSocketChannel::onDisconnected() {
    // Stored before incoming_ is closed, so that a listener told of the end can already read
    // closeStatus().
    closeStatus_ = WebSocketCloseStatus{static_cast<int>(socket_->closeCode()), socket_->closeReason()};
    // After a successful open the completer is already used up, and a later loss shows only as the
    // end of the stream.
    if (!opened_.isCompleted()) {
        const QString why = lastError_.isEmpty() ? QStringLiteral("closed before it opened") : lastError_;
        opened_.completeError(std::make_exception_ptr(WebSocketException(QStringLiteral("WebSocket did not open: %1").arg(why))));
    }
    incoming_.close();
}

}  // namespace kit
