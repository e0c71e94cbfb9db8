// The stand-in voice backend at "/zynpowers/talk/v1" of the real quillane-devserver: the token on
// the upgrade, the Start it requires, heartbeats, the default task at End, the scripted
// connections and the voice log.
#include "devserver/speech_recognizer.h"
#include "devserver/testing/dev_server_process.h"
#include "devserver/tests/proto_socket_client.h"
#include "devserver/tests/spoken_words.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <vector>

namespace devserver::tests {
namespace {

using json = nlohmann::ordered_json;
using testing::DevServerProcess;
namespace wire = quillane::zynpowers::talk::v1;

class TalkClient : public ProtoSocketClient<wire::ServerMessage> {
public:
    void start() {
        wire::ClientMessage m;
        auto* s = m.mutable_start();
        s->set_encoding(wire::ClientMessage::ENCODING_LINEAR16);
        s->set_sample_rate(16000);
        s->set_time_offset_in_minutes(60);
        (*s->mutable_device_info())["app_version"] = "1.0";
        (*s->mutable_device_info())["device_model"] = "linux";
        (*s->mutable_device_info())["os_version"] = "12";
        send(m);
    }
    void audio(int bytes) {
        wire::ClientMessage m;
        m.mutable_audio()->set_audio_fragment(std::string(static_cast<std::size_t>(bytes), '\1'));
        send(m);
    }
    // The samples in fragments of 4096 bytes, as the app sends them.
    void audio(const QByteArray& samples) {
        for (qsizetype at = 0; at < samples.size(); at += 4096) {
            wire::ClientMessage m;
            m.mutable_audio()->set_audio_fragment(samples.mid(at, 4096).toStdString());
            send(m);
        }
    }
    void end() {
        wire::ClientMessage m;
        m.mutable_end()->set_context_location(wire::ClientMessage::CONTEXT_LOCATION_INBOX);
        send(m);
    }
    // Waits for Done, or false when the socket closes or goes quiet first.
    bool waitForDone() {
        while (received.empty() || !received.back().has_done())
            if (!waitFor(received.size() + 1)) return false;
        return true;
    }
    // The task's title as the app builds it from the messages so far.
    std::string title() const {
        std::string title;
        for (const auto& message : received) {
            if (message.has_create_node()) title.clear();
            if (message.has_append()) title += message.append().content();
            if (message.has_update_task()) title = message.update_task().title();
        }
        return title;
    }
};

class TalkStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto minted = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(minted);
        token = minted->token;
    }
    QUrl url(const QString& withToken, const QString& root = QStringLiteral("/zynpowers")) const {
        QUrl u(server.baseUrl().replace(QLatin1String("http://"), QLatin1String("ws://")) + root + QStringLiteral("/talk/v1"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("content_type"), QStringLiteral("audio/l16"));
        query.addQueryItem(QStringLiteral("language"), QStringLiteral("en"));
        query.addQueryItem(QStringLiteral("token"), withToken);
        u.setQuery(query);
        return u;
    }
    json log() { return server.control(QStringLiteral("voice-log"), json{{"clear", true}}).json()["connections"]; }

    DevServerProcess server;
    QString token;
};

// Start, a heartbeat (answered), 5000 audio bytes, End on a list: a task "Dictated 5000 bytes"
// and Done; the log holds the query in order with the token left out, and every frame.
TEST_F(TalkStandInTest, ADictationGetsItsTaskAndTheLogShowsIt) {
    for (const QString& root : {QStringLiteral("/zynpowers"), QStringLiteral("/zynpowers-experimental")}) {
        SCOPED_TRACE(root.toStdString());
        TalkClient client;
        ASSERT_TRUE(client.open(url(token, root)));
        client.start();
        wire::ClientMessage heartbeat;
        heartbeat.mutable_heartbeat();
        client.send(heartbeat);
        ASSERT_TRUE(client.waitFor(1));
        EXPECT_TRUE(client.received[0].has_heartbeat());
        client.audio(4096);
        client.audio(904);
        wire::ClientMessage end;
        end.mutable_end()->set_context_location(wire::ClientMessage::CONTEXT_LOCATION_LIST);
        end.mutable_end()->set_context_uuid("list-1");
        client.send(end);
        ASSERT_TRUE(client.waitFor(4));
        EXPECT_EQ(client.received[1].create_node().node_type(), wire::ServerMessage::NODE_TYPE_TASK);
        EXPECT_FALSE(client.received[1].create_node().task_uuid().empty());
        EXPECT_EQ(client.received[2].append().content(), "Dictated 5000 bytes");
        EXPECT_TRUE(client.received[3].has_done());

        const json connections = log();
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_EQ(connections[0]["query"],
                  json::parse(R"([["content_type","audio/l16"],["language","en"],["token","<redacted>"]])"));
        std::vector<std::string> kinds;
        for (const json& frame : connections[0]["frames"]) kinds.push_back(frame["kind"].get<std::string>());
        EXPECT_EQ(kinds, (std::vector<std::string>{"start", "heartbeat", "audio", "audio", "end"}));
        EXPECT_EQ(connections[0]["frames"][4]["location"], "CONTEXT_LOCATION_LIST");
        EXPECT_EQ(connections[0]["frames"][4]["uuid"], "list-1");
        EXPECT_EQ(connections[0]["frames"][2]["bytes"], 4096);
    }
}

// Without a script the stand-in transcribes the speech: a task holding the words comes while it
// listens, and End sets its title to everything heard, in a sentence's case, then Done. The
// voice log keeps the transcript.
TEST_F(TalkStandInTest, SpokenWordsShowInATaskAsTheyAreHeardAndEndAsItsTitle) {
    if (!SpeechRecognizer::available()) GTEST_SKIP() << "this build recognises no speech";
    const auto speech = spokenWords(QStringLiteral("buy milk tomorrow"));
    ASSERT_TRUE(speech) << "flite could not speak";
    TalkClient client;
    ASSERT_TRUE(client.open(url(token)));
    client.start();
    client.audio(*speech);
    // The recogniser loads its models with the first words: on a busy machine that takes a while.
    ASSERT_TRUE(client.waitFor(2, 60000)) << "no words while listening";
    EXPECT_EQ(client.received[0].create_node().node_type(), wire::ServerMessage::NODE_TYPE_TASK);
    EXPECT_TRUE(client.received[1].has_append());
    client.end();
    ASSERT_TRUE(client.waitForDone());
    const std::string title = client.title();
    EXPECT_NE(title.find("milk"), std::string::npos) << title;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(title.front()))) << title;
    std::size_t created = 0;
    for (const auto& message : client.received) created += message.has_create_node() ? 1 : 0;
    EXPECT_EQ(created, 1u) << "one task";
    const json connections = log();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_NE(connections[0].value("transcript", std::string()).find("milk"), std::string::npos) << connections.dump();
}

// A connection still open when the log is cleared writes into neither the log nor the entries
// of the connections after it.
TEST_F(TalkStandInTest, AConnectionOpenAcrossAClearedLogWritesIntoNoOtherEntry) {
    TalkClient first;
    ASSERT_TRUE(first.open(url(token)));
    first.start();
    ASSERT_EQ(log().size(), 1u);
    std::vector<std::unique_ptr<TalkClient>> later;
    for (int i = 0; i < 5; ++i) {
        later.push_back(std::make_unique<TalkClient>());
        ASSERT_TRUE(later.back()->open(url(token)));
        later.back()->start();
    }
    first.audio(100);
    first.audio(100);
    wire::ClientMessage heartbeat;
    heartbeat.mutable_heartbeat();
    first.send(heartbeat);
    ASSERT_TRUE(first.waitFor(1)) << "the heartbeat's answer";
    const json connections = log();
    ASSERT_EQ(connections.size(), 5u) << connections.dump();
    for (const json& connection : connections) {
        ASSERT_EQ(connection["frames"].size(), 1u) << connection.dump();
        EXPECT_EQ(connection["frames"][0]["kind"], "start");
    }
}

// A first frame that is not a valid Start gets an Error and a close; a bad token is refused at
// the upgrade.
TEST_F(TalkStandInTest, AWrongStartOrTokenIsRefused) {
    TalkClient client;
    ASSERT_TRUE(client.open(url(token)));
    client.audio(10);
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.received[0].error().message(), "The first message must be Start");
    EXPECT_TRUE(client.waitClosed());

    TalkClient stranger;
    EXPECT_FALSE(stranger.open(url(QStringLiteral("not-a-token"))));
}

// A script: an Error at start, a close after 4096 audio bytes, unanswered heartbeats; a refused
// upgrade; a bad script is refused with its reason.
TEST_F(TalkStandInTest, ScriptedConnections) {
    json script = json::parse(R"({"answerHeartbeats": false, "steps": [
        {"when": "start", "send": [{"message": {"error": {"message": "Quota exceeded"}}}, {"text": "ignored"}]},
        {"when": "audioBytes", "value": 4096, "send": [{"close": 1011, "reason": "scripted"}]}]})");
    ASSERT_EQ(server.control(QStringLiteral("talk-script"), script).status, 200);
    TalkClient client;
    ASSERT_TRUE(client.open(url(token)));
    client.start();
    wire::ClientMessage heartbeat;
    heartbeat.mutable_heartbeat();
    client.send(heartbeat);
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.received[0].error().message(), "Quota exceeded");
    client.audio(4096);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(client.socket.closeCode(), QWebSocketProtocol::CloseCodeBadOperation);
    EXPECT_EQ(client.received.size(), 1u) << "the heartbeat went unanswered";

    ASSERT_EQ(server.control(QStringLiteral("talk-script"), json{{"refuse", true}}).status, 200);
    TalkClient refused;
    EXPECT_FALSE(refused.open(url(token)));
    TalkClient next;
    EXPECT_TRUE(next.open(url(token))) << "the refusal is for one connection";

    EXPECT_EQ(server.control(QStringLiteral("talk-script"), json::parse(R"({"steps": [{"when": "end", "send": [{"message": {"nope": 1}}]}]})")).status,
              422);
}

}  // namespace
}  // namespace devserver::tests
