// A list whose body holds 10,000 task lines (seeded at the stand-in as the app leaves a list it
// typed them into: each line a task of the list; synced once by a signed-in device), as a user
// meets it: the staged quillane with its zynhelper on a private Xvfb 1920 × 1080 screen, real
// XTest clicks, the window's probe asked every 5 ms for the list editor's lines.
//
//   BM_OpenListOfTaskLines  per round a fresh start to the home with the Inbox, then a click on
//                           the list in the sidebar (XTEST): the time from the click to the first
//                           frame on the screen with its first task line shown with its task (not
//                           a draft: the first drawing the X server's DAMAGE extension stamps once
//                           the line was painted so), beside it the probe's first answer that holds
//                           that line (first_line_answer_ms) and the time until the editor holds
//                           the last of the 10,000 lines. Reference in the same
//                           round: a plain Qt program exec'd with a QTextEdit holding the same
//                           10,000 lines, from the exec to its first paint. Goal ≤ 3× the
//                           reference.
//   BM_TypeIntoListOfTaskLines/<lines>  a list of 10,000 task lines, and one of 5,000 (another
//                           account), opened so, its tasks all in: a click on the first word
//                           of line 1 and End put the caret at its end; 20 letters typed there,
//                           each a real XTest key timed to the screen's next drawing (the X
//                           server's DAMAGE extension); then Page Down until the middle line
//                           (5,000; 2,500) shows, a click on its first word and End, the same 20
//                           letters; then the same at the last line (10,000; 5,000). Reference in
//                           the same run: the plain QTextEdit program of the same lines with the
//                           caret at the end of the same line, the same 20 keys timed the same
//                           way. Goal: each place's median and p95 key → frame ≤ 2× the
//                           reference's.
//   BM_ScrollListOfTaskLines  the list opened so, its tasks all in, scrolled down by 40 real
//                           wheel notches (XTEST button 5, the pointer over the editor's lines),
//                           each timed to the screen's next drawing, and the CPU the window's
//                           threads used from the notch until the next one. Reference in the same
//                           run: the plain QTextEdit of the same 10,000 lines scrolled by the same
//                           notches (its caret steady: no frame without input). Goals: CPU per notch (median) and p95 notch → frame each
//                           ≤ 1.5× the reference's.
//
// With BENCH_PERF_FOLDER set, perf records each process apart over each open (open-app.data,
// open-helper.data) and over the keys typed at each place (type-<line>-app.data,
// type-<line>-helper.data; type-<line>-of-5000-* in the smaller list) and over the scroll's notches (scroll-app.data, scroll-helper.data,
// and the reference's scroll-qtextedit.data, stamped by CLOCK_MONOTONIC as the notches' log is;
// BENCH_PERF_SWITCHES adds the threads' switches); BENCH_PERF_DWARF for DWARF call graphs. With BENCH_NOTCH_LOG set, the scroll's notches of both
// sides are appended to that file, as app_pages_bench writes them. With BENCH_GRAB_FOLDER set, the
// list is grabbed after the scroll (list-scrolled.png).
#include "bench/support/staged_app.h"
#if QUILLANE_SCREEN_FRAMES
#include "bench/support/screen_frames.h"
#include "bench/support/wheel_notches.h"
#endif

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPoint>
#include <QRect>
#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
#include <cstdint>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using bench::json;

constexpr int kLines = 10'000;
constexpr int kRounds = 3;
constexpr int kBoundMs = 120'000;

// The account whose list holds `lines` task lines (one account, screen and stand-in for each size).
bench::SignedInAccount& listAccount(int lines = kLines) {
    static std::map<int, bench::SignedInAccount*> accounts;
    bench::SignedInAccount*& account = accounts[lines];
    if (!account)
        account = new bench::SignedInAccount(lines == kLines ? QStringLiteral("list-bench@example.com")
                                                             : QStringLiteral("list-bench-%1@example.com").arg(lines),
                                             0, 0, QString(), lines);
    return *account;
}

// The editor's line at `index` as the probe describes it; {"shown": false} while there is none.
json editorLine(bench::AppWindow& window, int index) { return window.ask(json{{"method", "editorLineRect"}, {"index", index}}); }

// A task line shown with its task.
bool taskLineShown(const json& line) { return line.value("shown", false) && line.value("task", false) && !line.value("draft", true); }

// Asks `ask` every 5 ms until `holds` accepts its answer: the milliseconds on `clock`, none within
// the bound.
std::optional<double> when(const QElapsedTimer& clock, const std::function<json()>& ask, const std::function<bool(const json&)>& holds) {
    while (clock.elapsed() < kBoundMs) {
        if (holds(ask())) return double(clock.nsecsElapsed()) / 1e6;
        bench::pause(5);
    }
    return std::nullopt;
}

// BENCH_PERF_FOLDER: perf records each process apart, into <folder>/<name>-app.data and
// <name>-helper.data, until stopRecording.
std::vector<std::unique_ptr<QProcess>> startRecording(bench::AppWindow& window, const QString& name) {
    std::vector<std::unique_ptr<QProcess>> recorders;
    const QString folder = qEnvironmentVariable("BENCH_PERF_FOLDER");
    if (folder.isEmpty()) return recorders;
    const QString graph = qEnvironmentVariableIsSet("BENCH_PERF_DWARF") ? QStringLiteral("dwarf,16384") : QStringLiteral("fp");
    const QString frequency = qEnvironmentVariable("BENCH_PERF_FREQUENCY", QStringLiteral("2000"));
    for (const auto& [process, pid] : {std::pair{"app", window.pid()}, std::pair{"helper", window.helper()}}) {
        auto& perf = recorders.emplace_back(std::make_unique<QProcess>());
        perf->start(QStringLiteral("perf"), {"record", "-F", frequency, "--call-graph", graph, "-o", folder + "/" + name + "-" + process + ".data",
                                             "-p", QString::number(pid)});
        perf->waitForStarted();
    }
    bench::pause(500);
    return recorders;
}

void stopRecording(std::vector<std::unique_ptr<QProcess>>& recorders) {
    for (auto& perf : recorders) {
        ::kill(static_cast<pid_t>(perf->processId()), SIGINT);
        perf->waitForFinished(30000);
    }
}

#if QUILLANE_SCREEN_FRAMES
struct Opened {
    std::unique_ptr<bench::AppWindow> window;
    // From the click: the first frame on the screen with the first task line and its task, the
    // probe's first answer that holds it, the editor holding the last line.
    double firstLineMs = 0, firstLineAnswerMs = 0, lastLineMs = 0;
    std::string failure;
};

// A fresh start to the home, then a click on the list (of `lines` task lines) in the sidebar
// until its lines show.
Opened openList(bench::SignedInAccount& account, int lines = kLines) {
    Opened opened;
    opened.window = std::make_unique<bench::AppWindow>(account.environment(), account.log());
    bench::AppWindow& window = *opened.window;
    if (!window.until(bench::showsInbox, kBoundMs)) {
        opened.failure = "the home did not show; see " + account.log().toStdString();
        return opened;
    }
    QRect row;
    QElapsedTimer waiting;
    waiting.start();
    while ((row = bench::sidebarRow(window, "Seeded list")).isEmpty() && waiting.elapsed() < 30000) bench::pause(20);
    if (row.isEmpty()) {
        opened.failure = "the sidebar shows no \"Seeded list\"";
        return opened;
    }
    // Both processes idle, the pointer over the row before the clock starts: the click alone is timed.
    account.screen.xdotool({"mousemove", QString::number(row.center().x()), QString::number(row.center().y())});
    bench::pause(1000);
    auto recorders = startRecording(window, "open");
    bench::ScreenFrames frames(account.screen.display(), true);
    if (!frames.ready()) {
        opened.failure = "the screen reports no drawing (DAMAGE)";
        return opened;
    }
    frames.drawnSinceLastCall();
    QElapsedTimer clock;
    clock.start();
    const double clickAt = bench::ScreenFrames::nowMs();
    // XTEST on the frames' own connection: xdotool's click waits its click delay (100 ms) before
    // it ends, and the window would be asked only after it.
    frames.click();
    double paintedAt = 0;
    const auto first = when(clock, [&] { return editorLine(window, 0); }, [&](const json& line) {
        if (!taskLineShown(line) || !line.contains("taskPaintedAtMs")) return false;
        paintedAt = line["taskPaintedAtMs"].get<double>();
        return paintedAt >= clickAt;
    });
    // The first drawing the X server stamps from the millisecond the line was painted on.
    std::optional<double> frame;
    for (const double until = bench::ScreenFrames::nowMs() + 2000; first && !frame && bench::ScreenFrames::nowMs() < until; bench::pause(1))
        for (const std::uint32_t stamp : frames.drawnSinceLastCall())
            if (!frame && bench::ScreenFrames::sinceMs(stamp, std::floor(paintedAt)) >= 0) frame = bench::ScreenFrames::sinceMs(stamp, clickAt);
    const auto last = first ? when(clock, [&] { return editorLine(window, lines - 1); }, taskLineShown) : std::nullopt;
    stopRecording(recorders);
    if (!first || !frame || !last) {
        opened.failure = "the list's task lines did not show";
        return opened;
    }
    opened.firstLineMs = *frame;
    opened.firstLineAnswerMs = *first;
    opened.lastLineMs = *last;
    return opened;
}

// The list opened (openList) into `opened` and left 1.5 s to settle: its first line as the probe
// reads it; null (the benchmark skipped with the reason) when it did not show.
json openedFirstLine(benchmark::State& state, bench::SignedInAccount& account, Opened& opened, int lines = kLines) {
    opened = openList(account, lines);
    if (!opened.failure.empty()) {
        state.SkipWithError(opened.failure.c_str());
        return nullptr;
    }
    bench::pause(1500);
    json first = editorLine(*opened.window, 0);
    if (!first.value("shown", false)) {
        state.SkipWithError("the list's first line does not show");
        return nullptr;
    }
    return first;
}

void BM_OpenListOfTaskLines(benchmark::State& state) {
    auto& account = listAccount();
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<double> first, firstAnswer, last, reference;
        for (int round = 0; round < kRounds; ++round) {
            const auto plain = bench::plainProgramStart(QStringLiteral(QUILLANE_BARE_WINDOW),
                                                        {QStringLiteral("--text"), QString::number(kLines)}, account.screen.display());
            if (!plain) {
                state.SkipWithError("the plain QTextEdit did not paint");
                return;
            }
            reference.push_back(*plain);
            const Opened opened = openList(account);
            if (!opened.failure.empty()) {
                state.SkipWithError(opened.failure.c_str());
                return;
            }
            first.push_back(opened.firstLineMs);
            firstAnswer.push_back(opened.firstLineAnswerMs);
            last.push_back(opened.lastLineMs);
        }
        state.SetIterationTime(bench::median(first) / 1000);
        state.counters["first_line_ms"] = bench::median(first);
        state.counters["first_line_answer_ms"] = bench::median(firstAnswer);
        state.counters["last_line_ms"] = bench::median(last);
        state.counters["qtextedit_ms"] = bench::median(reference);
        state.counters["open_x"] = bench::median(first) / bench::median(reference);
    }
}
BENCHMARK(BM_OpenListOfTaskLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);


constexpr int kKeys = 20;
constexpr int kKeyBoundMs = 5000;
// The letters typed, one a key: a user typing at about six keys a second.
constexpr char kTyped[] = "abcdefghijklmnopqrst";
constexpr int kBetweenKeysMs = 150;

void clickAt(const bench::Screen& screen, QPoint at) {
    screen.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    screen.xdotool({"click", "1"});
}

// The editor as the probe reads it: whether the keyboard is in it and where the caret stands
// ({line, offset}; none without a collapsed caret).
struct Caret {
    bool focused = false;
    int line = -1, offset = -1;
    std::string text;
};
Caret caretOf(bench::AppWindow& window) {
    const json editor = window.ask(json{{"method", "editorText"}});
    Caret caret;
    caret.focused = editor.value("focused", false);
    const json selection = editor.value("selection", json());
    if (selection.is_object() && selection["base"] == selection["extent"] && selection["base"].is_array()) {
        caret.line = selection["base"][0].get<int>();
        caret.offset = selection["base"][1].get<int>();
        const json lines = editor.value("lines", json::array());
        if (caret.line >= 0 && caret.line < int(lines.size())) caret.text = lines[caret.line].get<std::string>();
    }
    return caret;
}

// The line at `index` on the screen's middle part, where a click reaches it.
bool onScreen(const json& line) { return line.value("shown", false) && line.value("y", -1) > 200 && line.value("y", 1 << 20) < 900; }

// The times of `kKeys` letters typed where the keyboard is, each key to the next drawing; empty
// when one drew nothing within the bound. With BENCH_KEY_LOG set, each key's time is added to
// that file as "<where> <key> <ms>".
std::vector<double> typeKeys(bench::ScreenFrames& frames, const QString& where) {
    std::vector<double> times;
    for (int i = 0; i < kKeys; ++i) {
        const std::uint8_t code = frames.keycodeOf(std::uint32_t(kTyped[i]));
        const auto ms = code ? frames.key(code, kKeyBoundMs) : std::nullopt;
        if (!ms) return {};
        times.push_back(*ms);
        bench::pause(kBetweenKeysMs);
    }
    const QString log = qEnvironmentVariable("BENCH_KEY_LOG");
    if (!log.isEmpty()) {
        QFile file(log);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            for (std::size_t i = 0; i < times.size(); ++i)
                file.write(QStringLiteral("%1 %2 %3\n").arg(where).arg(i + 1).arg(times[i], 0, 'f', 3).toUtf8());
        }
    }
    return times;
}

// In the opened list of `lines` lines: the keyboard to line `index`'s end (Page Down until it
// shows, a click on its first word, End), then the keys typed there; the failure, if any. Its
// perf records and key log name the line ("type-5000"), and in a list of another size than
// 10,000 the size too ("type-2500-of-5000").
std::string typeAtLine(bench::SignedInAccount& account, bench::AppWindow& window, bench::ScreenFrames& frames, int lines, int index,
                       std::vector<double>& times) {
    const QString place = lines == kLines ? QString::number(index + 1) : QStringLiteral("%1-of-%2").arg(index + 1).arg(lines);
    // The first line shows at the list's top, above the middle part.
    const auto reached = [&] {
        const json line = editorLine(window, index);
        return index == 0 ? line.value("shown", false) : onScreen(line);
    };
    for (int pages = 0; !reached(); ++pages) {
        if (pages > 1000) return "line " + std::to_string(index + 1) + " never came into view";
        account.screen.xdotool({"key", "Next"});
    }
    bench::pause(300);
    const json line = editorLine(window, index);
    const json box = line.value("checkbox", json());
    if (!box.is_object()) return "line " + std::to_string(index + 1) + " shows no checkbox";
    // The first word of the title stands just right of the box.
    clickAt(account.screen, QPoint(box.value("x", 0) + 30, box.value("y", 0)));
    account.screen.xdotool({"key", "End"});
    bench::pause(300);
    const Caret before = caretOf(window);
    if (!before.focused || before.line != index || before.offset != int(QString::fromStdString(before.text).size()))
        return "the caret is not at the end of line " + std::to_string(index + 1) + " with the keyboard (line " +
               std::to_string(before.line + 1) + ", offset " + std::to_string(before.offset) + ", focused " + (before.focused ? "yes" : "no") + ")";
    auto recorders = startRecording(window, "type-" + place);
    times = typeKeys(frames, "line-" + place);
    stopRecording(recorders);
    if (times.empty()) return "a key at line " + std::to_string(index + 1) + " drew nothing";
    bench::pause(500);
    const Caret after = caretOf(window);
    const std::string typed(kTyped, kKeys);
    if (after.text != before.text + typed) return "line " + std::to_string(index + 1) + " holds \"" + after.text + "\", not the keys typed";
    return {};
}

// The plain QTextEdit of the same `lines` lines with the caret at the end of line `line` (1 for
// the first): the keys typed there.
std::vector<double> typeIntoPlainText(bench::SignedInAccount& account, bench::ScreenFrames& frames, int lines, int line) {
    QProcess plain;
    const bool painted = bench::startPlainProgram(
        plain, QStringLiteral(QUILLANE_BARE_WINDOW),
        {QStringLiteral("--text"), QString::number(lines), QStringLiteral("--caret-line"), QString::number(line)}, account.screen.display());
    std::vector<double> times;
    if (painted) {
        // The pointer over the window: the keys go to it.
        account.screen.xdotool({"mousemove", "640", "360"});
        bench::pause(1000);
        times = typeKeys(frames, lines == kLines ? QStringLiteral("qtextedit-line-%1").arg(line)
                                                 : QStringLiteral("qtextedit-line-%1-of-%2").arg(line).arg(lines));
    }
    plain.terminate();
    plain.waitForFinished(5000);
    return times;
}

void BM_TypeIntoListOfTaskLines(benchmark::State& state) {
    const int lines = int(state.range(0));
    auto& account = listAccount(lines);
    bench::ScreenFrames frames(account.screen.display());
    if (!bench::readyToTime(state, account, frames)) return;
    for (auto _ : state) {
        const auto firstPlain = typeIntoPlainText(account, frames, lines, 1);
        const auto middlePlain = typeIntoPlainText(account, frames, lines, lines / 2);
        const auto endPlain = typeIntoPlainText(account, frames, lines, lines);
        if (firstPlain.empty() || middlePlain.empty() || endPlain.empty()) {
            state.SkipWithError("the plain QTextEdit drew nothing for a key");
            return;
        }
        Opened opened;
        const json first = openedFirstLine(state, account, opened, lines);
        if (first.is_null()) return;
        bench::AppWindow& window = *opened.window;
        const json box = first.value("checkbox", json());
        if (!box.is_object()) {
            state.SkipWithError("the list's first line shows no checkbox");
            return;
        }
        clickAt(account.screen, QPoint(box.value("x", 0) + 30, box.value("y", 0)));
        bench::pause(300);
        if (!caretOf(window).focused) {
            state.SkipWithError("a click on the first line's title left the keyboard elsewhere");
            return;
        }
        std::vector<double> top, middle, end;
        std::string failure = typeAtLine(account, window, frames, lines, 0, top);
        if (failure.empty()) failure = typeAtLine(account, window, frames, lines, lines / 2 - 1, middle);
        if (failure.empty()) failure = typeAtLine(account, window, frames, lines, lines - 1, end);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        state.SetIterationTime(bench::percentile(middle, 0.95) / 1000);
        for (const auto& [place, ours, plain] : {std::tuple{"first", &top, &firstPlain}, std::tuple{"middle", &middle, &middlePlain},
                                                 std::tuple{"end", &end, &endPlain}}) {
            const std::string name(place);
            state.counters[name + "_p50_ms"] = bench::median(*ours);
            state.counters[name + "_p95_ms"] = bench::percentile(*ours, 0.95);
            state.counters["qtextedit_" + name + "_p50_ms"] = bench::median(*plain);
            state.counters["qtextedit_" + name + "_p95_ms"] = bench::percentile(*plain, 0.95);
            state.counters[name + "_p50_x"] = bench::median(*ours) / bench::median(*plain);
            state.counters[name + "_p95_x"] = bench::percentile(*ours, 0.95) / bench::percentile(*plain, 0.95);
        }
    }
}
// The 10,000 lines as measured before; 5,000, the goal's own size.
BENCHMARK(BM_TypeIntoListOfTaskLines)->Arg(kLines)->Arg(kLines / 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollListOfTaskLines(benchmark::State& state) {
    auto& account = listAccount();
    bench::ScreenFrames frames(account.screen.display());
    if (!bench::readyToTime(state, account, frames)) return;
    for (auto _ : state) {
        bench::Notches ours;
        {
            Opened opened;
            const json first = openedFirstLine(state, account, opened);
            if (first.is_null()) return;
            bench::AppWindow& window = *opened.window;
            // The pointer over the editor's lines, some lines below the first, in its middle.
            const QPoint at(first.value("x", 0) + first.value("width", 0) / 2, first.value("y", 0) + 240);
            {
                const bench::NotchRecording recording({{QStringLiteral("scroll-app"), window.pid()}, {QStringLiteral("scroll-helper"), window.helper()}});
                ours = bench::scrollDown(account.screen, frames, window.pid(), at);
            }
            if (const QString folder = qEnvironmentVariable("BENCH_GRAB_FOLDER"); !folder.isEmpty())
                window.ask(json{{"method", "grabWindow"}, {"path", (folder + "/list-scrolled.png").toStdString()}});
            const json after = editorLine(window, 0);
            if (ours.failure.empty() && after.value("shown", false) && after.value("y", 0) >= first.value("y", 0))
                ours.failure = "the list did not scroll";
        }
        const bench::Notches plain = bench::scrollPlainProgram(account.screen, frames, QStringLiteral(QUILLANE_BARE_WINDOW),
                                                               {QStringLiteral("--text"), QString::number(kLines), QStringLiteral("--steady-caret")},
                                                               QStringLiteral("scroll-qtextedit"));
        if (!bench::reportNotches(state, ours, plain, "qtextedit")) return;
    }
}
BENCHMARK(BM_ScrollListOfTaskLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif


}  // namespace
