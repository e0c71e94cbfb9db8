// The stand-in meeting backend of the real quillane-devserver: creating a meeting makes its list
// (heard on the owner's lists topic), the stream takes and acknowledges checked batches and
// writes the default transcript, the end ends it; scripts and the meeting log.
#include "devserver/speech_recognizer.h"
#include "devserver/testing/dev_server_process.h"
#include "devserver/testing/phoenix_client.h"
#include "devserver/tests/proto_socket_client.h"
#include "devserver/tests/spoken_words.h"
#include "ui/zyn_proto/proto/zynpowers/meeting/v1/meeting.pb.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrl>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <vector>

namespace devserver::tests {
namespace {

using json = nlohmann::ordered_json;
using testing::DevServerProcess;
namespace mw = quillane::zynpowers::meeting::v1;

class StreamClient : public ProtoSocketClient<mw::ServerMessage> {
public:
    // One batch of fragments: (channel, offset in microseconds, bytes).
    void batch(const std::vector<std::tuple<mw::ChannelType, qint64, int>>& fragments) {
        mw::ClientMessage message;
        message.mutable_audio_batch();
        for (const auto& [channel, offset, bytes] : fragments) {
            auto* audio = message.mutable_audio_batch()->add_audio();
            audio->set_channel_type(channel);
            audio->set_offset_micros(offset);
            audio->set_audio_fragment(std::string(static_cast<std::size_t>(bytes), '\2'));
        }
        send(message);
    }
    // One batch of a second of each channel, the microphone's samples from `samples` (padded
    // with silence), the system's silent.
    void second(const QByteArray& samples, int index) {
        mw::ClientMessage message;
        const qint64 offset = index * 1'000'000LL;
        for (const auto channel : {mw::CHANNEL_TYPE_MICROPHONE, mw::CHANNEL_TYPE_SYSTEM}) {
            auto* audio = message.mutable_audio_batch()->add_audio();
            audio->set_channel_type(channel);
            audio->set_offset_micros(offset);
            QByteArray bytes = channel == mw::CHANNEL_TYPE_MICROPHONE ? samples.mid(index * 32000, 32000) : QByteArray();
            bytes.append(QByteArray(32000 - bytes.size(), '\0'));
            audio->set_audio_fragment(bytes.toStdString());
        }
        send(message);
    }
};

class MeetingStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto minted = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(minted);
        alice = *minted;
        ASSERT_TRUE(lists.open(server.socketUrl(alice.token)));
        ASSERT_EQ((*lists.join(QStringLiteral("lists:") + alice.userId))["status"], "ok");
    }
    // Creates a meeting: {list_uuid, meeting_uuid}.
    json create() {
        auto headers = DevServerProcess::clientHeaders(alice.token);
        headers.append(qMakePair(QByteArray("Accept-Language"), QByteArray("en")));
        headers.append(qMakePair(QByteArray("UTC-Offset"), QByteArray("60")));
        const auto reply = server.request("POST", QStringLiteral("/zynpowers/meetings/v1"), headers,
                                          R"({"name":null,"microphone_audio":{"channels":1,"sample_rate":16000},"system_audio":{"channels":1,"sample_rate":16000}})");
        EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
        return reply.json();
    }
    QUrl streamUrl(const std::string& meeting, const QString& token, const QString& root = QStringLiteral("/zynpowers")) const {
        return QUrl(server.baseUrl().replace(QLatin1String("http://"), QLatin1String("ws://")) + root + QStringLiteral("/meetings/v1/") +
                    QString::fromStdString(meeting) + QStringLiteral("/stream?token=") + token);
    }
    // The next list event heard on the owner's topic: its payload.
    json nextListEvent(int timeoutMs = PhoenixTestClient::kTimeoutMs) {
        const auto event = lists.next(QStringLiteral("lists:") + alice.userId, "Event", timeoutMs);
        return event ? *event : json::object();
    }
    json log() { return server.control(QStringLiteral("meeting-log"), json{{"clear", true}}).json()["connections"]; }

    DevServerProcess server;
    testing::DevServerToken alice;
    PhoenixTestClient lists;
};

// The meeting's list is created for its owner; ten batches of both channels are acknowledged
// fragment by fragment, the transcript starts after the first and an utterance comes with the
// tenth; the end adds the transcript's end, and the log holds every fragment.
TEST_F(MeetingStandInTest, AMeetingMakesItsListTakesItsBatchesAndWritesItsTranscript) {
    for (const QString& root : {QStringLiteral("/zynpowers"), QStringLiteral("/zynpowers-experimental")}) {
        SCOPED_TRACE(root.toStdString());
        const json meeting = create();
        const std::string list = meeting["list_uuid"].get<std::string>();
        const std::string id = meeting["meeting_uuid"].get<std::string>();
        const json created = nextListEvent();
        EXPECT_EQ(created.value("uuid", std::string()), list);
        EXPECT_EQ(created["created"].value("title", std::string()), "Meeting") << created.dump();

        StreamClient stream;
        ASSERT_TRUE(stream.open(streamUrl(id, alice.token, root)));
        for (int i = 0; i < 10; ++i)
            stream.batch({{mw::CHANNEL_TYPE_MICROPHONE, i * 1'000'000LL, 32000}, {mw::CHANNEL_TYPE_SYSTEM, i * 1'000'000LL, 32000}});
        ASSERT_TRUE(stream.waitFor(20));
        EXPECT_EQ(stream.received[0].ack().channel_type(), mw::CHANNEL_TYPE_MICROPHONE);
        EXPECT_EQ(stream.received[19].ack().channel_type(), mw::CHANNEL_TYPE_SYSTEM);
        EXPECT_EQ(stream.received[19].ack().offset_micros(), 9'000'000);

        const json transcript = nextListEvent();
        EXPECT_EQ(transcript["meetingTranscriptCreated"].value("uuid", std::string()), id) << transcript.dump();
        const json utterance = nextListEvent();
        ASSERT_TRUE(utterance.contains("meetingUtteranceAdded")) << utterance.dump();
        EXPECT_EQ(utterance["meetingUtteranceAdded"].value("speakerId", 0), 1);
        EXPECT_EQ(utterance["meetingUtteranceAdded"].value("endTime", 0), 10'000);
        EXPECT_EQ(utterance["meetingUtteranceAdded"].value("transcript", std::string()), "Utterance 1");
        EXPECT_EQ(utterance["meetingUtteranceAdded"].value("meetingUuid", std::string()), id);

        const auto end = QStringLiteral("/zynpowers/meetings/v1/%1/end").arg(QString::fromStdString(id));
        EXPECT_EQ(server.request("PUT", end, DevServerProcess::clientHeaders(alice.token)).status, 200);
        EXPECT_EQ(nextListEvent()["meetingTranscriptEnded"].value("uuid", std::string()), id);
        const json connections = log();
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_EQ(connections[0].value("meeting", std::string()), id);
        ASSERT_EQ(connections[0]["batches"].size(), 10u);
        EXPECT_EQ(connections[0]["batches"][9]["fragments"][1],
                  (json{{"channel", "CHANNEL_TYPE_SYSTEM"}, {"offsetMicros", 9'000'000}, {"bytes", 32000}}));
        // An ended meeting takes no stream.
        StreamClient late;
        EXPECT_FALSE(late.open(streamUrl(id, alice.token, root)));
    }
}

// Without a script each channel's speech is transcribed: the microphone's words, once a pause
// ends them, are an utterance of speaker 1 at their times; once words are recognised no
// numbered utterance stands in for them, so the tenth batch brings none.
TEST_F(MeetingStandInTest, SpeechOnTheMicrophoneBecomesSpeakerOnesUtterance) {
    if (!SpeechRecognizer::available()) GTEST_SKIP() << "this build recognises no speech";
    const auto speech = spokenWords(QStringLiteral("buy milk tomorrow"));
    ASSERT_TRUE(speech) << "flite could not speak";
    const std::string id = create()["meeting_uuid"].get<std::string>();
    nextListEvent();  // the list
    StreamClient stream;
    ASSERT_TRUE(stream.open(streamUrl(id, alice.token)));
    const int seconds = static_cast<int>(speech->size() / 32000) + 1;
    for (int i = 0; i < seconds; ++i) stream.second(*speech, i);
    EXPECT_TRUE(nextListEvent().contains("meetingTranscriptCreated"));
    // The recogniser loads its models with the first words and decodes on a thread of its own:
    // on a busy machine that takes a while.
    const json utterance = nextListEvent(60000).value("meetingUtteranceAdded", json::object());
    EXPECT_EQ(utterance.value("speakerId", 0), 1) << utterance.dump();
    EXPECT_NE(utterance.value("transcript", std::string()).find("milk"), std::string::npos) << utterance.dump();
    EXPECT_GE(utterance.value("startTime", -1), 0);
    EXPECT_LE(utterance.value("startTime", 0), 1000) << "the words start about half a second in";
    EXPECT_GT(utterance.value("endTime", 0), utterance.value("startTime", 0));
    for (int i = seconds; i < 10; ++i) stream.second(QByteArray(), i);
    ASSERT_TRUE(stream.waitFor(20)) << "every fragment acknowledged";
    const auto end = QStringLiteral("/zynpowers/meetings/v1/%1/end").arg(QString::fromStdString(id));
    EXPECT_EQ(server.request("PUT", end, DevServerProcess::clientHeaders(alice.token)).status, 200);
    EXPECT_TRUE(nextListEvent().contains("meetingTranscriptEnded")) << "no numbered utterance before the end";
}

TEST_F(MeetingStandInTest, ABatchThatBreaksARuleClosesTheStreamWithTheRule) {
    const auto bob = server.mintToken(QStringLiteral("bob@example.com"));
    ASSERT_TRUE(bob);
    const std::string id = create()["meeting_uuid"].get<std::string>();
    StreamClient stranger, unsigned_;
    EXPECT_FALSE(stranger.open(streamUrl(id, bob->token))) << "another user's meeting";
    EXPECT_FALSE(unsigned_.open(streamUrl(id, QStringLiteral("nope"))));

    using Batch = std::vector<std::tuple<mw::ChannelType, qint64, int>>;
    const struct {
        const char* name;
        Batch batch;
        const char* rule;
    } cases[] = {
        {"too long", {{mw::CHANNEL_TYPE_MICROPHONE, 0, 32002}}, "A fragment must hold 1 to 32000 bytes of whole samples"},
        {"half a sample", {{mw::CHANNEL_TYPE_SYSTEM, 0, 31}}, "A fragment must hold 1 to 32000 bytes of whole samples"},
        {"no channel", {{mw::CHANNEL_TYPE_UNSPECIFIED, 0, 320}}, "A fragment of no known channel"},
        {"offsets fall", {{mw::CHANNEL_TYPE_MICROPHONE, 20, 320}, {mw::CHANNEL_TYPE_SYSTEM, 0, 320}, {mw::CHANNEL_TYPE_MICROPHONE, 20, 320}},
         "Offsets must rise on each channel"},
        {"empty", {}, "An empty batch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamClient stream;
        ASSERT_TRUE(stream.open(streamUrl(id, alice.token)));
        stream.batch(c.batch);
        ASSERT_TRUE(stream.waitClosed());
        EXPECT_EQ(stream.closeReason, QLatin1String(c.rule));
        const json connections = log();
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_EQ(connections[0].value("problem", std::string()), c.rule);
    }
}

// A scripted stream: no acknowledgements, the given utterances (one twice, one earlier than the
// one before) after their batches, and a close after the third.
TEST_F(MeetingStandInTest, AScriptedStreamSendsItsUtterancesAndCloses) {
    const json meeting = create();
    nextListEvent();
    const std::string id = meeting["meeting_uuid"].get<std::string>();
    EXPECT_EQ(server.control(QStringLiteral("meeting-script"), json::parse(R"({"utterances": [{"afterBatches": 1, "startTime": 5, "endTime": 2}]})")).status, 422);
    ASSERT_EQ(server.control(QStringLiteral("meeting-script"), json::parse(R"({"acknowledge": false, "closeAfterBatches": 3, "utterances": [
        {"afterBatches": 1, "uuid": "u-1", "speakerId": 7, "startTime": 5000, "endTime": 6000, "transcript": "later"},
        {"afterBatches": 2, "uuid": "u-0", "speakerId": 3, "startTime": 1000, "endTime": 2000, "transcript": "earlier"},
        {"afterBatches": 2, "uuid": "u-1", "speakerId": 7, "startTime": 5000, "endTime": 6000, "transcript": "later"}]})"))
                  .status,
              200);
    StreamClient stream;
    ASSERT_TRUE(stream.open(streamUrl(id, alice.token)));
    for (int i = 0; i < 3; ++i) stream.batch({{mw::CHANNEL_TYPE_MICROPHONE, i * 100'000LL, 3200}});
    ASSERT_TRUE(stream.waitClosed());
    EXPECT_EQ(stream.closeReason, "closed by the test script");
    EXPECT_TRUE(stream.received.empty()) << "no acknowledgements";
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        const json event = nextListEvent();
        heard.push_back(event["meetingUtteranceAdded"].value("transcript", std::string("?")) + "/" +
                        event["meetingUtteranceAdded"].value("uuid", std::string()));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"later/u-1", "earlier/u-0", "later/u-1"}));
}

}  // namespace
}  // namespace devserver::tests
