// The tasks service against the stand-in backend on 127.0.0.1.
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_service.h"

#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/utils/ulid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

// Remembers which tasks it was asked to delete.
class RecordingDeleter final : public ResourceDeleter {
public:
    // The base class wants a checker; it gets a fresh one that no test here looks at.
    RecordingDeleter() : ResourceDeleter(std::make_shared<EventConsistencyChecker>()) {}
    QStringList deleted;
    QCoro::Task<> deletePermanently(QString uuid) override {
        // Only records the id and completes at once, so the tests see which deletions were
        // requested without needing a database.
        deleted.push_back(uuid);
        co_return;
    }
};

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Starts a server, a signed-in user and a connected socket for each test, but does not join the
// topic. Tests that send or watch have to join first, which leaves the state before a join open to
// testing.
class TasksServiceTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Declared after the clock it uses and before the server, socket and service, so the fake
    // clock is in place while those are built and until they are gone.
    kit::ClockScope clockScope{clock, clock};
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<RecordingDeleter> deleter = std::make_shared<RecordingDeleter>();
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::unique_ptr<TasksService> service;
    std::vector<TaskEvent> watched;
    // Declared last and so destroyed first, while the service it listens to and the vector its
    // callback fills still exist.
    kit::Subscription watching;

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // token or service.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        // The parameters come from a callback, so the token is read from alice when the socket
        // asks for it and not when it is built.
        socket = std::make_shared<PhoenixQuillaneUserSocket>(realtimeEndpointOf(server), [this] {
            QuillaneUserSocketParams params;
            params.token = alice->token;
            return params;
        }, errors);
        service = std::make_unique<TasksService>(socket, deleter, [this] { return alice->userId; }, errors, nullptr);
        waitFor(socket->connect());
    }

    QString topic() const { return QStringLiteral("tasks:") + alice->userId; }

    void joinAndWatch() {
        // Has to finish before the next line, because watchEvents throws while the topic is not
        // joined.
        waitFor(service->join());
        watching = service->watchEvents().listen([this](const TaskEvent& e) { watched.push_back(e); });
    }

    template <class Pred>
    bool until(Pred done) {
        return kit::testing::networkUntil(clock, done, 30s);
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    // Every send gets a new ULID, so two sends of equal events are still distinct to the receiver.
    EventResponse send(const TaskEvent& event) { return waitFor(service->sendEvent(event, UlidGenerator::create(), std::nullopt)); }
    // Arms an error reply for one task event only, so it has to be called right before the send
    // that should meet it.
    void fault(int status) {
        server.control(QStringLiteral("fault"),
                       {{"action", "error"}, {"status", status}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"count", 1}});
    }
    // Asks for the recorded pushes of this user's topic and for clearing them in the same call, so
    // keep the result if it is needed twice.
    json pushes() { return server.control(QStringLiteral("pushes"), {{"topic", topic().toStdString()}, {"clear", true}}).json()["pushes"]; }
};

// The sender already knows what it sent, so its own events come back on the watched stream only as
// the sequence ids they were given, here 1 and 2, and not as full events.
TEST_F(TasksServiceTest, AnAcceptedSendComesBackAsItsSequenceId) {
    joinAndWatch();
    const QString task = newUuid();
    EXPECT_EQ(send(TaskEvent::created({.id = task, .title = "Write"})), EventResponse::success());
    EXPECT_EQ(send(TaskEvent::completed({.id = task, .origin = "inbox"})), EventResponse::success());
    ASSERT_TRUE(until([&] { return watched.size() == 2; }));
    EXPECT_EQ(watched[0], TaskEvent::sequenceIdChanged({.id = task, .sequenceId = 1}));
    EXPECT_EQ(watched[1], TaskEvent::sequenceIdChanged({.id = task, .sequenceId = 2}));
    // Exactly what was pushed: the wire form, with the origin as "context" only when present.
    const auto pushed = pushes();
    ASSERT_EQ(pushed.size(), 2u);
    // The payload is recorded as a string holding JSON, so it needs a second parse, which also
    // preserves the key order as it was pushed.
    const auto first = kit::parseJson(pushed[0]["payload"].get<std::string>());
    const auto second = kit::parseJson(pushed[1]["payload"].get<std::string>());
    EXPECT_FALSE(first.contains("context"));
    EXPECT_EQ(first["taskCreated"]["title"], "Write");
    // The JSON type keeps insertion order, so the last key of the object is the one written last.
    EXPECT_EQ((--second.end()).key(), "context");
    EXPECT_EQ(second["context"], (json{{"origin", "inbox"}}));
    EXPECT_TRUE(second.contains("taskCompleted"));
}

// Three outcomes are told apart. Refusals that a repeat would not change are discarded, a conflict
// (409) is ignored, and the remaining statuses lead to a retry that carries the error text.
TEST_F(TasksServiceTest, ErrorRepliesMapToTheirResponses) {
    waitFor(service->join());
    const QString task = newUuid();
    // The created event goes through before any fault is armed, so the later sends concern a task
    // the server has accepted.
    ASSERT_EQ(send(TaskEvent::created({.id = task, .title = "x"})), EventResponse::success());
    struct Case {
        int status;
        std::optional<EventResponse> expected;  // retry responses are checked by their text
    };
    const Case cases[] = {{403, EventResponse::discard(0)}, {404, EventResponse::discard(0)}, {422, EventResponse::discard(0)},
                          {kPushTooLargeStatus, EventResponse::discard(0)},
                          {409, EventResponse::ignore()},   {400, std::nullopt},              {410, std::nullopt},
                          {432, std::nullopt},              {500, std::nullopt}};
    for (const auto& c : cases) {
        fault(c.status);
        const auto response = send(TaskEvent::seen({.id = task}));
        if (c.expected) {
            EXPECT_EQ(response, *c.expected) << c.status;
        } else {
            // Retries cannot be compared as whole values, because their error text is not fixed;
            // the test looks for the status inside it.
            const auto* retry = std::get_if<EventResponse::Retry>(&response.value());
            ASSERT_TRUE(retry) << c.status;
            EXPECT_TRUE(retry->error.contains(QStringLiteral("status: %1").arg(c.status))) << retry->error.toStdString();
        }
    }
    // Every error reply is reported with its status.
    std::vector<QString> fingerprints;
    for (const auto& r : errors->reports) fingerprints.push_back(r.fingerprint.join(u'/'));
    // One status for each outcome: 403 is discarded, 409 ignored and 500 retried. Reporting
    // therefore does not depend on how the reply is handled.
    for (int status : {403, 409, 500}) {
        EXPECT_NE(std::find(fingerprints.begin(), fingerprints.end(), QStringLiteral("websocket/push/%1").arg(status)), fingerprints.end())
            << status;
    }
}

TEST_F(TasksServiceTest, NothingIsSentOrRequestedBeforeAJoin) {
    const auto response = send(TaskEvent::completed({.id = newUuid()}));
    // Not being joined is temporary, so the answer is a retry and not a discard, which would give
    // the event up.
    EXPECT_TRUE(std::holds_alternative<EventResponse::Retry>(response.value())) << response.toString().toStdString();
    EXPECT_THROW(waitFor(service->requestEvents({})), RequestEventsFailedChannelNotJoined);
    EXPECT_THROW(service->watchEvents(), kit::StateError);
    // The server's own record shows that the retry came from the service and that nothing was
    // pushed.
    EXPECT_TRUE(pushes().empty());
}

TEST_F(TasksServiceTest, AJoinAfterARefusedOneJoinsAndOverlappingJoinsJoinOnce) {
    // The count of 1 refuses just the first join, so the later ones meet a server that accepts
    // them.
    server.control(QStringLiteral("fault"), {{"action", "refuse-join"}, {"topic", topic().toStdString()}, {"count", 1}});
    EXPECT_ANY_THROW(waitFor(service->join()));
    // A refused join must leave the service unjoined, not half joined.
    EXPECT_THROW(service->watchEvents(), kit::StateError);
    // Two joins at once share one.
    auto first = service->join();
    // Started before the first is awaited, so that the two really overlap; awaiting them one by
    // one would only test joining an already joined topic.
    auto second = service->join();
    waitFor(std::move(first));
    waitFor(std::move(second));
    watching = service->watchEvents().listen([this](const TaskEvent& e) { watched.push_back(e); });
    const QString task = newUuid();
    EXPECT_EQ(send(TaskEvent::created({.id = task, .title = "x"})), EventResponse::success());
    // Exactly one event for one send: a topic joined twice could deliver it twice.
    ASSERT_TRUE(until([&] { return watched.size() == 1; }));
    EXPECT_EQ(watched[0].id(), task);
    // After a leave the service joins again.
    waitFor(service->leave());
    // Leaving puts the service back in the state before a join, so watching fails again until the
    // next one.
    EXPECT_THROW(service->watchEvents(), kit::StateError);
    waitFor(service->join());
    EXPECT_NO_THROW(service->watchEvents());
}

TEST_F(TasksServiceTest, RequestsMissingEventsAndDeletesDeniedTasks) {
    joinAndWatch();
    const QString task = newUuid();
    ASSERT_EQ(send(TaskEvent::created({.id = task, .title = "x", .labels = QStringList{"a"}})), EventResponse::success());
    ASSERT_EQ(send(TaskEvent::completed({.id = task})), EventResponse::success());
    // A reference without a sequence id asks for the whole history of the task, so both events
    // come back, now in full.
    const auto all = waitFor(service->requestEvents({EventReference{task, std::nullopt}}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind(), TaskEvent::Case::created);
    EXPECT_EQ(all[0].actorId(), alice->userId);
    // The actor was not in the event as sent; the server filled it in. The time is also the
    // server's, so it is copied from the reply and only the other fields are really compared.
    EXPECT_EQ(all[1], TaskEvent::completed({.id = task, .sequenceId = 2, .actorId = alice->userId, .timestamp = all[1].timestampValue()}));
    // The reference says that event 1 is known, so only what follows it is returned, here event 2.
    const auto after = waitFor(service->requestEvents({EventReference{task, 1}}));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind(), TaskEvent::Case::completed);

    // Bob's task is denied in the stream; a denial without refId deletes, one with refId is left
    // to its request.
    const QString foreign = newUuid();
    // This id was never created, and the request ends with an empty list instead of an exception.
    EXPECT_TRUE(waitFor(service->requestEvents({EventReference{foreign, std::nullopt}})).empty());
    server.control(QStringLiteral("broadcast"), {{"topic", topic().toStdString()}, {"event", "AccessDenied"},
                                                 {"payload", {{"uuids", {"gone-1", "gone-2"}}}}});
    server.control(QStringLiteral("broadcast"), {{"topic", topic().toStdString()}, {"event", "AccessDenied"},
                                                 {"payload", {{"uuids", {"kept"}}, {"refId", "r1"}}}});
    ASSERT_TRUE(until([&] { return deleter->deleted.size() >= 2; }));
    // Lets work that is already queued run before the check that kept was not deleted, since an
    // absence cannot be waited for.
    QCoreApplication::processEvents();
    EXPECT_FALSE(deleter->deleted.contains(QStringLiteral("kept")));
    EXPECT_TRUE(deleter->deleted.contains(QStringLiteral("gone-1")));
    EXPECT_TRUE(deleter->deleted.contains(QStringLiteral("gone-2")));
}

TEST_F(TasksServiceTest, AnUnreadableBroadcastIsReportedAndLaterEventsStillArrive) {
    joinAndWatch();
    const auto broadcast = [&](json payload) {
        server.control(QStringLiteral("broadcast"), {{"topic", topic().toStdString()}, {"event", "TaskEvent"}, {"payload", payload}});
    };
    // Sent before the good event, so that the arrival of t2 shows the stream outlived the failure
    // on t1.
    broadcast({{"uuid", "t1"}, {"ulid", ""}, {"sequenceId", 3}, {"taskCompleted", json::object()}});
    broadcast({{"uuid", "t2"}, {"ulid", "01ARZ3NDEKTSV4RRFFQ69G5FAV"}, {"sequenceId", 1}, {"taskSeen", json::object()}});
    ASSERT_TRUE(until([&] { return !watched.empty(); }));
    // Had t1 been passed on in any form, there would be two events here, or t1 would come first.
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].id(), QStringLiteral("t2"));
    EXPECT_EQ(watched[0].kind(), TaskEvent::Case::seen);
    ASSERT_FALSE(errors->reports.empty());
    // The error is reported under the service and the method that was reading the stream, not
    // handed to the listener.
    EXPECT_EQ(errors->reports.back().fingerprint, (QStringList{"TasksService", "watchEvents"}));
}

}  // namespace
}  // namespace quillane::testing
