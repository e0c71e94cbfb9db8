#pragma once

// Devices of the cross-process tests: each a staged quillane window with its own data, home and
// runtime folders and the zynhelper it launches, all against one stand-in backend on 127.0.0.1,
// driven through the window's probe (JSON-line commands on standard input, "TASK-PROBE ..."
// answers on standard output).
#include "tests/e2e/e2e_support.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/json/json.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillane::host::e2e {

using json = nlohmann::ordered_json;

// One device: a window process with its own home (data folder) and runtime folder, the helper
// it launches, and what the window printed.
struct Device {
    QString name;
    Runtime runtime;
    QProcess app;
    std::unique_ptr<LineReader> lines;
    int nextId = 1;

    QString logFile() const { return runtime.home.filePath("stderr.log"); }
    // The end of what the window and its helper logged.
    QString log() const;
    // Everything the window and its helper logged in this run: their standard error and the lines
    // of their standard output (where the loggers write) read so far.
    QString wholeLog() const;
    // A file of the server engine's data folder (where db.sqlite lives), empty before it exists.
    QString dataFile(const QString& name) const;
    QString databaseFile() const { return dataFile(QStringLiteral("db.sqlite")); }
    // The helper serving this device's windows (found by its runtime folder), 0 when none runs.
    pid_t helperPid() const;
    // The probe's answer to the command `id`, taken out of the answers read so far (null when it
    // has not come yet). Each line the window printed is looked at once, as it comes after the
    // last call: its answer, when it is one, is kept by its id until it is taken.
    json takeAnswer(int id);
    // A new window process reads its lines afresh.
    void readAnswersAfresh() {
        answers_.clear();
        answersRead_ = 0;
    }
    ~Device();

private:
    std::unordered_map<int, json> answers_;
    qsizetype answersRead_ = 0;
};

// A fresh id (a UUID without braces) for a task, list, group or attachment a test creates.
std::string newId();

// Hands `link` to the device's running window as a browser does: a second start of `program`
// (the staged quillane) with the link, which gives it on and ends. False when it did not end.
bool openLinkWithASecondStart(Device& device, const QString& program, const QString& link);

// The probe's JSON after "TASK-PROBE ", or null for another line.
json probeJson(const QString& line);

// A single value of the device's database (null when the row is absent), the query's one
// parameter bound to `parameter`.
json databaseValue(const QString& file, const QString& query, const QString& parameter = {});
// The operations of a body as the device's database holds it: its row's contents with the
// changes appended to the row since it was last written whole composed onto them, as the helper
// reads it; null when it has no row.
json storedBody(const QString& file, const std::string& parentId);
// The text of the list's (or other body's) body in the device's database: its inserted texts in
// order; empty when it has none.
std::string storedBodyText(const QString& file, const std::string& parentId);
// How many changes are appended to the body's row in the device's database.
int appendedChangesOf(const QString& file, const std::string& parentId);
// Every row of the query, each as an array of its columns.
json databaseRows(const QString& file, const QString& query, const QString& parameter = {});
// Runs one writing statement on the device's database beside its running helper, each of
// `parameters` bound as text in order: SQLite's message when it fails, else empty.
QString databaseWrite(const QString& file, const QString& statement, const QStringList& parameters);
// A probe's rectangle ({"x", "y", "width", "height"}). An answer without one gives an empty
// rectangle, which the checks after it then fail on.
inline QRect rectOf(const json& rect) {
    if (!rect.is_object()) return {};
    return QRect(rect.value("x", 0), rect.value("y", 0), rect.value("width", 0), rect.value("height", 0));
}

// Writes `bytes` into the device's home as `name`: the file's path.
QString writeFile(const Device& device, const QString& name, const QByteArray& bytes);

// The devices of a test and the stand-in they talk to, under one Xvfb display.
class StandInDevices : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Asks the stand-in for a sign-in e-mail and reads the link from its outbox.
    QString requestLink(const QString& email);
    // Starts a device's window signed in as `email` with the sign-in and task probes on; it
    // creates the account when the backend has none.
    // `session`, when given, adapts the window's environment before it starts (another display
    // server than the rig's X screen).
    Device& startDevice(const QString& name, const QString& email,
                        const std::function<void(QProcessEnvironment&)>& session = {});
    // A device's window nobody is signed in to, with the task probe on.
    Device& signedOutDevice(const QString& name);
    // A device whose window is not started yet: its folders exist, launch() starts it.
    Device& unstartedDevice(const QString& name);
    // The environment a window of `device` runs in (the stand-in's addresses, its folders).
    QProcessEnvironment environmentOf(const Device& device) const;
    // A second window of `device`: a window process over the device's data and runtime folders,
    // served by the same helper (its own folders hold only its log).
    Device& anotherWindow(Device& device, const QString& name);
    // Ends the device's window and waits for its helper to leave, runs `whileStopped`, then
    // starts the window again over the same folders (signed in already).
    bool restartDevice(Device& device, const std::function<void()>& whileStopped = {});
    // Waits for a line of `device` that `matches`, reading every device's output meanwhile.
    std::optional<QString> waitLine(Device& device, const std::function<bool(const QString&)>& matches, int timeoutMs = 60000);
    bool saw(Device& device, const QString& expected) {
        return waitLine(device, [&](const QString& l) { return l == expected; }).has_value();
    }
    // Sends one probe command and waits for its answer line, reading every device's output
    // meanwhile: the answer (null, and a failure, when none comes in time).
    json command(Device& device, json command, int timeoutMs = 60000);
    // Waits until the device is signed in and its connection is up.
    bool signedIn(Device& device) {
        const bool in = saw(device, "SIGN-IN app-state authenticated:true") && saw(device, "SIGN-IN authenticated-state 1");
        notePhase(QStringLiteral("signed-in"));
        return in;
    }
    // Starts a device whose account the backend does not hold yet, and waits for its sign-in.
    Device& firstDevice(const QString& name, const QString& email);
    // Another device of an account that exists, signed in over an empty data folder.
    Device& nextDevice(const QString& name, const QString& email);
    // Alice's first device, which makes her account (its id in userId_), and her others.
    Device& firstDeviceOfAlice(const QString& name);
    Device& otherDeviceOfAlice(const QString& name) { return nextDevice(name, QStringLiteral("alice@example.com")); }
    // The user id of the account of `email`, made when the backend has none.
    std::string userIdOf(const QString& email);
    // A new account of `email` registered with its name (no device); its user id, empty (and a
    // test failure) when the stand-in refuses it.
    std::string registeredAccount(const QString& email, const char* firstName, const char* lastName);
    // Alice's first device "A" and Bob's device "Bob" (bob@example.com), his account made before
    // his window signs in; his user id.
    struct AliceAndBob {
        Device& alice;
        Device& bob;
        std::string bobId;
    };
    AliceAndBob aliceAndBobDevices();
    // A command that must succeed; its answer. A failure shows the command and every device's log.
    json ok(Device& device, json probeCommand);
    // The end of what each device's window and helper logged, for failure messages.
    std::string logsOfEveryDevice() const;
    // The distinct events pushed to the stand-in on the user's topic of `kind` (a resent job
    // counts once), by ULID: their payloads.
    std::map<std::string, json> pushes(const std::string& kind);
    // Whether the stand-in has received the analytics event `name` whose property `key` is
    // `value`; `seen` gets every tracked event's body, one a line, for a failure message.
    bool trackedEvent(const std::string& name, const std::string& key, const std::string& value, std::string* seen = nullptr) {
        return trackedEvents(name, key, value, seen) > 0;
    }
    // How many of those the stand-in has received.
    int trackedEvents(const std::string& name, const std::string& key, const std::string& value, std::string* seen = nullptr);
    // The payloads of the task events the stand-in received on the user's tasks channel.
    std::vector<json> taskEvents();
    // Due texts and "tomorrow" of one known zone (Europe/Berlin, C.UTF-8 locale) for the windows
    // started next; just before midnight it waits for the next day, where "tomorrow" typed near
    // the turn could mean two days.
    static void inBerlinAwayFromMidnight();
    // The reports of the device's helper whose fingerprint is `fingerprint`.
    static int reports(const Device& device, const json& fingerprint);

    // What the device's window made of the pointer and the keys lately, one event a line, for a
    // failure message.
    std::string inputTrace(Device& device);
    // What the screen shows in `area` (screen coordinates): the root window's pixels, those of
    // the windows over it included, as no compositing manager runs; null when it cannot be read.
    QImage screenPixels(const QRect& area);

    // Polls `done` (reading the devices' output meanwhile) until it holds or the time is up.
    bool until(const std::function<bool()>& done, int timeoutMs = 30000, std::source_location where = std::source_location::current());
    // The probe's rectangle of the control `name` once it shows at rest: the same place and size in
    // two readings in a row, since a popover opening grows into place and a page still laying out
    // moves what it holds (a click at an earlier reading lands on what stood there).
    json restingControl(Device& device, const std::string& name, int timeoutMs = 30000);

    // Driving a device's window with xdotool: the window's id, keys pressed one after the other
    // ("Return Return" is two presses), text typed (a text that starts with "-" is no option),
    // and the window as a PNG in the folder QUILLANE_E2E_SHOTS names, when it names one, for the
    // developers' eyes.
    QString windowOf(Device& device);
    void keys(const QString& window, const QString& combination);
    void type(const QString& window, const QString& text);
    void grab(Device& device, const QString& name);
    // With QUILLANE_E2E_APPEARANCE=dark the window shows the dark appearance (asked again until it
    // does: the account's first synchronisation may still bring the stored setting).
    void takeAppearance(Device& device);
    // The window grabbed as "<name>-<appearance>" (QUILLANE_E2E_APPEARANCE, light by default),
    // in that appearance, when QUILLANE_E2E_SHOTS names a folder.
    void shot(Device& device, const QString& name);
    // The window grabbed in the light appearance, then in the dark one ("<name>-light",
    // "<name>-dark"), and left light again, when QUILLANE_E2E_SHOTS names a folder; else nothing
    // (the appearance is switched only for the pictures).
    void grabBoth(Device& device, const QString& name);
    // A press of the pointer's `button` in the middle of the probe's rectangle `rect`, the pointer
    // moved there first; a rectangle without a place is a failure.
    void click(const json& rect, int button = 1);

    // The window in front at the display's top left, focused: no window manager places the
    // windows, so each opens there, the last one over the others.
    void bringToFront(const QString& window);
    // The device's window brought to the front: its id.
    QString front(Device& device);
    // The window moved off the display, out of the way of the pointer, the keys and the grabs.
    void putAside(const QString& window);
    // The window's screen probe answer.
    json screen(Device& device) { return command(device, {{"method", "screen"}}); }
    // No layer switching and no card on its way in the window's shell: a card's slide or margin
    // change moves what the page shows after a read.
    bool shellStill(Device& device);
    // A new list "Trip" of the device's, its page open and the keyboard in its body (clicked at
    // its first line, the draft task line it opens with made a plain line by Backspace): the
    // device's window (a failure when the page, the draft or the keyboard never come).
    QString openNewList(Device& device, const std::string& list);
    // The page of the device's list `list` open and the keyboard in its body (clicked at its first
    // line): the device's window.
    QString openList(Device& device, const std::string& list);

    // The window's task list probe answer (the shown Inbox, say), and its row of `id` in it.
    json taskList(Device& window) { return command(window, {{"method", "taskList"}}, 10000); }
    static std::optional<json> rowWithId(const json& list, const std::string& id);
    // A click of the pointer's first button at `at`, the pointer moved there first.
    void clickAt(const QPoint& at);
    // The window's task list once its row of `id` is shown and `holds` of it, at rest (the same
    // place in two readings): that row, or nothing.
    std::optional<json> shownRow(Device& window, const std::string& id, const std::function<bool(const json&)>& holds, int timeoutMs = 30000);
    // The checkbox of the shown list's row of `id` clicked: the row shows ticked, or (a moment
    // later) is out of the list. `round` names the step in failure messages.
    void tickRow(Device& window, const std::string& id, int round);
    // The shown list's row of `id` renamed in place to `newTitle`, " renamed" typed at the end of
    // its title: a click on the title's first word opens it there, End, the words, Return.
    void renameRow(Device& window, const QString& x11Window, const std::string& id, const std::string& newTitle, int round);

    // The file at `path` uploaded from the device's window: the attachment's id (empty, and a
    // failure, when the window takes none). An upload made while the device's connection still
    // starts fails with cannotReachServer and leaves nothing behind, so it is asked again.
    std::string uploadedFile(Device& device, const QString& path);

    // The talk dialog as the window's screen probe tells it, null while none is open.
    json talkDialog(Device& device);
    // Whether the talk dialog reaches `state` ("ListeningState", "RestartState", ...); `shown`
    // gets the dialog as last read.
    bool talkInState(Device& device, const std::string& state, json* shown = nullptr, int timeoutMs = 30000);
    // The talk dialog's first opening shows the tutorial ("Get the most out of Talk", grabbed as
    // "talk-setup-tutorial"): its "Let's go" leads on.
    void dismissTalkTutorial(Device& device);
    // That tutorial's "Let's go" once it stands still (the dialog grows open on an elastic curve):
    // its rectangle, or null (and a failure) when the tutorial never shows.
    json talkTutorialSubmit(Device& device);
    // As on a loaded machine, where a user is quicker than the window: the window gets no time
    // (its process stopped) while `input` sends keys and clicks, and hears all of them at once
    // when it goes on.
    void heardAtOnce(Device& device, const std::function<void()>& input);
    // The tutorial's "Let's go" clicked where it rests and Escape pressed right after it, heard
    // by the window in one turn: whether the dialog closed (a failure, with the input the window
    // received, when it stays open).
    bool letsGoAndEscapeHeardAtOnce(Device& device);
    // Ctrl+T in `window`: the talk dialog on the page's target, past its first opening's tutorial.
    void openTalk(Device& device, const QString& window);
    // Escape in `window` closes the talk dialog: whether it did (a failure, with the dialog and the
    // input the window received, when it stays open).
    bool closeTalk(Device& device, const QString& window);
    // What the stand-in answers the next dictations: `script` as its "talk-script" control takes
    // it (a failure when the stand-in refuses it).
    void scriptTalk(const json& script);
    // The dictation opened by Ctrl+T once it listens: the dialog (a failure when it never does).
    // The stand-in's voice log is emptied first, so that it holds this dictation alone, and a
    // `talkScript` given is what the stand-in answers it.
    json openDictation(Device& device, const QString& window, const json& talkScript = json());
    // Whether the talk dialog's main button ("Done", "Go again", ...) takes presses; `shown` gets
    // the dialog as last read.
    bool talkMainEnabled(Device& device, json* shown = nullptr, int timeoutMs = 30000);
    // The one connection the stand-in's voice log holds: its query and frames (a failure, and
    // null, when the log holds none or more).
    json onlyVoiceConnection();
    // The last frame of `kind` ("start", "audio", "heartbeat", "end") of a voice connection, null
    // when it has none.
    static json lastFrame(const json& connection, const std::string& kind);

    Xvfb xvfb_;
    devserver::testing::DevServerProcess server_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::string userId_;

    // Starts the device's window with the task probe on: the staged quillane, or `program` (one
    // that starts it and leaves it its standard input and output, such as xdg-open) with
    // `arguments`.
    void launch(Device& device, QProcessEnvironment env, const QString& program = {}, const QStringList& arguments = {});
    // Reads every device's output until `found` holds or the time is up; a failure naming what
    // `awaited` was, with the device's lines and log, when it never does.
    bool readUntil(Device& device, const std::function<bool()>& found, int timeoutMs, const char* awaited);
};

// Devices whose windows and helpers print every logger (the application state's and the sync
// engines' among them), for tests that follow the helpers' own log lines.
class LoggingStandInDevices : public StandInDevices {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace quillane::host::e2e
