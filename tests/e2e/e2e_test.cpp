/*
 * Runs the staged helper, the test application and the active-window probe as separate processes
 * and judges them from outside, by exit code, printed text, and the files and modes they leave.
 * The helper and relay tests each get their own Runtime, so their sockets, locks and pid files
 * cannot collide. The tests that need a window start an Xvfb, and are skipped where it is not
 * installed. Waits are bounded, so a hung process fails its test instead of blocking the run.
 */
#include "host/common/ipc_names.h"
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace quillane::host {
namespace {

using namespace e2e;

// Ends the helper that the application launched (it runs in its own session).
void end_helper(const Runtime& runtime) {
    // With no pid file there is nothing to end. Unreadable content becomes 0 through toInt(), and
    // end_pid() ignores pids of 0 or below, so no signal goes to the test's own process group.
    QFile pid_file(QString::fromStdString(runtime.path() + "/e2e-helper.pid"));
    if (!pid_file.open(QIODevice::ReadOnly)) return;
    end_pid(pid_t(pid_file.readAll().trimmed().toInt()));
}

TEST(Helper, HoldsOneInstancePerTokenWithPrivateSocketAndLock) {
    Runtime runtime;
    const std::string token = "e2eToken_-1";
    QProcess first;
    first.setProcessEnvironment(runtime.environment());
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QUILLANE_STAGED_HELPER, {QString::fromStdString(token)});
    ASSERT_TRUE(first.waitForStarted(kTimeoutMs));

    const std::string user = current_user_name();
    const std::string socket = runtime.path() + "/" + pipe_name(user, token);
    const std::string lock = runtime.path() + "/" + tool_lock_name(user, token) + ".lock";
    // The second helper starts only after this socket exists; started earlier, it could take the
    // lock first and leave the wrong process running.
    ASSERT_TRUE(wait_for_file(socket, kTimeoutMs)) << socket;
    // mode_of() returns 0 for a missing path, so these checks also fail when the socket or the
    // lock is not there.
    EXPECT_EQ(mode_of(socket) & 0777, 0600u);
    EXPECT_EQ(mode_of(lock), 0600u);

    QProcess second;
    second.setProcessEnvironment(runtime.environment());
    second.start(QUILLANE_STAGED_HELPER, {QString::fromStdString(token)});
    ASSERT_TRUE(second.waitForFinished(kTimeoutMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("Another instance of Quillane Helper is already running."));
    EXPECT_EQ(first.state(), QProcess::Running);
    end_process(first);
}

TEST(Helper, RefusesATokenWithAPathSeparator) {
    Runtime runtime;
    QProcess helper;
    helper.setProcessEnvironment(runtime.environment());
    helper.start(QUILLANE_STAGED_HELPER, {"../../escape"});
    ASSERT_TRUE(helper.waitForFinished(kTimeoutMs));
    EXPECT_NE(helper.exitCode(), 0);
    EXPECT_TRUE(helper.readAllStandardError().contains("Invalid executable token"));
    // Nothing was created, inside the folder or beside it.
    EXPECT_TRUE(QDir(runtime.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(Helper, WhoseSocketCannotBeBoundEndsWithAFailureStatus) {
    Runtime runtime;
    // A runtime folder so deep that the socket's path does not fit a socket address.
    const QString deep = runtime.dir.path() + "/" + QString(110, 'd');
    // The 110-character name alone exceeds the 108 bytes Linux allows for a socket path, yet stays
    // below the usual 255-byte limit for a file name, so the folder itself can be made.
    ASSERT_TRUE(QDir().mkdir(deep));
    QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto env = runtime.environment();
    // Replaces the folder that environment() has already put there, so it must come after that
    // call.
    env.insert("XDG_RUNTIME_DIR", deep);
    QProcess helper;
    helper.setProcessEnvironment(env);
    helper.start(QUILLANE_STAGED_HELPER, {"T"});
    ASSERT_TRUE(helper.waitForFinished(kTimeoutMs));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 1);
    EXPECT_TRUE(helper.readAllStandardError().contains("Failed to bind unix domain socket to"));
}

TEST(Relay, MainProcessLaunchesTheHelperAndFramesTravelBothWays) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().isEmpty()) << "no X server";
    Runtime runtime;
    auto env = runtime.environment();
    env.insert("DISPLAY", xvfb.display());
    // An inherited platform such as "offscreen" would keep Qt away from the Xvfb display.
    env.remove("QT_QPA_PLATFORM");
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QUILLANE_E2E_APP, {});
    ASSERT_TRUE(app.waitForStarted(kTimeoutMs));
    // Kept in a variable rather than asserted, so that after a timeout the output is still
    // collected for the message and the application is ended.
    const bool finished = app.waitForFinished(kTimeoutMs);
    const QByteArray out = app.readAllStandardOutput();
    const QByteArray err = app.readAllStandardError();
    end_process(app);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(out.contains("E2E OK")) << out.toStdString() << err.toStdString();
    EXPECT_EQ(app.exitCode(), 0);
    // The helper ends by itself once its last client has gone.
    QFile pid_file(runtime.dir.path() + "/e2e-helper.pid");
    ASSERT_TRUE(pid_file.open(QIODevice::ReadOnly)) << "the helper was never launched";
    const pid_t helper = pid_t(pid_file.readAll().trimmed().toInt());
    bool ended = false;
    // Signal 0 only asks whether the pid exists, and an ended helper counts until it is reaped.
    // The ten seconds cover the helper's one-second delay after its last client as well as the
    // reaping.
    for (int waited = 0; waited < 10000 && !ended; waited += 50) {
        ended = ::kill(helper, 0) != 0;
        if (!ended) QThread::msleep(50);
    }
    EXPECT_TRUE(ended) << "the helper outlived its last client";
    end_helper(runtime);
}

TEST(ActiveWindow, TheObserverReportsTheActivatedApplicationWithItsIcon) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().isEmpty()) << "no X server";
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    env.remove("QT_QPA_PLATFORM");
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QUILLANE_ACTIVE_WINDOW_PROBE, {});
    ASSERT_TRUE(probe.waitForFinished(kTimeoutMs));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(probe.readAllStandardOutput().contains("ACTIVE Probe probe 256x256"));
}

}  // namespace
}  // namespace quillane::host
