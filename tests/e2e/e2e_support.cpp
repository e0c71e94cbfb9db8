#include "tests/e2e/e2e_support.h"

#include "devserver/testing/stand_in_endpoints.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace quillane::host::e2e {

Runtime::Runtime() {
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment Runtime::environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.path());
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const QString folder = home.path() + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        env.insert(name, folder);
    }
    return env;
}

QProcessEnvironment probedAppEnvironment(const Runtime& runtime, const QString& display) {
    auto env = runtime.environment();
    env.insert("DISPLAY", display);
    env.insert("QUILLANE_E2E_IPC_PROBE", "1");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QProcessEnvironment standInAppEnvironment(const Runtime& runtime, const QString& display, const QString& backendUrl) {
    auto env = runtime.environment();
    env.insert("DISPLAY", display);
    env.insert("QUILLANE_E2E_SIGN_IN_PROBE", "1");
    devserver::testing::insertStandInEndpoints(env, backendUrl);
    // The screens' tests read and drive the drawn menus (on X11 the platform's are the default):
    // a test of the platform's menus sets QUILLANE_CONTEXT_MENUS=platform in its own process.
    if (!env.contains("QUILLANE_CONTEXT_MENUS")) env.insert("QUILLANE_CONTEXT_MENUS", "drawn");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

void notePhase(const QString& phase) {
    static const QString file = qEnvironmentVariable("QUILLANE_E2E_PHASES");
    if (file.isEmpty()) return;
    // The process's start, in clock ticks since boot: the 22nd field of its stat line, the 20th
    // after the command's name.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ms = (now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK)) * 1000;
    // One short write in append mode: the lines of cases running side by side do not mix.
    QFile out(file);
    if (out.open(QIODevice::Append)) out.write(QStringLiteral("%1 %2 %3\n").arg(getpid()).arg(phase).arg(qint64(ms)).toUtf8());
}

void noteWait(const char* what, const std::source_location& where, qint64 ms, int looks, bool met) {
    static const QString file = qEnvironmentVariable("QUILLANE_E2E_WAITS");
    if (file.isEmpty()) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = test ? QStringLiteral("%1.%2").arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name())) : QStringLiteral("-");
    // One short write in append mode: the lines of cases running side by side do not mix.
    QFile out(file);
    if (out.open(QIODevice::Append))
        out.write(QStringLiteral("%1 %2 %3:%4 %5 %6 %7\n")
                      .arg(name, QString::fromUtf8(what), QFileInfo(QString::fromUtf8(where.file_name())).fileName())
                      .arg(where.line())
                      .arg(ms)
                      .arg(looks)
                      .arg(met ? u"met" : u"timed-out")
                      .toUtf8());
}

mode_t mode_of(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool wait_for_file(const std::string& path, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (QFile::exists(QString::fromStdString(path))) return true;
        QThread::msleep(20);
    }
    return false;
}

void endsWithTheTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void end_process(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool process_alive(pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0) return false;
    // A process that has ended stays a zombie until its parent reaps it. The helpers are reaped by
    // the init process, which may do so only a second or two later; a zombie runs no more.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return ::kill(pid, 0) == 0;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state <= 1 || state >= line.size() || line[state] != 'Z';
}

bool wait_for_exit(pid_t pid, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (!process_alive(pid)) return true;
        QThread::msleep(20);
    }
    return !process_alive(pid);
}

void end_pid(pid_t pid) {
    if (!process_alive(pid)) return;
    ::kill(pid, SIGTERM);
    if (!wait_for_exit(pid, 5000)) ::kill(pid, SIGKILL);
}

Xvfb::Xvfb() {
    // The server picks a free display itself and writes its number on standard output once it
    // takes connections, so that tests running side by side never race for one display. It does not
    // reset when its last client leaves (as an X server does by default): a client that connects
    // while it resets, say xdotool right after a window closed, could not open the display.
    // QUILLANE_E2E_SCREEN (say "1920x1080") gives a larger screen for screenshots of wide layouts.
    const QString screen = qEnvironmentVariableIsSet("QUILLANE_E2E_SCREEN") ? qEnvironmentVariable("QUILLANE_E2E_SCREEN") : QStringLiteral("1024x768");
    endsWithTheTest(process_);
    process_.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen + QStringLiteral("x24")});
    if (!process_.waitForStarted(5000)) awaited_ = true;
}

const QString& Xvfb::display() const {
    if (awaited_) return display_;
    awaited_ = true;
    QElapsedTimer clock;
    clock.start();
    QByteArray written;
    while (!written.contains('\n') && clock.elapsed() < 10000 && process_.state() == QProcess::Running) {
        if (process_.waitForReadyRead(int(10000 - clock.elapsed()))) written += process_.readAllStandardOutput();
    }
    bool number = false;
    const int display = written.trimmed().toInt(&number);
    if (!written.contains('\n') || !number) {
        end_process(process_);
        return display_;
    }
    display_ = QString(":%1").arg(display);
    notePhase(QStringLiteral("xvfb"));
    return display_;
}

Xvfb::~Xvfb() { end_process(process_); }

std::optional<QString> LineReader::find(const std::function<bool(const QString&)>& matches, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    for (qsizetype checked = 0;;) {
        for (; checked < seen_.size(); ++checked)
            if (matches(seen_[checked])) return seen_[checked];
        const qint64 left = timeout_ms - clock.elapsed();
        if (left <= 0) return std::nullopt;
        if (process_.bytesAvailable() == 0 && !process_.waitForReadyRead(int(qMin<qint64>(left, 200))) &&
            process_.state() == QProcess::NotRunning && process_.bytesAvailable() == 0)
            return std::nullopt;
        poll();
    }
}

void LineReader::poll() {
    if (process_.bytesAvailable() == 0) process_.waitForReadyRead(0);
    partial_ += process_.readAllStandardOutput();
    for (qsizetype end; (end = partial_.indexOf('\n')) >= 0; partial_.remove(0, end + 1))
        seen_.push_back(QString::fromUtf8(partial_.left(end)));
}

int runOnDisplay(const QString& display, const QString& program, const QStringList& arguments, QString* output) {
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(kTimeoutMs)) {
        end_process(process);
        return -1;
    }
    if (output) *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {

// xdotool's "mousemove --sync" waits until the pointer has moved, which a move to where the
// pointer already is never does: xdotool then waits out its own timeout (about 15 s) before it
// goes on. Such a move has nothing to wait for, so it runs without "--sync".
QStringList withoutAnIdleSync(const QString& display, QStringList arguments) {
    if (arguments.size() < 4 || arguments[0] != QLatin1String("mousemove") || arguments[1] != QLatin1String("--sync")) return arguments;
    bool numbers = false;
    const int x = arguments[2].toInt(&numbers);
    if (!numbers) return arguments;
    const int y = arguments[3].toInt(&numbers);
    if (!numbers) return arguments;
    QString location;
    runOnDisplay(display, "xdotool", {"getmouselocation", "--shell"}, &location);
    const QStringList lines = location.split('\n');
    if (lines.contains(QStringLiteral("X=%1").arg(x)) && lines.contains(QStringLiteral("Y=%1").arg(y))) arguments.removeAt(1);
    return arguments;
}

}  // namespace

QString xdotool(const QString& display, const QStringList& arguments, std::source_location where) {
    QElapsedTimer clock;
    clock.start();
    QString output;
    const int code = runOnDisplay(display, "xdotool", withoutAnIdleSync(display, arguments), &output);
    noteWait(("xdotool-" + arguments.value(0).toStdString()).c_str(), where, clock.elapsed(), 1, code == 0);
    return output;
}

}  // namespace quillane::host::e2e
