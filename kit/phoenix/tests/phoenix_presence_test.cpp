/*
 * Checks presence tracking at three levels. The sync functions are called directly with hand-made
 * payloads, the tracker is fed messages through a channel that never joins, and finally real
 * sockets join one topic on a development server started for the test. The first two levels need
 * no network and pin down key order, meta matching and the holding of early diffs. The last one
 * shows that the same rules hold for what a server really sends as connections come and go.
 */
#include "kit/phoenix/phoenix_presence.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/phoenix/tests/wait_until.h"
#include "kit/http/testing/await_network.h"
#include "kit/phoenix/phoenix_channel.h"
#include "kit/phoenix/phoenix_socket.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace kit {
namespace {

using namespace std::chrono_literals;

Json meta(const char* ref, const char* user) { return Json{{"phx_ref", ref}, {"user_id", user}}; }
// Builds the shape both kinds of payload use, {key: {"metas": [...]}}. A key given no metas still
// appears, with an empty array.
Json presences(std::initializer_list<std::pair<const char*, std::vector<Json>>> entries) {
    Json out = Json::object();
    for (const auto& [key, metas] : entries) out[key]["metas"] = metas;
    return out;
}
std::vector<QString> keys(const PhoenixPresenceState& state) {
    std::vector<QString> out;
    for (const auto& e : state) out.push_back(e.key);
    return out;
}

TEST(PhoenixPresenceSync, StateKeepsKnownKeysInPlaceAndDropsMissingOnes) {
    PhoenixPresenceState current = {{"b", {meta("1", "b")}}, {"a", {meta("2", "a")}}, {"gone", {meta("3", "g")}}};
    // The payload does not list the keys in their current order, so a result that merely copied it
    // would not pass. "b" and "a" keep their places, "c" follows, "gone" is missing from the
    // payload and "empty" has no metas.
    const auto next = phoenix::syncPresenceState(current, presences({{"a", {meta("2", "a"), meta("4", "a")}},
                                                                     {"c", {meta("5", "c")}},
                                                                     {"b", {meta("1", "b")}},
                                                                     {"empty", {}}}));
    EXPECT_EQ(keys(next), (std::vector<QString>{"b", "a", "c"}));
    EXPECT_EQ(next[1].metas.size(), 2u);
    // A payload that is not an object clears the list, whereas a diff of that kind leaves it
    // unchanged.
    EXPECT_TRUE(phoenix::syncPresenceState(current, Json::array()).empty());
}

// Every case starts from the same two keys, a with ref 1 and b with ref 2, so the cases do not
// depend on each other or on their order.
TEST(PhoenixPresenceSync, DiffsJoinAfterExistingMetasAndLeaveByRef) {
    const PhoenixPresenceState start = {{"a", {meta("1", "a")}}, {"b", {meta("2", "b")}}};
    struct Case {
        const char* name;
        Json diff;
        PhoenixPresenceState expected;
    } cases[] = {
        {"a second connection of a", Json{{"joins", presences({{"a", {meta("3", "a")}}})}, {"leaves", Json::object()}},
         {{"a", {meta("1", "a"), meta("3", "a")}}, {"b", {meta("2", "b")}}}},
        {"a known ref joins again, replaced",
         Json{{"joins", presences({{"a", {Json{{"phx_ref", "1"}, {"user_id", "a"}, {"away", true}}}}})}},
         {{"a", {Json{{"phx_ref", "1"}, {"user_id", "a"}, {"away", true}}}}, {"b", {meta("2", "b")}}}},
        {"a newcomer goes last", Json{{"joins", presences({{"c", {meta("4", "c")}}})}},
         {{"a", {meta("1", "a")}}, {"b", {meta("2", "b")}}, {"c", {meta("4", "c")}}}},
        {"the last meta leaves", Json{{"leaves", presences({{"a", {meta("1", "a")}}})}}, {{"b", {meta("2", "b")}}}},
        {"an unknown ref or key leaves", Json{{"leaves", presences({{"a", {meta("9", "a")}}, {"zz", {meta("1", "z")}}})}},
         start},
        {"join and leave in one diff",
         Json{{"joins", presences({{"c", {meta("5", "c")}}})}, {"leaves", presences({{"b", {meta("2", "b")}}})}},
         {{"a", {meta("1", "a")}}, {"c", {meta("5", "c")}}}},
        {"not an object", Json("junk"), start},
    };
    for (const auto& c : cases) EXPECT_EQ(phoenix::syncPresenceDiff(start, c.diff), c.expected) << c.name;
}

// Messages are handed straight to the channel, so no connection is opened. No join is made either,
// so the diff is held here because no state has come yet, not because the join ref changed.
TEST(PhoenixPresenceTracker, HoldsDiffsThatComeBeforeTheState) {
    PhoenixSocket socket(QUrl(QStringLiteral("ws://127.0.0.1:1/socket/websocket")), PhoenixSocket::ParamsBuilder());
    auto channel = socket.channel(QStringLiteral("task:1"));
    PhoenixPresence presence(channel);
    std::vector<std::vector<QString>> syncs;
    presence.onSync([&] { syncs.push_back(keys(presence.list())); });
    const auto deliver = [&](const QString& event, Json payload) {
        channel->handle({std::nullopt, std::nullopt, channel->topic(), event, std::move(payload)});
    };
    deliver(phoenix::kPresenceDiff, Json{{"joins", presences({{"b", {meta("2", "b")}}})}});
    EXPECT_TRUE(syncs.empty());
    deliver(phoenix::kPresenceState, presences({{"a", {meta("1", "a")}}}));
    deliver(phoenix::kPresenceDiff, Json{{"leaves", presences({{"a", {meta("1", "a")}}})}});
    deliver(QStringLiteral("TaskEvent"), Json::object());
    // The state and the held diff give one sync with both keys, and the later leave gives the
    // second. The unrelated event adds none.
    EXPECT_EQ(syncs, (std::vector<std::vector<QString>>{{"a", "b"}, {"b"}}));
}


// The scope is declared after the clock it is given, so it is destroyed first. The random topic
// keeps presences from other runs out of the counts.
struct PresenceAgainstDevServer : ::testing::Test {
    devserver::testing::DevServerProcess server;
    FakeClock clock;
    ClockScope scope{clock, clock};
    QString topic = QStringLiteral("task:") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    // A failed assertion here keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Returns a socket whose first heartbeat has been answered, since isConnected() is false until
    // then. A failed wait is only an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<PhoenixSocket> connected(const devserver::testing::DevServerToken& user) {
        QUrl endpoint(server.baseUrl());
        endpoint.setScheme(QStringLiteral("ws"));
        endpoint.setPath(QStringLiteral("/socket/websocket"));
        // The token is captured by value because the builder runs again for each connection
        // attempt, possibly after the caller's token object is gone.
        auto socket = std::make_unique<PhoenixSocket>(endpoint, [token = user.token] {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("token"), token);
            return query;
        });
        socket->connect();
        EXPECT_TRUE(testing::waitUntil([&] { return socket->isConnected(); }));
        return socket;
    }
};

TEST_F(PresenceAgainstDevServer, FollowsJoinsLeavesAndSeveralConnectionsOfOneUser) {
    const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
    const auto bob = server.mintToken(QStringLiteral("bob@example.com"));
    // Both tokens are dereferenced below, so the test must stop here if either is missing.
    ASSERT_TRUE(alice && bob);
    auto aliceSocket = connected(*alice);
    auto channel = aliceSocket->channel(topic);
    PhoenixPresence presence(channel);
    int syncs = 0;
    presence.onSync([&] { ++syncs; });
    ASSERT_TRUE(testing::awaitNetwork(channel->join()).isOk());
    // Each applied state or diff counts as one sync, so this waits for a second message to be
    // worked in and not just for the first sight of the key.
    ASSERT_TRUE(testing::waitUntil([&] { return presence.list().size() == 1 && syncs >= 2; }));
    EXPECT_EQ(presence.list()[0].key, alice->userId);

    // These sockets stay in variables so that the test decides when their connections end.
    auto secondAlice = connected(*alice);
    auto bobSocket = connected(*bob);
    ASSERT_TRUE(testing::awaitNetwork(secondAlice->channel(topic)->join()).isOk());
    ASSERT_TRUE(testing::awaitNetwork(bobSocket->channel(topic)->join()).isOk());
    // Alice's second connection adds a meta under her existing key, so the size reaches 2 only
    // through Bob. Her join is answered before his begins, which is why her two metas are expected
    // without another wait.
    ASSERT_TRUE(testing::waitUntil([&] { return presence.list().size() == 2; }));
    EXPECT_EQ(keys(presence.list()), (std::vector<QString>{alice->userId, bob->userId}));
    EXPECT_EQ(presence.list()[0].metas.size(), 2u);

    // Destroying a socket aborts its connection without a leave, so the server has to notice the
    // loss by itself. Bob's key goes with his only meta, while Alice's stays because her first
    // connection is still open.
    bobSocket.reset();
    secondAlice.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return presence.list().size() == 1 && presence.list()[0].metas.size() == 1; }));
    EXPECT_EQ(presence.list()[0].key, alice->userId);
}

}  // namespace
}  // namespace kit
