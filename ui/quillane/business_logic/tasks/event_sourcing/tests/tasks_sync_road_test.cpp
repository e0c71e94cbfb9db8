// The whole task sync of one device against the stand-in backend on 127.0.0.1: the sync engine
// over the real database, handler, tasks service, socket and job queue, as the helper builds it.
#include "ui/quillane/business_logic/tasks/testing/stand_in_task_device.h"

#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/database/column_converters.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

class TasksSyncRoad : public StandInTaskRoad {
protected:
    std::unique_ptr<StandInTaskDevice> device(const QString& email, QString folder = {}) {
        auto token = server.mintToken(email);
        EXPECT_TRUE(token);
        return std::make_unique<StandInTaskDevice>(server, *token, std::move(folder));
    }
    static QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // The stand-in answers the next task push with this error status.
    void fault(int status) {
        server.control(QStringLiteral("fault"),
                       {{"action", "error"}, {"status", status}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"count", 1}});
    }
};

TEST_F(TasksSyncRoad, ALocalEventGetsItsSequenceIdAndReachesTheOtherDevicesAndTheSharee) {
    auto a = device("alice@example.com");
    auto b = device("alice@example.com");
    auto bob = device("bob@example.com");
    online(*a);
    online(*b);
    online(*bob);
    const QString t = newUuid();
    waitFor(a->engine->sendEvent(TaskEvent::created({.id = t, .title = "Ship it"})));
    waitFor(a->engine->sendEvent(TaskEvent::individualAccessGranted({.id = t, .userUuid = bob->user.userId})));
    waitFor(a->engine->sendEvent(TaskEvent::completed({.id = t})));
    // Applied at once, sent once the queue is awake.
    ASSERT_TRUE(a->task(t).has_value());
    EXPECT_TRUE(a->task(t)->completedAt.has_value());
    EXPECT_EQ(a->count("SELECT count(*) FROM jobs"), 3);
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return a->task(t)->sequenceId == 3 && a->count("SELECT count(*) FROM jobs") == 0; }));
    const auto pushed = server.control(QStringLiteral("pushes"), {{"topic", ("tasks:" + a->user.userId).toStdString()}}).json()["pushes"];
    ASSERT_EQ(pushed.size(), 3u);
    EXPECT_EQ(kit::parseJson(pushed[0]["payload"].get<std::string>())["taskCreated"]["title"], "Ship it");
    EXPECT_TRUE(kit::parseJson(pushed[2]["payload"].get<std::string>()).contains("taskCompleted"));

    // The other device of the same account stores the same completion time text.
    ASSERT_TRUE(until([&] { return b->task(t) && b->task(t)->sequenceId == 3; }));
    EXPECT_EQ(converters::dateTimeToSql(*b->task(t)->completedAt), converters::dateTimeToSql(*a->task(t)->completedAt));
    // Bob's device learns of the task through the gap it sees and fetches its history.
    ASSERT_TRUE(until([&] { return bob->task(t) && bob->task(t)->completedAt.has_value(); }));
    EXPECT_EQ(bob->task(t)->title, QStringLiteral("Ship it"));
    EXPECT_EQ(bob->count("SELECT count(*) FROM tasks_access"), 1);
}

TEST_F(TasksSyncRoad, AFreshDeviceSyncsAWholeAccountInOneBatch) {
    const auto seeded = server.seedTasks(QStringLiteral("carol@example.com"), 2000, 3);
    ASSERT_TRUE(seeded);
    // Carol's first device creates a task and deletes it for good.
    auto first = device("carol@example.com");
    online(*first);
    const QString gone = newUuid();
    waitFor(first->engine->sendEvent(TaskEvent::created({.id = gone, .title = "Gone"})));
    waitFor(first->engine->sendEvent(TaskEvent::permanentlyDeleted({.id = gone})));
    first->queue->wakeUp();
    ASSERT_TRUE(until([&] { return first->count("SELECT count(*) FROM jobs") == 0; }));

    // A fresh device that still holds a label of an earlier sign-in.
    auto fresh = device("carol@example.com");
    fresh->database.sql().execute(QStringLiteral("INSERT INTO labels (id, title) VALUES (5, 'Label 2')"));
    online(*fresh);
    auto events = waitFor(fresh->engine->requestSyncEvents());
    waitFor(fresh->engine->handleSyncEvents(std::move(events)));
    EXPECT_EQ(fresh->batchedLists, 1);
    EXPECT_EQ(fresh->count("SELECT count(*) FROM tasks"), 2000);
    EXPECT_FALSE(fresh->task(gone).has_value());
    EXPECT_EQ(fresh->count("SELECT count(*) FROM labels"), 3);
    EXPECT_EQ(fresh->count("SELECT count(*) FROM tasks_labels WHERE label_id = 5"),
              fresh->count("SELECT count(*) FROM tasks_labels tl JOIN labels l ON l.id = tl.label_id WHERE l.title = 'Label 2'"));
    EXPECT_GT(fresh->count("SELECT count(*) FROM tasks_labels WHERE label_id = 5"), 0);
    EXPECT_EQ(fresh->count("SELECT count(*) FROM tasks WHERE sequence_id IS NULL"), 0);
    EXPECT_TRUE(fresh->errors->reports.empty());
}

TEST_F(TasksSyncRoad, AnAccountWhoseFullSyncOutgrowsTheBoundOfAChangeCatchesUpAgainAfterARestart) {
    // Enough tasks that naming each with its sequence id takes more than a change may.
    constexpr int kTasks = 64'000;
    // About 9 s for the first catch-up and 3 s for the second here, unloaded.
    constexpr std::chrono::milliseconds kWholeAccountBound = std::chrono::seconds(120);
    ASSERT_TRUE(server.seedTasks(QStringLiteral("hana@example.com"), kTasks));
    QTemporaryDir folder;
    QString changed;
    {
        auto first = device("hana@example.com", folder.path());
        online(*first);
        // The whole account streamed and stored: work that grows with the account, bounded by it.
        auto all = kit::testing::awaitNetwork(first->engine->requestSyncEvents(), kWholeAccountBound);
        kit::testing::awaitNetwork(first->engine->handleSyncEvents(std::move(all)), kWholeAccountBound);
        ASSERT_EQ(first->count("SELECT count(*) FROM tasks WHERE sequence_id IS NOT NULL"), kTasks);
        changed = first->database.sql().select(QStringLiteral("SELECT id FROM tasks ORDER BY id LIMIT 1")).front().text(QStringLiteral("id"));
    }
    // Meanwhile another device renames one of the tasks and adds one.
    const QString added = newUuid();
    {
        auto other = device("hana@example.com");
        online(*other);
        other->queue->wakeUp();
        waitFor(other->engine->sendEvent(TaskEvent::titleChanged({.id = changed, .title = "Renamed elsewhere"})));
        waitFor(other->engine->sendEvent(TaskEvent::created({.id = added, .title = "Added elsewhere"})));
        ASSERT_TRUE(until([&] { return other->count("SELECT count(*) FROM jobs") == 0; }));
    }
    server.control(QStringLiteral("pushes"), {{"clear", true}});

    auto restarted = device("hana@example.com", folder.path());
    online(*restarted);
    auto events = kit::testing::awaitNetwork(restarted->engine->requestSyncEvents(), kWholeAccountBound);
    // One request named every stored task, and only what changed came back.
    const auto pushed = server.control(QStringLiteral("pushes"), {{"topic", ("tasks:" + restarted->user.userId).toStdString()}}).json()["pushes"];
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0]["event"], "RequestTasksEvents");
    const std::string& request = pushed[0]["payload"].get_ref<const std::string&>();
    EXPECT_GT(request.size(), kMaxRealtimeMessageBytes);
    const auto body = kit::parseJson(request);
    EXPECT_EQ(body["tasks"].size(), static_cast<std::size_t>(kTasks));
    EXPECT_EQ(body["extend"], true);
    ASSERT_EQ(events.size(), 2u);
    waitFor(restarted->engine->handleSyncEvents(std::move(events)));
    EXPECT_EQ(restarted->task(changed)->title, QStringLiteral("Renamed elsewhere"));
    ASSERT_TRUE(restarted->task(added).has_value());
    EXPECT_EQ(restarted->task(added)->title, QStringLiteral("Added elsewhere"));
    EXPECT_EQ(restarted->count("SELECT count(*) FROM tasks"), kTasks + 1);
    EXPECT_TRUE(restarted->errors->reports.empty());
    EXPECT_TRUE(restarted->errors->warnings.empty());
}

TEST_F(TasksSyncRoad, ARevokedShareLeavesTheShareesDeviceButNotItsAttachmentLinks) {
    auto a = device("erin@example.com");
    auto bob = device("frank@example.com");
    online(*a);
    online(*bob);
    a->queue->wakeUp();
    const QString t = newUuid();
    waitFor(a->engine->sendEvent(TaskEvent::created({.id = t, .title = "Shared"})));
    waitFor(a->engine->sendEvent(TaskEvent::attachmentAdded({.id = t, .attachmentId = "file-1"})));
    waitFor(a->engine->sendEvent(TaskEvent::labelAdded({.id = t, .label = "work"})));
    waitFor(a->engine->sendEvent(TaskEvent::individualAccessGranted({.id = t, .userUuid = bob->user.userId})));
    ASSERT_TRUE(until([&] { return bob->task(t) && bob->count("SELECT count(*) FROM tasks_labels") == 1; }));
    waitFor(a->engine->sendEvent(TaskEvent::individualAccessRevoked({.id = t, .userUuid = bob->user.userId})));
    ASSERT_TRUE(until([&] { return !bob->task(t).has_value(); }));
    EXPECT_EQ(bob->count("SELECT count(*) FROM tasks_labels"), 0);
    EXPECT_EQ(bob->count("SELECT count(*) FROM tasks_access"), 0);
    EXPECT_EQ(bob->count("SELECT count(*) FROM tasks_attachments"), 1);
    EXPECT_TRUE(a->task(t).has_value());
}

TEST_F(TasksSyncRoad, AnOfflineChangeIsStoredAndSentAfterARestart) {
    QTemporaryDir folder;
    const QString t = newUuid();
    {
        // Never connected: the change is applied at once and its job stored.
        auto offline = device("gina@example.com", folder.path());
        waitFor(offline->engine->sendEvent(TaskEvent::created({.id = t, .title = "Offline"})));
        offline->queue->wakeUp();
        EXPECT_EQ(offline->task(t)->title, QStringLiteral("Offline"));
        EXPECT_EQ(offline->task(t)->sequenceId, std::nullopt);
        const auto jobs = offline->database.sql().select(QStringLiteral("SELECT name FROM jobs"));
        ASSERT_EQ(jobs.size(), 1u);
    }
    // The same device started again: its stored job is revived and sent once it is online.
    auto restarted = device("gina@example.com", folder.path());
    online(*restarted);
    restarted->queue->wakeUp();
    ASSERT_TRUE(until([&] { return restarted->task(t)->sequenceId == 1 && restarted->count("SELECT count(*) FROM jobs") == 0; }));
}

TEST_F(TasksSyncRoad, ScriptedRepliesDecideWhatBecomesOfTheLocalChange) {
    auto a = device("dora@example.com");
    online(*a);
    a->queue->wakeUp();
    const auto jobs = [&] { return a->count("SELECT count(*) FROM jobs"); };
    const QString t = newUuid();
    waitFor(a->engine->sendEvent(TaskEvent::created({.id = t, .title = "Draft"})));
    ASSERT_TRUE(until([&] { return a->task(t)->sequenceId == 1 && jobs() == 0; }));

    // 409: the job is done with, no sequence id comes back, the local change stays.
    fault(409);
    waitFor(a->engine->sendEvent(TaskEvent::titleChanged({.id = t, .title = "Not taken"})));
    ASSERT_TRUE(until([&] { return jobs() == 0; }));
    EXPECT_EQ(a->task(t)->sequenceId, 1);
    EXPECT_EQ(a->task(t)->title, QStringLiteral("Not taken"));

    // 500: retried until the server takes it.
    fault(500);
    waitFor(a->engine->sendEvent(TaskEvent::completed({.id = t})));
    ASSERT_TRUE(until([&] { return a->task(t)->sequenceId == 2 && jobs() == 0; }));

    // 422: the local task is dropped and rebuilt from the server's history, which never had the
    // refused title nor the one the server ignored.
    fault(422);
    waitFor(a->engine->sendEvent(TaskEvent::titleChanged({.id = t, .title = "Refused"})));
    ASSERT_TRUE(until([&] { return jobs() == 0 && a->task(t) && a->task(t)->title == QStringLiteral("Draft"); }));
    EXPECT_EQ(a->task(t)->sequenceId, 2);
    EXPECT_TRUE(a->task(t)->completedAt.has_value());
}

}  // namespace
}  // namespace quillane::testing
