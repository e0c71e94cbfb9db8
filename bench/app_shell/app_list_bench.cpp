// A list whose body holds 10,000 task lines (seeded at the stand-in as the app leaves a list it
// typed them into: each line a task of the list; synced once by a signed-in device), as a user
// meets it: the staged quillane with its zynhelper on a private Xvfb 1920 × 1080 screen, real
// XTest clicks, the window's probe asked every 5 ms for the list editor's lines.
//
//   BM_OpenListOfTaskLines  per round a fresh start to the home with the Inbox, then a click on
//                           the list in the sidebar: the time from the click to its first task
//                           line shown with its task (not a draft), and beside it the time until
//                           the editor holds the last of the 10,000 lines. Reference in the same
//                           round: a plain Qt program exec'd with a QTextEdit holding the same
//                           10,000 lines, from the exec to its first paint. Goal ≤ 3× the
//                           reference.
#include "bench/support/staged_app.h"

#include <QCoreApplication>
#include <QPoint>
#include <QRect>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::json;

constexpr int kLines = 10'000;
constexpr int kRounds = 3;
constexpr int kBoundMs = 120'000;

bench::SignedInAccount& listAccount() {
    static auto* account = new bench::SignedInAccount(QStringLiteral("list-bench@example.com"), 0, 0, QString(), kLines);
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

struct Opened {
    std::unique_ptr<bench::AppWindow> window;
    double firstLineMs = 0, lastLineMs = 0;
    std::string failure;
};

// A fresh start to the home, then a click on the list in the sidebar until its lines show.
Opened openList(bench::SignedInAccount& account) {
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
    QElapsedTimer clock;
    clock.start();
    account.screen.xdotool({"click", "1"});
    const auto first = when(clock, [&] { return editorLine(window, 0); }, taskLineShown);
    const auto last = first ? when(clock, [&] { return editorLine(window, kLines - 1); }, taskLineShown) : std::nullopt;
    if (!first || !last) {
        opened.failure = "the list's task lines did not show";
        return opened;
    }
    opened.firstLineMs = *first;
    opened.lastLineMs = *last;
    return opened;
}

void BM_OpenListOfTaskLines(benchmark::State& state) {
    auto& account = listAccount();
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<double> first, last, reference;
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
            last.push_back(opened.lastLineMs);
        }
        state.SetIterationTime(bench::median(first) / 1000);
        state.counters["first_line_ms"] = bench::median(first);
        state.counters["last_line_ms"] = bench::median(last);
        state.counters["qtextedit_ms"] = bench::median(reference);
        state.counters["open_x"] = bench::median(first) / bench::median(reference);
    }
}
BENCHMARK(BM_OpenListOfTaskLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);


}  // namespace
