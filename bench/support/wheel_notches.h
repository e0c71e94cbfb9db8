#pragma once

// Wheel notches sent to a window as a user's mouse sends them (XTEST button 5, on the frames'
// own X connection), each timed to the screen's next drawing, with the CPU the window's threads
// used from the notch until the next one; and the same notches over a plain Qt program's window,
// the reference, started on the same screen. The program that includes it has the DAMAGE and
// XTEST headers (QUILLANE_SCREEN_FRAMES).
#include "bench/support/screen_frames.h"
#include "bench/support/staged_app.h"

#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <time.h>

namespace bench {

struct Notches {
    std::vector<double> toFrame, cpu;
    // When each notch was sent, in ms of CLOCK_MONOTONIC (the clock perf records by).
    std::vector<double> sentAt;
    int idleFrames = 0;
    std::string failure;
};

inline constexpr int kNotches = 40;

// `kNotches` wheel notches down over the point `at`, on the screen of `frames`, into the window
// of process `pid`; each one 150 ms after the frame of the one before.
inline Notches scrollDown(const Screen& screen, ScreenFrames& frames, pid_t pid, QPoint at) {
    Notches notches;
    screen.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    pause(1000);
    notches.idleFrames = frames.framesWithin(1000);
    for (int i = 0; i < kNotches; ++i) {
        const double before = threadsCpuMs(pid);
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        notches.sentAt.push_back(double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
        const auto frame = frames.notch(5, 5000);
        if (!frame) {
            notches.failure = "a wheel notch drew no frame within 5 s";
            return notches;
        }
        notches.toFrame.push_back(*frame);
        pause(150);
        notches.cpu.push_back(threadsCpuMs(pid) - before);
    }
    return notches;
}

// With BENCH_PERF_FOLDER set, perf records each of `processes` (a name and a process id) apart,
// into <folder>/<name>.data, from its making (and half a second more) until its end: samples of
// the CPU clock (BENCH_PERF_FREQUENCY a second, 2000 by default) with call graphs by frame
// pointer, or by DWARF unwinding when BENCH_PERF_DWARF is set, stamped by CLOCK_MONOTONIC as the
// notches' log is. With BENCH_PERF_SWITCHES set too, each thread's switches off and onto a CPU
// (the scheduler's `sched_switch` with its call graph, so a sleep says what it waited in).
class NotchRecording {
public:
    explicit NotchRecording(const std::vector<std::pair<QString, pid_t>>& processes) {
        const QString folder = qEnvironmentVariable("BENCH_PERF_FOLDER");
        if (folder.isEmpty()) return;
        const QString graph = qEnvironmentVariableIsSet("BENCH_PERF_DWARF") ? QStringLiteral("dwarf,16384") : QStringLiteral("fp");
        const QString frequency = qEnvironmentVariable("BENCH_PERF_FREQUENCY", QStringLiteral("2000"));
        for (const auto& [name, pid] : processes) {
            if (pid <= 0) continue;
            QStringList arguments{"record", "-k", "CLOCK_MONOTONIC", "-F", frequency, "--call-graph", graph, "-e", "cpu-clock"};
            if (qEnvironmentVariableIsSet("BENCH_PERF_SWITCHES")) arguments << "-e" << "sched:sched_switch" << "--switch-events";
            arguments << "-o" << folder + "/" + name + ".data" << "-p" << QString::number(pid);
            auto& perf = recorders_.emplace_back(std::make_unique<QProcess>());
            perf->start(QStringLiteral("perf"), arguments);
            perf->waitForStarted();
        }
        if (!recorders_.empty()) pause(500);
    }
    ~NotchRecording() {
        for (auto& perf : recorders_) {
            ::kill(static_cast<pid_t>(perf->processId()), SIGINT);
            perf->waitForFinished(30000);
        }
    }
    NotchRecording(const NotchRecording&) = delete;
    NotchRecording& operator=(const NotchRecording&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> recorders_;
};

// The plain program `program` exec'd with `arguments` on the screen, once it wrote "painted",
// scrolled by the same notches over its window (1280 × 720 at the screen's top left); recorded
// as `recordAs` when perf records (NotchRecording).
inline Notches scrollPlainProgram(const Screen& screen, ScreenFrames& frames, const QString& program, const QStringList& arguments,
                                  const QString& recordAs = QStringLiteral("reference")) {
    QProcess plain;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", screen.display());
    env.remove("QT_QPA_PLATFORM");
    plain.setProcessEnvironment(env);
    plain.start(program, arguments);
    QString output;
    Notches notches;
    if (!pumpUntil(
            [&] {
                plain.waitForReadyRead(0);
                output += QString::fromUtf8(plain.readAllStandardOutput());
                return output.contains(QStringLiteral("painted"));
            },
            30000)) {
        notches.failure = "the plain program never painted";
    } else {
        const auto pid = static_cast<pid_t>(plain.processId());
        const NotchRecording recording({{recordAs, pid}});
        notches = scrollDown(screen, frames, pid, QPoint(640, 360));
    }
    plain.terminate();
    plain.waitForFinished(5000);
    return notches;
}

// With BENCH_NOTCH_LOG set, each notch as one line appended to that file: whose list, the
// notch's number, when it was sent (CLOCK_MONOTONIC ms), its frame's wait and its CPU (ms).
inline void logNotches(const char* whose, const Notches& notches) {
    const QString path = qEnvironmentVariable("BENCH_NOTCH_LOG");
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    for (std::size_t i = 0; i < notches.toFrame.size() && i < notches.cpu.size(); ++i)
        file.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(QLatin1String(whose))
                       .arg(i)
                       .arg(notches.sentAt[i], 0, 'f', 3)
                       .arg(notches.toFrame[i], 0, 'f', 3)
                       .arg(notches.cpu[i], 0, 'f', 3)
                       .toUtf8());
}

// Whether the account was made and the screen shows its frames; otherwise the benchmark skipped
// with the reason.
inline bool readyToTime(benchmark::State& state, const SignedInAccount& account, const ScreenFrames& frames) {
    if (!account.failure.empty()) {
        state.SkipWithError(account.failure.c_str());
        return false;
    }
    if (!frames.ready()) {
        state.SkipWithError("the screen has no DAMAGE or XTEST extension");
        return false;
    }
    return true;
}

// Both sides' notches logged and reported: the iteration's time is our p95 notch → frame, the
// counters ours and the reference's (prefixed `reference`, e.g. "qlistview") and their ratios.
// False (the benchmark skipped with the failure) when either side failed.
inline bool reportNotches(benchmark::State& state, const Notches& ours, const Notches& plain, const std::string& reference) {
    logNotches("ours", ours);
    logNotches(reference.c_str(), plain);
    if (!ours.failure.empty() || !plain.failure.empty()) {
        state.SkipWithError((ours.failure.empty() ? plain.failure : ours.failure).c_str());
        return false;
    }
    state.SetIterationTime(percentile(ours.toFrame, 0.95) / 1000);
    state.counters["frame_p50_ms"] = median(ours.toFrame);
    state.counters["frame_p95_ms"] = percentile(ours.toFrame, 0.95);
    state.counters["cpu_ms"] = median(ours.cpu);
    state.counters[reference + "_frame_p50_ms"] = median(plain.toFrame);
    state.counters[reference + "_frame_p95_ms"] = percentile(plain.toFrame, 0.95);
    state.counters[reference + "_cpu_ms"] = median(plain.cpu);
    state.counters["frame_p95_x"] = percentile(ours.toFrame, 0.95) / percentile(plain.toFrame, 0.95);
    state.counters["cpu_x"] = median(ours.cpu) / median(plain.cpu);
    state.counters["idle_frames"] = ours.idleFrames;
    state.counters[reference + "_idle_frames"] = plain.idleFrames;
    return true;
}

}  // namespace bench
