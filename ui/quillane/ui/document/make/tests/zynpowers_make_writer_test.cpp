// The AI writer's client against a loopback WebSocket server: the frames it sends and in which
// order, the server's frames as delegate calls, the error paragraph for an "error" frame, a
// close before "done", a refused address and the connect time-out, and stop by the user.
#include "ui/quillane/ui/document/make/zynpowers_make_writer.h"

#include "kit/async/event_wait.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/json/json.h"
#include "kit/json/json_parse.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace quillane {
namespace {

using kit::Json;
using namespace std::chrono_literals;

// The server side of one session: the frames it received and the socket to answer on.
class LoopbackWriterServer {
public:
    // Port 0 lets the system pick a free port, which baseUrl() then reads back, so tests running
    // side by side do not collide. NonSecureMode goes with the ws scheme in that address.
    LoopbackWriterServer() : server_(QStringLiteral("writer"), QWebSocketServer::NonSecureMode) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
            // Each new connection replaces socket, while received and closed are shared by every
            // connection, so a test that runs several sessions resets those two itself.
            socket = server_.nextPendingConnection();
            QObject::connect(socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
                received.push_back(kit::parseJson(text));
            });
            QObject::connect(socket, &QWebSocket::disconnected, [this] { closed = true; });
        });
    }
    QString baseUrl() const { return QStringLiteral("ws://127.0.0.1:%1/zynpowers").arg(server_.serverPort()); }
    void send(const Json& frame) { socket->sendTextMessage(QString::fromStdString(frame.dump())); }
    void sendText(const QString& text) { socket->sendTextMessage(text); }
    // Counts the frames received in total, not since the last call: waitReceived(3) after the two
    // opening frames waits for one more. Client and server share this thread, so neither gets on
    // unless events are run here.
    bool waitReceived(std::size_t count) { return kit::runEventsUntil([&] { return received.size() >= count; }, 10s); }

    // Null until a client connects. The tests use it only after waitReceived(2), which cannot
    // succeed without a connection. The server owns it as its child.
    QWebSocket* socket = nullptr;
    std::vector<Json> received;
    bool closed = false;

private:
    QWebSocketServer server_;
};

// The session's side: every call in order. A finish disposes the writer, as a session does.
class RecordingDelegate final : public MakeWriterDelegate {
public:
    void beginNode(MakeNodeType type, QString nodeId) override {
        // Indexed by the value of MakeNodeType, so the names must stay in the order of its
        // enumerators. A type beyond the last name would read past the array.
        static const char* kNames[] = {"paragraph", "heading1", "heading2", "heading3", "bullet", "numbered", "task", "divider"};
        calls.push_back(QStringLiteral("begin %1 %2").arg(QLatin1String(kNames[int(type)]), nodeId));
    }
    void appendText(QString text) override {
        // Throws before recording, so a failing append leaves no entry in calls and shows up only
        // through reportError.
        if (text == QLatin1String("throw")) throw kit::StateError(QStringLiteral("Only TextNodes supported!"));
        calls.push_back(QStringLiteral("append ") + text);
    }
    // The call is recorded first and then the writer is destroyed, while its own call to finish
    // may still be running. The writer must therefore touch none of its members after that call.
    void finish() override {
        calls.push_back(QStringLiteral("finish"));
        writer.reset();
    }
    bool waitFinished() {
        // Looks at the last call only, so calls left from an earlier session would satisfy it at
        // once. Tests that run a second session clear calls first.
        return kit::runEventsUntil([&] { return !calls.isEmpty() && calls.back() == QLatin1String("finish"); }, 10s);
    }
    QStringList calls;
    std::unique_ptr<ZynpowersMakeWriter> writer;
};

// The clock and the server are declared before delegate, so the writer that delegate owns is
// destroyed while both still exist.
class ZynpowersMakeWriterTest : public ::testing::Test {
public:
    // The writer is stored in delegate before start(), so a finish at any later moment finds it
    // there to reset.
    void startWriter(const QString& baseUrl) {
        ZynpowersMakeWriter::Options options;
        options.socketBaseUrl = baseUrl;
        // A coroutine lambda must not rely on captures that may be gone when it resumes. This one
        // captures nothing, so it does not depend on options staying alive.
        options.headers = []() -> QCoro::Task<ZynpowersMakeWriter::Headers> {
            co_return ZynpowersMakeWriter::Headers{{"accept", "application/json"}, {"X-Custom-Bearer", "Bearer t0k"},
                                                   {"X-Custom-Release-Version", "1.2.3"}};
        };
        // Counts from n1 and shows when an id is taken: a refused node type must not use one up.
        options.newNodeId = [this] { return QStringLiteral("n%1").arg(++ids); };
        // An exception_ptr can only be examined by rethrowing it. Just the message of a
        // kit::Exception is kept; another type would leave this callback.
        options.reportError = [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const kit::Exception& e) {
                reported.push_back(e.message());
            }
        };
        // With the fake clock the connect time-out comes only when a test calls elapse, however
        // long the real waits take.
        options.timers = &clock;
        delegate.writer = std::make_unique<ZynpowersMakeWriter>(delegate, QStringLiteral("plan trip"), MakeLocation::list,
                                                                QStringLiteral("list-1"), options);
        delegate.writer->start();
    }
    void connectAndStart() {
        startWriter(server.baseUrl());
        ASSERT_TRUE(server.waitReceived(2));
    }

    kit::FakeClock clock;
    LoopbackWriterServer server;
    RecordingDelegate delegate;
    QStringList reported;
    int ids = 0;
};

TEST_F(ZynpowersMakeWriterTest, AuthenticatesStartsAndStreamsNodesUntilDone) {
    connectAndStart();
    EXPECT_EQ(server.received[0],
              kit::parseJson(R"({"type":"authenticate","headers":{"accept":"application/json","X-Custom-Bearer":"Bearer t0k","X-Custom-Release-Version":"1.2.3"}})"));
    EXPECT_EQ(server.received[1], kit::parseJson(R"({"type":"start","content":"plan trip","context":{"type":"list","uuid":"list-1"}})"));

    // The frames mix good and bad ones to show that the stream goes on after each failure. "table"
    // begins no node and takes no id, so the task after it is n2, and "bullet_list" arrives as the
    // bullet type. The two pieces "Hel" and "lo" stay separate appends.
    for (const char* frame : {R"({"type":"create_node","node_type":"paragraph"})", R"({"type":"append","content":"Hel"})",
                              R"({"type":"append","content":"lo"})", R"({"type":"create_node","node_type":"table"})",
                              R"({"type":"append","content":"throw"})", "not json", R"({"type":"append"})", R"({"type":5})",
                              R"({"type":"create_node","node_type":"task"})", R"({"type":"append","content":"Book"})",
                              R"({"type":"create_node","node_type":"bullet_list"})", R"({"type":"done"})"})
        server.sendText(QString::fromUtf8(frame));
    ASSERT_TRUE(delegate.waitFinished());
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("begin paragraph n1"), QStringLiteral("append Hel"), QStringLiteral("append lo"),
                                           QStringLiteral("begin task n2"), QStringLiteral("append Book"),
                                           QStringLiteral("begin bullet n3"), QStringLiteral("finish")}));
    // Only the unknown type and the delegate's exception are reported. The text that is no JSON,
    // the append without content and the numeric type are skipped without a report.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Unknown node type: table"), QStringLiteral("Only TextNodes supported!")}));
    // The finished session disposed the writer: "stop", then the socket closes.
    ASSERT_TRUE(server.waitReceived(3));
    EXPECT_EQ(server.received[2], kit::parseJson(R"({"type":"stop"})"));
    EXPECT_TRUE(kit::runEventsUntil([&] { return server.closed; }, 10s));
}

TEST_F(ZynpowersMakeWriterTest, FailuresEndWithTheErrorParagraph) {
    struct Case {
        const char* name;
        std::function<void(ZynpowersMakeWriterTest&)> cause;
        QString detail;  // empty: any text
    };
    // Each cause ends the session from the server's side in another way. An abort carries no close
    // reason, so that case names no expected detail.
    const std::vector<Case> cases{
        {"error frame", [](auto& t) { t.server.send(Json{{"type", "error"}, {"content", "quota"}}); }, QStringLiteral("quota")},
        {"close before done", [](auto& t) { t.server.socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("bye")); },
         QStringLiteral("bye")},
        {"dropped connection", [](auto& t) { t.server.socket->abort(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the clearing, waitFinished() would be met by the previous round's finish.
        // Resetting ids makes each round start again at n1.
        delegate.calls.clear();
        ids = 0;
        connectAndStart();
        server.send(Json{{"type", "create_node"}, {"node_type", "heading1"}});
        // The heading has to reach the delegate before the failure is caused, or an abort could
        // drop it on the way.
        ASSERT_TRUE(kit::runEventsUntil([&] { return !delegate.calls.isEmpty(); }, 10s));
        c.cause(*this);
        ASSERT_TRUE(delegate.waitFinished());
        // The heading, then the error as a new paragraph with its headline and its detail as
        // separate appends, then finish.
        ASSERT_EQ(delegate.calls.size(), 5) << delegate.calls.join(u'|').toStdString();
        EXPECT_EQ(delegate.calls[0], QStringLiteral("begin heading1 n1"));
        EXPECT_EQ(delegate.calls[1], QStringLiteral("begin paragraph n2"));
        EXPECT_EQ(delegate.calls[2], QStringLiteral("append Make failed:\n"));
        // With no expected detail the text must only be longer than "append ", which has 7
        // characters, so some explanation is still required.
        if (!c.detail.isEmpty()) EXPECT_EQ(delegate.calls[3], QStringLiteral("append ") + c.detail);
        else EXPECT_GT(delegate.calls[3].size(), 7);
        // Otherwise the two opening frames of this round would satisfy the next round's
        // waitReceived(2) before its client has connected.
        server.received.clear();
        server.closed = false;
    }
}

TEST_F(ZynpowersMakeWriterTest, StopByTheUserSendsStopAndDeliversNothingMore) {
    connectAndStart();
    // dispose() leaves the writer owned by delegate; what is tested is that it goes quiet, not
    // that it is destroyed.
    delegate.writer->dispose();
    ASSERT_TRUE(server.waitReceived(3));
    EXPECT_EQ(server.received[2], kit::parseJson(R"({"type":"stop"})"));
    EXPECT_TRUE(kit::runEventsUntil([&] { return server.closed; }, 10s));
    // Checked after the socket has closed, so that a finish or an error paragraph caused by the
    // closing itself would be noticed.
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(ZynpowersMakeWriterTest, RefusesAnInsecureAddressAndTimesOutAStalledConnect) {
    startWriter(QStringLiteral("ws://example.com/zynpowers"));
    ASSERT_TRUE(delegate.waitFinished());
    // No node was open, so the calls are the paragraph, the headline and then the detail at index
    // 2.
    EXPECT_EQ(delegate.calls[2], QStringLiteral("append the AI writer's address must be wss (ws only to this machine)"));

    // A peer that takes the connection and never answers the handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    delegate.calls.clear();
    startWriter(QStringLiteral("ws://127.0.0.1:%1/zynpowers").arg(silent.serverPort()));
    // Once the connection is pending, TCP is up and the client is held in the WebSocket handshake,
    // which is the stall meant here.
    ASSERT_TRUE(kit::runEventsUntil([&] { return silent.hasPendingConnections(); }, 10s));
    // Nothing after 9 seconds and the failure after one more puts the limit above 9 and at no more
    // than 10 seconds.
    clock.elapse(9s);
    EXPECT_TRUE(delegate.calls.isEmpty());
    clock.elapse(1s);
    // The paragraph, headline, detail and finish must all be there when elapse returns; nothing
    // waits for them here.
    ASSERT_EQ(delegate.calls.size(), 4);
    EXPECT_EQ(delegate.calls[1], QStringLiteral("append Make failed:\n"));
    EXPECT_EQ(delegate.calls[2], QStringLiteral("append Connecting to the AI writer timed out."));
}

}  // namespace
}  // namespace quillane
