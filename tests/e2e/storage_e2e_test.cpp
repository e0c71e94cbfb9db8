// The helper's data folder on a small file system of the test's own (a tmpfs mount; skipped where
// the machine allows no mount): filled up while the user ticks and renames rows of the Inbox,
// creates a task with Ctrl+K and types into a list's body, its helper killed then, the user
// typing on, then given room again; and mounted read-only for a start, then made writable
// again. What the user did is told at once on screen, shown throughout, kept, and reaches
// db.sqlite and the stand-in exactly once once the file takes writes.
#include "tests/e2e/device_rig.h"

#include "kit/json/json_parse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <set>

#include <signal.h>

namespace quillane::host::e2e {
namespace {

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class StorageAcrossProcesses : public StandInDevices {
protected:
    void TearDown() override {
        // The processes end before their folder is unmounted.
        StandInDevices::TearDown();
        if (!mounted_.isEmpty() && !run("umount", {mounted_})) run("umount", {"-l", mounted_});
    }

    // The device's data folder moved onto a small tmpfs of its own (its files copied over) while
    // the device is stopped; false where the machine allows no mount.
    bool onASmallFileSystem(Device& device) {
        const QString folder = QFileInfo(device.databaseFile()).absolutePath();
        const QString aside = folder + QStringLiteral(".before");
        bool mounted = false;
        const bool restarted = restartDevice(device, [&] {
            if (!QDir().rename(folder, aside) || !QDir().mkpath(folder)) return;
            if (!run("mount", {"-t", "tmpfs", "-o", "size=16m,mode=0700", "tmpfs", folder})) {
                QDir(folder).removeRecursively();
                QDir().rename(aside, folder);
                return;
            }
            mounted_ = folder;
            mounted = run("cp", {"-a", aside + QStringLiteral("/."), folder}) && QDir(aside).removeRecursively();
        });
        EXPECT_TRUE(restarted) << logsOfEveryDevice();
        return mounted && restarted;
    }

    // Fills the mount with a file until it takes no more.
    QString fill() {
        const QString path = mounted_ + QStringLiteral("/filler");
        QFile filler(path);
        EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return path;
    }

    bool snackbarShows(Device& device, const std::string& text, json* seen) {
        return until([&] {
            *seen = command(device, json{{"method", "snackbars"}});
            return seen->dump().find(text) != std::string::npos;
        }, 20000);
    }

    // The body of the list on the stand-in, as plain text.
    std::string serverText(const std::string& listId) {
        const json state = server_.control("delta-state", {{"uuid", listId}, {"type", 0}}).json();
        json contents = state.value("contents", json::array());
        if (contents.is_string()) contents = kit::parseJsonOrDiscarded(contents.get<std::string>());
        std::string text;
        for (const auto& op : contents.is_array() ? contents : contents.value("ops", json::array()))
            if (op.value("insert", json()).is_string()) text += op["insert"].get<std::string>();
        return text;
    }
    // The list's body in the device's db.sqlite, as plain text.
    static std::string storedText(Device& device, const std::string& listId) { return storedBodyText(device.databaseFile(), listId); }
    // The distinct tasks titled `title` the stand-in was told of.
    std::set<std::string> createdOnTheStandIn(const std::string& title) {
        std::set<std::string> ids;
        for (const json& payload : taskEvents())
            if (payload.is_object() && payload.contains("taskCreated") && payload["taskCreated"].value("title", std::string()) == title)
                ids.insert(payload.value("uuid", std::string()));
        return ids;
    }
    // The stand-in's events of the task `id` that carry `kind` ("taskCompleted", ...).
    std::vector<json> eventsOfTask(const std::string& id, const std::string& kind) {
        std::vector<json> found;
        for (const json& payload : taskEvents())
            if (payload.is_object() && payload.value("uuid", std::string()) == id && payload.contains(kind)) found.push_back(payload[kind]);
        return found;
    }
    json taskColumn(Device& device, const char* column, const std::string& id) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT %1 FROM tasks WHERE id = ?").arg(QLatin1String(column)),
                             QString::fromStdString(id));
    }
    // A task of the device's Inbox made through its probe, on the stand-in: its id.
    std::string taskInTheInbox(Device& device, const std::string& title) {
        const std::string id = ok(device, {{"method", "createTask"}, {"title", title}, {"scope", "inbox"}}).value("taskId", std::string());
        EXPECT_FALSE(id.empty()) << logsOfEveryDevice();
        EXPECT_TRUE(until([&] { return eventsOfTask(id, "taskCreated").size() == 1; })) << logsOfEveryDevice();
        return id;
    }
    // Where the window's keyboard is: the focused control's class.
    std::string keyboardIn(Device& device) { return command(device, {{"method", "focus"}}).value("focus", json()).dump(); }

    static int countOf(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }

    // A new list of the device with "Oat milk" typed into its body, on the stand-in: its window.
    QString typedIntoANewList(Device& device, const std::string& list) {
        const QString window = openNewList(device, list);
        if (::testing::Test::HasFailure()) return window;
        type(window, "Oat milk");
        EXPECT_TRUE(until([&] { return serverText(list).find("Oat milk") != std::string::npos; })) << serverText(list) << logsOfEveryDevice();
        return window;
    }

    QString mounted_;
};

TEST_F(StorageAcrossProcesses, WhatTheUserDoesOnAFullDiskOrAReadOnlyFolderIsToldKeptAndStoredOnce) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    // The appearance of the grabs is taken while the file takes writes (it is an account setting).
    takeAppearance(alice);
    if (!onASmallFileSystem(alice)) GTEST_SKIP() << "this machine allows no mount of a small file system";
    ASSERT_TRUE(signedIn(alice)) << logsOfEveryDevice();
    const std::string tick = taskInTheInbox(alice, "tick me");
    const std::string name = taskInTheInbox(alice, "name me");
    const std::string list = newId();
    const QString window = typedIntoANewList(alice, list);
    ASSERT_FALSE(HasFailure());

    // The disk fills up: what is ticked, renamed, created and typed now is told at once, and kept.
    const QString filler = fill();
    ok(alice, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    ASSERT_NO_FATAL_FAILURE(tickRow(alice, tick, 0));
    json seen;
    EXPECT_TRUE(snackbarShows(alice, "The disk is full: what you change now is kept in memory until there is room to save it.", &seen))
        << seen.dump() << logsOfEveryDevice();
    EXPECT_EQ(keyboardIn(alice), "\"quillane::TaskListView\"") << "the tick's click put the keyboard in the list" << inputTrace(alice);
    ASSERT_NO_FATAL_FAILURE(renameRow(alice, window, name, "name me renamed", 0));
    EXPECT_TRUE(until([&] { return command(alice, {{"method", "focus"}}).value("name", std::string()) == "taskRow:" + name; }, 10000))
        << "Return left the keyboard on the renamed row: " << command(alice, {{"method", "focus"}}).dump() << inputTrace(alice);
    keys(window, "ctrl+k");
    ASSERT_TRUE(until([&] { return command(alice, {{"method", "controlRect"}, {"name", "ModalBarrier"}}).value("shown", false); }, 20000))
        << "Ctrl+K opened no dialog";
    type(window, "buy milk");
    keys(window, "Return");
    EXPECT_TRUE(until([&] { return !command(alice, {{"method", "controlRect"}, {"name", "ModalBarrier"}}).value("shown", false); }, 20000))
        << "the dialog closed";
    // What the Inbox shows: the tick, the new name and the new task, while none is stored.
    std::string milk;
    const auto inboxShowsItAll = [&] {
        const json rows = taskList(alice);
        const auto ticked = rowWithId(rows, tick);
        const auto renamed = rowWithId(rows, name);
        milk.clear();
        for (const json& row : rows.value("rows", json::array()))
            if (row.value("title", std::string()) == "buy milk") milk = row.value("id", std::string());
        return rows.value("shown", false) && (!ticked || ticked->value("checked", false)) && renamed &&
               renamed->value("title", std::string()) == "name me renamed" && !milk.empty();
    };
    EXPECT_TRUE(until(inboxShowsItAll, 20000)) << taskList(alice).dump();
    grab(alice, "storage-disk-full-inbox-" + qEnvironmentVariable("QUILLANE_E2E_APPEARANCE", QStringLiteral("light")));

    const QString inTheList = openList(alice, list);
    ASSERT_FALSE(HasFailure());
    keys(inTheList, "End");
    type(inTheList, " and eggs");
    EXPECT_TRUE(ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false)) << inputTrace(alice);
    grab(alice, "storage-disk-full-" + qEnvironmentVariable("QUILLANE_E2E_APPEARANCE", QStringLiteral("light")));

    // The helper dies while the disk is still full: what it held in memory only is the window's
    // still, which hands it to the next helper.
    const pid_t helper = alice.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(wait_for_exit(helper, 10000));
    ASSERT_TRUE(until([&] {
        const pid_t next = alice.helperPid();
        return next != 0 && next != helper;
    }, 60000)) << "no helper came back\n" << logsOfEveryDevice();
    ASSERT_NE(alice.app.state(), QProcess::NotRunning) << logsOfEveryDevice();
    json editor;
    EXPECT_TRUE(until([&] {
        editor = command(alice, {{"method", "editorText"}}, 10000);
        return editor.value("focused", false) && countOf(editor.value("lines", json::array()).dump(), "Oat milk and eggs") == 1;
    }, 20000)) << editor.dump() << inputTrace(alice);
    EXPECT_EQ(countOf(storedText(alice, list), "eggs"), 0) << "stored on a full disk? " << storedText(alice, list);
    type(window, " and bread");
    ok(alice, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    EXPECT_TRUE(until(inboxShowsItAll, 20000)) << "after the helper died the Inbox shows " << taskList(alice).dump();
    QThread::msleep(2000);
    EXPECT_TRUE(inboxShowsItAll()) << taskList(alice).dump();
    EXPECT_EQ(databaseValue(alice.databaseFile(), "SELECT count(*) FROM tasks WHERE title = ?", "buy milk"), json(0)) << "stored on a full disk?";
    EXPECT_TRUE(taskColumn(alice, "completed_at", tick).is_null()) << "stored on a full disk?";
    EXPECT_EQ(taskColumn(alice, "title", name), json("name me")) << "stored on a full disk?";
    EXPECT_TRUE(createdOnTheStandIn("buy milk").empty());
    EXPECT_TRUE(eventsOfTask(tick, "taskCompleted").empty());
    EXPECT_TRUE(eventsOfTask(name, "taskTitleChanged").empty());

    // Room again: everything lands, once.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(snackbarShows(alice, "The app can save again: what you changed meanwhile is saved.", &seen)) << seen.dump() << logsOfEveryDevice();
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), "SELECT count(*) FROM tasks WHERE title = ?", "buy milk") == json(1); }))
        << databaseValue(alice.databaseFile(), "SELECT count(*) FROM tasks WHERE title = ?", "buy milk").dump() << logsOfEveryDevice();
    EXPECT_TRUE(until([&] { return createdOnTheStandIn("buy milk").size() == 1; })) << logsOfEveryDevice();
    EXPECT_TRUE(until([&] { return !taskColumn(alice, "completed_at", tick).is_null(); })) << logsOfEveryDevice();
    EXPECT_TRUE(until([&] { return taskColumn(alice, "title", name) == json("name me renamed"); })) << taskColumn(alice, "title", name).dump();
    EXPECT_TRUE(until([&] { return eventsOfTask(tick, "taskCompleted").size() == 1 && eventsOfTask(name, "taskTitleChanged").size() == 1; }))
        << logsOfEveryDevice();
    const auto titles = eventsOfTask(name, "taskTitleChanged");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].value("title", std::string()), "name me renamed") << titles[0].dump();
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), "SELECT count(*) FROM jobs WHERE name = 'SendEventToServerJob'") == json(0); }))
        << databaseRows(alice.databaseFile(), "SELECT name, arguments FROM jobs").dump();
    const std::string typed = "Oat milk and eggs and bread";
    EXPECT_TRUE(until([&] { return countOf(serverText(list), typed) == 1 && countOf(storedText(alice, list), typed) == 1; }))
        << "stand-in: " << serverText(list) << "\nfile: " << storedText(alice, list) << "\n" << logsOfEveryDevice();
    EXPECT_EQ(countOf(serverText(list), "eggs"), 1) << serverText(list);
    EXPECT_EQ(countOf(serverText(list), "bread"), 1) << serverText(list);
    EXPECT_EQ(createdOnTheStandIn("buy milk").size(), 1u);

    // A start over a read-only folder reads what it holds, says at once that it cannot write, and
    // keeps what is typed until the folder can be written again.
    ASSERT_TRUE(restartDevice(alice, [&] {
        // A process that just ended may still hold a file open for writing a moment.
        bool readOnly = false;
        for (int i = 0; i < 20 && !(readOnly = run("mount", {"-o", "remount,ro", mounted_})); ++i) QThread::msleep(250);
        QProcess users;
        if (!readOnly) {
            users.start("sh", {"-c", "fuser -vm " + mounted_ + " 2>&1"});
            users.waitForFinished(10000);
        }
        EXPECT_TRUE(readOnly) << users.readAllStandardOutput().toStdString();
    })) << logsOfEveryDevice();
    ASSERT_TRUE(saw(alice, "SIGN-IN app-state authenticated:true")) << logsOfEveryDevice();
    EXPECT_TRUE(snackbarShows(alice, "The app's data folder cannot be written: what you change now is kept in memory until it can be saved.", &seen))
        << seen.dump() << logsOfEveryDevice();
    const QString reopened = openList(alice, list);
    ASSERT_FALSE(HasFailure());
    keys(reopened, "End");
    type(reopened, " and jam");
    grab(alice, "storage-read-only-" + qEnvironmentVariable("QUILLANE_E2E_APPEARANCE", QStringLiteral("light")));
    QThread::msleep(2000);
    EXPECT_EQ(countOf(serverText(list), "jam"), 0) << serverText(list);
    ASSERT_TRUE(run("mount", {"-o", "remount,rw", mounted_}));
    EXPECT_TRUE(snackbarShows(alice, "The app can save again: what you changed meanwhile is saved.", &seen)) << seen.dump() << logsOfEveryDevice();
    const std::string all = typed + " and jam";
    EXPECT_TRUE(until([&] { return countOf(serverText(list), all) == 1 && countOf(storedText(alice, list), all) == 1; }))
        << "stand-in: " << serverText(list) << "\nfile: " << storedText(alice, list) << "\n" << logsOfEveryDevice();
    EXPECT_EQ(countOf(serverText(list), "jam"), 1) << serverText(list);
    EXPECT_EQ(databaseValue(alice.databaseFile(), "SELECT count(*) FROM tasks WHERE title = ?", "buy milk"), json(1));
}

// The data folder removed while the app runs: the helper says so, writes its database back into
// the folder made again, and what the user types afterwards lands there and on the stand-in; the
// next start finds it all.
TEST_F(StorageAcrossProcesses, ADataFolderRemovedWhileTheAppRunsIsWrittenBackAndTheNextStartHasItAll) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(signedIn(alice)) << logsOfEveryDevice();
    const std::string list = newId();
    const QString window = typedIntoANewList(alice, list);
    ASSERT_FALSE(HasFailure());
    const QString database = alice.databaseFile();
    ASSERT_TRUE(QDir(QFileInfo(database).absolutePath()).removeRecursively());
    json seen;
    EXPECT_TRUE(snackbarShows(alice, "The app's data folder was removed: what you change now cannot be kept on this device.", &seen))
        << seen.dump() << logsOfEveryDevice();
    EXPECT_TRUE(snackbarShows(alice, "The app's data folder was made again: what you had and what you change now are kept on this device.", &seen))
        << seen.dump() << logsOfEveryDevice();
    EXPECT_TRUE(QFileInfo::exists(database));
    type(window, " and eggs");
    const std::string typed = "Oat milk and eggs";
    EXPECT_TRUE(until([&] { return countOf(serverText(list), typed) == 1 && countOf(storedText(alice, list), typed) == 1; }))
        << "stand-in: " << serverText(list) << "\nfile: " << storedText(alice, list) << "\n" << logsOfEveryDevice();

    ASSERT_TRUE(restartDevice(alice)) << logsOfEveryDevice();
    EXPECT_TRUE(signedIn(alice)) << logsOfEveryDevice();
    const QString again = openList(alice, list);
    ASSERT_FALSE(HasFailure());
    keys(again, "End");
    type(again, " and bread");
    EXPECT_TRUE(until([&] { return countOf(serverText(list), typed + " and bread") == 1 && countOf(storedText(alice, list), typed + " and bread") == 1; }))
        << "stand-in: " << serverText(list) << "\nfile: " << storedText(alice, list) << "\n" << logsOfEveryDevice();
}

}  // namespace
}  // namespace quillane::host::e2e
