// The inter-engine IPC between the real executables: the staged quillane's main window and the
// staged zynhelper's server engine, with the UI program's test probe switched on.
#include "tests/e2e/e2e_support.h"

#include "devserver/testing/stand_in_endpoints.h"
#include "kit/async/event_wait.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

// How the channel fails a call that was open when the helper went away.
const QString kServerDisconnected = QStringLiteral("Server disconnected");

using Bytes = std::vector<std::uint8_t>;

// One frame of the relay: four little-endian length bytes, then the payload.
void append_frame(Bytes& out, const Bytes& payload) {
    const auto size = std::uint32_t(payload.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(size >> shift));
    out.insert(out.end(), payload.begin(), payload.end());
}

// A connection's first frame (the client id) and calls on "helper-interface", as a window's
// engine sends them.
Bytes helper_frames(const std::string& client_id, const std::vector<std::pair<QString, panecraft::Value>>& calls) {
    Bytes out;
    append_frame(out, Bytes(client_id.begin(), client_id.end()));
    std::int64_t id = 1;
    for (const auto& [method, argument] : calls) {
        append_frame(out, detail::encodeMessage(detail::IpcMessage{detail::MethodCall{id++, "helper-interface", method, argument}}));
    }
    return out;
}

// How the helper treated a raw connection.
enum class Treated { closedUnanswered = 0, answered = 1, keptOpen = 2, notConnected = 3, setupFailed = 4 };
[[maybe_unused]] void PrintTo(Treated treated, std::ostream* out) {
    static const char* const names[] = {"closed unanswered", "answered", "kept open", "not connected", "set-up failed"};
    *out << names[int(treated)];
}

// Connects to the helper's socket from a child process whose effective user is `uid` (its file
// system user stays root, so the private folder's path resolves as for the helper's own user),
// sends `bytes` and waits up to ten seconds for the first byte of an answer or the end.
Treated send_as(uid_t uid, const std::string& socket_path, const Bytes& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (uid != ::geteuid()) {
            if (::setresuid(0, uid, 0) != 0) ::_exit(int(Treated::setupFailed));
            ::setfsuid(0);
            if (::setfsuid(uid_t(-1)) != 0 || ::geteuid() != uid) ::_exit(int(Treated::setupFailed));
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(int(Treated::notConnected));
        }
        // The helper may close before everything is written; that is an answer too.
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 10000) == 0) ::_exit(int(Treated::keptOpen));
        char first = 0;
        ::_exit(int(::recv(fd, &first, 1, 0) > 0 ? Treated::answered : Treated::closedUnanswered));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Treated::setupFailed;
    return Treated(WEXITSTATUS(status));
}

// The helper's socket in the runtime folder.
std::string socket_in(const QString& folder) {
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        struct stat info {};
        if (::stat(file.filePath().toLocal8Bit().constData(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            return file.filePath().toStdString();
        }
    }
    return {};
}

// The processes of `executable` (by name) that run in the runtime folder `runtime`.
std::vector<pid_t> processes_in(const QString& runtime, const QString& executable) {
    std::vector<pid_t> found;
    const QByteArray mark = "XDG_RUNTIME_DIR=" + runtime.toUtf8();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number) continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().section('/', -1) != executable) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark)) found.push_back(pid);
    }
    return found;
}

class IpcAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(xvfb_.display().isEmpty()) << "no X server";
        env_ = probedAppEnvironment(runtime_, xvfb_.display());
    }
    void TearDown() override {
        end_process(app_);
        for (pid_t pid : helpers_) end_pid(pid);
        end_process(own_helper_);
    }

    // A helper the test starts itself, once its server engine serves.
    void start_own_helper() {
        own_helper_.setProcessEnvironment(env_);
        own_helper_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        own_helper_.start(QUILLANE_STAGED_HELPER, {});
        ASSERT_TRUE(own_helper_.waitForStarted(kTimeoutMs));
        LineReader helper_lines(own_helper_);
        wait_for(helper_lines, "IPC-PROBE server serving pid=");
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
        EXPECT_TRUE(found) << "no \"" << expected.toStdString() << "\" in:\n"
                           << lines.transcript().toStdString() << "\n" << app_.readAllStandardError().toStdString();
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
// was waiting fails with "Server disconnected", the call made right after that failure is
// answered by the new helper, and the new helper ends one second after the application has gone.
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
    EXPECT_EQ(held.value_or("(none)"), "IPC-PROBE hold failed: " + kServerDisconnected);
    const Tick after = wait_for_tick(lines, [&](const Tick& t) { return t.pid != first; });
    ASSERT_GT(after.pid, 0);
    helpers_.push_back(pid_t(after.pid));
    EXPECT_GT(after.stream, before.stream);
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE echo ping pid=%1").arg(after.pid)));
    // Only a call that went out on a connection that then ended may have failed on the way.
    const QRegularExpression otherFailure("^IPC-PROBE echo failed: (?!" + kServerDisconnected + "$)",
                                          QRegularExpression::MultilineOption);
    EXPECT_FALSE(lines.transcript().contains(otherFailure)) << lines.transcript().toStdString();
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE last-window true pid=%1").arg(after.pid)));
    // The same stream goes on at the new helper.
    const Tick later = wait_for_tick(lines, [&](const Tick& t) { return t.pid == after.pid && t.n > after.n; });
    EXPECT_EQ(later.stream, after.stream);

    // Timed from before the kill: the helper cannot hear its client go any earlier, while the
    // wait for the killed application may return late on a busy machine.
    QElapsedTimer gone;
    gone.start();
    ::kill(pid_t(app_.processId()), SIGKILL);
    ASSERT_TRUE(app_.waitForFinished(kTimeoutMs));
    EXPECT_TRUE(wait_for_exit(pid_t(after.pid), 10000)) << "the helper outlived its last client";
    EXPECT_GE(gone.elapsed(), 900) << "the helper ended before its one-second grace";
}

// A helper the test starts itself (the application finds it running) ends with status 0, the
// status its event loop was left with, one second after its only window has gone.
TEST_F(IpcAcrossProcesses, TheHelperEndsWithStatusZeroAfterItsLastWindow) {
    start_own_helper();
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

// The helper sends the window's analytics events; one is still on its way, to a backend that
// takes every request and answers none, when the window goes: the helper aborts it and ends with
// status 0 a second later, its network thread stopped before the process's statics go.
TEST_F(IpcAcrossProcesses, TheHelperEndsWithStatusZeroWhileARequestOfItsIsOnItsWay) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> peers;
    QByteArray received;
    const auto receive = [&] {
        while (QTcpSocket* peer = silent.nextPendingConnection()) peers.push_back(peer);
        for (QTcpSocket* peer : peers) received += peer->readAll();
    };
    devserver::testing::insertStandInEndpoints(env_, QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    start_own_helper();
    start_app();
    LineReader lines(app_);
    EXPECT_TRUE(saw(lines, QString("IPC-PROBE last-window true pid=%1").arg(own_helper_.processId())));
    ASSERT_TRUE(kit::runEventsUntil([&] { return receive(), received.contains("POST /analytics/track "); }, std::chrono::seconds(30)))
        << "no analytics event reached the backend:\n" << received.toStdString();

    ::kill(pid_t(app_.processId()), SIGKILL);
    ASSERT_TRUE(app_.waitForFinished(kTimeoutMs));
    ASSERT_TRUE(own_helper_.waitForFinished(10000)) << "the helper outlived its last client";
    EXPECT_EQ(own_helper_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(own_helper_.exitCode(), 0);
}

// A process of another user reaches the helper's socket, says hello with another version (which
// from a window would end the helper) and hands it a deep link: the helper closes that
// connection unanswered, keeps running, and the window only ever hears of the deep link that a
// process of the helper's own user sends afterwards.
TEST_F(IpcAcrossProcesses, AnotherUserCanNeitherEndTheHelperNorInjectDeepLinks) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    start_own_helper();
    start_app();
    LineReader lines(app_);
    ASSERT_TRUE(saw(lines, QString("IPC-PROBE last-window true pid=%1").arg(own_helper_.processId())));
    const std::string socket = socket_in(runtime_.dir.path());
    ASSERT_FALSE(socket.empty());

    const uid_t nobody = 65534;
    const Bytes foreign = helper_frames("e2e-foreign", {{"hello", panecraft::ValueMap{{"version", "0.0.0+0"}}},
                                                        {"openDeepLink", "quillane://injected"}});
    EXPECT_EQ(send_as(nobody, socket, foreign), Treated::closedUnanswered);

    const Bytes own = helper_frames("e2e-own", {{"openDeepLink", "quillane://allowed"}});
    EXPECT_EQ(send_as(::geteuid(), socket, own), Treated::answered);
    const auto link = lines.find([](const QString& l) { return l.startsWith("IPC-PROBE deep-link "); });
    EXPECT_EQ(link.value_or("(none)"), QString("IPC-PROBE deep-link quillane://allowed"));
    EXPECT_EQ(own_helper_.state(), QProcess::Running);
}

// A browser hands a link to a second start of the application while a window runs: that start
// gives the link to the helper and ends with status 0 without a window of its own; the running
// window hears of the link. Arguments that are not the application's own URLs are ignored.
TEST_F(IpcAcrossProcesses, ASecondStartWithALinkHandsItToTheRunningWindowAndEnds) {
    start_own_helper();
    start_app();
    LineReader lines(app_);
    ASSERT_TRUE(saw(lines, QString("IPC-PROBE last-window true pid=%1").arg(own_helper_.processId())));

    const QString link = QStringLiteral("quillane://sign-in?mode=signIn&oobCode=e2e-code");
    QProcess second;
    second.setProcessEnvironment(env_);
    second.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer took;
    took.start();
    second.start(QUILLANE_STAGED_APP, {QStringLiteral("--not-a-link"), QStringLiteral("https://example.com/x"), link});
    ASSERT_TRUE(second.waitForStarted(kTimeoutMs));
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString heard = wait_for(lines, "IPC-PROBE deep-link ");
    EXPECT_EQ(heard, "IPC-PROBE deep-link " + link);
    // No window of the second start said hello: the first is still the helper's only window.
    EXPECT_EQ(own_helper_.state(), QProcess::Running);
    RecordProperty("second_start_ms", static_cast<int>(took.elapsed()));
}

// Started with a link and no helper running, the application opens as usual and its window's
// launch URI is the link.
TEST_F(IpcAcrossProcesses, AStartWithALinkAndNoHelperOpensAWindowWhoseLaunchUriIsTheLink) {
    const QString link = QStringLiteral("quillane://sign-in?mode=signIn&oobCode=fresh-start");
    env_.insert("QUILLANE_E2E_INITIAL_URI_PROBE", "1");
    app_.setProcessEnvironment(env_);
    app_.setProcessChannelMode(QProcess::SeparateChannels);
    app_.start(QUILLANE_STAGED_APP, {link});
    ASSERT_TRUE(app_.waitForStarted(kTimeoutMs));
    LineReader lines(app_);
    EXPECT_TRUE(saw(lines, "IPC-PROBE initial-uri " + link));
}

// A helper without windows handed a link by a second start launches the application, whose
// window takes the link as its launch URI; the helper stays up for it.
TEST_F(IpcAcrossProcesses, AHelperWithoutWindowsLaunchesOneForAHandedLink) {
    env_.insert("QUILLANE_E2E_INITIAL_URI_PROBE", "1");
    start_own_helper();
    LineReader helper_lines(own_helper_);
    const QString link = QStringLiteral("quillane://sign-in?mode=signIn&oobCode=launched");
    QProcess second;
    second.setProcessEnvironment(env_);
    second.setProcessChannelMode(QProcess::SeparateChannels);
    second.start(QUILLANE_STAGED_APP, {link});
    ASSERT_TRUE(second.waitForStarted(kTimeoutMs));
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0);
    // The launched window writes to the helper's output, which it inherits.
    const auto line = helper_lines.find([](const QString& l) { return l.startsWith("IPC-PROBE initial-uri "); });
    EXPECT_EQ(line.value_or("(none)"), "IPC-PROBE initial-uri " + link) << helper_lines.transcript().toStdString();
    EXPECT_EQ(own_helper_.state(), QProcess::Running);
    // The window the helper launched: found by the test's runtime folder, and ended.
    const std::vector<pid_t> launched = processes_in(runtime_.dir.path(), QStringLiteral("quillane"));
    EXPECT_EQ(launched.size(), 1u);
    for (pid_t pid : launched) end_pid(pid);
}

}  // namespace
}  // namespace quillane::host
