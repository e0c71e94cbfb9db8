// A rich-text body across the real processes: the notes of a task Alice shares with Bob, open in
// both users' windows (each a staged quillane with its own zynhelper, data and runtime folders,
// against the stand-in on 127.0.0.1). The body probe types in each window's editor while the
// other user types; presence, the stored bodies and the server's body are read back.
#include "tests/e2e/device_rig.h"

#include "kit/delta/delta.h"
#include "kit/json/json_parse.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

namespace quillane::host {
namespace {

using namespace e2e;

class BodyAcrossProcesses : public StandInDevices {
protected:
    json bodyOf(const std::string& taskId) { return json{{"id", taskId}, {"runtimeType", "task"}}; }
    json state(Device& device, const json& body) { return ok(device, {{"method", "bodyState"}, {"body", body}}); }
    // The server's version and contents of the task's notes.
    json serverState(const std::string& taskId) { return server_.control("delta-state", {{"uuid", taskId}, {"type", 1}}).json(); }
    // The device's stored row: version, contents and whether anything is pending.
    json storedRow(Device& device, const std::string& taskId) {
        const json rows = databaseRows(device.databaseFile(),
                                       QStringLiteral("SELECT version, contents, changes_being_currently_pushed IS NULL AND queued_changes IS NULL "
                                                      "FROM delta_documents WHERE parent_id = ?"),
                                       QString::fromStdString(taskId));
        return rows.empty() ? json() : rows[0];
    }
    // The X window of the body's window on the test's display (empty when none shows).
    QString bodyWindow(const std::string& taskId) {
        QString found;
        runOnDisplay(xvfb_.display(), "xdotool",
                     {"search", "--sync", "--onlyvisible", "--name", QStringLiteral("^Quillane body %1$").arg(QString::fromStdString(taskId))}, &found);
        return found.section('\n', 0, 0);
    }
    static kit::Delta deltaOf(const json& value) { return kit::Delta::fromJson(value.is_string() ? kit::parseJson(value.get<std::string>()) : value); }
    static json typed(const kit::Delta& change) { return change.toJson(); }
    // Alice's and Bob's windows, and a new task of Alice's shared with Bob.
    struct SharedTask {
        Device& alice;
        Device& bob;
        std::string bobId;
        std::string task;
        json body;
    };
    SharedTask aliceSharesATaskWithBob() {
        auto devices = aliceAndBobDevices();
        auto& a = devices.alice;
        auto& b = devices.bob;
        auto& bob = devices.bobId;
        const std::string t = newId();
        EXPECT_EQ(ok(a, {{"method", "createTask"}, {"title", "Shopping"}, {"taskId", t}}).value("taskId", std::string()), t);
        ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessGranted"}}}});
        return {a, b, bob, t, bodyOf(t)};
    }
    // The task's notes, created empty by Alice, open in her window's editor (deltas from its
    // change log with `diffless`, else whole bodies) and in Bob's probe, each seeing the other. A
    // failure says which step it waited for and what the devices and the stand-in held then.
    ::testing::AssertionResult openInAlicesWindowAndBobsProbe(const SharedTask& shared, bool diffless) {
        Device& a = shared.alice;
        Device& b = shared.bob;
        const std::string& bob = shared.bobId;
        const std::string& t = shared.task;
        const json& body = shared.body;
        const auto jobsOf = [&](Device& device) {
            return databaseRows(device.databaseFile(), QStringLiteral("SELECT * FROM jobs")).dump();
        };
        if (!until([&] {
                return serverState(t)["version"].get<int>() >= 1 &&
                       databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0);
            }))
            return ::testing::AssertionFailure() << "the task's empty notes never reached the stand-in with Alice's jobs all done: the stand-in holds "
                                                 << serverState(t).dump() << ", Alice's jobs " << jobsOf(a) << ", her stored notes " << storedRow(a, t).dump()
                                                 << "\n" << a.log().toStdString();
        ok(a, {{"method", "createBody"}, {"body", body}});
        if (!until([&] {
                return databaseValue(b.databaseFile(), QStringLiteral("SELECT count(*) FROM tasks WHERE id = ?"), QString::fromStdString(t)) == json(1);
            }))
            return ::testing::AssertionFailure() << "the task shared with Bob never reached his device: his tasks "
                                                 << databaseRows(b.databaseFile(), QStringLiteral("SELECT id, title FROM tasks")).dump() << ", his jobs "
                                                 << jobsOf(b) << "\n" << b.log().toStdString();
        ok(a, {{"method", "openBody"}, {"body", body}, {"window", true}, {"difflessDeltas", diffless}});
        ok(b, {{"method", "openBody"}, {"body", body}});
        json seen;
        if (!until([&] { return (seen = state(a, body))["present"].dump().find(bob) != std::string::npos; }))
            return ::testing::AssertionFailure() << "Alice's window never saw Bob (" << bob << ") present on the notes: she holds " << seen.dump()
                                                 << ", Bob holds " << state(b, body).dump() << "\nAlice: " << a.log().toStdString()
                                                 << "\nBob: " << b.log().toStdString();
        return ::testing::AssertionSuccess();
    }
    // A click at the right end of the line (on its first row) in Alice's window: the caret at
    // its end.
    void clickEndOfLine(Device& alice, const json& body, const QString& window, const char* nodeId) {
        const json rect = ok(alice, {{"method", "bodyLineRect"}, {"body", body}, {"nodeId", nodeId}});
        const int x = rect["x"].get<int>() + rect["width"].get<int>() - 6;
        const int y = rect["y"].get<int>() + std::min(rect["height"].get<int>() / 2, 14);
        ASSERT_EQ(runOnDisplay(xvfb_.display(), "xdotool", {"windowfocus", "--sync", window}), 0);
        ASSERT_EQ(runOnDisplay(xvfb_.display(), "xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"}), 0);
    }
    // Every device's editor and stored row on the server's body, nothing pending.
    bool allOnTheServersBody(const std::vector<Device*>& devices, const std::string& id, int type, const json& body) {
        const json server = server_.control("delta-state", {{"uuid", id}, {"type", type}}).json();
        const kit::Delta contents = deltaOf(server["contents"]);
        for (Device* device : devices) {
            const json row = storedRow(*device, id);
            if (row.is_null() || row[0] != server["version"] || deltaOf(row[1]) != contents || row[2] != 1) return false;
            const json shown = state(*device, body);
            if (deltaOf(shown["shown"]) != contents || deltaOf(shown["full"]) != contents) return false;
        }
        return true;
    }
    // Whether Alice's and Bob's editors and stored rows of task `t`'s notes end on the server's
    // body; a failure tells what each holds.
    bool bothOnTheServersNotes(Device& a, Device& b, const std::string& t, const json& body) {
        const bool converged = until([&] { return allOnTheServersBody({&a, &b}, t, 1, body); });
        EXPECT_TRUE(converged) << serverState(t).dump() << "\nA: " << state(a, body).dump() << " " << storedRow(a, t).dump()
                               << "\nBob: " << state(b, body).dump() << " " << storedRow(b, t).dump();
        return converged;
    }
};

TEST_F(BodyAcrossProcesses, TwoUsersTypeInOneBodySeeEachOtherAndEndEqual) {
    auto shared = aliceSharesATaskWithBob();
    auto& a = shared.alice;
    auto& b = shared.bob;
    auto& bob = shared.bobId;
    auto& t = shared.task;
    auto& body = shared.body;
    // The new task's empty notes may be sent already, by the task's creation: one more empty
    // body changes nothing.
    ok(a, {{"method", "createBody"}, {"body", body}});
    ASSERT_TRUE(until([&] { return serverState(t)["version"].get<int>() >= 1; })) << serverState(t).dump() << "\n" << a.log().toStdString();

    // Bob's window opens the notes once the task is shared with him (his device holds it): the
    // presence channel admits only those who may see the task.
    ASSERT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT count(*) FROM tasks WHERE id = ?"), QString::fromStdString(t)) == json(1);
    }));
    ok(a, {{"method", "openBody"}, {"body", body}});
    ok(b, {{"method", "openBody"}, {"body", body}});
    // Each window lists the other user among those present.
    ASSERT_TRUE(until([&] { return state(a, body)["present"].dump().find(bob) != std::string::npos; })) << state(a, body).dump();
    ASSERT_TRUE(until([&] { return state(b, body)["present"].dump().find(userId_) != std::string::npos; })) << state(b, body).dump();

    const kit::DeltaAttributes n1{{QStringLiteral("node_id"), "n1"}};
    ok(a, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().insert(QStringLiteral("Milk\n"), n1))}});
    ASSERT_TRUE(until([&] { return deltaOf(serverState(t)["contents"]).length() == 5 && deltaOf(state(b, body)["shown"]).length() == 5; }))
        << state(b, body).dump() << serverState(t).dump();
    const int base = serverState(t)["version"].get<int>();
    // Both type at the start of the line at once; then Alice undoes hers and redoes it.
    command(a, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().insert(QStringLiteral("Oat "), n1))}});
    command(b, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().insert(QStringLiteral("Cold "), n1))}});
    ASSERT_TRUE(until([&] { return serverState(t)["version"] == base + 2; })) << serverState(t).dump();
    EXPECT_EQ(ok(a, {{"method", "undoBody"}, {"body", body}})["done"], true);
    ASSERT_TRUE(until([&] { return serverState(t)["version"] == base + 3; })) << serverState(t).dump();
    EXPECT_EQ(ok(a, {{"method", "redoBody"}, {"body", body}})["done"], true);
    ASSERT_TRUE(until([&] { return serverState(t)["version"] == base + 4; })) << serverState(t).dump();

    // Everyone ends on the server's body: both editors, both stored rows, nothing pending.
    bothOnTheServersNotes(a, b, t, body);
    const kit::Delta end = deltaOf(serverState(t)["contents"]);
    EXPECT_TRUE(end == kit::Delta().insert(QStringLiteral("Oat Cold Milk\n"), n1) || end == kit::Delta().insert(QStringLiteral("Cold Oat Milk\n"), n1))
        << end.toString().toStdString();

    // Bob closes the body: Alice's window no longer lists him.
    ok(b, {{"method", "closeBody"}, {"body", body}});
    EXPECT_TRUE(until([&] { return state(a, body)["present"].dump().find(bob) == std::string::npos; })) << state(a, body).dump();
    EXPECT_EQ(state(a, body)["rejections"], 0);
}

// A list Alice shares with Bob, open in both windows. Alice's push is stored and passed on but its
// reply is lost; she types on meanwhile (held back behind the unanswered push), and Bob makes
// two changes, the second at the very place of her held-back insert. Every window, stored row
// and the server end on the text worked out by hand.
TEST_F(BodyAcrossProcesses, ASharedListsBodyTakesALostReplyTwoRemoteChangesAndAnInsertAtTheSamePlace) {
    Device& a = firstDeviceOfAlice("A");
    Device& b = firstDevice("B", QStringLiteral("bob@example.com"));
    const std::string bob = userIdOf("bob@example.com");
    const std::string l = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", l}, {"title", "Groceries"}});
    ok(a, {{"method", "sendDocumentEvent"}, {"synchronous", true},
           {"event", {{"runtimeType", "accessGranted"}, {"subscriberId", bob}, {"id", l}}}});
    const json body{{"id", l}, {"runtimeType", "document"}};
    const auto server = [&] { return server_.control("delta-state", {{"uuid", l}, {"type", 0}}).json(); };
    ASSERT_TRUE(until([&] { return server()["version"].get<int>() >= 1; }, 60000)) << server().dump() << "\n" << a.log().toStdString();
    ASSERT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT count(*) FROM documents WHERE id = ?"), QString::fromStdString(l)) == json(1);
    }, 60000)) << b.log().toStdString();
    // Alice's window opens the body once her file holds it.
    ASSERT_TRUE(until([&] { return !storedRow(a, l).is_null(); }, 60000)) << a.log().toStdString();
    ok(a, {{"method", "openBody"}, {"body", body}});

    const kit::DeltaAttributes n1{{QStringLiteral("node_id"), "n1"}};
    const auto line = [&](const char* text) { return kit::Delta().insert(QString::fromUtf8(text) + u'\n', n1); };
    ok(a, {{"method", "typeInBody"}, {"body", body}, {"change", typed(line("Milk"))}});
    // Bob's file gets the body with the change (the list was shared after its empty body went).
    ASSERT_TRUE(until([&] {
        const json row = storedRow(b, l);
        return !row.is_null() && deltaOf(row[1]) == line("Milk");
    }, 60000)) << storedRow(b, l).dump() << "\n" << b.log().toStdString();
    ok(b, {{"method", "openBody"}, {"body", body}});
    ASSERT_TRUE(until([&] { return allOnTheServersBody({&a, &b}, l, 0, body) && deltaOf(server()["contents"]) == line("Milk"); }, 60000))
        << server().dump() << "\nA: " << state(a, body).dump() << " " << storedRow(a, l).dump() << "\nBob: " << state(b, body).dump() << " "
        << storedRow(b, l).dump();
    const int base = server()["version"].get<int>();

    // Alice's "Oat " is stored and reaches Bob; her window hears nothing back.
    ASSERT_EQ(server_.control("fault", {{"action", "apply-withhold"}, {"event", "Update"}, {"userId", userId_}}).status, 200);
    ok(a, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().insert(QStringLiteral("Oat "), n1))}});
    ASSERT_TRUE(until([&] { return server()["version"] == base + 1 && deltaOf(state(b, body)["shown"]) == line("Oat Milk"); }))
        << server().dump() << "\nBob: " << state(b, body).dump();
    // She types at the end of the line; it waits behind her unanswered push.
    ok(a, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().retain(8).insert(QStringLiteral(" today"), n1))}});
    // Bob's two changes, the second at the place of her " today".
    ok(b, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().retain(4).insert(QStringLiteral("Cold "), n1))}});
    ASSERT_TRUE(until([&] { return server()["version"] == base + 2; })) << server().dump();
    ok(b, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().retain(13).insert(QStringLiteral("!"), n1))}});

    // The remote insert comes first at one place: "!" before " today".
    const kit::Delta expected = line("Oat Cold Milk! today");
    EXPECT_TRUE(until([&] { return server()["version"] == base + 4 && allOnTheServersBody({&a, &b}, l, 0, body); }, 60000))
        << server().dump() << "\nA: " << state(a, body).dump() << " " << storedRow(a, l).dump() << "\nBob: " << state(b, body).dump()
        << " " << storedRow(b, l).dump();
    EXPECT_EQ(deltaOf(server()["contents"]), expected) << server().dump();
    EXPECT_EQ(deltaOf(state(a, body)["shown"]), expected);
    EXPECT_EQ(deltaOf(state(b, body)["shown"]), expected);
    EXPECT_EQ(state(a, body)["rejections"], 0);
    EXPECT_EQ(state(b, body)["rejections"], 0);
}

// Alice's notes show in a real window of her quillane; she clicks into its editor and types with
// real keys (xdotool on the test's display) while Bob edits the same notes through his probe. Her
// window, both stored rows and the server end on one body with both edits whole.
TEST_F(BodyAcrossProcesses, AliceTypesIntoTheVisibleEditorWhileBobEditsAndBothEndEqual) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is needed";
    auto shared = aliceSharesATaskWithBob();
    auto& a = shared.alice;
    auto& b = shared.bob;
    auto& bob = shared.bobId;
    auto& t = shared.task;
    auto& body = shared.body;
    // The task's creation has sent its empty notes and had their reply (the server holds them and
    // Alice's queue is empty); one more empty body keeps them as they are, so her device counts on
    // from the server's version.
    ASSERT_TRUE(until([&] {
        return serverState(t)["version"].get<int>() >= 1 &&
               databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0);
    })) << serverState(t).dump() << "\n" << databaseRows(a.databaseFile(), QStringLiteral("SELECT * FROM jobs")).dump();
    ok(a, {{"method", "createBody"}, {"body", body}});
    ASSERT_TRUE(until([&] { return serverState(t)["version"].get<int>() >= 1; })) << serverState(t).dump() << "\n" << a.log().toStdString();
    ASSERT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT count(*) FROM tasks WHERE id = ?"), QString::fromStdString(t)) == json(1);
    }));
    ok(a, {{"method", "openBody"}, {"body", body}, {"window", true}});
    ok(b, {{"method", "openBody"}, {"body", body}});
    ASSERT_TRUE(until([&] { return state(a, body)["present"].dump().find(bob) != std::string::npos; })) << state(a, body).dump();

    const QString display = xvfb_.display();
    const QString window = bodyWindow(t);
    ASSERT_FALSE(window.isEmpty());
    // A click below the text puts the caret at the end of the last line; the keys go to the
    // window that has the focus. Each click lands 20 px beside the one before: two clicks at one
    // place within the double-click time select the word there, and the next keys replace it.
    int clicks = 0;
    const auto clickAndType = [&](const QString& text) {
        const QString x = QString::number(400 + 20 * (clicks++ % 2));
        ASSERT_EQ(runOnDisplay(display, "xdotool", {"windowfocus", "--sync", window}), 0);
        ASSERT_EQ(runOnDisplay(display, "xdotool", {"mousemove", "--window", window, x, "300", "click", "1"}), 0);
        ASSERT_EQ(runOnDisplay(display, "xdotool", {"type", "--delay", "40", text}), 0);
    };
    const auto text = [](const json& contents) {
        QString all;
        const kit::Delta delta = deltaOf(contents);
        for (const auto& op : delta.operations()) all += op.text;
        return all.toStdString();
    };
    clickAndType(QStringLiteral("Milk"));
    ASSERT_TRUE(until([&] { return text(serverState(t)["contents"]) == "Milk\n" && text(state(b, body)["shown"]) == "Milk\n"; }))
        << serverState(t).dump() << "\nA: " << state(a, body).dump() << "\nBob: " << state(b, body).dump();

    // Alice goes on typing at the end while Bob's edit at the start arrives: her caret moves
    // with her text, and what she types after it still lands at the end.
    clickAndType(QStringLiteral(" and"));
    const kit::DeltaAttributes firstLine = deltaOf(serverState(t)["contents"]).operations().front().attributes;
    command(b, {{"method", "typeInBody"}, {"body", body}, {"change", typed(kit::Delta().insert(QStringLiteral("Oat "), firstLine))}});
    ASSERT_EQ(runOnDisplay(display, "xdotool", {"type", "--delay", "40", " eggs"}), 0);

    bothOnTheServersNotes(a, b, t, body);
    EXPECT_EQ(text(serverState(t)["contents"]), "Oat Milk and eggs\n") << serverState(t).dump();
    EXPECT_EQ(deltaOf(state(a, body)["shown"]).operations().size(), 1u) << "one line, one run: " << state(a, body).dump();
    EXPECT_EQ(state(a, body)["rejections"], 0);
    EXPECT_EQ(state(b, body)["rejections"], 0);

    // The window as it looks, in both themes (kept in QUILLANE_BODY_E2E_KEEP when set).
    const QString keep = qEnvironmentVariable("QUILLANE_BODY_E2E_KEEP", a.runtime.home.path());
    QDir().mkpath(keep);
    for (const char* theme : {"light", "dark"}) {
        const QString path = keep + QStringLiteral("/body-window-%1.png").arg(QString::fromLatin1(theme));
        const json size = ok(a, {{"method", "grabBody"}, {"body", body}, {"path", path.toStdString()}, {"theme", theme}});
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.width(), size["width"].get<int>());
        // The background of the theme at the window's corner.
        EXPECT_EQ(qGray(image.pixel(2, 2)) < 128, std::string(theme) == "dark") << theme;
    }
}

// Alice's notes, open in her window's editor, hold what Bob's probe put there: a task line, a
// divider, a bulleted item, an attachment and an empty line. Each shows as its kind under its
// node id. Alice types "---" into the empty line with real keys: a divider on both devices; she
// presses Return at the end of the task line: a new task line on both, and its task at the
// stand-in. With deltas made from the editor's change log and with whole bodies, the server's
// body, both stored rows and both editors end equal.
class BodyLinesAcrossProcesses : public BodyAcrossProcesses, public ::testing::WithParamInterface<bool> {};

TEST_P(BodyLinesAcrossProcesses, TypedDividersAndNewTaskLinesReachBothDevicesAndTheStandIn) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is needed";
    const bool diffless = GetParam();
    auto shared = aliceSharesATaskWithBob();
    auto& a = shared.alice;
    auto& b = shared.bob;
    auto& bob = shared.bobId;
    auto& t = shared.task;
    auto& body = shared.body;
    ASSERT_TRUE(openInAlicesWindowAndBobsProbe({a, b, bob, t, body}, diffless));

    const auto line = [](const char* id) { return kit::DeltaAttributes{{QStringLiteral("node_id"), id}}; };
    kit::DeltaAttributes task = line("task-line");
    task.set(QStringLiteral("task_id"), "task-of-the-line");
    kit::DeltaAttributes divider = line("divider-1");
    divider.set(QStringLiteral("horizontal_rule"), true);
    divider.set(QStringLiteral("divider_color_index"), 2);
    divider.set(QStringLiteral("divider_variant_index"), 3);
    kit::DeltaAttributes item = line("item-1");
    item.set(QStringLiteral("list_item"), "unordered");
    item.set(QStringLiteral("indent"), 0);
    kit::DeltaAttributes attachment = line("attachment-1");
    attachment.set(QStringLiteral("attachment_id"), "attachment-of-the-line");
    const kit::Delta lines = kit::Delta()
                                 .insert(QStringLiteral("Buy milk\n"), task)
                                 .insert(QStringLiteral("\n"), divider)
                                 .insert(QStringLiteral("Oats\n"), item)
                                 .insert(QStringLiteral("\n"), attachment)
                                 .insert(QStringLiteral("\n"), line("empty-1"));
    command(b, {{"method", "typeInBody"}, {"body", body}, {"change", typed(lines)}});
    ASSERT_TRUE(until([&] { return deltaOf(state(a, body)["shown"]) == lines; })) << logsOfEveryDevice();

    const QString display = xvfb_.display();
    const QString window = bodyWindow(t);
    ASSERT_FALSE(window.isEmpty());
    const auto kinds = [&](const json& contents) {
        std::vector<std::string> out;
        const kit::Delta delta = deltaOf(contents);
        for (const auto& op : delta.operations()) {
            if (!op.text.endsWith(QLatin1Char('\n'))) continue;
            const auto& attrs = op.attributes;
            out.push_back(attrs.contains(QStringLiteral("horizontal_rule")) ? "divider"
                          : attrs.contains(QStringLiteral("task_id"))       ? "task"
                          : attrs.contains(QStringLiteral("list_item"))     ? "item"
                          : attrs.contains(QStringLiteral("attachment_id")) ? "attachment"
                                                                            : "text");
        }
        return out;
    };

    clickEndOfLine(a, body, window, "empty-1");
    ASSERT_EQ(runOnDisplay(display, "xdotool", {"key", "--delay", "60", "minus", "minus", "minus"}), 0);
    const std::vector<std::string> withDivider = {"task", "divider", "item", "attachment", "divider", "text"};
    ASSERT_TRUE(until([&] { return kinds(state(b, body)["shown"]) == withDivider && kinds(state(a, body)["shown"]) == withDivider; }))
        << "A: " << state(a, body).dump() << "\nBob: " << state(b, body).dump();

    clickEndOfLine(a, body, window, "task-line");
    ASSERT_EQ(runOnDisplay(display, "xdotool", {"key", "Return"}), 0);
    const std::vector<std::string> withTask = {"task", "task", "divider", "item", "attachment", "divider", "text"};
    ASSERT_TRUE(until([&] { return kinds(state(b, body)["shown"]) == withTask; }))
        << "A: " << state(a, body).dump() << "\nBob: " << state(b, body).dump();
    // The new line's task reaches the stand-in.
    const auto ops = deltaOf(state(b, body)["shown"]).operations();
    std::string newTask;
    for (const auto& op : ops) {
        const kit::Json* id = op.attributes.find(QStringLiteral("task_id"));
        if (id && id->is_string() && id->get<std::string>() != "task-of-the-line") newTask = id->get<std::string>();
    }
    ASSERT_FALSE(newTask.empty());
    const QString events = QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite"));
    EXPECT_TRUE(until([&] {
        return databaseValue(events, QStringLiteral("SELECT count(*) FROM events WHERE resource = ?"), QString::fromStdString(newTask)) != json(0);
    })) << newTask;

    bothOnTheServersNotes(a, b, t, body);
    EXPECT_EQ(state(a, body)["rejections"], 0);
    EXPECT_EQ(state(b, body)["rejections"], 0);

    const QString keep = qEnvironmentVariable("QUILLANE_BODY_E2E_KEEP", a.runtime.home.path());
    QDir().mkpath(keep);
    for (const char* theme : {"light", "dark"}) {
        const QString path = keep + QStringLiteral("/body-lines-%1-%2.png").arg(QString::fromLatin1(theme), diffless ? "diffless" : "whole");
        ok(a, {{"method", "grabBody"}, {"body", body}, {"path", path.toStdString()}, {"theme", theme}});
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

// Bob's device pushes what an editor would never make: one task on two lines. Alice's window
// shows both lines under their node ids, and what she types next goes on without losing either.
TEST_F(BodyAcrossProcesses, ATaskOnTwoLinesFromAnotherDeviceShowsBothAndStaysWhileAliceTypes) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is needed";
    auto shared = aliceSharesATaskWithBob();
    auto& a = shared.alice;
    auto& b = shared.bob;
    auto& bob = shared.bobId;
    auto& t = shared.task;
    auto& body = shared.body;
    ASSERT_TRUE(openInAlicesWindowAndBobsProbe({a, b, bob, t, body}, true));

    const auto attributes = [](const char* id, std::initializer_list<std::pair<const char*, json>> more) {
        kit::DeltaAttributes out{{QStringLiteral("node_id"), id}};
        for (const auto& [key, value] : more) out.set(QString::fromLatin1(key), value);
        return out;
    };
    const auto push = [&](const kit::Delta& change) { command(b, {{"method", "typeInBody"}, {"body", body}, {"change", typed(change)}}); };
    const auto lineIds = [&](const json& contents) {
        std::vector<std::string> ids;
        const kit::Delta delta = deltaOf(contents);
        for (const auto& op : delta.operations())
            if (const kit::Json* id = op.attributes.find(QStringLiteral("node_id")); id && op.text.endsWith(QLatin1Char('\n'))) ids.push_back(id->get<std::string>());
        return ids;
    };
    push(kit::Delta()
             .insert(QStringLiteral("Buy milk\n"), attributes("line-1", {{"task_id", "task-on-two-lines"}}))
             .insert(QStringLiteral("\n"), attributes("paragraph", {})));
    ASSERT_TRUE(until([&] { return lineIds(state(a, body)["shown"]) == std::vector<std::string>{"line-1", "paragraph"}; })) << state(a, body).dump();

    // The same task on a second line: both lines show.
    push(kit::Delta().insert(QStringLiteral("Buy milk\n"), attributes("line-2", {{"task_id", "task-on-two-lines"}})));
    ASSERT_TRUE(until([&] { return lineIds(state(a, body)["shown"]) == std::vector<std::string>{"line-2", "line-1", "paragraph"}; }))
        << state(a, body).dump();
    // The one error reported is the duplicate: the old line stood in for the new line with its
    // id, and no node id came twice into Alice's document.
    const auto reported = [&] {
        QFile file(a.dataFile(QStringLiteral("error_reports.jsonl")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(until([&] { return reported().contains(QStringLiteral("Two or more TaskItemNodes found matching {task-on-two-lines}")); }, 10000))
        << reported().right(4000).toStdString();
    EXPECT_FALSE(reported().contains(QStringLiteral("is already in the document"))) << reported().right(4000).toStdString();

    const QString window = bodyWindow(t);
    ASSERT_FALSE(window.isEmpty());
    clickEndOfLine(a, body, window, "paragraph");
    ASSERT_EQ(runOnDisplay(xvfb_.display(), "xdotool", {"type", "--delay", "40", "ok"}), 0);
    const auto text = [](const json& contents) {
        std::string all;
        const kit::Delta delta = deltaOf(contents);
        for (const auto& op : delta.operations()) all += op.text.toStdString();
        return all;
    };
    ASSERT_TRUE(until([&] { return text(serverState(t)["contents"]).find("ok\n") != std::string::npos; })) << serverState(t).dump();
    EXPECT_TRUE(until([&] { return allOnTheServersBody({&a, &b}, t, 1, body); })) << serverState(t).dump() << "\nA: " << state(a, body).dump();
    EXPECT_EQ(text(serverState(t)["contents"]), "Buy milk\nBuy milk\nok\n");
    EXPECT_EQ(lineIds(serverState(t)["contents"]), (std::vector<std::string>{"line-2", "line-1", "paragraph"}));
}

// A list body of 590 KB (7,000 lines) written on one of Alice's devices, most of it in one push:
// it shows whole on the list page of her other device, open while it arrives, and again after
// that device restarts, and on a third device that had never held it; every device stores the
// stand-in's body. A body written without node ids on its lines shows its lines there too.
TEST_F(BodyAcrossProcesses, ALongListBodyWrittenOnOneDeviceShowsOnTheOtherDevicesListPages) {
    Device& a = firstDeviceOfAlice(QStringLiteral("a"));
    Device& b = otherDeviceOfAlice(QStringLiteral("b"));
    const std::string list = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", list}, {"title", "Long list"}});
    const json body{{"id", list}, {"runtimeType", "document"}};
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0); }));
    ok(a, {{"method", "createBody"}, {"body", body}});
    ok(a, {{"method", "openBody"}, {"body", body}});
    const auto lineText = [](int i) { return QStringLiteral("Line %1 of the long list, with enough words to be a real line of text").arg(i); };
    constexpr int kLines = 7000;
    // Shows the list on the device's page: true once its first and last lines show.
    const auto showsOnThePage = [&](Device& device, bool route) {
        if (route) ok(device, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
        json first, last;
        const bool shown = until([&] {
            first = ok(device, {{"method", "editorLineRect"}, {"text", lineText(0).toStdString()}});
            last = ok(device, {{"method", "editorLineRect"}, {"text", lineText(kLines - 1).toStdString()}});
            return first.value("shown", false) && last.value("shown", false);
        }, 60000);
        EXPECT_TRUE(shown) << device.name.toStdString() << ": " << first.dump() << " " << last.dump() << "\n"
                           << command(device, {{"method", "shell"}}).dump();
        return shown;
    };
    ASSERT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT count(*) FROM documents WHERE id = ?"), QString::fromStdString(list)) == json(1);
    }));
    ok(b, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    ASSERT_TRUE(until([&] { return ok(b, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("shown", false); }, 60000));

    // 6,000 lines in one push, then 1,000 more.
    std::size_t bytes = 0;
    qsizetype written = 0;
    for (const auto& [from, to] : {std::pair{0, 6000}, std::pair{6000, kLines}}) {
        kit::Delta change;
        if (written > 0) change.retain(int(written));
        for (int i = from; i < to; ++i) {
            const QString text = lineText(i) + QLatin1Char('\n');
            change.insert(text, kit::DeltaAttributes{{QStringLiteral("node_id"), "line-" + std::to_string(i)}});
            written += text.size();
        }
        bytes += typed(change).dump().size();
        ASSERT_FALSE(command(a, {{"method", "typeInBody"}, {"body", body}, {"change", typed(change)}}, 120000).is_null());
    }
    ASSERT_GT(bytes, 572'000u);
    const auto serverText = [&] {
        std::string all;
        const json server = server_.control("delta-state", {{"uuid", list}, {"type", 0}}).json();
        if (!server.contains("contents")) return all;
        const kit::Delta contents = deltaOf(server["contents"]);
        for (const auto& op : contents.operations()) all += op.text.toStdString();
        return all;
    };
    ASSERT_TRUE(until([&] { return serverText().find(lineText(kLines - 1).toStdString()) != std::string::npos; }, 120000))
        << serverText().size() << " characters on the stand-in";
    const auto storesTheServersBody = [&](Device& device) {
        return until([&] {
            const json stored = databaseRows(device.databaseFile(), QStringLiteral("SELECT contents FROM delta_documents WHERE parent_id = ?"),
                                             QString::fromStdString(list));
            if (stored.empty()) return false;
            std::string text;
            const kit::Delta contents = deltaOf(stored[0][0]);
            for (const auto& op : contents.operations()) text += op.text.toStdString();
            return text == serverText();
        });
    };

    EXPECT_TRUE(showsOnThePage(b, false));
    EXPECT_TRUE(storesTheServersBody(b));
    ASSERT_TRUE(restartDevice(b));
    EXPECT_TRUE(showsOnThePage(b, true));
    Device& c = otherDeviceOfAlice(QStringLiteral("c"));
    EXPECT_TRUE(showsOnThePage(c, true));
    EXPECT_TRUE(storesTheServersBody(c));

    // A body another program wrote without node ids on its lines still shows line by line.
    const std::string bare = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", bare}, {"title", "Bare lines"}});
    const json bareBody{{"id", bare}, {"runtimeType", "document"}};
    ok(a, {{"method", "createBody"}, {"body", bareBody}});
    ok(a, {{"method", "openBody"}, {"body", bareBody}});
    kit::Delta bareLines;
    bareLines.insert(QStringLiteral("First bare line\nSecond bare line\n"));
    bareLines.insert(QStringLiteral("Third bare line\n"));
    ASSERT_FALSE(command(a, {{"method", "typeInBody"}, {"body", bareBody}, {"change", typed(bareLines)}}, 60000).is_null());
    ASSERT_TRUE(until([&] {
        return databaseValue(c.databaseFile(), QStringLiteral("SELECT count(*) FROM documents WHERE id = ?"), QString::fromStdString(bare)) == json(1);
    }));
    ok(c, {{"method", "replaceRoute"}, {"path", "/lists/" + bare}});
    json lines[3];
    EXPECT_TRUE(until([&] {
        bool all = true;
        for (int i = 0; i < 3; ++i) {
            const char* text[] = {"First bare line", "Second bare line", "Third bare line"};
            lines[i] = ok(c, {{"method", "editorLineRect"}, {"text", text[i]}});
            all = all && lines[i].value("shown", false);
        }
        return all;
    }, 60000)) << lines[0].dump() << " " << lines[1].dump() << " " << lines[2].dump() << "\n" << c.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(DifflessDeltas, BodyLinesAcrossProcesses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ChangeLogDeltas" : "WholeBodies"; });

}  // namespace
}  // namespace quillane::host
