// The stand-in AI writer at "/zynpowers/make" of the real quillane-devserver: authentication by
// the first frame, the default writer's frames, the scripted sessions and the redacted log.
#include "devserver/testing/dev_server_process.h"
#include "kit/json/json_parse.h"

#include <QSignalSpy>
#include <QUrl>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace devserver::tests {
namespace {

using json = nlohmann::ordered_json;
using testing::DevServerProcess;

constexpr int kWaitMs = 10'000;

// A writer client: the frames it received, in order, until the socket closed.
class MakeClient {
public:
    bool open(const QUrl& url) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            // With exceptions off, text that is not JSON becomes a discarded value instead of
            // throwing out of the slot.
            frames.push_back(json::parse(text.toStdString(), nullptr, false));
        });
        // The spy must exist before open() is called, so that the signal cannot be missed.
        QSignalSpy connected(&socket_, &QWebSocket::connected);
        socket_.open(url);
        return connected.wait(kWaitMs);
    }
    void send(const json& message) { socket_.sendTextMessage(QString::fromStdString(message.dump())); }
    // Waits until a frame of that type came, or the socket closed.
    bool waitFor(const std::string& type) {
        QSignalSpy closed(&socket_, &QWebSocket::disconnected);
        // Frames already received count, so a caller may wait for a type that came during an
        // earlier wait. Each further frame gets a fresh kWaitMs.
        while (!has(type)) {
            if (socket_.state() == QAbstractSocket::UnconnectedState) return false;
            QSignalSpy message(&socket_, &QWebSocket::textMessageReceived);
            if (!message.wait(kWaitMs)) return has(type);
        }
        return true;
    }
    bool waitClosed() {
        // A socket that has already closed will not signal again, so without this check the wait
        // below would run to its timeout and report failure.
        if (socket_.state() == QAbstractSocket::UnconnectedState) return true;
        QSignalSpy closed(&socket_, &QWebSocket::disconnected);
        return closed.wait(kWaitMs);
    }
    bool has(const std::string& type) const {
        for (const json& frame : frames)
            if (frame.value("type", "") == type) return true;
        return false;
    }
    std::vector<json> frames;

private:
    QWebSocket socket_;
};

class MakeWriterTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test has its own server process, and
    // no script or log carries over from another.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto token = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(token);
        bearer = QStringLiteral("Bearer ") + token->token;
        // The socket uses the same host and port as the HTTP base URL; only the scheme changes.
        url = QUrl(server.baseUrl().replace(QLatin1String("http://"), QLatin1String("ws://")) + QStringLiteral("/zynpowers/make"));
    }
    // The credentials travel as JSON inside the first frame, not as headers of the WebSocket
    // handshake. The value is passed whole, scheme included, so that tests can send a wrong one.
    json authenticate(const QString& value) const {
        return json{{"type", "authenticate"},
                    {"headers", {{"accept", "application/json"}, {"X-Custom-Bearer", value.toStdString()}, {"X-Custom-Release-Version", "1.0.0"}}}};
    }
    static json start(const char* prompt) {
        return json{{"type", "start"}, {"content", prompt}, {"context", {{"type", "list"}, {"uuid", "list-1"}}}};
    }
    // Reading also clears the log, so a second call returns only what came since. Keep the result
    // in a variable when checking several frames.
    json log() { return server.control(QStringLiteral("make-log"), json{{"clear", true}}).json()["frames"]; }

    DevServerProcess server;
    QString bearer;
    QUrl url;
};

TEST_F(MakeWriterTest, TheDefaultWriterAnswersAnAuthenticatedStart) {
    MakeClient client;
    ASSERT_TRUE(client.open(url));
    client.send(authenticate(bearer));
    client.send(start("plan trip"));
    ASSERT_TRUE(client.waitFor("done"));

    std::vector<std::string> nodeTypes;
    std::string written;
    for (const json& frame : client.frames) {
        if (frame["type"] == "create_node") nodeTypes.push_back(frame["node_type"]);
        // The bar after each piece makes the borders between append frames visible in the joined
        // text.
        if (frame["type"] == "append") written += frame["content"].get<std::string>() + "|";
    }
    EXPECT_EQ(nodeTypes, (std::vector<std::string>{"heading1", "paragraph", "paragraph", "task", "task", "divider"}));
    // The prompt comes back whole as the first piece, then the text follows in pieces of three
    // characters: "Her", "e i", "s a", " fi".
    EXPECT_TRUE(written.starts_with("plan trip|Her|e i|s a| fi|")) << written;
    EXPECT_EQ(client.frames.back()["type"], "done");

    // The log is read only after the close, which shows that the server has handled the stop
    // frame.
    client.send(json{{"type", "stop"}});
    EXPECT_TRUE(client.waitClosed());
    const json frames = log();
    // The log holds the client's three frames and none of the writer's. The bearer is replaced,
    // while the start frame is kept as sent.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0]["type"], "authenticate");
    EXPECT_EQ(frames[0]["headers"]["X-Custom-Bearer"], "<redacted>");
    EXPECT_EQ(frames[1], start("plan trip"));
    EXPECT_EQ(frames[2]["type"], "stop");
    EXPECT_TRUE(log().empty());
}

TEST_F(MakeWriterTest, AFirstFrameWithoutAValidBearerIsRefused) {
    // An unknown token, a real token without its scheme (mid(7) cuts the 7 characters of "Bearer
    // "), and a start sent before any authentication.
    const std::vector<json> firsts{authenticate(QStringLiteral("Bearer not-a-token")), authenticate(bearer.mid(7)), start("plan trip")};
    for (const json& first : firsts) {
        SCOPED_TRACE(first.dump());
        MakeClient client;
        ASSERT_TRUE(client.open(url));
        client.send(first);
        EXPECT_TRUE(client.waitClosed());
        // Exactly one frame before the close: a refused client gets the error and no writer
        // output.
        ASSERT_EQ(client.frames.size(), 1u);
        EXPECT_EQ(client.frames[0], (json{{"type", "error"}, {"content", "not authenticated"}}));
    }
}

TEST_F(MakeWriterTest, ScriptsTheNextSessionAndHowItEnds) {
    // What to expect after the scripted frames: closes means the server ends the connection
    // without a stop, done means a final done frame follows.
    struct Case {
        const char* end;
        bool closes;
        bool done;
    };
    for (const Case& c : {Case{"done", false, true}, Case{"close", true, false}, Case{"stall", false, false}}) {
        SCOPED_TRACE(c.end);
        const json frames = json::array({{{"type", "error"}, {"content", "quota"}}});
        // The script is set before the socket opens because it applies to the next session, and it
        // is set again for each case.
        ASSERT_EQ(server.control(QStringLiteral("make-script"), json{{"frames", frames}, {"intervalMs", 0}, {"end", c.end}}).status, 200);
        MakeClient client;
        ASSERT_TRUE(client.open(url));
        client.send(authenticate(bearer));
        client.send(start("anything"));
        ASSERT_TRUE(client.waitFor("error"));
        // The scripted frame comes first and unchanged, so the default writer's nodes do not
        // precede it.
        EXPECT_EQ(client.frames[0], frames[0]);
        if (c.done) {
            EXPECT_TRUE(client.waitFor("done"));
        }
        if (c.closes) {
            EXPECT_TRUE(client.waitClosed());
        }
        if (!c.done && !c.closes) {
            // A stalled session stays open: a stop ends it.
            client.send(json{{"type", "stop"}});
            EXPECT_TRUE(client.waitClosed());
            // The count is taken after the close, when no more frames can arrive: the stop brought
            // no done frame.
            EXPECT_EQ(client.frames.size(), 1u);
        }
    }
    // Scripts with frames that are not an array, or with an unknown end, are refused with 422.
    EXPECT_EQ(server.control(QStringLiteral("make-script"), json{{"frames", 3}}).status, 422);
    EXPECT_EQ(server.control(QStringLiteral("make-script"), json{{"frames", json::array()}, {"end", "later"}}).status, 422);
}

}  // namespace
}  // namespace devserver::tests
