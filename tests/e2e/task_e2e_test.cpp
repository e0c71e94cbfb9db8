// A task's road across the real processes: the staged quillane's window on each device signs in
// through its own staged zynhelper (each device with its own data and runtime folders) against
// the stand-in backend, and the task probe drives the window's task use cases and watches.
#include "tests/e2e/device_rig.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/wait.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/testing/tasks_repository_calls.h"
#include "ui/quillane/database/zyn_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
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
    // The payloads of the task events the stand-in received on the user's tasks channel.
    std::vector<json> pushedTaskEvents(const std::string& userId) {
        const json pushes = server_.control("pushes", {{"topic", "tasks:" + userId}}).json()["pushes"];
        std::vector<json> payloads;
        for (const auto& p : pushes) {
            if (p.value("event", std::string()) == "TaskEvent") payloads.push_back(kit::parseJson(p["payload"].get<std::string>()));
        }
        return payloads;
    }
    // Their task-event members ("taskCreated", ...), in order.
    static std::vector<std::string> membersOf(const std::vector<json>& payloads) {
        std::vector<std::string> members;
        for (const auto& payload : payloads) {
            for (auto it = payload.begin(); it != payload.end(); ++it) {
                if (it.key().rfind("task", 0) == 0) members.push_back(it.key());
            }
        }
        return members;
    }
    // A call of the window's tasks repository (the proxy on "TasksRepository").
    json repositoryCall(Device& device, const std::string& call, const json& arguments) {
        return command(device, {{"method", "repository"}, {"call", call}, {"arguments", arguments}});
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

    // B's and Bob's windows watch T before it exists: their tasks tables are empty, so T reaches
    // them through the first (batched) sync, which their windows see as it commits.
    const std::string t = newId();
    EXPECT_EQ(command(b, {{"method", "watchTask"}, {"taskId", t}}).value("ok", false), true);
    EXPECT_EQ(command(sharee, {{"method", "watchTask"}, {"taskId", t}}).value("ok", false), true);

    const json created = command(a, {{"method", "createTask"}, {"title", "Ship it"}, {"taskId", t}});
    ASSERT_EQ(created.value("taskId", std::string()), t) << created.dump();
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
    const auto payloads = pushedTaskEvents(alice);
    for (const auto& payload : payloads) {
        EXPECT_EQ(payload.value("uuid", std::string()), t) << payload.dump();
        EXPECT_EQ(payload.value("ulid", std::string()).size(), 26u) << payload.dump();
        if (payload.contains("taskAccessGranted")) {
            EXPECT_EQ(payload["taskAccessGranted"].value("userUuid", std::string()), bob);
        }
        if (payload.contains("taskCreated")) {
            EXPECT_EQ(payload["taskCreated"].value("title", std::string()), "Ship it");
        }
    }
    EXPECT_EQ(membersOf(payloads), (std::vector<std::string>{"taskCreated", "taskAccessGranted", "taskCompleted"}))
        << json(payloads).dump();

    // B holds T completed at the same instant; Bob's device gets it from the shared history.
    const QString bDb = b.databaseFile();
    const QString bobDb = sharee.databaseFile();
    EXPECT_TRUE(until([&] { return column(bDb, "sequence_id") == json(3); })) << "B: " << column(bDb, "sequence_id").dump();
    EXPECT_EQ(column(bDb, "completed_at"), completedAt);
    EXPECT_TRUE(until([&] { return column(bobDb, "completed_at") == completedAt; })) << "Bob: " << column(bobDb, "completed_at").dump();
    // What each window shows of T, from the watches started before T existed.
    const auto onB = watched(b, t, [](const json& task) { return task["completedAt"].is_string(); });
    ASSERT_TRUE(onB);
    EXPECT_EQ((*onB)["completedAt"], completedAt);
    EXPECT_EQ((*onB)["title"], "Ship it");
    const auto onBob = watched(sharee, t, [](const json& task) { return task["completedAt"].is_string(); });
    ASSERT_TRUE(onBob);
    EXPECT_EQ((*onBob)["completedAt"], completedAt);
}

TEST_F(TaskRoadAcrossProcesses, ADailyTaskCompletedInAWindowMovesItsDueOnEveryDevice) {
    Device& a = firstDevice("A", "ruth@example.com");
    Device& b = nextDevice("B", "ruth@example.com");
    const auto ruth = server_.mintToken("ruth@example.com");
    ASSERT_TRUE(ruth);
    const std::string t = newId();
    EXPECT_EQ(command(b, {{"method", "watchTask"}, {"taskId", t}}).value("ok", false), true);

    // Due the day after tomorrow, every day: completing it moves it to the day after.
    const std::string due = QDate::currentDate().addDays(2).toString(Qt::ISODate).toStdString();
    const std::string next = QDate::currentDate().addDays(3).toString(Qt::ISODate).toStdString();
    const json created = command(a, {{"method", "createTask"},
                                     {"title", "Water the plants"},
                                     {"taskId", t},
                                     {"due", {{"runtimeType", "date"}, {"date", due}}},
                                     {"repetition", {{"runtimeType", "daily"}, {"every", 1}}}});
    ASSERT_EQ(created.value("taskId", std::string()), t) << created.dump();
    EXPECT_EQ(command(a, {{"method", "completeTask"}, {"taskId", t}, {"completed", true}}).value("ok", false), true);
    EXPECT_TRUE(waitLine(a, [&](const QString& l) {
        return probeJson(l) == json{{"notification", "UserNotification(nextDue: TaskDue.date(date: " + next + "))"}};
    }));

    const auto column = [&](Device& d, const char* name) {
        return databaseValue(d.databaseFile(), QStringLiteral("SELECT %1 FROM tasks WHERE id = ?").arg(QLatin1String(name)),
                             QString::fromStdString(t));
    };
    const auto jobs = [&] { return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")); };
    EXPECT_TRUE(until([&] { return column(a, "sequence_id") == json(2) && jobs() == json(0); }))
        << "sequence id " << column(a, "sequence_id").dump() << ", jobs " << jobs().dump();
    EXPECT_EQ(column(a, "due_date"), json(next));
    EXPECT_EQ(column(a, "completed_at"), json());
    // The server got a due change, no completion.
    EXPECT_EQ(membersOf(pushedTaskEvents(ruth->userId.toStdString())), (std::vector<std::string>{"taskCreated", "taskDueDateChanged"}));

    EXPECT_TRUE(until([&] { return column(b, "sequence_id") == json(2); })) << "B: " << column(b, "sequence_id").dump();
    EXPECT_EQ(column(b, "due_date"), json(next));
    const auto onB = watched(b, t, [&](const json& task) { return task["due"].is_object() && task["due"].value("date", std::string()) == next; });
    ASSERT_TRUE(onB);
    EXPECT_EQ((*onB)["completedAt"], json());
}

TEST_F(TaskRoadAcrossProcesses, TheWindowsRepositoryAnswersAsTheServerEngineAndRefusesBadInput) {
    Device& a = firstDevice("A", "carol@example.com");
    const auto carol = server_.mintToken("carol@example.com");
    ASSERT_TRUE(carol);
    const std::string parent = newId();
    const std::string sub = newId();
    for (const auto& [id, title] : {std::pair{parent, "Parent"}, std::pair{sub, "Sub"}}) {
        ASSERT_EQ(command(a, {{"method", "createTask"}, {"title", title}, {"taskId", id}}).value("taskId", std::string()), id);
    }
    EXPECT_EQ(command(a, {{"method", "completeTask"}, {"taskId", sub}, {"completed", true}}).value("ok", false), true);
    const QString db = a.databaseFile();
    const auto sequenceOf = [&](const std::string& id) {
        return databaseValue(db, QStringLiteral("SELECT sequence_id FROM tasks WHERE id = ?"), QString::fromStdString(id));
    };
    ASSERT_TRUE(until([&] {
        return sequenceOf(sub) == json(2) && sequenceOf(parent) == json(1) && databaseValue(db, QStringLiteral("SELECT count(*) FROM jobs")) == json(0);
    }));

    // Local writes from the window.
    const std::string when = "2025-03-04T00:00:00.000Z";
    const json writes[][2] = {
        {"addLabels", {{"taskId", parent}, {"labels", {"work", "home"}}, {"updatedAt", when}}},
        {"addSubtask", {{"taskId", parent}, {"subtaskId", sub}, {"updatedAt", when}}},
        {"addAttachmentToTask", {{"taskId", parent}, {"attachmentId", "file-1"}, {"updatedAt", when}}},
        {"updateAccess", {{"taskId", parent}, {"accessorId", "dave"}, {"accessorType", "individual"}, {"refCount", 1}}},
    };
    for (const auto& [call, arguments] : writes) {
        EXPECT_EQ(repositoryCall(a, call.get<std::string>(), arguments).value("ok", false), true) << call.dump();
    }

    // A full sync that fails half way rolls back; the server engine's cached row follows.
    const json rolledBack = command(
        a, {{"method", "handleSyncEvents"},
            {"events", json::array({{{"id", parent}, {"sequenceId", 2}, {"timestamp", when}, {"title", "Rolled back"}, {"runtimeType", "titleChanged"}},
                                    {{"id", parent}, {"runtimeType", "sequenceIdChanged"}}})}});
    EXPECT_NE(rolledBack.value("error", std::string()).find("has no sequenceId"), std::string::npos) << rolledBack.dump();

    // Every read from the window equals the same read in a server engine over the same file.
    const json reads[][2] = {
        {"getTaskById", {{"taskId", parent}}},
        {"getTaskById", {{"taskId", sub}}},
        {"getTaskById", {{"taskId", newId()}}},
        {"getTasksByIds", {{"taskIds", {parent, sub, "missing"}}}},
        {"getTaskSubtaskIds", {{"taskId", parent}}},
        {"getTaskIdsThatContainSubtask", {{"subtaskId", sub}}},
        {"getLabelsForTaskId", {{"taskId", parent}}},
        {"getLabelsForTaskIds", {{"taskIds", {parent, sub}}}},
        {"getAllUsedLabels", json::object()},
        {"getTaskAttachmentIds", {{"taskId", parent}}},
        {"getAccessList", {{"taskId", parent}}},
        {"countCompletedTasksByUserId", {{"userId", carol->userId.toStdString()}}},
        {"getTotalSubtaskCountsByParentTaskIds", {{"taskIds", {parent, sub}}}},
        {"getCompletedSubtaskCountsByParentTaskIds", {{"taskIds", {parent, sub}}}},
        {"getParentTasksBySubtaskIds", {{"taskIds", {sub}}}},
        {"getSubtaskIdsThatHaveNotBeenDeleted", json::object()},
        {"getAllTasksReferences", json::object()},
    };
    std::vector<json> inWindow;
    for (const auto& [call, arguments] : reads) {
        const json answer = repositoryCall(a, call.get<std::string>(), arguments);
        EXPECT_TRUE(answer.contains("result")) << call.dump() << ": " << answer.dump();
        inWindow.push_back(answer.value("result", json("no result")));
    }
    {
        ZynDatabase file(db);
        auto server = std::make_shared<TaskRepositoryWithEvents>(std::make_shared<ZynDatabaseTasksRepository>(&file));
        for (std::size_t i = 0; i < std::size(reads); ++i) {
            const json here = kit::runPostedUntilDone(
                quillane::testing::callTasksRepository(server, reads[i][0].get<std::string>(), reads[i][1]), kTimeoutMs);
            EXPECT_EQ(inWindow[i], here) << reads[i][0].dump() << " " << reads[i][1].dump();
        }
    }
    EXPECT_EQ(inWindow[0].value("title", std::string()), "Parent");
    EXPECT_EQ(inWindow[6], json({"work", "home"}));
    for (const std::size_t counts : {12, 13}) {
        EXPECT_EQ(inWindow[counts].value(parent, -1), 1) << inWindow[counts].dump();
        EXPECT_EQ(inWindow[counts].value(sub, -1), 0) << inWindow[counts].dump();
    }

    // Refused: a row update from a window; an accessor kind the repository does not know; an
    // access list holding another task's entry. Nothing is stored for them.
    const json update = repositoryCall(a, "updateTask", {{"taskId", parent}, {"title", "Renamed"}});
    EXPECT_NE(update.value("error", std::string()).find("updateTask() is not supported over IPC"), std::string::npos) << update.dump();
    const json robot = command(a, {{"method", "repositoryAsSent"},
                                   {"call", "updateAccess"},
                                   {"argument", {{"taskId", sub}, {"accessorId", "r2"}, {"accessorType", "robot"}, {"refCount", 1}}}});
    EXPECT_NE(robot.value("error", std::string()).find("Unknown accessor type"), std::string::npos) << robot.dump();
    const json foreign = repositoryCall(
        a, "setAccessList",
        {{"taskId", sub}, {"accessList", {{{"taskId", parent}, {"accessorId", "erin"}, {"accessorType", "individual"}, {"refCount", 1}}}}});
    EXPECT_NE(foreign.value("error", std::string())
                  .find("Access list contains element with mismatched task id: expected " + sub + ", got " + parent),
              std::string::npos)
        << foreign.dump();
    // An event of a kind the union does not hold, sent as is, fails in the server engine.
    const auto rowOf = [&](const std::string& id) {
        return databaseRows(db, QStringLiteral("SELECT * FROM tasks WHERE id = ?"), QString::fromStdString(id));
    };
    const json subBefore = rowOf(sub);
    const json unknown = command(a, {{"method", "engineAsSent"},
                                     {"call", "sendEvent"},
                                     {"arguments", {{"event", {{"id", sub}, {"runtimeType", "robot"}}}, {"ulid", nullptr}}}});
    EXPECT_NE(unknown.value("error", std::string()).find(R"(Invalid union type "robot"!)"), std::string::npos) << unknown.dump();
    EXPECT_EQ(rowOf(sub), subBefore);
    EXPECT_EQ(databaseValue(db, QStringLiteral("SELECT count(*) FROM jobs")), json(0));
    EXPECT_EQ(databaseValue(db, QStringLiteral("SELECT title FROM tasks WHERE id = ?"), QString::fromStdString(parent)), json("Parent"));
    EXPECT_EQ(databaseValue(db, QStringLiteral("SELECT count(*) FROM tasks_access WHERE task_id = ?"), QString::fromStdString(sub)), json(0));
    EXPECT_EQ(databaseValue(db, QStringLiteral("SELECT count(*) FROM tasks_access WHERE accessor_id = 'erin'")), json(0));

    // Printing: the stand-in's own short link opens; a task it does not know (404) and an
    // address of another scheme open nothing and show the snackbar.
    const json error = json::array({"Unable to fetch the print page!"});
    const auto printed = [&](const std::string& id) { return command(a, {{"method", "print"}, {"taskId", id}}); };
    const auto openedLines = [&] {
        std::vector<std::string> urls;
        for (const auto& line : a.lines->transcript().split('\n')) {
            const json o = probeJson(line);
            if (o.is_object() && o.contains("opened")) urls.push_back(o["opened"].get<std::string>());
        }
        return urls;
    };
    EXPECT_EQ(printed(parent).value("snackbars", json()), json::array());
    ASSERT_TRUE(waitLine(a, [](const QString& l) { return probeJson(l).is_object() && probeJson(l).contains("opened"); }));
    const auto webOnly = openedLines();
    ASSERT_EQ(webOnly.size(), 1u);
    EXPECT_EQ(webOnly[0].rfind("http", 0), 0u) << webOnly[0];
    EXPECT_EQ(printed(newId()).value("snackbars", json()), error);
    const auto reply = server_.control("rest-fault", {{"path", "/short-link/tasks/" + sub},
                                                      {"method", "GET"},
                                                      {"status", 200},
                                                      {"body", R"({"url":"file:///etc/passwd"})"}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(printed(sub).value("snackbars", json()), error);
    // A last command's answer ends anything a wrong opening would have printed.
    EXPECT_TRUE(command(a, {{"method", "repository"}, {"call", "getAllUsedLabels"}, {"arguments", json::object()}}).contains("result"));
    EXPECT_EQ(openedLines(), webOnly);
}

}  // namespace
TEST_F(TaskRoadAcrossProcesses, AFreshDeviceOfASeededAccountSyncsEveryTaskForItsWindow) {
    const auto seeded = server_.seedTasks(QStringLiteral("gina@example.com"), 2000, 3, true);
    ASSERT_TRUE(seeded);
    // Her first device syncs the seeded tasks, then creates a task and deletes it for good.
    Device& a = nextDevice("A", "gina@example.com");
    const auto count = [](const QString& file, const char* sql) { return databaseValue(file, QString::fromLatin1(sql)); };
    ASSERT_TRUE(until([&] { return count(a.databaseFile(), "SELECT count(*) FROM tasks") == json(2000); }, 60000))
        << a.databaseFile().toStdString() << ": " << count(a.databaseFile(), "SELECT count(*) FROM tasks").dump();
    const QString aDb = a.databaseFile();
    const std::string gone = newId();
    ASSERT_EQ(command(a, {{"method", "createTask"}, {"title", "Gone"}, {"taskId", gone}}).value("taskId", std::string()), gone);
    EXPECT_EQ(command(a, {{"method", "sendEvent"}, {"event", {{"id", gone}, {"runtimeType", "permanentlyDeleted"}}}}).value("ok", false), true);
    ASSERT_TRUE(until([&] { return count(aDb, "SELECT count(*) FROM jobs") == json(0); }))
        << databaseRows(aDb, QStringLiteral("SELECT * FROM jobs")).dump() << "\n" << logsOfEveryDevice();
    const std::string seededTask = count(aDb, "SELECT id FROM tasks ORDER BY id LIMIT 1").get<std::string>();

    // A fresh device's window watches a seeded task from its sign-in on. Its first sync stops
    // after three batches of tasks until the connection drops: nothing of it is written meanwhile
    // (the loading page shows); the next connection's sync brings the whole account at once,
    // without the deleted task, and the Inbox in the order of the first device.
    ASSERT_EQ(server_.control("fault", {{"action", "stall"}, {"event", "RequestTasksEvents"}, {"batchesBeforeStall", 3}, {"count", 1000000}}).status,
              200);
    Device& b = startDevice("B", "gina@example.com");
    ASSERT_TRUE(saw(b, "SIGN-IN login ok"));
    EXPECT_EQ(command(b, {{"method", "watchTask"}, {"taskId", seededTask}}).value("ok", false), true);
    ASSERT_TRUE(saw(b, "SIGN-IN account fetched"));
    ASSERT_TRUE(saw(b, "SIGN-IN app-state authenticated:true"));
    ASSERT_TRUE(until([&] { return command(b, {{"method", "shell"}})["shell"].value("overlay", std::string()) == "loadingPage"; }, 60000))
        << command(b, {{"method", "shell"}}).dump();
    const QString bDb = b.databaseFile();
    EXPECT_EQ(count(bDb, "SELECT count(*) FROM tasks"), json(0));
    EXPECT_EQ(count(bDb, "SELECT count(*) FROM boxes_tasks"), json(0));
    ASSERT_EQ(server_.control("reset").status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", seeded->value("userId", std::string())}}).status, 200);
    ASSERT_TRUE(signedIn(b));
    ASSERT_TRUE(until([&] { return count(bDb, "SELECT count(*) FROM tasks") == json(2000); }, 60000))
        << count(bDb, "SELECT count(*) FROM tasks").dump();
    const QString inboxOrder = QStringLiteral("SELECT task_id FROM boxes_tasks WHERE box_id = 'inbox' ORDER BY position");
    EXPECT_EQ(databaseRows(bDb, inboxOrder).size(), 2000u);
    EXPECT_EQ(databaseRows(bDb, inboxOrder), databaseRows(aDb, inboxOrder));
    EXPECT_EQ(databaseValue(bDb, QStringLiteral("SELECT count(*) FROM tasks WHERE id = ?"), QString::fromStdString(gone)), json(0));
    EXPECT_EQ(count(bDb, "SELECT count(*) FROM tasks WHERE sequence_id IS NULL"), json(0));
    for (const char* sql : {"SELECT count(*) FROM labels", "SELECT count(*) FROM tasks_labels", "SELECT count(*) FROM tasks_subtasks"}) {
        EXPECT_EQ(count(bDb, sql), count(aDb, sql)) << sql;
    }
    EXPECT_EQ(count(bDb, "SELECT count(*) FROM labels"), json(3));
    const json title = databaseValue(bDb, QStringLiteral("SELECT title FROM tasks WHERE id = ?"), QString::fromStdString(seededTask));
    ASSERT_TRUE(title.is_string());
    const auto shown = watched(b, seededTask, [&](const json& task) { return task["title"] == title; });
    EXPECT_TRUE(shown);
}

// One device's sync with the stand-in as its task rows and jobs show it, with the stand-in's
// scripted faults.
class TaskSyncAcrossProcesses : public TaskRoadAcrossProcesses {
protected:
    // The first device of an account the backend does not hold yet; its user id in userId_.
    Device& owner(const QString& name, const QString& email) {
        Device& device = firstDevice(name, email);
        const auto token = server_.mintToken(email);
        EXPECT_TRUE(token);
        if (token) userId_ = token->userId.toStdString();
        return device;
    }
    json column(Device& d, const char* name, const std::string& taskId) {
        return databaseValue(d.databaseFile(), QStringLiteral("SELECT %1 FROM tasks WHERE id = ?").arg(QLatin1String(name)),
                             QString::fromStdString(taskId));
    }
    json count(Device& d, const char* sql, const std::string& taskId) {
        return databaseValue(d.databaseFile(), QString::fromLatin1(sql), QString::fromStdString(taskId));
    }
    json jobs(Device& d) { return databaseValue(d.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")); }
    // A task the device created and the server numbered.
    std::string createdTask(Device& d, const std::string& title) {
        const std::string t = newId();
        EXPECT_EQ(command(d, {{"method", "createTask"}, {"title", title}, {"taskId", t}}).value("taskId", std::string()), t);
        EXPECT_TRUE(until([&] { return column(d, "sequence_id", t) == json(1) && jobs(d) == json(0); }, 60000))
            << column(d, "sequence_id", t).dump() << ", jobs " << jobs(d).dump();
        return t;
    }
    json send(Device& d, json event) { return command(d, {{"method", "sendEvent"}, {"event", std::move(event)}}); }
    // The stand-in answers the user's next task push with this error status.
    void fault(int status, const std::string& userId) {
        ASSERT_EQ(server_.control("fault", {{"action", "error"}, {"status", status}, {"kind", "tasks"}, {"event", "TaskEvent"},
                                            {"userId", userId}, {"count", 1}})
                      .status,
                  200);
    }
    // The joins of the topic the stand-in's socket saw since its log was last cleared.
    int joinsOf(const std::string& topic) {
        int joins = 0;
        for (const auto& entry : server_.control("socket-log").json().value("entries", json::array())) {
            if (entry.value("kind", std::string()) == "join" && entry.value("topic", std::string()) == topic) ++joins;
        }
        return joins;
    }
};

TEST_F(TaskSyncAcrossProcesses, ACompletionMadeOfflineIsKeptAsAJobAndSentAfterTheHelperRestarts) {
    Device& a = owner("A", "hana@example.com");
    const std::string t = createdTask(a, "Offline");

    // The stand-in drops the user's sockets and refuses every new one.
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    EXPECT_EQ(command(a, {{"method", "completeTask"}, {"taskId", t}, {"completed", true}}).value("ok", false), true);
    // The row changes at once; the event waits as a stored job.
    const json completedAt = column(a, "completed_at", t);
    EXPECT_TRUE(completedAt.is_string()) << completedAt.dump();
    EXPECT_EQ(databaseRows(a.databaseFile(), QStringLiteral("SELECT name, json_extract(arguments, '$.kind') FROM jobs")),
              json::array({json::array({"SendEventToServerJob", "TaskEvent"})}));
    EXPECT_EQ(column(a, "sequence_id", t), json(1));

    // The window and its helper start again over the same folders, still cut off: the job is
    // still there and nothing went out.
    ASSERT_TRUE(restartDevice(a));
    ASSERT_TRUE(saw(a, "SIGN-IN app-state authenticated:true"));
    EXPECT_EQ(jobs(a), json(1));
    EXPECT_EQ(column(a, "completed_at", t), completedAt);
    EXPECT_EQ(membersOf(pushedTaskEvents(userId_)), (std::vector<std::string>{"taskCreated"}));

    // Connections are taken again: the restarted helper revives the job and sends it.
    ASSERT_EQ(server_.control("reset").status, 200);
    EXPECT_TRUE(until([&] { return column(a, "sequence_id", t) == json(2) && jobs(a) == json(0); }, 90000))
        << column(a, "sequence_id", t).dump() << ", jobs " << jobs(a).dump() << "\n" << a.log().toStdString();
    EXPECT_EQ(column(a, "completed_at", t), completedAt);
    EXPECT_EQ(membersOf(pushedTaskEvents(userId_)), (std::vector<std::string>{"taskCreated", "taskCompleted"}));
}

TEST_F(TaskSyncAcrossProcesses, ScriptedRepliesDecideWhatBecomesOfAWindowsChange) {
    // The first join of the tasks channel is refused: the helper resets its connection and joins
    // again, and the window's first task goes through the channel of that second join.
    const auto token = server_.mintToken("ivy@example.com");
    ASSERT_TRUE(token);
    userId_ = token->userId.toStdString();
    const std::string topic = "tasks:" + userId_;
    ASSERT_EQ(server_.control("socket-log", {{"clear", true}}).status, 200);
    ASSERT_EQ(server_.control("fault", {{"action", "refuse-join"}, {"topic", topic}, {"count", 1}}).status, 200);
    Device& a = nextDevice("A", "ivy@example.com");
    const std::string t = createdTask(a, "Draft");
    EXPECT_EQ(joinsOf(topic), 2) << server_.control("socket-log").json().dump();

    // 409: the job is done with, no sequence id comes back, the local change stays.
    fault(409, userId_);
    EXPECT_EQ(send(a, {{"id", t}, {"title", "Not taken"}, {"runtimeType", "titleChanged"}}).value("ok", false), true);
    EXPECT_TRUE(until([&] { return jobs(a) == json(0); }, 60000)) << jobs(a).dump();
    EXPECT_EQ(column(a, "title", t), json("Not taken"));
    EXPECT_EQ(column(a, "sequence_id", t), json(1));

    // 500: retried until the server takes it.
    fault(500, userId_);
    EXPECT_EQ(command(a, {{"method", "completeTask"}, {"taskId", t}, {"completed", true}}).value("ok", false), true);
    EXPECT_TRUE(until([&] { return column(a, "sequence_id", t) == json(2) && jobs(a) == json(0); }, 90000))
        << column(a, "sequence_id", t).dump() << ", jobs " << jobs(a).dump();
    const json completedAt = column(a, "completed_at", t);
    EXPECT_TRUE(completedAt.is_string());

    // 422: the row is dropped and rebuilt from the server's history, which holds neither the
    // refused title nor the one the server ignored.
    fault(422, userId_);
    EXPECT_EQ(send(a, {{"id", t}, {"title", "Refused"}, {"runtimeType", "titleChanged"}}).value("ok", false), true);
    EXPECT_TRUE(until([&] { return jobs(a) == json(0) && column(a, "title", t) == json("Draft"); }, 60000))
        << column(a, "title", t).dump() << ", jobs " << jobs(a).dump();
    EXPECT_EQ(column(a, "sequence_id", t), json(2));
    EXPECT_EQ(column(a, "completed_at", t), completedAt);
}

TEST_F(TaskSyncAcrossProcesses, ARevokedShareLeavesTheShareesDeviceButNotItsAttachmentLinks) {
    const auto bobToken = server_.mintToken("kurt@example.com");
    ASSERT_TRUE(bobToken);
    const std::string bob = bobToken->userId.toStdString();
    Device& a = owner("A", "jade@example.com");
    Device& sharee = startDevice("Kurt", "kurt@example.com");
    ASSERT_TRUE(saw(sharee, "SIGN-IN account fetched"));
    ASSERT_TRUE(signedIn(sharee));

    const std::string t = createdTask(a, "Shared");
    for (const json& event : {json{{"id", t}, {"attachmentId", "file-1"}, {"runtimeType", "attachmentAdded"}},
                              json{{"id", t}, {"label", "work"}, {"runtimeType", "labelAdded"}},
                              json{{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessGranted"}}}) {
        EXPECT_EQ(send(a, event).value("ok", false), true) << event.dump();
    }
    const auto onBob = [&](const char* sql) { return count(sharee, sql, t); };
    ASSERT_TRUE(until([&] {
        return onBob("SELECT count(*) FROM tasks WHERE id = ?") == json(1) && onBob("SELECT count(*) FROM tasks_labels WHERE task_id = ?") == json(1) &&
               onBob("SELECT count(*) FROM tasks_attachments WHERE task_id = ?") == json(1);
    }, 60000)) << sharee.log().toStdString();

    EXPECT_EQ(send(a, {{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessRevoked"}}).value("ok", false), true);
    EXPECT_TRUE(until([&] { return onBob("SELECT count(*) FROM tasks WHERE id = ?") == json(0); }, 60000)) << sharee.log().toStdString();
    EXPECT_EQ(onBob("SELECT count(*) FROM tasks_labels WHERE task_id = ?"), json(0));
    EXPECT_EQ(onBob("SELECT count(*) FROM tasks_access WHERE task_id = ?"), json(0));
    EXPECT_EQ(onBob("SELECT count(*) FROM tasks_attachments WHERE task_id = ?"), json(1));
    // Alice keeps the task and its links.
    EXPECT_EQ(count(a, "SELECT count(*) FROM tasks WHERE id = ?", t), json(1));
    EXPECT_EQ(count(a, "SELECT count(*) FROM tasks_labels WHERE task_id = ?", t), json(1));
}

TEST_F(TaskSyncAcrossProcesses, ABroadcastWithAnEmptyUlidIsReportedAndLaterEventsStillApply) {
    Device& a = owner("A", "lena@example.com");
    const std::string t = createdTask(a, "Before");
    const auto broadcast = [&](json payload) {
        return server_.control("broadcast", {{"topic", "tasks:" + userId_}, {"event", "TaskEvent"}, {"payload", std::move(payload)}})
            .json()
            .value("reached", 0);
    };
    EXPECT_EQ(broadcast({{"uuid", t}, {"ulid", ""}, {"sequenceId", 2}, {"taskCompleted", json::object()}}), 1);
    EXPECT_EQ(broadcast({{"uuid", t},
                         {"ulid", "01ARZ3NDEKTSV4RRFFQ69G5FAV"},
                         {"sequenceId", 2},
                         {"actorUuid", userId_},
                         {"taskTitleChanged", {{"title", "After"}}}}),
              1);
    EXPECT_TRUE(until([&] { return column(a, "title", t) == json("After"); }, 60000)) << column(a, "title", t).dump();
    EXPECT_EQ(column(a, "sequence_id", t), json(2));
    EXPECT_EQ(column(a, "completed_at", t), json());
    EXPECT_TRUE(until([&] { return reports(a, json::array({"TasksService", "watchEvents"})) == 1; }, 30000))
        << reports(a, json::array({"TasksService", "watchEvents"}));
}

}  // namespace quillane::host
