// The inter-engine IPC between the real executables: the staged quillane's main window and the
// staged zynhelper's server engine, with the UI program's test probe switched on.
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

namespace quillane::host {
namespace {

using namespace e2e;

// "IPC-PROBE tick stream=<id> pid=<pid> n=<n>".
struct Tick {
    qint64 stream = -1;
    qint64 pid = -1;
    qint64 n = -1;
};

std::optional<Tick> parse_tick(const QString& line) {
    static const QRegularExpression pattern("^IPC-PROBE tick stream=(\\d+) pid=(\\d+) n=(\\d+)$");
    const auto match = pattern.match(line);
    if (!match.hasMatch()) return std::nullopt;
    return Tick{match.captured(1).toLongLong(), match.captured(2).toLongLong(), match.captured(3).toLongLong()};
}

class IpcAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(xvfb_.display().isEmpty()) << "no X server";
        env_ = runtime_.environment();
        env_.insert("DISPLAY", xvfb_.display());
        env_.insert("QUILLANE_E2E_IPC_PROBE", "1");
        env_.remove("QT_QPA_PLATFORM");
    }
    void TearDown() override {
        end_process(app_);
        for (pid_t pid : helpers_) end_pid(pid);
        end_process(own_helper_);
    }

    void start_app() {
        app_.setProcessEnvironment(env_);
        app_.setProcessChannelMode(QProcess::SeparateChannels);
        app_.start(QUILLANE_STAGED_APP, {});
        ASSERT_TRUE(app_.waitForStarted(kTimeoutMs));
    }
    // The first probe line that starts with `prefix`; empty when none came.
    QString wait_for(LineReader& lines, const QString& prefix) {
        auto line = lines.find([&](const QString& l) { return l.startsWith(prefix); });
        EXPECT_TRUE(line) << "no \"" << prefix.toStdString() << "\" in:\n"
                          << lines.transcript().toStdString() << "\n" << app_.readAllStandardError().toStdString();
        return line.value_or(QString());
    }
    // Whether the exact line came.
    bool saw(LineReader& lines, const QString& expected) {
        const bool found = lines.find([&](const QString& l) { return l == expected; }).has_value();
        EXPECT_TRUE(found) << "no \"" << expected.toStdString() << "\" in:\n" << lines.transcript().toStdString();
        return found;
    }
    Tick wait_for_tick(LineReader& lines, const std::function<bool(const Tick&)>& matches) {
        std::optional<Tick> found;
        lines.find([&](const QString& line) {
            auto tick = parse_tick(line);
            if (tick && matches(*tick)) found = tick;
            return found.has_value();
        });
        EXPECT_TRUE(found) << "no matching tick in:\n" << lines.transcript().toStdString();
        return found.value_or(Tick{});
    }

    Xvfb xvfb_;
    Runtime runtime_;
    QProcessEnvironment env_;
    QProcess app_;
    QProcess own_helper_;
    std::vector<pid_t> helpers_;
};

// The main window's engine says hello, calls and listens; the helper is killed; the main
// process brings up a new one, the stream resumes there under a new stream id, the call that
// was waiting fails with "Server disconnected", and the new helper ends one second after the
// application has gone.
TEST_F(IpcAcrossProcesses, CallsAndStreamsSurviveAHelperRestart) {
    start_app();
    LineReader lines(app_);
    const pid_t first = pid_t(wait_for(lines, "IPC-PROBE echo ping pid=").section('=', 1).toInt());
    ASSERT_GT(first, 0);
    helpers_.push_back(first);
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE last-window true pid=%1").arg(first)));
    const Tick before = wait_for_tick(lines, [&](const Tick& t) { return t.pid == first; });
    ASSERT_TRUE(saw(lines, "IPC-PROBE server holding"));

    ASSERT_EQ(::kill(first, SIGKILL), 0);
    const auto held = lines.find([](const QString& l) { return l.startsWith("IPC-PROBE hold failed") || l == "IPC-PROBE hold answered"; });
    EXPECT_EQ(held.value_or("(none)"), QString("IPC-PROBE hold failed: Server disconnected"));
    const Tick after = wait_for_tick(lines, [&](const Tick& t) { return t.pid != first; });
    ASSERT_GT(after.pid, 0);
    helpers_.push_back(pid_t(after.pid));
    EXPECT_GT(after.stream, before.stream);
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE echo ping pid=%1").arg(after.pid)));
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE last-window true pid=%1").arg(after.pid)));
    // The same stream goes on at the new helper.
    const Tick later = wait_for_tick(lines, [&](const Tick& t) { return t.pid == after.pid && t.n > after.n; });
    EXPECT_EQ(later.stream, after.stream);

    ::kill(pid_t(app_.processId()), SIGKILL);
    ASSERT_TRUE(app_.waitForFinished(kTimeoutMs));
    QElapsedTimer gone;
    gone.start();
    EXPECT_TRUE(wait_for_exit(pid_t(after.pid), 10000)) << "the helper outlived its last client";
    EXPECT_GE(gone.elapsed(), 900) << "the helper ended before its one-second grace";
}

// A helper the test starts itself (the application finds it running) ends with status 0, the
// status its event loop was left with, one second after its only window has gone.
TEST_F(IpcAcrossProcesses, TheHelperEndsWithStatusZeroAfterItsLastWindow) {
    own_helper_.setProcessEnvironment(env_);
    own_helper_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    own_helper_.start(QUILLANE_STAGED_HELPER, {});
    ASSERT_TRUE(own_helper_.waitForStarted(kTimeoutMs));
    LineReader helper_lines(own_helper_);
    wait_for(helper_lines, "IPC-PROBE server serving pid=");

    start_app();
    LineReader lines(app_);
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE echo ping pid=%1").arg(own_helper_.processId())));
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE last-window true pid=%1").arg(own_helper_.processId())));

    ::kill(pid_t(app_.processId()), SIGKILL);
    ASSERT_TRUE(app_.waitForFinished(kTimeoutMs));
    ASSERT_TRUE(own_helper_.waitForFinished(10000)) << "the helper outlived its last client";
    EXPECT_EQ(own_helper_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(own_helper_.exitCode(), 0);
}

}  // namespace
}  // namespace quillane::host
