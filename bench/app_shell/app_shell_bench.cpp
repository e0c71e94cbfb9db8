// The application shell's start beside a bare Qt Widgets program. One run, three programs
// exec'd in turn on a private Xvfb screen, ten rounds (medians of each):
//
//   bare       app_shell_bare_window: a 1280 × 720 frameless window with one card, from the exec
//              to the card's first paint (the program says so on its standard output).
//   signedOut  the staged quillane (which starts its zynhelper) on a fresh data folder against
//              the stand-in backend on 127.0.0.1, from the exec to the first answer of its probe
//              that shows the signed-out screen.
//   signedIn   the same on a data folder signed in to an account of 10,000 synced tasks (signed
//              in and synced once before the rounds), to the first answer that shows the home page
//              with the Inbox card and no state page over it.
//
// The probe's "shell" command is asked every 5 ms; an answer comes from the window's event loop
// after the paint that the screen's creation asked for. Between rounds both processes end.
// Goals: signedOut ≤ 4 × bare, signedIn ≤ 5 × bare. Memory: the settled resident sets of quillane
// and zynhelper together after the last round, signed in beside signed out (goal ≤ 1.25 ×), each
// beside the bare program's.
#include "bench/support/database_rows.h"
#include "bench/support/event_loop_pump.h"
#include "bench/support/mailed_sign_in_link.h"
#include "bench/support/settled_memory.h"
#include "bench/support/staged_processes.h"

#include "devserver/testing/dev_server_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

constexpr int kRounds = 10;
constexpr int kTasks = 10'000;
constexpr int kBoundMs = 120'000;
const QString kEmail = QStringLiteral("shell-bench@example.com");

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void pause(int ms) {
    bool done = false;
    QTimer::singleShot(ms, [&done] { done = true; });
    bench::pumpUntil([&done] { return done; }, ms + 1000);
}

// An X server of its own, on a display it picks.
class Screen {
public:
    Screen() {
        process_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1920x1080x24"});
        if (!process_.waitForStarted(5000)) return;
        bench::pumpUntil([this] { return process_.canReadLine(); }, 10000);
        const QByteArray number = process_.readLine().trimmed();
        if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~Screen() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const QString& display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// A device's folders: its runtime folder and its home (data, configuration, cache).
struct Device {
    QTemporaryDir runtime;
    QTemporaryDir home;
    QProcessEnvironment environment(const QString& display, const QString& backend) const {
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
        env.insert("QUILLANE_BACKEND_URL", backend);
        env.insert("QUILLANE_APP_URL", backend + "/app");
        env.insert("QUILLANE_INTEGRATIONS_URL", backend + "/integrations");
        env.insert("QUILLANE_WEBSITE_URL", backend + "/website");
        QString socket = backend;
        socket.replace("http://", "ws://");
        env.insert("QUILLANE_REALTIME_SOCKET_URL", socket + "/socket/websocket");
        env.insert("QUILLANE_ZYNPOWERS_SOCKET_URL", socket + "/zynpowers");
        return env;
    }
};

// A started staged quillane, asked through its probe on standard input.
class Window {
public:
    Window(const QProcessEnvironment& env, const QString& log) {
        process_.setProcessEnvironment(env);
        process_.setStandardErrorFile(log, QIODevice::Append);
        clock_.start();
        process_.start(QStringLiteral(QUILLANE_STAGED_APP), {});
        process_.waitForStarted(10000);
    }
    ~Window() { end(); }

    // The milliseconds from the exec to the first answer that `holds` accepts; none in time.
    std::optional<double> until(const std::function<bool(const json&)>& holds, int timeoutMs = kBoundMs) {
        while (clock_.elapsed() < timeoutMs) {
            const json shell = ask();
            if (holds(shell)) return static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            pause(5);
        }
        return std::nullopt;
    }
    // Whether the standard output so far holds `text`.
    bool printed(const QString& text) {
        read();
        return output_.contains(text);
    }
    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    // The window and its helper end.
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        const pid_t helper = bench::helperOf(process_.processEnvironment().value("XDG_RUNTIME_DIR"));
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        if (helper > 0) {
            ::kill(helper, SIGTERM);
            if (!bench::pumpUntil([helper] { return bench::processEnded(helper); }, 10000)) ::kill(helper, SIGKILL);
            bench::pumpUntil([helper] { return bench::processEnded(helper); }, 5000);
        }
    }

private:
    json ask() {
        const int id = next_++;
        process_.write(QByteArray::fromStdString(json{{"method", "shell"}, {"id", id}}.dump()) + "\n");
        json answer;
        const QString mark = QStringLiteral("{\"id\":") + QString::number(id) + QLatin1Char(',');
        bench::pumpUntil(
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
            10000);
        return answer.is_object() ? answer.value("shell", json::object()) : json::object();
    }
    void read() {
        process_.waitForReadyRead(0);
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
    }

    QProcess process_;
    QElapsedTimer clock_;
    QString output_;
    int next_ = 1;
};

bool showsSignedOut(const json& s) { return s.value("screen", std::string()) == "introFlowScreen"; }
bool showsInbox(const json& s) {
    if (!s.value("home", false) || !s.value("overlay", std::string("?")).empty()) return false;
    for (const json& card : s.value("cards", json::array()))
        if (card.value("key", std::string()) == "/inbox") return true;
    return false;
}

// The stand-in with the account, and that account's signed-in data folder.
struct StandIn {
    devserver::testing::DevServerProcess server;
    Screen screen;
    Device signedIn;
    QTemporaryDir logs;
    std::string failure;

    StandIn() {
        if (screen.display().isEmpty()) {
            failure = "Xvfb did not start";
            return;
        }
        if (!server.start()) {
            failure = "the stand-in did not start: " + server.errorString().toStdString();
            return;
        }
        if (!server.seedTasks(kEmail, kTasks)) {
            failure = "the stand-in seeded no tasks: " + server.errorString().toStdString();
            return;
        }
        // Signed in once by the window's sign-in hook with the mailed link, until the first sync
        // has ended (the home shows, no loading page over it).
        const QString link = bench::mailedSignInLink(server, kEmail);
        auto env = signedIn.environment(screen.display(), server.baseUrl());
        env.insert("QUILLANE_E2E_SIGN_IN_PROBE", "1");
        env.insert("QUILLANE_E2E_SIGN_IN_EMAIL", kEmail);
        env.insert("QUILLANE_E2E_SIGN_IN_LINK", link);
        env.insert("QUILLANE_E2E_SIGN_IN_CREATE_ACCOUNT", "1");
        {
            Window first(env, log());
            if (link.isEmpty() || !first.until(showsInbox, 10 * 60 * 1000)) {
                failure = "the account's window never showed its synced Inbox; see " + log().toStdString();
                return;
            }
        }
        QDirIterator found(signedIn.home.path(), {QStringLiteral("db.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
        const std::int64_t rows = found.hasNext() ? bench::rowsOf(found.next(), "tasks") : -1;
        if (rows < kTasks) failure = "the signed-in data folder holds " + std::to_string(rows) + " tasks, not " + std::to_string(kTasks);
    }
    QString log() const { return logs.filePath(QStringLiteral("quillane.log")); }
};

// The bare program's start: the milliseconds to its first paint, and its settled resident set.
std::optional<double> bareStart(const QString& display, double* rss) {
    QProcess bare;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("QT_QPA_PLATFORM");
    bare.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    bare.start(QStringLiteral(QUILLANE_BARE_WINDOW), {});
    QString output;
    const bool painted = bench::pumpUntil(
        [&] {
            bare.waitForReadyRead(0);
            output += QString::fromUtf8(bare.readAllStandardOutput());
            return output.contains(QStringLiteral("painted"));
        },
        30000);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (rss) *rss = bench::settledRssMib(static_cast<pid_t>(bare.processId()));
    bare.terminate();
    bare.waitForFinished(5000);
    if (!painted) return std::nullopt;
    return ms;
}

void BM_AppShellStart(benchmark::State& state) {
    StandIn standIn;
    if (!standIn.failure.empty()) {
        state.SkipWithError(standIn.failure.c_str());
        return;
    }
    const QString display = standIn.screen.display();
    for (auto _ : state) {
        std::vector<double> bare, signedOut, signedIn;
        double bareRss = 0, signedOutRss = 0, signedInRss = 0;
        for (int round = 0; round < kRounds; ++round) {
            const bool last = round == kRounds - 1;
            const auto b = bareStart(display, last ? &bareRss : nullptr);
            Device fresh;
            std::optional<double> out, in;
            {
                Window window(fresh.environment(display, standIn.server.baseUrl()), standIn.log());
                out = window.until(showsSignedOut);
                if (out && last) signedOutRss = bench::settledRssMib(window.pid()) + bench::settledRssMib(bench::helperOf(fresh.runtime.path()));
            }
            {
                Window window(standIn.signedIn.environment(display, standIn.server.baseUrl()), standIn.log());
                in = window.until(showsInbox);
                if (in && last) signedInRss = bench::settledRssMib(window.pid()) + bench::settledRssMib(bench::helperOf(standIn.signedIn.runtime.path()));
            }
            if (!b || !out || !in) {
                state.SkipWithError(("a start did not show its screen in time; see " + standIn.log().toStdString()).c_str());
                return;
            }
            bare.push_back(*b);
            signedOut.push_back(*out);
            signedIn.push_back(*in);
        }
        state.SetIterationTime(median(signedIn) / 1000);
        state.counters["bare_ms"] = median(bare);
        state.counters["signed_out_ms"] = median(signedOut);
        state.counters["signed_in_ms"] = median(signedIn);
        state.counters["signed_out_x"] = median(signedOut) / median(bare);
        state.counters["signed_in_x"] = median(signedIn) / median(bare);
        state.counters["bare_rss_mib"] = bareRss;
        state.counters["signed_out_rss_mib"] = signedOutRss;
        state.counters["signed_in_rss_mib"] = signedInRss;
        state.counters["signed_in_rss_x"] = signedOutRss > 0 ? signedInRss / signedOutRss : 0;
    }
}
BENCHMARK(BM_AppShellStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
