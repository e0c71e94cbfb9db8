// The box sync of devices of one user against the stand-in backend on 127.0.0.1: the box sync
// engine over the real database, handler, first-sync batch, boxes service, socket and job queue,
// driven through the box use cases.
#include "ui/quillane/business_logic/boxes/box_event_handler.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_sync_engine.h"
#include "ui/quillane/business_logic/boxes/boxes_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/event_sourcing/testing/sync_road_device.h"
#include "ui/quillane/business_logic/realtime/testing/stand_in_road.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// One device: its own database, stores, socket, service, queue and box engine.
struct BoxesRoadDevice : SyncRoadDevice<BoxEvent> {
    BoxesRoadDevice(const devserver::testing::DevServerProcess& server, devserver::testing::DevServerToken token)
        : SyncRoadDevice(server, token) {
        account->setAccountId(user.userId);
        service = std::make_shared<BoxesService>(socket, account, errors, std::make_shared<WebsocketErrorLogger>(errors));
        SyncEngineParts<BoxEvent> parts;
        parts.defaultUpdater = [updater = BoxEventDefaultUpdater(account)](const BoxEvent& e) { return updater.call(e); };
        parts.eventHandler = [handler = handler](const BoxEvent& e) { return handler->call(e); };
        parts.referencesProvider = std::make_shared<BoxEventReferencesProvider>(boxes);
        parts.batchedHandlerFactory = [this, batched = batchedBoxEventHandlerFactory(&database, waiting)]()
            -> QCoro::Task<std::shared_ptr<BatchedEventHandler<BoxEvent>>> {
            auto handler = co_await batched();
            if (handler) ++batchedLists;
            co_return handler;
        };
        startEngine(std::move(parts), deleter, service);
        add = std::make_unique<AddTaskToBoxUseCase>(boxes, engine, errors);
        rearrange = std::make_unique<RearrangeTaskInBoxUseCase>(boxes, engine, errors);
        remove = std::make_unique<RemoveTaskFromBoxUseCase>(engine);
        maybeAdd = std::make_unique<MaybeAddTaskToBoxUseCase>(boxes, engine);
    }

    // Each task of the stored Inbox with its place in the box's order (the stored positions keep
    // that order; a task put at the top takes a position below the first one's).
    std::vector<QString> inbox() {
        std::vector<QString> ids;
        for (const auto& row : database.sql().select(QStringLiteral("SELECT task_id FROM boxes_tasks WHERE box_id = 'inbox' "
                                                                     "ORDER BY position ASC, id DESC"))) {
            ids.push_back(row.text("task_id") + u'@' + QString::number(ids.size()));
        }
        return ids;
    }
    std::optional<std::int64_t> inboxSequenceId() {
        const auto rows = database.sql().select(QStringLiteral("SELECT sequence_id FROM boxes WHERE id = 'inbox'"));
        if (rows.empty()) return std::nullopt;
        return rows.front().integer("sequence_id");
    }

    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<ZynDatabaseBoxesRepository> boxes = std::make_shared<ZynDatabaseBoxesRepository>(database);
    std::shared_ptr<BoxDeleter> deleter = std::make_shared<BoxDeleter>(checker, boxes);
    // Over a snapshot of a box, the changes to it still waiting in this device's queue.
    WaitingLocalEvents<BoxEvent> waiting = [this](const QString& id) { return waitingLocalEventsInQueue<BoxEvent>(&database, queue.get())(id); };
    std::shared_ptr<BoxEventHandler> handler = std::make_shared<BoxEventHandler>(boxes, waiting);
    std::shared_ptr<BoxesService> service;
    std::unique_ptr<AddTaskToBoxUseCase> add;
    std::unique_ptr<RearrangeTaskInBoxUseCase> rearrange;
    std::unique_ptr<RemoveTaskFromBoxUseCase> remove;
    std::unique_ptr<MaybeAddTaskToBoxUseCase> maybeAdd;
    int batchedLists = 0;
};

class BoxesSyncRoad : public StandInRoad<BoxesRoadDevice> {
protected:
    std::optional<devserver::testing::DevServerToken> alice;

    void SetUp() override {
        StandInRoad::SetUp();
        if (HasFatalFailure()) return;
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
    }
    // A device whose set-up made its inbox at 0 (as a signed-in user's set-up does).
    std::unique_ptr<BoxesRoadDevice> device() { return device(*alice); }
    std::unique_ptr<BoxesRoadDevice> device(const devserver::testing::DevServerToken& user) {
        auto d = std::make_unique<BoxesRoadDevice>(server, user);
        waitFor(d->boxes->insertOrIgnore(BoxIdentifier::inbox, 0));
        return d;
    }
    std::int64_t jobs(BoxesRoadDevice& d) { return d.count(QStringLiteral("SELECT count(*) FROM jobs")); }
    void fault(int status) {
        server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", status}, {"kind", "boxes"}, {"count", 1}});
    }
};

TEST_F(BoxesSyncRoad, AnInboxOrderReachesTheOtherDeviceAndAFreshOne) {
    auto a = device();
    auto b = device();
    online(*a);
    online(*b);
    for (const char* t : {"t4", "t3", "t2", "t1"}) waitFor(a->add->call(t, BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    // t4 below t1.
    waitFor(a->rearrange->call("t4", BoxIdentifier::inbox, QStringLiteral("t1")));
    const std::vector<QString> order{"t1@0", "t4@1", "t2@2", "t3@3"};
    EXPECT_EQ(a->inbox(), order);
    EXPECT_EQ(jobs(*a), 5);
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return jobs(*a) == 0 && a->inboxSequenceId() == 5; }));
    ASSERT_TRUE(until([&] { return b->inbox() == order && b->inboxSequenceId() == 5; }));

    auto fresh = device();
    online(*fresh);
    catchUp(*fresh);
    EXPECT_EQ(fresh->batchedLists, 1);
    EXPECT_EQ(fresh->inbox(), order);
    EXPECT_EQ(fresh->inboxSequenceId(), 5);
    EXPECT_TRUE(a->errors->reports.empty());
}

// Tasks put in the inbox here wait to go out while the other device moves the inbox on: the
// snapshot of the first catch-up replaces the links and the waiting changes are applied again
// over it, so the tasks stay where they were put, and once acknowledged both devices hold the
// same order.
TEST_F(BoxesSyncRoad, ChangesWaitingToGoOutSurviveANewerSnapshot) {
    auto a = device();
    auto b = device();
    // A, off line and its queue asleep.
    for (const char* t : {"m1", "m2"}) waitFor(a->add->call(t, BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    online(*b);
    for (const char* t : {"b1", "b2"}) waitFor(b->add->call(t, BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    b->queue->wakeUp();
    ASSERT_TRUE(until([&] { return jobs(*b) == 0 && b->inboxSequenceId() == 2; }));

    online(*a);
    catchUp(*a);
    EXPECT_EQ(a->batchedLists, 1);
    const std::vector<QString> order{"m2@0", "m1@1", "b2@2", "b1@3"};
    EXPECT_EQ(a->inbox(), order);
    EXPECT_EQ(a->inboxSequenceId(), 2);
    EXPECT_EQ(jobs(*a), 2);

    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return jobs(*a) == 0 && a->inboxSequenceId() == 4; }));
    ASSERT_TRUE(until([&] { return b->inbox() == order && b->inboxSequenceId() == 4; }));
    EXPECT_EQ(a->inbox(), order);
    EXPECT_TRUE(a->errors->reports.empty());
}

TEST_F(BoxesSyncRoad, TheMovesAUserMakesLandBelowTheirAnchor) {
    auto a = device();
    for (const char* t : {"c", "b", "a"}) waitFor(a->add->call(t, BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    struct Step {
        const char* task;
        std::optional<QString> after;
        std::vector<QString> expected;
    };
    // From a0, b1, c2.
    const Step steps[] = {
        {"a", QStringLiteral("c"), {"b@0", "c@1", "a@2"}},
        {"a", QStringLiteral("b"), {"b@0", "a@1", "c@2"}},
        {"c", std::nullopt, {"c@0", "b@1", "a@2"}},
    };
    for (const auto& step : steps) {
        waitFor(a->rearrange->call(step.task, BoxIdentifier::inbox, step.after));
        EXPECT_EQ(a->inbox(), step.expected);
    }
    waitFor(a->add->call("x", BoxIdentifier::inbox, ReasonInBox::explicitUserAction, QStringLiteral("b")));
    EXPECT_EQ(a->inbox(), (std::vector<QString>{"c@0", "b@1", "x@2", "a@3"}));
    // A task already there is not added again.
    waitFor(a->maybeAdd->call("x", BoxIdentifier::inbox, ReasonInBox::implicitSystemRule));
    waitFor(a->maybeAdd->call("y", BoxIdentifier::inbox, ReasonInBox::implicitSystemRule));
    EXPECT_EQ(a->inbox().front(), "y@0");
    EXPECT_EQ(a->inbox().size(), 5u);
    const auto queued = jobs(*a);

    // Moves that cannot be computed are reported and send nothing.
    waitFor(a->add->call("z", BoxIdentifier::inbox, ReasonInBox::explicitUserAction, QStringLiteral("nobody")));
    waitFor(a->rearrange->call("b", BoxIdentifier::inbox, QStringLiteral("b")));
    waitFor(a->rearrange->call("nobody", BoxIdentifier::inbox, QStringLiteral("b")));
    EXPECT_EQ(jobs(*a), queued);
    ASSERT_EQ(a->errors->reports.size(), 3u);
    EXPECT_TRUE(a->errors->reports[0].exception.contains("Cannot move task below non-existent task"));
    EXPECT_TRUE(a->errors->reports[1].exception.contains("Cannot move task to same position"));
    EXPECT_TRUE(a->errors->reports[2].exception.contains("Cannot move non-existent task"));
}

TEST_F(BoxesSyncRoad, ScriptedStatusesEndOrRetryTheSendJobs) {
    auto a = device();
    online(*a);
    waitFor(a->add->call("t", BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return jobs(*a) == 0 && a->inboxSequenceId() == 1; }));
    // 409: the job is done with, no sequence id comes back, the local change stays.
    fault(409);
    waitFor(a->add->call("u", BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    ASSERT_TRUE(until([&] { return jobs(*a) == 0; }));
    EXPECT_EQ(a->inboxSequenceId(), 1);
    EXPECT_EQ(a->inbox(), (std::vector<QString>{"u@0", "t@1"}));
    // 500: retried until the server takes it.
    fault(500);
    waitFor(a->remove->call("u", BoxIdentifier::inbox));
    ASSERT_TRUE(until([&] { return jobs(*a) == 0 && a->inboxSequenceId() == 2; }));
    EXPECT_EQ(a->inbox(), (std::vector<QString>{"t@0"}));
    // 422: the box goes back to 0 and takes the server's snapshot, which never had the refusal.
    fault(422);
    waitFor(a->add->call("refused", BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    EXPECT_EQ(a->inbox().size(), 2u);
    ASSERT_TRUE(until([&] { return jobs(*a) == 0 && a->inbox() == std::vector<QString>{"t@0"}; }));
    EXPECT_EQ(a->inboxSequenceId(), 2);
}

// Two devices of a new account put one task in the inbox while both are at 0: the other
// device's first catch-up brings that link in the snapshot and takes the snapshot's links.
TEST_F(BoxesSyncRoad, AFirstCatchUpTakesTheSnapshotOverALinkStoredHere) {
    auto a = device();
    online(*a);
    waitFor(a->add->call("shared", BoxIdentifier::inbox, ReasonInBox::implicitSystemRule));
    waitFor(a->add->call("theirs", BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return jobs(*a) == 0 && a->inboxSequenceId() == 2; }));

    auto b = device();
    // Stored here before b ever synchronised (b's own send is still queued).
    waitFor(b->add->call("shared", BoxIdentifier::inbox, ReasonInBox::implicitSystemRule));
    waitFor(b->add->call("local", BoxIdentifier::inbox, ReasonInBox::explicitUserAction, QStringLiteral("shared")));
    online(*b);
    catchUp(*b);
    EXPECT_EQ(b->batchedLists, 1);
    EXPECT_EQ(b->inboxSequenceId(), 2);
    // The snapshot's links, with b's two queued adds applied again over them.
    const std::vector<QString> order{"shared@0", "local@1", "theirs@2"};
    EXPECT_EQ(b->inbox(), order);
    EXPECT_TRUE(b->errors->reports.empty());
    b->queue->wakeUp();
    ASSERT_TRUE(until([&] { return jobs(*b) == 0 && b->inboxSequenceId() == 4 && a->inboxSequenceId() == 4; }));
    EXPECT_EQ(b->inbox(), order);
    EXPECT_EQ(a->inbox(), order);
}

// A live event that changes no link, first in the box's history, still moves the stored
// sequence id: the box's later live events apply instead of failing until the next catch-up.
TEST_F(BoxesSyncRoad, ANoOpFirstLiveRemovalStillMovesTheInboxSequenceId) {
    auto a = device();
    auto b = device();
    online(*a);
    online(*b);
    waitFor(a->remove->call("never-added", BoxIdentifier::inbox));
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return jobs(*a) == 0 && a->inboxSequenceId() == 1 && b->inboxSequenceId() == 1; }));
    waitFor(a->add->call("t", BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return b->inbox() == std::vector<QString>{"t@0"} && b->inboxSequenceId() == 2; }));
    EXPECT_TRUE(b->errors->reports.empty());
}

// The other device's live event reaches a device whose inbox holds links of its own that have
// not gone out yet. While every box is at 0 the window goes through the first-sync batch, which
// must start from those links, as the one-by-one way does once the inbox has moved on: the
// links here make room for an added task, and a removed one leaves.
TEST_F(BoxesSyncRoad, ALiveWindowTakesTheLinksStoredHereWhetherBatchedOrNot) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<>(BoxesRoadDevice&)> other;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"taskAdded", [](BoxesRoadDevice& d) { return d.add->call("theirs", BoxIdentifier::inbox, ReasonInBox::explicitUserAction); },
         {"theirs@0", "x@1", "y@2"}},
        {"taskRemoved", [](BoxesRoadDevice& d) { return d.remove->call("x", BoxIdentifier::inbox); }, {"y@0"}},
    };
    int account = 0;
    for (const auto& c : cases) {
        for (const bool batched : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (batched ? " at version 0" : " at version 1"));
            const auto user = server.mintToken(QStringLiteral("road%1@example.com").arg(++account));
            ASSERT_TRUE(user);
            auto a = device(*user);
            auto b = device(*user);
            online(*a);
            online(*b);
            b->queue->wakeUp();
            std::int64_t version = 0;
            if (!batched) {
                // A first event that both devices take moves the inbox off 0.
                waitFor(b->remove->call("never-added", BoxIdentifier::inbox));
                ASSERT_TRUE(until([&] { return a->inboxSequenceId() == 1 && b->inboxSequenceId() == 1; }));
                version = 1;
            }
            // Stored on a, its queue asleep.
            for (const char* t : {"y", "x"}) waitFor(a->add->call(t, BoxIdentifier::inbox, ReasonInBox::explicitUserAction));
            ASSERT_EQ(a->inbox(), (std::vector<QString>{"x@0", "y@1"}));
            const int listsBefore = a->batchedLists;

            waitFor(c.other(*b));
            ASSERT_TRUE(until([&] { return a->inboxSequenceId() == version + 1; }));
            EXPECT_EQ(a->batchedLists - listsBefore, batched ? 1 : 0);
            EXPECT_EQ(a->inbox(), c.expected);
            EXPECT_EQ(jobs(*a), 2);
            EXPECT_TRUE(a->errors->reports.empty());
        }
    }
}

// A join the server refuses leaves the boxes free to join again: the next join tries anew and
// the service then hands out its events.
TEST_F(BoxesSyncRoad, ARefusedJoinFailsAndTheNextJoinTriesAgain) {
    auto a = device();
    waitFor(a->socket->connect());
    server.control(QStringLiteral("join-fault"), {{"kind", "boxes"}, {"payload", {{"status", 500}, {"detail", "busy"}}}});
    EXPECT_THROW(waitFor(a->service->join()), FailedToJoinChannelException);
    EXPECT_ANY_THROW(a->service->watchEvents());
    waitFor(a->service->join());
    EXPECT_NO_THROW(a->service->watchEvents());
    waitFor(a->service->leave());
}

}  // namespace
}  // namespace quillane::testing
