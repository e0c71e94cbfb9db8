#pragma once

// The staged quillane (which starts its zynhelper) on a private Xvfb screen against the stand-in
// backend on 127.0.0.1, for the benchmarks that time what a user meets in the running app: a
// screen of their own, a device's folders, a started window asked through its probe on standard
// input, an account of seeded tasks signed in once on a device, and the memory of both processes.
// The program that includes it defines QUILLANE_STAGED_APP (the staged quillane).
#include "bench/support/database_rows.h"
#include "bench/support/event_loop_pump.h"
#include "bench/support/mailed_sign_in_link.h"
#include "bench/support/process_memory.h"
#include "bench/support/settled_memory.h"
#include "bench/support/staged_processes.h"

#include "devserver/testing/dev_server_process.h"
#include "devserver/testing/stand_in_endpoints.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/prctl.h>

namespace bench {

using json = nlohmann::ordered_json;

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    if (values.empty()) return 0;
    const auto at = std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// Runs the event loop for `ms`.
inline void pause(int ms) {
    bool done = false;
    QTimer::singleShot(ms, [&done] { done = true; });
    pumpUntil([&done] { return done; }, ms + 1000);
}

// An X server of its own, on a display it picks.
class Screen {
public:
    Screen() {
        // The screen ends with the benchmark also where its owner is never destroyed (the
        // programs keep their accounts for the whole run): no Xvfb is left behind.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1920x1080x24"});
        if (!process_.waitForStarted(5000)) return;
        pumpUntil([this] { return process_.canReadLine(); }, 10000);
        const QByteArray number = process_.readLine().trimmed();
        if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~Screen() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const QString& display() const { return display_; }

    // xdotool on this screen; its standard output.
    QString xdotool(const QStringList& arguments) const {
        QProcess tool;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

private:
    QProcess process_;
    QString display_;
};

// A device's folders: its runtime folder and its home (data, configuration, cache).
struct Device {
    QTemporaryDir runtime;
    QTemporaryDir home;
    // `backend` empty: an address where nothing listens (the stand-in unreachable).
    QProcessEnvironment environment(const QString& display, QString backend) const {
        if (backend.isEmpty()) backend = QStringLiteral("http://127.0.0.1:9");
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
            const QString folder = home.path() + "/" + QString::fromLatin1(name).toLower();
            QDir().mkpath(folder);
            env.insert(name, folder);
        }
        env.insert("DISPLAY", display);
        env.remove("QT_QPA_PLATFORM");
        env.insert("QUILLANE_E2E_TASK_PROBE", "1");
        devserver::testing::insertStandInEndpoints(env, backend);
        return env;
    }
};

// Both processes' memory in MiB: the resident set, the proportional set (shared pages split
// between the processes that map them) and the unique set (pages no other process maps).
struct Memory {
    double rss = 0, pss = 0, uss = 0;
    Memory& operator+=(const Memory& other) {
        rss += other.rss;
        pss += other.pss;
        uss += other.uss;
        return *this;
    }
};

// The process's memory from /proc/<pid>/smaps_rollup; zeros when it cannot be read.
inline Memory memoryOf(pid_t pid) {
    Memory m;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double kb = 0;
    std::string unit;
    double privateClean = 0, privateDirty = 0;
    while (rollup >> key) {
        if (key == "Rss:" || key == "Pss:" || key == "Private_Clean:" || key == "Private_Dirty:") {
            rollup >> kb >> unit;
            if (key == "Rss:") m.rss = kb / 1024;
            else if (key == "Pss:") m.pss = kb / 1024;
            else if (key == "Private_Clean:") privateClean = kb / 1024;
            else privateDirty = kb / 1024;
        } else {
            rollup.ignore(1 << 12, '\n');
        }
    }
    m.uss = privateClean + privateDirty;
    return m;
}

// The process's memory once its resident set has settled.
inline Memory settledMemoryOf(pid_t pid) {
    if (pid <= 0) return {};
    settledRssMib(pid);
    return memoryOf(pid);
}

// A started staged quillane, asked through its probe on standard input.
class AppWindow {
public:
    // `wrapper`: a program and its arguments that the app is started under (a profiler), or none.
    AppWindow(const QProcessEnvironment& env, const QString& log, const QStringList& wrapper = {}) {
        process_.setProcessEnvironment(env);
        process_.setStandardErrorFile(log, QIODevice::Append);
        clock_.start();
        if (wrapper.isEmpty())
            process_.start(QStringLiteral(QUILLANE_STAGED_APP), {});
        else
            process_.start(wrapper.first(), wrapper.mid(1) << QStringLiteral(QUILLANE_STAGED_APP));
        process_.waitForStarted(10000);
    }
    ~AppWindow() { end(); }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // The milliseconds from the exec to the first "shell" answer that `holds` accepts; none in
    // time.
    std::optional<double> until(const std::function<bool(const json&)>& holds, int timeoutMs) {
        while (clock_.elapsed() < timeoutMs) {
            if (holds(ask(json{{"method", "shell"}}).value("shell", json::object()))) return sinceStart();
            pause(5);
        }
        return std::nullopt;
    }
    // The milliseconds since the exec.
    double sinceStart() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    // Asks the probe `command` (its id added) and answers its answer; an empty object when none
    // came within `timeoutMs` (a command that waits in the window for what it asks about takes
    // longer than one answered at once).
    json ask(json command, int timeoutMs = 10000) {
        const int id = next_++;
        command["id"] = id;
        process_.write(QByteArray::fromStdString(command.dump()) + "\n");
        json answer;
        const QString mark = QStringLiteral("{\"id\":") + QString::number(id) + QLatin1Char(',');
        pumpUntil(
            [&] {
                read();
                const qsizetype at = output_.indexOf(QStringLiteral("TASK-PROBE ") + mark);
                const qsizetype end = at < 0 ? -1 : output_.indexOf('\n', at);
                if (end < 0) return process_.state() == QProcess::NotRunning;
                const qsizetype start = at + 11;
                answer = json::parse(output_.mid(start, end - start).toStdString(), nullptr, false);
                output_.remove(0, end + 1);
                return true;
            },
            timeoutMs);
        return answer.is_object() ? answer : json::object();
    }
    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    pid_t helper() const { return helperOf(process_.processEnvironment().value("XDG_RUNTIME_DIR")); }
    // Both processes' settled memory.
    Memory memory() const {
        Memory both = settledMemoryOf(pid());
        both += settledMemoryOf(helper());
        return both;
    }
    // The window and its helper end.
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        const pid_t helperPid = helper();
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        if (helperPid > 0) {
            ::kill(helperPid, SIGTERM);
            if (!pumpUntil([helperPid] { return processEnded(helperPid); }, 10000)) ::kill(helperPid, SIGKILL);
            pumpUntil([helperPid] { return processEnded(helperPid); }, 5000);
        }
    }

private:
    void read() {
        process_.waitForReadyRead(0);
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
    }

    QProcess process_;
    QElapsedTimer clock_;
    QString output_;
    int next_ = 1;
};

// Starts the plain program `program` on `display` in `plain` and waits (at most 30 s) for the
// "painted" line it writes on its standard output; whether it came.
inline bool startPlainProgram(QProcess& plain, const QString& program, const QStringList& arguments, const QString& display) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("QT_QPA_PLATFORM");
    plain.setProcessEnvironment(env);
    plain.start(program, arguments);
    QString output;
    return pumpUntil(
        [&] {
            plain.waitForReadyRead(0);
            output += QString::fromUtf8(plain.readAllStandardOutput());
            return output.contains(QStringLiteral("painted"));
        },
        30000);
}

// A plain program exec'd on `display`: the milliseconds from the exec to the "painted" line it
// writes on its standard output, and its settled memory when asked; none when it never wrote it.
inline std::optional<double> plainProgramStart(const QString& program, const QStringList& arguments, const QString& display,
                                               Memory* memory = nullptr) {
    QProcess plain;
    QElapsedTimer clock;
    clock.start();
    const bool painted = startPlainProgram(plain, program, arguments, display);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (memory) *memory = settledMemoryOf(static_cast<pid_t>(plain.processId()));
    plain.terminate();
    plain.waitForFinished(5000);
    if (!painted) return std::nullopt;
    return ms;
}

inline bool showsSignedOut(const json& s) { return s.value("screen", std::string()) == "introFlowScreen"; }
inline bool showsInbox(const json& s) {
    if (!s.value("home", false) || !s.value("overlay", std::string("?")).empty()) return false;
    for (const json& card : s.value("cards", json::array()))
        if (card.value("key", std::string()) == "/inbox") return true;
    return false;
}
// The probe's "taskList" answer: the shown list's rows (none while no list shows).
inline std::size_t shownRows(const json& taskList) { return taskList.value("rows", json::array()).size(); }
// A probe's rectangle ({"x", "y", "width", "height"}); empty when there is none.
inline QRect rectOf(const json& rect) {
    if (!rect.is_object()) return {};
    return QRect(rect.value("x", 0), rect.value("y", 0), rect.value("width", 0), rect.value("height", 0));
}
// The sidebar row whose text is `text`: its rectangle, empty when none shows.
inline QRect sidebarRow(AppWindow& window, const std::string& text) {
    const json sidebar = window.ask(json{{"method", "sidebar"}});
    for (const json& row : sidebar.value("rows", json::array()))
        if (row.value("text", std::string()) == text) return rectOf(row["rect"]);
    return {};
}

// The stand-in with an account of `tasks` seeded tasks, the last `inInbox` of them in its Inbox
// (each due on the day `due`, "YYYY-MM-DD", when given), and a device signed in to it once, until
// its first sync ended (the home shows, no loading page).
struct SignedInAccount {
    devserver::testing::DevServerProcess server;
    Screen screen;
    Device device;
    QTemporaryDir logs;
    std::string failure;

    // With `listLines` above 0 the account also holds a list of that many task lines (the
    // stand-in's seed-list, first in the sidebar), whose id is `listId`.
    QString listId;

    // Further Inbox tasks, seeded after the others (so shown above them), each batch due on its day.
    struct DueBatch {
        int tasks = 0;
        QString due;
    };

    SignedInAccount(const QString& email, int tasks, int inInbox, const QString& due = QString(), int listLines = 0,
                    const std::vector<DueBatch>& dueBatches = {}) {
        if (screen.display().isEmpty()) {
            failure = "Xvfb did not start";
            return;
        }
        if (!server.start()) {
            failure = "the stand-in did not start: " + server.errorString().toStdString();
            return;
        }
        if ((tasks > inInbox && !server.seedTasks(email, tasks - inInbox, 0, false)) || (inInbox > 0 && !server.seedTasks(email, inInbox, 0, true, due))) {
            failure = "the stand-in seeded no tasks: " + server.errorString().toStdString();
            return;
        }
        for (const DueBatch& batch : dueBatches) {
            if (!server.seedTasks(email, batch.tasks, 0, true, batch.due)) {
                failure = "the stand-in seeded no tasks: " + server.errorString().toStdString();
                return;
            }
        }
        if (listLines > 0) {
            const auto list = server.seedList(email, listLines);
            if (!list) {
                failure = "the stand-in seeded no list: " + server.errorString().toStdString();
                return;
            }
            listId = QString::fromStdString(list->value("listId", std::string()));
        }
        const QString link = mailedSignInLink(server, email);
        auto env = device.environment(screen.display(), server.baseUrl());
        env.insert("QUILLANE_E2E_SIGN_IN_PROBE", "1");
        env.insert("QUILLANE_E2E_SIGN_IN_EMAIL", email);
        env.insert("QUILLANE_E2E_SIGN_IN_LINK", link);
        env.insert("QUILLANE_E2E_SIGN_IN_CREATE_ACCOUNT", "1");
        {
            AppWindow first(env, log());
            if (link.isEmpty() || !first.until(showsInbox, 10 * 60 * 1000)) {
                failure = "the account's window never showed its synced Inbox; see " + log().toStdString();
                return;
            }
        }
        for (const DueBatch& batch : dueBatches) tasks += batch.tasks;
        const std::int64_t rows = databaseRows("tasks");
        if (rows < tasks) failure = "the signed-in data folder holds " + std::to_string(rows) + " tasks, not " + std::to_string(tasks);
    }
    QString log() const { return logs.filePath(QStringLiteral("quillane.log")); }
    QProcessEnvironment environment() const { return device.environment(screen.display(), server.baseUrl()); }
    // The rows of a table of the device's db.sqlite; -1 when unreadable.
    std::int64_t databaseRows(const char* table) const {
        QDirIterator found(device.home.path(), {QStringLiteral("db.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
        return found.hasNext() ? rowsOf(found.next(), table) : -1;
    }
};

}  // namespace bench
