#pragma once

#include "kit/testing/qstring_printer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <optional>
#include <source_location>
#include <string>
#include <sys/types.h>

namespace quillane::host::e2e {

inline constexpr int kTimeoutMs = 30000;

// A private runtime folder for one test, where the helper's socket and lock go, and a private
// home with the data, configuration, cache and temporary folders of the processes, so that a
// test never touches the user's own files.
struct Runtime {
    QTemporaryDir dir;
    QTemporaryDir home;
    Runtime();
    std::string path() const { return dir.path().toStdString(); }
    QProcessEnvironment environment() const;
};

// The runtime's environment for a staged quillane window on `display` against the stand-in
// backend at `backendUrl`, with the sign-in probe on and the drawn context menus (unless this
// process sets QUILLANE_CONTEXT_MENUS).
QProcessEnvironment standInAppEnvironment(const Runtime& runtime, const QString& display, const QString& backendUrl);

// The runtime's environment for a staged quillane with its IPC probe on (which prints the
// helper's process id), as a window on `display`.
QProcessEnvironment probedAppEnvironment(const Runtime& runtime, const QString& display);

// Where a case's time goes: with QUILLANE_E2E_PHASES naming a file, appends "<pid> <phase> <ms
// since this process started>" to it (the rig notes its case, the stand-in and the X server up,
// each window started, each sign-in and the steps of its end); nothing without it.
void notePhase(const QString& phase);
// Where a case waits: with QUILLANE_E2E_WAITS naming a file, appends "<case> <what> <file>:<line>
// <ms> <looks> <met|timed-out>" to it for each wait of the rig (`until`) and each xdotool call;
// nothing without it.
void noteWait(const char* what, const std::source_location& where, qint64 ms, int looks, bool met);
mode_t mode_of(const std::string& path);
bool wait_for_file(const std::string& path, int timeout_ms);
// Makes the process `process` starts end when the test's process ends, also when it dies
// before its clean-up (an assertion, a signal): nothing it started outlives it.
void endsWithTheTest(QProcess& process);
// Ends a process the test started, if it still runs.
void end_process(QProcess& process);
// Whether the process still runs (one that ended and waits to be reaped does not).
bool process_alive(pid_t pid);
// Waits until the process is gone; false when it still runs after the time.
bool wait_for_exit(pid_t pid, int timeout_ms);
// Ends a process the test did not start (one the application launched), if it still runs.
void end_pid(pid_t pid);

// Runs an X client program on the test's display; its exit code (-1 when it did not finish),
// and its standard output, trimmed, when asked for.
int runOnDisplay(const QString& display, const QString& program, const QStringList& arguments, QString* output = nullptr);
// Runs xdotool on the test's display; its standard output, trimmed. A "mousemove --sync" to
// where the pointer already is runs without "--sync", which would wait out xdotool's timeout.
QString xdotool(const QString& display, const QStringList& arguments, std::source_location where = std::source_location::current());

// A display of our own for the windowed processes. The server starts as the object is made and
// comes up while the test starts its other processes; display() waits for it.
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    // ":<n>" once the server takes connections; empty when it could not start.
    const QString& display() const;

private:
    mutable QProcess process_;
    mutable QString display_;
    mutable bool awaited_ = false;
};

// The lines a running process writes on standard output, read as they come.
class LineReader {
public:
    explicit LineReader(QProcess& process) : process_(process) {}
    // The first line written so far, or within `timeout_ms`, that satisfies `matches`.
    std::optional<QString> find(const std::function<bool(const QString&)>& matches, int timeout_ms = kTimeoutMs);
    // Takes in what the process has written so far, without waiting (so that its pipe never
    // fills while a test waits on another process).
    void poll();
    // Everything read so far, for failure messages.
    QString transcript() const { return seen_.join('\n'); }
    // The lines read so far, one by one (poll() adds to them).
    qsizetype count() const { return seen_.size(); }
    const QString& line(qsizetype index) const { return seen_[index]; }

private:
    QProcess& process_;
    QStringList seen_;
    QByteArray partial_;
};

}  // namespace quillane::host::e2e
