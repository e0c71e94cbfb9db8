// A task's road across the real processes: the staged quillane's window on each device signs in
// through its own staged zynhelper (each device with its own data and runtime folders) against
// the stand-in backend, and the task probe drives the window's task use cases and watches.
#include "tests/e2e/device_rig.h"

#include "devserver/testing/dev_server_process.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace quillane::host {
namespace {

using namespace e2e;
using devserver::testing::DevServerProcess;

class TaskRoadAcrossProcesses : public StandInDevices {
protected:
    // Waits for a watch line of `taskId` whose task satisfies `holds`.
    std::optional<json> watched(Device& device, const std::string& taskId, const std::function<bool(const json&)>& holds) {
        const auto line = waitLine(device, [&](const QString& l) {
            const json w = probeJson(l);
            return w.is_object() && w.value("watch", json()) == json(taskId) && w.contains("task") && w["task"].is_object() && holds(w["task"]);
        });
        if (!line) return std::nullopt;
        return probeJson(*line)["task"];
    }
};

TEST_F(TaskRoadAcrossProcesses, ATaskCompletedInAWindowReachesTheOtherDeviceAndTheSharee) {
    // Bob's account exists before his window signs in; Alice's is made by her first window.
    const auto bobToken = server_.mintToken("bob@example.com");
    ASSERT_TRUE(bobToken);
    const std::string bob = bobToken->userId.toStdString();

    Device& a = startDevice("A", "alice@example.com");
    ASSERT_TRUE(saw(a, "SIGN-IN account created"));
    ASSERT_TRUE(signedIn(a));
    const auto aliceToken = server_.mintToken("alice@example.com");
    ASSERT_TRUE(aliceToken);
    const std::string alice = aliceToken->userId.toStdString();

    // Alice's second device finds her account instead of making one.
    Device& b = startDevice("B", "alice@example.com");
    ASSERT_TRUE(saw(b, "SIGN-IN account fetched"));
    ASSERT_TRUE(signedIn(b));
    Device& sharee = startDevice("Bob", "bob@example.com");
    ASSERT_TRUE(saw(sharee, "SIGN-IN account fetched"));
    ASSERT_TRUE(signedIn(sharee));

    const json created = command(a, {{"method", "createTask"}, {"title", "Ship it"}});
    ASSERT_TRUE(created.contains("taskId")) << created.dump();
    const std::string t = created["taskId"].get<std::string>();
    const json granted = command(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessGranted"}}}});
    EXPECT_EQ(granted.value("ok", false), true) << granted.dump();
    const json completed = command(a, {{"method", "completeTask"}, {"taskId", t}, {"completed", true}});
    EXPECT_EQ(completed.value("ok", false), true) << completed.dump();

    // A's row holds the server's sequence id of the third event, and no job waits.
    const QString aDb = a.databaseFile();
    ASSERT_FALSE(aDb.isEmpty());
    const auto column = [&](const QString& file, const char* name) {
        return databaseValue(file, QStringLiteral("SELECT %1 FROM tasks WHERE id = ?").arg(QLatin1String(name)), QString::fromStdString(t));
    };
    const auto jobs = [&] { return databaseValue(aDb, QStringLiteral("SELECT count(*) FROM jobs")); };
    EXPECT_TRUE(until([&] { return column(aDb, "sequence_id") == json(3) && jobs() == json(0); }))
        << "sequence id " << column(aDb, "sequence_id").dump() << ", jobs " << jobs().dump();
    const json completedAt = column(aDb, "completed_at");
    ASSERT_TRUE(completedAt.is_string());

    // The stand-in received the three events as sent.
    const json pushes = server_.control("pushes", {{"topic", "tasks:" + alice}}).json()["pushes"];
    std::vector<std::string> members;
    for (const auto& p : pushes) {
        if (p.value("event", std::string()) != "TaskEvent") continue;
        const json payload = json::parse(p["payload"].get<std::string>());
        for (auto it = payload.begin(); it != payload.end(); ++it) {
            if (it.key().rfind("task", 0) == 0) members.push_back(it.key());
        }
        EXPECT_EQ(payload.value("uuid", std::string()), t) << payload.dump();
        EXPECT_EQ(payload.value("ulid", std::string()).size(), 26u) << payload.dump();
        if (payload.contains("taskAccessGranted")) {
            EXPECT_EQ(payload["taskAccessGranted"].value("userUuid", std::string()), bob);
        }
        if (payload.contains("taskCreated")) {
            EXPECT_EQ(payload["taskCreated"].value("title", std::string()), "Ship it");
        }
    }
    EXPECT_EQ(members, (std::vector<std::string>{"taskCreated", "taskAccessGranted", "taskCompleted"})) << pushes.dump();

    // B holds T completed at the same instant; Bob's device gets it from the shared history.
    const QString bDb = b.databaseFile();
    const QString bobDb = sharee.databaseFile();
    EXPECT_TRUE(until([&] { return column(bDb, "sequence_id") == json(3); })) << "B: " << column(bDb, "sequence_id").dump();
    EXPECT_EQ(column(bDb, "completed_at"), completedAt);
    EXPECT_TRUE(until([&] { return column(bobDb, "completed_at") == completedAt; })) << "Bob: " << column(bobDb, "completed_at").dump();
    // What each window shows of T.
    EXPECT_EQ(command(b, {{"method", "watchTask"}, {"taskId", t}}).value("ok", false), true);
    EXPECT_EQ(command(sharee, {{"method", "watchTask"}, {"taskId", t}}).value("ok", false), true);
    const auto onB = watched(b, t, [](const json& task) { return task["completedAt"].is_string(); });
    ASSERT_TRUE(onB);
    EXPECT_EQ((*onB)["completedAt"], completedAt);
    EXPECT_EQ((*onB)["title"], "Ship it");
    const auto onBob = watched(sharee, t, [](const json& task) { return task["completedAt"].is_string(); });
    ASSERT_TRUE(onBob);
    EXPECT_EQ((*onBob)["completedAt"], completedAt);
}

}  // namespace
}  // namespace quillane::host
