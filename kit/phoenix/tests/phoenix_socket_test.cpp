#include "kit/phoenix/phoenix_channel.h"
#include "kit/phoenix/phoenix_socket.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/phoenix/tests/wait_until.h"
#include "kit/http/testing/await_network.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using namespace std::chrono_literals;

TEST(PhoenixMessage, EncodesAndDecodesArrayFrames) {
    PhoenixMessage message{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("tasks:u"), QStringLiteral("phx_join"),
                           Json{{"useSnapshot", true}}};
    EXPECT_EQ(message.encode(), QByteArray(R"(["1","2","tasks:u","phx_join",{"useSnapshot":true}])"));
    EXPECT_EQ(PhoenixMessage::decode(message.encode()), message);
    auto broadcast = PhoenixMessage::decode(R"([null,null,"tasks:u","TaskEvent",{}])");
    EXPECT_FALSE(broadcast.joinRef.has_value());
    for (const char* bad : {"{}", "[1,2,3]", "[null,null,1,\"e\",{}]", "not json"}) {
        EXPECT_ANY_THROW(PhoenixMessage::decode(bad)) << bad;
    }
}


template <class T>
T await(QCoro::Task<T> task) {
    return testing::awaitNetwork(std::move(task));
}

struct SocketFixture : ::testing::Test {
    devserver::testing::DevServerProcess server;
    FakeClock clock;
    ClockScope scope{clock, clock};
    std::optional<devserver::testing::DevServerToken> alice;
    std::unique_ptr<PhoenixSocket> socket;
    std::vector<PhoenixSocketEvent::Kind> events;
    Subscription subscription;
    int paramBuilds = 0;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        QUrl endpoint(server.baseUrl());
        endpoint.setScheme(QStringLiteral("ws"));
        endpoint.setPath(QStringLiteral("/socket/websocket"));
        socket = std::make_unique<PhoenixSocket>(endpoint, [this] {
            ++paramBuilds;
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("token"), alice->token);
            return query;
        });
        subscription = socket->events().listen([this](const PhoenixSocketEvent& e) { events.push_back(e.kind); });
    }
    int count(PhoenixSocketEvent::Kind kind) const { return int(std::count(events.begin(), events.end(), kind)); }
};

TEST_F(SocketFixture, OpensAfterTheFirstHeartbeatJoinsAndPushes) {
    socket->connect();
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    EXPECT_EQ(count(PhoenixSocketEvent::Kind::open), 1);
    EXPECT_EQ(socket->currentUrl().query(), QStringLiteral("token=%1&vsn=2.0.0").arg(alice->token));

    auto channel = socket->channel(QStringLiteral("tasks:") + alice->userId);
    auto joined = await(channel->join());
    EXPECT_TRUE(joined.isOk()) << dumpJson(joined.response);
    EXPECT_TRUE(channel->isJoined());
    auto refused = await(socket->channel(QStringLiteral("tasks:someone-else"))->join());
    EXPECT_TRUE(refused.isError());

    auto reply = await(channel->push(QStringLiteral("TaskEvent"), Json{{"uuid", 42}}));
    EXPECT_TRUE(reply.isError()) << reply.status.toStdString();

    // A heartbeat every 30 s; one left unanswered at the next tick drops the connection.
    int heartbeats = 0;
    auto counter = socket->incoming().listen([&](const PhoenixMessage& m) {
        if (m.topic == QStringLiteral("phoenix")) ++heartbeats;
    });
    clock.elapse(30s);
    ASSERT_TRUE(testing::waitUntil([&] { return heartbeats == 1; }));
}

TEST_F(SocketFixture, ReconnectsOnTheGivenDelaysAndRejoins) {
    socket->connect();
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    auto channel = socket->channel(QStringLiteral("tasks:") + alice->userId);
    ASSERT_TRUE(await(channel->join()).isOk());

    // Dropped: the first retry comes at once, and the channel joins again by itself.
    server.control(QStringLiteral("drop"), {{"userId", alice->userId.toStdString()}});
    ASSERT_TRUE(testing::waitUntil([&] { return count(PhoenixSocketEvent::Kind::close) == 1; }));
    clock.flush();
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected() && channel->isJoined(); }));
    EXPECT_EQ(paramBuilds, 2);

    // Refused attempts wait 0, 1, 2, 4, 8, 16, 32 and again 32 s.
    server.control(QStringLiteral("refuse-connects"), {{"count", 8}});
    server.control(QStringLiteral("drop"), {{"userId", alice->userId.toStdString()}});
    ASSERT_TRUE(testing::waitUntil([&] { return count(PhoenixSocketEvent::Kind::close) == 2; }));
    const std::vector<std::chrono::seconds> delays = {0s, 1s, 2s, 4s, 8s, 16s, 32s, 32s};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const int builds = paramBuilds;
        if (delays[i] > 0s) {
            clock.advance(std::chrono::duration_cast<Micros>(delays[i]) - 1ms);
            EXPECT_EQ(paramBuilds, builds) << i;
            clock.advance(1ms);
        } else {
            clock.flush();
        }
        EXPECT_EQ(paramBuilds, builds + 1) << i;
        ASSERT_TRUE(testing::waitUntil([&] { return clock.pendingTimers() > 0 || socket->isConnected(); })) << i;
    }
    clock.elapse(32s);
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected() && channel->isJoined(); }));
}

}  // namespace
}  // namespace kit
