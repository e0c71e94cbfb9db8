// The dictation client against a loopback server: what it sends and when (start, heartbeats on a
// fake clock, audio, end, abort), what it hands its delegate, the response countdown, and sends
// after disposal.
#include "ui/quillane/business_logic/talk/talk_api.h"

#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"

#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

namespace wire = zynpowers::talk::v1;
using namespace std::chrono_literals;

// Flattens each callback into one string in a single list, so a test can compare the order across
// different kinds of callback. Arguments are wrapped back into their server message to reuse its
// toString; an error's stack trace is not recorded.
class RecordingDelegate final : public TalkWriterDelegate {
public:
    QStringList calls;
    QCoro::Task<> done() override {
        calls.append(QStringLiteral("done"));
        co_return;
    }
    void error(std::exception_ptr error, QString) override { calls.append(kit::describeException(error)); }
    void setTarget(const TalkTargetIdentifier& target) override { calls.append(toString(target)); }
    void removeTasks(const QList<QString>& ids) override { calls.append(toString(TalkServerMessage(RemoveTasks{ids}))); }
    void updateTask(const UpdateTask& update) override { calls.append(toString(TalkServerMessage(update))); }
    void append(const QString& content) override { calls.append(toString(TalkServerMessage(Append{content}))); }
    void createNode(TalkNodeType type, const std::optional<QString>& taskId) override {
        calls.append(toString(TalkServerMessage(CreateNode{type, taskId})));
    }
};

// Two kinds of time meet here: the sockets are real and progress while networkUntil or
// awaitNetwork waits, whereas the API's timers follow the fake clock and move when a test calls
// elapse. A test therefore advances the clock, then waits for the traffic this causes.
struct ApiFixture {
    ApiFixture() : server(QStringLiteral("voice"), QWebSocketServer::NonSecureMode), scope(clock, clock) {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QWebSocket::binaryMessageReceived, [this](const QByteArray& frame) {
                wire::ClientMessage message;
                EXPECT_TRUE(message.ParseFromArray(frame.constData(), static_cast<int>(frame.size())));
                received.append(message);
            });
        });
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/zynpowers/talk/v1").arg(server.serverPort()));
        api = std::make_unique<TalkApi>(errors, std::make_shared<TalkBreadcrumbLogger>(*errors),
                                        [url](QString, QString, QString) -> QCoro::Task<std::unique_ptr<kit::WebSocketChannel>> {
                                            co_return std::make_unique<kit::WebSocketChannel>(url);
                                        });
    }
    // Leaves the start message at received[0], so later messages count from index 1. The fake
    // clock has not moved by then, so no heartbeat can slip in. A failed ASSERT leaves this
    // helper, not the calling test.
    void start() {
        kit::testing::awaitNetwork(api->start(&delegate, TalkDeviceInfo{QStringLiteral("1.0"), QStringLiteral("m"), QStringLiteral("o")},
                                              QStringLiteral("en"), 60, QStringLiteral("trace")));
        ASSERT_TRUE(kit::testing::networkUntil([&] { return received.size() == 1; }));
        ASSERT_TRUE(received[0].has_start());
    }
    // Needs a connected client, since peer is null before that; call start() first.
    void serverSends(const wire::ServerMessage& message) { peer->sendBinaryMessage(QByteArray::fromStdString(message.SerializeAsString())); }
    // Compares for equality, so an unexpected extra message fails the wait instead of passing
    // unnoticed.
    bool receivedCount(qsizetype n) { return kit::testing::networkUntil([&] { return received.size() == n; }); }
    bool callCount(qsizetype n) { return kit::testing::networkUntil([&] { return delegate.calls.size() == n; }); }

    QWebSocketServer server;
    QWebSocket* peer = nullptr;
    QList<wire::ClientMessage> received;
    // Must be declared before scope, which is built from it, and so also outlives it.
    kit::FakeClock clock;
    kit::ClockScope scope;
    std::shared_ptr<testing::RecordingErrorReportingService> errors = std::make_shared<testing::RecordingErrorReportingService>();
    RecordingDelegate delegate;
    // Declared last and so destroyed first, while the delegate, the clock and the server it works
    // with still exist.
    std::unique_ptr<TalkApi> api;
};

TEST(TalkApiTest, StreamsHeartbeatsAndTimesOutOnlyWhenTheBackendGoesSilent) {
    ApiFixture f;
    f.start();
    EXPECT_EQ(f.received[0].start().time_offset_in_minutes(), 60);
    // One millisecond short of the first heartbeat, due at 5 s, so the audio is certain to be the
    // second message.
    f.clock.elapse(4999ms);
    f.api->writeAudioFragment(QByteArray(4096, 'a'));
    ASSERT_TRUE(f.receivedCount(2));
    EXPECT_EQ(f.received[1].audio().audio_fragment().size(), 4096u);
    // Brings the clock to exactly 5 s, and the next step to 10 s: one heartbeat each, making four
    // messages with the start and the audio.
    f.clock.elapse(1ms);
    f.clock.elapse(5s);
    ASSERT_TRUE(f.receivedCount(4));
    EXPECT_TRUE(f.received[2].has_heartbeat());
    EXPECT_TRUE(f.received[3].has_heartbeat());

    // An empty fragment is refused and sends nothing.
    EXPECT_THROW(f.api->writeAudioFragment(QByteArray()), kit::ArgumentError);

    // A heartbeat answer before the end starts no countdown.
    wire::ServerMessage pong;
    pong.mutable_heartbeat();
    f.serverSends(pong);
    // Sent at 10 s on the fake clock, which is where the 15 s response countdown begins.
    f.api->end(TalkLocation::list, QStringLiteral("L"));
    ASSERT_TRUE(f.receivedCount(5));
    EXPECT_EQ(f.received[4].end().context_uuid(), "L");

    // Answers keep the countdown alive; silence ends it 15 s after the last one.
    f.clock.elapse(10s);
    // The clock now stands at 20 s, with heartbeats sent at 15 s and 20 s. Without renewal the
    // countdown would run out at 25 s, within the next step to 34 s; renewed at 20 s, it lasts
    // until 35 s.
    f.serverSends(pong);
    ASSERT_TRUE(kit::testing::networkUntil([&] { return f.received.size() >= 7; }));  // two more heartbeats went out
    f.clock.elapse(14s);
    EXPECT_TRUE(f.delegate.calls.isEmpty());
    f.clock.elapse(1s);
    EXPECT_EQ(f.delegate.calls, QStringList{QStringLiteral("TalkTimeoutException: timed out waiting for response")});
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it must name
    // the kind of message that could not be sent.
    try {
        f.api->abort();
        ADD_FAILURE() << "sent after disposal";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot send message when socket is null: Abort"));
    }
    // The timeout has already disposed the API; disposing it again must not throw.
    f.api->dispose();
}

TEST(TalkApiTest, ServerMessagesReachTheDelegateInOrderAndDoneEndsTheStream) {
    ApiFixture f;
    f.start();
    // One object serves for all the messages: setting the next kind is expected to replace the one
    // before.
    wire::ServerMessage message;
    message.mutable_set_target()->set_target_type(wire::ServerMessage::TARGET_TYPE_LIST);
    message.mutable_set_target()->set_target_uuid("L");
    f.serverSends(message);
    // The length is given because the bytes are a binary frame, not text. Neither this frame nor
    // the text frame after it may reach the delegate or stop the messages that follow.
    f.peer->sendBinaryMessage(QByteArray("\x0a\x02\x08\x63", 4));  // node type 99: dropped
    f.peer->sendTextMessage(QStringLiteral("text"));                 // dropped
    message.mutable_create_node()->set_node_type(wire::ServerMessage::NODE_TYPE_TASK);
    message.mutable_create_node()->set_task_uuid("t");
    f.serverSends(message);
    message.mutable_append()->set_content("Buy milk");
    f.serverSends(message);
    message.mutable_done();
    f.serverSends(message);
    // Six frames were sent and two of them dropped, which leaves four calls.
    ASSERT_TRUE(f.callCount(4));
    EXPECT_EQ(f.delegate.calls, (QStringList{QStringLiteral("ListTargetIdentifier{id: L, index: null}"),
                                             QStringLiteral("CreateNode{type: task, taskId: t}"),
                                             QStringLiteral("Append{content: Buy milk}"), QStringLiteral("done")}));
    // Two bytes, not none: an empty fragment would throw ArgumentError, and the point here is that
    // done has closed the stream.
    EXPECT_THROW(f.api->writeAudioFragment(QByteArray(2, 'a')), kit::StateError);
    EXPECT_EQ(f.errors->breadcrumbs.back().message, QStringLiteral("Talk websocket disconnected"));
}

TEST(TalkApiTest, TheBackendsErrorAndAClosedSocketReachTheDelegate) {
    ApiFixture f;
    f.start();
    f.peer->close();
    // This waits for the server's side to finish closing; the client may learn of it later, which
    // is why the writes below are repeated.
    ASSERT_TRUE(kit::testing::networkUntil([&] { return f.peer->state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(kit::testing::networkUntil([&] {
        // The condition itself sends: each pass tries another fragment until a failed send reaches
        // the delegate. The failure arrives through error(), not as an exception from the write.
        f.api->writeAudioFragment(QByteArray(2, 'a'));
        return !f.delegate.calls.isEmpty();
    }));
    // Compares just the start, since the rest of the text comes from the socket layer.
    EXPECT_TRUE(f.delegate.calls[0].startsWith(QStringLiteral("TalkSendMessageFailedException: WebSocketException:")));
    ASSERT_FALSE(f.errors->reports.empty());
    EXPECT_EQ(f.errors->reports.back().fingerprint, (QStringList{QStringLiteral("TalkApi"), QStringLiteral("sendMessage")}));

    // A second fixture gives the error case an unused API with its own server, port and clock. It
    // is destroyed before f, so the two clock scopes end in reverse order.
    ApiFixture g;
    g.start();
    wire::ServerMessage error;
    error.mutable_error()->set_message("Quota exceeded");
    g.serverSends(error);
    ASSERT_TRUE(g.callCount(1));
    EXPECT_EQ(g.delegate.calls[0], QStringLiteral("TalkApiResponseException: Quota exceeded"));
    // A backend error ends the session as done does, so even the end message is refused
    // afterwards.
    EXPECT_THROW(g.api->end(TalkLocation::inbox, std::nullopt), kit::StateError);
}

}  // namespace
}  // namespace quillane::talk
