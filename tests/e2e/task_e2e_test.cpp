// A task's road across the real processes: the staged quillane's window on each device signs in
// through its own staged zynhelper (each device with its own data and runtime folders) against
// the stand-in backend, and the task probe drives the window's task use cases and watches.
#include "tests/e2e/e2e_support.h"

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
using json = nlohmann::ordered_json;

// One device: a window process with its own home (data folder) and runtime folder, the helper
// it launches, and what the window printed.
struct Device {
    QString name;
    Runtime runtime;
    QProcess app;
    std::unique_ptr<LineReader> lines;
    int nextId = 1;

    QString logFile() const { return runtime.home.filePath("stderr.log"); }
    QString log() const {
        QFile file(logFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray all = file.readAll();
        return QString::fromUtf8(all.right(6000));
    }
    // The server engine's database file, below the device's data folder.
    QString databaseFile() const {
        QDirIterator it(runtime.home.path(), {QStringLiteral("db.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    ~Device() { end_process(app); }
};

// The probe's JSON after "TASK-PROBE ", or null for another line.
json probeJson(const QString& line) {
    static const QString prefix = QStringLiteral("TASK-PROBE ");
    if (!line.startsWith(prefix)) return nullptr;
    return json::parse(line.mid(prefix.size()).toStdString(), nullptr, false);
}

// A single value of the device's database (null when the row is absent), the query's one
// parameter bound to `parameter`.
json databaseValue(const QString& file, const QString& query, const QString& parameter = {}) {
    sqlite3* db = nullptr;
    json value = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        const QByteArray bound = parameter.toUtf8();
        if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
            (parameter.isEmpty() || sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_STATIC) == SQLITE_OK) &&
            sqlite3_step(statement) == SQLITE_ROW) {
            switch (sqlite3_column_type(statement, 0)) {
                case SQLITE_INTEGER:
                    value = sqlite3_column_int64(statement, 0);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

class TaskRoadAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(xvfb_.display().isEmpty()) << "no X server";
        ASSERT_TRUE(server_.start()) << server_.errorString().toStdString();
    }

    // Asks the stand-in for a sign-in e-mail and reads the link from its outbox.
    QString requestLink(const QString& email) {
        const QDir outbox(QDir(server_.dataDir()).filePath("outbox"));
        const QStringList before = outbox.entryList(QDir::Files);
        const auto sent = server_.request("POST", "/send-sign-in-email", DevServerProcess::clientHeaders(),
                                          QByteArray(R"({"email":")") + email.toUtf8() + "\"}");
        EXPECT_EQ(sent.status, 200);
        QStringList mails = outbox.entryList(QDir::Files);
        mails.removeIf([&](const QString& m) { return before.contains(m); });
        if (mails.size() != 1) return {};
        QFile mail(outbox.filePath(mails.front()));
        EXPECT_TRUE(mail.open(QIODevice::ReadOnly));
        return QRegularExpression("(http\\S+)").match(QString::fromUtf8(mail.readAll())).captured(1);
    }

    // Starts a device's window signed in as `email` with the sign-in and task probes on; it
    // creates the account when the backend has none.
    Device& startDevice(const QString& name, const QString& email) {
        auto device = std::make_unique<Device>();
        device->name = name;
        const QString link = requestLink(email);
        EXPECT_FALSE(link.isEmpty());
        auto env = standInAppEnvironment(device->runtime, xvfb_.display(), server_.baseUrl());
        env.insert("QUILLANE_E2E_TASK_PROBE", "1");
        env.insert("QUILLANE_E2E_SIGN_IN_EMAIL", email);
        env.insert("QUILLANE_E2E_SIGN_IN_LINK", link);
        env.insert("QUILLANE_E2E_SIGN_IN_CREATE_ACCOUNT", "1");
        device->app.setProcessEnvironment(env);
        device->app.setProcessChannelMode(QProcess::SeparateChannels);
        // The processes log a lot on standard error: to a file, so that no pipe fills up.
        device->app.setStandardErrorFile(device->logFile());
        device->app.start(QUILLANE_STAGED_APP, {});
        EXPECT_TRUE(device->app.waitForStarted(kTimeoutMs));
        device->lines = std::make_unique<LineReader>(device->app);
        devices_.push_back(std::move(device));
        return *devices_.back();
    }

    // Waits for a line of `device` that `matches`, reading every device's output meanwhile.
    std::optional<QString> waitLine(Device& device, const std::function<bool(const QString&)>& matches, int timeoutMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (auto& d : devices_) d->lines->poll();
            if (auto found = device.lines->find(matches, 100)) return found;
            if (device.app.state() == QProcess::NotRunning) break;
        }
        ADD_FAILURE() << device.name.toStdString() << " printed no awaited line:\n"
                      << device.lines->transcript().toStdString() << "\n--- its log ---\n"
                      << device.log().toStdString();
        return std::nullopt;
    }
    bool saw(Device& device, const QString& expected) {
        return waitLine(device, [&](const QString& l) { return l == expected; }).has_value();
    }
    // Sends one probe command and waits for its answer line.
    json command(Device& device, json command) {
        const int id = device.nextId++;
        command["id"] = id;
        device.app.write(QByteArray::fromStdString(command.dump()) + "\n");
        device.app.waitForBytesWritten(kTimeoutMs);
        const auto line = waitLine(device, [&](const QString& l) {
            const json answer = probeJson(l);
            return answer.is_object() && answer.value("id", json()) == json(id);
        });
        return line ? probeJson(*line) : json();
    }
    // Waits until the device is signed in and its connection is up.
    bool signedIn(Device& device) {
        return saw(device, "SIGN-IN app-state authenticated:true") && saw(device, "SIGN-IN authenticated-state 1");
    }
    // Waits for a watch line of `taskId` whose task satisfies `holds`.
    std::optional<json> watched(Device& device, const std::string& taskId, const std::function<bool(const json&)>& holds) {
        const auto line = waitLine(device, [&](const QString& l) {
            const json w = probeJson(l);
            return w.is_object() && w.value("watch", json()) == json(taskId) && w.contains("task") && w["task"].is_object() && holds(w["task"]);
        });
        if (!line) return std::nullopt;
        return probeJson(*line)["task"];
    }
    template <class Pred>
    bool until(Pred done, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (auto& d : devices_) d->lines->poll();
            if (done()) return true;
            QThread::msleep(100);
        }
        return done();
    }

    Xvfb xvfb_;
    DevServerProcess server_;
    std::vector<std::unique_ptr<Device>> devices_;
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
