// The task pages of the running app over an account of 10,000 tasks, all of them in its Inbox
// box (seeded at the stand-in, synced once by a signed-in device), as a user meets them: the
// staged quillane with its zynhelper on a private Xvfb 1920 × 1080 screen, real XTest clicks and
// keys through xdotool, the window's probe asked every 5 ms for the shown list's rows (or, for an
// added row, waiting in the window until it stands).
//
//   BM_OpenTasksPage   per round a fresh start to the home with the Inbox's rows, then a click on
//                      the sidebar's "Tasks" (XTEST): the time from the click to the first frame
//                      on the screen that holds the Tasks page's rows (the helper's reads, the
//                      IPC, the models, the list and its paint: the first drawing the X server's
//                      DAMAGE extension stamps once a row of the page's list has been painted,
//                      whether or not the layer it is on still moves), beside it the time to the
//                      probe's first answer that holds them (tasks_answer_ms: the window answers
//                      once its event loop is free, after that frame and the work right after
//                      it) and the time until the list holds all 10,000 (its scroll range); then
//                      a click on "Inbox" and the same times to its rows again. Reference in the
//                      same run: a plain Qt program exec'd with a QListView over a
//                      QSortFilterProxyModel of the same 10,000 titles, from the exec to the
//                      list's first paint. Goal ≤ 3× the reference.
//   BM_OpenTodayPage   the same over a second account whose 10,000 Inbox tasks are all due today:
//                      a click on the sidebar's "Today" and the time to the first frame of its
//                      rows (the route on the Today page), beside the same plain program's start.
//                      Goal ≤ 3×.
//   BM_AddToInbox      a task typed into the Inbox's new-task row and Enter, three in a row: the
//                      time from the Enter to the new row in the list, and both processes' CPU
//                      an add costs (from the Enter until both are idle; in the kernel's 10 ms
//                      ticks, and to the nanosecond from the threads' schedstat), in the 10,000-task
//                      Inbox beside an empty Inbox of a second account. Goals: the time ≤ 2× the
//                      empty Inbox's, the CPU independent of the box's size, every added row
//                      shown.
//   BM_ScrollTasksPage the Tasks page of 10,000 tasks (a fresh start, a click on "Tasks", its rows
//                      shown) scrolled down by real wheel notches (XTEST button 5, the pointer
//                      over the list): each notch timed to the screen's next drawing (a DAMAGE
//                      object on the root window), and the CPU the window's threads used from
//                      the notch until the next one (/proc/<pid>/task/*/schedstat; the notches
//                      150 ms after the frame before). Reference in the same run: the same
//                      notches over the plain program's QListView of 10,000 titles behind a
//                      QSortFilterProxyModel. Goals: CPU per notch (median) and p95 notch →
//                      frame each ≤ 1.5× the reference.
//   BM_ScrollInboxPage the same notches over the Inbox the home shows at the start (its 10,000
//                      tasks), beside the same QListView. Goals as above.
//   BM_ScrollTodayPage the same notches over the Today page (a click on "Today") of an account
//                      whose Inbox holds 3,000 overdue tasks and 7,000 due today (and 2,000
//                      tasks in no box, which the page leaves out), beside the same QListView.
//                      Goals as above.
//
// With BENCH_PERF_FOLDER set, perf records each process apart (app.data, helper.data) over the
// first round's click on "Tasks" (today-app.data, today-helper.data over the click on "Today"), and over the first add into the full Inbox (add-app.data,
// add-helper.data) and into the empty one (add-app-empty.data, add-helper-empty.data), for `perf report -i`
// (call graphs by DWARF unwinding when BENCH_PERF_DWARF is set too); and each process over each
// scroll's notches (tasks-scroll-app.data, tasks-scroll-helper.data, tasks-scroll-qlistview.data,
// and the same for inbox- and today-), BENCH_PERF_SWITCHES adding the threads' switches
// (bench/support/wheel_notches.h).
// With BENCH_NOTCH_LOG set, the scroll's notches of both lists are appended to that file, one a
// line: when each was sent (CLOCK_MONOTONIC, the clock the perf records are stamped by), its
// frame's wait and its CPU, so that the slow ones can be found in a record.
// With BENCH_GRAB_FOLDER set, the first round's Tasks page is grabbed as the screen shows it when
// its first rows show (tasks-first-rows.png) and once it holds every task (tasks-all-rows.png),
// and after each scroll's notches (tasks-scrolled.png, inbox-scrolled.png, today-scrolled.png);
// the full Inbox 250 ms after the first add's Enter, while the new row grows in
// (add-growing.png; that add's times then hold the grab).
#include "bench/support/process_cpu.h"
#include "bench/support/staged_app.h"
#if QUILLANE_SCREEN_FRAMES
#include "bench/support/screen_frames.h"
#include "bench/support/wheel_notches.h"
#endif

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using bench::json;

constexpr int kTasks = 10'000;
constexpr int kRounds = 5;
constexpr int kBoundMs = 120'000;

bench::SignedInAccount& fullAccount() {
    static auto* account = new bench::SignedInAccount(QStringLiteral("pages-bench@example.com"), kTasks, kTasks);
    return *account;
}

// 10,000 tasks in the Inbox, each due today (the day the account is seeded; past midnight the
// Today page shows them as overdue, still all of them).
bench::SignedInAccount& todayAccount() {
    static auto* account = new bench::SignedInAccount(QStringLiteral("today-pages-bench@example.com"), kTasks, kTasks,
                                                      QDate::currentDate().toString(Qt::ISODate));
    return *account;
}

// An account as a real one's Today looks: 10,000 tasks in the Inbox, 3,000 of them overdue by a
// day, two days, a week and a month, and 7,000 due today, beside 2,000 tasks in no box with no
// due day (which the Today page leaves out).
bench::SignedInAccount& dueAccount() {
    static auto* account = [] {
        const QDate today = QDate::currentDate();
        std::vector<bench::SignedInAccount::DueBatch> batches;
        for (const int daysAgo : {30, 7, 2, 1}) batches.push_back({750, today.addDays(-daysAgo).toString(Qt::ISODate)});
        return new bench::SignedInAccount(QStringLiteral("due-pages-bench@example.com"), 2'000 + 7'000, 7'000,
                                          today.toString(Qt::ISODate), 0, batches);
    }();
    return *account;
}

bench::SignedInAccount& emptyAccount() {
    static auto* account = new bench::SignedInAccount(QStringLiteral("empty-pages-bench@example.com"), 0, 0);
    return *account;
}

// perf's arguments that record process `pid` into `file`, with call graphs by frame pointer, or
// by DWARF unwinding when BENCH_PERF_DWARF is set (the optimised build keeps no frame pointers).
QStringList perfRecord(const QString& file, qint64 pid) {
    const QString graph = qEnvironmentVariableIsSet("BENCH_PERF_DWARF") ? QStringLiteral("dwarf,16384") : QStringLiteral("fp");
    // Samples stamped by CLOCK_MONOTONIC, so that they can be matched with the notches' log.
    return {"record", "-k", "CLOCK_MONOTONIC", "-F", "2000", "--call-graph", graph, "-o", file, "-p", QString::number(pid)};
}

// The probe's "taskList" answer once `holds` accepts it (asked every 5 ms); null when it never
// did within `timeoutMs`.
// `request`: the probe's question (a "titled" one reports only the rows of that title; with
// "waitMs" the window answers once such a row stands, or when that time is up).
json listWhen(bench::AppWindow& window, const std::function<bool(const json&)>& holds, int timeoutMs = kBoundMs,
              const json& request = json{{"method", "taskList"}}) {
    QElapsedTimer clock;
    clock.start();
    const int waits = request.value("waitMs", 0);
    while (clock.elapsed() < timeoutMs) {
        json list = window.ask(request, 10000 + waits);
        if (list.value("shown", false) && holds(list)) return list;
        bench::pause(5);
    }
    return nullptr;
}

// The list holds all the account's tasks, not only the rows in view: its scroll range spans
// nearly kTasks rows of the first row's height.
bool holdsEveryTask(const json& list) {
    const json& rows = list.value("rows", json::array());
    if (rows.empty()) return false;
    const int rowHeight = rows[0]["rect"].value("height", 0);
    return rowHeight > 0 && list["scrollBar"].value("maximum", 0) >= (kTasks - 100) * rowHeight;
}

// With BENCH_GRAB_FOLDER set: the window as the screen shows it now, as <folder>/<name>.png.
void grab(bench::AppWindow& window, const char* name) {
    const QString folder = qEnvironmentVariable("BENCH_GRAB_FOLDER");
    if (folder.isEmpty()) return;
    window.ask(json{{"method", "grabWindow"}, {"path", (folder + "/" + QLatin1String(name) + ".png").toStdString()}});
}

// The Inbox's list: its new-task row and rows (none expected when `rows` is 0).
bool inboxList(const json& list, std::size_t rows) { return list.contains("newTask") && bench::shownRows(list) >= rows; }
// The Tasks page's list: no new-task row, and rows.
bool tasksList(const json& list) { return !list.contains("newTask") && bench::shownRows(list) > 0; }

void click(const bench::Screen& screen, const QRect& rect) {
    // Not "mousemove --sync": it waits for a motion that never comes when the pointer is there already.
    screen.xdotool({"mousemove", QString::number(rect.center().x()), QString::number(rect.center().y()), "click", "1"});
}

// The plain program's start to its list's first paint, in ms.
std::optional<double> referenceListStart(const QString& display) {
    return bench::plainProgramStart(QStringLiteral(QUILLANE_BARE_WINDOW), {QStringLiteral("--list"), QString::number(kTasks)}, display);
}

#if QUILLANE_SCREEN_FRAMES
// What a click on a sidebar row brought, in ms from the click: the first frame on the screen that
// holds the page's rows (the first drawing the X server stamps once a row of the page's list has
// been painted), and the probe's first answer that holds them (the window answers once its event
// loop is free again: after that frame and whatever work runs right after it); and whether the
// rows' layer was still moving in when the probe saw them.
struct Opened {
    double clickAt = 0;  // CLOCK_MONOTONIC, ms
    double frameMs = 0, answerMs = 0;
    bool moving = false;
};

// A click on `rect` (XTEST, sent on the frames' own connection) until the probe's list answer
// holds and tells when its rows were first painted, and then the frame that drew them; none when
// either never came.
std::optional<Opened> clickToRows(const bench::Screen& screen, bench::AppWindow& window, const QRect& rect,
                                  const std::function<bool(const json&)>& holds) {
    // The pointer is over the row before the clock starts; the click alone is timed.
    screen.xdotool({"mousemove", QString::number(rect.center().x()), QString::number(rect.center().y())});
    bench::pause(200);
    bench::ScreenFrames frames(screen.display(), true);
    if (!frames.ready()) return std::nullopt;
    frames.drawnSinceLastCall();
    const double clickAt = bench::ScreenFrames::nowMs();
    frames.click();
    // Also a list whose layer still moves in: what the screen shows, not where it comes to rest.
    const json list = listWhen(
        window,
        [&](const json& l) { return holds(l) && l.contains("rowsPaintedAtMs") && l["rowsPaintedAtMs"].get<double>() >= clickAt; },
        kBoundMs, json{{"method", "taskList"}, {"evenSwitching", true}});
    if (list.is_null()) return std::nullopt;
    Opened opened;
    opened.clickAt = clickAt;
    opened.answerMs = bench::ScreenFrames::nowMs() - clickAt;
    opened.moving = list.value("switching", false);
    const double paintedAt = list["rowsPaintedAtMs"].get<double>();
    // The window's drawing reaches the screen after its paint: the first stamp from that ms on.
    for (const double until = bench::ScreenFrames::nowMs() + 2000; bench::ScreenFrames::nowMs() < until; bench::pause(1))
        for (const std::uint32_t stamp : frames.drawnSinceLastCall())
            if (bench::ScreenFrames::sinceMs(stamp, std::floor(paintedAt)) >= 0) {
                opened.frameMs = bench::ScreenFrames::sinceMs(stamp, clickAt);
                return opened;
            }
    return std::nullopt;
}

void BM_OpenTasksPage(benchmark::State& state) {
    auto& account = fullAccount();
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<double> tasks, tasksAnswer, tasksAll, inbox, inboxAnswer, reference, start;
        int moving = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto plain = referenceListStart(account.screen.display());
            bench::AppWindow window(account.environment(), account.log());
            const auto home = window.until(bench::showsInbox, kBoundMs);
            if (!plain || !home || listWhen(window, [](const json& l) { return inboxList(l, 1); }).is_null()) {
                state.SkipWithError(("the home or the plain list did not show; see " + account.log().toStdString()).c_str());
                return;
            }
            start.push_back(window.sinceStart());
            const QRect tasksRow = bench::sidebarRow(window, "Tasks");
            const QRect inboxRow = bench::sidebarRow(window, "Inbox");
            if (tasksRow.isEmpty() || inboxRow.isEmpty()) {
                state.SkipWithError("the sidebar shows no \"Tasks\" or \"Inbox\"");
                return;
            }
            // Both processes idle before the click.
            bench::pause(1000);
            // BENCH_PERF_FOLDER: the first round's click is recorded by perf, each process apart.
            std::vector<std::unique_ptr<QProcess>> recorders;
            if (const QString folder = qEnvironmentVariable("BENCH_PERF_FOLDER"); !folder.isEmpty() && round == 0) {
                for (const auto& [name, pid] : {std::pair{"app", window.pid()}, std::pair{"helper", window.helper()}}) {
                    auto& perf = recorders.emplace_back(std::make_unique<QProcess>());
                    perf->start(QStringLiteral("perf"), perfRecord(folder + "/" + name + ".data", pid));
                    perf->waitForStarted();
                }
                bench::pause(500);
            }
            const auto tasksOpened = clickToRows(account.screen, window, tasksRow, tasksList);
            if (!tasksOpened) {
                state.SkipWithError("the Tasks page showed no rows");
                return;
            }
            tasks.push_back(tasksOpened->frameMs);
            tasksAnswer.push_back(tasksOpened->answerMs);
            moving += int(tasksOpened->moving);
            if (round == 0) grab(window, "tasks-first-rows");
            // The rows beyond the view, which the page may take after those in view.
            if (listWhen(window, [](const json& l) { return tasksList(l) && holdsEveryTask(l); }).is_null()) {
                state.SkipWithError("the Tasks page never held all its tasks");
                return;
            }
            tasksAll.push_back(bench::ScreenFrames::nowMs() - tasksOpened->clickAt);
            if (round == 0) grab(window, "tasks-all-rows");
            for (auto& perf : recorders) {
                ::kill(static_cast<pid_t>(perf->processId()), SIGINT);
                perf->waitForFinished(30000);
            }
            bench::pause(1000);
            const auto inboxOpened = clickToRows(account.screen, window, inboxRow, [](const json& l) { return inboxList(l, 1); });
            if (!inboxOpened) {
                state.SkipWithError("the Inbox showed no rows again");
                return;
            }
            inbox.push_back(inboxOpened->frameMs);
            inboxAnswer.push_back(inboxOpened->answerMs);
            moving += int(inboxOpened->moving);
            reference.push_back(*plain);
        }
        state.SetIterationTime(bench::median(tasks) / 1000);
        state.counters["start_to_inbox_rows_ms"] = bench::median(start);
        state.counters["tasks_ms"] = bench::median(tasks);
        state.counters["tasks_answer_ms"] = bench::median(tasksAnswer);
        state.counters["tasks_all_rows_ms"] = bench::median(tasksAll);
        state.counters["inbox_ms"] = bench::median(inbox);
        state.counters["inbox_answer_ms"] = bench::median(inboxAnswer);
        state.counters["rows_moving_in"] = moving;
        state.counters["qlistview_ms"] = bench::median(reference);
        state.counters["tasks_x"] = bench::median(tasks) / bench::median(reference);
        state.counters["inbox_x"] = bench::median(inbox) / bench::median(reference);
    }
}
BENCHMARK(BM_OpenTasksPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The Today page's list: the window's route on the Today page, and rows.
bool todayList(bench::AppWindow& window, const json& list) {
    if (bench::shownRows(list) == 0) return false;
    return window.ask(json{{"method", "screen"}}).value("route", std::string()).find("today") != std::string::npos;
}

void BM_OpenTodayPage(benchmark::State& state) {
    auto& account = todayAccount();
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<double> today, todayAnswer, reference;
        int moving = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto plain = referenceListStart(account.screen.display());
            bench::AppWindow window(account.environment(), account.log());
            if (!plain || !window.until(bench::showsInbox, kBoundMs) ||
                listWhen(window, [](const json& l) { return inboxList(l, 1); }).is_null()) {
                state.SkipWithError(("the home or the plain list did not show; see " + account.log().toStdString()).c_str());
                return;
            }
            const QRect todayRow = bench::sidebarRow(window, "Today");
            if (todayRow.isEmpty()) {
                state.SkipWithError("the sidebar shows no \"Today\"");
                return;
            }
            // Both processes idle before the click.
            bench::pause(1000);
            // BENCH_PERF_FOLDER: the first round's click is recorded by perf, each process apart.
            std::vector<std::unique_ptr<QProcess>> recorders;
            if (const QString folder = qEnvironmentVariable("BENCH_PERF_FOLDER"); !folder.isEmpty() && round == 0) {
                for (const auto& [name, pid] : {std::pair{"today-app", window.pid()}, std::pair{"today-helper", window.helper()}}) {
                    auto& perf = recorders.emplace_back(std::make_unique<QProcess>());
                    perf->start(QStringLiteral("perf"), perfRecord(folder + "/" + name + ".data", pid));
                    perf->waitForStarted();
                }
                bench::pause(500);
            }
            const auto todayOpened = clickToRows(account.screen, window, todayRow, [&](const json& l) { return todayList(window, l); });
            for (auto& perf : recorders) {
                ::kill(static_cast<pid_t>(perf->processId()), SIGINT);
                perf->waitForFinished(30000);
            }
            if (!todayOpened) {
                state.SkipWithError("the Today page showed no rows");
                return;
            }
            today.push_back(todayOpened->frameMs);
            todayAnswer.push_back(todayOpened->answerMs);
            moving += int(todayOpened->moving);
            reference.push_back(*plain);
        }
        state.SetIterationTime(bench::median(today) / 1000);
        state.counters["today_ms"] = bench::median(today);
        state.counters["today_answer_ms"] = bench::median(todayAnswer);
        state.counters["rows_moving_in"] = moving;
        state.counters["qlistview_ms"] = bench::median(reference);
        state.counters["today_x"] = bench::median(today) / bench::median(reference);
    }
}
BENCHMARK(BM_OpenTodayPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// The CPU both processes have used so far, in ms.
double cpuMs(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime: fields 14 and 15 of the line, 12 and 13 after the state.
    if (fields.size() < 13) return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A number spelled in consonants, one a digit. A title with digits in it may read as a date or
// a time ("1645" as 16:45), and then Enter takes the due-date suggestion instead of adding the
// task.
std::string spelledOut(qint64 number) {
    static constexpr char kDigits[] = "bcdfghjklm";
    std::string spelled;
    for (const char digit : std::to_string(number)) spelled += kDigits[digit - '0'];
    return spelled;
}

struct Adds {
    // cpu: both processes'; appCpu, helperCpu: each one's part of it (the kernel's ticks of
    // 10 ms); threadsCpu: both processes' threads' time on a CPU to the nanosecond (a thread that
    // ended in between is not counted).
    std::vector<double> enterToRow, cpu, appCpu, helperCpu, threadsCpu;
    bool allShown = true;
    std::string failure;
};

// Three tasks typed into the Inbox's new-task row of a fresh start on the account's device.
Adds addThree(bench::SignedInAccount& account, std::size_t rowsAtLeast) {
    Adds adds;
    bench::AppWindow window(account.environment(), account.log());
    if (!window.until(bench::showsInbox, kBoundMs)) { adds.failure = "the home did not show"; return adds; }
    json idle = listWhen(window, [&](const json& l) { return inboxList(l, rowsAtLeast); });
    if (idle.is_null()) { adds.failure = "the Inbox did not show its rows"; return adds; }
    bench::pause(1500);
    click(account.screen, bench::rectOf(idle["newTask"]["rect"]));
    if (listWhen(window, [](const json& l) { return l["newTask"].value("editing", false); }, 10000).is_null())
        { adds.failure = "the new-task row took no click"; return adds; }
    const pid_t app = window.pid(), helper = window.helper();
    std::vector<std::string> titles;
    for (int i = 0; i < 3; ++i) {
        const std::string title = "bench add " + std::string(1, char('b' + i)) + " " + spelledOut(QDateTime::currentMSecsSinceEpoch() % 100000);
        titles.push_back(title);
        account.screen.xdotool({"type", "--delay", "20", "--", QString::fromStdString(title)});
        if (listWhen(window, [&](const json& l) { return l["newTask"].value("title", std::string()) == title; }, 10000).is_null())
            { adds.failure = "the typed title did not reach the new-task row"; return adds; }
        bench::pause(300);
        // BENCH_PERF_FOLDER: the first add into each Inbox is recorded by perf, each process apart.
        std::vector<std::unique_ptr<QProcess>> recorders;
        if (const QString folder = qEnvironmentVariable("BENCH_PERF_FOLDER"); !folder.isEmpty() && i == 0) {
            const QString inbox = rowsAtLeast > 0 ? QString() : QStringLiteral("-empty");
            for (const auto& [name, pid] : {std::pair{"add-app", app}, std::pair{"add-helper", helper}}) {
                auto& perf = recorders.emplace_back(std::make_unique<QProcess>());
                perf->start(QStringLiteral("perf"), perfRecord(folder + "/" + name + inbox + ".data", pid));
                perf->waitForStarted();
            }
            bench::pause(500);
        }
        const double appBefore = cpuMs(app), helperBefore = cpuMs(helper);
        const double cpuBefore = appBefore + helperBefore;
        const double threadsBefore = bench::threadsCpuMs(app) + bench::threadsCpuMs(helper);
        QElapsedTimer clock;
        clock.start();
        account.screen.xdotool({"key", "Return"});
        if (i == 0 && rowsAtLeast > 0 && !qEnvironmentVariable("BENCH_GRAB_FOLDER").isEmpty()) {
            bench::pause(250);
            grab(window, "add-growing");
        }
        // The window answers once the row of this title stands, looking again as its list's rows
        // change: a probe asked every 5 ms would add its own CPU to the add's, the more so with a
        // full screen of rows to look through.
        const json shown = listWhen(window, [&](const json& l) {
            for (const json& row : l.value("rows", json::array()))
                if (row.value("title", std::string()) == title) return true;
            return false;
        }, 20000, json{{"method", "taskList"}, {"titled", title}, {"waitMs", 5000}});
        if (shown.is_null()) {
            adds.allShown = false;
            adds.failure = "the added row did not show";
            return adds;
        }
        adds.enterToRow.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Until both processes are idle: no CPU used over 200 ms (at most 5 s).
        double last = cpuMs(app) + cpuMs(helper);
        for (int settle = 0; settle < 25; ++settle) {
            bench::pause(200);
            const double now = cpuMs(app) + cpuMs(helper);
            if (now - last < 1) break;
            last = now;
        }
        adds.cpu.push_back(cpuMs(app) + cpuMs(helper) - cpuBefore);
        adds.threadsCpu.push_back(bench::threadsCpuMs(app) + bench::threadsCpuMs(helper) - threadsBefore);
        adds.appCpu.push_back(cpuMs(app) - appBefore);
        adds.helperCpu.push_back(cpuMs(helper) - helperBefore);
        for (auto& perf : recorders) {
            ::kill(static_cast<pid_t>(perf->processId()), SIGINT);
            perf->waitForFinished(30000);
        }
    }
    // Every one of them still shown at the end.
    const json list = window.ask(json{{"method", "taskList"}});
    for (const auto& title : titles) {
        bool found = false;
        for (const json& row : list.value("rows", json::array())) found = found || row.value("title", std::string()) == title;
        adds.allShown = adds.allShown && found;
    }
    return adds;
}

void BM_AddToInbox(benchmark::State& state) {
    auto& full = fullAccount();
    auto& empty = emptyAccount();
    for (const auto* account : {&full, &empty}) {
        if (!account->failure.empty()) {
            state.SkipWithError(account->failure.c_str());
            return;
        }
    }
    for (auto _ : state) {
        Adds large, small;
        for (int round = 0; round < 2; ++round) {
            Adds l = addThree(full, 1);
            Adds s = addThree(empty, 0);
            if (!l.failure.empty() || !s.failure.empty()) {
                state.SkipWithError((l.failure.empty() ? s.failure : l.failure).c_str());
                return;
            }
            large.enterToRow.insert(large.enterToRow.end(), l.enterToRow.begin(), l.enterToRow.end());
            large.cpu.insert(large.cpu.end(), l.cpu.begin(), l.cpu.end());
            large.threadsCpu.insert(large.threadsCpu.end(), l.threadsCpu.begin(), l.threadsCpu.end());
            small.threadsCpu.insert(small.threadsCpu.end(), s.threadsCpu.begin(), s.threadsCpu.end());
            large.appCpu.insert(large.appCpu.end(), l.appCpu.begin(), l.appCpu.end());
            large.helperCpu.insert(large.helperCpu.end(), l.helperCpu.begin(), l.helperCpu.end());
            small.appCpu.insert(small.appCpu.end(), s.appCpu.begin(), s.appCpu.end());
            small.helperCpu.insert(small.helperCpu.end(), s.helperCpu.begin(), s.helperCpu.end());
            small.enterToRow.insert(small.enterToRow.end(), s.enterToRow.begin(), s.enterToRow.end());
            small.cpu.insert(small.cpu.end(), s.cpu.begin(), s.cpu.end());
            large.allShown = large.allShown && l.allShown;
            small.allShown = small.allShown && s.allShown;
        }
        state.SetIterationTime(bench::median(large.enterToRow) / 1000);
        state.counters["full_enter_to_row_ms"] = bench::median(large.enterToRow);
        state.counters["empty_enter_to_row_ms"] = bench::median(small.enterToRow);
        state.counters["enter_to_row_x"] = bench::median(large.enterToRow) / bench::median(small.enterToRow);
        state.counters["full_cpu_ms"] = bench::median(large.cpu);
        state.counters["empty_cpu_ms"] = bench::median(small.cpu);
        state.counters["cpu_x"] = bench::median(large.cpu) / bench::median(small.cpu);
        state.counters["full_threads_cpu_ms"] = bench::median(large.threadsCpu);
        state.counters["empty_threads_cpu_ms"] = bench::median(small.threadsCpu);
        state.counters["threads_cpu_x"] = bench::median(large.threadsCpu) / bench::median(small.threadsCpu);
        state.counters["full_app_cpu_ms"] = bench::median(large.appCpu);
        state.counters["full_helper_cpu_ms"] = bench::median(large.helperCpu);
        state.counters["empty_app_cpu_ms"] = bench::median(small.appCpu);
        state.counters["empty_helper_cpu_ms"] = bench::median(small.helperCpu);
        state.counters["all_shown"] = large.allShown && small.allShown ? 1 : 0;
    }
}
BENCHMARK(BM_AddToInbox)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#if QUILLANE_SCREEN_FRAMES
// A fresh start of the account's window to the Inbox's rows, then `open` (a click in the
// sidebar, or nothing for the Inbox the home shows) until the probe's list answer holds
// (`shows`), then the notches over the list's centre; the window's notches, `name` the grab's
// and the perf record's.
bench::Notches scrollPage(bench::SignedInAccount& account, bench::ScreenFrames& frames, const char* sidebarText,
                          const std::function<bool(bench::AppWindow&, const json&)>& shows, const QString& name) {
    bench::Notches ours;
    bench::AppWindow window(account.environment(), account.log());
    if (!window.until(bench::showsInbox, kBoundMs) || listWhen(window, [](const json& l) { return inboxList(l, 1); }).is_null()) {
        ours.failure = "the home did not show; see " + account.log().toStdString();
        return ours;
    }
    if (sidebarText) {
        const QRect row = bench::sidebarRow(window, sidebarText);
        if (row.isEmpty()) {
            ours.failure = std::string("the sidebar shows no \"") + sidebarText + "\"";
            return ours;
        }
        click(account.screen, row);
    }
    const json list = listWhen(window, [&](const json& l) { return shows(window, l); });
    if (list.is_null()) {
        ours.failure = "the page showed no rows";
        return ours;
    }
    const QRect room = bench::rectOf(list["rect"]);
    const int before = list["scrollBar"].value("value", 0);
    {
        const bench::NotchRecording recording({{name + "-scroll-app", window.pid()}, {name + "-scroll-helper", window.helper()}});
        ours = bench::scrollDown(account.screen, frames, window.pid(), room.center());
    }
    grab(window, (name + "-scrolled").toUtf8().constData());
    const int after = window.ask(json{{"method", "taskList"}})["scrollBar"].value("value", 0);
    if (ours.failure.empty() && after <= before) ours.failure = "the page did not scroll";
    return ours;
}

// The page scrolled beside the plain program's QListView of `kTasks` titles behind a
// QSortFilterProxyModel, scrolled by the same notches on the same screen.
void scrollBesideListView(benchmark::State& state, bench::SignedInAccount& account, const char* sidebarText,
                          const std::function<bool(bench::AppWindow&, const json&)>& shows, const QString& name) {
    bench::ScreenFrames frames(account.screen.display());
    if (!bench::readyToTime(state, account, frames)) return;
    for (auto _ : state) {
        const bench::Notches ours = scrollPage(account, frames, sidebarText, shows, name);
        const bench::Notches plain = bench::scrollPlainProgram(account.screen, frames, QStringLiteral(QUILLANE_BARE_WINDOW),
                                                               {QStringLiteral("--list"), QString::number(kTasks)}, name + "-scroll-qlistview");
        if (!bench::reportNotches(state, ours, plain, "qlistview")) return;
    }
}

void BM_ScrollTasksPage(benchmark::State& state) {
    scrollBesideListView(state, fullAccount(), "Tasks", [](bench::AppWindow&, const json& l) { return tasksList(l); }, QStringLiteral("tasks"));
}
BENCHMARK(BM_ScrollTasksPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollInboxPage(benchmark::State& state) {
    scrollBesideListView(state, fullAccount(), nullptr, [](bench::AppWindow&, const json& l) { return inboxList(l, 1); },
                         QStringLiteral("inbox"));
}
BENCHMARK(BM_ScrollInboxPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollTodayPage(benchmark::State& state) {
    scrollBesideListView(state, dueAccount(), "Today", todayList, QStringLiteral("today"));
}
BENCHMARK(BM_ScrollTodayPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
