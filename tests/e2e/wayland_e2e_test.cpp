// The app as a native Wayland client: its window and its helper get a Wayland display and no X
// display at all. The compositor is Debian's weston on its X11 back-end inside the case's Xvfb
// (of weston's back-ends the one that takes input, here xdotool's keys and clicks, as a seat of
// the compositor), with the kiosk shell, which shows the window full-screen at the output's top
// left. A Wayland client does not know where its window lies on the screen: Qt reports its
// widgets' places from the position it asked for, so the clicks go to the probe's rectangles
// less the window's own origin as the probe reports it.
#include "tests/e2e/device_rig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace quillane::host::e2e {
namespace {

class WaylandAcrossProcesses : public StandInDevices {
protected:
    void SetUp() override {
        StandInDevices::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_FALSE(QStandardPaths::findExecutable("weston").isEmpty()) << "weston is not installed (scripts/install-deps)";
        ASSERT_TRUE(runtime_.isValid());
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", xvfb_.display());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.remove("WAYLAND_DISPLAY");
        weston_.setProcessEnvironment(env);
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        weston_.setStandardOutputFile(runtime_.filePath("weston.log"));
        weston_.start("weston", {"--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so", "--socket=quillane-e2e", "--width=1024",
                                 "--height=768", "--idle-time=0", "--no-config"});
        ASSERT_TRUE(weston_.waitForStarted(5000));
        ASSERT_TRUE(until([&] { return QFileInfo::exists(socket()); }, 15000)) << westonLog();
        output_ = xdotool(xvfb_.display(), {"search", "--sync", "--class", "weston"}).section('\n', 0, 0);
        ASSERT_FALSE(output_.isEmpty()) << "weston's output window did not map" << westonLog();
        // The keys typed on the display go to the compositor, which hands them to its focused window.
        xdotool(xvfb_.display(), {"windowfocus", "--sync", output_});
    }
    void TearDown() override {
        StandInDevices::TearDown();
        end_process(weston_);
    }
    QString socket() const { return runtime_.filePath("quillane-e2e"); }
    std::string westonLog() const {
        QFile log(runtime_.filePath("weston.log"));
        return log.open(QIODevice::ReadOnly) ? "\nweston:\n" + log.readAll().right(3000).toStdString() : std::string();
    }
    // A window of `email`'s, signed in by the mailed link on a Wayland session.
    Device& waylandDevice(const QString& name, const QString& email) {
        return startDevice(name, email, [&](QProcessEnvironment& env) {
            env.remove("DISPLAY");
            env.insert("WAYLAND_DISPLAY", socket());
            env.insert("XDG_SESSION_TYPE", "wayland");
        });
    }
    // Where the window's content starts in the coordinates the probe reports.
    QPoint windowOrigin(Device& device) {
        const json root = ok(device, {{"method", "controlRect"}, {"name", "engineView"}});
        return QPoint(root.value("x", 0), root.value("y", 0));
    }
    // The point of the screen (weston's output lies at the display's top left) of a probe point.
    void clickAt(Device& device, int x, int y) {
        const QPoint at = QPoint(x, y) - windowOrigin(device);
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        xdotool(xvfb_.display(), {"click", "1"});
    }
    void clickCentre(Device& device, const json& rect) {
        ASSERT_TRUE(rect.value("shown", true) && rect.contains("x")) << "nothing to click: " << rect.dump();
        clickAt(device, rect.value("x", 0) + rect.value("width", 0) / 2, rect.value("y", 0) + rect.value("height", 0) / 2);
    }
    // How often `text` stands in the stand-in's copy of the list's body.
    int occurrencesInBody(const std::string& list, const std::string& text) {
        const std::string body = server_.control("delta-state", {{"uuid", list}, {"type", 0}}).json().dump();
        int count = 0;
        for (std::size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + text.size())) ++count;
        return count;
    }

    QTemporaryDir runtime_;
    QProcess weston_;
    QString output_;
};

TEST_F(WaylandAcrossProcesses, SignedInByTheLinkATaskMadeInTheInboxLinesCopiedAndPastedInAListAndTheWindowClosed) {
    Device& alice = waylandDevice("alice", "alice@example.com");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString() << westonLog();
    userId_ = userIdOf(QStringLiteral("alice@example.com"));
    // Neither the window nor its helper is an X client: nothing of theirs on the X display.
    EXPECT_TRUE(xdotool(xvfb_.display(), {"search", "--pid", QString::number(alice.app.processId())}).isEmpty());
    const pid_t helper = alice.helperPid();
    ASSERT_NE(helper, 0) << alice.log().toStdString();

    // A task typed into the Inbox's top row and created with Enter.
    json list;
    ASSERT_TRUE(until([&] {
        list = command(alice, {{"method", "taskList"}});
        return list.value("shown", false) && list.contains("newTask");
    }, 60000)) << list.dump() << alice.log().toStdString();
    clickCentre(alice, list["newTask"]["rect"]);
    ASSERT_TRUE(until([&] { return command(alice, {{"method", "taskList"}})["newTask"].value("editing", false); }))
        << "the click gave the top row no keyboard" << inputTrace(alice);
    xdotool(xvfb_.display(), {"type", "--delay", "40", "water the plants"});
    ASSERT_TRUE(until([&] { return command(alice, {{"method", "taskList"}})["newTask"].value("title", std::string()) == "water the plants"; }))
        << command(alice, {{"method", "taskList"}}).dump() << inputTrace(alice);
    xdotool(xvfb_.display(), {"key", "Return"});
    std::string taskId;
    ASSERT_TRUE(until([&] {
        for (const json& row : command(alice, {{"method", "taskList"}}).value("rows", json::array()))
            if (row.value("title", std::string()) == "water the plants") taskId = row.value("id", std::string());
        return !taskId.empty();
    }, 30000)) << command(alice, {{"method", "taskList"}}).dump();
    EXPECT_TRUE(until([&] {
        return databaseValue(alice.databaseFile(), "SELECT trim(title) FROM tasks WHERE id = ?", QString::fromStdString(taskId)) == json("water the plants");
    }, 30000));
    EXPECT_TRUE(until([&] {
        for (const json& event : taskEvents())
            if (event.dump().find("water the plants") != std::string::npos) return true;
        return false;
    }, 30000)) << "the task never reached the stand-in";
    xdotool(xvfb_.display(), {"key", "Escape"});

    // Lines copied with Ctrl+C and pasted with Ctrl+V in a list: the clipboard is the
    // compositor's (the app's HTML format on a Wayland data offer).
    const std::string trip = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", trip}, {"title", "Trip"}});
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + trip}});
    json editor;
    ASSERT_TRUE(until([&] {
        editor = ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}});
        return editor.value("shown", false);
    }, 60000)) << command(alice, {{"method", "shell"}}).dump();
    clickAt(alice, editor.value("x", 0) + 60, editor.value("y", 0) + 28);
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false); }))
        << "the click gave the editor no keyboard" << inputTrace(alice);
    xdotool(xvfb_.display(), {"type", "--delay", "40", "pack bags"});
    ASSERT_TRUE(until([&] { return occurrencesInBody(trip, "pack bags") == 1; }, 30000)) << inputTrace(alice);
    xdotool(xvfb_.display(), {"key", "--delay", "60", "ctrl+a", "ctrl+c", "Right", "End", "Return", "ctrl+v"});
    EXPECT_TRUE(until([&] { return occurrencesInBody(trip, "pack bags") == 2; }, 30000))
        << server_.control("delta-state", {{"uuid", trip}, {"type", 0}}).json().dump() << inputTrace(alice) << alice.log().toStdString();
    grab(alice, "wayland-list-pasted");

    // No global key on this compositor (no portal offers one): the features tab names the
    // command to bind to a key, and that command, run as the desktop runs it, opens the quick
    // command dialog over the window.
    ok(alice, {{"method", "replaceRoute"}, {"path", "/settings/features"}});
    json shown;
    ASSERT_TRUE(until([&] {
        shown = command(alice, {{"method", "controlRect"}, {"name", "featuresQuickCommandCommand"}});
        return shown.value("shown", false);
    }, 30000)) << "the features tab names no command" << command(alice, {{"method", "shell"}}).dump();
    grabBoth(alice, "wayland-settings-quick-command-key");
    const QString bound = QString::fromStdString(shown.value("text", std::string()));
    EXPECT_EQ(bound, QStringLiteral(QUILLANE_STAGED_APP) + QStringLiteral(" 'quillane://quick-create?mode=task'"));
    const auto dialogs = [&] { return command(alice, {{"method", "controlRect"}, {"name", "ModalBarrier"}}).value("shown", false); };
    EXPECT_FALSE(dialogs());
    QProcess desktop;
    desktop.setProcessEnvironment(alice.app.processEnvironment());
    desktop.start("sh", {"-c", bound});
    ASSERT_TRUE(desktop.waitForStarted(kTimeoutMs) && desktop.waitForFinished(15000)) << "the command did not end";
    EXPECT_EQ(desktop.exitCode(), 0);
    EXPECT_TRUE(until(dialogs, 20000)) << "the command opened no dialog" << alice.log().toStdString();
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_TRUE(until([&] { return !dialogs(); }, 10000)) << "Escape left the dialog open";

    // The window's close button (the shell's, over the drawn circles once they are hovered)
    // ends the window with status 0, and its helper after it.
    const json lights = ok(alice, {{"method", "controlRect"}, {"name", "trafficLights"}});
    ASSERT_TRUE(lights.value("shown", false)) << lights.dump();
    const QPoint circle = QPoint(lights.value("x", 0) + 6, lights.value("y", 0) + 6) - windowOrigin(alice);
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(circle.x() + 3), QString::number(circle.y())});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(circle.x()), QString::number(circle.y())});
    QThread::msleep(300);
    xdotool(xvfb_.display(), {"click", "1"});
    ASSERT_TRUE(alice.app.waitForFinished(15000)) << "the close button did not end the window" << inputTrace(alice);
    EXPECT_EQ(alice.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(alice.app.exitCode(), 0) << alice.log().toStdString();
    EXPECT_TRUE(wait_for_exit(helper, 15000)) << "the helper outlived its last window";
}

}  // namespace
}  // namespace quillane::host::e2e
