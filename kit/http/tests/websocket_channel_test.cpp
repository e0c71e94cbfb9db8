// A WebSocket channel against a real server on loopback: frames both ways, the close's code and
// reason, text frames dropped, sends on a closed socket refused, and the URLs it opens.
#include "kit/http/websocket_channel.h"

#include "kit/http/testing/await_network.h"

#include <QWebSocket>
#include <QTcpServer>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace kit {
namespace {

class Server {
public:
    // No port is passed to listen(), so the system picks a free one and url() reads it back with
    // serverPort(); tests running side by side do not collide.
    Server() : server_(QStringLiteral("test"), QWebSocketServer::NonSecureMode) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
            // Stays null until the server side has finished its handshake. The socket is a child
            // of server_, which deletes it, so this raw pointer must not outlive the Server.
            peer = server_.nextPendingConnection();
            QObject::connect(peer, &QWebSocket::binaryMessageReceived, [this](const QByteArray& frame) { received.append(frame); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/socket").arg(server_.serverPort())); }

    QWebSocket* peer = nullptr;
    QList<QByteArray> received;

private:
    QWebSocketServer server_;
};

TEST(WebSocketChannelTest, BinaryFramesUntilThePeerClosesWithItsCodeAndReason) {
    Server server;
    WebSocketChannel channel(server.url());
    QList<QByteArray> frames;
    bool done = false;
    const Subscription listening = channel.incoming().listen([&](const QByteArray& frame) { frames.append(frame); }, {}, [&] { done = true; });
    testing::awaitNetwork(channel.ready());
    // ready() reports only the client's end of the handshake. The server's newConnection handler
    // may not have run yet, and peer is dereferenced below.
    ASSERT_TRUE(testing::networkUntil([&] { return server.peer != nullptr; }));

    // The explicit length keeps the leading zero byte: built from the bare literal, the array
    // would stop at that byte and be empty.
    channel.add(QByteArray("\x00\x01", 2));
    channel.add(QByteArray("second"));
    ASSERT_TRUE(testing::networkUntil([&] { return server.received.size() == 2; }));
    EXPECT_EQ(server.received, (QList<QByteArray>{QByteArray("\x00\x01", 2), QByteArray("second")}));

    server.peer->sendBinaryMessage(QByteArray("ab"));
    // Placed between two binary frames, so that the check on frames shows both that the text is
    // left out and that the order around it holds.
    server.peer->sendTextMessage(QStringLiteral("ignored"));
    server.peer->sendBinaryMessage(QByteArray("cd"));
    // 4001 is in the range WebSocket leaves to applications (4000 to 4999) and has no enumerator
    // in Qt, hence the cast.
    server.peer->close(static_cast<QWebSocketProtocol::CloseCode>(4001), QStringLiteral("Quota exceeded"));
    ASSERT_TRUE(testing::networkUntil([&] { return done; }));
    EXPECT_EQ(frames, (QList<QByteArray>{QByteArray("ab"), QByteArray("cd")}));
    EXPECT_EQ(channel.droppedTextFrames(), 1);
    EXPECT_EQ(channel.closeStatus(), (WebSocketCloseStatus{4001, QStringLiteral("Quota exceeded")}));
    EXPECT_FALSE(channel.isOpen());
    // QWebSocket itself takes a send on a closed socket silently; the channel refuses it.
    EXPECT_THROW(channel.add(QByteArray("late")), WebSocketException);
    // The socket is already unconnected here, so this must do nothing, and above all not throw.
    channel.close();
}

TEST(WebSocketChannelTest, OwnCloseEndsTheStreamAndAClosedPortFailsReady) {
    Server server;
    WebSocketChannel channel(server.url());
    bool done = false;
    const Subscription listening = channel.incoming().listen([](const QByteArray&) {}, {}, [&] { done = true; });
    testing::awaitNetwork(channel.ready());
    channel.close();
    // Called before the event loop has run again, while the first close may still be under way.
    channel.close();
    ASSERT_TRUE(testing::networkUntil([&] { return done; }));
    EXPECT_EQ(channel.closeStatus()->code, 1000);

    QUrl nobody = server.url();
    {
        QTcpServer probe;
        // Borrows a free port from the system and gives it up at the end of the block, so that the
        // connection below finds no listener.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        nobody.setPort(probe.serverPort());
    }
    WebSocketChannel refused(nobody);
    try {
        testing::awaitNetwork(refused.ready());
        // Without this line a ready() that completes normally would let the test pass.
        ADD_FAILURE() << "opened";
    } catch (const WebSocketException& error) {
        // Only the channel's own prefix is compared, since the text after it comes from Qt's error
        // string.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("WebSocket did not open: "))) << error.message().toStdString();
    }
}

TEST(WebSocketChannelTest, EncryptedAnywhereUnencryptedOnlyToLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"wss://voice.example.com/zynpowers/talk/v1", true},
        {"ws://127.0.0.1:4000/zynpowers/talk/v1", true},
        {"ws://localhost:4000/x", true},
        {"ws://[::1]:4000/x", true},
        {"ws://voice.example.com/x", false},
        {"ws://10.0.0.2/x", false},
        {"http://127.0.0.1/x", false},
        {"not a url", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(!WebSocketChannel::refusalOf(QUrl(QString::fromUtf8(url))).has_value(), allowed) << url;
    EXPECT_THROW(WebSocketChannel(QUrl(QStringLiteral("ws://voice.example.com/x?token=secret"))), ArgumentError);
    try {
        WebSocketChannel channel(QUrl(QStringLiteral("ws://voice.example.com/x?token=secret")));
    } catch (const ArgumentError& error) {
        // The token is in the query, which the constructor strips before it puts the URL into the
        // exception.
        EXPECT_FALSE(error.invalidValue()->contains(QStringLiteral("secret")));
    }
}

}  // namespace
}  // namespace kit
