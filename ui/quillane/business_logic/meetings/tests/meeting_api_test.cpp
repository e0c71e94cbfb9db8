// One meeting's connection against the real stand-in backend: the create call and the session's
// start, the socket on the base the experimental flag picks, batches acknowledged fragment by
// fragment, the end call, a server's close, and the failures of each step.
#include "ui/quillane/business_logic/meetings/meeting_api.h"

#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/meetings/tests/meeting_backend_rig.h"

#include <gtest/gtest.h>

namespace quillane::meetings {
namespace {

using kit::testing::awaitNetwork;
using kit::testing::networkUntil;
using json = nlohmann::ordered_json;

using testing::FixedToken;

// What the connection told its session, in order.
struct RecordingSession final : MeetingWriterDelegate {
    QStringList told;
    void onMeetingStarted(const QString& listId, const QString& meetingId) override {
        told << QStringLiteral("started");
        list = listId;
        meeting = meetingId;
    }
    void onAudioAcknowledged(std::chrono::microseconds offset, AudioSource source) override {
        told << QStringLiteral("ack %1 %2").arg(source == AudioSource::mic ? "mic" : "system").arg(offset.count());
    }
    void onMeetingSubmitted() override { told << QStringLiteral("submitted"); }
    void onMeetingEnded() override { told << QStringLiteral("ended"); }
    void onError(std::exception_ptr error, const QString&) override { told << kit::describeException(error); }
    QString list, meeting;
};

AudioContainer container(AudioSource source, std::int64_t micros, std::size_t bytes) {
    return AudioContainer{source, std::chrono::microseconds(micros), std::vector<std::uint8_t>(bytes, 3)};
}

struct MeetingApiFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto minted = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(minted);
        token = minted->token;
    }
    std::unique_ptr<MeetingApi> api(std::optional<bool> experimental = false, std::optional<QString> withToken = QString(),
                                    const QString& restRoot = QStringLiteral("/zynpowers")) {
        MeetingApi::Collaborators c;
        c.errors = errors;
        c.zynPowers = testing::standInZynPowers(server, token, errors, restRoot);
        c.tokens = std::make_shared<FixedToken>(withToken && withToken->isEmpty() ? std::optional<QString>(token) : withToken);
        c.featureFlagValue = [experimental](QString name) -> QCoro::Task<std::optional<bool>> {
            co_return name == QStringLiteral("experimentalZynpowers") ? experimental : std::nullopt;
        };
        const QString ws = testing::standInSocketRoot(server);
        // Only the base the flag picks reaches the stand-in.
        c.socketBase = QUrl(experimental.value_or(false) ? QStringLiteral("ws://127.0.0.1:9/nowhere") : ws + QStringLiteral("/zynpowers"));
        c.experimentalSocketBase = QUrl(experimental.value_or(false) ? ws + QStringLiteral("/zynpowers-experimental") : QStringLiteral("ws://127.0.0.1:9/nowhere"));
        return std::make_unique<MeetingApi>(std::move(c));
    }
    json meetingLog() { return server.control(QStringLiteral("meeting-log"), json{{"clear", true}}).json()["connections"]; }

    devserver::testing::DevServerProcess server;
    QString token;
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
};

// Started, the session hears of the meeting before the socket opens; a batch of two microphone
// fragments and one of the system's is one frame and comes back as three acknowledgements; the
// end call is told as submitted and leaves the socket open. The flag picks the socket's base;
// without a value the standard one, with a warning.
TEST_F(MeetingApiFixture, AMeetingStartsStreamsItsBatchesAndEnds) {
    for (const std::optional<bool> flag : {std::optional<bool>(false), std::optional<bool>(true), std::optional<bool>()}) {
        SCOPED_TRACE(flag ? (*flag ? "experimental" : "standard") : "no flag value");
        errors->warnings.clear();
        RecordingSession session;
        auto meeting = api(flag);
        const QString id = awaitNetwork(meeting->start(&session, QStringLiteral("en"), std::chrono::minutes(-330)));
        EXPECT_EQ(id, session.meeting);
        EXPECT_FALSE(session.list.isEmpty());
        EXPECT_EQ(session.told, QStringList{"started"});
        EXPECT_TRUE(meeting->hasSocket());
        EXPECT_EQ(errors->warnings.size(), flag ? 0u : 1u);
        if (!flag && !errors->warnings.empty()) {
            EXPECT_EQ(errors->warnings[0], "Expected value for \"experimentalZynpowers\" feature flag [MeetingApi,getFeatureFlagValue]");
        }

        EXPECT_THROW(awaitNetwork(meeting->writeAudioBatch({})), kit::ArgumentError);
        awaitNetwork(meeting->writeAudioBatch(
            {container(AudioSource::mic, 0, 640), container(AudioSource::mic, 20'000, 640), container(AudioSource::system, 0, 640)}));
        ASSERT_TRUE(networkUntil([&] { return session.told.size() == 4; })) << session.told.join(" | ").toStdString();
        EXPECT_EQ(session.told, (QStringList{"started", "ack mic 0", "ack mic 20000", "ack system 0"}));

        awaitNetwork(meeting->submit());
        EXPECT_EQ(session.told.last(), "submitted");
        EXPECT_TRUE(meeting->hasSocket()) << "the end call leaves the socket";
        const json log = meetingLog();
        ASSERT_EQ(log.size(), 1u);
        ASSERT_EQ(log[0]["batches"].size(), 1u) << "the empty batch sent nothing";
        std::vector<std::string> channels;
        for (const json& fragment : log[0]["batches"][0]["fragments"]) channels.push_back(fragment["channel"].get<std::string>());
        EXPECT_EQ(channels, (std::vector<std::string>{"CHANNEL_TYPE_MICROPHONE", "CHANNEL_TYPE_MICROPHONE", "CHANNEL_TYPE_SYSTEM"}));
        awaitNetwork(meeting->dispose());
        EXPECT_FALSE(meeting->hasSocket());
        EXPECT_FALSE(session.told.contains("ended")) << "a disposed connection tells no end";
    }
}

// The server closes the socket after the first batch: the session hears the end once, and a
// later dispose tells nothing more; a second end call is the submit error.
TEST_F(MeetingApiFixture, AClosedSocketIsTheMeetingsEndAndAFailedEndCallItsError) {
    ASSERT_EQ(server.control(QStringLiteral("meeting-script"), json{{"closeAfterBatches", 1}}).status, 200);
    RecordingSession session;
    auto meeting = api();
    awaitNetwork(meeting->start(&session, QStringLiteral("en"), std::chrono::seconds(0)));
    awaitNetwork(meeting->writeAudioBatch({container(AudioSource::system, 0, 320)}));
    ASSERT_TRUE(networkUntil([&] { return session.told.contains("ended"); })) << session.told.join(" | ").toStdString();
    awaitNetwork(meeting->submit());
    awaitNetwork(meeting->submit());
    awaitNetwork(meeting->dispose());
    EXPECT_EQ(session.told.count("ended"), 1);
    EXPECT_EQ(session.told.last().left(24), "MeetingSubmitException: ") << session.told.join(" | ").toStdString();
    EXPECT_EQ(session.told.count("submitted"), 1);
}

TEST_F(MeetingApiFixture, EachStepsFailureIsItsOwnException) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<MeetingApi>()> make;
        const char* failure;
        bool started;
        const char* reportedAt;
    } cases[] = {
        // The stand-in's REST root refuses the create call without its route ("/nowhere").
        {"create refused", [&] { return api(false, QString(), QStringLiteral("/nowhere")); }, "MeetingStartException: ", false, nullptr},
        {"no token", [&] { return api(false, std::nullopt); }, "MeetingSocketConnectionException: Failed to get auth token", true, "getToken"},
        {"socket refused", [&] { return api(false, QStringLiteral("not-a-token")); }, "MeetingSocketConnectionException: ", true, "socket.ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors->reports.clear();
        RecordingSession session;
        auto meeting = c.make();
        try {
            awaitNetwork(meeting->start(&session, QStringLiteral("en"), std::chrono::seconds(0)));
            ADD_FAILURE() << "started";
        } catch (const MeetingException&) {
            const QString failure = kit::describeException(std::current_exception());
            EXPECT_TRUE(failure.startsWith(QLatin1String(c.failure))) << failure.toStdString();
        }
        EXPECT_EQ(session.told.contains("started"), c.started);
        if (c.reportedAt) {
            ASSERT_FALSE(errors->reports.empty());
            EXPECT_EQ(errors->reports.back().fingerprint, (QStringList{"MeetingApi", c.reportedAt}));
        }
        EXPECT_THROW(awaitNetwork(meeting->start(&session, QStringLiteral("en"), std::chrono::seconds(0))), kit::StateError);
    }
}

}  // namespace
}  // namespace quillane::meetings
