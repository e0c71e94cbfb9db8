// The user socket and its channels reached from client engines over the in-process relay, with
// the server engine's socket connected to the stand-in backend on 127.0.0.1.
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_channel.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "kit/http/testing/await_network.h"
#include "kit/phoenix/tests/wait_until.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QUuid>

namespace quillane::testing {
namespace {

using kit::testing::awaitNetwork;
using kit::testing::waitUntil;

class IpcSocketTest : public IpcFixture {
protected:
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::unique_ptr<IpcQuillaneUserSocketHandler> socketHandler;
    std::unique_ptr<IpcQuillaneChannelHandler> channelHandler;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        const QUrl endpoint = realtimeEndpointOf(server);
        socket = std::make_shared<PhoenixQuillaneUserSocket>(endpoint, [this] {
            QuillaneUserSocketParams params;
            params.token = alice->token;
            return params;
        }, errors);
        socketHandler = std::make_unique<IpcQuillaneUserSocketHandler>(*server_, socket);
        channelHandler = std::make_unique<IpcQuillaneChannelHandler>(*server_, socket);
    }
};

TEST_F(IpcSocketTest, ClientEnginesConnectAskAndFollowTheServerEnginesSocket) {
    auto client = std::make_shared<IpcQuillaneUserSocket>(startClient());
    std::vector<SocketConnectionStatus> statuses;
    auto watch = client->connectionStateChanges().listen([&](SocketConnectionStatus s) { statuses.push_back(s); });
    std::vector<bool> online;
    auto ui = WatchConnectionStateForUiUseCase(client).call().listen([&](bool value) { online.push_back(value); });
    // The current status comes at once: unknown, shown as online.
    ASSERT_TRUE(waitUntil([&] { return !statuses.empty() && !online.empty(); }));
    EXPECT_EQ(statuses, std::vector<SocketConnectionStatus>{SocketConnectionStatus::unknown});
    EXPECT_EQ(online, std::vector<bool>{true});
    EXPECT_FALSE(awaitNetwork(client->isConnected()));

    awaitNetwork(client->connect());
    EXPECT_TRUE(socket->isConnectedNow());
    EXPECT_TRUE(awaitNetwork(client->isConnected()));
    awaitNetwork(client->disconnect());
    EXPECT_FALSE(socket->isConnectedNow());
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 3; }));
    EXPECT_EQ(statuses, (std::vector<SocketConnectionStatus>{SocketConnectionStatus::unknown, SocketConnectionStatus::connected,
                                                            SocketConnectionStatus::disconnected}));
    EXPECT_EQ(online, (std::vector<bool>{true, true, false}));

    // Unknown methods are answered with null.
    ClientMethodChannel raw(startClient(), kQuillaneUserSocketChannel);
    EXPECT_TRUE(awaitNetwork(raw.invokeMethod(QStringLiteral("reconnect"))).is_null());
}

TEST_F(IpcSocketTest, ChannelsAreSharedJoinedWatchedPushedAndLeftForClientEngines) {
    awaitNetwork(socket->connect());
    auto client = std::make_shared<IpcQuillaneUserSocket>(startClient());
    const QString topic = QStringLiteral("tasks:") + alice->userId;
    auto channel = client->channel(topic);
    EXPECT_EQ(channel->topic(), topic);

    // Watched before the join: the watch starts with the join and misses nothing after it.
    std::vector<kit::Json> titles;
    auto watch = channel->watch(QStringLiteral("TaskEvent")).listen([&](const kit::Json& payload) { titles.push_back(payload); });
    pump();
    awaitNetwork(channel->join());
    const auto broadcast = [&](const char* title) {
        return server.control(QStringLiteral("broadcast"),
                              {{"topic", topic.toStdString()}, {"event", "TaskEvent"},
                               {"payload", {{"uuid", "99999999-9999-4999-8999-999999999999"}, {"sequenceId", 1},
                                            {"taskTitleChanged", {{"title", title}}}}}});
    };
    ASSERT_EQ(broadcast("seen").status, 200);
    ASSERT_TRUE(waitUntil([&] { return titles.size() == 1; }));
    EXPECT_EQ(titles[0]["taskTitleChanged"]["title"], "seen");

    // A push with a timeout of 2.5 s travels as 2500 ms; the reply comes back as its case.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto reply = awaitNetwork(channel->push(QStringLiteral("TaskEvent"),
                                            kit::Json{{"uuid", uuid.toStdString()}, {"ulid", "01HZZZZZZZZZZZZZZZZZZZZZZZ"},
                                                      {"taskTitleChanged", {{"title", "pushed"}}}},
                                            std::chrono::milliseconds(2500)));
    ASSERT_TRUE(std::holds_alternative<QuillaneChannelPushResponseSuccess>(reply)) << pushResponseText(reply).toStdString();
    EXPECT_EQ(std::get<QuillaneChannelPushResponseSuccess>(reply).payload["success"]["sequenceId"], 1);

    // After the leave a push finds no channel, and a new watch waits for the next join.
    awaitNetwork(channel->leave());
    EXPECT_THROW(awaitNetwork(channel->push(QStringLiteral("TaskEvent"), kit::Json::object())), RemoteException);
    std::vector<kit::Json> later;
    auto laterWatch = channel->watch(QStringLiteral("TaskEvent")).listen([&](const kit::Json& payload) { later.push_back(payload); });
    pump();
    awaitNetwork(channel->join());
    ASSERT_EQ(broadcast("after rejoin").status, 200);
    ASSERT_TRUE(waitUntil([&] { return later.size() == 1; }));
    EXPECT_EQ(later[0]["taskTitleChanged"]["title"], "after rejoin");
}

// A push larger than the backend's socket takes would close the connection, again after every
// reconnection: it is refused for good before it is sent (a discard for the send job), reported,
// and told to every window; the connection stays and the next push goes through.
TEST_F(IpcSocketTest, APushTheBackendCouldNeverTakeIsRefusedUnsentReportedAndToldToTheWindows) {
    awaitNetwork(socket->connect());
    auto client = std::make_shared<IpcQuillaneUserSocket>(startClient());
    std::vector<QString> refused;
    auto told = client->refusedChanges().listen([&](const QString& event) { refused.push_back(event); });
    const QString topic = QStringLiteral("tasks:") + alice->userId;
    auto channel = client->channel(topic);
    awaitNetwork(channel->join());
    const auto push = [&](const std::string& title) {
        return awaitNetwork(channel->push(QStringLiteral("TaskEvent"),
                                          kit::Json{{"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                                    {"ulid", "01HZZZZZZZZZZZZZZZZZZZZZZZ"},
                                                    {"taskTitleChanged", {{"title", title}}}}));
    };
    const auto tooLarge = push(std::string(kMaxRealtimeMessageBytes, 'x'));
    ASSERT_TRUE(std::holds_alternative<QuillaneChannelPushResponseError>(tooLarge)) << pushResponseText(tooLarge).toStdString();
    EXPECT_EQ(std::get<QuillaneChannelPushResponseError>(tooLarge).payload["error"]["status"], kPushTooLargeStatus);
    EXPECT_EQ(eventResponseOf(tooLarge), EventResponse::discard(kPushTooLargeStatus)) << "refused for good, never retried";
    // The list bodies' channel tells it from the backend's own refusals.
    EXPECT_TRUE(isPushTooLargeResponse(std::get<QuillaneChannelPushResponseError>(tooLarge)));
    EXPECT_FALSE(isPushTooLargeResponse(QuillaneChannelPushResponseError{kit::Json{{"error", {{"status", 403}}}}}));
    EXPECT_FALSE(isPushTooLargeResponse(QuillaneChannelPushResponseError{kit::Json{{"reason", "already_processed"}}}));
    ASSERT_TRUE(waitUntil([&] { return refused.size() == 1; }));
    EXPECT_EQ(refused, std::vector<QString>{QStringLiteral("TaskEvent")});
    ASSERT_EQ(errors->warnings.size(), 1u);
    EXPECT_TRUE(errors->warnings[0].first.startsWith(QStringLiteral("A TaskEvent push on ") + topic + QStringLiteral(" was refused for good")))
        << errors->warnings[0].first.toStdString();
    // The connection stays, and the stand-in's first accepted event is the next one.
    const auto within = push("after");
    ASSERT_TRUE(std::holds_alternative<QuillaneChannelPushResponseSuccess>(within)) << pushResponseText(within).toStdString();
    EXPECT_EQ(std::get<QuillaneChannelPushResponseSuccess>(within).payload["success"]["sequenceId"], 1);
    EXPECT_TRUE(socket->isConnectedNow());
    EXPECT_EQ(refused.size(), 1u);
}

TEST_F(IpcSocketTest, ATopicStaysJoinedUntilEveryJoinOfEveryWindowIsLeftOrItsWindowIsGone) {
    awaitNetwork(socket->connect());
    const QString topic = QStringLiteral("tasks:") + alice->userId;
    const auto real = std::dynamic_pointer_cast<PhoenixQuillaneChannel>(socket->channel(topic));
    ASSERT_TRUE(real);
    auto first = std::make_shared<IpcQuillaneUserSocket>(startClient());
    auto one = first->channel(topic);
    awaitNetwork(one->join());
    const auto clientsBefore = relay_.connectedClients();
    auto second = std::make_shared<IpcQuillaneUserSocket>(startClient());
    auto other = second->channel(topic);
    std::vector<kit::Json> seenByOther;
    auto watch = other->watch(QStringLiteral("TaskEvent")).listen([&](const kit::Json& payload) { seenByOther.push_back(payload); });
    pump();
    awaitNetwork(other->join());
    // The same window shows the topic twice (a page coming in while another goes).
    awaitNetwork(other->join());
    QString otherId;
    for (const auto& id : relay_.connectedClients()) {
        if (!clientsBefore.contains(id)) otherId = id;
    }
    ASSERT_FALSE(otherId.isEmpty());

    // The first window leaves (twice: its second leave matches no join): the other still hears the topic.
    awaitNetwork(one->leave());
    awaitNetwork(one->leave());
    EXPECT_TRUE(real->isJoined());
    const auto broadcast = [&](const char* title) {
        return server.control(QStringLiteral("broadcast"),
                              {{"topic", topic.toStdString()}, {"event", "TaskEvent"},
                               {"payload", {{"uuid", "99999999-9999-4999-8999-999999999999"}, {"sequenceId", 1},
                                            {"taskTitleChanged", {{"title", title}}}}}});
    };
    ASSERT_EQ(broadcast("still joined").status, 200);
    ASSERT_TRUE(waitUntil([&] { return seenByOther.size() == 1; }));
    EXPECT_EQ(seenByOther[0]["taskTitleChanged"]["title"], "still joined");

    // One of the other window's two joins is left: still joined. Its window goes away: left.
    awaitNetwork(other->leave());
    EXPECT_TRUE(real->isJoined());
    relay_.dropClient(otherId);
    pump();
    ASSERT_TRUE(waitUntil([&] { return !real->isJoined(); }));

    // Joined again, the last leave leaves it.
    awaitNetwork(one->join());
    EXPECT_TRUE(real->isJoined());
    awaitNetwork(one->leave());
    EXPECT_FALSE(real->isJoined());
}

TEST_F(IpcSocketTest, PresencesCrossAsUserIds) {
    awaitNetwork(socket->connect());
    auto client = std::make_shared<IpcQuillaneUserSocket>(startClient());
    auto channel = client->channel(QStringLiteral("task:") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::vector<std::vector<UserPresenceData>> lists;
    auto watch = channel->watchUserPresences().listen([&](const std::vector<UserPresenceData>& l) { lists.push_back(l); });
    pump();
    awaitNetwork(channel->join());
    ASSERT_TRUE(waitUntil([&] { return !lists.empty() && lists.back() == std::vector<UserPresenceData>{{alice->userId}}; }));
}

}  // namespace
}  // namespace quillane::testing
