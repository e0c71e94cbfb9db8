#include "kit/phoenix/phoenix_channel.h"
#include "kit/phoenix/phoenix_socket.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/phoenix/tests/wait_until.h"
#include "kit/http/testing/await_network.h"

#include <gtest/gtest.h>

#include <map>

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

TEST(PhoenixMessage, KeepsThePayloadOfTheEventsReadAsTextUnreadAndChecksTheirEnvelope) {
    const QSet<QString> batches{QStringLiteral("Batch")};
    // The payload's own text, whatever it holds; refs of either kind, spaces around the parts.
    const auto batch = PhoenixMessage::decode(R"( [ "3" , 7 , "tasks:u" , "Batch" , {"refId":"r","events":[{"a":"],\"x"}]} ] )", batches);
    EXPECT_EQ(batch.joinRef, QStringLiteral("3"));
    EXPECT_EQ(batch.ref, QStringLiteral("7"));
    EXPECT_EQ(batch.topic, QStringLiteral("tasks:u"));
    EXPECT_EQ(batch.event, QStringLiteral("Batch"));
    EXPECT_TRUE(batch.payload.is_null());
    EXPECT_EQ(batch.payloadText, QByteArray(R"({"refId":"r","events":[{"a":"],\"x"}]})"));
    EXPECT_EQ(PhoenixMessage::decode(batch.encode()), PhoenixMessage::decode(batch.encode(), QSet<QString>()));
    EXPECT_EQ(parseJson(PhoenixMessage::decode(batch.encode()).payload.dump()), parseJson(batch.payloadText));
    // A payload that is not JSON is left to its reader.
    EXPECT_EQ(PhoenixMessage::decode("[null,null,\"t\",\"Batch\",{\"cut\":]", batches).payloadText, QByteArray("{\"cut\":"));

    // Other events are read whole, as without the set.
    const QByteArray reply = R"(["1","2","tasks:u","phx_reply",{"status":"ok","response":{}}])";
    EXPECT_EQ(PhoenixMessage::decode(reply, batches), PhoenixMessage::decode(reply));
    EXPECT_TRUE(PhoenixMessage::decode(reply, batches).payloadText.isEmpty());

    // A frame cut short, without a payload or not an array is refused, whatever its event.
    for (const char* bad : {R"([null,null,"t","Batch",{"refId":"r"})", R"([null,null,"t","Batch",])", R"([null,null,"t","Batch"])",
                            R"([null,null,"t","Batch")", R"([null,null,"t","Bat)", R"({"event":"Batch"})", R"([null,null,1,"Batch",{}])",
                            R"([null,null,"t",["Batch"],{}])", "", "["}) {
        EXPECT_THROW(PhoenixMessage::decode(bad, batches), FormatException) << bad;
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
        endpoint = QUrl(server.baseUrl());
        endpoint.setScheme(QStringLiteral("ws"));
        endpoint.setPath(QStringLiteral("/socket/websocket"));
        use(std::make_unique<PhoenixSocket>(endpoint, [this] {
            ++paramBuilds;
            return tokenQuery(alice->token);
        }));
    }
    void use(std::unique_ptr<PhoenixSocket> next) {
        subscription = {};
        socket = std::move(next);
        subscription = socket->events().listen([this](const PhoenixSocketEvent& e) { events.push_back(e.kind); });
    }
    static QUrlQuery tokenQuery(const QString& token) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("token"), token);
        return query;
    }
    // Drops the user's sockets on the stand-in; how many there were.
    int dropSocketsOf(const devserver::testing::DevServerToken& user) {
        return server.control(QStringLiteral("drop"), {{"userId", user.userId.toStdString()}}).json()["dropped"].get<int>();
    }
    QUrl endpoint;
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

// The server's refusal of an upgrade carries its HTTP status on the error event: the stand-in
// answers a token it did not sign with 403 and a path it serves nothing at with 404.
TEST_F(SocketFixture, ARefusedUpgradeTellsItsStatus) {
    struct Case {
        const char* what;
        QString token;
        QString path;
        int status;
    };
    const std::vector<Case> table{
        {"an unknown token", QStringLiteral("not-a-token"), QStringLiteral("/socket/websocket"), 403},
        {"no socket there", alice->token, QStringLiteral("/socket/nowhere"), 404},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.what);
        std::vector<PhoenixSocketEvent> seen;
        QUrl at = endpoint;
        at.setPath(row.path);
        PhoenixSocket refused(at, [token = row.token] { return tokenQuery(token); });
        auto watching = refused.events().listen([&](const PhoenixSocketEvent& e) { seen.push_back(e); });
        refused.connect();
        ASSERT_TRUE(testing::waitUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen.front().kind, PhoenixSocketEvent::Kind::error);
        EXPECT_EQ(seen.front().refusedStatus, row.status) << seen.front().reason.toStdString();
        refused.disconnect();
    }
    EXPECT_EQ(refusedUpgradeStatus(QStringLiteral("QWebSocketPrivate::processHandshake: Unhandled http status code: 401 (Unauthorized).")), 401);
    EXPECT_EQ(refusedUpgradeStatus(QStringLiteral("Connection refused")), 0);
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

// The rejoin after a reconnect that the server refuses is sent again after 1, 2, 4 … s until it
// joins. A refused join that its caller awaits is left to the caller, and a leave ends the retries.
TEST_F(SocketFixture, ARefusedRejoinIsRetriedOnTheRejoinDelaysUntilItJoins) {
    socket->connect();
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    const QString topic = QStringLiteral("tasks:") + alice->userId;
    auto channel = socket->channel(topic);
    ASSERT_TRUE(await(channel->join()).isOk());
    const auto joinsSent = [&] {
        int joins = 0;
        const auto log = server.control(QStringLiteral("socket-log")).json();
        for (const auto& entry : log["entries"])
            if (entry["kind"] == "join" && entry["topic"] == topic.toStdString()) ++joins;
        return joins;
    };
    const auto refuseJoins = [&](int count) {
        server.control(QStringLiteral("fault"), {{"action", "refuse-join"}, {"topic", topic.toStdString()}, {"count", count}});
    };
    const auto reconnect = [&](int closes) {
        dropSocketsOf(*alice);
        ASSERT_TRUE(testing::waitUntil([&] { return count(PhoenixSocketEvent::Kind::close) == closes; }));
        clock.flush();
        ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected() && channel->state() != PhoenixChannel::State::joining; }));
    };

    refuseJoins(3);
    reconnect(1);
    EXPECT_EQ(channel->state(), PhoenixChannel::State::errored);
    EXPECT_EQ(joinsSent(), 2);
    for (const auto delay : {1s, 2s, 4s}) {
        SCOPED_TRACE(delay.count());
        const int sent = joinsSent();
        clock.advance(std::chrono::duration_cast<Micros>(delay) - 1ms);
        EXPECT_EQ(channel->state(), PhoenixChannel::State::errored);
        clock.advance(1ms);
        EXPECT_EQ(channel->state(), PhoenixChannel::State::joining);
        ASSERT_TRUE(testing::waitUntil([&] { return channel->state() != PhoenixChannel::State::joining; }));
        EXPECT_EQ(joinsSent(), sent + 1);
    }
    EXPECT_TRUE(channel->isJoined());
    EXPECT_TRUE(await(channel->push(QStringLiteral("TaskEvent"), Json{{"uuid", 42}})).isError());

    // Refused while a caller awaits the join: the caller hears of it, the channel sends nothing more.
    ASSERT_TRUE(await(channel->leave()).isOk());
    refuseJoins(1);
    EXPECT_TRUE(await(channel->join()).isError());
    const int afterCallersJoin = joinsSent();
    clock.advance(2s);
    EXPECT_EQ(channel->state(), PhoenixChannel::State::errored);
    EXPECT_EQ(joinsSent(), afterCallersJoin);

    // Its rejoin at the next reconnect is refused too; left meanwhile, the channel is not retried.
    refuseJoins(1);
    reconnect(2);
    EXPECT_EQ(channel->state(), PhoenixChannel::State::errored);
    ASSERT_TRUE(await(channel->leave()).isOk());
    const int afterLeave = joinsSent();
    clock.advance(2s);
    EXPECT_EQ(channel->state(), PhoenixChannel::State::closed);
    EXPECT_EQ(joinsSent(), afterLeave);
}

// A list closed in one window and opened in another at once: the join sent while the leave is
// still unanswered is the one that stands (the leave's answer used to close it again, and the
// join's answer was then dropped).
TEST_F(SocketFixture, AJoinSentWhileTheLeaveIsUnansweredEndsJoined) {
    socket->connect();
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    auto channel = socket->channel(QStringLiteral("tasks:") + alice->userId);
    ASSERT_TRUE(await(channel->join()).isOk());

    auto leaving = channel->leave();
    auto joining = channel->join();
    EXPECT_TRUE(await(std::move(leaving)).isOk());
    const auto joined = await(std::move(joining));
    EXPECT_TRUE(joined.isOk()) << joined.status.toStdString();
    EXPECT_TRUE(channel->isJoined());
    EXPECT_TRUE(channel->joinRef().has_value());

    ASSERT_TRUE(await(channel->leave()).isOk());
    EXPECT_EQ(channel->state(), PhoenixChannel::State::closed);
}

// A connect awaited just before a join resumes inside the open event: a channel joined then,
// whether made before the connect or in the listener, goes out to the server as one join.
TEST_F(SocketFixture, ChannelsJoinedWhenTheOpenIsHeardAreJoinedOnce) {
    const QString tasksTopic = QStringLiteral("tasks:") + alice->userId;
    auto tasks = socket->channel(tasksTopic);
    std::shared_ptr<PhoenixChannel> monitor;
    std::vector<PhoenixReply> replies;
    const auto joinNow = [&](std::shared_ptr<PhoenixChannel> channel) {
        startDetached([](std::shared_ptr<PhoenixChannel> c, std::vector<PhoenixReply>& out) -> QCoro::Task<> {
            out.push_back(co_await c->join());
        }(std::move(channel), replies));
    };
    auto onOpen = socket->events().listen([&](const PhoenixSocketEvent& e) {
        if (e.kind != PhoenixSocketEvent::Kind::open || monitor) return;
        joinNow(tasks);
        monitor = socket->channel(QStringLiteral("monitor"));
        joinNow(monitor);
    });
    socket->connect();
    ASSERT_TRUE(testing::waitUntil([&] { return replies.size() == 2; }));
    for (const auto& reply : replies) EXPECT_TRUE(reply.isOk()) << dumpJson(reply.response);
    std::map<std::string, int> joins;
    const auto log = server.control(QStringLiteral("socket-log")).json();
    for (const auto& entry : log["entries"])
        if (entry["kind"] == "join") ++joins[entry["topic"].get<std::string>()];
    EXPECT_EQ(joins, (std::map<std::string, int>{{"monitor", 1}, {tasksTopic.toStdString(), 1}}));
}

// Connect parameters each attempt has to wait for: the test hands them out, or fails them.
struct AsyncParamsFixture : SocketFixture {
    std::optional<devserver::testing::DevServerToken> bob;
    std::vector<Completer<QUrlQuery>> requests;  // one per attempt that waits, oldest first
    bool failAtOnce = false;

    void SetUp() override {
        SocketFixture::SetUp();
        bob = server.mintToken(QStringLiteral("bob@example.com"));
        ASSERT_TRUE(bob);
        use(std::make_unique<PhoenixSocket>(endpoint, PhoenixSocket::AsyncParamsBuilder([this] { return nextParams(); })));
    }
    QCoro::Task<QUrlQuery> nextParams() {
        ++paramBuilds;
        if (failAtOnce) throw StateError(QStringLiteral("Nobody is signed in"));
        Completer<QUrlQuery> request;
        requests.push_back(request);
        co_return co_await request.future();
    }
    // Lets the loopback traffic settle without moving virtual time.
    static void settleNetwork() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(AsyncParamsFixture, EachAttemptWaitsForItsParametersAndUsesThemFresh) {
    socket->connect();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(socket->isBuildingParams());
    socket->connect();
    EXPECT_EQ(paramBuilds, 1);
    EXPECT_TRUE(socket->currentUrl().isEmpty());

    // A token the stand-in refuses: the attempt fails and the next one, at once, asks again.
    requests[0].complete(tokenQuery(QStringLiteral("not-a-token")));
    EXPECT_EQ(socket->currentUrl().query(), QStringLiteral("token=not-a-token&vsn=2.0.0"));
    ASSERT_TRUE(testing::waitUntil([&] { return count(PhoenixSocketEvent::Kind::error) == 1 && clock.pendingTimers() == 1; }));
    EXPECT_EQ(requests.size(), 1u);
    clock.flush();
    ASSERT_EQ(requests.size(), 2u);
    requests[1].complete(tokenQuery(alice->token));
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    EXPECT_TRUE(await(socket->channel(QStringLiteral("tasks:") + alice->userId)->join()).isOk());

    // Dropped: the next attempt waits for new parameters, and the stand-in sees the new token.
    EXPECT_EQ(dropSocketsOf(*alice), 1);
    ASSERT_TRUE(testing::waitUntil([&] { return count(PhoenixSocketEvent::Kind::close) == 1; }));
    clock.flush();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(socket->isConnected());
    requests[2].complete(tokenQuery(bob->token));
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    EXPECT_EQ(socket->currentUrl().query(), QStringLiteral("token=%1&vsn=2.0.0").arg(bob->token));
    EXPECT_TRUE(await(socket->channel(QStringLiteral("tasks:") + bob->userId)->join()).isOk());
    EXPECT_TRUE(await(socket->channel(QStringLiteral("tasks:") + alice->userId)->join()).isError());
    EXPECT_EQ(dropSocketsOf(*alice), 0);
    EXPECT_EQ(paramBuilds, 3);
}

TEST_F(AsyncParamsFixture, AFailingBuilderEndsItsAttemptAndTheRetriesKeepTheDelays) {
    // Failing before it waits for anything: an error event and a retry timer, no loop.
    failAtOnce = true;
    socket->connect();
    EXPECT_EQ(paramBuilds, 1);
    EXPECT_EQ(count(PhoenixSocketEvent::Kind::error), 1);
    EXPECT_FALSE(socket->isBuildingParams());
    EXPECT_EQ(clock.pendingTimers(), 1u);
    // Waiting for the retry counts as connecting.
    socket->connect();
    EXPECT_EQ(paramBuilds, 1);

    const std::vector<std::chrono::seconds> delays = {0s, 1s, 2s, 4s, 8s, 16s, 32s, 32s};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        SCOPED_TRACE(i);
        const int builds = paramBuilds;
        if (delays[i] > 0s) {
            clock.advance(std::chrono::duration_cast<Micros>(delays[i]) - 1ms);
            EXPECT_EQ(paramBuilds, builds);
            clock.advance(1ms);
        } else {
            clock.flush();
        }
        EXPECT_EQ(paramBuilds, builds + 1);
        EXPECT_EQ(count(PhoenixSocketEvent::Kind::error), builds + 1);
        EXPECT_EQ(clock.pendingTimers(), 1u);
    }
    EXPECT_TRUE(socket->currentUrl().isEmpty());

    // Failing after a wait: the same, 32 s later again; then parameters that work.
    failAtOnce = false;
    clock.elapse(32s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    requests[0].completeError(std::make_exception_ptr(StateError(QStringLiteral("Token refresh failed"))));
    EXPECT_EQ(count(PhoenixSocketEvent::Kind::error), paramBuilds);
    clock.advance(32s - 1ms);
    EXPECT_EQ(requests.size(), 1u);
    clock.advance(1ms);
    ASSERT_EQ(requests.size(), 2u);
    requests[1].complete(tokenQuery(alice->token));
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    EXPECT_EQ(count(PhoenixSocketEvent::Kind::open), 1);
    // Once open the schedule starts over: a drop is retried at once.
    dropSocketsOf(*alice);
    ASSERT_TRUE(testing::waitUntil([&] { return count(PhoenixSocketEvent::Kind::close) == 1; }));
    clock.flush();
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(AsyncParamsFixture, AnAttemptSupersededWhileItsParametersAreBuiltDoesNotConnect) {
    socket->connect();
    socket->disconnect();
    EXPECT_FALSE(socket->isBuildingParams());
    // A new connect does not reuse the superseded attempt: it asks for parameters of its own.
    socket->connect();
    ASSERT_EQ(requests.size(), 2u);
    socket->disconnect();
    requests[0].complete(tokenQuery(alice->token));
    requests[1].complete(tokenQuery(alice->token));
    settleNetwork();
    EXPECT_TRUE(socket->currentUrl().isEmpty());
    EXPECT_FALSE(socket->isConnected());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(dropSocketsOf(*alice), 0);

    // Reconnected, a late answer of an older attempt opens no second socket.
    socket->connect();
    ASSERT_EQ(requests.size(), 3u);
    socket->disconnect();
    socket->connect();
    ASSERT_EQ(requests.size(), 4u);
    requests[3].complete(tokenQuery(alice->token));
    ASSERT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
    requests[2].complete(tokenQuery(alice->token));
    settleNetwork();
    EXPECT_EQ(count(PhoenixSocketEvent::Kind::open), 1);
    EXPECT_EQ(dropSocketsOf(*alice), 1);

    // A socket destroyed while its parameters are built is left alone when they arrive.
    ASSERT_TRUE(testing::waitUntil([&] { return count(PhoenixSocketEvent::Kind::close) == 1; }));
    clock.flush();
    ASSERT_EQ(requests.size(), 5u);
    subscription = {};
    socket.reset();
    requests[4].complete(tokenQuery(alice->token));
    settleNetwork();
    EXPECT_EQ(dropSocketsOf(*alice), 0);
}

}  // namespace
}  // namespace kit
