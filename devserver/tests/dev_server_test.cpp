// Drives the real quillane-devserver executable over loopback: the Phoenix protocol, the event
// store, the missing-events streams, presence, the scripted faults and the REST endpoints.
#include "devserver/testing/dev_server_process.h"
#include "devserver/testing/phoenix_client.h"
#include "kit/json/json_parse.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>

namespace devserver::tests {
namespace {

using json = nlohmann::ordered_json;
using testing::DevServerProcess;
using testing::DevServerToken;

std::string newUlid() {
    static int counter = 0;
    return QStringLiteral("01JTESTULID%1").arg(++counter, 15, 10, QChar(u'0')).toStdString();
}

json taskEvent(const QString& taskId, const json& payloadMember, const std::string& ulid = newUlid()) {
    json event{{"uuid", taskId.toStdString()}, {"ulid", ulid}};
    for (const auto& [key, value] : payloadMember.items()) event[key] = value;
    return event;
}

json created(const std::string& title) { return json{{"taskCreated", {{"title", title}, {"seen", "UNSEEN"}}}}; }

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto a = server.mintToken(QStringLiteral("alice@example.com"));
        auto b = server.mintToken(QStringLiteral("bob@example.com"));
        ASSERT_TRUE(a && b) << server.errorString().toStdString();
        alice = *a;
        bob = *b;
    }

    static QString tasksTopic(const DevServerToken& user) { return QStringLiteral("tasks:") + user.userId; }

    // A user's own socket, joined to his topics of the kinds a test pushes to.
    struct SocketUser {
        const DevServerToken& token;
        PhoenixTestClient client;
    };
    void joinAll(std::initializer_list<SocketUser*> users, std::initializer_list<const char*> kinds) {
        for (SocketUser* user : users) {
            ASSERT_TRUE(user->client.open(server.socketUrl(user->token.token)));
            for (const char* kind : kinds) ASSERT_EQ((*user->client.join(QLatin1String(kind) + u':' + user->token.userId))["status"], "ok");
        }
    }
    // The reply to an event of `kind` for the resource `id` with the given payload members.
    static json pushAs(SocketUser& user, const char* kind, const QString& id, const json& member) {
        const QString topic = QLatin1String(kind) + u':' + user.token.userId;
        json event{{"uuid", id.toStdString()}, {"ulid", newUlid()}};
        for (const auto& [key, value] : member.items()) event[key] = value;
        const auto reply = user.client.call(topic, kind == std::string("tasks") ? "TaskEvent" : "Event", event);
        return reply ? *reply : json();
    }

    // A client of the user joined to the user's topic of `kind` (tasks by default).
    std::unique_ptr<PhoenixTestClient> joinedClient(const DevServerToken& user, const QString& kind = QStringLiteral("tasks")) {
        auto client = std::make_unique<PhoenixTestClient>();
        EXPECT_TRUE(client->open(server.socketUrl(user.token)));
        const auto reply = client->join(kind + u':' + user.userId);
        EXPECT_TRUE(reply && (*reply)["status"] == "ok");
        return client;
    }

    // Pushes the list event `member` of `list` with a new ULID and returns the reply payload.
    static json pushListEvent(PhoenixTestClient& client, const DevServerToken& user, const QString& list, const json& member) {
        json event{{"uuid", list.toStdString()}, {"ulid", newUlid()}};
        for (const auto& [key, value] : member.items()) event[key] = value;
        const auto reply = client.call(QStringLiteral("lists:") + user.userId, "Event", event);
        return reply ? *reply : json();
    }

    // Pushes a task event and returns the reply payload.
    static json pushTask(PhoenixTestClient& client, const DevServerToken& user, const json& event) {
        const auto reply = client.call(tasksTopic(user), "TaskEvent", event);
        return reply ? *reply : json();
    }

    // Alice's task shared with Bob; `writer` (Alice's) and `reader` (Bob's) joined to their
    // delta-documents topics.
    void shareTaskBody(const QString& task, PhoenixTestClient& writer, PhoenixTestClient& reader) {
        auto tasks = joinedClient(alice);
        pushTask(*tasks, alice, taskEvent(task, created("Notes")));
        pushTask(*tasks, alice, taskEvent(task, {{"taskAccessGranted", {{"userUuid", bob.userId.toStdString()}}}}));
        ASSERT_TRUE(writer.open(server.socketUrl(alice.token)) && reader.open(server.socketUrl(bob.token)));
        ASSERT_EQ((*writer.join(QStringLiteral("delta-documents:") + alice.userId))["status"], "ok");
        ASSERT_EQ((*reader.join(QStringLiteral("delta-documents:") + bob.userId))["status"], "ok");
    }

    DevServerProcess server;
    DevServerToken alice;
    DevServerToken bob;
};

TEST(DevServerExecutable, RefusesAddressesOutsideLoopback) {
    for (const char* address : {"0.0.0.0:0", "192.0.2.1:0", "[::]:0"}) {
        QProcess process;
        QTemporaryDir dir;
        process.start(DevServerProcess::executable(),
                      {QStringLiteral("--listen"), QString::fromLatin1(address), QStringLiteral("--data"), dir.path()});
        ASSERT_TRUE(process.waitForFinished(10000)) << address;
        EXPECT_NE(process.exitCode(), 0) << address;
        EXPECT_TRUE(process.readAllStandardError().contains("only loopback")) << address;
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << address;
    }
}

TEST_F(DevServerTest, TokenCommandKeepsOneAccountPerAddress) {
    const auto again = server.mintToken(QStringLiteral("Alice@Example.com"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->userId, alice.userId);
    EXPECT_NE(alice.userId, bob.userId);
    EXPECT_FALSE(server.mintToken(QStringLiteral("not an address")));
}

TEST_F(DevServerTest, SocketRefusesMissingAndForgedTokens) {
    const QString forged = alice.token.left(alice.token.size() - 2) + (alice.token.endsWith(u'A') ? "BB" : "AA");
    for (const QString& token : {QString(), forged, QStringLiteral("garbage")}) {
        PhoenixTestClient client;
        EXPECT_FALSE(client.open(server.socketUrl(token))) << token.toStdString();
    }
    PhoenixTestClient good;
    EXPECT_TRUE(good.open(server.socketUrl(alice.token)));
}

TEST_F(DevServerTest, AnswersHeartbeatsJoinsAndLeaves) {
    PhoenixTestClient client;
    ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
    EXPECT_EQ(client.heartbeat(), (json{{"status", "ok"}, {"response", json::object()}}));

    struct JoinCase {
        QString topic;
        const char* status;
        const char* reason;
    };
    const JoinCase joins[] = {
        {tasksTopic(alice), "ok", nullptr},
        {QStringLiteral("delta-documents:") + alice.userId, "ok", nullptr},
        {QStringLiteral("integrations:") + alice.userId, "ok", nullptr},
        {tasksTopic(bob), "error", "unauthorized"},
        {QStringLiteral("secrets:") + alice.userId, "error", "unmatched topic"},
        {QStringLiteral("tasks"), "error", "unmatched topic"},
    };
    for (const auto& c : joins) {
        const auto reply = client.join(c.topic);
        ASSERT_TRUE(reply) << c.topic.toStdString();
        EXPECT_EQ((*reply)["status"], c.status) << c.topic.toStdString();
        if (c.reason) {
            EXPECT_EQ((*reply)["response"]["reason"], c.reason) << c.topic.toStdString();
        }
    }
    const auto monitor = client.join(QStringLiteral("monitor"));
    ASSERT_TRUE(monitor);
    EXPECT_EQ((*monitor)["response"], (json{{"app_required_version", "0.0.0"}, {"maintenance_mode", false}}));

    const auto collaborators = client.join(QStringLiteral("collaborators:") + alice.userId, {{"timestamp", nullptr}});
    ASSERT_TRUE(collaborators);
    EXPECT_EQ((*collaborators)["status"], "ok");

    const auto unjoined = client.call(tasksTopic(bob), "TaskEvent", taskEvent(newUuid(), created("x")));
    ASSERT_TRUE(unjoined);
    EXPECT_EQ((*unjoined)["response"]["reason"], "unmatched topic");

    EXPECT_EQ((*client.call(tasksTopic(alice), "phx_leave"))["status"], "ok");
    EXPECT_TRUE(client.next(tasksTopic(alice), "phx_close"));
    const auto afterLeave = client.call(tasksTopic(alice), "TaskEvent", taskEvent(newUuid(), created("x")));
    EXPECT_EQ((*afterLeave)["response"]["reason"], "unmatched topic");
}

TEST_F(DevServerTest, StoresPushesWithSequenceIdsAndBroadcastsToTheUsersOtherSockets) {
    auto first = joinedClient(alice);
    auto second = joinedClient(alice);
    auto other = joinedClient(bob);
    const QString task = newUuid();
    const std::string ulid = newUlid();

    json event = taskEvent(task, created("Buy milk"), ulid);
    event["context"] = {{"origin", "quick-command"}};
    const json reply = pushTask(*first, alice, event);
    ASSERT_EQ(reply["status"], "ok") << reply.dump();
    const json success = reply["response"]["success"];
    EXPECT_EQ(success["sequenceId"], 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z$)"))
                    .match(QString::fromStdString(success["processedAt"].get<std::string>()))
                    .hasMatch())
        << success.dump();

    const auto broadcast = second->next(tasksTopic(alice), "TaskEvent");
    ASSERT_TRUE(broadcast);
    const json expected{{"uuid", task.toStdString()},
                        {"ulid", ulid},
                        {"sequenceId", 1},
                        {"processedAt", success["processedAt"]},
                        {"actorUuid", alice.userId.toStdString()},
                        {"taskCreated", {{"title", "Buy milk"}, {"seen", "UNSEEN"}}}};
    EXPECT_EQ(broadcast->dump(), expected.dump());

    const json titled = pushTask(*first, alice, taskEvent(task, {{"taskTitleChanged", {{"title", "Buy oat milk"}}}}));
    EXPECT_EQ(titled["response"]["success"]["sequenceId"], 2);
    EXPECT_EQ((*second->next(tasksTopic(alice), "TaskEvent"))["sequenceId"], 2);

    // Bob's socket got none of it: his heartbeat reply comes after anything sent to him before.
    ASSERT_TRUE(other->heartbeat());
    EXPECT_FALSE(other->hasQueued(tasksTopic(bob), "TaskEvent"));
    // Nor did the sender get its own event back: it has the reply.
    ASSERT_TRUE(first->heartbeat());
    EXPECT_FALSE(first->hasQueued(tasksTopic(alice), "TaskEvent"));
}

TEST_F(DevServerTest, AnswersARetriedEventWithItsFirstResult) {
    auto client = joinedClient(alice);
    auto watcher = joinedClient(alice);
    const QString task = newUuid();
    const json event = taskEvent(task, created("Once"));
    const json first = pushTask(*client, alice, event);
    ASSERT_TRUE(watcher->next(tasksTopic(alice), "TaskEvent"));
    const json retried = pushTask(*client, alice, event);
    EXPECT_EQ(retried, first);
    ASSERT_TRUE(watcher->heartbeat());
    EXPECT_FALSE(watcher->hasQueued(tasksTopic(alice), "TaskEvent"));
    // A completion stored and passed on whose reply is lost: sent again under its ULID (its
    // pusher died before it heard back, say), it is answered as the event stored, once.
    // The fault waits for a push that names the task: another task's goes as usual.
    ASSERT_EQ(server.control(QStringLiteral("fault"), {{"action", "apply-withhold"}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"uuid", task.toStdString()}})
                  .status,
              200);
    EXPECT_EQ(pushTask(*client, alice, taskEvent(newUuid(), created("Other")))["status"], "ok");
    ASSERT_TRUE(watcher->next(tasksTopic(alice), "TaskEvent"));
    const json completed = taskEvent(task, {{"taskCompleted", json::object()}});
    const std::string lost = client->send(tasksTopic(alice), "TaskEvent", completed);
    const auto passedOn = watcher->next(tasksTopic(alice), "TaskEvent");
    ASSERT_TRUE(passedOn);
    EXPECT_EQ((*passedOn)["sequenceId"], 2);
    ASSERT_TRUE(client->heartbeat());
    EXPECT_FALSE(client->replyQueued(lost));
    EXPECT_EQ(pushTask(*client, alice, completed)["response"]["success"]["sequenceId"], 2);
    ASSERT_TRUE(watcher->heartbeat());
    EXPECT_FALSE(watcher->hasQueued(tasksTopic(alice), "TaskEvent"));
    EXPECT_EQ(pushTask(*client, alice, taskEvent(task, {{"taskUncompleted", json::object()}}))["response"]["success"]["sequenceId"], 3);
    // Bob learns nothing of Alice's event by resending its ULID, nor does a ULID serve twice.
    auto intruder = joinedClient(bob);
    const json stolen = pushTask(*intruder, bob, event);
    EXPECT_EQ(stolen["status"], "error");
    EXPECT_EQ(stolen["response"]["error"]["status"], 409);
    EXPECT_FALSE(stolen["response"].contains("success"));
    json reused = event;
    reused["uuid"] = newUuid().toStdString();
    EXPECT_EQ(pushTask(*client, alice, reused)["response"]["error"]["status"], 409);
}

TEST_F(DevServerTest, SharingDecidesWhoSeesAndMayChangeATask) {
    auto aliceClient = joinedClient(alice);
    auto bobClient = joinedClient(bob);
    const QString task = newUuid();
    pushTask(*aliceClient, alice, taskEvent(task, created("Shared")));

    const json denied = pushTask(*bobClient, bob, taskEvent(task, {{"taskCompleted", json::object()}}));
    EXPECT_EQ(denied["response"]["error"]["status"], 403) << denied.dump();

    pushTask(*aliceClient, alice,
             taskEvent(task, {{"taskAccessGranted", {{"userUuid", bob.userId.toStdString()}}}}));
    const auto grant = bobClient->next(tasksTopic(bob), "TaskEvent");
    ASSERT_TRUE(grant);
    EXPECT_EQ((*grant)["sequenceId"], 2);

    const json changed = pushTask(*bobClient, bob, taskEvent(task, {{"taskTitleChanged", {{"title", "By Bob"}}}}));
    EXPECT_EQ(changed["response"]["success"]["sequenceId"], 3);
    const auto seen = aliceClient->next(tasksTopic(alice), "TaskEvent");
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["actorUuid"], bob.userId.toStdString());

    pushTask(*aliceClient, alice,
             taskEvent(task, {{"taskAccessRevoked", {{"userUuid", bob.userId.toStdString()}}}}));
    EXPECT_TRUE(bobClient->next(tasksTopic(bob), "TaskEvent"));  // he learns of the revocation
    const auto lost = bobClient->next(tasksTopic(bob), "AccessDenied");
    ASSERT_TRUE(lost);
    EXPECT_EQ(*lost, (json{{"uuids", json::array({task.toStdString()})}}));
    EXPECT_EQ(pushTask(*bobClient, bob, taskEvent(task, {{"taskCompleted", json::object()}}))["response"]["error"]["status"], 403);
}

TEST_F(DevServerTest, SharesTheTasksOfASharedListWithItsCollaborators) {
    auto aliceTasks = joinedClient(alice);
    auto bobTasks = joinedClient(bob);
    auto aliceLists = joinedClient(alice, QStringLiteral("lists"));
    const auto pushList = [&](const QString& list, const json& member) { return pushListEvent(*aliceLists, alice, list, member); };
    const QString list = newUuid();
    const QString task = newUuid();
    EXPECT_EQ(pushList(list, {{"created", {{"title", "Groceries"}}}})["status"], "ok");
    pushList(list, {{"accessGranted", {{"userUuid", bob.userId.toStdString()}}}});
    pushTask(*aliceTasks, alice, taskEvent(task, created("Apples")));
    EXPECT_EQ(pushTask(*bobTasks, bob, taskEvent(task, {{"taskCompleted", json::object()}}))["response"]["error"]["status"], 403);

    pushList(list, {{"subtaskAdded", {{"subtaskUuid", task.toStdString()}}}});
    // Bob hears the task's history as it joins the list he sees, then what changes it.
    const auto history = bobTasks->next(tasksTopic(bob), "TaskEvent");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->value("sequenceId", 0), 1) << history->dump();
    EXPECT_EQ(history->value("taskCreated", json::object()).value("title", std::string()), "Apples") << history->dump();
    pushTask(*aliceTasks, alice, taskEvent(task, {{"taskTitleChanged", {{"title", "Green apples"}}}}));
    const auto seen = bobTasks->next(tasksTopic(bob), "TaskEvent");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->value("taskTitleChanged", json::object()).value("title", std::string()), "Green apples") << seen->dump();
    EXPECT_EQ(pushTask(*bobTasks, bob, taskEvent(task, {{"taskCompleted", json::object()}}))["status"], "ok");

    pushList(list, {{"subtaskRemoved", {{"subtaskUuid", task.toStdString()}}}});
    EXPECT_EQ(pushTask(*bobTasks, bob, taskEvent(task, {{"taskUncompleted", json::object()}}))["response"]["error"]["status"], 403);
}

// A list shared with Bob brings him what it held already: each task's and each file's whole
// history, in order, on his own topics, and then he may change them; what the list never held
// stays Alice's alone.
TEST_F(DevServerTest, AListSharedBringsTheHistoriesOfTheTasksAndFilesItHolds) {
    SocketUser aliceSide{alice, {}}, bobSide{bob, {}};
    joinAll({&aliceSide, &bobSide}, {"tasks", "lists", "attachments"});
    const auto push = &DevServerTest::pushAs;
    const QString list = newUuid(), task = newUuid(), file = newUuid(), elsewhere = newUuid();
    ASSERT_EQ(push(aliceSide, "lists", list, {{"created", {{"title", "Trip"}}}})["status"], "ok");
    ASSERT_EQ(push(aliceSide, "tasks", task, created("Book the ferry"))["status"], "ok");
    ASSERT_EQ(push(aliceSide, "tasks", task, {{"taskTitleChanged", {{"title", "Book the night ferry"}}}})["status"], "ok");
    ASSERT_EQ(push(aliceSide, "tasks", elsewhere, created("Not in the list"))["status"], "ok");
    ASSERT_EQ(push(aliceSide, "attachments", file, {{"created", {{"fileName", "ferry-times.txt"}}}})["status"], "ok");
    ASSERT_EQ(push(aliceSide, "lists", list, {{"subtaskAdded", {{"subtaskUuid", task.toStdString()}}}})["status"], "ok");
    ASSERT_EQ(push(aliceSide, "lists", list, {{"attachmentAdded", {{"attachmentUuid", file.toStdString()}}}})["status"], "ok");
    EXPECT_EQ(push(bobSide, "tasks", task, {{"taskCompleted", json::object()}})["response"]["error"]["status"], 403) << "not shared yet";

    ASSERT_EQ(push(aliceSide, "lists", list, {{"accessGranted", {{"userUuid", bob.userId.toStdString()}}}})["status"], "ok");
    const QString bobTasks = QStringLiteral("tasks:") + bob.userId, bobFiles = QStringLiteral("attachments:") + bob.userId;
    std::vector<json> heard;
    for (int i = 0; i < 2; ++i) {
        const auto event = bobSide.client.next(bobTasks, "TaskEvent");
        ASSERT_TRUE(event) << "task event " << i;
        heard.push_back(*event);
    }
    EXPECT_EQ(heard[0].value("uuid", std::string()), task.toStdString());
    EXPECT_EQ(heard[0].value("sequenceId", 0), 1);
    EXPECT_EQ(heard[0].value("taskCreated", json::object()).value("title", std::string()), "Book the ferry") << heard[0].dump();
    EXPECT_EQ(heard[1].value("sequenceId", 0), 2);
    EXPECT_EQ(heard[1].value("taskTitleChanged", json::object()).value("title", std::string()), "Book the night ferry") << heard[1].dump();
    const auto fileEvent = bobSide.client.next(bobFiles, "Event");
    ASSERT_TRUE(fileEvent);
    EXPECT_EQ(fileEvent->value("uuid", std::string()), file.toStdString());
    EXPECT_EQ(fileEvent->value("created", json::object()).value("fileName", std::string()), "ferry-times.txt") << fileEvent->dump();
    EXPECT_FALSE(bobSide.client.next(bobTasks, "TaskEvent", 500)) << "the task outside the list stays unheard";

    EXPECT_EQ(push(bobSide, "tasks", task, {{"taskCompleted", json::object()}})["status"], "ok");
    EXPECT_EQ(push(bobSide, "tasks", elsewhere, {{"taskCompleted", json::object()}})["response"]["error"]["status"], 403);
    // The file taken out of the list is Alice's alone again.
    ASSERT_EQ(push(aliceSide, "lists", list, {{"attachmentRemoved", {{"attachmentUuid", file.toStdString()}}}})["status"], "ok");
    const auto denied = bobSide.client.next(bobFiles, "AccessDenied");
    ASSERT_TRUE(denied);
    EXPECT_NE(denied->dump().find(file.toStdString()), std::string::npos) << denied->dump();
}

// A user who learns the id of another user's task, list or team cannot reach it by naming it in
// an event of a resource of his own: adding it as a child, sharing with the team or handing the
// team ownership. The same events naming his own resources are stored.
TEST_F(DevServerTest, RefusesEventsThatNameResourcesThePusherCannotSee) {
    SocketUser aliceSide{alice, {}}, bobSide{bob, {}};
    joinAll({&aliceSide, &bobSide}, {"tasks", "lists", "teams", "attachments"});
    const auto push = &DevServerTest::pushAs;
    // What each user owns: a task, a list and a team.
    struct Owned {
        QString task = newUuid(), list = newUuid(), team = newUuid(), attachment = newUuid();
        const QString& of(const std::string& kind) const { return kind == "tasks" ? task : kind == "lists" ? list : attachment; }
    };
    const auto create = [&](SocketUser& user) {
        Owned owned;
        EXPECT_EQ(push(user, "tasks", owned.task, created("Mine"))["status"], "ok");
        EXPECT_EQ(push(user, "lists", owned.list, {{"created", {{"title", "Mine"}}}})["status"], "ok");
        EXPECT_EQ(push(user, "teams", owned.team, {{"created", {{"name", "Mine"}}}})["status"], "ok");
        EXPECT_EQ(push(user, "attachments", owned.attachment, {{"created", {{"fileName", "mine.txt"}}}})["status"], "ok");
        return owned;
    };
    const Owned alices = create(aliceSide);

    struct Case {
        const char* name;
        const char* kind;  // of the pusher's own resource the event is for
        std::function<json(const QString& task, const QString& list, const QString& team)> member;
    };
    const Case cases[] = {
        {"a subtask of a task", "tasks", [](auto& task, auto&, auto&) { return json{{"subtaskAdded", {{"subtaskUuid", task.toStdString()}}}}; }},
        {"a task of a list", "lists", [](auto& task, auto&, auto&) { return json{{"subtaskAdded", {{"subtaskUuid", task.toStdString()}}}}; }},
        {"a sublist of a list", "lists", [](auto&, auto& list, auto&) { return json{{"sublistAdded", {{"sublistUuid", list.toStdString()}}}}; }},
        {"a task shared with a team", "tasks", [](auto&, auto&, auto& team) { return json{{"teamAccessGranted", {{"teamUuid", team.toStdString()}}}}; }},
        {"a list shared with a team", "lists", [](auto&, auto&, auto& team) { return json{{"teamAccessGranted", {{"teamUuid", team.toStdString()}}}}; }},
        {"a task handed to a team", "tasks", [](auto&, auto&, auto& team) {
             return json{{"ownershipChanged", {{"ownerUuid", team.toStdString()}, {"ownerType", "TEAM"}}}}; }},
        {"a list handed to a team", "lists", [](auto&, auto&, auto& team) {
             return json{{"ownershipChanged", {{"ownerUuid", team.toStdString()}, {"ownerType", "TEAM"}}}}; }},
        {"a list made for a team", "lists", [](auto&, auto&, auto& team) {
             return json{{"created", {{"title", "Theirs"}, {"teamUuid", team.toStdString()}}}}; }},
        {"an attachment handed to a team", "attachments", [](auto&, auto&, auto& team) {
             return json{{"ownershipChanged", {{"ownerUuid", team.toStdString()}, {"ownerType", "TEAM"}}}}; }},
        {"an attachment shared with a team", "attachments", [](auto&, auto&, auto& team) {
             return json{{"teamAccessGranted", {{"teamUuid", team.toStdString()}}}}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alice may name her own resources; Bob, naming hers from his own, is refused.
        const Owned aliceParent = create(aliceSide);
        EXPECT_EQ(push(aliceSide, c.kind, aliceParent.of(c.kind), c.member(alices.task, alices.list, alices.team))["status"], "ok");
        const Owned bobs = create(bobSide);
        const json refused = push(bobSide, c.kind, bobs.of(c.kind), c.member(alices.task, alices.list, alices.team));
        EXPECT_EQ(refused["response"]["error"]["status"], 403) << refused.dump();
        // And he still cannot change what he named.
        EXPECT_EQ(push(bobSide, "tasks", alices.task, {{"taskTitleChanged", {{"title", "Taken"}}}})["response"]["error"]["status"], 403);
        EXPECT_EQ(push(bobSide, "lists", alices.list, {{"titleChanged", {{"title", "Taken"}}}})["response"]["error"]["status"], 403);
    }
}

// Handing a task on is its owner's: a user it is shared with can take it neither to his own team
// nor to himself, and the owner keeps it; once a team owns it, its members may hand it on.
TEST_F(DevServerTest, OnlyTheOwnerOrTheOwningTeamsMembersHandOwnershipOn) {
    SocketUser aliceSide{alice, {}}, bobSide{bob, {}};
    joinAll({&aliceSide, &bobSide}, {"tasks", "teams"});
    const auto push = &DevServerTest::pushAs;
    const auto handTo = [](const QString& owner, const char* type) {
        return json{{"ownershipChanged", {{"ownerUuid", owner.toStdString()}, {"ownerType", type}}}};
    };
    const QString task = newUuid(), bobsTeam = newUuid(), crew = newUuid();
    ASSERT_EQ(push(aliceSide, "tasks", task, created("Alice's"))["status"], "ok");
    ASSERT_EQ(push(aliceSide, "tasks", task, {{"taskAccessGranted", {{"userUuid", bob.userId.toStdString()}}}})["status"], "ok");
    ASSERT_EQ(push(bobSide, "teams", bobsTeam, {{"created", {{"name", "Bob's"}}}})["status"], "ok");

    EXPECT_EQ(push(bobSide, "tasks", task, handTo(bobsTeam, "TEAM"))["response"]["error"]["status"], 403);
    EXPECT_EQ(push(bobSide, "tasks", task, handTo(bob.userId, "ACCOUNT"))["response"]["error"]["status"], 403);
    // Alice still owns it and edits it.
    EXPECT_EQ(push(aliceSide, "tasks", task, {{"taskTitleChanged", {{"title", "Still Alice's"}}}})["status"], "ok");

    // Handed to a team with Bob in it, the task is the team's: Bob, a member, may hand it back.
    ASSERT_EQ(push(aliceSide, "teams", crew, {{"created", {{"name", "Crew"}, {"memberUuids", json::array({bob.userId.toStdString()})}}}})["status"], "ok");
    EXPECT_EQ(push(aliceSide, "tasks", task, handTo(crew, "TEAM"))["status"], "ok");
    EXPECT_EQ(push(bobSide, "tasks", task, handTo(alice.userId, "ACCOUNT"))["status"], "ok");
    EXPECT_EQ(push(aliceSide, "tasks", task, {{"taskTitleChanged", {{"title", "Back with Alice"}}}})["status"], "ok");
}

TEST_F(DevServerTest, FillsTheActivityFeedOfCollaborators) {
    auto aliceClient = joinedClient(alice);
    PhoenixTestClient bobClient;
    ASSERT_TRUE(bobClient.open(server.socketUrl(bob.token)));
    const QString feed = QStringLiteral("updates:") + bob.userId;
    ASSERT_EQ((*bobClient.join(feed))["status"], "ok");
    const QString task = newUuid();
    pushTask(*aliceClient, alice, taskEvent(task, created("Together")));
    pushTask(*aliceClient, alice, taskEvent(task, {{"taskAccessGranted", {{"userUuid", bob.userId.toStdString()}}}}));

    const std::string bobId = bob.userId.toStdString();
    pushTask(*aliceClient, alice,
             taskEvent(task, {{"messageCreated", {{"uuid", "m1"}, {"text", "@Bob look"}, {"mentionedUuids", {bobId}}}}}));
    const auto mention = bobClient.next(feed, "Event");
    ASSERT_TRUE(mention);
    EXPECT_EQ((*mention)["sequenceId"], 1);
    EXPECT_EQ((*mention)["newMention"], (json{{"taskUuid", task.toStdString()}, {"text", "@Bob look"},
                                               {"actorUuid", alice.userId.toStdString()}, {"messageUuid", "m1"}}));

    pushTask(*aliceClient, alice, taskEvent(task, {{"taskAssigneeChanged", {{"assigneeUuid", bobId}}}}));
    const auto assignment = bobClient.next(feed, "Event");
    ASSERT_TRUE(assignment);
    EXPECT_EQ((*assignment)["newAssignment"]["taskUuid"], task.toStdString());

    const auto reply = bobClient.call(feed, "RequestUpdatesEvents", {{"extend", true}, {"useBatches", true}});
    ASSERT_TRUE(reply);
    const auto end = bobClient.next(feed, "EndOfStream");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["totalEvents"], 2);
    // Alice's own feed stays empty: nobody acted on her task but her.
    PhoenixTestClient aliceFeed;
    ASSERT_TRUE(aliceFeed.open(server.socketUrl(alice.token)));
    const QString aliceTopic = QStringLiteral("updates:") + alice.userId;
    ASSERT_EQ((*aliceFeed.join(aliceTopic))["status"], "ok");
    aliceFeed.call(aliceTopic, "RequestUpdatesEvents", {{"extend", true}, {"useBatches", true}});
    EXPECT_EQ((*aliceFeed.next(aliceTopic, "EndOfStream"))["totalEvents"], 0);

    // A reminder set on the task reminds each of its users, the one who set it included.
    pushTask(*aliceClient, alice, taskEvent(task, {{"reminderChanged", {{"offsetInMinutes", -30}}}}));
    const auto reminder = bobClient.next(feed, "Event");
    ASSERT_TRUE(reminder);
    EXPECT_EQ((*reminder)["taskReminderChanged"], (json{{"taskUuid", task.toStdString()}, {"offsetInMinutes", -30}}));
    const auto own = aliceFeed.next(aliceTopic, "Event");
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["taskReminderChanged"]["offsetInMinutes"], -30);
}

// Bob's feed holds his invites to two lists and a completion of a task in one of them; when
// Alice takes that list away from him, its entries and the task's leave his feed, so a later full
// sync of it brings only the other invite.
TEST_F(DevServerTest, AListTakenAwayLeavesTheFeedWithItsTasks) {
    auto aliceTasks = joinedClient(alice);
    auto aliceLists = joinedClient(alice, QStringLiteral("lists"));
    const auto pushList = [&](const QString& list, const json& member) { return pushListEvent(*aliceLists, alice, list, member); };
    PhoenixTestClient bobClient;
    ASSERT_TRUE(bobClient.open(server.socketUrl(bob.token)));
    const QString feed = QStringLiteral("updates:") + bob.userId;
    ASSERT_EQ((*bobClient.join(feed))["status"], "ok");
    const json toBob{{"accessGranted", {{"userUuid", bob.userId.toStdString()}}}};

    const QString lost = newUuid(), kept = newUuid(), task = newUuid();
    for (const auto& list : {lost, kept}) {
        ASSERT_EQ(pushList(list, {{"created", {{"title", "Shared"}}}})["status"], "ok");
        ASSERT_EQ(pushList(list, toBob)["status"], "ok");
        ASSERT_TRUE(bobClient.next(feed, "Event"));
    }
    pushTask(*aliceTasks, alice, taskEvent(task, created("Inside")));
    ASSERT_EQ(pushList(lost, {{"subtaskAdded", {{"subtaskUuid", task.toStdString()}}}})["status"], "ok");
    pushTask(*aliceTasks, alice, taskEvent(task, {{"taskCompleted", json::object()}}));
    const auto completed = bobClient.next(feed, "Event");
    ASSERT_TRUE(completed);
    ASSERT_EQ((*completed)["taskCompleted"]["taskUuid"], task.toStdString());
    const auto fullSync = [&] {
        const auto reply = bobClient.call(feed, "RequestUpdatesEvents", {{"extend", true}, {"useBatches", true}});
        EXPECT_TRUE(reply);
        const auto end = bobClient.next(feed, "EndOfStream");
        // The stream's batches came before its end.
        std::string batches;
        while (bobClient.hasQueued(feed, "Batch")) batches += bobClient.next(feed, "Batch")->dump();
        return std::pair(end.value_or(json()), batches);
    };
    EXPECT_EQ(fullSync().first["totalEvents"], 3);

    ASSERT_EQ(pushList(lost, {{"accessRevoked", {{"userUuid", bob.userId.toStdString()}}}})["status"], "ok");
    const auto [end, batches] = fullSync();
    EXPECT_EQ(end["totalEvents"], 1);
    EXPECT_NE(batches.find(kept.toStdString()), std::string::npos) << batches;
    EXPECT_EQ(batches.find(lost.toStdString()), std::string::npos) << batches;
    EXPECT_EQ(batches.find(task.toStdString()), std::string::npos) << batches;
}

TEST_F(DevServerTest, RejectsEventsItCannotRead) {
    auto client = joinedClient(alice);
    const json cases[] = {
        json{{"ulid", newUlid()}, {"taskCreated", {{"title", "no uuid"}}}},
        json{{"uuid", newUuid().toStdString()}, {"sequenceId", "not a number"}},
        json{{"uuid", newUuid().toStdString()}, {"context", "not an object"}},
    };
    for (const auto& event : cases) {
        const json reply = pushTask(*client, alice, event);
        EXPECT_EQ(reply["status"], "error") << event.dump();
        EXPECT_EQ(reply["response"]["error"]["status"], 422) << event.dump();
    }
    const json unknown = *client->call(tasksTopic(alice), "NoSuchEvent", json::object());
    EXPECT_EQ(unknown["response"]["error"]["status"], 400);
}

TEST_F(DevServerTest, StreamsMissingEventsInBatchesWithTotals) {
    ASSERT_EQ(server.control(QStringLiteral("batch-size"), {{"size", 2}}).status, 200);
    auto client = joinedClient(alice);
    const QString task = newUuid();
    pushTask(*client, alice, taskEvent(task, created("Four events")));
    for (const char* title : {"b", "c", "d"})
        pushTask(*client, alice, taskEvent(task, {{"taskTitleChanged", {{"title", title}}}}));

    const json request{{"tasks", json::array({{{"taskUuid", task.toStdString()}, {"sequenceId", 1}}})},
                       {"extend", false},
                       {"useStream", true},
                       {"useBatches", true}};
    const auto reply = client->call(tasksTopic(alice), "RequestTasksEvents", request);
    ASSERT_TRUE(reply);
    ASSERT_EQ((*reply)["status"], "ok");
    const json refId = (*reply)["response"]["refId"];
    ASSERT_TRUE(refId.is_string());

    std::vector<int> sequenceIds;
    for (int batch = 0; batch < 2; ++batch) {
        const auto message = client->next(tasksTopic(alice), "Batch");
        ASSERT_TRUE(message);
        EXPECT_EQ((*message)["refId"], refId);
        for (const auto& streamEvent : (*message)["events"]) {
            EXPECT_EQ(streamEvent["refId"], refId);
            EXPECT_EQ(streamEvent["taskEvent"]["uuid"], task.toStdString());
            sequenceIds.push_back(streamEvent["taskEvent"]["sequenceId"].get<int>());
        }
    }
    EXPECT_EQ(sequenceIds, (std::vector<int>{2, 3, 4}));
    const auto end = client->next(tasksTopic(alice), "EndOfStream");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->dump(),
              (json{{"totalEvents", 3}, {"totalSnapshots", 0}, {"refId", refId}, {"totalBatches", 2}}).dump());

    // A full sync without references brings every task Alice may see, from the start.
    const auto full = client->call(tasksTopic(alice), "RequestTasksEvents",
                                   {{"extend", true}, {"useStream", true}, {"useBatches", true}});
    const json fullRef = (*full)["response"]["refId"];
    const auto fullEnd = client->next(tasksTopic(alice), "EndOfStream");
    ASSERT_TRUE(fullEnd);
    EXPECT_EQ((*fullEnd)["refId"], fullRef);
    EXPECT_EQ((*fullEnd)["totalEvents"], 4);
}

TEST_F(DevServerTest, SeedsTaskHistoriesThatAFullSyncBringsBack) {
    const auto seeded = server.seedTasks(QStringLiteral("alice@example.com"), 3, 2);
    ASSERT_TRUE(seeded) << server.errorString().toStdString();
    EXPECT_EQ((*seeded)["userId"], alice.userId.toStdString());
    EXPECT_EQ((*seeded)["events"], 6);
    auto client = joinedClient(alice);
    const auto reply = client->call(tasksTopic(alice), "RequestTasksEvents", {{"extend", true}, {"useStream", true}, {"useBatches", true}});
    ASSERT_TRUE(reply);
    std::map<std::string, std::vector<json>> byTask;
    std::set<std::string> ulids;
    const QRegularExpression ulidForm(QStringLiteral("^[0-7][0-9A-HJKMNP-TV-Z]{25}$"));
    for (;;) {
        const auto batch = client->next(tasksTopic(alice), "Batch");
        ASSERT_TRUE(batch);
        for (const auto& streamEvent : (*batch)["events"]) {
            const auto& event = streamEvent["taskEvent"];
            byTask[event["uuid"].get<std::string>()].push_back(event);
            EXPECT_TRUE(ulidForm.match(QString::fromStdString(event["ulid"].get<std::string>())).hasMatch()) << event.dump();
            ulids.insert(event["ulid"].get<std::string>());
        }
        if (byTask.size() == 3 && byTask.rbegin()->second.size() == 2) break;
    }
    EXPECT_EQ(ulids.size(), 6u);
    std::set<std::string> labels;
    for (const auto& [task, events] : byTask) {
        ASSERT_EQ(events.size(), 2u) << task;
        EXPECT_EQ(events[0]["sequenceId"], 1);
        EXPECT_TRUE(events[0].contains("taskCreated"));
        EXPECT_EQ(events[0]["actorUuid"], alice.userId.toStdString());
        EXPECT_EQ(events[1]["sequenceId"], 2);
        labels.insert(events[1]["taskLabelAdded"]["label"].get<std::string>());
    }
    EXPECT_EQ(labels, (std::set<std::string>{"Label 1", "Label 2"}));
    // A push continues the seeded history.
    const auto next = pushTask(*client, alice, taskEvent(QString::fromStdString(byTask.begin()->first), json{{"taskCompleted", json::object()}}));
    EXPECT_EQ(next["response"]["success"]["sequenceId"], 3);
}

// Seeded into the Inbox, the tasks come back as its snapshot, the last made at the top, after an
// event the user had pushed there before; a push continues the box's history.
TEST_F(DevServerTest, SeedsTasksIntoTheInboxThatItsSnapshotBringsBackNewestFirst) {
    const QString topic = QStringLiteral("boxes:") + alice.userId;
    PhoenixTestClient client;
    ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
    ASSERT_EQ((*client.join(topic, {{"useSnapshot", true}}))["status"], "ok");
    const auto push = [&](const char* task) {
        return *client.call(topic, "Event", {{"boxId", "inbox"}, {"ulid", newUlid()},
                                             {"taskAdded", {{"taskUuid", task}, {"reasonInBox", "assigned"}, {"position", 0}}}});
    };
    ASSERT_EQ(push("earlier")["response"]["success"]["sequenceId"], 1);
    const auto seeded = server.seedTasks(QStringLiteral("alice@example.com"), 3, 0, true, QStringLiteral("2027-01-05"));
    ASSERT_TRUE(seeded) << server.errorString().toStdString();
    EXPECT_EQ((*seeded)["tasks"], 3);
    EXPECT_EQ((*seeded)["events"], 6);

    auto tasksClient = joinedClient(alice);
    ASSERT_TRUE(tasksClient->call(tasksTopic(alice), "RequestTasksEvents", {{"extend", true}, {"useStream", true}, {"useBatches", true}}));
    std::map<std::string, std::string> titleOf;
    while (titleOf.size() < 3) {
        const auto batch = tasksClient->next(tasksTopic(alice), "Batch");
        ASSERT_TRUE(batch);
        for (const auto& streamEvent : (*batch)["events"]) {
            titleOf[streamEvent["taskEvent"]["uuid"].get<std::string>()] = streamEvent["taskEvent"]["taskCreated"]["title"].get<std::string>();
            // Each made due on the day given.
            EXPECT_EQ(streamEvent["taskEvent"]["taskCreated"]["due"], json({{"date", "2027-01-05"}})) << streamEvent.dump();
        }
    }

    const json request{{"boxes", json::array({{{"boxId", "inbox"}, {"sequenceId", 0}}})}, {"useStream", true}, {"useBatches", true}};
    ASSERT_TRUE(client.call(topic, "RequestBoxesEvents", request));
    const auto snapshot = client.next(topic, "StreamSnapshot");
    ASSERT_TRUE(snapshot);
    const json& box = (*snapshot)["boxSnapshot"];
    EXPECT_EQ(box["sequenceId"], 4);
    std::vector<std::string> order;
    for (const auto& entry : box["tasks"]) {
        const std::string id = entry["taskUuid"].get<std::string>();
        order.push_back(titleOf.count(id) ? titleOf[id] : id);
        EXPECT_EQ(entry["reasonInBox"], id == "earlier" ? "assigned" : "explicit_user_action");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Task 3", "Task 2", "Task 1", "earlier"}));
    EXPECT_EQ(push("later")["response"]["success"]["sequenceId"], 5);
}

// A seeded list of task lines reaches a device as one it had typed: the list's history (made, then
// each task added to it), the tasks', the body whole in the first sync of bodies, each line naming
// its task in order, and the list first in the sidebar's top items; an edit continues the body.
TEST_F(DevServerTest, SeedsAListWhoseBodyHoldsATaskLineForEachOfItsTasks) {
    const auto seeded = server.seedList(QStringLiteral("alice@example.com"), 3, QStringLiteral("Groceries"));
    ASSERT_TRUE(seeded) << server.errorString().toStdString();
    EXPECT_EQ((*seeded)["userId"], alice.userId.toStdString());
    EXPECT_EQ((*seeded)["tasks"], 3);
    EXPECT_EQ((*seeded)["events"], 8);
    const std::string list = (*seeded)["listId"].get<std::string>();

    // Every event of a kind a full sync brings, in the order they came.
    const auto fullSync = [&](const char* kind, const char* request, const char* member) {
        auto client = joinedClient(alice, QLatin1String(kind));
        const QString topic = QLatin1String(kind) + u':' + alice.userId;
        EXPECT_TRUE(client->call(topic, request, {{"extend", true}, {"useStream", true}, {"useBatches", true}}));
        // The batches stay queued before the end of the stream.
        EXPECT_TRUE(client->next(topic, "EndOfStream"));
        std::vector<json> events;
        while (client->hasQueued(topic, "Batch")) {
            const json batch = *client->next(topic, "Batch");
            for (const auto& entry : batch["events"]) events.push_back(entry[member]);
        }
        return events;
    };
    const auto listEvents = fullSync("lists", "RequestListsEvents", "listEvent");
    ASSERT_EQ(listEvents.size(), 4u);
    EXPECT_EQ(listEvents[0]["uuid"], list);
    EXPECT_EQ(listEvents[0]["created"]["title"], "Groceries");
    std::vector<std::string> tasks;
    for (std::size_t i = 1; i < listEvents.size(); ++i) {
        EXPECT_EQ(listEvents[i]["sequenceId"], int(i) + 1);
        tasks.push_back(listEvents[i]["subtaskAdded"]["subtaskUuid"].get<std::string>());
    }
    std::map<std::string, std::string> titleOf;
    for (const auto& event : fullSync("tasks", "RequestTasksEvents", "taskEvent"))
        titleOf[event["uuid"].get<std::string>()] = event["taskCreated"]["title"].get<std::string>();
    ASSERT_EQ(titleOf.size(), 3u);
    for (std::size_t i = 0; i < tasks.size(); ++i) EXPECT_EQ(titleOf[tasks[i]], "Task line " + std::to_string(i + 1));

    const QString bodies = QStringLiteral("delta-documents:") + alice.userId;
    auto reader = joinedClient(alice, QStringLiteral("delta-documents"));
    ASSERT_TRUE(reader->call(bodies, "StartSyncStream", {{"uuids", json::array()}, {"timestamp", "2000-01-01T00:00:00.000Z"}}));
    const auto models = reader->next(bodies, "SyncReadModelBatch");
    ASSERT_TRUE(models);
    ASSERT_EQ((*models)["readModels"].size(), 1u);
    const json& body = (*models)["readModels"][0];
    EXPECT_EQ(body["uuid"], list);
    EXPECT_EQ(body["type"], "LIST");
    EXPECT_EQ(body["version"], 1);
    ASSERT_EQ(body["operations"].size(), 3u);
    std::set<std::string> nodes;
    for (std::size_t i = 0; i < 3; ++i) {
        const json& line = body["operations"][i];
        EXPECT_EQ(line["text"], "Task line " + std::to_string(i + 1) + "\n");
        EXPECT_EQ(line["attributes"]["taskId"], tasks[i]);
        nodes.insert(line["attributes"]["nodeId"].get<std::string>());
    }
    EXPECT_EQ(nodes.size(), 3u) << "each line has its own node id";

    // The sidebar from its start comes as one snapshot: the list first, then the default pages.
    auto sidebarClient = joinedClient(alice, QStringLiteral("sidebar"));
    const QString sidebarTopic = QStringLiteral("sidebar:") + alice.userId;
    ASSERT_TRUE(sidebarClient->call(sidebarTopic, "RequestSidebarEvents", {{"sequenceId", 0}, {"useStream", true}, {"useBatches", true}}));
    const auto snapshot = sidebarClient->next(sidebarTopic, "StreamSnapshot");
    ASSERT_TRUE(snapshot);
    const json top = (*snapshot)["sidebarSnapshot"]["topItems"];
    ASSERT_EQ(top.size(), 4u) << snapshot->dump();
    EXPECT_EQ(top[0], (json{{"type", "list"}, {"uuid", list}}));
    EXPECT_EQ(top[1]["name"], "inbox");

    const json edit{{"uuid", list}, {"type", "LIST"}, {"version", 1}, {"jobUuid", "job-1"},
                    {"operations", json::array({{{"insert", {{"text", "Milk"}}}}})}};
    const auto edited = reader->call(bodies, "Update", edit);
    ASSERT_TRUE(edited);
    EXPECT_EQ((*edited)["status"], "ok") << edited->dump();
}

// Every way a task reaches a user comes back in a full sync: his own, shared with him, shared
// with or handed to a team of his, held (at any depth, through a containment cycle) in a list
// shared with him, a subtask of a task shared with him. The tasks he names come first, after the
// sequence id he names, then the others in key order; a named task he may not see is denied.
TEST_F(DevServerTest, AFullSyncBringsEveryTaskTheUserReachesNamedOnesFirst) {
    PhoenixTestClient aliceSide;
    ASSERT_TRUE(aliceSide.open(server.socketUrl(alice.token)));
    for (const char* kind : {"tasks", "lists", "teams"})
        ASSERT_EQ((*aliceSide.join(QLatin1String(kind) + u':' + alice.userId))["status"], "ok");
    std::map<std::string, int> eventsOf;  // task id: its events so far
    const auto push = [&](const char* kind, const QString& id, const json& member) {
        json event{{"uuid", id.toStdString()}, {"ulid", newUlid()}};
        for (const auto& [key, value] : member.items()) event[key] = value;
        const bool task = kind == std::string("tasks");
        const auto reply = aliceSide.call(QLatin1String(kind) + u':' + alice.userId, task ? "TaskEvent" : "Event", event);
        ASSERT_TRUE(reply);
        ASSERT_EQ((*reply)["status"], "ok") << reply->dump();
        if (task) ++eventsOf[id.toStdString()];
    };
    const auto newTask = [&](const char* title) {
        const QString id = newUuid();
        push("tasks", id, created(title));
        return id;
    };
    const std::string bobId = bob.userId.toStdString();

    const QString hidden = newTask("Alice's own");
    const QString shared = newTask("Shared with Bob");
    push("tasks", shared, {{"taskAccessGranted", {{"userUuid", bobId}}}});
    const QString child = newTask("Subtask of the shared one");
    push("tasks", shared, {{"subtaskAdded", {{"subtaskUuid", child.toStdString()}}}});
    push("tasks", child, {{"taskTitleChanged", {{"title", "Renamed"}}}});
    const QString team = newUuid();
    push("teams", team, {{"created", {{"name", "Team"}, {"memberUuids", json::array({bobId})}}}});
    const QString teamShared = newTask("Shared with the team");
    push("tasks", teamShared, {{"teamAccessGranted", {{"teamUuid", team.toStdString()}}}});
    const QString teamOwned = newTask("Handed to the team");
    push("tasks", teamOwned, {{"ownershipChanged", {{"ownerUuid", team.toStdString()}, {"ownerType", "TEAM"}}}});
    const QString list = newUuid(), sublist = newUuid();
    push("lists", list, {{"created", {{"title", "List"}}}});
    push("lists", list, {{"accessGranted", {{"userUuid", bobId}}}});
    push("lists", sublist, {{"created", {{"title", "Sublist"}}}});
    push("lists", list, {{"sublistAdded", {{"sublistUuid", sublist.toStdString()}}}});
    push("lists", sublist, {{"sublistAdded", {{"sublistUuid", list.toStdString()}}}});
    const QString inSublist = newTask("In the sublist");
    push("lists", sublist, {{"subtaskAdded", {{"subtaskUuid", inSublist.toStdString()}}}});

    auto bobSide = joinedClient(bob);
    const QString own = newUuid();
    pushTask(*bobSide, bob, taskEvent(own, created("Bob's own")));
    eventsOf[own.toStdString()] = 1;

    const auto reply = bobSide->call(tasksTopic(bob), "RequestTasksEvents",
                                     {{"tasks", json::array({{{"taskUuid", child.toStdString()}, {"sequenceId", 1}},
                                                             {{"taskUuid", hidden.toStdString()}}})},
                                      {"extend", true},
                                      {"useStream", true},
                                      {"useBatches", true}});
    ASSERT_TRUE(reply);
    const auto end = bobSide->next(tasksTopic(bob), "EndOfStream");
    ASSERT_TRUE(end);
    std::vector<std::pair<std::string, int>> answered;  // task id, sequence id
    for (int batch = 0; batch < (*end)["totalBatches"].get<int>(); ++batch) {
        const auto message = bobSide->next(tasksTopic(bob), "Batch");
        ASSERT_TRUE(message);
        for (const auto& streamEvent : (*message)["events"])
            answered.emplace_back(streamEvent["taskEvent"]["uuid"].get<std::string>(), streamEvent["taskEvent"]["sequenceId"].get<int>());
    }
    std::vector<std::pair<std::string, int>> expected{{child.toStdString(), 2}};
    std::set<std::string> others;
    for (const QString& id : {shared, teamShared, teamOwned, inSublist, own}) others.insert(id.toStdString());
    for (const auto& id : others)
        for (int sequenceId = 1; sequenceId <= eventsOf[id]; ++sequenceId) expected.emplace_back(id, sequenceId);
    EXPECT_EQ(answered, expected);
    const auto denied = bobSide->next(tasksTopic(bob), "AccessDenied");
    ASSERT_TRUE(denied);
    EXPECT_EQ((*denied)["uuids"], json::array({hidden.toStdString()}));
}

// An account of more tasks than one read of the store takes: the stream keeps every task's
// events in sequence order, the tasks in key order after the named ones, batches full but for
// the last, and its totals.
TEST_F(DevServerTest, AFullSyncOfManyTasksKeepsItsOrderAcrossTheReadsOfTheStore) {
    constexpr int tasks = 1300;
    ASSERT_TRUE(server.seedTasks(QStringLiteral("alice@example.com"), tasks, 3)) << server.errorString().toStdString();
    auto client = joinedClient(alice);
    using Answered = std::vector<std::pair<std::string, int>>;  // task id, sequence id
    const auto sync = [&](const json& request, Answered& answered) {
        const auto reply = client->call(tasksTopic(alice), "RequestTasksEvents", request);
        ASSERT_TRUE(reply);
        ASSERT_EQ((*reply)["status"], "ok");
        const auto end = client->next(tasksTopic(alice), "EndOfStream");
        ASSERT_TRUE(end);
        const int batches = (*end)["totalBatches"].get<int>();
        for (int batch = 0; batch < batches; ++batch) {
            const auto message = client->next(tasksTopic(alice), "Batch");
            ASSERT_TRUE(message);
            EXPECT_EQ((*message)["refId"], (*reply)["response"]["refId"]);
            const auto size = (*message)["events"].size();
            EXPECT_TRUE(size == 100u || (batch == batches - 1 && size > 0u)) << batch << ": " << size;
            for (const auto& streamEvent : (*message)["events"])
                answered.emplace_back(streamEvent["taskEvent"]["uuid"].get<std::string>(), streamEvent["taskEvent"]["sequenceId"].get<int>());
        }
        EXPECT_EQ((*end)["totalEvents"].get<std::size_t>(), answered.size());
    };

    Answered full;
    sync({{"extend", true}, {"useStream", true}, {"useBatches", true}}, full);
    std::vector<std::string> keys;
    for (const auto& [task, sequenceId] : full)
        if (sequenceId == 1) keys.push_back(task);
    ASSERT_EQ(keys.size(), std::size_t(tasks));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    Answered expected;
    for (const auto& key : keys)
        for (int sequenceId = 1; sequenceId <= 2; ++sequenceId) expected.emplace_back(key, sequenceId);
    EXPECT_EQ(full, expected);

    // Named tasks from the far end of the key order, after their first event, lead.
    const std::vector<std::string> named{keys[1299], keys[700], keys[3]};
    json references = json::array();
    for (const auto& key : named) references.push_back({{"taskUuid", key}, {"sequenceId", 1}});
    Answered partial;
    sync({{"tasks", references}, {"extend", true}, {"useStream", true}, {"useBatches", true}}, partial);
    expected.clear();
    for (const auto& key : named) expected.emplace_back(key, 2);
    for (const auto& key : keys) {
        if (std::find(named.begin(), named.end(), key) != named.end()) continue;
        for (int sequenceId = 1; sequenceId <= 2; ++sequenceId) expected.emplace_back(key, sequenceId);
    }
    EXPECT_EQ(partial, expected);
}

TEST_F(DevServerTest, DeniesAccessToAnotherUsersTasksInAStream) {
    auto aliceClient = joinedClient(alice);
    auto bobClient = joinedClient(bob);
    const QString task = newUuid();
    pushTask(*aliceClient, alice, taskEvent(task, created("Private")));

    const auto reply = bobClient->call(tasksTopic(bob), "RequestTasksEvents",
                                       {{"tasks", json::array({{{"taskUuid", task.toStdString()}}})},
                                        {"extend", true},
                                        {"useStream", true},
                                        {"useBatches", true}});
    const json refId = (*reply)["response"]["refId"];
    const auto denied = bobClient->next(tasksTopic(bob), "AccessDenied");
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->dump(), (json{{"uuids", json::array({task.toStdString()})}, {"refId", refId}}).dump());
    const auto end = bobClient->next(tasksTopic(bob), "EndOfStream");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["totalBatches"], 0);
    EXPECT_FALSE(bobClient->hasQueued(tasksTopic(bob), "Batch"));
}

TEST_F(DevServerTest, KeepsEachUsersBoxesApart) {
    for (const auto* user : {&alice, &bob}) {
        PhoenixTestClient client;
        ASSERT_TRUE(client.open(server.socketUrl(user->token)));
        const QString topic = QStringLiteral("boxes:") + user->userId;
        ASSERT_EQ((*client.join(topic, {{"useSnapshot", true}}))["status"], "ok");
        const auto reply = client.call(topic, "Event",
                                       {{"boxId", "inbox"}, {"ulid", newUlid()},
                                        {"taskAdded", {{"taskUuid", newUuid().toStdString()}, {"position", 0}}}});
        ASSERT_TRUE(reply);
        // Both users' inboxes start at 1: "inbox" names a box of each user.
        EXPECT_EQ((*reply)["response"]["success"]["sequenceId"], 1) << reply->dump();
    }
}

TEST_F(DevServerTest, AnswersBoxRequestsWithSnapshotsWhenJoinedForThem) {
    const QString topic = QStringLiteral("boxes:") + alice.userId;
    PhoenixTestClient withSnapshots;
    PhoenixTestClient withEvents;
    ASSERT_TRUE(withSnapshots.open(server.socketUrl(alice.token)) && withEvents.open(server.socketUrl(alice.token)));
    ASSERT_EQ((*withSnapshots.join(topic, {{"useSnapshot", true}}))["status"], "ok");
    ASSERT_EQ((*withEvents.join(topic))["status"], "ok");
    const auto push = [&](const json& member) {
        json event{{"boxId", "inbox"}, {"ulid", newUlid()}};
        for (const auto& [key, value] : member.items()) event[key] = value;
        return *withSnapshots.call(topic, "Event", event);
    };
    push({{"taskAdded", {{"taskUuid", "t1"}, {"reasonInBox", "created"}, {"position", 0}}}});
    push({{"taskAdded", {{"taskUuid", "t2"}, {"reasonInBox", "assigned"}, {"position", 0}}}});
    push({{"taskAdded", {{"taskUuid", "t3"}, {"reasonInBox", "created"}, {"position", 9}}}});
    push({{"taskRearranged", {{"taskUuid", "t3"}, {"position", 0}}}});
    push({{"taskRemoved", {{"taskUuid", "t2"}}}});
    // Added again: it moves and keeps the reason it first came with.
    push({{"taskAdded", {{"taskUuid", "t1"}, {"reasonInBox", "assigned"}, {"position", 0}}}});

    const json request{{"boxes", json::array({{{"boxId", "inbox"}, {"sequenceId", 2}}})},
                       {"useStream", true}, {"useBatches", true}};
    const json refId = (*withSnapshots.call(topic, "RequestBoxesEvents", request))["response"]["refId"];
    const auto snapshot = withSnapshots.next(topic, "StreamSnapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->dump(),
              (json{{"refId", refId},
                    {"boxSnapshot", {{"boxId", "inbox"}, {"sequenceId", 6},
                                     {"tasks", json::array({{{"taskUuid", "t1"}, {"reasonInBox", "created"}},
                                                            {{"taskUuid", "t3"}, {"reasonInBox", "created"}}})}}}})
                  .dump());
    const auto end = withSnapshots.next(topic, "EndOfStream");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["totalSnapshots"], 1);
    EXPECT_EQ((*end)["totalBatches"], 0);

    const json eventsRef = (*withEvents.call(topic, "RequestBoxesEvents", request))["response"]["refId"];
    const auto batch = withEvents.next(topic, "Batch");
    ASSERT_TRUE(batch);
    EXPECT_EQ((*batch)["events"].size(), 4u);
    EXPECT_EQ((*withEvents.next(topic, "EndOfStream"))["totalSnapshots"], 0);
    EXPECT_NE(eventsRef, refId);
}

TEST_F(DevServerTest, TracksPresenceOnTaskTopicsAcrossUsers) {
    const QString topic = QStringLiteral("task:") + newUuid();
    PhoenixTestClient aliceClient;
    PhoenixTestClient bobClient;
    ASSERT_TRUE(aliceClient.open(server.socketUrl(alice.token)));
    ASSERT_TRUE(bobClient.open(server.socketUrl(bob.token)));

    ASSERT_EQ((*aliceClient.join(topic))["status"], "ok");
    const auto state = aliceClient.next(topic, "presence_state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)[alice.userId.toStdString()]["metas"][0]["user_id"], alice.userId.toStdString());
    ASSERT_TRUE(aliceClient.next(topic, "presence_diff"));  // her own join

    ASSERT_EQ((*bobClient.join(topic))["status"], "ok");
    const auto bobState = bobClient.next(topic, "presence_state");
    ASSERT_TRUE(bobState);
    EXPECT_TRUE(bobState->contains(alice.userId.toStdString()) && bobState->contains(bob.userId.toStdString()));
    const auto joined = aliceClient.next(topic, "presence_diff");
    ASSERT_TRUE(joined);
    EXPECT_EQ((*joined)["joins"][bob.userId.toStdString()]["metas"][0]["user_id"], bob.userId.toStdString());
    EXPECT_TRUE((*joined)["leaves"].empty());

    bobClient.socket().close();
    const auto left = aliceClient.next(topic, "presence_diff");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["leaves"][bob.userId.toStdString()]["metas"][0]["user_id"], bob.userId.toStdString());
}

TEST_F(DevServerTest, RefusesPresenceTopicsOfTasksNotSharedWithTheUser) {
    auto aliceClient = joinedClient(alice);
    const QString task = newUuid();
    pushTask(*aliceClient, alice, taskEvent(task, created("Mine")));
    PhoenixTestClient bobClient;
    ASSERT_TRUE(bobClient.open(server.socketUrl(bob.token)));
    const auto reply = bobClient.join(QStringLiteral("task:") + task);
    EXPECT_EQ((*reply)["response"]["reason"], "unauthorized");
}

TEST_F(DevServerTest, AnswersScriptedErrorStatusesWithoutStoring) {
    auto client = joinedClient(alice);
    for (int status : {403, 404, 409, 422, 432, 500}) {
        ASSERT_EQ(server.control(QStringLiteral("fault"),
                                 {{"action", "error"}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"status", status},
                                  {"title", "Scripted"}, {"detail", "by the test"}})
                      .status,
                  200);
        const QString task = newUuid();
        const json reply = pushTask(*client, alice, taskEvent(task, created("x")));
        EXPECT_EQ(reply["status"], "error") << status;
        EXPECT_EQ(reply["response"], (json{{"error", {{"status", status}, {"title", "Scripted"}, {"detail", "by the test"}}}}))
            << status;
        // The fault was used up and nothing was stored: the task starts at 1.
        EXPECT_EQ(pushTask(*client, alice, taskEvent(task, created("x")))["response"]["success"]["sequenceId"], 1) << status;
    }
}

TEST_F(DevServerTest, WithholdsAScriptedReply) {
    auto client = joinedClient(alice);
    server.control(QStringLiteral("fault"), {{"action", "withhold"}, {"event", "TaskEvent"}});
    const std::string ref = client->send(tasksTopic(alice), "TaskEvent", taskEvent(newUuid(), created("lost reply")));
    ASSERT_TRUE(client->heartbeat());
    EXPECT_FALSE(client->replyQueued(ref));
    EXPECT_EQ(pushTask(*client, alice, taskEvent(newUuid(), created("next")))["status"], "ok");
}

TEST_F(DevServerTest, StallsAScriptedStream) {
    ASSERT_EQ(server.control(QStringLiteral("batch-size"), {{"size", 1}}).status, 200);
    auto client = joinedClient(alice);
    const QString task = newUuid();
    pushTask(*client, alice, taskEvent(task, created("a")));
    pushTask(*client, alice, taskEvent(task, {{"taskCompleted", json::object()}}));
    server.control(QStringLiteral("fault"), {{"action", "stall"}, {"event", "RequestTasksEvents"}, {"batchesBeforeStall", 1}});
    const auto reply = client->call(tasksTopic(alice), "RequestTasksEvents",
                                    {{"extend", true}, {"useStream", true}, {"useBatches", true}});
    ASSERT_EQ((*reply)["status"], "ok");
    ASSERT_TRUE(client->next(tasksTopic(alice), "Batch"));
    ASSERT_TRUE(client->heartbeat());
    EXPECT_FALSE(client->hasQueued(tasksTopic(alice), "Batch"));
    EXPECT_FALSE(client->hasQueued(tasksTopic(alice), "EndOfStream"));
}

TEST_F(DevServerTest, DropsTheSocketsOfAUser) {
    auto aliceClient = joinedClient(alice);
    auto bobClient = joinedClient(bob);
    const auto result = server.control(QStringLiteral("drop"), {{"userId", alice.userId.toStdString()}});
    EXPECT_EQ(result.json()["dropped"], 1);
    EXPECT_TRUE(aliceClient->waitClosed());
    EXPECT_TRUE(bobClient->heartbeat());
}

TEST_F(DevServerTest, FailsAChannelOnRequest) {
    auto client = joinedClient(alice);
    const auto result = server.control(QStringLiteral("channel-error"), {{"topic", tasksTopic(alice).toStdString()}});
    EXPECT_EQ(result.json()["failed"], 1);
    ASSERT_TRUE(client->next(tasksTopic(alice), "phx_error"));
    const json afterError = pushTask(*client, alice, taskEvent(newUuid(), created("x")));
    EXPECT_EQ(afterError["response"]["reason"], "unmatched topic");
    EXPECT_EQ((*client->join(tasksTopic(alice)))["status"], "ok");
    EXPECT_EQ(pushTask(*client, alice, taskEvent(newUuid(), created("x")))["status"], "ok");
}

TEST_F(DevServerTest, PublishesTheScriptedMonitorState) {
    PhoenixTestClient client;
    ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
    ASSERT_EQ((*client.join(QStringLiteral("monitor")))["status"], "ok");
    const json state{{"app_required_version", "9.0.0"}, {"maintenance_mode", true}};
    EXPECT_EQ(server.control(QStringLiteral("monitor"), state).json()["reached"], 1);
    EXPECT_EQ(client.next(QStringLiteral("monitor"), "update"), state);
    PhoenixTestClient later;
    ASSERT_TRUE(later.open(server.socketUrl(bob.token)));
    EXPECT_EQ((*later.join(QStringLiteral("monitor")))["response"], state);
    // Only the fields given are sent.
    const json onlyMaintenance{{"maintenance_mode", false}};
    server.control(QStringLiteral("monitor"), onlyMaintenance);
    EXPECT_EQ(client.next(QStringLiteral("monitor"), "update"), onlyMaintenance);
}

TEST_F(DevServerTest, RefusesAScriptedNumberOfConnects) {
    server.control(QStringLiteral("refuse-connects"), {{"count", 2}});
    for (int attempt = 0; attempt < 2; ++attempt) {
        PhoenixTestClient refused;
        EXPECT_FALSE(refused.open(server.socketUrl(alice.token))) << attempt;
    }
    PhoenixTestClient accepted;
    EXPECT_TRUE(accepted.open(server.socketUrl(alice.token)));
}

TEST_F(DevServerTest, RefusesAScriptedNumberOfJoinsOfOneTopic) {
    server.control(QStringLiteral("fault"), {{"action", "refuse-join"}, {"topic", tasksTopic(alice).toStdString()}, {"count", 2}});
    PhoenixTestClient client;
    ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
    // Another topic of the same user joins as usual.
    EXPECT_EQ((*client.join(QStringLiteral("lists:") + alice.userId))["status"], "ok");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto refused = client.join(tasksTopic(alice));
        ASSERT_TRUE(refused) << attempt;
        EXPECT_EQ((*refused)["status"], "error") << attempt;
    }
    EXPECT_EQ((*client.join(tasksTopic(alice)))["status"], "ok");
    EXPECT_EQ(server.control(QStringLiteral("fault"), {{"action", "refuse-join"}}).status, 400);
}

TEST_F(DevServerTest, ListsTheReceivedPushesByTopic) {
    auto aliceClient = joinedClient(alice);
    auto bobClient = joinedClient(bob);
    const QString task = newUuid();
    const json event = taskEvent(task, created("x"));
    pushTask(*aliceClient, alice, event);
    pushTask(*bobClient, bob, taskEvent(newUuid(), created("y")));
    const auto listed = server.control(QStringLiteral("pushes"), {{"topic", tasksTopic(alice).toStdString()}}).json()["pushes"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["event"], "TaskEvent");
    EXPECT_EQ(listed[0]["topic"], tasksTopic(alice).toStdString());
    EXPECT_EQ(listed[0]["payload"], event.dump());
    EXPECT_EQ(server.control(QStringLiteral("pushes"), {{"clear", true}}).json()["pushes"].size(), 2u);
    EXPECT_TRUE(server.control(QStringLiteral("pushes"), json::object()).json()["pushes"].empty());
    for (int i = 0; i < 205; ++i) pushTask(*aliceClient, alice, taskEvent(task, json{{"taskTitleChanged", {{"title", std::to_string(i)}}}}));
    const auto kept = server.control(QStringLiteral("pushes"), json::object()).json()["pushes"];
    ASSERT_EQ(kept.size(), 200u);
    EXPECT_NE(kept.back()["payload"].get<std::string>().find("\"204\""), std::string::npos);
}

TEST_F(DevServerTest, LogsTheSocketsJoinsAndPushesInArrivalOrder) {
    auto aliceClient = joinedClient(alice);
    const QString task = newUuid();
    pushTask(*aliceClient, alice, taskEvent(task, created("x")));
    auto bobClient = joinedClient(bob);
    ASSERT_TRUE(aliceClient->join(QStringLiteral("monitor")));
    pushTask(*aliceClient, alice, taskEvent(task, json{{"taskTitleChanged", {{"title", "y"}}}}));
    const auto entries = server.control(QStringLiteral("socket-log"), {{"clear", true}}).json()["entries"];
    std::vector<std::string> seen;
    for (const auto& entry : entries) seen.push_back(entry["kind"].get<std::string>() + " " + entry["topic"].get<std::string>() + " " +
                                                    entry["event"].get<std::string>() + " " + entry["user"].get<std::string>());
    const std::string a = alice.userId.toStdString();
    const std::string b = bob.userId.toStdString();
    EXPECT_EQ(seen, (std::vector<std::string>{"join tasks:" + a + " phx_join " + a, "push tasks:" + a + " TaskEvent " + a,
                                              "join tasks:" + b + " phx_join " + b, "join monitor phx_join " + a,
                                              "push tasks:" + a + " TaskEvent " + a}));
    EXPECT_TRUE(server.control(QStringLiteral("socket-log"), json::object()).json()["entries"].empty());
}

TEST_F(DevServerTest, RegistersASourceAppFromAMultipartBodyAndKeepsAnEncodedSlashInItsSegment) {
    const auto headers = DevServerProcess::clientHeaders(alice.token);
    const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"app_icon\"\r\n\r\n@temp.jpg\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nNotes\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"platform\"\r\n\r\nmacos\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"platform_id\"\r\n\r\norg.example/notes\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"app_icon\"; filename=\"temp.jpg\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\nICON\r\n--b--\r\n";
    auto multipart = headers;
    multipart.append(qMakePair(QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=b")));
    const auto created = server.request("POST", QStringLiteral("/source_apps"), multipart, body);
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    EXPECT_EQ(created.json()["platforms"][0]["ids"][0], "org.example/notes");
    EXPECT_EQ(created.json()["names"][0]["name"], "Notes");
    // Split before decoding: "%2F" stays inside the one segment the app's id is.
    const auto found = server.request("GET", QStringLiteral("/source_apps/org.example%2Fnotes"), headers);
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.json()["uuid"], created.json()["uuid"]);
    EXPECT_EQ(server.request("GET", QStringLiteral("/source_apps/org.example/notes"), headers).status, 404);
    EXPECT_EQ(server.request("GET", QStringLiteral("/source_apps?expand=true"), headers).json().size(), 3u);

    struct Refused {
        const char* name;
        QByteArray body;
        int status;
    };
    QByteArray reordered = body;
    reordered.replace("name=\"name\"", "name=\"title\"");
    const std::vector<Refused> refused{{"not multipart", "garbage", 400}, {"a field renamed", reordered, 422}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(server.request("POST", QStringLiteral("/source_apps"), multipart, r.body).status, r.status);
    }
    EXPECT_EQ(server.request("POST", QStringLiteral("/source_apps"), DevServerProcess::clientHeaders(), body).status, 401);
}

TEST_F(DevServerTest, SendsAScriptedBroadcastWithAChosenSequenceId) {
    auto client = joinedClient(alice);
    const QString task = newUuid();
    const json payload{{"uuid", task.toStdString()}, {"sequenceId", 7}};
    const auto result = server.control(QStringLiteral("broadcast"),
                                       {{"topic", tasksTopic(alice).toStdString()}, {"event", "TaskEvent"}, {"payload", payload}});
    EXPECT_EQ(result.json()["reached"], 1);
    EXPECT_EQ(client->next(tasksTopic(alice), "TaskEvent"), payload);
}

TEST_F(DevServerTest, ClosesSocketsThatSendMalformedFramesAndStaysUp) {
    struct Case {
        QString frame;
        const char* reason;
    };
    const Case cases[] = {
        {QStringLiteral("not json"), "malformed frame: not JSON"},
        {QStringLiteral(R"(["1","1","phoenix"])"), "malformed frame: expected [join_ref, ref, topic, event, payload]"},
        {QStringLiteral(R"({"topic":"phoenix"})"), "malformed frame: expected [join_ref, ref, topic, event, payload]"},
        {QString(200, u'['), "malformed frame: nested too deeply"},
    };
    for (const auto& c : cases) {
        PhoenixTestClient client;
        ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
        client.sendRaw(c.frame);
        const auto reason = client.waitClosed();
        ASSERT_TRUE(reason) << c.reason;
        EXPECT_EQ(reason->toStdString(), c.reason);
    }
    PhoenixTestClient oversized;
    ASSERT_TRUE(oversized.open(server.socketUrl(alice.token)));
    oversized.sendRaw(QString(5 * 1024 * 1024, u'a'));
    ASSERT_TRUE(oversized.waitClosed());
    EXPECT_EQ(oversized.socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    // A change past the bound closes the socket as well, and a request for events past it (a full
    // sync names every task the device holds) is answered.
    constexpr std::size_t kChangeBound = 4 * 1024 * 1024;
    auto changing = joinedClient(alice);
    const json longChange = taskEvent(newUuid(), created(std::string(kChangeBound, 'x')));
    changing->sendRaw(QString::fromStdString(json::array({"1", "2", tasksTopic(alice).toStdString(), "TaskEvent", longChange}).dump()));
    ASSERT_TRUE(changing->waitClosed());
    EXPECT_EQ(changing->socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    auto requesting = joinedClient(alice);
    json named = json::array();
    for (std::size_t bytes = 0; bytes <= kChangeBound;) {
        named.push_back({{"taskUuid", newUuid().toStdString()}, {"sequenceId", 3}});
        bytes += named.back().dump().size() + 1;
    }
    const auto answer = requesting->call(tasksTopic(alice), "RequestTasksEvents",
                                         {{"tasks", named}, {"extend", false}, {"useStream", true}, {"useBatches", true}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["status"], "ok");
    const auto end = requesting->next(tasksTopic(alice), "EndOfStream");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["totalEvents"], 0);

    PhoenixTestClient client;
    ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
    const auto reply = client.call(QStringLiteral("monitor"), "phx_join", json::array());
    EXPECT_EQ((*reply)["response"]["reason"], "payload must be a JSON object");
    EXPECT_TRUE(client.heartbeat());
}

TEST_F(DevServerTest, KeepsItsEventsAndTokensAcrossARestart) {
    const QString task = newUuid();
    {
        auto client = joinedClient(alice);
        pushTask(*client, alice, taskEvent(task, created("Durable")));
        pushTask(*client, alice, taskEvent(task, {{"taskCompleted", json::object()}}));
    }
    server.stop();
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    auto client = joinedClient(alice);
    EXPECT_EQ(pushTask(*client, alice, taskEvent(task, {{"taskUncompleted", json::object()}}))["response"]["success"]["sequenceId"], 3);
    const auto reply = client->call(tasksTopic(alice), "RequestTasksEvents",
                                    {{"tasks", json::array({{{"taskUuid", task.toStdString()}}})},
                                     {"extend", false}, {"useStream", true}, {"useBatches", true}});
    ASSERT_TRUE(reply);
    const auto batch = client->next(tasksTopic(alice), "Batch");
    ASSERT_TRUE(batch);
    EXPECT_EQ((*batch)["events"][0]["taskEvent"]["taskCreated"]["title"], "Durable");
    EXPECT_EQ((*batch)["events"].size(), 3u);
}

TEST_F(DevServerTest, KeepsRichTextVersionsRebasesOlderChangesAndRejectsWhatCannotApply) {
    const QString topic = QStringLiteral("delta-documents:") + alice.userId;
    const QString bobTopic = QStringLiteral("delta-documents:") + bob.userId;
    const QString task = newUuid();
    PhoenixTestClient writer;
    PhoenixTestClient reader;
    ASSERT_NO_FATAL_FAILURE(shareTaskBody(task, writer, reader));
    const auto update = [&](int version, const json& operations, const char* job) {
        return *writer.call(topic, "Update",
                            {{"uuid", task.toStdString()}, {"type", "TASK"}, {"version", version},
                             {"operations", operations}, {"jobUuid", job}});
    };
    EXPECT_EQ(update(0, json::array({{{"insert", {{"text", "Hello"}}}}}), "job-1")["status"], "ok");
    const auto seen = reader.next(bobTopic, "Update");
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["version"], 0);
    EXPECT_TRUE((*seen)["timestamp"].is_string());

    const json bold = json::array({{{"retain", {{"length", 5}, {"attributes", {{"bold", true}}}}}},
                                   {{"insert", {{"text", " world"}}}}});
    EXPECT_EQ(update(1, bold, "job-2")["status"], "ok");
    EXPECT_EQ(update(1, bold, "job-2")["response"], (json{{"reason", "already_processed"}}));

    // Made on version 1 at the place where version 1 inserted " world": rebased past it, the
    // stored change first, applied as version 2 and passed on with the rebased operations.
    const json older = update(1, json::array({{{"retain", {{"length", 5}}}}, {{"insert", {{"text", "!"}}}}}), "job-3");
    EXPECT_EQ(older["status"], "ok");
    std::optional<json> passedOn;
    while (!passedOn) {
        const auto next = reader.next(bobTopic, "Update");
        if (!next) break;
        if ((*next)["version"] == 2) passedOn = next;
    }
    ASSERT_TRUE(passedOn);
    EXPECT_EQ((*passedOn)["jobUuid"], "job-3");
    EXPECT_EQ((*passedOn)["operations"], kit::parseJson(R"([{"retain":{"length":11}},{"insert":{"text":"!"}}])"));

    const json ahead = update(9, json::array({{{"insert", {{"text", "late"}}}}}), "job-4");
    EXPECT_EQ(ahead["status"], "error");
    EXPECT_EQ(ahead["response"]["reason"], "version_conflict");
    EXPECT_EQ(ahead["response"]["version"], 3);
    EXPECT_EQ(ahead["response"]["contents"],
              kit::parseJson(R"([{"text":"Hello","attributes":{"bold":true}},{"text":" world!"}])"));

    const json tooLong = update(3, json::array({{{"delete", {{"length", 99}}}}}), "job-5");
    EXPECT_EQ(tooLong["response"]["reason"], "invalid_change");
    const json olderTooLong = update(1, json::array({{{"delete", {{"length", 99}}}}}), "job-6");
    EXPECT_EQ(olderTooLong["response"]["reason"], "invalid_change");

    const auto history = writer.call(topic, "RequestRangeHistory",
                                     {{"uuid", task.toStdString()}, {"from", 1}, {"to", 1}, {"type", "TASK"}});
    ASSERT_TRUE(history);
    ASSERT_EQ((*history)["response"]["updates"].size(), 1u);
    EXPECT_EQ((*history)["response"]["updates"][0]["jobUuid"], "job-2");

    const auto sync = reader.call(bobTopic, "StartSyncStream",
                                  {{"uuids", json::array({task.toStdString()})},
                                   {"timestamp", "2000-01-01T00:00:00.000Z"},
                                   {"useBatches", true}});
    ASSERT_TRUE(sync);
    const json ref = (*sync)["response"]["ref"];
    const auto batch = reader.next(bobTopic, "SyncUpdateBatch");
    ASSERT_TRUE(batch);
    EXPECT_EQ((*batch)["refId"], ref);
    EXPECT_EQ((*batch)["syncUpdates"].size(), 3u);
    const auto updatesEnd = reader.next(bobTopic, "EndOfStream");
    const auto readModelsEnd = reader.next(bobTopic, "EndOfStream");
    ASSERT_TRUE(updatesEnd && readModelsEnd);
    EXPECT_EQ(updatesEnd->dump(), (json{{"ref", ref}, {"count", 1}, {"type", "UPDATES"}}).dump());
    EXPECT_EQ(readModelsEnd->dump(), (json{{"ref", ref}, {"count", 0}, {"type", "READ_MODELS"}}).dump());
}

TEST_F(DevServerTest, ScriptedRichTextRepliesRefuseOrLoseTheReplyAndTheStateIsReadable) {
    const QString topic = QStringLiteral("delta-documents:") + alice.userId;
    const QString list = newUuid();
    PhoenixTestClient writer;
    PhoenixTestClient reader;
    ASSERT_TRUE(writer.open(server.socketUrl(alice.token)) && reader.open(server.socketUrl(alice.token)));
    ASSERT_EQ((*writer.join(topic))["status"], "ok");
    ASSERT_EQ((*reader.join(topic))["status"], "ok");
    const auto payload = [&](int version, const char* text, const char* job) {
        return json{{"uuid", list.toStdString()}, {"type", "LIST"}, {"version", version},
                    {"operations", json::array({{{"insert", {{"text", text}}}}})}, {"jobUuid", job}};
    };
    const auto update = [&](int version, const char* text, const char* job) { return writer.call(topic, "Update", payload(version, text, job)); };
    const auto state = [&] { return server.control(QStringLiteral("delta-state"), {{"uuid", list.toStdString()}, {"type", 0}}).json(); };
    EXPECT_EQ(state(), (json{{"version", 0}, {"contents", json::array()}}));
    ASSERT_EQ((*update(0, "a", "job-1"))["status"], "ok");

    // Refused with what the server holds; nothing stored.
    ASSERT_EQ(server.control(QStringLiteral("fault"), {{"action", "reject"}, {"event", "Update"}}).status, 200);
    const auto refused = update(1, "b", "job-2");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["status"], "error");
    EXPECT_EQ((*refused)["response"]["version"], 1);
    EXPECT_EQ((*refused)["response"]["contents"], kit::parseJson(R"([{"text":"a"}])"));
    EXPECT_FALSE((*refused)["response"]["errorId"].get<std::string>().empty());
    EXPECT_EQ(state()["version"], 1);

    // Stored and passed on, but the pusher hears nothing; its retry is already processed.
    ASSERT_EQ(server.control(QStringLiteral("fault"), {{"action", "apply-withhold"}, {"event", "Update"}}).status, 200);
    const std::string lost = writer.send(topic, "Update", payload(1, "c", "job-3"));
    std::optional<json> passedOn;
    while (!passedOn) {
        const auto next = reader.next(topic, "Update");
        if (!next) break;
        if ((*next)["jobUuid"] == "job-3") passedOn = next;
    }
    ASSERT_TRUE(passedOn);
    EXPECT_EQ((*passedOn)["version"], 1);
    ASSERT_TRUE(writer.heartbeat());  // answered after any reply to the lost push
    EXPECT_FALSE(writer.replyQueued(lost));
    EXPECT_EQ((*update(1, "c", "job-3"))["response"], (json{{"reason", "already_processed"}}));
    EXPECT_EQ(state(), (json{{"version", 2}, {"contents", kit::parseJson(R"([{"insert":"ca"}])")}}));
}

// A client that names no body in its start-up stream gets every body it may see whole; a body
// of a resource the server does not know goes to no one that way. Dropped messages, a live whole
// body and the refusals sent can be scripted and read.
TEST_F(DevServerTest, RichTextStreamsSendUnnamedBodiesWholeAndBroadcastsCanBeDroppedOrSentWhole) {
    const QString topic = QStringLiteral("delta-documents:") + alice.userId;
    const QString bobTopic = QStringLiteral("delta-documents:") + bob.userId;
    const QString task = newUuid();
    const QString unknown = newUuid();
    PhoenixTestClient writer;
    PhoenixTestClient reader;
    ASSERT_NO_FATAL_FAILURE(shareTaskBody(task, writer, reader));
    const auto update = [&](const QString& uuid, int version, const char* text) {
        return *writer.call(topic, "Update",
                            {{"uuid", uuid.toStdString()}, {"type", "TASK"}, {"version", version},
                             {"operations", json::array({{{"insert", {{"text", text}}}}})}});
    };
    ASSERT_EQ(update(task, 0, "Hello")["status"], "ok");
    ASSERT_EQ(update(unknown, 0, "Mine")["status"], "ok");
    ASSERT_TRUE(reader.next(bobTopic, "Update"));

    const auto stream = [&](PhoenixTestClient& client, const QString& on, const json& uuids) {
        const auto sync = client.call(on, "StartSyncStream", {{"uuids", uuids}, {"timestamp", "2000-01-01T00:00:00.000Z"}});
        EXPECT_TRUE(sync);
        return sync ? (*sync)["response"]["ref"] : json();
    };
    const json ref = stream(reader, bobTopic, json::array());
    const auto models = reader.next(bobTopic, "SyncReadModelBatch");
    ASSERT_TRUE(models);
    EXPECT_EQ((*models)["refId"], ref);
    ASSERT_EQ((*models)["readModels"].size(), 1u);
    EXPECT_EQ((*models)["readModels"][0]["uuid"], task.toStdString());
    EXPECT_EQ((*models)["readModels"][0]["type"], "TASK");
    EXPECT_EQ((*models)["readModels"][0]["version"], 1);
    EXPECT_EQ((*models)["readModels"][0]["operations"], kit::parseJson(R"([{"text":"Hello"}])"));
    EXPECT_EQ((*models)["readModels"][0]["ref"], ref);
    const auto updatesEnd = reader.next(bobTopic, "EndOfStream");
    const auto modelsEnd = reader.next(bobTopic, "EndOfStream");
    ASSERT_TRUE(updatesEnd && modelsEnd);
    EXPECT_EQ(updatesEnd->dump(), (json{{"ref", ref}, {"count", 0}, {"type", "UPDATES"}}).dump());
    EXPECT_EQ(modelsEnd->dump(), (json{{"ref", ref}, {"count", 1}, {"type", "READ_MODELS"}}).dump());
    // A named body comes as its changes, not whole.
    const json named = stream(writer, topic, json::array({task.toStdString()}));
    EXPECT_TRUE(writer.next(topic, "SyncUpdateBatch"));
    const auto namedUpdatesEnd = writer.next(topic, "EndOfStream");
    const auto namedModelsEnd = writer.next(topic, "EndOfStream");
    ASSERT_TRUE(namedUpdatesEnd && namedModelsEnd);
    EXPECT_EQ((*namedModelsEnd)["count"], 0) << namedModelsEnd->dump();

    // The next passed-on change to Bob is dropped; the one after it reaches him.
    ASSERT_EQ(server.control(QStringLiteral("drop-broadcasts"), {{"kind", "delta-documents"}, {"userId", bob.userId.toStdString()}}).status,
              200);
    ASSERT_EQ(update(task, 1, " world")["status"], "ok");
    ASSERT_EQ(update(task, 2, "!")["status"], "ok");
    const auto next = reader.next(bobTopic, "Update");
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["version"], 2);
    EXPECT_EQ(server.control(QStringLiteral("drop-broadcasts"), {{"kind", "nothing"}}).status, 400);

    const auto sendWhole = [&](const DevServerToken& to) {
        return server.control(QStringLiteral("delta-read-model"), {{"uuid", task.toStdString()}, {"type", 1}, {"userId", to.userId.toStdString()}})
            .json()["reached"];
    };
    EXPECT_EQ(sendWhole(bob), 1);
    const auto whole = reader.next(bobTopic, "ReadModel");
    ASSERT_TRUE(whole);
    EXPECT_EQ((*whole)["version"], 3);
    EXPECT_EQ((*whole)["operations"], kit::parseJson(R"([{"text":"! worldHello"}])"));
    const auto eve = server.mintToken(QStringLiteral("eve@example.com"));
    ASSERT_TRUE(eve);
    EXPECT_EQ(sendWhole(*eve), 0);

    const json refused = update(task, 9, "late");
    const json refusals = server.control(QStringLiteral("delta-refusals"), json::object()).json()["refusals"];
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], (json{{"errorId", refused["response"]["errorId"]}, {"uuid", task.toStdString()}, {"type", 1},
                                 {"reason", "version_conflict"}, {"version", 3}}));
}

// A list someone may see for the first time reaches his delta-documents topic whole, once, with
// its sublists: shared with him or with his team, put into a list he sees, or held by a team he
// joins. Nobody who could see it already hears it again, and a list without a body sends nothing.
// A task's notes reach a user who is given the task in the same way.
TEST_F(DevServerTest, AListShownToSomeoneForTheFirstTimeSendsHimItsBodyOnce) {
    const QString topic = QStringLiteral("delta-documents:") + alice.userId;
    const QString bobTopic = QStringLiteral("delta-documents:") + bob.userId;
    auto lists = joinedClient(alice, QStringLiteral("lists"));
    PhoenixTestClient writer;
    PhoenixTestClient reader;
    ASSERT_TRUE(writer.open(server.socketUrl(alice.token)) && reader.open(server.socketUrl(bob.token)));
    ASSERT_EQ((*writer.join(topic))["status"], "ok");
    ASSERT_EQ((*reader.join(bobTopic))["status"], "ok");
    const auto listWithBody = [&](const char* title, const char* text) {
        const QString list = newUuid();
        EXPECT_EQ(pushListEvent(*lists, alice, list, {{"created", {{"title", title}}}})["status"], "ok");
        if (text) {
            EXPECT_EQ((*writer.call(topic, "Update", {{"uuid", list.toStdString()}, {"type", "LIST"}, {"version", 0},
                                                      {"operations", json::array({{{"insert", {{"text", text}}}}})}}))["status"],
                      "ok");
        }
        return list;
    };
    const auto share = [&](const QString& list, const json& member) { EXPECT_EQ(pushListEvent(*lists, alice, list, member)["status"], "ok"); };
    const json withBob = {{"accessGranted", {{"userUuid", bob.userId.toStdString()}}}};
    // The whole bodies Bob has been sent since the last look, by list id: [version, operations].
    const auto bodiesSent = [&] {
        EXPECT_TRUE(reader.heartbeat());  // answered after whatever the pushes before sent him
        json sent = json::object();
        while (reader.hasQueued(bobTopic, "ReadModel")) {
            const auto model = reader.next(bobTopic, "ReadModel");
            EXPECT_FALSE(sent.contains((*model)["uuid"].get<std::string>())) << "sent twice: " << model->dump();
            sent[(*model)["uuid"].get<std::string>()] = json::array({(*model)["version"], (*model)["operations"]});
        }
        return sent;
    };
    const auto whole = [](const char* text) { return json::array({1, json::array({{{"text", text}}})}); };

    const QString l = listWithBody("L", "Body of L");
    const QString s = listWithBody("S", "Body of S");
    const QString bare = listWithBody("Bare", nullptr);
    share(l, {{"sublistAdded", {{"sublistUuid", s.toStdString()}}}});
    share(l, {{"sublistAdded", {{"sublistUuid", bare.toStdString()}}}});
    EXPECT_EQ(bodiesSent(), json::object()) << "Bob sees none of them yet";
    share(l, withBob);
    EXPECT_EQ(bodiesSent(), (json{{l.toStdString(), whole("Body of L")}, {s.toStdString(), whole("Body of S")}}));
    EXPECT_TRUE(writer.heartbeat());
    EXPECT_FALSE(writer.hasQueued(topic, "ReadModel")) << "Alice could see them all along";
    share(l, withBob);
    share(l, {{"titleChanged", {{"title", "L again"}}}});
    EXPECT_EQ(bodiesSent(), json::object()) << "Bob holds them already";

    // A sublist put into the shared list, and a list shared with Bob's team.
    const QString t = listWithBody("T", "Body of T");
    share(t, {{"sublistAdded", {{"sublistUuid", bare.toStdString()}}}});
    share(l, {{"sublistAdded", {{"sublistUuid", t.toStdString()}}}});
    EXPECT_EQ(bodiesSent(), (json{{t.toStdString(), whole("Body of T")}}));
    auto teams = joinedClient(alice, QStringLiteral("teams"));
    const auto teamEvent = [&](const QString& team, const json& member) {
        json event{{"uuid", team.toStdString()}, {"ulid", newUlid()}};
        for (const auto& [name, value] : member.items()) event[name] = value;
        EXPECT_EQ((*teams->call(QStringLiteral("teams:") + alice.userId, "Event", event))["status"], "ok");
    };
    const QString team = newUuid();
    teamEvent(team, {{"created", {{"name", "Crew"}, {"memberUuids", json::array({bob.userId.toStdString()})}}}});
    const QString forTeam = listWithBody("For the team", "Body for the team");
    share(forTeam, {{"teamAccessGranted", {{"teamUuid", team.toStdString()}}}});
    EXPECT_EQ(bodiesSent(), (json{{forTeam.toStdString(), whole("Body for the team")}}));
    // A team Bob joins when it holds a list already, and that list's sublist.
    const QString later = newUuid();
    teamEvent(later, {{"created", {{"name", "Later"}}}});
    const QString ofLater = listWithBody("Of the later team", "Body of the later team");
    const QString inLater = listWithBody("In it", "Body in it");
    share(ofLater, {{"sublistAdded", {{"sublistUuid", inLater.toStdString()}}}});
    share(ofLater, {{"teamAccessGranted", {{"teamUuid", later.toStdString()}}}});
    EXPECT_EQ(bodiesSent(), json::object());
    teamEvent(later, {{"memberInvited", {{"accountUuid", bob.userId.toStdString()}}}});
    EXPECT_EQ(bodiesSent(), (json{{ofLater.toStdString(), whole("Body of the later team")}, {inLater.toStdString(), whole("Body in it")}}));
    share(bare, withBob);
    EXPECT_EQ(bodiesSent(), json::object()) << "a list without a body";

    // A task's notes come the same way: the task shared with Bob, or put into a list he sees.
    auto tasks = joinedClient(alice);
    const auto taskWithNotes = [&](const char* title, const char* text) {
        const QString task = newUuid();
        EXPECT_EQ(pushTask(*tasks, alice, taskEvent(task, created(title)))["status"], "ok");
        EXPECT_EQ((*writer.call(topic, "Update", {{"uuid", task.toStdString()}, {"type", "TASK"}, {"version", 0},
                                                  {"operations", json::array({{{"insert", {{"text", text}}}}})}}))["status"],
                  "ok");
        return task;
    };
    const QString notes = taskWithNotes("Shared", "Notes of the task");
    EXPECT_EQ(bodiesSent(), json::object()) << "Bob does not see the task yet";
    EXPECT_EQ(pushTask(*tasks, alice, taskEvent(notes, {{"taskAccessGranted", {{"userUuid", bob.userId.toStdString()}}}}))["status"], "ok");
    EXPECT_EQ(bodiesSent(), (json{{notes.toStdString(), whole("Notes of the task")}}));
    const QString held = taskWithNotes("In the list", "Notes in the list");
    share(l, {{"subtaskAdded", {{"subtaskUuid", held.toStdString()}}}});
    EXPECT_EQ(bodiesSent(), (json{{held.toStdString(), whole("Notes in the list")}}));
}

// REST ------------------------------------------------------------------------------------

TEST_F(DevServerTest, ChecksTheClientHeadersAndTheBearer) {
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Case {
        Headers headers;
        int status;
    };
    const Case cases[] = {
        {DevServerProcess::clientHeaders(alice.token), 200},
        {DevServerProcess::clientHeaders(), 401},
        {DevServerProcess::clientHeaders(QStringLiteral("forged.token")), 401},
        {Headers{{"X-Custom-Bearer", "Bearer " + alice.token.toLatin1()}, {"X-Custom-Release-Version", "1+1"}}, 400},
        {Headers{{"accept", "application/json"}, {"X-Custom-Bearer", "Bearer " + alice.token.toLatin1()}}, 400},
    };
    for (const auto& c : cases) EXPECT_EQ(server.request("GET", QStringLiteral("/account"), c.headers).status, c.status);
    const auto account = server.request("GET", QStringLiteral("/account"), DevServerProcess::clientHeaders(alice.token));
    EXPECT_EQ(account.json(), (json{{"uuid", alice.userId.toStdString()}}));
    EXPECT_EQ(server.request("GET", QStringLiteral("/no/such/endpoint"), DevServerProcess::clientHeaders()).status, 404);
}

TEST_F(DevServerTest, RecordsTheCallsItReceivesWithoutTheirTokens) {
    server.request("GET", QStringLiteral("/accounts/search?email=a%2Bb%40example.com&x=1"), DevServerProcess::clientHeaders(alice.token));
    server.request("POST", QStringLiteral("/analytics/track"), DevServerProcess::clientHeaders(QStringLiteral("forged.token")),
                   R"({"anonymous_id":"a","event":"E"})");
    const auto recorded = server.control(QStringLiteral("requests"), {{"clear", true}}).json()["requests"];
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0]["path"], "/accounts/search");
    EXPECT_EQ(recorded[0]["query"], (json::array({json::array({"email", "a+b@example.com"}), json::array({"x", "1"})})));
    EXPECT_EQ(recorded[0]["bearer_user"], alice.userId.toStdString());
    EXPECT_EQ(recorded[1]["method"], "POST");
    EXPECT_EQ(recorded[1]["body"], (json{{"anonymous_id", "a"}, {"event", "E"}}));
    EXPECT_TRUE(recorded[1]["bearer_user"].is_null());
    for (const auto& call : recorded) {
        EXPECT_EQ(call.dump().find(alice.token.toStdString()), std::string::npos);
        EXPECT_NE(std::find(call["headers"].begin(), call["headers"].end(), json::array({"x-custom-bearer", "Bearer <redacted>"})),
                  call["headers"].end());
    }
    EXPECT_TRUE(server.control(QStringLiteral("requests")).json()["requests"].empty());
}

TEST_F(DevServerTest, KeepsItsRecordOfCallsSmallAndRefusesDeeplyNestedJson) {
    const auto headers = DevServerProcess::clientHeaders(alice.token);
    // Nesting far past any real body: refused where it is parsed, recorded as text.
    const QByteArray deep = QByteArray(50000, '[') + QByteArray(50000, ']');
    EXPECT_EQ(server.request("POST", QStringLiteral("/analytics/track"), headers, deep).status, 400);
    EXPECT_EQ(server.request("POST", QStringLiteral("/_control/requests"), {{"X-Control-Key", server.controlKey()}}, deep).status, 400);
    auto recorded = server.control(QStringLiteral("requests"), {{"clear", true}});
    ASSERT_EQ(recorded.status, 200);
    const json deepCalls = recorded.json()["requests"];
    ASSERT_EQ(deepCalls.size(), 1u);
    const json deepBody = deepCalls[0]["body"];
    EXPECT_EQ(deepBody["truncated"], true);
    EXPECT_EQ(deepBody["size"], deep.size());
    EXPECT_EQ(deepBody["start"], std::string(4096, '['));

    // Large bodies are recorded by their start, and the record as a whole stays bounded.
    const QByteArray large = R"({"anonymous_id":")" + QByteArray(1024 * 1024, 'a') + R"(","event":"E"})";
    for (int i = 0; i < 20; ++i) server.request("POST", QStringLiteral("/analytics/track"), headers, large);
    server.request("POST", QStringLiteral("/analytics/track"), headers, R"({"anonymous_id":"a","event":"Small"})");
    recorded = server.control(QStringLiteral("requests"));
    ASSERT_EQ(recorded.status, 200);
    const auto calls = recorded.json()["requests"];
    ASSERT_EQ(calls.size(), 21u);
    EXPECT_EQ(calls[0]["body"]["size"], large.size());
    EXPECT_EQ(calls[20]["body"], (json{{"anonymous_id", "a"}, {"event", "Small"}}));
    EXPECT_LT(recorded.body.size(), 21 * 8 * 1024);
}

TEST_F(DevServerTest, AnswersScriptedRestStatusesForAPath) {
    const auto headers = DevServerProcess::clientHeaders(alice.token);
    ASSERT_EQ(server.control(QStringLiteral("rest-fault"), {{"path", "/account"}, {"method", "GET"}, {"status", 403}, {"count", 2}}).status,
              200);
    EXPECT_EQ(server.request("POST", QStringLiteral("/account"), headers, "{}").status, 409);  // another method: real answer
    EXPECT_EQ(server.request("GET", QStringLiteral("/account"), headers).status, 403);
    EXPECT_EQ(server.request("GET", QStringLiteral("/account"), headers).status, 403);
    EXPECT_EQ(server.request("GET", QStringLiteral("/account"), headers).status, 200);
    EXPECT_EQ(server.control(QStringLiteral("rest-fault"), {{"path", "account"}}).status, 400);
    server.control(QStringLiteral("rest-fault"), {{"path", "/account"}, {"status", 200}, {"body", "not json"}});
    const auto scripted = server.request("GET", QStringLiteral("/account"), headers);
    EXPECT_EQ(scripted.status, 200);
    EXPECT_EQ(scripted.body, "not json");
    server.control(QStringLiteral("rest-fault"), {{"path", "/account"}, {"status", 500}});
    server.control(QStringLiteral("reset"));
    EXPECT_EQ(server.request("GET", QStringLiteral("/account"), headers).status, 200);
}

// The remote configuration serves what the control set, as texts; bad values are refused.
TEST_F(DevServerTest, ServesTheRemoteConfigurationTheControlSets) {
    const auto headers = DevServerProcess::clientHeaders();
    EXPECT_EQ(server.request("GET", QStringLiteral("/remote-config"), headers).json(), (json{{"entries", json::object()}}));
    ASSERT_EQ(server.control(QStringLiteral("remote-config"), {{"entries", {{"a", true}, {"b", "false"}}}}).status, 200);
    EXPECT_EQ(server.request("GET", QStringLiteral("/remote-config"), headers).json(), (json{{"entries", {{"a", "true"}, {"b", "false"}}}}));
    EXPECT_EQ(server.control(QStringLiteral("remote-config"), {{"entries", {{"a", 1}}}}).status, 400);
    EXPECT_EQ(server.control(QStringLiteral("remote-config"), {{"entries", "a"}}).status, 400);
    server.control(QStringLiteral("rest-fault"), {{"path", "/remote-config"}, {"status", 500}});
    EXPECT_EQ(server.request("GET", QStringLiteral("/remote-config"), headers).status, 500);
    EXPECT_EQ(server.request("GET", QStringLiteral("/remote-config"), headers).json()["entries"]["a"], "true");
}

// The integrations and AI/voice APIs answer at the root and below their default roots, and the
// one stand-in integration keeps its setting and its connection per user.
TEST_F(DevServerTest, ServesTheIntegrationsAndAiApisBelowTheirRoots) {
    const auto headers = DevServerProcess::clientHeaders(alice.token);
    EXPECT_EQ(server.request("GET", QStringLiteral("/zynpowers/settings/v1"), headers).json(),
              server.request("GET", QStringLiteral("/settings/v1"), headers).json());
    EXPECT_EQ(server.request("GET", QStringLiteral("/zynpowers/account"), headers).status, 404);

    const auto list = server.request("GET", QStringLiteral("/integrations/internal/integrations?active_flags=a,b"), headers).json();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["connected_accounts"], 1);
    const QUrl details(QString::fromStdString(list[0]["integration_url"].get<std::string>()));
    EXPECT_EQ(details.path(), QStringLiteral("/integrations/internal/integrations/standin-notes"));
    const auto body = server.request("GET", details.path(), headers).json();
    EXPECT_EQ(body["settings_groups"][0]["settings"][0]["control"]["value"], "off");
    const QUrl settings(QString::fromStdString(body["settings_url"].get<std::string>()));
    EXPECT_EQ(server.request("POST", settings.path(), headers, R"({"key":"two_way","value":"on"})").json(),
              (json{{"key", "two_way"}, {"value", "on"}}));
    EXPECT_EQ(server.request("POST", settings.path(), headers, R"({"key":"other","value":"on"})").status, 422);
    EXPECT_EQ(server.request("GET", details.path(), headers).json()["settings_groups"][0]["settings"][0]["control"]["value"], "on");
    // Bob's state is his own.
    EXPECT_EQ(server.request("GET", details.path(), DevServerProcess::clientHeaders(bob.token)).json()["settings_groups"][0]["settings"][0]["control"]["value"],
              "off");

    const QUrl disconnect(QString::fromStdString(body["connected"]["accounts"][0]["action"]["url"].get<std::string>()));
    EXPECT_EQ(body["connected"]["accounts"][0]["action"]["method"], "DELETE");
    EXPECT_EQ(server.request("DELETE", disconnect.path(), headers).status, 204);
    EXPECT_EQ(server.request("DELETE", disconnect.path(), headers).status, 404);
    EXPECT_TRUE(server.request("GET", details.path(), headers).json()["connected"]["accounts"].empty());
    EXPECT_EQ(server.request("GET", QStringLiteral("/internal/integrations"), headers).json()[0]["connected_accounts"], 0);
    const QUrl connect(QString::fromStdString(body["connect_url"].get<std::string>()));
    EXPECT_EQ(server.request("POST", connect.path(), headers).status, 201);
    EXPECT_EQ(server.request("GET", QStringLiteral("/internal/integrations/none"), headers).status, 404);
    EXPECT_EQ(server.request("GET", details.path(), DevServerProcess::clientHeaders()).status, 401);
}

TEST_F(DevServerTest, KnowsSourceAppsByIdAndBundleId) {
    const auto headers = DevServerProcess::clientHeaders();
    const auto all = server.request("GET", QStringLiteral("/source_apps?expand=true"), headers).json();
    ASSERT_EQ(all.size(), 2u);
    const auto byBundle = server.request("GET", QStringLiteral("/source_apps/com.apple.mail"), headers);
    EXPECT_EQ(byBundle.status, 200);
    EXPECT_EQ(byBundle.json(), all[0]);
    EXPECT_EQ(server.request("GET", QStringLiteral("/source_apps/") + QString::fromStdString(all[1]["uuid"].get<std::string>()), headers).json(),
              all[1]);
    EXPECT_EQ(server.request("GET", QStringLiteral("/source_apps/org.example.none"), headers).status, 404);
}

TEST_F(DevServerTest, AnAllowListRefusesOtherAddressesUntilItIsLifted) {
    const auto headers = DevServerProcess::clientHeaders();
    const auto send = [&](const char* email) {
        return server.request("POST", QStringLiteral("/send-sign-in-email"), headers, QByteArray(R"({"email":")") + email + "\"}").status;
    };
    server.control(QStringLiteral("allow-list"), {{"emails", json::array({"New@Example.com"})}});
    EXPECT_EQ(send("stranger@example.com"), 403);
    EXPECT_EQ(send("new@example.com"), 200);
    server.control(QStringLiteral("allow-list"), {{"emails", nullptr}});
    EXPECT_EQ(send("stranger@example.com"), 200);
    const QDir outbox(QDir(server.dataDir()).filePath(QStringLiteral("outbox")));
    EXPECT_EQ(outbox.entryList(QDir::Files).size(), 2);
}

TEST_F(DevServerTest, AMailedLinkOpensTheAppAndRefusalsCarryTheServicesCodes) {
    const auto headers = DevServerProcess::clientHeaders();
    const auto mailedLink = [&](const char* email) {
        EXPECT_EQ(server.request("POST", QStringLiteral("/send-sign-in-email"), headers, QByteArray(R"({"email":")") + email + "\"}").status,
                  200);
        const QDir outbox(QDir(server.dataDir()).filePath(QStringLiteral("outbox")));
        QFile mail(outbox.filePath(outbox.entryList(QDir::Files, QDir::Name).back()));
        EXPECT_TRUE(mail.open(QIODevice::ReadOnly));
        return QUrl(QRegularExpression(QStringLiteral("(http\\S+)")).match(QString::fromUtf8(mail.readAll())).captured(1));
    };
    const QUrl link = mailedLink("ann@example.com");
    const QUrlQuery query(link);
    const QString code = query.queryItemValue(QStringLiteral("oobCode"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("mode")), "signIn");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code")), code);

    // A browser's click, without the API's headers: the app's own link, carrying no address.
    const auto opened = server.request("GET", link.path(QUrl::FullyEncoded) + u'?' + link.query(QUrl::FullyEncoded));
    EXPECT_EQ(opened.status, 302);
    EXPECT_EQ(opened.header("location"), "quillane://sign-in?mode=signIn&oobCode=" + code.toLatin1());

    const auto redeem = [&](const char* email, const QString& withCode) {
        return server.request("POST", QStringLiteral("/sign-in/email-link"), headers,
                              QByteArray(R"({"email":")") + email + R"(","code":")" + withCode.toLatin1() + "\"}");
    };
    struct Case {
        const char* email;
        QString code;
        const char* refusal;  // nullptr: signed in
    };
    server.control(QStringLiteral("disable-user"), {{"email", "Off@Example.com"}});
    const QString offCode = QUrlQuery(mailedLink("off@example.com")).queryItemValue(QStringLiteral("oobCode"));
    const Case cases[] = {
        {"bob@example.com", code, "invalid-email"},  // made for another address; still valid after
        {"ann@example.com", QStringLiteral("unknown"), "invalid-action-code"},
        {"off@example.com", offCode, "user-disabled"},
        {"ann@example.com", code, nullptr},
        {"ann@example.com", code, "invalid-action-code"},  // used
    };
    for (const auto& c : cases) {
        const auto answer = redeem(c.email, c.code);
        if (!c.refusal) {
            EXPECT_EQ(answer.status, 200) << c.email;
            continue;
        }
        EXPECT_EQ(answer.status, 400) << c.email << " " << c.refusal;
        EXPECT_EQ(answer.json(), (json{{"code", c.refusal}})) << c.email;
    }

    // The path a new account is sent to comes from the control.
    const auto minted = server.mintUnregisteredToken(QStringLiteral("redirected@example.com"));
    ASSERT_TRUE(minted);
    server.control(QStringLiteral("account-redirect"), {{"path", "/welcome"}});
    const auto created = server.request("POST", QStringLiteral("/account"), DevServerProcess::clientHeaders(minted->token), R"({"first_name":"R"})");
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.json()["redirect_user_to"], "/welcome");
    EXPECT_EQ(server.request("GET", QStringLiteral("/website/privacy-policy")).status, 200);
}

TEST_F(DevServerTest, SignsInThroughTheOutbox) {
    const auto headers = DevServerProcess::clientHeaders();
    const auto sent = server.request("POST", QStringLiteral("/send-sign-in-email"), headers,
                                     R"({"api_key":"k","continue_url":"http://app.invalid","email":"Dora@Example.com","environment":"macOS"})");
    ASSERT_EQ(sent.status, 200);
    EXPECT_EQ(sent.json(), (json{{"email", "dora@example.com"}}));
    EXPECT_EQ(server.request("POST", QStringLiteral("/send-sign-in-email"), headers, R"({"email":"nope"})").status, 422);

    const QDir outbox(QDir(server.dataDir()).filePath(QStringLiteral("outbox")));
    const QStringList mails = outbox.entryList(QDir::Files);
    ASSERT_EQ(mails.size(), 1);
    QFile mail(outbox.filePath(mails.front()));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const auto code = QRegularExpression(QStringLiteral("code=([A-Za-z0-9_-]+)")).match(QString::fromUtf8(mail.readAll()));
    ASSERT_TRUE(code.hasMatch());

    const QByteArray redeem = R"({"email":"dora@example.com","code":")" + code.captured(1).toLatin1() + "\"}";
    const auto signedIn = server.request("POST", QStringLiteral("/sign-in/email-link"), headers, redeem);
    ASSERT_EQ(signedIn.status, 200);
    const QString token = QString::fromStdString(signedIn.json()["token"].get<std::string>());
    const auto again = server.request("POST", QStringLiteral("/sign-in/email-link"), headers, redeem);
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.json(), (json{{"code", "invalid-action-code"}}));

    // A new identity has no account until it creates one.
    EXPECT_EQ(server.request("GET", QStringLiteral("/account"), DevServerProcess::clientHeaders(token)).status, 404);
    const auto createdAccount = server.request("POST", QStringLiteral("/account"), DevServerProcess::clientHeaders(token),
                                               R"({"first_name":"Dora","last_name":null,"platform":"macOS"})");
    EXPECT_EQ(createdAccount.status, 201) << createdAccount.body.toStdString();
    EXPECT_EQ(server.request("GET", QStringLiteral("/account"), DevServerProcess::clientHeaders(token)).status, 200);
    PhoenixTestClient socket;
    EXPECT_TRUE(socket.open(server.socketUrl(token)));
    const auto refreshed = server.request("POST", QStringLiteral("/sign-in/refresh"), DevServerProcess::clientHeaders(token));
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(refreshed.json()["userId"], createdAccount.json()["uuid"]);
}

TEST_F(DevServerTest, SignsInWithAPasswordKeptOnlyAsASaltedHash) {
    const auto headers = DevServerProcess::clientHeaders();
    const QByteArray pair = R"({"email":"Pat@Example.com","password":"correct horse"})";
    const auto code = [](const devserver::testing::HttpResult& response) { return response.json()["code"]; };

    const auto unknown = server.request("POST", QStringLiteral("/sign-in/password"), headers, pair);
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(code(unknown), "user-not-found");
    const auto created = server.request("POST", QStringLiteral("/sign-in/users"), headers, pair);
    ASSERT_EQ(created.status, 200);
    EXPECT_TRUE(created.json()["token"].is_string());
    EXPECT_EQ(code(server.request("POST", QStringLiteral("/sign-in/users"), headers, pair)), "email-already-in-use");
    EXPECT_EQ(code(server.request("POST", QStringLiteral("/sign-in/users"), headers,
                                  R"({"email":"short@example.com","password":"123"})")), "weak-password");

    const auto wrong = server.request("POST", QStringLiteral("/sign-in/password"), headers,
                                      R"({"email":"pat@example.com","password":"wrong"})");
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(code(wrong), "wrong-password");
    const auto signedIn = server.request("POST", QStringLiteral("/sign-in/password"), headers, pair);
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_EQ(signedIn.json()["userId"], created.json()["userId"]);

    // The store keeps no password text.
    QFile store(QDir(server.dataDir()).filePath(QStringLiteral("devserver.sqlite")));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_FALSE(store.readAll().contains("correct horse"));

    const QString token = QString::fromStdString(signedIn.json()["token"].get<std::string>());
    EXPECT_EQ(server.request("DELETE", QStringLiteral("/sign-in/users"), DevServerProcess::clientHeaders(token)).status, 200);
    EXPECT_EQ(code(server.request("POST", QStringLiteral("/sign-in/password"), headers, pair)), "user-not-found");
}

TEST_F(DevServerTest, AnswersFaviconsFromItsTable) {
    const auto headers = DevServerProcess::clientHeaders();
    EXPECT_EQ(server.request("GET", QStringLiteral("/fav-icon/example.com"), headers).status, 404);
    ASSERT_EQ(server.control(QStringLiteral("favicon"), {{"domain", "example.com"}, {"url", "https://example.com/f.ico"}}).status, 200);
    const auto found = server.request("GET", QStringLiteral("/fav-icon/example.com"), headers);
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.json(), (json{{"url", "https://example.com/f.ico"}}));
    EXPECT_EQ(server.request("GET", QStringLiteral("/fav-icon/not_a_domain!"), headers).status, 400);
    EXPECT_EQ(server.request("GET", QStringLiteral("/fav-icon/github.com"), headers).json(),
              (json{{"url", "https://github.com/favicon.ico"}}));
}

TEST_F(DevServerTest, JoiningByShareLinkSendsBothDirectories) {
    // Alice's list with a share link; Bob, who shares nothing with her yet, joins it by its token.
    PhoenixTestClient aliceClient, bobClient;
    ASSERT_TRUE(aliceClient.open(server.socketUrl(alice.token)));
    ASSERT_TRUE(bobClient.open(server.socketUrl(bob.token)));
    const QString aliceLists = QStringLiteral("lists:") + alice.userId, bobLists = QStringLiteral("lists:") + bob.userId;
    const QString aliceDirectory = QStringLiteral("collaborators:") + alice.userId;
    const QString bobDirectory = QStringLiteral("collaborators:") + bob.userId;
    for (auto [client, topic] : {std::pair{&aliceClient, aliceLists}, std::pair{&bobClient, bobLists}}) {
        const auto joined = client->join(topic);
        ASSERT_TRUE(joined && (*joined)["status"] == "ok");
    }
    ASSERT_TRUE(aliceClient.join(aliceDirectory, {{"timestamp", nullptr}}));
    ASSERT_TRUE(bobClient.join(bobDirectory, {{"timestamp", nullptr}}));
    const QString list = newUuid();
    for (const json& member : {json{{"created", {{"title", "Trip"}}}}, json{{"shareLinkEnabled", {{"token", "k"}}}}}) {
        const auto reply = aliceClient.call(aliceLists, "Event", taskEvent(list, member));
        ASSERT_TRUE(reply && (*reply)["status"] == "ok") << (reply ? reply->dump() : "no reply");
    }
    const auto joined = bobClient.call(bobLists, "Event", taskEvent(list, {{"tokenAccessGranted", {{"token", "k"}}}}));
    ASSERT_TRUE(joined && (*joined)["status"] == "ok") << (joined ? joined->dump() : "no reply");

    // Each now has the other in their directory, sent as "Updates" (Alice heard hers, without
    // Bob, when she created the list).
    const auto hears = [](PhoenixTestClient& client, const QString& topic, const QString& other) {
        while (const auto updates = client.next(topic, "Updates"))
            if (updates->dump().find(other.toStdString()) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(hears(bobClient, bobDirectory, alice.userId));
    EXPECT_TRUE(hears(aliceClient, aliceDirectory, bob.userId));
}

TEST_F(DevServerTest, GivesShortLinksOnlyForTasksTheUserMaySee) {
    auto client = joinedClient(alice);
    const QString task = newUuid();
    pushTask(*client, alice, taskEvent(task, created("Print me")));
    const QString path = QStringLiteral("/short-link/tasks/") + task;
    const auto own = server.request("GET", path, DevServerProcess::clientHeaders(alice.token));
    EXPECT_EQ(own.status, 200);
    EXPECT_TRUE(own.json()["url"].is_string());
    EXPECT_EQ(server.request("GET", path, DevServerProcess::clientHeaders(bob.token)).status, 404);
}

TEST_F(DevServerTest, ServesPredefinedImagesAndMeetings) {
    const auto images = server.request("GET", QStringLiteral("/predefined-images"), DevServerProcess::clientHeaders());
    ASSERT_EQ(images.status, 200);
    ASSERT_FALSE(images.json().empty());
    const QUrl url(QString::fromStdString(images.json()[0]["url"].get<std::string>()));
    const auto file = server.request("GET", url.path());
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body.size(), images.json()[0]["size"].get<int>());

    auto headers = DevServerProcess::clientHeaders(alice.token);
    EXPECT_EQ(server.request("POST", QStringLiteral("/meetings/v1"), headers, "{}").status, 400);
    headers.append(qMakePair(QByteArray("Accept-Language"), QByteArray("en")));
    headers.append(qMakePair(QByteArray("UTC-Offset"), QByteArray("-300")));
    const auto meeting = server.request("POST", QStringLiteral("/meetings/v1"), headers,
                                        R"({"name":null,"microphone_audio":{"channels":1,"sample_rate":16000},"system_audio":{"channels":1,"sample_rate":16000}})");
    ASSERT_EQ(meeting.status, 201);
    const QString end = QStringLiteral("/meetings/v1/%1/end").arg(QString::fromStdString(meeting.json()["meeting_uuid"].get<std::string>()));
    EXPECT_EQ(server.request("PUT", end, DevServerProcess::clientHeaders(bob.token)).status, 404);
    EXPECT_EQ(server.request("PUT", end, DevServerProcess::clientHeaders(alice.token)).status, 200);
    EXPECT_EQ(server.request("PUT", end, DevServerProcess::clientHeaders(alice.token)).status, 404);
}

// A chosen cover photo reaches the clients as realtime events, as the REST answer is not read:
// a cover-image attachment of the chooser's with the photo's address, and the list's or team's
// cover event naming it, sent to everyone who sees the list, the chooser's own sockets too.
TEST_F(DevServerTest, AChosenCoverIsStoredAsEventsAndSentToEveryoneWhoSeesTheList) {
    SocketUser aliceSide{alice, {}}, bobSide{bob, {}};
    joinAll({&aliceSide, &bobSide}, {"lists", "teams", "attachments"});
    const auto carol = server.mintToken(QStringLiteral("carol@example.com"));
    ASSERT_TRUE(carol);
    const QString list = newUuid();
    ASSERT_EQ(pushAs(aliceSide, "lists", list, {{"created", {{"title", "Trip"}}}})["status"], "ok");
    ASSERT_EQ(pushAs(aliceSide, "lists", list, {{"accessGranted", {{"userUuid", bob.userId.toStdString()}}}})["status"], "ok");
    ASSERT_TRUE(bobSide.client.next(QStringLiteral("lists:") + bob.userId, "Event"));  // the grant
    const auto choose = [&](const QString& resource, const DevServerToken& user, const QByteArray& body) {
        return server.request("PUT", resource, DevServerProcess::clientHeaders(user.token), body);
    };
    const QString path = QStringLiteral("/lists/unsplash-cover-image/") + list;

    // Refusals store nothing: the cover below is the list's third event.
    const struct {
        QString path;
        const DevServerToken* user;
        QByteArray body;
        int status;
    } refused[] = {
        {path, &alice, R"({"photo_id":"nope"})", 404},
        {path, &alice, R"({"photo":"photo005"})", 422},
        {path, &*carol, R"({"photo_id":"photo005"})", 404},
        {QStringLiteral("/lists/unsplash-cover-image/") + newUuid(), &alice, R"({"photo_id":"photo005"})", 404},
    };
    for (const auto& c : refused) EXPECT_EQ(choose(c.path, *c.user, c.body).status, c.status) << c.body.toStdString();

    const auto answer = choose(path, bob, R"({"photo_id":"photo005"})");
    ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
    const std::string url = (server.baseUrl() + QStringLiteral("/unsplash/photos/photo005")).toStdString();
    const json reply = answer.json();
    EXPECT_EQ(reply["coverImageChanged"]["url"], url);
    EXPECT_EQ(reply["sequenceId"], 3);
    EXPECT_EQ(reply["actorUuid"], bob.userId.toStdString());
    const std::string attachment = reply["coverImageChanged"]["coverImageUuid"].get<std::string>();
    for (SocketUser* side : {&aliceSide, &bobSide}) {
        const auto event = side->client.next(QStringLiteral("lists:") + side->token.userId, "Event");
        ASSERT_TRUE(event) << side->token.userId.toStdString();
        EXPECT_EQ((*event)["uuid"], list.toStdString());
        EXPECT_EQ((*event)["sequenceId"], 3);
        EXPECT_EQ((*event)["actorUuid"], bob.userId.toStdString());
        EXPECT_EQ((*event)["coverImageChanged"], (json{{"attachmentUuid", attachment}, {"url", url}}));
    }
    // The attachment is the chooser's, seen by everyone who sees the list; its address serves
    // the photo.
    for (SocketUser* side : {&aliceSide, &bobSide}) {
        const auto created = side->client.next(QStringLiteral("attachments:") + side->token.userId, "Event");
        ASSERT_TRUE(created) << side->token.userId.toStdString();
        EXPECT_EQ((*created)["uuid"], attachment);
        EXPECT_EQ((*created)["actorUuid"], bob.userId.toStdString());
        EXPECT_EQ((*created)["created"]["url"], url);
        EXPECT_EQ((*created)["created"]["coverImage"], true);
        const auto photo = server.request("GET", QUrl(QString::fromStdString(url)).path());
        EXPECT_EQ(photo.status, 200);
        EXPECT_EQ(photo.body.size(), (*created)["created"]["size"].get<int>());
    }
    // Someone the list is not shared with does not get it.
    {
        auto carolAttachments = joinedClient(*carol, QStringLiteral("attachments"));
        const auto stream = carolAttachments->call(QStringLiteral("attachments:") + carol->userId, "RequestAttachmentsEvents",
                                                   json{{"attachments", json::array({{{"attachmentUuid", attachment}}})}});
        ASSERT_TRUE(stream);
        const auto denied = carolAttachments->next(QStringLiteral("attachments:") + carol->userId, "AccessDenied");
        ASSERT_TRUE(denied);
        EXPECT_EQ((*denied)["uuids"], json::array({attachment}));
    }

    // A team's cover event names the attachment alone, which its members see; the answer
    // carries its "photoUrl".
    const QString team = newUuid();
    ASSERT_EQ(pushAs(aliceSide, "teams", team, {{"created", {{"name", "Crew"}, {"memberUuids", json::array({bob.userId.toStdString()})}}}})["status"],
              "ok");
    const auto teamAnswer = choose(QStringLiteral("/teams/unsplash-cover-image/") + team, alice, R"({"photo_id":"photo006"})");
    ASSERT_EQ(teamAnswer.status, 201) << teamAnswer.body.toStdString();
    const json teamChange = teamAnswer.json()["coverImageChanged"];
    EXPECT_EQ(teamChange["photoUrl"], (server.baseUrl() + QStringLiteral("/unsplash/photos/photo006")).toStdString());
    const auto teamEvent = aliceSide.client.next(QStringLiteral("teams:") + alice.userId, "Event");
    ASSERT_TRUE(teamEvent);
    EXPECT_EQ((*teamEvent)["coverImageChanged"], (json{{"coverImageUuid", teamChange["coverImageUuid"]}}));
    const auto teamCover = bobSide.client.next(QStringLiteral("attachments:") + bob.userId, "Event");
    ASSERT_TRUE(teamCover) << "a member sees the team's cover";
    EXPECT_EQ((*teamCover)["uuid"], teamChange["coverImageUuid"]);
    EXPECT_EQ(choose(QStringLiteral("/teams/unsplash-cover-image/") + team, *carol, R"({"photo_id":"photo006"})").status, 404);
}

TEST_F(DevServerTest, RefusesControlCommandsWithoutTheKey) {
    EXPECT_EQ(server.request("POST", QStringLiteral("/_control/reset"), {}, "{}").status, 403);
    EXPECT_EQ(server.request("POST", QStringLiteral("/_control/reset"), {{"X-Control-Key", "guess"}}, "{}").status, 403);
    EXPECT_EQ(server.control(QStringLiteral("reset")).status, 200);
    EXPECT_EQ(server.control(QStringLiteral("no-such-command")).status, 404);
}

// With the "snapshots" control on, the account and every live team travel as one folded
// "StreamSnapshot" each; a deleted team still travels as its events, and with the control off
// everything is events again.
TEST_F(DevServerTest, AnswersAccountAndTeamRequestsWithFoldedSnapshotsWhileTheControlIsOn) {
    PhoenixTestClient client;
    ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
    const QString account = QStringLiteral("account:") + alice.userId;
    const QString teams = QStringLiteral("teams:") + alice.userId;
    ASSERT_EQ((*client.join(account))["status"], "ok");
    ASSERT_EQ((*client.join(teams))["status"], "ok");
    const auto push = [&](const QString& topic, const QString& id, const json& member) {
        json event{{"ulid", newUlid()}};
        if (!id.isEmpty()) event["uuid"] = id.toStdString();
        for (const auto& [key, value] : member.items()) event[key] = value;
        const auto reply = client.call(topic, "Event", event);
        ASSERT_TRUE(reply && (*reply)["status"] == "ok") << (reply ? reply->dump() : std::string("no reply"));
    };
    push(account, {}, {{"profileChanged", {{"firstName", "Alice"}, {"lastName", "Liddell"}}}});
    push(account, {}, {{"settingsChanged", {{"appearance", "dark"}, {"lastViewedListsEnabled", true}}}});
    push(account, {}, {{"bannerDismissed", {{"bannerId", "welcome"}}}});
    push(account, {}, {{"bannerDismissed", {{"bannerId", "welcome"}}}});
    push(account, {}, {{"deviceAdded", {{"deviceId", "d1"}, {"platform", "linux"}}}});
    push(account, {}, {{"profileChanged", {{"firstName", "Ally"}}}});  // the last name stays
    push(account, {}, {{"settingsChanged", {{"locale", "de"}}}});      // the appearance stays

    const QString crew = newUuid(), gone = newUuid(), carol = newUuid();
    push(teams, crew, {{"created", {{"name", "Crew"}, {"memberUuids", json::array({bob.userId.toStdString()})}}}});
    push(teams, crew, {{"memberInvited", {{"accountUuid", carol.toStdString()}}}});
    push(teams, crew, {{"inviteAccepted", {{"accountUuid", bob.userId.toStdString()}}}});
    push(teams, crew, {{"nameChanged", {{"name", "Crew 2"}}}});
    push(teams, crew, {{"memberRemoved", {{"accountUuid", carol.toStdString()}}}});
    push(teams, gone, {{"created", {{"name", "Gone"}}}});
    push(teams, gone, {{"deleted", json::object()}});

    struct Answer {
        std::vector<json> snapshots;
        std::vector<json> events;
        json end;
    };
    const auto request = [&](const QString& topic, const char* name, const json& body) {
        Answer answer;
        const auto reply = client.call(topic, name, body);
        EXPECT_TRUE(reply && (*reply)["status"] == "ok");
        const auto end = client.next(topic, "EndOfStream");
        EXPECT_TRUE(end);
        if (end) answer.end = *end;
        while (client.hasQueued(topic, "StreamSnapshot")) answer.snapshots.push_back(*client.next(topic, "StreamSnapshot"));
        while (client.hasQueued(topic, "Batch")) {
            const json batch = *client.next(topic, "Batch");
            for (const auto& e : batch["events"]) answer.events.push_back(e);
        }
        return answer;
    };
    // A device that knows the account up to its second event.
    const json accountRequest{{"sequenceId", 2}, {"useStream", true}, {"useBatches", true}};
    const json teamsRequest{{"extend", true}, {"useStream", true}, {"useBatches", true}};

    const Answer before = request(account, "RequestAccountEvents", accountRequest);
    EXPECT_TRUE(before.snapshots.empty());
    EXPECT_EQ(before.events.size(), 5u);

    EXPECT_EQ(server.control(QStringLiteral("snapshots"), {{"kind", "tasks"}, {"enabled", true}}).status, 400);
    EXPECT_EQ(server.control(QStringLiteral("snapshots"), {{"kind", "account"}}).status, 400);
    ASSERT_EQ(server.control(QStringLiteral("snapshots"), {{"kind", "account"}, {"enabled", true}}).status, 200);
    ASSERT_EQ(server.control(QStringLiteral("snapshots"), {{"kind", "teams"}, {"enabled", true}}).status, 200);

    const Answer folded = request(account, "RequestAccountEvents", accountRequest);
    ASSERT_EQ(folded.snapshots.size(), 1u);
    EXPECT_TRUE(folded.events.empty());
    EXPECT_EQ(folded.end["totalSnapshots"], 1);
    EXPECT_EQ(folded.snapshots[0]["accountSnapshot"].dump(),
              (json{{"sequenceId", 7},
                    {"firstName", "Ally"},
                    {"lastName", "Liddell"},
                    {"settings", {{"appearance", "dark"}, {"lastViewedListsEnabled", true}, {"locale", "de"}}},
                    {"dismissedBannerIds", json::array({"welcome"})}})
                  .dump());
    EXPECT_EQ(folded.snapshots[0]["refId"], folded.end["refId"]);

    const Answer teamAnswer = request(teams, "RequestTeamsEvents", teamsRequest);
    ASSERT_EQ(teamAnswer.snapshots.size(), 1u);
    EXPECT_EQ(teamAnswer.snapshots[0]["teamSnapshot"].dump(),
              (json{{"uuid", crew.toStdString()},
                    {"sequenceId", 5},
                    {"name", "Crew 2"},
                    {"authorUuid", alice.userId.toStdString()},
                    {"members", json::array({{{"accountUuid", alice.userId.toStdString()}, {"status", "ACTIVE"}},
                                             {{"accountUuid", bob.userId.toStdString()}, {"status", "ACTIVE"}}})}})
                  .dump());
    // The deleted team: its two events, so a device learns it is gone.
    ASSERT_EQ(teamAnswer.events.size(), 2u);
    for (const auto& event : teamAnswer.events) EXPECT_EQ(event["teamEvent"]["uuid"], gone.toStdString());
    EXPECT_TRUE(teamAnswer.events[1]["teamEvent"].contains("deleted"));

    ASSERT_EQ(server.control(QStringLiteral("snapshots"), {{"kind", "account"}, {"enabled", false}}).status, 200);
    const Answer after = request(account, "RequestAccountEvents", accountRequest);
    EXPECT_TRUE(after.snapshots.empty());
    EXPECT_EQ(after.events.size(), 5u);
}

// A device asking for the account from the start (its first sync) gets it as one snapshot, the
// names given at sign-up as its events since leave them, over the untouched settings: this is how
// a device learns its own user. A deleted account travels as its events.
TEST_F(DevServerTest, AnswersTheAccountAskedForFromTheStartWithOneSnapshot) {
    const auto minted = server.mintUnregisteredToken(QStringLiteral("dora@example.com"));
    ASSERT_TRUE(minted);
    ASSERT_EQ(server.request("POST", QStringLiteral("/account"), DevServerProcess::clientHeaders(minted->token),
                             R"({"first_name":"Dora","last_name":"Day","platform":"linux"})")
                  .status,
              201);
    PhoenixTestClient client;
    ASSERT_TRUE(client.open(server.socketUrl(minted->token)));
    const QString topic = QStringLiteral("account:") + minted->userId;
    ASSERT_EQ((*client.join(topic))["status"], "ok");
    struct Answer {
        std::vector<json> snapshots;
        std::size_t events = 0;
    };
    const auto request = [&](const json& body) {
        Answer answer;
        const auto reply = client.call(topic, "RequestAccountEvents", body);
        EXPECT_TRUE(reply && (*reply)["status"] == "ok");
        EXPECT_TRUE(client.next(topic, "EndOfStream"));
        while (client.hasQueued(topic, "StreamSnapshot")) answer.snapshots.push_back((*client.next(topic, "StreamSnapshot"))["accountSnapshot"]);
        while (client.hasQueued(topic, "Batch")) answer.events += (*client.next(topic, "Batch"))["events"].size();
        return answer;
    };
    const auto push = [&](const json& member) {
        json event{{"ulid", newUlid()}};
        for (const auto& [key, value] : member.items()) event[key] = value;
        const auto reply = client.call(topic, "Event", event);
        ASSERT_TRUE(reply && (*reply)["status"] == "ok");
    };
    const json defaults{{"appearance", "systemPreference"}, {"lastViewedListsEnabled", true}};

    for (const json& fromStart : {json{{"useStream", true}, {"useBatches", true}}, json{{"sequenceId", 0}, {"useStream", true}}}) {
        const Answer fresh = request(fromStart);
        ASSERT_EQ(fresh.snapshots.size(), 1u) << fromStart.dump();
        EXPECT_EQ(fresh.events, 0u);
        // The names given at sign-up are the account's first event.
        EXPECT_EQ(fresh.snapshots[0].dump(),
                  (json{{"sequenceId", 1}, {"firstName", "Dora"}, {"lastName", "Day"}, {"settings", defaults}}).dump());
    }

    push({{"profileChanged", {{"lastName", "Dane"}}}});
    push({{"settingsChanged", {{"appearance", "dark"}, {"lastViewedListsEnabled", true}}}});
    const Answer changed = request(json{{"useStream", true}});
    ASSERT_EQ(changed.snapshots.size(), 1u);
    EXPECT_EQ(changed.snapshots[0].dump(),
              (json{{"sequenceId", 3}, {"firstName", "Dora"}, {"lastName", "Dane"}, {"settings", {{"appearance", "dark"}, {"lastViewedListsEnabled", true}}}})
                  .dump());
    // A device that has seen the first event gets what came after it as events.
    const Answer later = request(json{{"sequenceId", 1}, {"useStream", true}});
    EXPECT_TRUE(later.snapshots.empty());
    EXPECT_EQ(later.events, 2u);

    push({{"deleted", json::object()}});
    const Answer deleted = request(json{{"useStream", true}});
    EXPECT_TRUE(deleted.snapshots.empty());
    EXPECT_EQ(deleted.events, 4u);
}

}  // namespace
}  // namespace devserver::tests
