// The application shell's start beside a bare Qt Widgets program. One run, programs exec'd in
// turn on a private Xvfb screen, ten rounds (medians of each):
//
//   bare       app_shell_bare_window: a 1280 × 720 frameless window with one card, from the exec
//              to the card's first paint (the program says so on its standard output).
//   signedOut  the staged quillane (which starts its zynhelper) on a fresh data folder against
//              the stand-in backend on 127.0.0.1, from the exec to the first answer of its probe
//              that shows the signed-out screen.
//   signedIn   the same on a data folder signed in to an account of 10,000 synced tasks, all of
//              them in its Inbox box (signed in and synced once before the rounds), to the first
//              answer that shows the home page with the Inbox card, no state page over it, and
//              the Inbox's rows in its list.
//   offline    the same signed-in start with the stand-in unreachable (its address one where
//              nothing listens): the app's own cost.
//   rows_in_list  both signed-in starts to the first answer that has the Inbox's rows in its list
//              while the home still comes in: the signed-in page's layers switch with an 800 ms
//              shared-axis entrance (moving and fading in), during which the probe does not count
//              the home as shown; this is the start's cost apart from that entrance.
//   entrance   the frames on the screen (XDamage on the root window) from the Inbox's rows in its
//              list until the home is shown: their count and the longest time between two of
//              them (an entrance drawn at 60 Hz has about 17 ms between frames; the rest of the
//              page's 10,000 rows arrive within it). Medians of both signed-in starts.
//
// The probe's "shell" command is asked every 5 ms; an answer comes from the window's event loop
// after the paint that the screen's creation asked for. Between rounds both processes end.
// Goals: signedOut ≤ 4 × bare, signedIn and offline ≤ 4 × bare. Memory (BM_AppShellMemory):
// an account of 100,000 tasks, 10,000 of them in the Inbox and due today, signed in and started to the Inbox's
// rows: both processes' proportional set sizes together (shared pages split between the processes that map them),
// with their resident and unique sets beside it, once settled. Goal: ≤ 120 MiB PSS. Then the same
// window visits Today and the Tasks page (real clicks in the sidebar, each until the page lists
// all its tasks: 10,000 and 100,000) and comes back to the Inbox's rows, and both processes are
// read again once settled (visited_*). Beside each reading, each process's peak resident set so
// far (app_peak_rss, helper_peak_rss), and pss_alone: both processes' resident pages counted
// once, the PSS they would have if nothing else on the machine mapped their libraries. PSS itself
// moves with the other programs that run beside them (10-25 MiB between a machine busy with other
// Qt programs and a quiet one, at the same resident sets); pss_alone does not, and no machine
// charges them more. The library's cached pages are dropped before the start, so that its pages
// are mapped as a start after an install and a restart maps them, not as the linker left them.
//
// Idle (BM_AppShellIdle): a window left alone for 3 s after it showed, then read for 10 s more
// with nothing done to it: the CPU its threads used (schedstat, ms a second), how often its
// threads were switched in (wakes a second: a timer that polls wakes a thread at each tick, an
// idle Qt program only for an event) and the frames that reached the screen (XDamage); then the
// same after its window was unmapped (as a window manager does when it minimises one; Xvfb runs
// none). The windows: the signed-in home over its 10,000-task Inbox with its helper (app_,
// helper_), the same started as the cross-process tests start it, following its context menus
// (menus_), and the signed-out intro of a fresh device, whose carousel plays while it shows
// (intro_). The reference: the plain QListView of the same 10,000 titles (app_shell_bare_window
// --list) left alone as long on the same screen (plain_). Goal: an idle or unmapped window wakes
// about as often as the plain list and draws no frame.
#include "bench/support/distinct_pages.h"
#include "bench/support/process_cpu.h"
#include "bench/support/staged_app.h"
#if QUILLANE_SCREEN_FRAMES
#include "bench/support/screen_frames.h"
#endif

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::json;

constexpr int kRounds = 10;
constexpr int kTasks = 10'000;
constexpr int kLargeTasks = 100'000;
constexpr int kBoundMs = 120'000;

// BENCH_APP_WRAPPER: a command (words apart by spaces) that the memory benchmark's window is
// started under, such as a profiler that follows the helper too (scripts/startup-order); its
// screens are then waited for thirty times as long.
QStringList appWrapper() { return qEnvironmentVariable("BENCH_APP_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts); }
int boundMs() { return appWrapper().isEmpty() ? kBoundMs : 30 * kBoundMs; }

// The home with the Inbox card, and the Inbox's list showing rows.
bool showsInboxRows(bench::AppWindow& window) {
    return bench::shownRows(window.ask(json{{"method", "taskList"}})) > 0;
}

// The milliseconds from the exec to the Inbox's rows in its list while the home still comes in
// (its 800 ms shared-axis entrance, moving and fading in: the probe counts it as not shown yet).
std::vector<double> rowsBeforeTheEntranceEnds;

#if QUILLANE_SCREEN_FRAMES
// The screen's frames, when the benchmark watches them (entranceFrames, entranceGapMs: one entry
// per signed-in start).
bench::ScreenFrames* screenFrames = nullptr;
#endif
std::vector<double> entranceFrames;
std::vector<double> entranceGapMs;

// The milliseconds from the exec to the home with the Inbox's rows; none in time. On the way, the
// first moment the rows were in the list while the home came in (rowsBeforeTheEntranceEnds), and
// the frames drawn from then until the home was shown.
std::optional<double> startToInboxRows(bench::AppWindow& window) {
    QElapsedTimer clock;
    clock.start();
    bool inList = false;
    std::vector<std::uint32_t> frames;
    auto drawn = [&] {
#if QUILLANE_SCREEN_FRAMES
        if (!screenFrames) return;
        const auto times = screenFrames->drawnSinceLastCall();
        if (inList) frames.insert(frames.end(), times.begin(), times.end());
#endif
    };
    while (clock.elapsed() < boundMs()) {
        drawn();
        if (!inList && bench::shownRows(window.ask(json{{"method", "taskList"}, {"evenSwitching", true}})) > 0) {
            inList = true;
            rowsBeforeTheEntranceEnds.push_back(window.sinceStart());
        }
        if (bench::showsInbox(window.ask(json{{"method", "shell"}}).value("shell", json::object())) && showsInboxRows(window)) {
            drawn();
            if (frames.size() >= 2) {
                std::uint32_t gap = 0;
                for (std::size_t i = 1; i < frames.size(); ++i) gap = std::max(gap, frames[i] - frames[i - 1]);
                entranceFrames.push_back(static_cast<double>(frames.size()));
                entranceGapMs.push_back(gap);
            }
            return window.sinceStart();
        }
        bench::pause(5);
    }
    return std::nullopt;
}

// The milliseconds from the exec to the signed-out screen; none in time.
std::optional<double> startToSignedOut(bench::AppWindow& window) { return window.until(bench::showsSignedOut, kBoundMs); }

// One start of the staged app (ended before this returns): the milliseconds `shown` answers, and
// both processes' settled memory into `memory` when it is given and the screen came.
// BENCH_START_WRAPPER: a command (words apart by spaces) that each start to the Inbox's rows runs
// under, such as a profiler's recording of both processes; the figures then hold its cost, and
// the memory read after the last such start is the wrapper's.
QStringList startWrapper() { return qEnvironmentVariable("BENCH_START_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts); }

std::optional<double> measuredStart(const QProcessEnvironment& env, const QString& log,
                                    std::optional<double> (*shown)(bench::AppWindow&), bench::Memory* memory) {
    bench::AppWindow window(env, log, shown == startToInboxRows ? startWrapper() : QStringList());
    const auto ms = shown(window);
    if (ms && memory) *memory = window.memory();
    return ms;
}

// The bare program's start: the milliseconds to its first paint, and its settled memory.
std::optional<double> bareStart(const QString& display, bench::Memory* memory) {
    return bench::plainProgramStart(QStringLiteral(QUILLANE_BARE_WINDOW), {}, display, memory);
}

void BM_AppShellStart(benchmark::State& state) {
    bench::SignedInAccount account(QStringLiteral("shell-bench@example.com"), kTasks, kTasks);
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return;
    }
    const QString display = account.screen.display();
    // BENCH_START_HOLD_MS: the signed-in account stays that long before the rounds, the
    // environment of its start on standard error (one NAME=value a line), so that a start can be
    // run by hand under a profiler (perf, strace, LD_DEBUG).
    if (const int hold = qEnvironmentVariableIntValue("BENCH_START_HOLD_MS"); hold > 0) {
        const QProcessEnvironment env = account.environment();
        for (const QString& line : env.toStringList())
            if (!QProcessEnvironment::systemEnvironment().contains(line.section('=', 0, 0)) ||
                QProcessEnvironment::systemEnvironment().value(line.section('=', 0, 0)) != line.section('=', 1))
                std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fprintf(stderr, "holding %d ms\n", hold);
        bench::pause(hold);
    }
#if QUILLANE_SCREEN_FRAMES
    bench::ScreenFrames frames(display);
    if (frames.ready()) screenFrames = &frames;
#endif
    for (auto _ : state) {
        std::vector<double> bare, signedOut, signedIn, offline;
        bench::Memory bareMemory, signedOutMemory, signedInMemory;
        for (int round = 0; round < kRounds; ++round) {
            const bool last = round == kRounds - 1;
            const auto b = bareStart(display, last ? &bareMemory : nullptr);
            bench::Device fresh;
            const auto out = measuredStart(fresh.environment(display, account.server.baseUrl()), account.log(), startToSignedOut,
                                           last ? &signedOutMemory : nullptr);
            const auto in = measuredStart(account.environment(), account.log(), startToInboxRows, last ? &signedInMemory : nullptr);
            const auto off = measuredStart(account.device.environment(display, QString()), account.log(), startToInboxRows, nullptr);
            if (!b || !out || !in || !off) {
                state.SkipWithError(("a start did not show its screen in time; see " + account.log().toStdString()).c_str());
                return;
            }
            bare.push_back(*b);
            signedOut.push_back(*out);
            signedIn.push_back(*in);
            offline.push_back(*off);
        }
        const double b = bench::median(bare);
        state.SetIterationTime(bench::median(signedIn) / 1000);
        state.counters["bare_ms"] = b;
        state.counters["signed_out_ms"] = bench::median(signedOut);
        state.counters["signed_in_ms"] = bench::median(signedIn);
        state.counters["offline_ms"] = bench::median(offline);
        // Both signed-in starts' rows in the list, before the home's entrance has ended.
        state.counters["rows_in_list_ms"] = bench::median(rowsBeforeTheEntranceEnds);
        state.counters["rows_in_list_x"] = bench::median(rowsBeforeTheEntranceEnds) / b;
        if (!entranceFrames.empty()) {
            state.counters["entrance_frames"] = bench::median(entranceFrames);
            state.counters["entrance_gap_ms"] = bench::median(entranceGapMs);
            state.counters["entrance_gap_max_ms"] = *std::max_element(entranceGapMs.begin(), entranceGapMs.end());
        }
        state.counters["signed_out_x"] = bench::median(signedOut) / b;
        state.counters["signed_in_x"] = bench::median(signedIn) / b;
        state.counters["offline_x"] = bench::median(offline) / b;
        state.counters["bare_pss_mib"] = bareMemory.pss;
        state.counters["signed_out_pss_mib"] = signedOutMemory.pss;
        state.counters["signed_in_pss_mib"] = signedInMemory.pss;
        state.counters["signed_in_rss_mib"] = signedInMemory.rss;
        state.counters["signed_in_uss_mib"] = signedInMemory.uss;
    }
}
BENCHMARK(BM_AppShellStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The route the window's probe reports contains `page`, and its list shows rows and spans at
// least `rows` rows (its scroll range, in the first row's height): the page that a sidebar click
// opened is on screen with its tasks, those beyond the view included.
bool showsPageRows(bench::AppWindow& window, const std::string& page, int rows) {
    const json list = window.ask(json{{"method", "taskList"}});
    const json& shown = list.value("rows", json::array());
    if (shown.empty()) return false;
    const int rowHeight = shown[0]["rect"].value("height", 0);
    if (rows > int(shown.size()) && (rowHeight <= 0 || list["scrollBar"].value("maximum", 0) < (rows - 100) * rowHeight)) return false;
    return window.ask(json{{"method", "screen"}}).value("route", std::string()).find(page) != std::string::npos;
}

// A real click on the sidebar's row `text` until the route holds `page` and it lists `rows` rows.
// The window's and its helper's settled memory, the two together, and each one's peak resident
// set so far (VmHWM, MiB), and their resident pages counted once (MiB).
struct BothProcesses {
    bench::Memory app, helper, both;
    double appPeak = 0, helperPeak = 0;
    double alone = 0;
    // The machine's available memory at the reading: where it runs short, the kernel takes back
    // mapped library pages of the two and their resident sets read low.
    double available = 0;
};
BothProcesses settledMemoryOfBoth(const bench::AppWindow& window) {
    BothProcesses read{bench::settledMemoryOf(window.pid()), bench::settledMemoryOf(window.helper()), {}};
    read.both = read.app;
    read.both += read.helper;
    read.appPeak = bench::statusMib(window.pid(), "VmHWM");
    read.helperPeak = bench::statusMib(window.helper(), "VmHWM");
    read.alone = bench::distinctResidentMib({window.pid(), window.helper()});
    read.available = bench::availableMib();
    return read;
}
// One reading's counters, their names after `prefix`.
void countMemory(benchmark::State& state, const std::string& prefix, const BothProcesses& read) {
    state.counters[prefix + "pss_mib"] = read.both.pss;
    state.counters[prefix + "pss_alone_mib"] = read.alone;
    state.counters[prefix + "available_mib"] = read.available;
    state.counters[prefix + "rss_mib"] = read.both.rss;
    state.counters[prefix + "uss_mib"] = read.both.uss;
    state.counters[prefix + "app_pss_mib"] = read.app.pss;
    state.counters[prefix + "helper_pss_mib"] = read.helper.pss;
    state.counters[prefix + "app_uss_mib"] = read.app.uss;
    state.counters[prefix + "helper_uss_mib"] = read.helper.uss;
    state.counters[prefix + "app_peak_rss_mib"] = read.appPeak;
    state.counters[prefix + "helper_peak_rss_mib"] = read.helperPeak;
}

// BENCH_MEMORY_FOLDER: each process's mappings as read (<prefix>app.smaps, <prefix>helper.smaps),
// to see where its proportional set goes.
void keepMappings(const bench::AppWindow& window, const char* prefix) {
    const QString folder = qEnvironmentVariable("BENCH_MEMORY_FOLDER");
    if (folder.isEmpty()) return;
    for (const auto& [name, pid] : {std::pair{"app", window.pid()}, std::pair{"helper", window.helper()}}) {
        QFile in(QStringLiteral("/proc/%1/smaps").arg(pid));
        QFile out(folder + QStringLiteral("/%1%2.smaps").arg(QLatin1String(prefix), QLatin1String(name)));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) out.write(in.readAll());
    }
}

// BENCH_MEMORY_HOLD_MS: both processes stay that long after each reading (the reading's name and
// their pids on standard error), to be looked into (gdb, heaptrack) as they are.
void holdForALook(const bench::AppWindow& window, const char* reading) {
    const int hold = qEnvironmentVariableIntValue("BENCH_MEMORY_HOLD_MS");
    if (hold <= 0) return;
    std::fprintf(stderr, "%s: app %d helper %d\n", reading, int(window.pid()), int(window.helper()));
    bench::pause(hold);
}

bool visit(bench::SignedInAccount& account, bench::AppWindow& window, const std::string& text, const std::string& page, int rows) {
    const QRect row = bench::sidebarRow(window, text);
    if (row.isEmpty()) return false;
    account.screen.xdotool({"mousemove", QString::number(row.center().x()), QString::number(row.center().y()), "click", "1"});
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs()) {
        if (showsPageRows(window, page, rows)) return true;
        bench::pause(20);
    }
    return false;
}

void BM_AppShellMemory(benchmark::State& state) {
    // The Inbox's tasks are due today, so that Today lists them too.
    bench::SignedInAccount account(QStringLiteral("large-shell-bench@example.com"), kLargeTasks, kTasks,
                                   QDate::currentDate().toString(Qt::ISODate));
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return;
    }
    for (auto _ : state) {
        bench::Memory bareMemory;
        if (!bareStart(account.screen.display(), &bareMemory)) {
            state.SkipWithError("the bare window did not paint");
            return;
        }
        // The program's library as a start after an install and a restart finds it, whether or
        // not it was linked just now.
        bench::dropCachedPages(QFileInfo(QStringLiteral(QUILLANE_STAGED_APP)).dir().filePath(QStringLiteral("../lib/libquillane_shared.so")).toStdString());
        bench::AppWindow window(account.environment(), account.log(), appWrapper());
        const auto in = startToInboxRows(window);
        if (!in) {
            state.SkipWithError(("the 100,000-task account's Inbox did not show; see " + account.log().toStdString()).c_str());
            return;
        }
        const BothProcesses started = settledMemoryOfBoth(window);
        keepMappings(window, "started-");
        holdForALook(window, "started");
        // Today, the Tasks page and back to the Inbox, each shown with all its rows (the Tasks
        // page's 100,000 come after its first screen).
        if (!visit(account, window, "Today", "today", kTasks) || !visit(account, window, "Tasks", "all-tasks", kLargeTasks) ||
            !visit(account, window, "Inbox", "inbox", kTasks)) {
            state.SkipWithError(("a page visited from the sidebar did not show its rows; see " + account.log().toStdString()).c_str());
            return;
        }
        const BothProcesses visited = settledMemoryOfBoth(window);
        keepMappings(window, "visited-");
        holdForALook(window, "visited");
        countMemory(state, "", started);
        countMemory(state, "visited_", visited);
        state.SetIterationTime(*in / 1000);
        state.counters["start_ms"] = *in;
        state.counters["bare_pss_mib"] = bareMemory.pss;
        state.counters["bare_rss_mib"] = bareMemory.rss;
    }
}
BENCHMARK(BM_AppShellMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kIdleSettleMs = 3'000;
constexpr int kIdleMs = 10'000;

// What each of the processes `pids` did while left alone for `ms`: its threads' CPU (ms), its
// threads' switches in, and the frames that reached the screen (when it is watched).
struct IdleReading {
    double cpuMs = 0;
    long long switches = 0;
    int frames = -1;
};
std::vector<IdleReading> idleFor(const std::vector<pid_t>& pids, int ms, [[maybe_unused]] const QString& display) {
    std::vector<IdleReading> read(pids.size());
    for (std::size_t i = 0; i < pids.size(); ++i) {
        read[i].cpuMs = -bench::threadsCpuMs(pids[i]);
        read[i].switches = -bench::threadSwitchesOf(pids[i]);
    }
    int frames = -1;
#if QUILLANE_SCREEN_FRAMES
    bench::ScreenFrames screen(display);
    if (screen.ready()) frames = screen.framesWithin(ms);
    else bench::pause(ms);
#else
    bench::pause(ms);
#endif
    for (std::size_t i = 0; i < pids.size(); ++i) {
        read[i].cpuMs += bench::threadsCpuMs(pids[i]);
        read[i].switches += bench::threadSwitchesOf(pids[i]);
        read[i].frames = frames;
    }
    return read;
}

// The plain QListView program of `rows` titles, started on `display`, left alone for kIdleSettleMs
// and read while left alone for kIdleMs more; none when it did not paint.
std::optional<IdleReading> plainListIdle(const QString& display, int rows) {
    QProcess plain;
    const bool painted = bench::startPlainProgram(plain, QStringLiteral(QUILLANE_BARE_WINDOW), {QStringLiteral("--list"), QString::number(rows)}, display);
    std::optional<IdleReading> read;
    if (painted) {
        bench::pause(kIdleSettleMs);
        read = idleFor({static_cast<pid_t>(plain.processId())}, kIdleMs, display).front();
    }
    plain.terminate();
    plain.waitForFinished(5000);
    return read;
}

// The window's X id (the first shown window of its process), empty when none shows.
QString windowOf(bench::SignedInAccount& account, pid_t pid) {
    return account.screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).section('\n', 0, 0);
}

void countIdle(benchmark::State& state, const std::string& prefix, const IdleReading& read, double seconds) {
    state.counters[prefix + "cpu_ms_per_s"] = read.cpuMs / seconds;
    state.counters[prefix + "wakes_per_s"] = double(read.switches) / seconds;
    if (read.frames >= 0) state.counters[prefix + "frames"] = read.frames;
}

// The window of `env` started to `shown`, left alone: read while shown, then unmapped (as a
// window manager does when it minimises it) and read again. Counters after `prefix`.
bool readIdleWindow(benchmark::State& state, bench::SignedInAccount& account, const QProcessEnvironment& env,
                    const std::function<bool(bench::AppWindow&)>& shown, const std::string& prefix, bool withHelper) {
    const QString display = account.screen.display();
    const double seconds = kIdleMs / 1000.0;
    bench::AppWindow window(env, account.log());
    QElapsedTimer waited;
    waited.start();
    while (!shown(window)) {
        if (waited.elapsed() > kBoundMs) return false;
        bench::pause(20);
    }
    bench::pause(kIdleSettleMs);
    std::vector<pid_t> pids{window.pid()};
    if (withHelper) pids.push_back(window.helper());
    const auto read = idleFor(pids, kIdleMs, display);
    countIdle(state, prefix, read[0], seconds);
    if (withHelper) countIdle(state, "helper_", read[1], seconds);
    const QString id = windowOf(account, window.pid());
    if (id.isEmpty()) return false;
    account.screen.xdotool({"windowunmap", "--sync", id});
    bench::pause(kIdleSettleMs);
    countIdle(state, prefix + "unmapped_", idleFor({window.pid()}, kIdleMs, display).front(), seconds);
    return true;
}

void BM_AppShellIdle(benchmark::State& state) {
    bench::SignedInAccount account(QStringLiteral("idle-bench@example.com"), kTasks, kTasks);
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return;
    }
    const QString display = account.screen.display();
    const double seconds = kIdleMs / 1000.0;
    for (auto _ : state) {
        const auto plain = plainListIdle(display, kTasks);
        if (!plain) {
            state.SkipWithError("the plain list did not paint");
            return;
        }
        countIdle(state, "plain_", *plain, seconds);
        // The signed-in home over its Inbox, with its helper.
        if (!readIdleWindow(state, account, account.environment(), showsInboxRows, "app_", true)) {
            state.SkipWithError(("the Inbox did not show its rows; see " + account.log().toStdString()).c_str());
            return;
        }
        // The same window as the cross-process tests start it: it follows its context menus.
        auto followed = account.environment();
        followed.insert("QUILLANE_E2E_MENU_LINES", "1");
        if (!readIdleWindow(state, account, followed, showsInboxRows, "menus_", false)) {
            state.SkipWithError("the window that follows its menus did not show its Inbox");
            return;
        }
        // The signed-out intro (its carousel plays while it shows), on a fresh device.
        bench::Device fresh;
        const auto signedOut = [](bench::AppWindow& w) { return bench::showsSignedOut(w.ask(json{{"method", "shell"}}).value("shell", json::object())); };
        if (!readIdleWindow(state, account, fresh.environment(display, account.server.baseUrl()), signedOut, "intro_", false)) {
            state.SkipWithError("the signed-out window did not show its intro");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_AppShellIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
