// The Inbox across the real processes: a task typed into the top row with its due in words is
// created on the stand-in and shows on the user's other device; completing it by its checkbox
// takes it out of both Inboxes. xdotool at the rectangles the window's probe reports.
#include "tests/e2e/device_rig.h"
#include "tests/support/pulse_daemon.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <set>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QRect>
#include <QRegularExpression>
#include <QUrl>
#include <QThread>
#include <QTimeZone>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace quillane::host::e2e {
namespace {

// The shown windows of `display` that bypass the window manager (a drag's picture, a tool tip),
// where they stand on the screen.
std::vector<QRect> shownOverrideRedirectWindows(const QString& display) {
    std::vector<QRect> shown;
    xcb_connection_t* connection = xcb_connect(display.toUtf8().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr), &std::free);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr), &std::free);
            if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr), &std::free);
            if (geometry) shown.emplace_back(geometry->x, geometry->y, geometry->width, geometry->height);
        }
    }
    xcb_disconnect(connection);
    return shown;
}

class InboxAcrossProcesses : public StandInDevices {
protected:
    void SetUp() override {
        // The due texts and the instant of "tomorrow 5pm" are those of one known zone.
        inBerlinAwayFromMidnight();
        // The windows play into a sound server of the test's own; its "speakers" monitor hears them.
        // Its sinks stay idle unless the case hears them (hearTheSinks()).
        std::string log;
        ASSERT_TRUE(pulse_.start(&log)) << log;
        qputenv("PULSE_SERVER", QByteArray::fromStdString(pulse_.serverAddress()));
        StandInDevices::SetUp();
    }
    void TearDown() override {
        StandInDevices::TearDown();
        pulse_.stop();
    }

    // A case that records a sink, or whose window records the room (a dictation, a meeting), calls
    // this first, before its windows start: the sinks then render in short periods, so that a
    // recording hears them at once (an idle null sink renders two seconds ahead and sleeps). The
    // other cases leave them idle: the silent playbacks that keep them steady took about a fifth
    // of such a case's CPU, in the sound server and in this process.
    void hearTheSinks() {
        std::string log;
        ASSERT_TRUE(pulse_.renderSteadily(&log)) << log;
    }
    // Whether the case asked for steady sinks before it listens (a failure otherwise).
    void expectSinksHeard() {
        EXPECT_TRUE(pulse_.rendersSteadily()) << "a case that records sound calls hearTheSinks() before its windows start";
    }

    // Records the "speakers" sink at 16 kHz mono while `act` runs and for `afterMs` after it.
    std::vector<qint16> recordWhile(const std::function<void()>& act, int afterMs) {
        expectSinksHeard();
        QProcess recorder;
        recorder.start("parec", {"--server=" + QString::fromStdString(pulse_.serverAddress()), "--device=speakers.monitor",
                                 "--format=s16le", "--rate=16000", "--channels=1", "--raw"});
        if (!recorder.waitForStarted(5000)) return {};
        QThread::msleep(300);
        act();
        QElapsedTimer waited;
        waited.start();
        QByteArray pcm;
        while (waited.elapsed() < afterMs) {
            recorder.waitForReadyRead(100);
            pcm += recorder.readAllStandardOutput();
        }
        recorder.terminate();
        recorder.waitForFinished(3000);
        pcm += recorder.readAllStandardOutput();
        std::vector<qint16> samples;
        for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) samples.push_back(qFromLittleEndian<qint16>(pcm.constData() + i));
        return samples;
    }
    // The loudest of 16-bit samples, and the milliseconds from the first to the last louder than
    // `level` at `rate` samples a second.
    static int loudestOf(const std::vector<qint16>& samples) {
        int loudest = 0;
        for (qint16 s : samples) loudest = std::max(loudest, std::abs(int(s)));
        return loudest;
    }
    static double msLouderThan(const std::vector<qint16>& samples, int level, int rate) {
        const auto loud = [level](qint16 s) { return std::abs(int(s)) > level; };
        const auto first = std::find_if(samples.begin(), samples.end(), loud);
        if (first == samples.end()) return 0;
        const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
        return double(last - first) * 1000.0 / rate;
    }
    // The 16-bit mono samples of a sound asset the device's window wrote below its home.
    static std::vector<qint16> assetSamples(Device& device, const QString& name) {
        QDirIterator it(device.runtime.home.path(), {name}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext()) return {};
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray wav = file.readAll();
        std::vector<qint16> samples;
        for (qsizetype i = 44; i + 1 < wav.size(); i += 2) samples.push_back(qFromLittleEndian<qint16>(wav.constData() + i));
        return samples;
    }
    quillane::testing::PulseDaemon pulse_;

    void fitWindow(Device& device) { placeWindow(device, QRect(0, 0, 1000, 720)); }
    void placeWindow(Device& device, const QRect& at) {
        for (int tries = 0; tries < 300; ++tries) {
            const QString ids = xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(device.app.processId())});
            if (!ids.isEmpty()) {
                for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
                    xdotool(xvfb_.display(), {"windowmove", id, QString::number(at.x()), QString::number(at.y())});
                    xdotool(xvfb_.display(), {"windowsize", id, QString::number(at.width()), QString::number(at.height())});
                }
                return;
            }
            QThread::msleep(100);
        }
    }
    // Brings the device's windows to the front (both devices' windows share the display's top
    // left), gives them the keyboard and waits until the device's application says it has it:
    // the keys that follow go where the X server sends them. The display runs no window manager,
    // so a window is given the keyboard directly (`windowactivate` would ask a window manager, and
    // without one it changed nothing: the keys went on to the window that had them before).
    void raise(Device& device) {
        const QString ids = xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(device.app.processId())});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
            xdotool(xvfb_.display(), {"windowraise", id});
            xdotool(xvfb_.display(), {"windowfocus", "--sync", id});
        }
        EXPECT_TRUE(until([&] { return !command(device, {{"method", "focus"}}).value("focus", json()).is_null(); }, 5000))
            << "the raised device's window never had the keyboard: " << command(device, {{"method", "focus"}}).dump();
        QThread::msleep(300);
    }
    // Whether the task page's banner (if the page shows one) is at rest: while it expands or
    // collapses the rows below it move.
    bool bannerSettled(Device& device) {
        const json screen = command(device, json{{"method", "screen"}})["screen"];
        if (!screen.is_object()) return false;
        const json banner = screen.value("banner", json());
        return !banner.is_object() || banner.value("settled", false);
    }
    // The shown task list once `holds` is true of it (and the rows stay where it says), or null.
    json listWhere(Device& device, const std::function<bool(const json&)>& holds, int timeoutMs = 30000) {
        QElapsedTimer waited;
        waited.start();
        json list;
        while (waited.elapsed() < timeoutMs) {
            list = command(device, json{{"method", "taskList"}});
            if (list.value("shown", false) && holds(list) && bannerSettled(device)) {
                // Read again once settled: the rows may have moved while the banner expanded.
                list = command(device, json{{"method", "taskList"}});
                if (list.value("shown", false) && holds(list)) return list;
            }
            QThread::msleep(150);
        }
        ADD_FAILURE() << "the task list never matched; last: " << list.dump() << "\n"
                      << command(device, {{"method", "shell"}}).dump() << inputTrace(device) << "\n" << logsOfEveryDevice();
        return json();
    }
    static std::optional<json> rowTitled(const json& list, const std::string& title) {
        for (const json& row : list.value("rows", json::array()))
            if (row.value("title", std::string()) == title) return std::optional<json>(std::in_place, row);
        return std::nullopt;
    }
    void clickAt(const QRect& rect) {
        xdotool(xvfb_.display(), {"mousemove", QString::number(rect.center().x()), QString::number(rect.center().y()), "click", "1"});
    }
    void type(const QString& text) { xdotool(xvfb_.display(), {"type", "--delay", "40", text}); }
    void key(const QString& name) { xdotool(xvfb_.display(), {"key", name}); }
    // Types a task into the idle top row and creates it with Enter, then leaves the row with
    // Escape: the list showing the new task's row, or null.
    json createInTopRow(Device& device, const json& idle, const std::string& title) {
        clickAt(rectOf(idle["newTask"]["rect"]));
        if (listWhere(device, [](const json& l) { return l["newTask"].value("editing", false); }).is_null()) return json();
        type(QString::fromStdString(title));
        if (listWhere(device, [&](const json& l) { return l["newTask"].value("title", std::string()) == title; }).is_null()) return json();
        key("Return");
        const json created = listWhere(device, [&](const json& l) { return rowTitled(l, title).has_value(); });
        key("Escape");
        return created;
    }
    // A task typed into the top row of the device's Inbox once it shows no row: the list showing
    // the new task's row, or null.
    json createInEmptyInbox(Device& device, const std::string& title) {
        const json idle = listWhere(device, [](const json& l) { return l.contains("newTask") && l["rows"].empty(); });
        return idle.is_null() ? json() : createInTopRow(device, idle, title);
    }
    // A new task typed into the idle top row of the device's Inbox: its id, or empty.
    std::string newInboxTask(Device& device, const std::string& title) {
        const json created = createInEmptyInbox(device, title);
        if (created.is_null()) return {};
        return (*rowTitled(created, title))["id"].get<std::string>();
    }
    // Clicks the open-details button of the shown row titled `title` (it shows while hovered).
    void openDetailsOfRow(Device& device, const std::string& title) {
        // Not while a new task's title is typed (a search's list has no new-task row).
        const json list = listWhere(device, [&](const json& l) {
            return rowTitled(l, title).has_value() && !l.value("newTask", json::object()).value("editing", false);
        });
        if (list.is_null()) return;
        // The pointer's motion onto the row comes before the press, so the row is hovered by then.
        clickAt(rectOf((*rowTitled(list, title))["open"]));
    }
    // The screen's open menus once there are `count` of them (a failure tells the input trace).
    json openMenusOf(Device& device, std::size_t count) {
        json menus;
        const bool reached = until([&] {
            menus = ok(device, {{"method", "screen"}})["menus"];
            return menus.size() == count;
        }, 20000);
        EXPECT_TRUE(reached) << "waited for " << count << " open menus: " << menus.dump() << "\n" << inputTrace(device);
        return menus;
    }
    // The device's Updates page showing one unread assignment of a new task of the user's.
    bool feedOfOneAssignment(Device& device, json& screen) {
        const std::string t = ok(device, {{"method", "createTask"}, {"title", "Water the plants"}})["taskId"];
        ok(device, {{"method", "replaceRoute"}, {"path", "/updates"}});
        const json sent = server_.control("feed-entries", {{"userId", userId_}, {"entries", {{{"kind", "newAssignment"}, {"taskId", t}, {"actorId", newId()}}}}}).json();
        EXPECT_EQ(sent.value("sent", 0), 1) << sent.dump();
        return feedShows(device, [](const json& f) { return f["rows"].size() == 1 && f["unread"] == 1; }, screen);
    }
    void rowMenuRunsAnEntryChosenByKeys(const std::string& kind);
    // The Updates page once the feed has loaded and `holds` is true of it; `screen` gets the
    // screen as last read.
    bool feedShows(Device& device, const std::function<bool(const json&)>& holds, json& screen) {
        return until([&] {
            screen = command(device, json{{"method", "screen"}});
            const json& feed = screen["screen"];
            return feed.value("page", std::string()) == "updates" && !feed.value("loading", true) && holds(feed);
        });
    }
    // The events of `kind` pushed to the stand-in that `before` does not hold.
    std::vector<json> pushesSince(const std::string& kind, const std::map<std::string, json>& before) {
        std::vector<json> added;
        for (const auto& [ulid, payload] : pushes(kind))
            if (!before.count(ulid)) added.push_back(payload);
        return added;
    }
    // The talk set-up's permission asked for by its button, once the button stands still: the
    // set-up once its continue button takes presses (a failure when it never does).
    json grantedInSetUp(Device& device) {
        QThread::msleep(600);
        clickAt(rectOf(talkDialog(device)["setup"]["permission"]["rect"]));
        json shown;
        EXPECT_TRUE(until([&] {
            shown = talkDialog(device).value("setup", json());
            return shown.is_object() && shown["continue"].value("enabled", false);
        })) << shown.dump() << inputTrace(device);
        return shown;
    }
    // Alice's first window, placed, once its Inbox shows its top row (a failure when it does not).
    Device& aliceAtHerInbox() {
        Device& alice = firstDeviceOfAlice("alice");
        if (HasFailure()) return alice;
        fitWindow(alice);
        listWhere(alice, [](const json& l) { return l.contains("newTask"); });
        return alice;
    }
    // Alice's first window at her Inbox with the dictation opened there by Ctrl+T (the stand-in
    // answering it by `talkScript`, when one is given): the device, its window and the dialog once
    // it listens (a failure when it does not).
    struct Dictation {
        Device& alice;
        QString window;
        json shown;
    };
    Dictation dictationAtAlicesInbox(const json& talkScript = json()) {
        expectSinksHeard();
        Device& alice = aliceAtHerInbox();
        if (HasFailure()) return {alice, {}, {}};
        const QString window = windowOf(alice);
        return {alice, window, openDictation(alice, window, talkScript)};
    }
    // Alice's first window, placed, with the page of a new list `list` open and the keyboard in its
    // body (a failure when they do not come): the device and its window.
    struct AtAList {
        Device& alice;
        QString window;
    };
    AtAList aliceInANewList(const std::string& list) {
        Device& alice = firstDeviceOfAlice("alice");
        if (HasFailure()) return {alice, {}};
        fitWindow(alice);
        return {alice, openNewList(alice, list)};
    }
    // The body of the list `list` as the stand-in holds it.
    std::string storedBody(const std::string& list) { return server_.control("delta-state", {{"uuid", list}, {"type", 0}}).json().dump(); }
    // The dictation opened by Ctrl+T in a list's body, on that list, once it listens (the stand-in
    // answering it by `talkScript`, when one is given): the dialog (a failure when it does not).
    json dictationOnTheList(Device& device, const QString& window, const json& talkScript = json()) {
        expectSinksHeard();
        const json shown = openDictation(device, window, talkScript);
        if (HasFailure()) return shown;
        EXPECT_EQ(shown.value("target", std::string()).rfind("ListTargetStub", 0), 0u) << shown.dump();
        return shown;
    }
    // Once a dictation on the list `list` has landed: the dialog closes, and the one connection the
    // stand-in heard ended on that list (its End names it).
    void expectTheDialogClosedAndTheDictationEndedOn(Device& device, const std::string& list) {
        EXPECT_TRUE(until([&] { return talkDialog(device).is_null(); })) << "the dialog closes once the words are in: " << talkDialog(device).dump();
        const json end = lastFrame(onlyVoiceConnection(), "end");
        EXPECT_EQ(end.value("location", std::string()), "CONTEXT_LOCATION_LIST") << end.dump();
        EXPECT_EQ(end.value("uuid", std::string()), list) << end.dump();
    }
    // A permissions file in `folder` holding `statuses`, which the windows started next read.
    static QString permissionsFile(const QTemporaryDir& folder, const char* statuses) {
        const QString path = folder.filePath("permissions.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(statuses);
        file.close();
        qputenv("QUILLANE_PERMISSIONS_FILE", path.toLocal8Bit());
        return path;
    }
    // The quick command's last row (a meeting, with "meetingSummaries" on): the meeting's dialog,
    // past the tutorial of its first opening.
    void openMeetingFromQuickCommand(Device& device, const QString& window) {
        expectSinksHeard();
        keys(window, "ctrl+k");
        ASSERT_TRUE(until([&] { return command(device, {{"method", "controlRect"}, {"name", "ModalBarrier"}}).value("shown", false); }, 20000));
        QThread::msleep(300);
        for (int i = 0; i < 5; ++i) keys(window, "Down");
        keys(window, "Return");
        dismissTalkTutorial(device);
    }
    // A tone into the room (the microphone) until the dictation's "Done" is enabled (the dialog
    // then grabbed as `shot`, when one is named), then "Done" pressed 600 ms later: the tone, still
    // playing. `heard` gets the dialog as read once "Done" was enabled.
    std::unique_ptr<quillane::testing::TonePlayer> toneThenDone(Device& device, const QString& shot = {}, json* heard = nullptr) {
        expectSinksHeard();
        auto tone = std::make_unique<quillane::testing::TonePlayer>(pulse_.serverAddress(), "room", 440.0, std::chrono::milliseconds(20));
        json shown;
        EXPECT_TRUE(talkMainEnabled(device, &shown)) << shown.dump() << (tone->playing() ? "" : tone->error());
        if (heard) *heard = shown;
        if (!shot.isEmpty()) grabBoth(device, shot);
        QThread::msleep(600);
        clickTalkMainButton(device);
        return tone;
    }
    // Clicks the talk dialog's main button where it stands once enabled: a new label cross-fades
    // while the button's width follows it, so the click waits for two readings 100 ms apart
    // that agree.
    void clickTalkMainButton(Device& device) {
        json standing;
        ASSERT_TRUE(until([&] {
            const json main = talkDialog(device).value("main", json());
            if (!main.is_object() || !main.value("enabled", false)) return false;
            const bool still = main["rect"] == standing;
            standing = main["rect"];
            if (!still) QThread::msleep(100);
            return still;
        })) << standing.dump();
        click(standing);
    }
    // A click on the words of a shown row's title (the row at rest, no new task being typed):
    // whether its title then takes the keyboard.
    bool editTitleOf(Device& device, const std::string& title) {
        json rest = listWhere(device, [&](const json& l) { return rowTitled(l, title).has_value() && !l["newTask"].value("editing", true); });
        if (rest.is_null()) return false;
        const auto onTitle = [&](const json& list) {
            const QRect checkbox = rectOf((*rowTitled(list, title))["checkbox"]);
            return QRect(checkbox.right() + 20, checkbox.top(), 10, checkbox.height());
        };
        // The pointer goes onto the title first, as a user's does: a row it leaves gives back the
        // room its hover took, and the rows below that one move up. The click waits until the
        // rows stand still (three reads alike) and goes where the title is then.
        const QRect first = onTitle(rest);
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(first.center().x()), QString::number(first.center().y())});
        json previous;
        rest = listWhere(device, [&](const json& l) {
            if (!rowTitled(l, title).has_value()) return false;
            const bool still = previous.is_object() && previous["rows"] == l["rows"];
            previous = l;
            return still;
        }, 5000);
        if (rest.is_null()) return false;
        clickAt(onTitle(rest));
        return !listWhere(device, [&](const json& l) {
                    const auto r = rowTitled(l, title);
                    return r && r->value("editing", false);
                }, 5000).is_null();
    }
    // How many dark pixels the window draws in the left 200 of `rect` (screen coordinates).
    int inkIn(Device& device, const QRect& rect) {
        QPoint origin;
        const QImage shot = windowPicture(device, origin);
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x < rect.left() + 200; ++x)
                if (shot.valid(x - origin.x(), y - origin.y()) && qGray(shot.pixel(x - origin.x(), y - origin.y())) < 128) ++ink;
        return ink;
    }
    // The window's picture as the window draws it, and its place on the screen.
    QImage windowPicture(Device& device, QPoint& origin) {
        const QString path = pictures_.filePath(QStringLiteral("window-%1.png").arg(++pictureCount_));
        const json answer = command(device, json{{"method", "grabWindow"}, {"path", path.toStdString()}});
        origin = QPoint(answer.value("x", 0), answer.value("y", 0));
        return QImage(path);
    }
    QTemporaryDir pictures_;
    int pictureCount_ = 0;
    // A task page's screen whose sections hold no task (or that has none).
    static bool showsNoTask(const json& screen) {
        if (!screen.contains("screen") || !screen["screen"].is_object()) return false;
        for (const json& section : screen["screen"].value("sections", json::array()))
            if (!section.value("taskIds", json::array()).empty()) return false;
        return true;
    }
};

// Dictation from the talk shortcut on the Inbox: Ctrl+T opens the talk dialog listening, "Done"
// disabled until a tone plays into the room (the microphone); "Done" sends the recording to the
// stand-in (Start first, fragments of 4096 bytes but the last, End on the Inbox), whose task
// "Dictated <n> bytes" lands in the Inbox, and the dialog says where; Escape closes it.
TEST_F(InboxAcrossProcesses, ADictationFromTheTalkShortcutLandsItsTaskInTheInbox) {
    hearTheSinks();
    // The microphone is granted (the sound server has a source): the tutorial alone stands before.
    auto dictation = dictationAtAlicesInbox();
    auto& alice = dictation.alice;
    auto& window = dictation.window;
    auto& shown = dictation.shown;
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(shown["main"].value("label", std::string()), "Done");
    EXPECT_FALSE(shown["main"].value("enabled", true)) << "no sound yet";
    EXPECT_EQ(shown.value("waveform", std::string()), "WaveformState.waiting");
    EXPECT_EQ(shown.value("target", std::string()), "InboxTargetStub{}");
    // (The disabled "Done" shows its label, faded.)
    grab(alice, "talk-dialog-waiting-light");

    auto tone = toneThenDone(alice, "talk-dialog-listening", &shown);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(shown.value("waveform", std::string()), "WaveformState.talking");
    const json landed = listWhere(alice, [](const json& l) {
        for (const json& row : l.value("rows", json::array()))
            if (row.value("title", std::string()).rfind("Dictated ", 0) == 0) return true;
        return false;
    });
    ASSERT_FALSE(landed.is_null()) << alice.log().toStdString();
    tone.reset();
    ASSERT_TRUE(talkInState(alice, "RestartState", &shown)) << shown.dump();
    EXPECT_EQ(shown.value("snackbar", std::string()), "Tasks created in: \U0001F4E5 Inbox ");
    EXPECT_EQ(shown["main"].value("label", std::string()), "Go again");
    grabBoth(alice, "talk-dialog-done");

    // What reached the stand-in: the query in its order, Start first, 4096-byte fragments but the
    // last, End on the Inbox; the task's title counts the bytes.
    const json connection = onlyVoiceConnection();
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> keysInOrder;
    for (const json& pair : connection["query"]) keysInOrder.push_back(pair[0].get<std::string>());
    EXPECT_EQ(keysInOrder, (std::vector<std::string>{"accept", "record", "accept-language", "trace_id", "token"})) << connection["query"].dump();
    const json& frames = connection["frames"];
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().value("kind", std::string()), "start");
    std::vector<long> fragments;
    long total = 0;
    for (const json& frame : frames)
        if (frame.value("kind", std::string()) == "audio") {
            fragments.push_back(frame["bytes"].get<long>());
            total += fragments.back();
        }
    ASSERT_GE(fragments.size(), 2u) << frames.dump();
    for (std::size_t i = 0; i + 1 < fragments.size(); ++i) EXPECT_EQ(fragments[i], 4096) << i;
    EXPECT_LE(fragments.back(), 4096);
    EXPECT_EQ(lastFrame(connection, "end").value("location", std::string()), "CONTEXT_LOCATION_INBOX") << frames.dump();
    bool titled = false;
    for (const json& row : landed["rows"]) titled = titled || row.value("title", std::string()) == "Dictated " + std::to_string(total) + " bytes";
    EXPECT_TRUE(titled) << landed.dump() << " total " << total;

    // The language button lists the backend's languages with the keyboard in the list's search;
    // typing narrows them, Return takes the one left, closes the list and the next dictation
    // speaks it, with the keyboard back in the talk dialog.
    const auto control = [&](const char* name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}); };
    const auto keyboardPath = [&] { return ok(alice, {{"method", "focus"}}).value("path", json::array()).dump(); };
    clickAt(rectOf(control("languageButton")));
    json languages;
    ASSERT_TRUE(until([&] {
        languages = control("talkLanguagesPopover");
        const json tiles = languages.value("tiles", json::object());
        return languages.value("shown", false) && languages.value("focused", false) && tiles.contains("English") && tiles.contains("Deutsch") &&
               tiles.contains("Français");
    })) << languages.dump() << keyboardPath() << inputTrace(alice);
    // Each language shows its code in capitals, and a red dot stands in front of the chosen one
    // (English) alone.
    EXPECT_EQ(languages["tileInfo"], (json{{"English", "EN"}, {"Deutsch", "DE"}, {"Français", "FR"}})) << languages.dump();
    {
        const QRect dot = rectOf(control("selectedLanguageDot"));
        const QRect english = rectOf(languages["tiles"]["English"]), deutsch = rectOf(languages["tiles"]["Deutsch"]);
        EXPECT_TRUE(english.contains(dot)) << "the dot in front of English";
        QPoint origin;
        QImage shot;
        const auto red = [&](QPoint at) {
            const QColor c = shot.pixelColor(at - origin);
            return c.red() > 200 && c.green() < 120 && c.blue() < 100;
        };
        // The popover fades in: its picture once the dot is drawn in full.
        EXPECT_TRUE(until([&] {
            shot = windowPicture(alice, origin);
            return red(dot.center());
        }, 5000)) << shot.pixelColor(dot.center() - origin).name().toStdString();
        EXPECT_FALSE(red(QPoint(dot.center().x(), deutsch.center().y()))) << "no dot before Deutsch";
        StandInDevices::shot(alice, "talk-languages");
    }
    type("deu");
    ASSERT_TRUE(until([&] {
        languages = control("talkLanguagesPopover");
        const json tiles = languages.value("tiles", json::object());
        return languages.value("searchText", std::string()) == "deu" && tiles.size() == 1 && tiles.contains("Deutsch");
    })) << languages.dump();
    key("Return");
    EXPECT_TRUE(until([&] { return talkDialog(alice).value("language", std::string()) == "de" && !control("talkLanguagesPopover").value("shown", false); }))
        << talkDialog(alice).dump() << control("talkLanguagesPopover").dump();
    EXPECT_TRUE(until([&] { return keyboardPath().find("talkDialog") != std::string::npos; }, 5000)) << "the keyboard is in the dialog: " << keyboardPath();

    closeTalk(alice, window);
}

// Spoken words reach the Inbox: while a dictation listens, "buy milk tomorrow" is spoken into the
// room (the microphone); the stand-in transcribes what the app streams, and once "Done" sends it
// the Inbox holds a task with the words (recognition is approximate: only "milk" is asked for).
TEST_F(InboxAcrossProcesses, ASpokenDictationLandsItsWordsInTheInbox) {
    hearTheSinks();
    auto dictation = dictationAtAlicesInbox();
    auto& alice = dictation.alice;
    auto& window = dictation.window;
    auto& shown = dictation.shown;
    ASSERT_FALSE(HasFailure());

    std::string error;
    ASSERT_TRUE(pulse_.speak("room", "buy milk tomorrow", &error)) << error;
    ASSERT_TRUE(talkMainEnabled(alice, &shown)) << shown.dump();
    // The pause after the words reaches the stand-in too, so that it hears them end.
    QThread::msleep(1000);
    clickTalkMainButton(alice);
    const auto milk = [](const json& l) {
        for (const json& row : l.value("rows", json::array()))
            if (row.value("title", std::string()).find("milk") != std::string::npos) return true;
        return false;
    };
    const json landed = listWhere(alice, milk);
    ASSERT_FALSE(landed.is_null()) << server_.control("voice-log", json::object()).json().dump() << alice.log().toStdString();
    ASSERT_TRUE(talkInState(alice, "RestartState", &shown)) << shown.dump();
    EXPECT_EQ(shown.value("snackbar", std::string()), "Tasks created in: \U0001F4E5 Inbox ");
    closeTalk(alice, window);
}

// Talk at a line of a list: Ctrl+T in the list's body opens the dictation from the caret's line
// on that list, fixed; the words land right after the line (End names the list) and the dialog
// closes once they are in.
TEST_F(InboxAcrossProcesses, ADictationAtAListsLineLandsRightAfterIt) {
    hearTheSinks();
    const std::string list = newId();
    const auto atList = aliceInANewList(list);
    auto& alice = atList.alice;
    auto& window = atList.window;
    ASSERT_FALSE(HasFailure());
    type("first");
    key("Return");
    type("second");
    ASSERT_TRUE(until([&] { return storedBody(list).find("second") != std::string::npos; }, 30000)) << storedBody(list);
    key("Up");

    dictationOnTheList(alice, window);
    ASSERT_FALSE(HasFailure());
    auto tone = toneThenDone(alice, "talk-dialog-at-line");
    ASSERT_FALSE(HasFailure());
    std::string landed;
    ASSERT_TRUE(until([&] {
        landed = storedBody(list);
        const auto dictated = landed.find("Dictated ");
        return dictated != std::string::npos && landed.find("first") < dictated && dictated < landed.find("second");
    }, 30000)) << landed << alice.log().toStdString();
    tone.reset();
    expectTheDialogClosedAndTheDictationEndedOn(alice, list);
}

// The talk tutorial's "Let's go" and an Escape right after it, heard by a busy window in one turn
// with the microphone there: the tutorial hands over to the dictation while Escape closes the
// dialog, and the keyboard goes back to the list's line, where the next key writes.
TEST_F(InboxAcrossProcesses, EscapeRightAfterTheTalkTutorialsLetsGoGivesTheKeyboardBackToTheList) {
    hearTheSinks();
    const std::string list = newId();
    const auto atList = aliceInANewList(list);
    auto& alice = atList.alice;
    auto& window = atList.window;
    ASSERT_FALSE(HasFailure());
    const auto keyboard = [&] { return ok(alice, {{"method", "focus"}}); };
    const auto inEditor = [&] { return keyboard().value("path", json::array()).dump().find("ZynDocumentEditorView") != std::string::npos; };
    type("first");
    ASSERT_TRUE(until([&] { return storedBody(list).find("first") != std::string::npos; }, 30000)) << storedBody(list);
    keys(window, "ctrl+t");
    ASSERT_TRUE(letsGoAndEscapeHeardAtOnce(alice));
    EXPECT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice);
    type("!");
    EXPECT_TRUE(until([&] { return storedBody(list).find("first!") != std::string::npos; }, 30000)) << storedBody(list) << inputTrace(alice);
    EXPECT_TRUE(inEditor()) << keyboard().dump() << inputTrace(alice);
}

// A dictation by the talk shortcut on a list, its answer scripted: at End the stand-in sends a
// text frame, an empty frame and a node of type 99, which are dropped, then a paragraph, a task
// and a heading, which land in the list's body in that order; the dialog closes once they are in.
TEST_F(InboxAcrossProcesses, AScriptedDictationOnAListLandsItsParagraphTaskAndHeadingInOrder) {
    hearTheSinks();
    const std::string list = newId();
    const auto atList = aliceInANewList(list);
    auto& alice = atList.alice;
    auto& window = atList.window;
    ASSERT_FALSE(HasFailure());
    const std::string task = newId();
    std::string script = R"({"steps": [{"when": "end", "send": [
        {"text": "not a message"}, {"raw": ""}, {"raw": "0a020863"},
        {"message": {"createNode": {"nodeType": "NODE_TYPE_PARAGRAPH"}}}, {"message": {"append": {"content": "Pack the tent"}}},
        {"message": {"createNode": {"nodeType": "NODE_TYPE_TASK", "taskUuid": "@TASK_ID@"}}}, {"message": {"append": {"content": "Book the ferry"}}},
        {"message": {"createNode": {"nodeType": "NODE_TYPE_HEADING1"}}}, {"message": {"append": {"content": "Saturday"}}},
        {"message": {"done": {}}}]}]})";
    script.replace(script.find("@TASK_ID@"), 9, task);
    const json shown = dictationOnTheList(alice, window, json::parse(script));
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(shown["main"].value("enabled", true)) << "no sound yet";
    auto tone = toneThenDone(alice);
    ASSERT_FALSE(HasFailure());
    std::string landed;
    ASSERT_TRUE(until([&] {
        landed = storedBody(list);
        const auto paragraph = landed.find("Pack the tent"), taskTitle = landed.find("Book the ferry"), heading = landed.find("Saturday");
        return heading != std::string::npos && paragraph < taskTitle && taskTitle < heading;
    }, 30000)) << landed << alice.log().toStdString();
    // One line each below the list's empty first line (its draft task line, made a plain line by
    // the Backspace of openNewList): the paragraph plain, the task line holding the backend's
    // task, the heading.
    std::vector<std::string> lines;
    const json stored = json::parse(landed);
    for (const json& op : stored["contents"]) {
        const json attributes = op.value("attributes", json::object());
        lines.push_back(op.value("insert", std::string()) + (attributes.contains("task_id") ? " task " + attributes["task_id"].get<std::string>() : "") +
                        (attributes.contains("heading") ? " heading " + attributes["heading"].dump() : ""));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"\n", "Pack the tent\n", "Book the ferry\n task " + task, "Saturday\n heading 1"})) << landed;
    tone.reset();
    expectTheDialogClosedAndTheDictationEndedOn(alice, list);
    EXPECT_NE(alice.log().indexOf("Unsupported node type: 99"), -1) << "the node of type 99 was read and refused";
}

// The dictation's other failures in the running window. A backend that answers nothing after End
// (not even heartbeats, which went out every 5 s from the start): "Error while submitting" once
// its 15 s are over. A socket closed while listening: "Error while recording" at once. The
// realtime socket lost while the dialog waits in its restart: "You're offline", and once it is
// back the smile and "Go again".
TEST_F(InboxAcrossProcesses, ASilentBackendAClosedSocketAndALostConnectionShowTheirErrors) {
    hearTheSinks();
    auto dictation = dictationAtAlicesInbox({{"answerHeartbeats", false}, {"steps", json::array()}});
    auto& alice = dictation.alice;
    auto& window = dictation.window;
    auto& shown = dictation.shown;
    ASSERT_FALSE(HasFailure());
    // The states of more than 30 s away: the submitting time-out, a connection coming back.
    const auto inState = [&](const std::string& state, int timeoutMs = 30000) { return talkInState(alice, state, &shown, timeoutMs); };
    auto tone = toneThenDone(alice);
    ASSERT_FALSE(HasFailure());
    QElapsedTimer sinceDone;
    sinceDone.start();
    ASSERT_TRUE(inState("SubmittingState", 10000)) << shown.dump();
    tone.reset();
    ASSERT_TRUE(inState("ErrorState(TalkSubmitting)", 40000)) << shown.dump() << alice.log().toStdString();
    EXPECT_GE(sinceDone.elapsed(), 14000) << "the backend has 15 s to answer";
    EXPECT_EQ(shown.value("snackbar", std::string()), "Error while submitting");
    EXPECT_EQ(shown["main"].value("label", std::string()), "Try again");
    const json connection = onlyVoiceConnection();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(lastFrame(connection, "end").is_object()) << connection.dump();
    std::vector<long> heartbeats;
    for (const json& frame : connection["frames"])
        if (frame.value("kind", std::string()) == "heartbeat") heartbeats.push_back(frame["ms"].get<long>());
    // Listening and the 15 s after End: three heartbeats at least, the first 5 s after the start.
    ASSERT_GE(heartbeats.size(), 3u) << connection.dump();
    EXPECT_NEAR(heartbeats[0], 5000, 1500) << connection.dump();
    for (std::size_t i = 1; i < heartbeats.size(); ++i) EXPECT_NEAR(heartbeats[i] - heartbeats[i - 1], 5000, 1500) << i;

    // The next connection closes after its first 8192 bytes: the recording error.
    scriptTalk(json::parse(R"({"steps": [{"when": "audioBytes", "value": 8192, "send": [{"close": 1011, "reason": "gone"}]}]})"));
    ASSERT_FALSE(HasFailure());
    clickTalkMainButton(alice);
    ASSERT_TRUE(inState("RestartState")) << shown.dump();
    clickTalkMainButton(alice);
    ASSERT_TRUE(inState("ListeningState")) << shown.dump();
    QElapsedTimer sinceListening;
    sinceListening.start();
    ASSERT_TRUE(inState("ErrorState(TalkStreaming)", 10000)) << shown.dump() << alice.log().toStdString();
    // A quarter of a second of audio, then the close: the error follows it at once.
    EXPECT_LT(sinceListening.elapsed(), 4000);
    EXPECT_EQ(shown.value("snackbar", std::string()), "Error while recording");
    EXPECT_EQ(shown.value("waveform", std::string()), "WaveformState.sad");

    // Lost connection while waiting to go again.
    clickTalkMainButton(alice);
    ASSERT_TRUE(inState("RestartState")) << shown.dump();
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    ASSERT_TRUE(inState("ErrorState(TalkNoConnection)")) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown.value("snackbar", std::string()), "You're offline");
    grabBoth(alice, "talk-dialog-offline");
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 0}}).status, 200);
    ASSERT_TRUE(inState("RestartState", 60000)) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown.value("waveform", std::string()), "WaveformState.smile") << "back from the error";
    EXPECT_EQ(shown["main"].value("label", std::string()), "Go again");
    EXPECT_TRUE(shown["main"].value("enabled", false)) << shown.dump();
    grabBoth(alice, "talk-dialog-back-online");
    closeTalk(alice, window);
}

// The microphone not yet asked (a permissions file says "canAsk"): after the tutorial the
// dictation asks for it; the prompt's grant shows "Microphone enabled", and "Done" starts the
// dictation. The grant is what the file holds afterwards.
TEST_F(InboxAcrossProcesses, TheFirstDictationAsksForTheMicrophoneAndStartsOnceItIsConfirmed) {
    hearTheSinks();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString permissions = permissionsFile(folder, R"({"microphone":"canAsk"})");
    Device& alice = aliceAtHerInbox();
    qunsetenv("QUILLANE_PERMISSIONS_FILE");
    ASSERT_FALSE(HasFailure());
    const QString window = windowOf(alice);
    const auto setup = [&] { return talkDialog(alice).value("setup", json()); };
    openTalk(alice, window);
    ASSERT_FALSE(HasFailure());
    json shown;
    ASSERT_TRUE(until([&] {
        shown = setup();
        return shown.is_object() && shown.contains("permission");
    })) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown.value("title", std::string()), "Capture with voice");
    EXPECT_EQ(shown.value("step", std::string("?")), "");
    EXPECT_EQ(shown["permission"].value("label", std::string()), "Enable microphone");
    EXPECT_EQ(shown["continue"].value("label", std::string()), "Done");
    EXPECT_FALSE(shown["continue"].value("enabled", true));
    grabBoth(alice, "talk-setup-microphone");
    shown = grantedInSetUp(alice);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(shown["permission"].value("label", std::string()), "\u2705 Microphone enabled");
    EXPECT_FALSE(shown["permission"].value("enabled", true));
    clickAt(rectOf(shown["continue"]["rect"]));
    json talk;
    ASSERT_TRUE(talkInState(alice, "ListeningState", &talk)) << talk.dump() << inputTrace(alice);
    QFile granted(permissions);
    ASSERT_TRUE(granted.open(QIODevice::ReadOnly));
    EXPECT_TRUE(granted.readAll().contains(R"("microphone": "granted")"));

    // While it listens, another language from the language button asks "Restart recording?"
    // first: Escape keeps the language, with the keyboard back in the talk dialog; asked again,
    // "Don't show this again" ticked by a click keeps the keyboard in the question, where Space
    // restarts in the new language and the choice is stored; the next change asks nothing.
    const auto control = [&](const char* name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}); };
    const auto keyboardPath = [&] { return ok(alice, {{"method", "focus"}}).value("path", json::array()).dump(); };
    const auto language = [&] { return talkDialog(alice).value("language", std::string()); };
    const std::string before = language();
    ASSERT_FALSE(before.empty()) << talkDialog(alice).dump();
    const auto choose = [&](const char* typed, const char* tile) {
        clickAt(rectOf(control("languageButton")));
        json languages;
        EXPECT_TRUE(until([&] {
            languages = control("talkLanguagesPopover");
            return languages.value("shown", false) && languages.value("focused", false);
        })) << languages.dump() << keyboardPath() << inputTrace(alice);
        type(typed);
        EXPECT_TRUE(until([&] {
            languages = control("talkLanguagesPopover");
            const json tiles = languages.value("tiles", json::object());
            return tiles.size() == 1 && tiles.contains(tile);
        })) << languages.dump();
        key("Return");
    };
    const auto asked = [&] { return control("talkRestartConfirmation").value("shown", false); };
    choose("deu", "Deutsch");
    ASSERT_TRUE(until(asked)) << talkDialog(alice).dump() << inputTrace(alice);
    grabBoth(alice, "talk-restart-recording-question");
    key("Escape");
    EXPECT_TRUE(until([&] { return !asked(); })) << inputTrace(alice);
    EXPECT_EQ(language(), before);
    EXPECT_TRUE(until([&] { return keyboardPath().find("talkDialog") != std::string::npos; }, 5000)) << keyboardPath();
    choose("deu", "Deutsch");
    ASSERT_TRUE(until(asked)) << talkDialog(alice).dump() << inputTrace(alice);
    StandInDevices::click(restingControl(alice, "doNotShowAgain"));
    EXPECT_TRUE(until([&] { return control("doNotShowAgain").value("checked", false); })) << control("doNotShowAgain").dump();
    EXPECT_TRUE(until([&] { return control("talkRestartConfirmation").value("focused", false); })) << keyboardPath();
    key("space");
    EXPECT_TRUE(until([&] { return !asked() && language() == "de"; })) << talkDialog(alice).dump() << inputTrace(alice);
    EXPECT_TRUE(until([&] { return keyboardPath().find("talkDialog") != std::string::npos; }, 5000)) << keyboardPath();
    EXPECT_TRUE(talkInState(alice, "ListeningState", &talk)) << talk.dump();
    const auto stored = [&] {
        QFile file(alice.dataFile(QStringLiteral("preferences.json")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(until([&] { return stored().contains(QStringLiteral("talkLanguageChangeConfirmation")); })) << stored().toStdString();
    choose("fran", "Français");
    EXPECT_TRUE(until([&] { return language() == "fr"; })) << talkDialog(alice).dump() << inputTrace(alice);
    EXPECT_FALSE(asked());
    closeTalk(alice, window);
}

// Spoken words in a meeting: "buy milk tomorrow" spoken into the room (the microphone) while a
// meeting records becomes speaker 1's words in the live transcript (recognition is approximate:
// only "milk" is asked for), and the short words alone, with silent system audio, enable "Done".
TEST_F(InboxAcrossProcesses, ASpokenMeetingShowsItsWordsInTheLiveTranscript) {
    hearTheSinks();
    Device& alice = aliceAtHerInbox();
    ASSERT_FALSE(HasFailure());
    ok(alice, {{"method", "setFeatureFlag"}, {"key", "meetingSummaries"}, {"value", true}});
    const QString window = windowOf(alice);
    openMeetingFromQuickCommand(alice, window);
    ASSERT_FALSE(HasFailure());
    const auto screen = [&] { return command(alice, json{{"method", "screen"}}); };
    json shown;
    ASSERT_TRUE(talkInState(alice, "ListeningState", &shown)) << shown.dump() << alice.log().toStdString();

    // Per channel: fragments, bytes, and when its first and last batch reached the stand-in.
    const auto meetingLogSummary = [&] {
        std::map<std::string, std::array<long long, 4>> seen;
        for (const json& c : server_.control("meeting-log", json::object()).json().value("connections", json::array()))
            for (const json& b : c.value("batches", json::array()))
                for (const json& f : b.value("fragments", json::array())) {
                    auto& [count, bytes, first, last] = seen[f.value("channel", std::string())];
                    if (count++ == 0) first = b.value("ms", 0LL);
                    bytes += f.value("bytes", 0LL);
                    last = b.value("ms", 0LL);
                }
        std::string out;
        for (const auto& [channel, v] : seen)
            out += channel + ": " + std::to_string(v[0]) + " fragments, " + std::to_string(v[1]) + " bytes, ms " + std::to_string(v[2]) + ".." + std::to_string(v[3]) + "\n";
        return out;
    };
    std::string error;
    ASSERT_TRUE(pulse_.speak("room", "buy milk tomorrow", &error)) << error;
    json transcript;
    ASSERT_TRUE(until([&] {
        transcript = screen().value("transcript", json());
        for (const json& item : transcript.is_object() ? transcript.value("items", json::array()) : json::array())
            if (item.value("text", std::string()).find("milk") != std::string::npos) return item.value("speaker", std::string()) == "Speaker 1";
        return false;
    }, 40000)) << transcript.dump() << server_.control("meeting-log", json::object()).json().dump().substr(0, 2000) << alice.log().toStdString();
    // The words were sound: "Done" is there to end the recording.
    ASSERT_TRUE(talkMainEnabled(alice, &shown, 5000)) << shown.dump() << meetingLogSummary();
    EXPECT_EQ(shown.value("waveform", std::string()), "WaveformState.talking");
    grabBoth(alice, "talk-meeting-spoken-transcript");
}

// A meeting from the quick command's "Summarize a meeting" (flag "meetingSummaries" on): the
// set-up asks for the microphone ("1 of 2") and the system audio ("2 of 2"); tones into the
// microphone ("room") and the system audio ("speakers") reach the stand-in as single-source
// batches of at most 32000 bytes with rising offsets on both channels; the transcript opens over
// the meeting's list with "In progress", "Speaker 1" and "Speaker 2" while the dialog stays; "Done"
// ends the meeting with one end call; the next recording, closed by the stand-in mid-stream,
// shows "Error while recording".
TEST_F(InboxAcrossProcesses, AMeetingRecordsBothSourcesOpensItsTranscriptAndEndsOnce) {
    hearTheSinks();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    permissionsFile(folder, R"({"microphone":"canAsk","systemAudio":"canAsk"})");
    Device& alice = aliceAtHerInbox();
    qunsetenv("QUILLANE_PERMISSIONS_FILE");
    ASSERT_FALSE(HasFailure());
    ok(alice, {{"method", "setFeatureFlag"}, {"key", "meetingSummaries"}, {"value", true}});
    server_.control("meeting-log", {{"clear", true}});
    server_.control("requests", {{"clear", true}});
    server_.control("meeting-script", json::parse(R"({"defaultTranscript": true, "utterances": [
        {"afterBatches": 2, "speakerId": 4, "startTime": 0, "endTime": 900, "transcript": "Let's go through the launch plan."},
        {"afterBatches": 3, "speakerId": 9, "startTime": 1000, "endTime": 1900, "transcript": "Screenshots first, then the copy."}]})"));
    const QString window = windowOf(alice);
    const auto screen = [&] { return command(alice, json{{"method", "screen"}}); };
    const auto setup = [&] { return talkDialog(alice).value("setup", json()); };
    openMeetingFromQuickCommand(alice, window);
    ASSERT_FALSE(HasFailure());

    // The set-up's two steps, each clicked where it stands.
    json shown;
    const auto step = [&](const std::string& counter) {
        return until([&] {
            shown = setup();
            return shown.is_object() && shown.value("step", std::string()) == counter && shown.contains("permission");
        });
    };
    ASSERT_TRUE(step("1 of 2")) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown["permission"].value("label", std::string()), "Enable microphone");
    EXPECT_EQ(shown["continue"].value("label", std::string()), "Continue");
    shown = grantedInSetUp(alice);
    ASSERT_FALSE(HasFailure());
    clickAt(rectOf(shown["continue"]["rect"]));
    ASSERT_TRUE(step("2 of 2")) << shown.dump();
    EXPECT_EQ(shown["continue"].value("label", std::string()), "Done");
    grabBoth(alice, "talk-setup-meeting-system-audio");
    shown = grantedInSetUp(alice);
    ASSERT_FALSE(HasFailure());
    clickAt(rectOf(shown["continue"]["rect"]));

    const auto talk = [&] { return talkDialog(alice); };
    const auto inState = [&](const std::string& state) { return talkInState(alice, state, &shown); };
    ASSERT_TRUE(inState("ListeningState")) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown.value("target", std::string()), "InboxTargetStub{}");
    EXPECT_FALSE(shown["main"].value("enabled", true)) << "no sound yet";
    std::optional<quillane::testing::TonePlayer> room, speakers;
    room.emplace(pulse_.serverAddress(), "room", 440.0, std::chrono::milliseconds(20));
    speakers.emplace(pulse_.serverAddress(), "speakers", 660.0, std::chrono::milliseconds(20));
    ASSERT_TRUE(talkMainEnabled(alice, &shown)) << shown.dump() << (room->playing() ? "" : room->error()) << (speakers->playing() ? "" : speakers->error());
    EXPECT_EQ(shown.value("waveform", std::string()), "WaveformState.talking");

    // The transcript over the meeting's list, the dialog above it.
    json transcript;
    ASSERT_TRUE(until([&] {
        const json now = screen();
        transcript = now.value("transcript", json());
        return transcript.is_object() && transcript.value("items", json::array()).size() >= 2;
    }, 40000)) << screen().dump() << alice.log().toStdString();
    const std::string route = screen().value("route", std::string());
    EXPECT_EQ(route.rfind("/lists/", 0), 0u) << route;
    EXPECT_NE(route.find("/transcripts/"), std::string::npos) << route;
    EXPECT_NE(transcript.value("metadata", std::string()).find("In progress"), std::string::npos) << transcript.dump();
    EXPECT_TRUE(transcript.value("dismiss", false));
    EXPECT_EQ(transcript["items"][0].value("speaker", std::string()), "Speaker 1");
    EXPECT_EQ(transcript["items"][0].value("text", std::string()), "Let's go through the launch plan.");
    EXPECT_EQ(transcript["items"][1].value("speaker", std::string()), "Speaker 2");
    EXPECT_TRUE(talk().is_object()) << "the dialog stays open over the transcript";
    grabBoth(alice, "talk-meeting-recording");

    // "Done": the rest is sent and the meeting ends with one end call.
    QThread::msleep(600);
    clickTalkMainButton(alice);
    ASSERT_TRUE(inState("RestartState")) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown["main"].value("label", std::string()), "Go again");
    const std::string meetingId = route.substr(route.rfind('/') + 1);
    int ends = 0;
    for (const json& r : server_.control("requests", json::object()).json().value("requests", json::array()))
        if (r.value("method", std::string()) == "PUT" && r.value("path", std::string()).find("/meetings/v1/") != std::string::npos) {
            ++ends;
            EXPECT_EQ(r.value("path", std::string()), "/zynpowers/meetings/v1/" + meetingId + "/end");
        }
    EXPECT_EQ(ends, 1);

    // What reached the stand-in: single-source batches of at most a second, offsets rising per
    // channel, both channels.
    const json connections = server_.control("meeting-log", json::object()).json().value("connections", json::array());
    ASSERT_EQ(connections.size(), 1u) << connections.dump().substr(0, 2000);
    EXPECT_EQ(connections[0].value("meeting", std::string()), meetingId);
    EXPECT_FALSE(connections[0].contains("problem")) << connections[0].dump().substr(0, 2000);
    std::map<std::string, long long> last;
    for (const json& batch : connections[0]["batches"]) {
        const json& fragments = batch["fragments"];
        ASSERT_FALSE(fragments.empty());
        long long bytes = 0;
        const std::string channel = fragments[0]["channel"].get<std::string>();
        for (const json& fragment : fragments) {
            EXPECT_EQ(fragment["channel"].get<std::string>(), channel) << batch.dump();
            const long long offset = fragment["offsetMicros"].get<long long>();
            if (last.count(channel)) {
                EXPECT_GT(offset, last[channel]) << batch.dump();
            }
            last[channel] = offset;
            bytes += fragment["bytes"].get<long long>();
        }
        EXPECT_LE(bytes, 32000) << batch.dump();
    }
    EXPECT_EQ(last.size(), 2u) << "both channels: " << connections[0].dump().substr(0, 2000);

    // The next recording, closed by the stand-in after its first batch.
    server_.control("meeting-script", {{"closeAfterBatches", 1}});
    clickTalkMainButton(alice);
    ASSERT_TRUE(inState("ErrorState(TalkStreaming)")) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown.value("snackbar", std::string()), "Error while recording");
    EXPECT_EQ(shown["main"].value("label", std::string()), "Try again");
    grabBoth(alice, "talk-meeting-error");
    room.reset();
    speakers.reset();
    closeTalk(alice, window);
    grabBoth(alice, "meeting-transcript");
}

// An ended meeting seen from its list: once "Done" has ended it and its transcript is dismissed,
// the meeting's list shows the meeting's card (the meeting followed from the helper's database
// over "MeetingsRepository"); the card opens the transcript again, read anew: no longer "In
// progress", with the utterance said.
TEST_F(InboxAcrossProcesses, AnEndedMeetingsListShowsItsCardWhichOpensTheTranscriptAgain) {
    hearTheSinks();
    Device& alice = aliceAtHerInbox();
    ASSERT_FALSE(HasFailure());
    ok(alice, {{"method", "setFeatureFlag"}, {"key", "meetingSummaries"}, {"value", true}});
    server_.control("meeting-script", json::parse(R"({"defaultTranscript": true, "utterances": [
        {"afterBatches": 1, "speakerId": 4, "startTime": 0, "endTime": 900, "transcript": "Agenda first."}]})"));
    const QString window = windowOf(alice);
    openMeetingFromQuickCommand(alice, window);
    ASSERT_FALSE(HasFailure());
    json shown;
    ASSERT_TRUE(talkInState(alice, "ListeningState", &shown)) << shown.dump() << alice.log().toStdString();
    // The dialog's content holds the keyboard for its main button: Return while "Done" waits
    // for sound does nothing.
    const auto keyboardInTheDialog = [&] {
        return until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "talkContent"}}).value("focused", false); }, 5000);
    };
    EXPECT_TRUE(keyboardInTheDialog()) << command(alice, {{"method", "focus"}}).dump();
    ASSERT_FALSE(talkDialog(alice)["main"].value("enabled", true)) << "no sound yet";
    keys(window, "Return");
    EXPECT_FALSE(talkInState(alice, "RestartState", &shown, 1500)) << shown.dump();
    EXPECT_EQ(shown.value("state", std::string()), "ListeningState") << shown.dump();
    std::optional<quillane::testing::TonePlayer> room;
    room.emplace(pulse_.serverAddress(), "room", 440.0, std::chrono::milliseconds(20));
    const auto transcriptOnScreen = [&](const std::function<bool(const json&)>& holds, int timeoutMs = 30000) {
        json transcript;
        const bool reached = until([&] {
            transcript = screen(alice).value("transcript", json());
            return transcript.is_object() && holds(transcript);
        }, timeoutMs);
        EXPECT_TRUE(reached) << transcript.dump() << screen(alice).value("route", json()).dump();
        return transcript;
    };
    const auto says = [](const json& transcript) {
        const json items = transcript.value("items", json::array());
        return !items.empty() && items[0].value("text", std::string()) == "Agenda first.";
    };
    // The transcript opens over the new list with the utterance, the keyboard still in the dialog
    // above it; Return on "Done" ends the meeting.
    transcriptOnScreen(says, 40000);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(talkMainEnabled(alice, &shown)) << shown.dump();
    EXPECT_TRUE(keyboardInTheDialog()) << command(alice, {{"method", "focus"}}).dump();
    keys(window, "Return");
    ASSERT_TRUE(talkInState(alice, "RestartState", &shown)) << shown.dump() << alice.log().toStdString();
    EXPECT_TRUE(keyboardInTheDialog()) << command(alice, {{"method", "focus"}}).dump();
    room.reset();
    const std::string route = screen(alice).value("route", std::string());
    const auto transcripts = route.find("/transcripts/");
    ASSERT_TRUE(route.rfind("/lists/", 0) == 0 && transcripts != std::string::npos) << route;
    const std::string list = route.substr(7, transcripts - 7);
    ASSERT_TRUE(closeTalk(alice, window));

    // Dismissed, the transcript leaves the list's page, whose card stands for the meeting. The
    // transcript reads the meeting once, as it opens: the card is clicked once it shows the length
    // of the meeting, whose end has then reached the helper's database. The dismiss button is
    // clicked once it is at rest: as the dialog closes, the transcript's page may still be sliding
    // into place, and a click at an earlier reading lands on the toolbar beside it.
    const json dismiss = restingControl(alice, "meetingTranscriptDismiss");
    ASSERT_TRUE(dismiss.value("shown", false)) << dismiss.dump();
    click(dismiss);
    json card;
    ASSERT_TRUE(until([&] {
        card = ok(alice, {{"method", "controlRect"}, {"name", "documentMeetingCard"}});
        return card.value("shown", false) && card.value("text", std::string()).find(" min") != std::string::npos &&
               screen(alice).value("route", std::string()) == "/lists/" + list;
    })) << card.dump() << screen(alice).value("route", json()).dump() << "\nthe dismiss clicked at " << dismiss.dump()
        << inputTrace(alice) << alice.log().toStdString();
    grabBoth(alice, "meeting-card");
    // The grabs' theme changes made the page's views again: the card is clicked once it shows anew.
    ASSERT_TRUE(until([&] {
        card = ok(alice, {{"method", "controlRect"}, {"name", "documentMeetingCard"}});
        return card.value("shown", false);
    })) << card.dump();
    click(card);
    const json again = transcriptOnScreen([&](const json& t) {
        return says(t) && t.value("metadata", std::string()).find("In progress") == std::string::npos;
    });
    EXPECT_NE(again.value("metadata", std::string()).find("minute"), std::string::npos) << again.dump();
    EXPECT_EQ(screen(alice).value("route", std::string()), route) << "the same meeting's transcript";

    // The utterance's text is selectable: a drag over its first word selects it and puts the
    // keyboard in the text, Ctrl+C copies it to the desktop clipboard.
    const auto utterance = [&] {
        const json items = screen(alice).value("transcript", json()).value("items", json::array());
        return items.empty() ? json::object() : items[0];
    };
    const auto keyboardInTheText = [&] {
        return until([&] {
            return command(alice, {{"method", "focus"}}).value("name", std::string()) == "meetingTranscriptTimelineItem" &&
                   utterance().value("focused", false);
        }, 5000);
    };
    const auto clipboardHolds = [&](const QString& text) {
        QString clipboard;
        const bool held = until([&] {
            clipboard.clear();
            runOnDisplay(xvfb_.display(), "xclip", {"-o", "-selection", "clipboard"}, &clipboard);
            return clipboard == text;
        }, 5000);
        EXPECT_TRUE(held) << clipboard.toStdString() << " instead of " << text.toStdString();
    };
    json spoken;
    ASSERT_TRUE(until([&] {
        spoken = utterance();
        return spoken.value("firstWord", json::object()).value("width", 0) > 0 && shellStill(alice);
    })) << spoken.dump();
    const QRect word = rectOf(spoken["firstWord"]);
    const QString middle = QString::number(word.center().y());
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(word.left() + 1), middle});
    xdotool(xvfb_.display(), {"mousedown", "1"});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(word.left() + word.width() / 2), middle});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(word.right() + 1), middle});
    xdotool(xvfb_.display(), {"mouseup", "1"});
    EXPECT_TRUE(until([&] { return utterance().value("selected", std::string()) == "Agenda"; }, 5000)) << utterance().dump();
    EXPECT_TRUE(keyboardInTheText()) << command(alice, {{"method", "focus"}}).dump();
    keys(window, "ctrl+c");
    clipboardHolds(QStringLiteral("Agenda"));
    EXPECT_TRUE(keyboardInTheText()) << command(alice, {{"method", "focus"}}).dump();

    // A right-click on the text opens its menu with "Copy" and "Select All"; "Select All" chosen
    // by a click selects the whole text, which Ctrl+C copies.
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(word.center().x()), middle, "click", "3"});
    json menus;
    ASSERT_TRUE(until([&] {
        menus = screen(alice).value("menus", json::array());
        return menus.size() == 1;
    }, 5000)) << menus.dump();
    std::map<std::string, json> entries;
    for (const json& item : menus[0].value("items", json::array()))
        if (item.value("kind", std::string()) == "action") entries[item.value("title", std::string())] = item;
    ASSERT_TRUE(entries.count("Copy") && entries.count("Select All")) << menus.dump();
    EXPECT_TRUE(entries["Copy"].value("enabled", false)) << menus.dump();
    // The platform's menu gives its entries in the window's coordinates.
    QPoint windowAt;
    for (const QString& line : xdotool(xvfb_.display(), {"getwindowgeometry", "--shell", window}).split('\n')) {
        if (line.startsWith("X=")) windowAt.setX(line.section('=', 1).toInt());
        if (line.startsWith("Y=")) windowAt.setY(line.section('=', 1).toInt());
    }
    const QRect selectAll = rectOf(entries["Select All"]["rect"]).translated(windowAt);
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(selectAll.center().x()), QString::number(selectAll.center().y())});
    xdotool(xvfb_.display(), {"click", "1"});
    EXPECT_TRUE(until([&] { return screen(alice).value("menus", json::array()).empty(); }, 5000)) << screen(alice).value("menus", json()).dump();
    EXPECT_TRUE(until([&] { return utterance().value("selected", std::string()) == "Agenda first."; }, 5000)) << utterance().dump();
    EXPECT_TRUE(keyboardInTheText()) << command(alice, {{"method", "focus"}}).dump();
    keys(window, "ctrl+c");
    clipboardHolds(QStringLiteral("Agenda first."));
    EXPECT_TRUE(keyboardInTheText()) << command(alice, {{"method", "focus"}}).dump();
}

// The dictation's failures in the running window: the stand-in's Error while recording shows its
// text with "Try again", which leads to "Go again" and a new recording; a refused upgrade shows
// "Error while connecting".
TEST_F(InboxAcrossProcesses, TheDictationsFailuresShowTheirTextAndTheWayBack) {
    hearTheSinks();
    Device& alice = aliceAtHerInbox();
    ASSERT_FALSE(HasFailure());
    const QString window = windowOf(alice);
    json shown;
    const auto inState = [&](const std::string& state) { return talkInState(alice, state, &shown); };
    scriptTalk(json::parse(R"({"steps": [{"when": "audioBytes", "value": 4096, "send": [{"message": {"error": {"message": "Quota exceeded"}}}]}]})"));
    openTalk(alice, window);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(inState("ErrorState(CustomError(Quota exceeded))")) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown.value("snackbar", std::string()), "Quota exceeded");
    EXPECT_EQ(shown["main"].value("label", std::string()), "Try again");
    EXPECT_EQ(shown.value("waveform", std::string()), "WaveformState.sad");
    grabBoth(alice, "talk-dialog-error");
    clickTalkMainButton(alice);
    ASSERT_TRUE(inState("RestartState")) << shown.dump();
    EXPECT_EQ(shown["main"].value("label", std::string()), "Go again");
    clickTalkMainButton(alice);
    EXPECT_TRUE(inState("ListeningState")) << shown.dump();
    ASSERT_TRUE(closeTalk(alice, window));

    // Dismissed once, the tutorial never shows again: the dialog goes straight to the dictation.
    scriptTalk({{"refuse", true}});
    keys(window, "ctrl+t");
    ASSERT_TRUE(inState("ErrorState(TalkConnecting)")) << shown.dump() << alice.log().toStdString();
    EXPECT_EQ(shown.value("snackbar", std::string()), "Error while connecting");
    closeTalk(alice, window);
}

TEST_F(InboxAcrossProcesses, ATaskTypedWithItsDueIsCreatedShownElsewhereAndCompletedByItsCheckbox) {
    hearTheSinks();
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json idle = listWhere(a, [](const json& l) { return l.contains("newTask") && l["rows"].empty(); });
    ASSERT_FALSE(idle.is_null());
    EXPECT_FALSE(idle["newTask"].value("editing", true));
    EXPECT_TRUE(idle.value("empty", false));
    grabBoth(a, "inbox-empty");

    // The top row takes the title; the first Enter takes the offered due, the second creates.
    clickAt(rectOf(idle["newTask"]["rect"]));
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("editing", false); }).is_null());
    type("buy milk tomorrow 5pm");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("title", std::string()) == "buy milk tomorrow 5pm"; }).is_null());
    QThread::msleep(400);
    key("Return");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("title", std::string()).find("5pm") == std::string::npos; })
                     .is_null());
    key("Return");
    const json created = listWhere(a, [](const json& l) { return rowTitled(l, "buy milk").has_value(); });
    ASSERT_FALSE(created.is_null());
    const json row = *rowTitled(created, "buy milk");
    EXPECT_EQ(row.value("due", std::string()), "Tomorrow, 17:00");
    EXPECT_FALSE(row.value("checked", true));
    EXPECT_EQ(created["newTask"].value("title", std::string("?")), "") << "a new, empty top row";
    const std::string taskId = row["id"].get<std::string>();
    grabBoth(a, "inbox-one-task");

    // The stand-in holds the creation: the title, tomorrow 17:00 Berlin time in UTC, a reminder at
    // the due, made on the Inbox.
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime due(QDateTime::currentDateTime().toTimeZone(berlin).date().addDays(1), QTime(17, 0), berlin);
    json taskCreated;
    json seen = json::array();
    ASSERT_TRUE(until([&] {
        seen = json::array();
        for (const json& payload : taskEvents()) {
            seen.push_back(payload);
            if (payload.is_object() && payload.value("uuid", std::string()) == taskId && payload.contains("taskCreated"))
                taskCreated = payload["taskCreated"];
        }
        return taskCreated.is_object();
    })) << seen.dump();
    EXPECT_EQ(taskCreated.value("title", std::string()), "buy milk") << taskCreated.dump();
    EXPECT_NE(taskCreated.dump().find(due.toUTC().toString(Qt::ISODate).left(16).toStdString()), std::string::npos) << taskCreated.dump();
    EXPECT_NE(taskCreated.dump().find("inbox"), std::string::npos) << taskCreated.dump();
    EXPECT_TRUE(until([&] { return pushes("boxes").size() >= 1; })) << "the task went into the inbox box";

    // Alice's second device shows it.
    Device& b = otherDeviceOfAlice("B");
    fitWindow(b);
    ASSERT_FALSE(listWhere(b, [](const json& l) { return rowTitled(l, "buy milk").has_value(); }, 10000).is_null());
    grabBoth(b, "inbox-device-b");

    // The checkbox completes it: checked and struck through at once, then out of both Inboxes.
    raise(a);
    // The first completion plays the second file of the completion sounds, whole: from its first
    // millisecond to where it has faded below a tenth of its peak, as long as the file itself.
    const std::vector<qint16> heard = recordWhile([&] { clickAt(rectOf(row["checkbox"])); }, 2500);
    EXPECT_EQ(ok(a, {{"method", "focus"}}).value("focus", json()), "quillane::TaskListView") << "the click put the keyboard in the list";
    const std::vector<qint16> asset = assetSamples(a, "dir1-checkbox-on-02.wav");
    ASSERT_GT(asset.size(), 4000u) << "the window wrote its completion sounds";
    const int peak = loudestOf(asset);
    EXPECT_GT(loudestOf(heard), peak * 8 / 10) << "the completion sound reaches the speakers";
    const double assetMs = msLouderThan(asset, peak / 10, 44100);
    EXPECT_GE(msLouderThan(heard, peak / 10, 16000), assetMs - 8) << "the sound is heard from its start to its end, " << assetMs << " ms";
    const json checked = listWhere(a, [](const json& l) {
        const auto r = rowTitled(l, "buy milk");
        return !r || r->value("checked", false);
    }, 5000);
    ASSERT_FALSE(checked.is_null());
    if (const auto r = rowTitled(checked, "buy milk")) {
        EXPECT_TRUE(r->value("struck", false));
    }
    ASSERT_FALSE(listWhere(a, [](const json& l) { return !rowTitled(l, "buy milk").has_value(); }).is_null());
    ASSERT_FALSE(listWhere(b, [](const json& l) { return !rowTitled(l, "buy milk").has_value(); }, 5000).is_null());
    int completions = 0;
    EXPECT_TRUE(until([&] {
        completions = 0;
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == taskId && payload.contains("taskCompleted")) ++completions;
        return completions >= 1;
    }));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT completed_at IS NOT NULL FROM tasks WHERE id = ?"),
                             QString::fromStdString(taskId)) == json(1);
    }));
    // The window's new-task key opens the top row again.
    key("Escape");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return !l["newTask"].value("editing", true); }, 5000).is_null());
    key("alt+n");
    EXPECT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("editing", false); }, 5000).is_null());
    grabBoth(a, "inbox-after");
    grabBoth(b, "inbox-device-b-after");

    // Three tasks typed one after another into the open top row each show at once at the top,
    // in both windows, newest first; one completed in the middle leaves both windows' rows in
    // order.
    const auto titles = [](const json& l) {
        std::vector<std::string> shown;
        for (const json& r : l.value("rows", json::array())) shown.push_back(r.value("title", std::string()));
        return shown;
    };
    std::vector<std::string> newestFirst;
    for (const std::string title : {"first of three", "second of three", "third of three"}) {
        type(QString::fromStdString(title));
        ASSERT_FALSE(listWhere(a, [&](const json& l) { return l["newTask"].value("title", std::string()) == title; }).is_null());
        key("Return");
        newestFirst.insert(newestFirst.begin(), title);
        const json shown = listWhere(a, [&](const json& l) { return titles(l) == newestFirst; }, 5000);
        ASSERT_FALSE(shown.is_null()) << title;
        EXPECT_TRUE(shown["newTask"].value("editing", false)) << "the top row keeps the keyboard for the next task";
    }
    // Asked once to wait for a title, the other window answers when that row stands there.
    EXPECT_EQ(titles(ok(b, {{"method", "taskList"}, {"titled", "third of three"}, {"waitMs", 20000}})), std::vector<std::string>{"third of three"});
    // A title that never shows: the answer when the time is up, without its row.
    EXPECT_EQ(titles(ok(b, {{"method", "taskList"}, {"titled", "never typed"}, {"waitMs", 200}})), std::vector<std::string>{});
    EXPECT_FALSE(listWhere(b, [&](const json& l) { return titles(l) == newestFirst; }, 10000).is_null());
    // Asked for one title, the probe reports that row alone.
    EXPECT_EQ(titles(ok(b, {{"method", "taskList"}, {"titled", "second of three"}})), std::vector<std::string>{"second of three"});
    key("Escape");
    const json rested = listWhere(a, [&](const json& l) { return titles(l) == newestFirst && !l["newTask"].value("editing", true); }, 5000);
    ASSERT_FALSE(rested.is_null());
    clickAt(rectOf((*rowTitled(rested, "second of three"))["checkbox"]));
    EXPECT_EQ(ok(a, {{"method", "focus"}}).value("focus", json()), "quillane::TaskListView");
    const std::vector<std::string> left{"third of three", "first of three"};
    EXPECT_FALSE(listWhere(a, [&](const json& l) { return titles(l) == left; }, 5000).is_null());
    EXPECT_FALSE(listWhere(b, [&](const json& l) { return titles(l) == left; }, 10000).is_null());
}

// A row's keys open its metadata popovers in the running window: Alt+D's "Tomorrow" gives the
// task its due, Alt+L's typed label becomes one; both reach the stand-in. A blank title before
// it creates nothing.
TEST_F(InboxAcrossProcesses, ARowsKeysOpenItsPopoversWhoseChoicesReachTheStandIn) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json idle = listWhere(a, [](const json& l) { return l.contains("newTask") && l["rows"].empty(); });
    ASSERT_FALSE(idle.is_null());
    // A title of blanks creates nothing: the one creation the stand-in gets is the next one.
    clickAt(rectOf(idle["newTask"]["rect"]));
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("editing", false); }).is_null());
    type("   ");
    key("Return");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return !l["newTask"].value("editing", true); }, 5000).is_null());
    const json created = createInTopRow(a, idle, "water plants");
    ASSERT_FALSE(created.is_null());
    const json row = *rowTitled(created, "water plants");
    const std::string taskId = row["id"].get<std::string>();
    int creations = 0;
    EXPECT_TRUE(until([&] {
        creations = 0;
        for (const json& payload : taskEvents())
            if (payload.contains("taskCreated")) ++creations;
        return creations >= 1;
    }));
    EXPECT_EQ(creations, 1) << "the blank title made no task";
    EXPECT_EQ(created["rows"].size(), 1u);

    // The row's keys, each followed by where the keyboard is: Escape in the title leaves it and
    // keeps the row selected, a second Escape deselects it; Ctrl+D completes and reopens the
    // task; Ctrl+Shift+I does nothing in the Inbox.
    const std::string rowName = "taskRow:" + taskId;
    const auto keyboardIn = [&] { return ok(a, {{"method", "focus"}}).value("path", json::array()); };
    const auto onRow = [&] {
        const json path = keyboardIn();
        return std::find(path.begin(), path.end(), json(rowName)) != path.end();
    };
    const auto rowIs = [&](const std::function<bool(const json&)>& holds) {
        return !listWhere(a, [&](const json& l) {
                    const auto r = rowTitled(l, "water plants");
                    return r && holds(*r);
                }, 5000).is_null();
    };
    ASSERT_TRUE(editTitleOf(a, "water plants"));
    key("Escape");
    EXPECT_TRUE(rowIs([](const json& r) { return !r.value("editing", true); })) << "Escape leaves the title";
    EXPECT_TRUE(until([&] { return onRow(); }, 5000)) << "the row keeps the keyboard: " << keyboardIn().dump();
    key("ctrl+d");
    EXPECT_TRUE(rowIs([](const json& r) { return r.value("checked", false); })) << "Ctrl+D completes it";
    EXPECT_TRUE(onRow()) << keyboardIn().dump();
    key("ctrl+d");
    EXPECT_TRUE(rowIs([](const json& r) { return !r.value("checked", true); })) << "Ctrl+D again reopens it";
    key("ctrl+shift+i");
    QThread::msleep(300);
    for (const json& message : command(a, json{{"method", "snackbars"}}).value("messages", json::array()))
        EXPECT_NE(message, "Added to Inbox") << "the Inbox's own task is not added again";
    EXPECT_TRUE(onRow()) << keyboardIn().dump();
    key("Escape");
    EXPECT_TRUE(until([&] { return !onRow(); }, 5000)) << "a second Escape deselects the row: " << keyboardIn().dump();
    EXPECT_TRUE(ok(a, {{"method", "focus"}}).value("focus", json()).is_string()) << "the keyboard stays in the window";

    // A click beside the checkbox gives the row the keyboard; Alt+D opens the due-date popover.
    // It aims at the first line, read afresh: the row moves up while the top row closes after
    // Escape, and once it has a due its second line holds the due's chip, whose click opens the
    // due-date popover.
    const auto clickBesideCheckbox = [&] {
        const json now = listWhere(a, [](const json& l) { return rowTitled(l, "water plants").has_value(); });
        ASSERT_FALSE(now.is_null());
        const QRect checkbox = rectOf((*rowTitled(now, "water plants"))["checkbox"]);
        clickAt(QRect(checkbox.right() + 40, checkbox.top(), 20, checkbox.height()));
    };
    clickBesideCheckbox();
    ASSERT_FALSE(HasFailure());
    // The selected row's empty assignee button: resting on it shows "Assign task" above it.
    json assignee;
    ASSERT_TRUE(until([&] {
        assignee = ok(a, {{"method", "controlRect"}, {"name", "taskRowAssignee"}});
        return assignee.value("shown", false);
    }, 5000)) << assignee.dump();
    const QPoint onAssignee = rectOf(assignee).center();
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(onAssignee.x() - 2), QString::number(onAssignee.y())});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(onAssignee.x()), QString::number(onAssignee.y())});
    grabBoth(a, "inbox-assignee-tooltip");
    clickBesideCheckbox();
    ASSERT_FALSE(HasFailure());
    key("alt+d");
    const json withPopover = listWhere(a, [](const json& l) { return l.contains("popover") && l["popover"]["name"] == "dueDateSelectionPopover"; }, 5000);
    ASSERT_FALSE(withPopover.is_null());
    ASSERT_TRUE(withPopover["popover"]["rows"].contains("dueDate.tomorrow")) << withPopover.dump();
    grabBoth(a, "inbox-due-date-popover");
    // By keys: the first choice holds the keyboard, Down moves it to "Tomorrow", Return takes it.
    const auto focusName = [&] { return command(a, json{{"method", "focus"}}).value("name", std::string()); };
    std::string choice;
    ASSERT_TRUE(until([&] { return (choice = focusName()) == "dueDate.today"; }, 5000)) << choice;
    key("Down");
    EXPECT_TRUE(until([&] { return (choice = focusName()) == "dueDate.tomorrow"; }, 5000)) << choice << inputTrace(a);
    key("Return");
    ASSERT_FALSE(listWhere(a, [](const json& l) {
                     const auto r = rowTitled(l, "water plants");
                     return !l.contains("popover") && r && r->value("due", std::string()) == "Tomorrow";
                 }, 5000).is_null());
    const QTimeZone berlin("Europe/Berlin");
    const std::string tomorrow = QDateTime::currentDateTime().toTimeZone(berlin).date().addDays(1).toString(Qt::ISODate).toStdString();
    json dueChanged;
    EXPECT_TRUE(until([&] {
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == taskId && payload.contains("taskDueDateChanged")) dueChanged = payload["taskDueDateChanged"];
        return dueChanged.is_object();
    }));
    EXPECT_NE(dueChanged.dump().find(tomorrow), std::string::npos) << dueChanged.dump();

    // Its time by keys: Down to "Time", Return opens the time field with the keyboard in it, "7p"
    // and Return set 19:00 and bring the date view back with the keyboard on its first choice;
    // Escape then closes the popover and gives the keyboard back to the row.
    clickBesideCheckbox();
    ASSERT_FALSE(HasFailure());
    key("alt+d");
    ASSERT_TRUE(until([&] { return (choice = focusName()) == "dueDate.today"; }, 5000)) << choice;
    for (const char* row : {"dueDate.tomorrow", "dueDate.nextWeek", "dueDate.time"}) {
        key("Down");
        ASSERT_TRUE(until([&] { return (choice = focusName()) == row; }, 5000)) << row << ": " << choice << inputTrace(a);
    }
    key("Return");
    const auto keyboardPath = [&] { return command(a, json{{"method", "focus"}}).value("path", json::array()); };
    ASSERT_TRUE(until([&] { return keyboardPath().dump().find("dueTime.field") != std::string::npos; }, 5000)) << keyboardPath().dump();
    type("7p");
    key("Return");
    EXPECT_TRUE(until([&] { return (choice = focusName()) == "dueDate.today"; }, 5000)) << "the date view has the keyboard: " << keyboardPath().dump();
    key("Escape");
    EXPECT_FALSE(listWhere(a, [](const json& l) {
                     const auto r = rowTitled(l, "water plants");
                     return !l.contains("popover") && r && r->value("due", std::string()) == "Tomorrow, 19:00";
                 }, 5000).is_null());
    EXPECT_NE(keyboardPath().dump().find("taskTitle"), std::string::npos) << "the row's title has the keyboard again: " << keyboardPath().dump();

    // Alt+L: a typed label and Enter.
    clickBesideCheckbox();
    ASSERT_FALSE(HasFailure());
    key("alt+l");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l.contains("popover") && l["popover"]["name"] == "labelsSelectionPopover"; }, 5000)
                     .is_null());
    type("errand");
    QThread::msleep(300);
    grabBoth(a, "inbox-labels-popover");
    key("Return");
    const json labelled = listWhere(a, [](const json& l) {
        const auto r = rowTitled(l, "water plants");
        return !l.contains("popover") && r && r->value("labels", json::array()) == json::array({"errand"});
    }, 5000);
    ASSERT_FALSE(labelled.is_null());
    grabBoth(a, "inbox-row-chips");
    json labelAdded;
    EXPECT_TRUE(until([&] {
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == taskId && payload.contains("taskLabelAdded")) labelAdded = payload["taskLabelAdded"];
        return labelAdded.is_object();
    }));
    EXPECT_NE(labelAdded.dump().find("errand"), std::string::npos) << labelAdded.dump();

    // "#" in the new task's title finds the label; Enter takes it out of the title, and the task
    // created next carries it.
    key("Escape");
    clickAt(rectOf(idle["newTask"]["rect"]));
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("editing", false); }, 5000).is_null());
    type("buy milk #err");
    const json searching = listWhere(a, [](const json& l) { return l.contains("tokenPopup") && l["tokenPopup"]["rows"].contains("errand"); }, 10000);
    ASSERT_FALSE(searching.is_null());
    grabBoth(a, "inbox-title-label-search");
    // The token's own keys: Escape ends the search and keeps the text, and the row goes on being
    // edited; Right at the text's end ends it too. A "#" typed again searches again.
    const auto editingWithoutSearch = [&](const char* title) {
        return listWhere(a, [&](const json& l) {
                   return !l.contains("tokenPopup") && l["newTask"].value("editing", false) && l["newTask"].value("title", std::string()) == title;
               }, 5000);
    };
    const auto searchingAgain = [&] {
        for (int i = 0; i < 4; ++i) key("BackSpace");
        if (listWhere(a, [](const json& l) { return l["newTask"].value("title", std::string()) == "buy milk "; }, 5000).is_null()) return json();
        type("#err");
        return listWhere(a, [](const json& l) { return l.contains("tokenPopup") && l["tokenPopup"]["rows"].contains("errand"); }, 10000);
    };
    key("Escape");
    EXPECT_FALSE(editingWithoutSearch("buy milk #err").is_null()) << command(a, {{"method", "taskList"}}).dump();
    EXPECT_TRUE(until([&] { return ok(a, {{"method", "focus"}}).value("path", json::array()).dump().find("newTask") != std::string::npos; }, 5000))
        << "the keyboard stays in the new task: " << ok(a, {{"method", "focus"}}).dump();
    ASSERT_FALSE(searchingAgain().is_null()) << command(a, {{"method", "taskList"}}).dump();
    key("Right");
    EXPECT_FALSE(editingWithoutSearch("buy milk #err").is_null()) << command(a, {{"method", "taskList"}}).dump();
    ASSERT_FALSE(searchingAgain().is_null()) << command(a, {{"method", "taskList"}}).dump();
    key("Return");
    ASSERT_FALSE(listWhere(a, [](const json& l) {
                     return !l.contains("tokenPopup") && QString::fromStdString(l["newTask"].value("title", std::string())).trimmed() == "buy milk";
                 }, 5000).is_null());
    key("Return");
    const json milk = listWhere(a, [](const json& l) {
        const auto r = rowTitled(l, "buy milk");
        return r && r->value("labels", json::array()) == json::array({"errand"});
    }, 10000);
    ASSERT_FALSE(milk.is_null());

    // The same popup by the pointer: a term no label has offers "New label: <term>" beside the
    // found ones; a click on a found label takes it as Enter does, and the keyboard stays in the
    // title being typed, whose next Return files the task with that label.
    const auto inNewTitle = [&] { return keyboardPath().dump().find("newTaskTitle") != std::string::npos; };
    ASSERT_TRUE(until([&] { return inNewTitle(); }, 5000)) << keyboardPath().dump();
    type("feed cat #e");
    json offered;
    ASSERT_FALSE((offered = listWhere(a, [](const json& l) {
                      return l.contains("tokenPopup") && l["tokenPopup"]["rows"].contains("errand") &&
                             l["tokenPopup"]["rows"].contains("New label: e");
                  }, 10000)).is_null())
        << listWhere(a, [](const json& l) { return l.contains("tokenPopup"); }, 2000).dump();
    EXPECT_TRUE(inNewTitle()) << "the title keeps the keyboard while the popup shows: " << keyboardPath().dump();
    clickAt(rectOf(offered["tokenPopup"]["rows"]["errand"]));
    ASSERT_FALSE(listWhere(a, [](const json& l) {
                     return !l.contains("tokenPopup") && QString::fromStdString(l["newTask"].value("title", std::string())).trimmed() == "feed cat";
                 }, 5000).is_null())
        << inputTrace(a);
    EXPECT_TRUE(until([&] { return inNewTitle(); }, 5000)) << "the click leaves the keyboard in the title: " << keyboardPath().dump();
    key("Return");
    EXPECT_FALSE(listWhere(a, [](const json& l) {
                     const auto r = rowTitled(l, "feed cat");
                     return r && r->value("labels", json::array()) == json::array({"errand"});
                 }, 10000).is_null());

    // Ctrl+Shift+M on the row: the list picker; a list chosen there takes the task out of the
    // Inbox, "Moved to: <emoji> <list>" says where it went, and its "Open list" opens the list in
    // the Inbox's place.
    key("Escape");
    const std::string trip = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", trip}, {"title", "Trip"}});
    ok(a, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    ASSERT_TRUE(editTitleOf(a, "buy milk"));
    key("ctrl+shift+m");
    json picker;
    ASSERT_TRUE(until([&] {
        picker = ok(a, {{"method", "controlRect"}, {"name", "documentSelectionPopover"}});
        return picker.value("shown", false) && picker.value("tiles", json::object()).contains("Trip") && picker.value("focused", false);
    })) << picker.dump();
    grabBoth(a, "inbox-move-to-list");
    clickAt(rectOf(picker["tiles"]["Trip"]));
    std::string said;
    EXPECT_TRUE(until([&] {
        for (const json& message : command(a, json{{"method", "snackbars"}}).value("messages", json::array()))
            if (message.is_string() && message.get<std::string>().rfind("Moved to: ", 0) == 0) said = message.get<std::string>();
        return !said.empty();
    })) << command(a, json{{"method", "snackbars"}}).dump();
    EXPECT_EQ(QString::fromStdString(said).section(' ', 3), "Trip") << said;
    EXPECT_EQ(QString::fromStdString(said).split(' ').size(), 4) << "the list's emoji, a blank and its title: " << said;
    EXPECT_FALSE(listWhere(a, [](const json& l) { return !rowTitled(l, "buy milk").has_value(); }, 10000).is_null());
    // The row that went held the keyboard: it stays in the list, not on the snackbar's button (a
    // Space there would open the list) nor, once the snackbar went, on the sidebar's.
    json keyboard;
    EXPECT_TRUE(until([&] {
        keyboard = ok(a, {{"method", "focus"}});
        return keyboard.value("name", std::string()) == "taskList";
    }, 5000)) << "the keyboard stays in the list: " << keyboard.dump();
    grabBoth(a, "inbox-moved-to-list");
    const int entries = command(a, json{{"method", "screen"}}).value("historyEntries", -1);
    // The button read once the snackbar has slid in: read while it slides, the click lands where
    // the button was, left of where it came to rest.
    json open;
    ASSERT_TRUE(until([&] {
        if (!shellStill(a) || command(a, {{"method", "shell"}})["shell"].value("snackbarsMoving", true)) return false;
        return (open = ok(a, {{"method", "controlRect"}, {"name", "snackbarAction:Open list"}})).value("shown", false);
    })) << open.dump();
    // Beside the sidebar, not over its "Create new".
    const json shell = command(a, {{"method", "shell"}})["shell"];
    EXPECT_GT(rectOf(open).left(), rectOf(shell.value("sidebar", json())).right()) << shell.dump();
    clickAt(rectOf(open));
    EXPECT_TRUE(until([&] { return command(a, json{{"method", "screen"}}).value("route", std::string()) == "/lists/" + trip; }))
        << command(a, json{{"method", "screen"}}).dump() << inputTrace(a);
    EXPECT_EQ(command(a, json{{"method", "screen"}}).value("historyEntries", -1), entries) << "the list replaces the Inbox";
}

// A row's title edited in place: Enter on the selected row opens it, and what is typed there
// 300 ms before the helper is killed (within the quiet second the window waits before sending)
// still reaches the stand-in once the window's calls reach the helper it starts again.
TEST_F(InboxAcrossProcesses, ARenameTypedJustBeforeTheHelperIsKilledReachesTheStandIn) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json created = createInEmptyInbox(a, "water plants");
    ASSERT_FALSE(created.is_null());
    const json row = *rowTitled(created, "water plants");
    const std::string taskId = row["id"].get<std::string>();
    ASSERT_TRUE(until([&] {
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == taskId && payload.contains("taskCreated")) return true;
        return false;
    }));

    // A click on the title's first word opens the title there; End takes the caret to its end.
    const QRect rowRect = rectOf(row["rect"]);
    clickAt(QRect(rowRect.left() + 55, rowRect.top() + 10, 10, 20));
    key("End");
    ASSERT_FALSE(listWhere(a, [](const json& l) {
                     const auto r = rowTitled(l, "water plants");
                     return r && r->value("editing", false);
                 }, 5000).is_null());
    type(" and ferns");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return rowTitled(l, "water plants and ferns").has_value(); }, 5000).is_null());
    grabBoth(a, "inbox-row-title-editing");
    QThread::msleep(300);
    const pid_t helper = a.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    EXPECT_TRUE(until([&] { const pid_t now = a.helperPid(); return now != 0 && now != helper; }, 30000));
    json titleChanged;
    EXPECT_TRUE(until([&] {
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == taskId && payload.contains("taskTitleChanged")) titleChanged = payload["taskTitleChanged"];
        return titleChanged.is_object();
    }, 60000)) << a.log().toStdString();
    EXPECT_NE(titleChanged.dump().find("water plants and ferns"), std::string::npos) << titleChanged.dump();
    // Enter leaves the title; the row keeps its new name.
    key("Return");
    EXPECT_FALSE(listWhere(a, [](const json& l) {
                     const auto r = rowTitled(l, "water plants and ferns");
                     return r && !r->value("editing", true);
                 }, 5000).is_null());
}

// Rows dragged in the running window: the lower task let go above the upper one moves there, the
// line showing where before the button comes up; the inbox box's new order reaches the stand-in.
TEST_F(InboxAcrossProcesses, ARowDraggedAboveAnotherMovesThereInTheInbox) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json idle = listWhere(a, [](const json& l) { return l.contains("newTask") && l["rows"].empty(); });
    ASSERT_FALSE(idle.is_null());
    ASSERT_FALSE(createInTopRow(a, idle, "first").is_null());
    const json both = createInTopRow(a, idle, "second");
    ASSERT_FALSE(both.is_null());
    const auto pointAt = [&](int px, int py) { xdotool(xvfb_.display(), {"mousemove", QString::number(px), QString::number(py)}); };
    const auto keyboardInTheList = [&] {
        return until([&] { return ok(a, {{"method", "focus"}}).value("path", json::array()).dump().find("\"taskList\"") != std::string::npos; }, 5000);
    };
    {
        // Pressed beside the upper row's title and pulled at once to just below the lower row:
        // the press selects the row, which opens its second line and pushes the lower row down
        // under the pointer. The line shows at the lower row's new bottom edge, and the drop
        // lands where it shows. (The drag holds back a move that comes before the window has
        // answered the one before, and the button may come up where the window never saw the
        // pointer: the pointer stirs by a pixel at the end until the list has seen it there.)
        const json fresh = listWhere(a, [](const json& l) { return l["rows"].size() == 2 && !l["newTask"].value("editing", true); });
        ASSERT_FALSE(fresh.is_null());
        const QRect pressed = rectOf(fresh["rows"][0]["rect"]);
        const QRect below = rectOf(fresh["rows"][1]["rect"]);
        const int x = pressed.right() - 240;
        const auto before = pushes("boxes");
        pointAt(x, pressed.center().y());
        xdotool(xvfb_.display(), {"mousedown", "1"});
        for (int y = pressed.center().y() + 12; y < below.bottom() + 8; y += 12) pointAt(x, y);
        json settled;
        EXPECT_TRUE(until([&] {
            pointAt(x, below.bottom() + 9);
            pointAt(x, below.bottom() + 8);
            settled = command(a, json{{"method", "taskList"}});
            if (!settled.contains("dropLine") || settled["rows"].size() != 2 || settled.value("dragAt", json::object()).value("y", 0) != below.bottom() + 8)
                return false;
            const QRect grown = rectOf(settled["rows"][0]["rect"]);
            const QRect pushed = rectOf(settled["rows"][1]["rect"]);
            return grown.height() > pressed.height() && pushed.top() == grown.bottom() + 1 &&
                   std::abs(settled["dropLine"]["y"].get<int>() - (pushed.bottom() + 1)) <= 3;
        }, 10000)) << settled.dump() << inputTrace(a);
        grabBoth(a, "inbox-row-drag-below-the-pushed-row");
        xdotool(xvfb_.display(), {"mouseup", "1"});
        EXPECT_FALSE(listWhere(a, [&](const json& l) {
            return l["rows"].size() == 2 && l["rows"][1]["id"] == fresh["rows"][0]["id"] && !l.contains("dropLine");
        }, 10000).is_null()) << "the drop lands below the other row";
        EXPECT_TRUE(keyboardInTheList()) << ok(a, {{"method", "focus"}}).dump();
        EXPECT_TRUE(until([&] { return pushes("boxes").size() > before.size(); })) << "the rearranged inbox went out";
        ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM jobs") == json(0); }));
        // The row pressed last stays selected: pressed on the room beside the rows, none is.
        clickAt(QRect(below.center().x(), below.bottom() + 200, 1, 1));
    }
    const json two = listWhere(a, [](const json& l) {
        return l["rows"].size() == 2 && !l["newTask"].value("editing", true) && l["rows"][0]["rect"]["height"] == l["rows"][1]["rect"]["height"];
    });
    ASSERT_FALSE(two.is_null());
    const json upper = two["rows"][0];
    const json lower = two["rows"][1];
    const auto boxesBefore = pushes("boxes");
    const std::size_t boxPushes = boxesBefore.size();

    // Pressed beside the lower row's title, moved in steps to the upper row's top edge.
    const QRect from = rectOf(lower["rect"]);
    const QRect to = rectOf(upper["rect"]);
    const int x = from.right() - 240;
    pointAt(x, from.center().y());
    xdotool(xvfb_.display(), {"mousedown", "1"});
    for (int i = 1; i <= 12; ++i) pointAt(x, from.center().y() + (to.top() + 4 - from.center().y()) * i / 12);
    pointAt(x, to.top() + 5);
    pointAt(x, to.top() + 4);
    const json dragging = listWhere(a, [&](const json& l) {
        return l.contains("dropLine") && std::abs(l["dropLine"]["y"].get<int>() - to.top()) <= 3;
    }, 10000);
    EXPECT_FALSE(dragging.is_null());
    grabBoth(a, "inbox-row-drag");
    xdotool(xvfb_.display(), {"mouseup", "1"});
    const json moved = listWhere(a, [&](const json& l) {
        return l["rows"].size() == 2 && l["rows"][0]["id"] == lower["id"] && !l.contains("dropLine");
    }, 10000);
    ASSERT_FALSE(moved.is_null());
    EXPECT_TRUE(until([&] { return pushes("boxes").size() > boxPushes; })) << "the rearranged inbox went out";
    // One push, the dragged task's rearrangement to the top, once the queue has drained.
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM jobs") == json(0); }));
    const std::vector<json> added = pushesSince("boxes", boxesBefore);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].value("boxId", std::string()), "inbox") << added[0].dump();
    EXPECT_EQ(added[0]["taskRearranged"].value("taskUuid", json()), lower["id"]) << added[0].dump();
    EXPECT_EQ(added[0]["taskRearranged"].value("position", -1), 0) << added[0].dump();

    // The row's menu, drawn in the window at the pointer: its entries with their shortcuts.
    const json first = moved["rows"][0];
    const QRect menuAt = rectOf(first["rect"]);
    xdotool(xvfb_.display(), {"mousemove", QString::number(menuAt.right() - 240), QString::number(menuAt.center().y()), "click", "3"});
    json menus;
    EXPECT_TRUE(until([&] {
        menus = ok(a, {{"method", "screen"}})["menus"];
        return menus.size() == 1;
    }, 5000)) << menus.dump();
    if (menus.size() == 1) {
        EXPECT_EQ(menus[0]["kind"], "drawn");
        std::map<std::string, json> shortcuts;
        for (const json& item : menus[0]["items"])
            if (item["kind"] == "action") shortcuts[item["title"].get<std::string>()] = item["shortcut"];
        EXPECT_EQ(shortcuts["Remove from Inbox"], "Ctrl+Shift+R") << menus.dump();
        EXPECT_EQ(shortcuts["Add due date"], "Alt+D") << menus.dump();
        EXPECT_TRUE(shortcuts.count("Delete")) << menus.dump();
    }
    grab(a, "inbox-row-menu-light");
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        // The menu takes the theme it opens in: closed, the appearance switched, opened again.
        key("Escape");
        EXPECT_TRUE(until([&] { return ok(a, {{"method", "screen"}})["menus"].empty(); }, 5000));
        ok(a, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        xdotool(xvfb_.display(), {"click", "3"});
        EXPECT_TRUE(until([&] { return ok(a, {{"method", "screen"}})["menus"].size() == 1; }, 5000));
        grab(a, "inbox-row-menu-dark");
        key("Escape");
        EXPECT_TRUE(until([&] { return ok(a, {{"method", "screen"}})["menus"].empty(); }, 5000));
        ok(a, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
        xdotool(xvfb_.display(), {"click", "3"});
        EXPECT_TRUE(until([&] { return ok(a, {{"method", "screen"}})["menus"].size() == 1; }, 5000));
    }
    // Its second entry, "Add due date", opens the due-date popover at the row.
    key("Down");
    key("Down");
    key("Return");
    EXPECT_FALSE(listWhere(a, [](const json& l) { return l.contains("popover") && l["popover"]["name"] == "dueDateSelectionPopover"; }, 5000)
                     .is_null());
    key("Escape");

    // Ctrl+Shift+R on the selected row takes the task out of the Inbox and says so. A click
    // beside the title would open the task; a click on the title's words edits it, and Escape
    // leaves the title with the row still selected.
    const json box = first["checkbox"];
    clickAt(QRect(box.value("x", 0) + box.value("width", 0) + 14, menuAt.top(), 6, menuAt.height()));
    const json editing = listWhere(a, [&](const json& l) { return l["rows"].size() == 2 && l["rows"][0].value("editing", false); }, 5000);
    ASSERT_FALSE(editing.is_null());
    // Pressed on the words of the title being edited and pulled down over the other row, the
    // pointer selects words: no task is dragged (no line, the rows keep their order) and the
    // title keeps the keyboard. Escape then leaves the title with the row still selected.
    {
        const QPoint in(box.value("x", 0) + box.value("width", 0) + 17, menuAt.center().y());
        pointAt(in.x(), in.y());
        xdotool(xvfb_.display(), {"mousedown", "1"});
        for (int i = 1; i <= 6; ++i) pointAt(in.x() + 5 * i, in.y() + 12 * i);
        EXPECT_TRUE(until([&] { return ok(a, {{"method", "focus"}}).value("path", json::array()).dump().find("\"taskTitle\"") != std::string::npos; }, 5000))
            << ok(a, {{"method", "focus"}}).dump();
        EXPECT_FALSE(command(a, json{{"method", "taskList"}}).contains("dropLine"));
        xdotool(xvfb_.display(), {"mouseup", "1"});
    }
    key("Escape");
    const json left = listWhere(a, [&](const json& l) { return l["rows"].size() == 2 && !l["rows"][0].value("editing", true); }, 5000);
    ASSERT_FALSE(left.is_null());
    EXPECT_EQ(left["rows"][0]["id"], editing["rows"][0]["id"]) << "nothing was dragged";
    EXPECT_EQ(left["rows"][1]["id"], editing["rows"][1]["id"]) << "nothing was dragged";
    key("ctrl+shift+r");
    json messages;
    EXPECT_TRUE(until([&] {
        messages = command(a, json{{"method", "snackbars"}})["messages"];
        for (const json& message : messages)
            if (message == "Removed from Inbox") return true;
        return false;
    }, 3000)) << messages.dump();
    const json one = listWhere(a, [&](const json& l) { return l["rows"].size() == 1 && l["rows"][0]["id"] != first["id"]; }, 10000);
    ASSERT_FALSE(one.is_null());

    // The dragged task's card, light and dark, is a rounded card over the list: its corners show
    // the list under it (no compositing manager blends the drag's window here). Escape ends the
    // drag with nothing moved and the keyboard in the list.
    for (const bool dark : {false, true}) {
        ok(a, json{{"method", "changeAccountSettings"}, {"appearance", dark ? "dark" : "light"}});
        ASSERT_TRUE(until([&] { return command(a, {{"method", "shell"}}).value("shell", json::object()).value("dark", !dark) == dark; }, 10000));
        const json rest = listWhere(a, [](const json& l) { return l["rows"].size() == 1 && !l["rows"][0].value("editing", true); }, 5000);
        ASSERT_FALSE(rest.is_null());
        const QRect row = rectOf(rest["rows"][0]["rect"]);
        const QRect list = rectOf(rest["rect"]);
        // Down into the room below the row, where nothing but the list's background lies.
        const QPoint to(row.right() - 240, row.bottom() + 160);
        pointAt(to.x(), row.center().y());
        xdotool(xvfb_.display(), {"mousedown", "1"});
        for (int y = row.center().y() + 12; y < to.y(); y += 12) pointAt(to.x(), y);
        // The band the card hangs in, from the list's left edge to just right of the pointer.
        const QRect band(list.left() + 4, to.y(), to.x() + 12 - list.left() - 4, 60);
        QImage seen;
        QRect card;
        QRect picture;
        QColor room;
        bool there = false;
        std::string uncovered;
        EXPECT_TRUE(until([&] {
            if (!there) {
                pointAt(to.x(), to.y() + 1);
                pointAt(to.x(), to.y());
                there = command(a, json{{"method", "taskList"}}).value("dragAt", json::object()).value("y", 0) == to.y();
                if (!there) return false;
            }
            // The picture's own window: where it moved from, the list's window shows what it
            // held until the list has drawn the uncovered pixels again (nothing blends the
            // windows here), so the card is read once nothing outside that window differs
            // from the room.
            picture = QRect();
            for (const QRect& window : shownOverrideRedirectWindows(xvfb_.display()))
                if (window.intersects(band)) picture = window.translated(-band.topLeft());
            seen = screenPixels(band);
            if (seen.isNull() || picture.isNull()) return false;
            // The card: what differs from the room's colour at the band's left end.
            room = seen.pixelColor(0, seen.height() - 1);
            card = QRect();
            uncovered.clear();
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x)
                    if (seen.pixelColor(x, y) != room) {
                        card |= QRect(x, y, 1, 1);
                        if (!picture.contains(x, y) && uncovered.empty()) uncovered = std::to_string(x) + "," + std::to_string(y);
                    }
            return uncovered.empty() && card.width() >= 60 && card.height() >= 30;
        }, 10000)) << "the card shows under the pointer: " << card.x() << "," << card.y() << " " << card.width() << "x" << card.height()
                   << " in its window at " << picture.x() << "," << picture.y() << " " << picture.width() << "x" << picture.height()
                   << (uncovered.empty() ? std::string() : ", the list still shows something else at " + uncovered) << inputTrace(a);
        if (!qEnvironmentVariableIsEmpty("QUILLANE_E2E_SHOTS"))
            screenPixels(band.adjusted(0, -60, 0, 0)).save(qEnvironmentVariable("QUILLANE_E2E_SHOTS") + (dark ? "/inbox-drag-card-dark.png" : "/inbox-drag-card-light.png"));
        if (card.width() >= 60) {
            EXPECT_EQ(card.height(), 36) << "one card, " << card.width() << " wide";
            // Each corner's outermost pixels are the room's; the card's edge is drawn between them.
            for (const QPoint corner : {card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()}) {
                const QPoint inward(corner.x() == card.left() ? 1 : -1, corner.y() == card.top() ? 1 : -1);
                for (const QPoint at : {corner, corner + QPoint(inward.x(), 0), corner + QPoint(0, inward.y())})
                    EXPECT_EQ(seen.pixelColor(at).name().toStdString(), room.name().toStdString())
                        << (dark ? "dark" : "light") << ": at " << at.x() << "," << at.y() << " of the card " << card.width() << "x" << card.height();
            }
            EXPECT_NE(seen.pixelColor(card.center()), room) << "the card itself";
        }
        key("Escape");
        EXPECT_FALSE(listWhere(a, [&](const json& l) { return !l.contains("dragAt") && !l.contains("dropLine") && l["rows"].size() == 1; }, 5000).is_null())
            << "the drag ended";
        EXPECT_TRUE(keyboardInTheList()) << ok(a, {{"method", "focus"}}).dump();
        // The button comes up over the room: nothing more happens there.
        xdotool(xvfb_.display(), {"mouseup", "1"});
        EXPECT_EQ(command(a, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()), "/inbox");
        EXPECT_TRUE(keyboardInTheList()) << ok(a, {{"method", "focus"}}).dump();
    }
}

// A drag from the other device's window (another window of the application, over X's drag and
// drop) fades A's new-task row wherever it is over A's window (here over the strip of A's
// sidebar that B leaves in sight); A's Inbox takes tasks, so its rows stay in full for B's task
// row and fade for B's sidebar entry. Both come back in full once the drag has gone back to B,
// where each ends on the place it started from.
TEST_F(InboxAcrossProcesses, ADragFromTheOtherWindowFadesWhatTheInboxRefuses) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    Device& b = otherDeviceOfAlice("B");
    // Wide enough for B's sidebar, over all of A but its left edge.
    placeWindow(b, QRect(124, 0, 900, 720));
    raise(b);
    ASSERT_FALSE(newInboxTask(b, "from B").empty());
    ASSERT_FALSE(listWhere(a, [](const json& l) { return rowTitled(l, "from B").has_value(); }).is_null());
    const json onB = listWhere(b, [](const json& l) { return rowTitled(l, "from B").has_value() && !l["newTask"].value("editing", true); });
    ASSERT_FALSE(onB.is_null());
    const QPoint overA(60, 400);
    const auto pointAt = [&](QPoint p) { xdotool(xvfb_.display(), {"mousemove", QString::number(p.x()), QString::number(p.y())}); };
    const auto fades = [&] { return command(a, json{{"method", "taskList"}}).value("dragFade", json::object()); };
    // Pressed at `from` on B, moved in steps over A, A's fades read there; then back to `from`
    // and released. Answers the fades seen over A.
    const auto dragOverA = [&](QPoint from, const QString& shot) {
        pointAt(from);
        xdotool(xvfb_.display(), {"mousedown", "1"});
        for (int i = 1; i <= 12; ++i) pointAt(from + (overA - from) * i / 12);
        json seen;
        EXPECT_TRUE(until([&] {
            pointAt(overA + QPoint(0, 1));
            pointAt(overA);
            seen = fades();
            return seen.value("newTask", 1.0) < 0.31;
        }, 10000)) << seen.dump();
        seen = fades();
        if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
            // A in front for its pictures, B back in front for the way home.
            const auto toFront = [&](Device& device) {
                for (const QString& id : xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(device.app.processId())})
                                             .split('\n', Qt::SkipEmptyParts))
                    xdotool(xvfb_.display(), {"windowraise", id});
            };
            toFront(a);
            grabBoth(a, shot);
            toFront(b);
            QThread::msleep(300);
        }
        for (int i = 11; i >= 0; --i) pointAt(from + (overA - from) * i / 12);
        xdotool(xvfb_.display(), {"mouseup", "1"});
        json after;
        EXPECT_TRUE(until([&] {
            after = fades();
            return after.value("newTask", 0.0) == 1.0 && after.value("sections", 0.0) == 1.0;
        }, 10000)) << "back in full once the drag left: " << after.dump();
        return seen;
    };

    // B's task row, pressed beside its title.
    const QRect row = rectOf((*rowTitled(onB, "from B"))["rect"]);
    const json task = dragOverA(QPoint(row.left() + row.width() / 2, row.center().y()), "inbox-task-drag-from-other-window");
    EXPECT_NEAR(task.value("sections", 0.0), 1.0, 0.01) << "the Inbox takes tasks: " << task.dump();

    // An entry of B's sidebar: no task, so A's sections fade too.
    json sidebar;
    std::optional<QRect> entry;
    EXPECT_TRUE(until([&] {
        sidebar = command(b, json{{"method", "sidebar"}});
        for (const json& r : sidebar.value("rows", json::array()))
            if (r.value("text", std::string()) == "Today") entry = rectOf(r["rect"]);
        return entry.has_value();
    }, 10000));
    ASSERT_TRUE(entry.has_value()) << sidebar.dump() << command(b, json{{"method", "screen"}}).dump();
    const json page = dragOverA(entry->center(), "inbox-sidebar-drag-from-other-window");
    EXPECT_NEAR(page.value("sections", 1.0), 0.3, 0.01) << page.dump();
    EXPECT_FALSE(listWhere(b, [](const json& l) { return l["rows"].size() == 1 && rowTitled(l, "from B").has_value(); }).is_null())
        << "nothing moved on B";
}

// A link typed into a title: the row shows the favicon the stand-in knows for its domain.
// The row's menu in the running window, of `kind` ("drawn" or "platform"): at the pointer, with
// the entries' shortcuts as the platform writes them; Escape runs nothing, an entry chosen by keys
// runs ("Copy link" puts the task's link on the clipboard).
void InboxAcrossProcesses::rowMenuRunsAnEntryChosenByKeys(const std::string& kind) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json created = createInEmptyInbox(a, "take out the bins");
    ASSERT_FALSE(created.is_null());
    const json row = *rowTitled(created, "take out the bins");
    const std::string taskId = row["id"].get<std::string>();
    const QRect rowAt = rectOf(row["rect"]);
    const QPoint pressAt(rowAt.right() - 240, rowAt.center().y());
    const auto pointAt = [&](QPoint p) { xdotool(xvfb_.display(), {"mousemove", QString::number(p.x()), QString::number(p.y())}); };
    const auto openMenus = [&](std::size_t count) { return openMenusOf(a, count); };
    // Escape closes the menu and runs nothing.
    pointAt(pressAt);
    xdotool(xvfb_.display(), {"click", "3"});
    const json shown = openMenus(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["kind"], kind);
    std::map<std::string, json> shortcuts;
    for (const json& item : shown[0]["items"])
        if (item["kind"] == "action") shortcuts[item["title"].get<std::string>()] = item["shortcut"];
    EXPECT_EQ(shortcuts["Remove from Inbox"], "Ctrl+Shift+R") << shown.dump();
    EXPECT_EQ(shortcuts["Add due date"], "Alt+D") << shown.dump();
    EXPECT_TRUE(shortcuts.count("Copy link")) << shown.dump();
    grab(a, QString::fromStdString("inbox-row-" + kind + "-menu-light"));
    key("Escape");
    openMenus(0);
    if (kind == "drawn") {
        EXPECT_TRUE(until([&] { return !ok(a, {{"method", "controlRect"}, {"name", "drawnContextMenu"}}).value("shown", true); }, 5000));
    }
    EXPECT_TRUE(rowTitled(command(a, json{{"method", "taskList"}}), "take out the bins").has_value());

    // By keys: "Copy link" is the first entry after the second separator. (The press comes once
    // a double click's time has passed: a second press that soon is the menu's double click.)
    QThread::msleep(600);
    xdotool(xvfb_.display(), {"click", "3"});
    const json menus = openMenus(1);
    ASSERT_EQ(menus.size(), 1u);
    int downs = 0;
    for (const json& item : menus[0]["items"]) {
        if (item["kind"] != "separator") ++downs;
        if (item["title"] == "Copy link") break;
    }
    for (int i = 0; i < downs; ++i) key("Down");
    key("Return");
    QString clipboard;
    EXPECT_TRUE(until([&] {
        clipboard.clear();
        runOnDisplay(xvfb_.display(), "xclip", {"-o", "-selection", "clipboard"}, &clipboard);
        return clipboard.contains(QString::fromStdString(taskId));
    }, 5000)) << clipboard.toStdString();
    openMenus(0);
}

TEST_F(InboxAcrossProcesses, TheRowsDrawnMenuRunsAnEntryChosenByKeysAndNothingOnEscape) { rowMenuRunsAnEntryChosenByKeys("drawn"); }

// The row's drawn menu opens at the pointer, inside the window: to the right of a press on the
// row's left part, to the left of one whose menu would reach past the window's right edge. A
// right press held, moved onto "Remove from Inbox" and released there (past the 300 ms the menu
// waits for a release) runs that entry: the task leaves the Inbox and the stand-in gets the box's
// "taskRemoved".
TEST_F(InboxAcrossProcesses, TheRowsDrawnMenuOpensInsideTheWindowAndRunsTheEntryThePressIsReleasedOn) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json created = createInEmptyInbox(a, "sort the mail");
    ASSERT_FALSE(created.is_null());
    const json row = *rowTitled(created, "sort the mail");
    const json taskId = row["id"];
    const QRect rowAt = rectOf(row["rect"]);
    const int windowWidth = 1000;  // fitWindow's
    const auto pointAt = [&](QPoint p) { xdotool(xvfb_.display(), {"mousemove", QString::number(p.x()), QString::number(p.y())}); };
    const auto openAt = [&](QPoint p) {
        pointAt(p);
        xdotool(xvfb_.display(), {"click", "3"});
        const json shown = openMenusOf(a, 1);
        return shown.size() == 1 ? rectOf(shown[0]["rect"]) : QRect();
    };
    const auto close = [&] {
        key("Escape");
        openMenusOf(a, 0);
        // A press that soon after the last would be the menu's double click.
        QThread::msleep(600);
    };

    const QPoint left(rowAt.left() + 40, rowAt.center().y());
    const QRect opened = openAt(left);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_NEAR(opened.left(), left.x(), 1) << "its left edge at the pointer";
    EXPECT_NEAR(opened.top(), left.y(), 1);
    close();
    // Where the menu would reach 8 px past the window's edge (still on the row's plain part).
    const QPoint right(windowWidth - 10 - opened.width() + 8, rowAt.center().y());
    ASSERT_LE(right.x(), rowAt.right() - 240) << opened.width();
    const QRect flipped = openAt(right);
    ASSERT_FALSE(flipped.isEmpty());
    EXPECT_NEAR(flipped.right() + 1, right.x(), 1) << "its right edge at the pointer";
    EXPECT_GE(flipped.left(), 10);
    close();

    const auto boxesBefore = pushes("boxes");
    pointAt(left);
    xdotool(xvfb_.display(), {"mousedown", "3"});
    const json shown = openMenusOf(a, 1);
    ASSERT_EQ(shown.size(), 1u);
    std::optional<QRect> remove;
    for (const json& item : shown[0]["items"])
        if (item["title"] == "Remove from Inbox") remove = rectOf(item["rect"]);
    ASSERT_TRUE(remove) << shown.dump();
    QThread::msleep(400);
    // Through the row above it on the way: the entry under the pointer at the release runs.
    pointAt(QPoint(remove->center().x(), remove->center().y() - remove->height()));
    QThread::msleep(150);
    pointAt(remove->center());
    QThread::msleep(300);
    xdotool(xvfb_.display(), {"mouseup", "3"});
    openMenusOf(a, 0);
    EXPECT_FALSE(listWhere(a, [](const json& l) { return !rowTitled(l, "sort the mail").has_value(); }, 10000).is_null());
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM jobs") == json(0); }));
    std::vector<json> added;
    for (const auto& [ulid, payload] : pushes("boxes"))
        if (!boxesBefore.count(ulid)) added.push_back(payload);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].value("boxId", std::string()), "inbox") << added[0].dump();
    EXPECT_EQ(added[0]["taskRemoved"].value("taskUuid", json()), taskId) << added[0].dump();
}

// On X11 the row's menu is the platform's by default (here asked for by name: the rig's windows
// take the drawn menus otherwise).
TEST_F(InboxAcrossProcesses, TheRowsPlatformMenuRunsAnEntryChosenByKeysAndNothingOnEscape) {
    struct PlatformMenus {
        PlatformMenus() { qputenv("QUILLANE_CONTEXT_MENUS", "platform"); }
        ~PlatformMenus() { qunsetenv("QUILLANE_CONTEXT_MENUS"); }
    } platformMenus;
    rowMenuRunsAnEntryChosenByKeys("platform");
}

// A finger's tap on a row's checkbox, on the window's touch screen: the window's touch router
// takes no touch, so Qt makes it a click for the checkbox, which completes the task; no menu
// opens. A lift of a finger that is not down is refused.
TEST_F(InboxAcrossProcesses, AFingersTapOnARowsCheckboxCompletesTheTask) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json created = createInEmptyInbox(a, "water plants");
    ASSERT_FALSE(created.is_null());
    const QPoint at = rectOf((*rowTitled(created, "water plants"))["checkbox"]).center();
    const json refused = command(a, {{"method", "touch"}, {"steps", json::array({{{"id", 1}, {"up", {at.x(), at.y()}}}})}});
    EXPECT_NE(refused.value("error", std::string()).find("finger 1 is not down"), std::string::npos) << refused.dump();

    const json tapped = ok(a, {{"method", "touch"},
                               {"steps", json::array({{{"id", 1}, {"down", {at.x(), at.y()}}},
                                                      {{"id", 1}, {"up", {at.x(), at.y()}}, {"after", 60}}})}});
    EXPECT_EQ(tapped.value("steps", 0), 2);
    EXPECT_FALSE(listWhere(a, [](const json& l) {
                     const auto r = rowTitled(l, "water plants");
                     return !r || r->value("checked", false);
                 }, 5000).is_null()) << inputTrace(a);
    EXPECT_TRUE(ok(a, {{"method", "screen"}})["menus"].empty());
}

// A finger held on a row, on the window's touch screen: the row lifts, the window dims and the
// row's touch menu opens beside its preview (the screen's "menus": one of kind "touch"; the probe
// writes {"menu": "touch", "open": true} and, once it has closed, the same with false);
// "Copy link" copies the task's link and closes it; held again, a tap on the dimmed background
// closes it running nothing, and the next long press opens it again; a finger let go after the
// long press but before the menu shows opens it too; a resize of the window closes it; a tap on
// the preview opens the task's details.
TEST_F(InboxAcrossProcesses, AFingerHeldOnARowOpensItsTouchMenu) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json created = createInEmptyInbox(a, "take out the bins");
    ASSERT_FALSE(created.is_null());
    const json row = *rowTitled(created, "take out the bins");
    const std::string taskId = row["id"].get<std::string>();
    const QRect rowAt = rectOf(row["rect"]);
    const QPoint holdAt(rowAt.right() - 240, rowAt.center().y());
    const auto touch = [&](const json& steps) { return ok(a, {{"method", "touch"}, {"steps", steps}}); };
    const auto tapAt = [&](QPoint p) {
        touch(json::array({{{"id", 2}, {"down", {p.x(), p.y()}}}, {{"id", 2}, {"up", {p.x(), p.y()}}, {"after", 60}}}));
    };
    const auto openMenus = [&](std::size_t count) { return openMenusOf(a, count); };
    const auto hold = [&](int liftAfterMs = 1100) {
        // The last menu's overlay fades for 300 ms after the menu has gone from the screen, longer
        // on a busy machine: a long press starts nothing until that interaction has ended.
        EXPECT_TRUE(until([&] { return !ok(a, {{"method", "screen"}}).value("touchInteraction", true); }, 10000)) << "the last touch interaction never ended";
        touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}, {{"id", 1}, {"up", {holdAt.x(), holdAt.y()}}, {"after", liftAfterMs}}}));
        return openMenus(1);
    };

    // The probe's menu lines so far ({"menu": kind, "open": bool}), in order.
    const auto menuLines = [&] {
        a.lines->poll();
        json lines = json::array();
        for (qsizetype i = 0; i < a.lines->count(); ++i)
            if (const json line = probeJson(a.lines->line(i)); line.is_object() && line.contains("menu")) lines.push_back(line);
        return lines;
    };
    const json opened = json::array({{{"menu", "touch"}, {"open", true}}});
    const json openedAndClosed = json::array({{{"menu", "touch"}, {"open", true}}, {{"menu", "touch"}, {"open", false}}});

    json shown = hold();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["kind"], "touch");
    EXPECT_TRUE(until([&] { return menuLines() == opened; }, 5000)) << menuLines().dump();
    ASSERT_TRUE(shown[0]["preview"].is_object()) << shown.dump();
    const QRect preview = rectOf(shown[0]["preview"]);
    const QRect menuAt = rectOf(shown[0]["rect"]);
    EXPECT_FALSE(preview.intersects(menuAt)) << shown.dump();
    // The preview is the row lifted out of the page, a little larger.
    EXPECT_GT(preview.width(), rowAt.width() / 2) << shown.dump();
    std::optional<QRect> copyLink;
    for (const json& item : shown[0]["items"])
        if (item["title"] == "Copy link") copyLink = rectOf(item["rect"]);
    ASSERT_TRUE(copyLink) << shown.dump();
    EXPECT_TRUE(menuAt.contains(copyLink->center())) << shown.dump();
    grab(a, "inbox-row-touch-menu-light");

    tapAt(copyLink->center());
    QString clipboard;
    EXPECT_TRUE(until([&] {
        clipboard.clear();
        runOnDisplay(xvfb_.display(), "xclip", {"-o", "-selection", "clipboard"}, &clipboard);
        return clipboard.contains(QString::fromStdString(taskId));
    }, 5000)) << clipboard.toStdString();
    openMenus(0);
    EXPECT_TRUE(until([&] { return menuLines() == openedAndClosed; }, 5000)) << menuLines().dump();

    // The background closes it; nothing ran.
    shown = hold();
    ASSERT_EQ(shown.size(), 1u);
    const QPoint background(std::max(5, menuAt.right() + 40), std::max(5, menuAt.bottom() + 40));
    EXPECT_FALSE(rectOf(shown[0]["rect"]).contains(background));
    tapAt(background);
    openMenus(0);
    EXPECT_TRUE(rowTitled(command(a, json{{"method", "taskList"}}), "take out the bins").has_value());

    // Dark: the next long press opens it again, in the dark look.
    ok(a, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    QThread::msleep(400);
    shown = hold();
    ASSERT_EQ(shown.size(), 1u);
    grab(a, "inbox-row-touch-menu-dark");
    tapAt(background);
    openMenus(0);
    ok(a, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});

    // Let go at 450 ms, once the long press is recognised (300 ms) but before the menu shows: it
    // opens all the same.
    shown = hold(450);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["kind"], "touch");
    tapAt(background);
    openMenus(0);

    // A resize of the window closes it.
    shown = hold();
    ASSERT_EQ(shown.size(), 1u);
    placeWindow(a, QRect(0, 0, 960, 720));
    openMenus(0);
    fitWindow(a);
    QThread::msleep(300);

    // The held finger moved while a second finger is down: the second finger keeps the move from
    // becoming a drag, and the menu stays open under the moving finger.
    EXPECT_TRUE(until([&] { return !ok(a, {{"method", "screen"}}).value("touchInteraction", true); }, 10000));
    touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}}));
    ASSERT_EQ(openMenus(1).size(), 1u);
    const QPoint secondAt(std::max(5, menuAt.right() + 40), std::max(5, menuAt.bottom() + 40));
    touch(json::array({{{"id", 3}, {"down", {secondAt.x(), secondAt.y()}}},
                       {{"id", 1}, {"move", {holdAt.x(), holdAt.y() + 30}}, {"after", 40}},
                       {{"id", 1}, {"move", {holdAt.x() - 40, holdAt.y() + 80}}, {"after", 40}},
                       {{"id", 1}, {"move", {holdAt.x() - 80, holdAt.y() + 120}}, {"after", 40}}}));
    QThread::msleep(600);
    shown = openMenus(1);
    ASSERT_EQ(shown.size(), 1u) << "the menu stays open";
    EXPECT_EQ(shown[0]["kind"], "touch");
    EXPECT_TRUE(rowTitled(command(a, json{{"method", "taskList"}}), "take out the bins").has_value()) << "nothing was dragged away";
    touch(json::array({{{"id", 1}, {"up", {holdAt.x() - 80, holdAt.y() + 120}}}, {{"id", 3}, {"up", {secondAt.x(), secondAt.y()}}, {"after", 40}}}));
    QThread::msleep(400);
    if (!ok(a, {{"method", "screen"}})["menus"].empty()) tapAt(background);
    openMenus(0);

    // A tap on the preview opens the task's details.
    shown = hold();
    ASSERT_EQ(shown.size(), 1u);
    tapAt(rectOf(shown[0]["preview"]).center());
    openMenus(0);
    json page;
    EXPECT_TRUE(until([&] {
        page = ok(a, {{"method", "controlRect"}, {"name", "taskDetailsTitle"}});
        return page.value("shown", false) && page.value("text", std::string()) == "take out the bins";
    })) << page.dump();
}

// The system takes a finger back (a touch cancelled) while the row lifts, before its menu shows,
// and again once it is pulled past 20 px while the drag is awaited: nothing opens, nothing moves,
// and after each the next long press opens the row's touch menu.
TEST_F(InboxAcrossProcesses, ATouchCancelledMidLiftOrWhileTheDragIsAwaitedLeavesTheNextLongPressWorking) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json created = createInEmptyInbox(a, "water the ferns");
    ASSERT_FALSE(created.is_null());
    const QRect rowAt = rectOf(rowTitled(created, "water the ferns")->at("rect"));
    const QPoint holdAt(rowAt.right() - 240, rowAt.center().y());
    const auto touch = [&](const json& steps) { return ok(a, {{"method", "touch"}, {"steps", steps}}); };
    const auto interactionEnded = [&] {
        return until([&] { return !ok(a, {{"method", "screen"}}).value("touchInteraction", true); }, 10000);
    };
    const auto holdOpensTheMenu = [&](const char* after) {
        ASSERT_TRUE(interactionEnded()) << "the touch interaction cancelled " << after << " never ended\n" << inputTrace(a);
        touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}, {{"id", 1}, {"up", {holdAt.x(), holdAt.y()}}, {"after", 1100}}}));
        const json shown = openMenusOf(a, 1);
        ASSERT_EQ(shown.size(), 1u) << "after a touch cancelled " << after;
        EXPECT_EQ(shown[0]["kind"], "touch");
        const QRect menuAt = rectOf(shown[0]["rect"]);
        const QPoint background(std::max(5, menuAt.right() + 40), std::max(5, menuAt.bottom() + 40));
        ASSERT_FALSE(menuAt.contains(background)) << shown.dump();
        touch(json::array({{{"id", 2}, {"down", {background.x(), background.y()}}}, {{"id", 2}, {"up", {background.x(), background.y()}}, {"after", 60}}}));
        openMenusOf(a, 0);
    };
    const auto stillOneRowInPlace = [&] {
        const json list = command(a, json{{"method", "taskList"}});
        ASSERT_EQ(list["rows"].size(), 1u) << list.dump();
        EXPECT_EQ(list["rows"][0]["title"], "water the ferns") << list.dump();
        EXPECT_FALSE(list.contains("dropLine")) << list.dump();
    };

    // Mid-lift: the long press (300 ms) has begun the lift, and its menu comes at 750 ms. The
    // finger's steps keep their own times, so each lands well clear of both.
    touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}, {{"id", 1}, {"cancel", true}, {"after", 450}}}));
    QThread::msleep(900);
    EXPECT_TRUE(openMenusOf(a, 0).empty()) << "a cancelled lift opened the menu";
    stillOneRowInPlace();
    holdOpensTheMenu("mid-lift");

    // The drag awaited: pulled 30 px while lifting, cancelled before the drag has taken over.
    touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}},
                       {{"id", 1}, {"move", {holdAt.x(), holdAt.y() + 30}}, {"after", 450}},
                       {{"id", 1}, {"cancel", true}, {"after", 60}}}));
    QThread::msleep(900);
    EXPECT_TRUE(openMenusOf(a, 0).empty()) << "a cancelled drag opened the menu";
    stillOneRowInPlace();
    holdOpensTheMenu("while the drag was awaited");

    // After the fingers the mouse is taken as a mouse again: a right click on the row opens the
    // drawn menu at the pointer, which takes the keyboard; Escape closes it and gives the keyboard
    // back to the row.
    ASSERT_TRUE(interactionEnded());
    xdotool(xvfb_.display(), {"mousemove", QString::number(holdAt.x()), QString::number(holdAt.y()), "click", "3"});
    const json mouseMenu = openMenusOf(a, 1);
    ASSERT_EQ(mouseMenu.size(), 1u);
    EXPECT_EQ(mouseMenu[0]["kind"], "drawn") << mouseMenu.dump();
    EXPECT_TRUE(until([&] { return ok(a, {{"method", "focus"}}).value("name", std::string()) == "drawnContextMenu"; }, 5000))
        << ok(a, {{"method", "focus"}}).dump();
    key("Escape");
    openMenusOf(a, 0);
    EXPECT_TRUE(until([&] { return ok(a, {{"method", "focus"}}).value("name", std::string()).rfind("taskRow:", 0) == 0; }, 5000))
        << ok(a, {{"method", "focus"}}).dump();
    stillOneRowInPlace();
}

// A window closed (Ctrl+W, the menu's "Close Window") while a row's touch menu is open in it: a
// second window of the device with the menu open after the finger's lift, then the first window
// with the finger still holding the menu. Each window's process ends by itself with status 0, and
// the next long press opens the row's touch menu: in the device's other window, and in the window
// started again over the same folders.
TEST_F(InboxAcrossProcesses, AWindowClosedWithItsTouchMenuOpenEndsAndTheNextLongPressWorks) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    ASSERT_FALSE(createInEmptyInbox(a, "call the plumber").is_null());
    const auto rowOf = [&](Device& device) -> std::optional<QRect> {
        const json list = listWhere(device, [](const json& l) {
            return rowTitled(l, "call the plumber").has_value() && !l.value("newTask", json::object()).value("editing", false);
        });
        if (list.is_null()) return std::nullopt;
        return rectOf(rowTitled(list, "call the plumber")->at("rect"));
    };
    const auto touch = [&](Device& device, const json& steps) { return ok(device, {{"method", "touch"}, {"steps", steps}}); };
    // Holds the row (left down when `lift` is false) until its touch menu shows.
    const auto holdOpensTheMenu = [&](Device& device, bool lift) {
        const std::optional<QRect> row = rowOf(device);
        if (!row) return false;
        const QPoint at(row->right() - 240, row->center().y());
        json steps = json::array({{{"id", 1}, {"down", {at.x(), at.y()}}}});
        if (lift) steps.push_back({{"id", 1}, {"up", {at.x(), at.y()}}, {"after", 1100}});
        touch(device, steps);
        const json shown = openMenusOf(device, 1);
        return shown.size() == 1 && shown[0]["kind"] == "touch";
    };
    const auto closesByItself = [&](Device& device) {
        const QString window = windowOf(device);
        keys(window, "ctrl+w");
        EXPECT_TRUE(until([&] { return device.app.state() == QProcess::NotRunning; }, 15000))
            << device.name.toStdString() << " did not end\n" << device.log().toStdString();
        EXPECT_EQ(device.app.exitStatus(), QProcess::NormalExit) << device.log().toStdString();
        EXPECT_EQ(device.app.exitCode(), 0) << device.log().toStdString();
    };
    const auto closeTheMenuOf = [&](Device& device) {
        const json shown = openMenusOf(device, 1);
        ASSERT_EQ(shown.size(), 1u);
        const QRect menuAt = rectOf(shown[0]["rect"]);
        const QPoint background(std::max(5, menuAt.right() + 40), std::max(5, menuAt.bottom() + 40));
        ASSERT_FALSE(menuAt.contains(background)) << shown.dump();
        touch(device, json::array({{{"id", 2}, {"down", {background.x(), background.y()}}},
                                   {{"id", 2}, {"up", {background.x(), background.y()}}, {"after", 60}}}));
        openMenusOf(device, 0);
    };

    // A second window of the device, its menu open after the lift, closed.
    Device& b = anotherWindow(a, "B");
    fitWindow(b);
    raise(b);
    ASSERT_TRUE(holdOpensTheMenu(b, true)) << inputTrace(b);
    closesByItself(b);
    // The helper still serves the first window, whose long press opens the menu.
    raise(a);
    ASSERT_TRUE(holdOpensTheMenu(a, true)) << inputTrace(a);
    closeTheMenuOf(a);
    EXPECT_TRUE(until([&] { return !ok(a, {{"method", "screen"}}).value("touchInteraction", true); }, 10000));

    // The first window, its menu open under the finger that still holds it, closed; started again.
    ASSERT_TRUE(holdOpensTheMenu(a, false)) << inputTrace(a);
    closesByItself(a);
    ASSERT_TRUE(restartDevice(a));
    fitWindow(a);
    ASSERT_TRUE(holdOpensTheMenu(a, true)) << inputTrace(a);
    closeTheMenuOf(a);
    EXPECT_TRUE(rowOf(a).has_value());
}

// A finger held on a row until its touch menu opens, then pulled down beyond 80 px: the lifted
// row turns into the card of its title (as a mouse drags it), which follows the finger as a drag,
// the insertion line shows under the lower row, and
// the lift drops it there: the task moves below the other and the inbox's new order reaches the
// stand-in. Afterwards the next long press opens the menu again.
TEST_F(InboxAcrossProcesses, AHeldRowPulledAwayFromItsTouchMenuIsDraggedToAnotherGap) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    takeAppearance(a);
    const json idle = listWhere(a, [](const json& l) { return l.contains("newTask") && l["rows"].empty(); });
    ASSERT_FALSE(idle.is_null());
    ASSERT_FALSE(createInTopRow(a, idle, "first").is_null());
    ASSERT_FALSE(createInTopRow(a, idle, "second").is_null());
    const json two = listWhere(a, [](const json& l) { return l["rows"].size() == 2 && !l["newTask"].value("editing", true); });
    ASSERT_FALSE(two.is_null());
    const json upper = two["rows"][0];
    const json lower = two["rows"][1];
    const QRect from = rectOf(upper["rect"]);
    const auto boxesBefore = pushes("boxes");
    const auto touch = [&](const json& steps) { return ok(a, {{"method", "touch"}, {"steps", steps}}); };
    const auto menusOpen = [&](std::size_t count) { return openMenusOf(a, count).size() == count; };
    const int x = from.right() - 240;

    touch(json::array({{{"id", 1}, {"down", {x, from.center().y()}}}}));
    ASSERT_TRUE(menusOpen(1));
    // Pulled down in steps, past the 80 px, then back to the lower half of the lower row.
    json pull = json::array();
    for (int dy = 20; dy <= 120; dy += 20) pull.push_back({{"id", 1}, {"move", {x, from.center().y() + dy}}, {"after", 30}});
    touch(pull);
    EXPECT_TRUE(menusOpen(0)) << "the menu goes once the drag has started";
    // The press selected the held row (its second line opened): the lower row is read again.
    const json held = command(a, json{{"method", "taskList"}});
    ASSERT_EQ(held["rows"].size(), 2u) << held.dump();
    EXPECT_EQ(held["rows"][1]["id"], lower["id"]);
    const QRect below = rectOf(held["rows"][1]["rect"]);
    const int dropY = below.bottom() - 4;
    touch(json::array({{{"id", 1}, {"move", {x, dropY + 6}}, {"after", 60}}, {{"id", 1}, {"move", {x, dropY}}, {"after", 60}}}));
    const json dragging = listWhere(a, [&](const json& l) {
        return l.contains("dropLine") && std::abs(l["dropLine"]["y"].get<int>() - below.bottom()) <= 4;
    }, 10000);
    EXPECT_FALSE(dragging.is_null()) << command(a, json{{"method", "taskList"}}).dump();
    shot(a, "inbox-row-touch-drag");
    touch(json::array({{{"id", 1}, {"up", {x, dropY}}, {"after", 30}}}));
    const json moved = listWhere(a, [&](const json& l) {
        return l["rows"].size() == 2 && l["rows"][1]["id"] == upper["id"] && !l.contains("dropLine");
    }, 10000);
    ASSERT_FALSE(moved.is_null()) << command(a, json{{"method", "taskList"}}).dump();
    // One push, the dragged task's rearrangement below the other, once the queue has drained.
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM jobs") == json(0); }));
    const std::vector<json> added = pushesSince("boxes", boxesBefore);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].value("boxId", std::string()), "inbox") << added[0].dump();
    EXPECT_EQ(added[0]["taskRearranged"].value("taskUuid", json()), upper["id"]) << added[0].dump();
    EXPECT_EQ(added[0]["taskRearranged"].value("position", -1), 1) << added[0].dump();

    // Nothing stuck: the next long press opens the menu.
    QThread::msleep(500);
    const QRect now = rectOf(moved["rows"][0]["rect"]);
    touch(json::array({{{"id", 2}, {"down", {x, now.center().y()}}}, {{"id", 2}, {"up", {x, now.center().y()}}, {"after", 1100}}}));
    EXPECT_TRUE(menusOpen(1));
}

TEST_F(InboxAcrossProcesses, ATitlesLinkShowsTheFaviconOfItsDomain) {
    ASSERT_EQ(server_.control("favicon", {{"domain", "example.org"}, {"url", (server_.baseUrl() + "/no-such-icon.png").toStdString()}}).status, 200);
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    ASSERT_FALSE(createInEmptyInbox(a, "read example.org/guide").is_null());
    const json shown = listWhere(a, [](const json& l) {
        const auto r = rowTitled(l, "read example.org/guide");
        return r && r->contains("favicon");
    }, 15000);
    ASSERT_FALSE(shown.is_null());
    const json row = *rowTitled(shown, "read example.org/guide");
    EXPECT_GT(rectOf(row["favicon"]).left(), rectOf(row["checkbox"]).right() + 100) << "after the title";
    grabBoth(a, "inbox-row-favicon");
}

// A title too long for one line wraps in the running window: its row shows it on more lines and
// is as much taller, the rows around it one line high.
TEST_F(InboxAcrossProcesses, ALongTitleWrapsOntoMoreLinesOfItsRow) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string title = "call the plumber about the dripping kitchen tap and ask whether the spare parts for the old mixer can come "
                              "before the family visits";
    ASSERT_FALSE(createInEmptyInbox(a, "water plants").is_null());
    const json idle = listWhere(a, [](const json& l) { return l.contains("newTask") && !l["newTask"].value("editing", true) && l["rows"].size() == 1; });
    ASSERT_FALSE(idle.is_null());
    const json shown = createInTopRow(a, idle, title);
    ASSERT_FALSE(shown.is_null());
    const json row = *rowTitled(shown, title);
    const json other = *rowTitled(shown, "water plants");
    EXPECT_GE(row.value("titleLines", 0), 2) << row.dump();
    EXPECT_EQ(other.value("titleLines", 0), 1);
    EXPECT_GE(rectOf(row["rect"]).height(), rectOf(other["rect"]).height() + 16 * (row.value("titleLines", 1) - 1));
    grabBoth(a, "inbox-row-long-title");
}

// The Inbox's ordering button in the running window: "Label" in its popover stores
// "groupByLabel" in the preferences and regroups the tasks by their labels (a task with two
// labels under both, the unlabelled last), "None" brings back the one section in box order.
TEST_F(InboxAcrossProcesses, TheOrderingButtonsLabelStoresTheOptionAndGroupsTheTasks) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json water = ok(a, {{"method", "createTask"}, {"title", "water plants"}, {"labels", {"home"}}, {"scope", "inbox"}});
    const json report = ok(a, {{"method", "createTask"}, {"title", "send report"}, {"labels", {"home", "work"}}, {"scope", "inbox"}});
    const json milk = ok(a, {{"method", "createTask"}, {"title", "buy milk"}, {"scope", "inbox"}});
    const std::string waterId = water["taskId"], reportId = report["taskId"], milkId = milk["taskId"];
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["rows"].size() == 3; }).is_null());
    auto screenWhere = [&](const std::function<bool(const json&)>& holds) {
        json screen;
        for (int tries = 0; tries < 200; ++tries) {
            screen = command(a, json{{"method", "screen"}});
            if (holds(screen)) return screen;
            QThread::msleep(150);
        }
        ADD_FAILURE() << "the screen never matched; last: " << screen.dump();
        return json();
    };
    const json unordered = screenWhere([](const json& s) { return s["screen"].value("page", std::string()) == "inbox"; });
    ASSERT_FALSE(unordered.is_null());
    EXPECT_EQ(unordered["title"], "Quillane | Inbox");
    EXPECT_EQ(unordered["screen"]["ordering"], "none");
    EXPECT_EQ(unordered["screen"]["sections"], json::array({{{"id", "_inbox"}, {"name", "Inbox"}, {"taskIds", {milkId, reportId, waterId}}}}))
        << "the newest inbox task on top";
    grabBoth(a, "inbox-ordering-none");

    clickAt(rectOf(unordered["screen"]["orderingButton"]));
    const json open = screenWhere([](const json& s) { return s["screen"]["orderingPopover"].contains("Label"); });
    ASSERT_FALSE(open.is_null());
    grab(a, "inbox-ordering-popover-light");
    clickAt(rectOf(open["screen"]["orderingPopover"]["Label"]));
    const json grouped = screenWhere([](const json& s) { return s["screen"].value("ordering", std::string()) == "groupByLabel"; });
    ASSERT_FALSE(grouped.is_null());
    EXPECT_TRUE(grouped["screen"]["headers"].get<bool>());
    EXPECT_EQ(grouped["screen"]["sections"], json::array({{{"id", "home"}, {"name", "home"}, {"taskIds", {reportId, waterId}}},
                                                         {{"id", "work"}, {"name", "work"}, {"taskIds", {reportId}}},
                                                         {{"id", "no-match-group"}, {"name", "No label"}, {"taskIds", {milkId}}}}));
    // The preference holds the option's name as a JSON text.
    json stored;
    EXPECT_TRUE(until([&] {
        QFile file(a.dataFile("preferences.json"));
        if (!file.open(QIODevice::ReadOnly)) return false;
        stored = json::parse(file.readAll().toStdString(), nullptr, false);
        return stored.is_object() && stored.value("inbox_ordering_option", json()) == json("\"groupByLabel\"");
    })) << "the choice is stored: " << stored.dump();
    grabBoth(a, "inbox-ordering-label");

    // Each group under its header; a click on "home" folds its two rows away, Right on the
    // header (which holds the keyboard) unfolds them.
    const auto headerNamed = [](const json& list, const std::string& name) -> json {
        for (const json& header : list.value("headers", json::array()))
            if (header.value("name", std::string()) == name) return header;
        return json();
    };
    const json headed = listWhere(a, [&](const json& l) {
        return l["headers"].size() == 3 && l["rows"].size() == 4 && !headerNamed(l, "home").is_null();
    });
    ASSERT_FALSE(headed.is_null());
    EXPECT_TRUE(headerNamed(headed, "home")["expanded"].get<bool>());
    clickAt(rectOf(headerNamed(headed, "home")["rect"]));
    const json folded = listWhere(a, [&](const json& l) { return !headerNamed(l, "home").value("expanded", true) && l["rows"].size() == 2; });
    ASSERT_FALSE(folded.is_null());
    EXPECT_FALSE(rowTitled(folded, "water plants").has_value()) << "home's rows are folded away";
    EXPECT_TRUE(rowTitled(folded, "send report").has_value()) << "under work it still shows";
    grab(a, "inbox-section-folded-light");
    key("Right");
    ASSERT_FALSE(listWhere(a, [&](const json& l) { return headerNamed(l, "home").value("expanded", false) && l["rows"].size() == 4; }).is_null());

    // "home" folded by a click on its header, then "buy milk" pressed and dragged to rest on that
    // header: the list once "home" has unfolded under it (null if it never does); `shut` is the
    // list while it was folded, `onHome` where the pointer rests.
    const auto pointAt = [&](QPoint p) { xdotool(xvfb_.display(), {"mousemove", QString::number(p.x()), QString::number(p.y())}); };
    const auto restOnFoldedHome = [&](json& shut, QPoint& onHome) {
        const json open = listWhere(a, [&](const json& l) { return headerNamed(l, "home").value("expanded", false) && l["rows"].size() == 4; });
        if (open.is_null()) return json();
        clickAt(rectOf(headerNamed(open, "home")["rect"]));
        shut = listWhere(a, [&](const json& l) { return !headerNamed(l, "home").value("expanded", true) && l["rows"].size() == 2; });
        if (shut.is_null()) return json();
        const QRect milkRow = rectOf((*rowTitled(shut, "buy milk"))["rect"]);
        const QPoint from(milkRow.right() - 240, milkRow.center().y());
        onHome = rectOf(headerNamed(shut, "home")["rect"]).center();
        pointAt(from);
        xdotool(xvfb_.display(), {"mousedown", "1"});
        for (int i = 1; i <= 12; ++i) pointAt(from + (onHome - from) * i / 12);
        return listWhere(a, [&](const json& l) { return headerNamed(l, "home").value("expanded", false) && l["rows"].size() == 4; }, 10000);
    };
    // Folded again, "home" unfolds under a task dragged to rest on its header, and folds again
    // once the drag has gone to another group without dropping there. Escape ends the drag.
    {
        json shut;
        QPoint onHome;
        const json unfolded = restOnFoldedHome(shut, onHome);
        ASSERT_FALSE(shut.is_null());
        EXPECT_FALSE(unfolded.is_null()) << command(a, json{{"method", "taskList"}}).dump() << inputTrace(a);
        grabBoth(a, "inbox-section-unfolded-under-a-drag");
        if (!unfolded.is_null()) {
            const QPoint onNoLabel = rectOf(headerNamed(unfolded, "No label")["rect"]).center() + QPoint(0, 30);
            for (int i = 1; i <= 6; ++i) pointAt(onHome + (onNoLabel - onHome) * i / 6);
            EXPECT_FALSE(listWhere(a, [&](const json& l) { return !headerNamed(l, "home").value("expanded", true) && l["rows"].size() == 2; }, 10000)
                             .is_null())
                << command(a, json{{"method", "taskList"}}).dump() << inputTrace(a);
        }
        key("Escape");
        xdotool(xvfb_.display(), {"mouseup", "1"});
        EXPECT_FALSE(listWhere(a, [&](const json& l) {
            return !headerNamed(l, "home").value("expanded", true) && l["rows"].size() == 2 && !l.contains("dropLine") && rowTitled(l, "buy milk").has_value();
        }, 10000).is_null());
        EXPECT_TRUE(until([&] { return command(a, json{{"method", "focus"}}).value("path", json::array()).dump().find("\"taskList\"") != std::string::npos; }, 5000))
            << command(a, json{{"method", "focus"}}).dump();
        clickAt(rectOf(headerNamed(shut, "home")["rect"]));
        ASSERT_FALSE(listWhere(a, [&](const json& l) { return headerNamed(l, "home").value("expanded", false) && l["rows"].size() == 4; }).is_null());
    }

    // Folded once more, "home" unfolds under the task resting on its header, and a drop on its
    // rows keeps it open: a task of the Inbox dropped into a group of it moves nowhere (the groups
    // have no order of the user's), nothing goes out, and the keyboard stays in the list.
    {
        const auto boxesBefore = pushes("boxes");
        json shut;
        QPoint onHome;
        const json unfolded = restOnFoldedHome(shut, onHome);
        ASSERT_FALSE(shut.is_null());
        ASSERT_FALSE(unfolded.is_null()) << command(a, json{{"method", "taskList"}}).dump() << inputTrace(a);
        // Onto "water plants" under "home", until the list has seen the drag there.
        const QPoint onWater = rectOf((*rowTitled(unfolded, "water plants"))["rect"]).center() + QPoint(120, 0);
        for (int i = 1; i <= 4; ++i) pointAt(onHome + (onWater - onHome) * i / 4);
        EXPECT_TRUE(until([&] {
            pointAt(onWater + QPoint(0, 1));
            pointAt(onWater);
            return command(a, json{{"method", "taskList"}}).value("dragAt", json::object()).value("y", 0) == onWater.y();
        }, 10000)) << inputTrace(a);
        xdotool(xvfb_.display(), {"mouseup", "1"});
        EXPECT_FALSE(listWhere(a, [&](const json& l) { return !l.contains("dragAt") && headerNamed(l, "home").value("expanded", false); }, 10000).is_null());
        // Longer than the fold's delay after the drag went: still open, the tasks where they were.
        QThread::msleep(1000);
        const json after = command(a, json{{"method", "taskList"}});
        EXPECT_TRUE(headerNamed(after, "home").value("expanded", false)) << "the drop keeps what the drag unfolded open: " << after.dump();
        EXPECT_EQ(after["rows"].size(), 4u) << after.dump();
        const auto milkNow = rowTitled(after, "buy milk");
        ASSERT_TRUE(milkNow.has_value());
        EXPECT_EQ(milkNow->value("labels", json::array()), json::array()) << "dropped into a group, the task is as it was";
        EXPECT_EQ(pushesSince("boxes", boxesBefore).size(), 0u);
        EXPECT_TRUE(until([&] { return command(a, json{{"method", "focus"}}).value("path", json::array()).dump().find("\"taskList\"") != std::string::npos; }, 5000))
            << command(a, json{{"method", "focus"}}).dump();
    }

    // A new task given a label no task had: its header and, under it, its row, drawn.
    const json idle = listWhere(a, [](const json& l) { return l.contains("newTask"); });
    ASSERT_FALSE(idle.is_null());
    ASSERT_FALSE(createInTopRow(a, idle, "pack tent").is_null());
    ASSERT_TRUE(editTitleOf(a, "pack tent"));
    key("alt+l");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l.contains("popover") && l["popover"]["name"] == "labelsSelectionPopover"; }, 5000).is_null());
    type("camping");
    QThread::msleep(300);
    key("Return");
    key("Escape");
    const json camping = listWhere(a, [&](const json& l) {
        const auto r = rowTitled(l, "pack tent");
        return !l.contains("popover") && !headerNamed(l, "camping").is_null() && r && r->value("labels", json::array()) == json::array({"camping"});
    }, 10000);
    ASSERT_FALSE(camping.is_null());
    const QRect tent = rectOf((*rowTitled(camping, "pack tent"))["rect"]);
    const std::string tentId = (*rowTitled(camping, "pack tent"))["id"];
    EXPECT_GT(tent.top(), rectOf(headerNamed(camping, "camping")["rect"]).top()) << "the row stands under its header";
    ASSERT_TRUE(until([&] { return shellStill(a); }));
    EXPECT_GT(inkIn(a, tent), 20) << "the new label's row is drawn";
    grabBoth(a, "inbox-ordering-label-new");

    // "None" again, by keys: the popover takes the keyboard, Down highlights its first entry and
    // Return chooses it: the box order, without headers.
    const json back = screenWhere([](const json& s) { return s["screen"].contains("orderingButton"); });
    clickAt(rectOf(back["screen"]["orderingButton"]));
    const json reopened = screenWhere([](const json& s) { return s["screen"]["orderingPopover"].contains("None"); });
    ASSERT_FALSE(reopened.is_null());
    const auto keyboardIn = [&](const std::string& name) {
        const json focus = command(a, json{{"method", "focus"}});
        const json path = focus.value("path", json::array());
        return std::find(path.begin(), path.end(), json(name)) != path.end();
    };
    ASSERT_TRUE(until([&] { return keyboardIn("orderingOptionsPopover"); }, 5000)) << command(a, json{{"method", "focus"}}).dump();
    key("Down");
    key("Return");
    const json none = screenWhere([](const json& s) {
        return s["screen"].value("ordering", std::string()) == "none" && s["screen"]["orderingPopover"].empty();
    });
    ASSERT_FALSE(none.is_null()) << inputTrace(a);
    EXPECT_FALSE(keyboardIn("orderingOptionsPopover")) << "the keyboard left the closed popover";
    EXPECT_FALSE(none["screen"]["headers"].get<bool>());
    EXPECT_EQ(none["screen"]["sections"][0]["taskIds"], json({tentId, milkId, reportId, waterId}));
}

// Today in the running window: titled "Quillane | Today", grouped by due date at first
// (overdue above today); a task due tomorrow is not there.
// A long Inbox scrolls by its scroll bar (the thumb dragged to the foot brings the oldest task
// into view) and by the wheel (back up towards the newest); the bar is the page's thin one.
TEST_F(InboxAcrossProcesses, ALongInboxScrollsByItsBarAndByTheWheel) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    constexpr int kTasks = 60;
    for (int i = 1; i <= kTasks; ++i) ok(a, {{"method", "createTask"}, {"title", QStringLiteral("task %1").arg(i, 2, 10, QChar('0')).toStdString()}, {"scope", "inbox"}});
    // The rows fully inside the list's room, top to bottom.
    const auto inView = [](const json& l) {
        std::vector<std::string> titles;
        const QRect room = rectOf(l["rect"]);
        for (const json& row : l["rows"])
            if (room.contains(rectOf(row["rect"]))) titles.push_back(row["title"].get<std::string>());
        return titles;
    };
    const json atRest = listWhere(a, [&](const json& l) {
        const std::vector<std::string> shown = inView(l);
        return l["scrollBar"].value("shown", false) && l["scrollBar"]["maximum"].get<int>() > 0 && !shown.empty() && shown.front() == "task 60";
    });
    ASSERT_FALSE(atRest.is_null());
    EXPECT_EQ(atRest["scrollBar"]["value"], 0);
    const QRect bar = rectOf(atRest["scrollBar"]["rect"]);
    EXPECT_LE(bar.width(), 20) << "a thin bar at the list's edge";
    EXPECT_EQ(bar.right(), rectOf(atRest["rect"]).right());
    grabBoth(a, "inbox-long");

    // The thumb (at the top while at rest) pressed and dragged in steps to the bar's foot.
    const auto pointAt = [&](int px, int py) { xdotool(xvfb_.display(), {"mousemove", QString::number(px), QString::number(py)}); };
    const int x = bar.center().x();
    pointAt(x, bar.top() + 14);
    xdotool(xvfb_.display(), {"mousedown", "1"});
    for (int i = 1; i <= 6; ++i) pointAt(x, bar.top() + 14 + (bar.height() / 2 - 14) * i / 6);
    const json halfway = listWhere(a, [&](const json& l) {
        const int value = l["scrollBar"]["value"].get<int>();
        return value > 0 && value < l["scrollBar"]["maximum"].get<int>();
    }, 10000);
    ASSERT_FALSE(halfway.is_null());
    const std::vector<std::string> middle = inView(halfway);
    ASSERT_FALSE(middle.empty());
    EXPECT_LT(middle.front(), "task 60") << "older tasks came into view";
    EXPECT_GT(middle.back(), "task 01");
    grabBoth(a, "inbox-long-dragging");
    for (int i = 1; i <= 6; ++i) pointAt(x, bar.top() + bar.height() / 2 + (bar.height() / 2 + 40) * i / 6);
    xdotool(xvfb_.display(), {"mouseup", "1"});
    const json atFoot = listWhere(a, [&](const json& l) {
        const std::vector<std::string> shown = inView(l);
        return l["scrollBar"]["value"] == l["scrollBar"]["maximum"] && !shown.empty() && shown.back() == "task 01";
    }, 10000);
    ASSERT_FALSE(atFoot.is_null());

    // The wheel over the rows scrolls back up: newer tasks come into view.
    const QRect room = rectOf(atFoot["rect"]);
    pointAt(room.center().x(), room.center().y());
    for (int i = 0; i < 3; ++i) xdotool(xvfb_.display(), {"click", "4"});
    const std::string footTop = inView(atFoot).front();
    const json wheeled = listWhere(a, [&](const json& l) {
        const std::vector<std::string> shown = inView(l);
        return l["scrollBar"]["value"].get<int>() < atFoot["scrollBar"]["maximum"].get<int>() && !shown.empty() && shown.front() > footTop;
    }, 10000);
    ASSERT_FALSE(wheeled.is_null());
    EXPECT_NE(inView(wheeled).back(), "task 01") << "the oldest task went below the view";

    // A row dragged to rest near the list's bottom edge: the list scrolls on by itself to its
    // foot, the line following the rows; then held above the list (over the page's header) it
    // scrolls back up to the newest task. Escape ends the drag where it started: nothing moved,
    // and the keyboard is in the list.
    const json start = wheeled;
    const json* grabbed = nullptr;
    for (const json& row : start["rows"])
        if (rectOf(start["rect"]).contains(rectOf(row["rect"]))) {
            grabbed = &row;
            break;
        }
    ASSERT_NE(grabbed, nullptr);
    const std::string draggedId = (*grabbed)["id"];
    const QRect pressedRow = rectOf((*grabbed)["rect"]);
    const int dragX = pressedRow.right() - 240;
    const QRect list = rectOf(start["rect"]);
    pointAt(dragX, pressedRow.center().y());
    xdotool(xvfb_.display(), {"mousedown", "1"});
    const int nearFoot = list.bottom() - 30;
    for (int i = 1; i <= 12; ++i) pointAt(dragX, pressedRow.center().y() + (nearFoot - pressedRow.center().y()) * i / 12);
    const json scrolledDown = listWhere(a, [&](const json& l) {
        const std::vector<std::string> shown = inView(l);
        return l["scrollBar"]["value"] == l["scrollBar"]["maximum"] && !shown.empty() && shown.back() == "task 01" && l.contains("dropLine");
    }, 10000);
    EXPECT_FALSE(scrolledDown.is_null()) << command(a, json{{"method", "taskList"}}).dump() << inputTrace(a);
    grabBoth(a, "inbox-long-drag-scrolled-to-the-foot");
    for (int i = 1; i <= 12; ++i) pointAt(dragX, nearFoot + (list.top() - 20 - nearFoot) * i / 12);
    const json scrolledUp = listWhere(a, [&](const json& l) {
        const std::vector<std::string> shown = inView(l);
        return l["scrollBar"]["value"] == 0 && !shown.empty() && shown.front() == "task 60";
    }, 10000);
    EXPECT_FALSE(scrolledUp.is_null()) << command(a, json{{"method", "taskList"}}).dump() << inputTrace(a);
    key("Escape");
    xdotool(xvfb_.display(), {"mouseup", "1"});
    const json ended = listWhere(a, [&](const json& l) { return !l.contains("dropLine") && l["rows"].size() > 0; }, 10000);
    ASSERT_FALSE(ended.is_null());
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM jobs") == json(0); }));
    const json order = command(a, json{{"method", "screen"}})["screen"]["sections"][0]["taskIds"];
    ASSERT_EQ(order.size(), std::size_t(kTasks));
    EXPECT_EQ(order[std::size_t(kTasks - std::stoi(std::string((*grabbed)["title"]).substr(5)))], draggedId) << "the dragged task kept its place";
    EXPECT_TRUE(until([&] { return ok(a, {{"method", "focus"}}).value("path", json::array()).dump().find("\"taskList\"") != std::string::npos; }, 5000))
        << ok(a, {{"method", "focus"}}).dump();
}

TEST_F(InboxAcrossProcesses, TodayOpensGroupedByDueDate) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const QDate today = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Berlin")).date();
    auto dueOn = [](QDate date) { return json{{"date", date.toString(Qt::ISODate).toStdString()}, {"runtimeType", "date"}}; };
    json screen;
    // Nothing due yet: the page empty, then left while the tasks are made.
    ok(a, {{"method", "replaceRoute"}, {"path", "/today"}});
    ASSERT_TRUE(until([&] {
        screen = command(a, json{{"method", "screen"}});
        return screen["screen"].value("page", std::string()) == "today" && showsNoTask(screen);
    })) << screen.dump();
    raise(a);
    grabBoth(a, "today-empty");
    ok(a, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    const std::string nowId = ok(a, {{"method", "createTask"}, {"title", "pay rent"}, {"due", dueOn(today)}})["taskId"];
    const std::string lateId = ok(a, {{"method", "createTask"}, {"title", "call mum"}, {"due", dueOn(today.addDays(-1))}})["taskId"];
    ok(a, {{"method", "createTask"}, {"title", "plan trip"}, {"due", dueOn(today.addDays(1))}});
    ok(a, {{"method", "replaceRoute"}, {"path", "/today"}});
    const bool grouped = until([&] {
        screen = command(a, json{{"method", "screen"}});
        return screen["screen"].value("page", std::string()) == "today" && screen["screen"]["sections"].size() == 2;
    });
    ASSERT_TRUE(grouped) << screen.dump();
    EXPECT_EQ(screen["title"], "Quillane | Today");
    EXPECT_EQ(screen["screen"]["ordering"], "groupByDueDate");
    EXPECT_TRUE(screen["screen"]["headers"].get<bool>());
    EXPECT_EQ(screen["screen"]["sections"], json::array({{{"id", "overdue"}, {"name", "Overdue"}, {"taskIds", {lateId}}},
                                                        {{"id", "today"}, {"name", "Today"}, {"taskIds", {nowId}}}}));
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["rows"].size() == 2; }).is_null());
    grabBoth(a, "today-grouped");
}

// The Inbox's banner. The backend hands a device the account as one snapshot with its dismissed
// banners; a banner shows once its device knows them. Alice's first device changes a setting
// (so the account has a history to fold); her second device, on its first sync, shows the
// banner; its dismiss button sends the account event, and the banner collapses there and is
// known dismissed on the first device too. Today's banner is its own and still shows; a new
// visit of the Inbox shows no banner from the start.
TEST_F(InboxAcrossProcesses, ADismissedBannerSendsTheAccountEventAndStaysHiddenOnTheNextVisit) {
    ASSERT_EQ(server_.control("snapshots", {{"kind", "account"}, {"enabled", true}}).status, 200);
    Device& a = firstDeviceOfAlice("A");
    ok(a, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    ok(a, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
    ASSERT_TRUE(until([&] {
        for (const auto& [ulid, payload] : pushes("account"))
            if (payload.contains("settingsChanged")) return true;
        return false;
    })) << logsOfEveryDevice();
    Device& b = otherDeviceOfAlice("B");
    fitWindow(b);
    json screen;
    auto bannerWhere = [&](Device& device, const std::function<bool(const json&)>& holds) {
        return until([&] {
            screen = command(device, json{{"method", "screen"}});
            if (!screen["screen"].is_object()) return false;
            const json banner = screen["screen"].value("banner", json());
            return banner.is_object() && holds(banner);
        });
    };
    auto isShown = [](const char* id) {
        return [id](const json& b) {
            return b["id"] == id && b.value("known", false) && b.value("shown", false) && b.value("settled", false) && b.contains("dismiss");
        };
    };
    auto isGone = [](const char* id) {
        return [id](const json& b) {
            return b["id"] == id && b.value("known", false) && b.value("dismissed", false) && b.value("settled", false) && !b.value("shown", true);
        };
    };
    ASSERT_TRUE(bannerWhere(b, isShown("inbox-introduction"))) << screen.dump() << logsOfEveryDevice();
    EXPECT_EQ(screen["title"], "Quillane | Inbox");
    ASSERT_FALSE(listWhere(b, [](const json& l) { return l.contains("newTask"); }).is_null());
    raise(b);
    grabBoth(b, "inbox-banner");
    ASSERT_TRUE(bannerWhere(b, isShown("inbox-introduction"))) << screen.dump();
    clickAt(rectOf(screen["screen"]["banner"]["dismiss"]));
    ASSERT_TRUE(bannerWhere(b, isGone("inbox-introduction"))) << screen.dump();
    EXPECT_EQ(screen["screen"]["banner"]["visibility"], 0.0);
    auto dismissals = [&] {
        int found = 0;
        for (const auto& [ulid, payload] : pushes("account"))
            if (payload.value("bannerDismissed", json::object()).value("bannerId", std::string()) == "inbox-introduction") ++found;
        return found;
    };
    ASSERT_TRUE(until([&] { return dismissals() == 1; })) << logsOfEveryDevice();
    // The first device hears of it and knows its banner dismissed.
    EXPECT_TRUE(bannerWhere(a, isGone("inbox-introduction"))) << screen.dump();

    ok(b, {{"method", "replaceRoute"}, {"path", "/today"}});
    ASSERT_TRUE(bannerWhere(b, isShown("today-introduction"))) << "another banner stays: " << screen.dump();
    ok(b, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    ASSERT_TRUE(bannerWhere(b, isGone("inbox-introduction"))) << screen.dump();
    EXPECT_EQ(screen["screen"]["banner"]["visibility"], 0.0) << "never shown on this visit";
    EXPECT_EQ(dismissals(), 1);
}

// "/inbox?createNewTask=true" opens the Inbox with its top row taking the typing: a task typed
// there lands on top, made on the Inbox.
TEST_F(InboxAcrossProcesses, TheCreateNewTaskLinkFocusesTheTopRow) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    ok(a, {{"method", "createTask"}, {"title", "older task"}, {"scope", "inbox"}});
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["rows"].size() == 1; }).is_null());
    ok(a, {{"method", "replaceRoute"}, {"path", "/today"}});
    ASSERT_TRUE(until([&] { return command(a, json{{"method", "screen"}})["screen"].value("page", std::string()) == "today"; }));
    ok(a, {{"method", "navigate"}, {"path", "/inbox?createNewTask=true"}});
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l.contains("newTask") && l["newTask"].value("editing", false); }).is_null());
    type("new idea");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("title", std::string()) == "new idea"; }).is_null());
    key("Return");
    const json created = listWhere(a, [](const json& l) { return l["rows"].size() == 2; });
    ASSERT_FALSE(created.is_null());
    EXPECT_EQ(created["rows"][0]["title"], "new idea") << "on top";
    const std::string id = created["rows"][0]["id"];
    json seen;
    EXPECT_TRUE(until([&] {
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == id && payload.contains("taskCreated")) {
                seen = payload["taskCreated"];
                return true;
            }
        return false;
    }));
    EXPECT_NE(seen.dump().find("inbox"), std::string::npos) << seen.dump();

    // The window's own keys from the emptied title, which keeps the keyboard: Tab moves it on to
    // the banner's first button above, typing nothing; Shift+Tab brings it back; and Down, which
    // the button does not take, moves it to the nearest control below, back in the list.
    const auto keyboard = [&] { return command(a, json{{"method", "focus"}}).value("path", json::array()).dump(); };
    const auto holds = [](const std::string& path, const char* name) { return path.find('"' + std::string(name) + '"') != std::string::npos; };
    std::string at;
    ASSERT_TRUE(until([&] { return holds(at = keyboard(), "newTaskTitle"); }, 5000)) << at;
    const struct {
        const char* keys;
        const char* in;  // where the keyboard goes
        const char* notIn;
    } steps[] = {{"Tab", "taskPageBanner", "newTaskTitle"}, {"shift+Tab", "newTaskTitle", "taskPageBanner"},
                 {"Tab", "taskPageBanner", "newTaskTitle"}, {"Down", "taskList", "taskPageBanner"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        key(step.keys);
        EXPECT_TRUE(until([&] { return holds(at = keyboard(), step.in) && !holds(at, step.notIn); }, 5000)) << at << inputTrace(a);
        const json list = command(a, json{{"method", "taskList"}});
        EXPECT_EQ(list["newTask"].value("title", std::string("?")), "") << "the key typed nothing";
        EXPECT_EQ(list["rows"].size(), 2u);
        EXPECT_EQ(command(a, json{{"method", "screen"}}).value("route", std::string()), "/inbox?createNewTask=true") << "the page stays";
    }

    // Shift+Tab on round the window's controls: the keyboard goes from control to control and
    // never stops on a sidebar row, which takes a click alone (Enter and Space do nothing there).
    std::set<std::string> reached;
    for (int i = 0; i < 24; ++i) {
        key("shift+Tab");
        at = keyboard();
        const json focus = command(a, json{{"method", "focus"}});
        const std::string control = focus.value("focus", json()).is_string() ? focus["focus"].get<std::string>() : std::string("none");
        reached.insert(control);
        EXPECT_NE(control, "none") << "the keyboard left the window";
        EXPECT_NE(control, "quillane::SidebarTile") << at;
        EXPECT_NE(control, "quillane::SidebarGroupHeader") << at;
    }
    EXPECT_GT(reached.size(), 1u);
    EXPECT_EQ(command(a, json{{"method", "screen"}}).value("route", std::string()), "/inbox?createNewTask=true") << "the keys opened nothing";
}

// Tasks in the running window: "Quillane | Tasks" on the me tab; Done shows the completed task;
// the search tab's typed term filters every task.
TEST_F(InboxAcrossProcesses, TheTasksPagesTabsAndSearchFilter) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string rentId = ok(a, {{"method", "createTask"}, {"title", "pay rent"}})["taskId"];
    const std::string milkId = ok(a, {{"method", "createTask"}, {"title", "buy milk"}})["taskId"];
    ok(a, {{"method", "completeTask"}, {"taskId", milkId}});
    ok(a, {{"method", "replaceRoute"}, {"path", "/all-tasks"}});
    json screen;
    auto shows = [&](const std::string& tab, const json& ids) {
        return until([&] {
            screen = command(a, json{{"method", "screen"}});
            return screen["screen"].value("tab", json()) == json(tab) && screen["screen"]["sections"].size() == 1 &&
                   screen["screen"]["sections"][0]["taskIds"] == ids;
        });
    };
    ASSERT_TRUE(shows("me", json{rentId})) << screen.dump();
    EXPECT_EQ(screen["title"], "Quillane | Tasks");
    EXPECT_EQ(screen["screen"]["page"], "allTasks");
    // The list shows its row where it stays (the page has settled), then the window's tabs are read.
    ASSERT_FALSE(listWhere(a, [&](const json& l) { return rowTitled(l, "pay rent").has_value(); }).is_null());
    raise(a);
    screen = command(a, json{{"method", "screen"}});
    ASSERT_EQ(screen["screen"]["tabs"].size(), 5u) << screen.dump();
    grabBoth(a, "tasks-me");
    screen = command(a, json{{"method", "screen"}});
    const json tabs = screen["screen"]["tabs"];
    // Nobody else has a task of Alice's: the others tab is empty.
    clickAt(rectOf(tabs[2]));
    ASSERT_TRUE(until([&] {
        screen = command(a, json{{"method", "screen"}});
        return screen["screen"].value("tab", json()) == json("others") && showsNoTask(screen);
    })) << screen.dump();
    grab(a, "tasks-empty-light");
    clickAt(rectOf(tabs[4]));
    ASSERT_TRUE(shows("done", json{milkId})) << screen.dump();
    grab(a, "tasks-done-light");
    clickAt(rectOf(tabs[0]));
    ASSERT_TRUE(shows("search", json{milkId, rentId})) << screen.dump();
    type("rent");
    ASSERT_TRUE(shows("search", json{rentId})) << screen.dump();
    // The typing reports its search once it pauses: "Search Term Changed" from "all-tasks".
    std::string tracked;
    EXPECT_TRUE(until([&] { return trackedEvent("Search Term Changed", "page", "all-tasks", &tracked); })) << tracked;
    grabBoth(a, "tasks-search");
}

// The feed in Alice's running window: Bob assigns her a task of his; the row arrives unread with
// the pill "1"; a double click on "On it 🚀" sends one message; Down and Enter open the task beside
// the feed with one read event; Escape closes it; Bob's next message stands for both entries,
// Ctrl+U reads it and Backspace deletes both for good.
TEST_F(InboxAcrossProcesses, TheFeedShowsBobsAssignmentOpensItAndMarksItRead) {
    auto devices = aliceAndBobDevices();
    auto& a = devices.alice;
    auto& b = devices.bob;
    fitWindow(a);
    const std::string t = newId();
    ok(b, {{"method", "createTask"}, {"title", "Review the draft"}, {"taskId", t}});
    ok(b, {{"method", "sendEvent"}, {"event", {{"id", t}, {"userUuid", userId_}, {"runtimeType", "individualAccessGranted"}}}});
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM tasks WHERE id = ?", QString::fromStdString(t)) == json(1); }))
        << logsOfEveryDevice();
    ok(a, {{"method", "replaceRoute"}, {"path", "/updates"}});
    json screen;
    const auto feedWhere = [&](const std::function<bool(const json&)>& holds) { return feedShows(a, holds, screen); };
    ASSERT_TRUE(feedWhere([](const json& f) { return f["updateIds"].empty() && f["pill"].is_null(); })) << screen.dump();
    EXPECT_EQ(screen["title"], "Quillane | Updates");
    raise(a);
    grabBoth(a, "updates-empty");
    // Each tab has its own message while it has nothing; back on All for what follows. The
    // window is light again before the clicks.
    ASSERT_TRUE(until([&] { return ok(a, {{"method", "shell"}}).value("shell", json::object()).value("dark", true) == false; }));
    ASSERT_TRUE(feedWhere([](const json& f) { return f["tabs"].size() == 4u; })) << screen.dump();
    const json tabs = screen["screen"]["tabs"];
    for (const auto& tab : {std::pair{3, "lists"}, std::pair{1, "tasks"}, std::pair{2, "messages"}}) {
        const int index = tab.first;
        const char* const name = tab.second;
        clickAt(rectOf(tabs[index]));
        ASSERT_TRUE(feedWhere([&](const json& f) { return f["tab"] == name; })) << screen.dump();
        grab(a, QStringLiteral("updates-empty-%1-light").arg(QString::fromLatin1(name)));
    }
    clickAt(rectOf(tabs[0]));
    ASSERT_TRUE(feedWhere([](const json& f) { return f["tab"] == "all"; })) << screen.dump();

    ok(b, {{"method", "sendEvent"}, {"event", {{"id", t}, {"assigneeId", userId_}, {"runtimeType", "assigneeChanged"}}}});
    ASSERT_TRUE(feedWhere([](const json& f) { return f["updateIds"].size() == 1 && f["unread"] == 1 && f["pill"] == "1" && f["rows"].size() == 1; }))
        << screen.dump() << logsOfEveryDevice();
    const std::string assignment = screen["screen"]["updateIds"][0];
    grabBoth(a, "updates-assignment");
    auto messagesSaying = [&](const std::string& text) {
        int found = 0;
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == t && payload.dump().find(text) != std::string::npos) ++found;
        return found;
    };
    ASSERT_TRUE(feedWhere([](const json& f) { return f["rows"].size() == 1 && f["rows"][0]["actions"].contains("On it 🚀"); })) << screen.dump();
    // The page has stopped moving in (its pill counts as shown), so a click lands where the probe says.
    ASSERT_TRUE(until([&] { return command(a, json{{"method", "controlRect"}, {"name", "updatesUnreadPill"}}).value("shown", false); }));
    screen = command(a, json{{"method", "screen"}});
    const QRect onIt = rectOf(screen["screen"]["rows"][0]["actions"]["On it 🚀"]);
    xdotool(xvfb_.display(), {"mousemove", QString::number(onIt.center().x()), QString::number(onIt.center().y()), "click", "--repeat", "2", "--delay", "60", "1"});
    ASSERT_TRUE(until([&] { return messagesSaying("On it") >= 1; })) << logsOfEveryDevice();
    // The done flag is stored: the button has gone, and still one message went out.
    ASSERT_TRUE(feedWhere([](const json& f) { return f["rows"].size() == 1 && !f["rows"][0]["actions"].contains("On it 🚀"); })) << screen.dump();
    EXPECT_EQ(messagesSaying("On it"), 1);

    auto pushesFor = [&](const std::string& id) {
        int found = 0;
        for (const auto& [ulid, payload] : pushes("updates"))
            if (payload.value("uuid", std::string()) == id) ++found;
        return found;
    };
    EXPECT_EQ(pushesFor(assignment), 0);
    key("Down");
    ASSERT_TRUE(feedWhere([&](const json& f) { return f["focused"] == assignment; })) << screen.dump();
    key("Return");
    ASSERT_TRUE(feedWhere([&](const json& f) { return f["opened"] == assignment && f["unread"] == 0; })) << screen.dump();
    EXPECT_EQ(screen["route"], "/updates/tasks/" + t + "?autofocus=none");
    ASSERT_TRUE(until([&] { return pushesFor(assignment) == 1; })) << logsOfEveryDevice();
    grabBoth(a, "updates-opened");
    key("Escape");
    ASSERT_TRUE(feedWhere([&](const json& f) { return f["opened"].is_null() && f["focused"] == assignment; })) << screen.dump();
    EXPECT_EQ(screen["route"], "/updates");
    EXPECT_TRUE(until([&] { return command(a, json{{"method", "screen"}})["title"] == "Quillane | Updates"; })) << "the feed's title again";
    EXPECT_EQ(pushesFor(assignment), 1) << "read once";

    // Bob's message on the same task: one row standing for both entries.
    ok(b, {{"method", "sendMessage"}, {"taskId", t}, {"text", "Thanks!"}, {"messageId", newId()}});
    ASSERT_TRUE(feedWhere([&](const json& f) { return f["updateIds"].size() == 1 && f["updateIds"][0] != assignment && f["unread"] == 1; }))
        << screen.dump();
    const std::string message = screen["screen"]["updateIds"][0];
    // Its "Reply" opens the task beside the feed with the keyboard in the message field, typed
    // into at once, and leaves the entry unread; the first Escape leaves the field, the second
    // comes back to the feed.
    ASSERT_TRUE(feedWhere([](const json& f) { return f["rows"].size() == 1 && f["rows"][0]["actions"].contains("Reply"); })) << screen.dump();
    clickAt(rectOf(screen["screen"]["rows"][0]["actions"]["Reply"]));
    const auto messageField = [&] { return command(a, json{{"method", "controlRect"}, {"name", "taskDetailsMessageInputField"}}); };
    EXPECT_TRUE(until([&] { return messageField().value("focused", false); }, 10000)) << messageField().dump() << inputTrace(a);
    EXPECT_EQ(command(a, json{{"method", "screen"}}).value("route", std::string()), "/updates/tasks/" + t + "?autofocus=message");
    type("ok");
    EXPECT_TRUE(until([&] { return messageField().value("text", std::string()) == "ok"; }, 5000)) << messageField().dump();
    EXPECT_TRUE(feedWhere([&](const json& f) { return f["unread"] == 1 && f["opened"].is_null(); })) << "a reply reads nothing: " << screen.dump();
    EXPECT_EQ(pushesFor(message), 0);
    key("Escape");
    EXPECT_TRUE(until([&] { return !messageField().value("focused", true); }, 5000)) << messageField().dump();
    EXPECT_EQ(command(a, json{{"method", "screen"}}).value("route", std::string()), "/updates/tasks/" + t + "?autofocus=message");
    key("Escape");
    ASSERT_TRUE(until([&] { return command(a, json{{"method", "screen"}}).value("route", std::string()) == "/updates"; }, 10000))
        << command(a, json{{"method", "screen"}}).value("route", std::string()) << inputTrace(a);
    raise(a);
    key("ctrl+u");
    ASSERT_TRUE(feedWhere([](const json& f) { return f["unread"] == 0 && f["pill"].is_null(); })) << screen.dump();
    ASSERT_TRUE(until([&] { return pushesFor(message) == 1; })) << logsOfEveryDevice();
    EXPECT_TRUE(feedWhere([&](const json& f) { return f["focused"] == message; })) << screen.dump();

    // Backspace right after: the row goes with the entry it stands for, each deleted on the server,
    // and it stays gone once every push of the feed is through.
    key("BackSpace");
    ASSERT_TRUE(feedWhere([](const json& f) { return f["updateIds"].empty() && f["focused"].is_null(); })) << screen.dump();
    auto deleted = [&](const std::string& id) {
        for (const auto& [ulid, payload] : pushes("updates"))
            if (payload.value("uuid", std::string()) == id && payload.contains("deleted")) return true;
        return false;
    };
    ASSERT_TRUE(until([&] { return deleted(message) && deleted(assignment); })) << logsOfEveryDevice();
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM jobs") == json(0); })) << logsOfEveryDevice();
    // Gone for good once the deletions have gone out: a history fetched while one travelled does
    // not bring its entry back, even before its acknowledgement is applied.
    EXPECT_EQ(databaseValue(a.databaseFile(), "SELECT count(*) FROM updates"), json(0)) << logsOfEveryDevice();
    EXPECT_TRUE(feedWhere([](const json& f) { return f["updateIds"].empty(); })) << screen.dump();

    // A reminder: Bob moves the task's due a few seconds ahead and Alice asks to be reminded at
    // it. Its entry is stored at once but the feed leaves it out until the time comes, then shows
    // it with "Mark as complete"; a click on the button completes the task, and the keyboard stays
    // with the feed throughout.
    QDateTime dueAt = QDateTime::currentDateTimeUtc().addSecs(12);
    dueAt.setTime(QTime(dueAt.time().hour(), dueAt.time().minute(), dueAt.time().second()));
    ok(b, {{"method", "sendEvent"},
           {"event", {{"id", t}, {"runtimeType", "dueDateChanged"}, {"due", {{"dateWithTime", dueAt.toString(Qt::ISODateWithMs).toStdString()}, {"runtimeType", "dateWithTime"}}}}}});
    ASSERT_TRUE(until([&] {
        return databaseValue(a.databaseFile(), "SELECT count(*) FROM tasks WHERE id = ? AND due_date_with_time IS NOT NULL", QString::fromStdString(t)) == json(1);
    })) << logsOfEveryDevice();
    ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"runtimeType", "reminderChanged"}, {"reminderOffset", {{"type", "minute"}, {"value", 0}}}}}});
    ASSERT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM updates") == json(1); })) << logsOfEveryDevice();
    const json early = command(a, json{{"method", "screen"}});
    if (QDateTime::currentDateTimeUtc() < dueAt) {
        EXPECT_TRUE(early["screen"]["updateIds"].empty()) << "shown before its time: " << early.dump();
    }
    const auto keyboardWithTheFeed = [&] { return ok(a, {{"method", "focus"}}).value("name", std::string()) == "updatesPage"; };
    EXPECT_TRUE(keyboardWithTheFeed()) << command(a, {{"method", "focus"}}).dump();
    ASSERT_TRUE(until([&] {
        return feedShows(a, [](const json& f) { return f["rows"].size() == 1 && f["rows"][0]["actions"].contains("Mark as complete"); }, screen);
    }, 40000)) << screen.dump() << databaseValue(a.databaseFile(), "SELECT reminder_offset_in_minutes || ' ' || due_date_with_time FROM tasks WHERE id = ?", QString::fromStdString(t)).dump() << logsOfEveryDevice();
    EXPECT_GE(QDateTime::currentDateTimeUtc(), dueAt) << "the entry showed before the reminder's time";
    EXPECT_EQ(screen["screen"]["rows"][0]["title"], "Review the draft");
    EXPECT_FALSE(screen["screen"]["rows"][0]["struck"].get<bool>());
    EXPECT_TRUE(keyboardWithTheFeed()) << command(a, {{"method", "focus"}}).dump();
    grabBoth(a, "updates-reminder");
    const QRect complete = rectOf(screen["screen"]["rows"][0]["actions"]["Mark as complete"]);
    xdotool(xvfb_.display(), {"mousemove", QString::number(complete.center().x()), QString::number(complete.center().y())});
    EXPECT_TRUE(databaseValue(a.databaseFile(), "SELECT completed_at IS NULL FROM tasks WHERE id = ?", QString::fromStdString(t)) == json(1))
        << "the hand on the button alone completes nothing";
    clickAt(complete);
    ASSERT_TRUE(until([&] {
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == t && payload.contains("taskCompleted")) return true;
        return false;
    })) << logsOfEveryDevice();
    // A completed task has no reminder to come, so its entry leaves the feed with it.
    ASSERT_TRUE(feedWhere([](const json& f) { return f["updateIds"].empty() && f["rows"].empty(); })) << screen.dump();
    EXPECT_EQ(databaseValue(a.databaseFile(), "SELECT completed_at IS NOT NULL FROM tasks WHERE id = ?", QString::fromStdString(t)), json(1));
    EXPECT_TRUE(keyboardWithTheFeed()) << command(a, {{"method", "focus"}}).dump();
    EXPECT_EQ(screen["route"], "/updates");
}

// 99 entries the stand-in's feed generator sends, about tasks Alice's device never gets: the
// page loads them (the ghost shows meanwhile), hides the rows whose task never came and still
// counts them all, "99+"; the generator refuses an unknown kind and stores nothing of that call.
TEST_F(InboxAcrossProcesses, NinetyNineFeedEntriesShowTheWiderPill) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    ok(a, {{"method", "replaceRoute"}, {"path", "/updates"}});
    json screen;
    auto feedWhere = [&](const std::function<bool(const json&)>& holds) {
        return until([&] {
            screen = command(a, json{{"method", "screen"}});
            return screen["screen"].value("page", std::string()) == "updates" && holds(screen["screen"]);
        });
    };
    ASSERT_TRUE(feedWhere([](const json& f) { return !f.value("loading", true) && f["unread"] == 0; })) << screen.dump();
    const auto refused = server_.control("feed-entries", {{"userId", userId_}, {"entries", {{{"kind", "newGossip"}, {"taskId", newId()}}}}});
    EXPECT_EQ(refused.status, 400);
    json entries = json::array();
    for (int i = 0; i < 99; ++i) entries.push_back({{"kind", "newAssignment"}, {"taskId", newId()}, {"actorId", newId()}});
    EXPECT_EQ(server_.control("feed-entries", {{"userId", userId_}, {"entries", entries}}).json()["sent"], 99);
    ASSERT_TRUE(feedWhere([](const json& f) { return f["unread"] == 99; })) << screen.dump();
    grab(a, "updates-loading-light");
    ASSERT_TRUE(feedWhere([](const json& f) { return !f.value("loading", true) && f["pill"] == "99+"; })) << screen.dump();
    EXPECT_TRUE(screen["screen"]["updateIds"].empty()) << "no task came";

    // Hovered, the count gives its place to the mark-all-read icon of the same size; a click on it
    // marks all 99 read.
    json pill;
    ASSERT_TRUE(until([&] {
        pill = command(a, json{{"method", "controlRect"}, {"name", "updatesUnreadPill"}});
        return pill.value("shown", false);
    })) << pill.dump();
    raise(a);
    pill = command(a, json{{"method", "controlRect"}, {"name", "updatesUnreadPill"}});
    const QRect count(pill["x"].get<int>(), pill["y"].get<int>(), pill["width"].get<int>(), pill["height"].get<int>());
    xdotool(xvfb_.display(), {"mousemove", QString::number(count.center().x()), QString::number(count.center().y())});
    ASSERT_TRUE(feedWhere([](const json& f) { return f.value("pillHovered", false) && f["pill"] == "99+"; })) << screen.dump();
    const json icon = command(a, json{{"method", "controlRect"}, {"name", "updatesUnreadPill"}});
    EXPECT_EQ(icon.value("width", 0), count.width()) << "the icon keeps the count's footprint";
    EXPECT_EQ(icon.value("height", 0), count.height());
    grab(a, "updates-mark-all-read-hovered-light");
    xdotool(xvfb_.display(), {"click", "1"});
    ASSERT_TRUE(feedWhere([](const json& f) { return f["unread"] == 0 && f["pill"].is_null(); })) << screen.dump();

    // Ctrl+U marks them all read as well, the keyboard staying on the page.
    json two = json::array();
    for (int i = 0; i < 2; ++i) two.push_back({{"kind", "newAssignment"}, {"taskId", newId()}, {"actorId", newId()}});
    EXPECT_EQ(server_.control("feed-entries", {{"userId", userId_}, {"entries", two}}).json()["sent"], 2);
    ASSERT_TRUE(feedWhere([](const json& f) { return f["unread"] == 2 && f["pill"] == "2"; })) << screen.dump();
    const json path = ok(a, {{"method", "focus"}}).value("path", json::array());
    EXPECT_TRUE(std::find(path.begin(), path.end(), json("updatesPage")) != path.end()) << "the keyboard is on the page: " << path.dump();
    key("ctrl+u");
    EXPECT_TRUE(feedWhere([](const json& f) { return f["unread"] == 0 && f["pill"].is_null(); })) << screen.dump();
}

// A long feed of every kind Alice's device can show: only the rows in view are built; the arrows
// walk to the last row, which is brought into view at the bottom, and back to the first, which
// brings the header and the tabs back; a shared list's "Add to favorites" stars it and says
// "Added!" until its slot goes.
TEST_F(InboxAcrossProcesses, ALongFeedBuildsTheRowsInViewAndTheArrowsKeepTheSelectedOneSeen) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string trip = newId(), garden = newId(), team = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", trip}, {"title", "Trip to Lisbon"}});
    ok(a, {{"method", "createDocument"}, {"documentId", garden}, {"title", "Garden"}});
    ok(a, {{"method", "createTeam"}, {"teamId", team}, {"name", "Design crew"}});
    std::vector<std::string> tasks;
    for (int i = 0; i < 24; ++i) tasks.push_back(ok(a, {{"method", "createTask"}, {"title", "Feed task " + std::to_string(i + 1)}})["taskId"]);
    ok(a, {{"method", "completeTask"}, {"taskId", tasks[1]}});
    ok(a, {{"method", "replaceRoute"}, {"path", "/updates"}});
    // The stand-in sends the newest last: the feed shows these kinds at its top, newest first.
    json entries = json::array();
    for (int i = 23; i >= 4; --i) entries.push_back({{"kind", "newAssignment"}, {"taskId", tasks[i]}, {"actorId", newId()}});
    entries.push_back({{"kind", "joinedList"}, {"listId", garden}, {"actorId", newId()}});
    entries.push_back({{"kind", "invitedToTeam"}, {"teamId", team}, {"actorId", newId()}});
    entries.push_back({{"kind", "newListInvite"}, {"listId", trip}, {"actorId", newId()}});
    entries.push_back({{"kind", "newMention"}, {"taskId", tasks[3]}, {"actorId", newId()}, {"text", "@Alice could you check the tickets? https://example.com/tickets"}});
    entries.push_back({{"kind", "newMessage"}, {"taskId", tasks[2]}, {"actorId", newId()}, {"text", "Booked the flights!"}});
    entries.push_back({{"kind", "taskCompleted"}, {"taskId", tasks[1]}, {"actorId", newId()}});
    entries.push_back({{"kind", "newAssignment"}, {"taskId", tasks[0]}, {"actorId", newId()}});
    const json sent = server_.control("feed-entries", {{"userId", userId_}, {"entries", entries}}).json();
    ASSERT_EQ(sent.value("sent", 0), int(entries.size())) << sent.dump();
    json screen;
    const auto feedWhere = [&](const std::function<bool(const json&)>& holds) { return feedShows(a, holds, screen); };
    const std::size_t count = entries.size();
    ASSERT_TRUE(feedWhere([&](const json& f) { return f["updateIds"].size() == count && !f["rows"].empty(); })) << screen.dump() << logsOfEveryDevice();
    EXPECT_LT(screen["screen"]["rows"].size(), count / 2) << "rows are built as they come into view";
    raise(a);
    grabBoth(a, "updates-every-kind");
    const json ids = screen["screen"]["updateIds"];
    // The feed may describe its rows while the page's layer is still moving in, when its scroll
    // area does not count as shown yet.
    json window;
    ASSERT_TRUE(until([&] {
        window = command(a, json{{"method", "controlRect"}, {"name", "updatesScroll"}});
        return window.value("shown", false);
    })) << window.dump();
    const int viewTop = window.value("y", 0);
    const int viewBottom = viewTop + window.value("height", 0);
    auto shownRow = [](const json& feed, const json& id) -> std::optional<QRect> {
        for (const json& row : feed["rows"])
            if (row["id"] == id) return rectOf(row["rect"]);
        return std::nullopt;
    };

    for (int i = 0; i < 7; ++i) key("Down");
    ASSERT_TRUE(feedWhere([&](const json& f) {
        const std::optional<QRect> row = shownRow(f, ids[6]);
        return f["focused"] == ids[6] && row && row->bottom() <= viewBottom;
    })) << screen.dump();
    grabBoth(a, "updates-lists-and-teams");
    // "Add to favorites" on the shared list: "Added!" in its place, the list starred in the
    // sidebar; two seconds later the slot goes.
    json invite;
    for (const json& row : screen["screen"]["rows"])
        if (row["actions"].contains("Add to favorites")) invite = row;
    ASSERT_EQ(invite.value("favoritesSlot", std::string()), "add") << screen.dump();
    clickAt(rectOf(invite["actions"]["Add to favorites"]));
    ASSERT_TRUE(feedWhere([&](const json& f) {
        for (const json& row : f["rows"])
            if (row["id"] == invite["id"]) return row.value("favoritesSlot", std::string()) == "added";
        return false;
    })) << screen.dump();
    json sidebar;
    EXPECT_TRUE(until([&] {
        sidebar = command(a, json{{"method", "sidebar"}});
        return sidebar.dump().find("Trip to Lisbon") != std::string::npos;
    })) << sidebar.dump();
    ASSERT_TRUE(feedWhere([&](const json& f) {
        for (const json& row : f["rows"])
            if (row["id"] == invite["id"]) return !row.contains("favoritesSlot");
        return false;
    })) << screen.dump();
    for (std::size_t i = 0; i < count; ++i) key("Down");
    // The last row is seen whole.
    ASSERT_TRUE(feedWhere([&](const json& f) {
        const std::optional<QRect> last = shownRow(f, ids.back());
        return f["focused"] == ids.back() && last && last->bottom() <= viewBottom && last->top() > viewTop;
    })) << screen.dump();
    grab(a, "updates-walked-to-the-end-light");

    for (std::size_t i = 0; i < count + 2; ++i) key("Up");
    // Back at the very top: the first row right under the tabs again.
    json tabs;
    ASSERT_TRUE(feedWhere([&](const json& f) {
        const std::optional<QRect> first = shownRow(f, ids[0]);
        tabs = command(a, json{{"method", "controlRect"}, {"name", "updatesTabBar"}});
        return f["focused"] == ids[0] && first && tabs.value("shown", false) && first->top() == tabs["y"].get<int>() + tabs["height"].get<int>() + 8;
    })) << screen.dump() << tabs.dump();
}

// A feed row's context menu: "Mark read" (U) for an unread entry, then "Delete update"
// (Backspace), which deletes the entry.
TEST_F(InboxAcrossProcesses, AFeedRowsMenuMarksReadAndDeletes) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    json screen;
    const auto feedWhere = [&](const std::function<bool(const json&)>& holds) { return feedShows(a, holds, screen); };
    ASSERT_TRUE(feedOfOneAssignment(a, screen)) << screen.dump();
    const std::string id = screen["screen"]["updateIds"][0];
    ASSERT_TRUE(until([&] { return command(a, json{{"method", "controlRect"}, {"name", "updatesUnreadPill"}}).value("shown", false); }));
    raise(a);
    screen = command(a, json{{"method", "screen"}});
    const QRect row = rectOf(screen["screen"]["rows"][0]["rect"]);
    auto openMenu = [&] {
        xdotool(xvfb_.display(), {"mousemove", QString::number(row.right() - 60), QString::number(row.top() + 20), "click", "3"});
        json menus;
        const bool open = until([&] {
            menus = ok(a, {{"method", "screen"}})["menus"];
            return menus.size() == 1;
        }, 10000);
        EXPECT_TRUE(open) << menus.dump();
        std::map<std::string, json> shortcuts;
        if (open)
            for (const json& item : menus[0]["items"])
                if (item["kind"] == "action") shortcuts[item["title"].get<std::string>()] = item["shortcut"];
        return shortcuts;
    };
    auto shortcuts = openMenu();
    EXPECT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts["Mark read"], "U") << screen.dump();
    EXPECT_EQ(shortcuts["Delete update"], "Backspace");
    grab(a, "updates-row-menu-light");
    key("Down");
    key("Return");
    ASSERT_TRUE(feedWhere([](const json& f) { return f["unread"] == 0; })) << screen.dump();
    EXPECT_EQ(screen["route"], "/updates") << "read through the menu, not by opening the task";
    shortcuts = openMenu();
    EXPECT_TRUE(shortcuts.count("Mark unread")) << "the entry is read now";
    key("Down");
    key("Down");
    key("Return");
    ASSERT_TRUE(feedWhere([](const json& f) { return f["updateIds"].empty(); })) << screen.dump();
}

// A finger held on a feed row opens the row's touch menu (the lifted row beside its entries over
// the dimmed page); a tap on "Mark read" marks the update read and closes the menu.
TEST_F(InboxAcrossProcesses, AFingerHeldOnAFeedRowOpensItsTouchMenuWhoseEntryMarksItRead) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    json screen;
    ASSERT_TRUE(feedOfOneAssignment(a, screen)) << screen.dump();
    // The row where it stands once the page is at rest (a new entry's row grows into place).
    QRect row;
    ASSERT_TRUE(until([&] {
        const QRect before = row;
        QThread::msleep(150);
        if (!feedShows(a, [](const json& f) { return f["rows"].size() == 1; }, screen)) return false;
        row = rectOf(screen["screen"]["rows"][0]["rect"]);
        return row == before;
    })) << screen.dump();
    const QPoint at(row.right() - 60, row.top() + 20);
    ok(a, {{"method", "touch"}, {"steps", json::array({{{"id", 1}, {"down", {at.x(), at.y()}}}, {{"id", 1}, {"up", {at.x(), at.y()}}, {"after", 1100}}})}});
    const json shown = openMenusOf(a, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["kind"], "touch");
    EXPECT_TRUE(shown[0]["preview"].is_object()) << shown.dump();
    std::optional<QRect> markRead;
    for (const json& item : shown[0]["items"])
        if (item["title"] == "Mark read") markRead = rectOf(item["rect"]);
    ASSERT_TRUE(markRead) << shown.dump();
    grab(a, "updates-row-touch-menu-light");
    const QPoint tapAt = markRead->center();
    ok(a, {{"method", "touch"}, {"steps", json::array({{{"id", 2}, {"down", {tapAt.x(), tapAt.y()}}}, {{"id", 2}, {"up", {tapAt.x(), tapAt.y()}}, {"after", 60}}})}});
    openMenusOf(a, 0);
    EXPECT_TRUE(feedShows(a, [](const json& f) { return f["unread"] == 0; }, screen)) << screen.dump();
    EXPECT_EQ(screen["route"], "/updates") << "read through the menu, not by opening the task";
}

// Text shared into the window by the shared-content link: the page shows it as the pending
// task's title, a due date typed into it recognised; "Create task" makes it an Inbox task with
// that due, says so and goes to the Inbox.
TEST_F(InboxAcrossProcesses, SharedTextBecomesAnInboxTaskThroughTheSharedContentPage) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    ok(a, {{"method", "navigate"}, {"path", "/shared-content?text=Buy%20oat%20milk%20%F0%9F%A5%9B"}});
    json screen;
    ASSERT_TRUE(until([&] {
        screen = command(a, json{{"method", "screen"}});
        return screen["screen"].value("page", std::string()) == "sharedContent" && screen["screen"]["title"] == "Buy oat milk 🥛" &&
               screen["screen"]["createShown"] == true;
    })) << screen.dump();
    EXPECT_EQ(screen["title"], "Quillane");
    raise(a);
    // The title has the keyboard: a due date typed at its end is offered and taken with Enter,
    // its words leaving the title; the header's due date shows it.
    ASSERT_TRUE(until([&] { return command(a, json{{"method", "screen"}})["screen"].value("focused", false); })) << screen.dump();
    type(" tomorrow");
    key("Return");
    ASSERT_TRUE(until([&] {
        screen = command(a, json{{"method", "screen"}});
        return screen["screen"]["dueSet"] == true && screen["screen"]["title"] == "Buy oat milk 🥛";
    })) << screen.dump();
    EXPECT_EQ(screen["screen"]["due"], "Tomorrow") << screen.dump();
    // The title being edited, the overlay holds the task's bar with that due; the desktop draws none.
    EXPECT_EQ(screen["screen"]["actionBar"].value("due", std::string()), "Tomorrow") << screen.dump();
    EXPECT_EQ(screen["screen"]["actionBar"].value("shown", true), false) << screen.dump();
    grabBoth(a, "shared-content");
    // The button once its page has stopped moving in.
    json button;
    ASSERT_TRUE(until([&] {
        button = command(a, json{{"method", "controlRect"}, {"name", "sharedContentCreate"}});
        return button.value("shown", false) && button.value("enabled", false);
    })) << button.dump();
    clickAt(rectOf(button));
    ASSERT_TRUE(until([&] { return command(a, json{{"method", "screen"}})["route"] == "/inbox"; })) << screen.dump();
    json messages;
    EXPECT_TRUE(until([&] {
        messages = command(a, json{{"method", "snackbars"}})["messages"];
        for (const json& message : messages)
            if (message == "New task added to your inbox") return true;
        return false;
    })) << messages.dump();
    const json inbox = listWhere(a, [](const json& l) { return rowTitled(l, "Buy oat milk 🥛").has_value(); });
    ASSERT_FALSE(inbox.is_null());
    EXPECT_EQ(rowTitled(inbox, "Buy oat milk 🥛")->value("due", std::string()), "Tomorrow") << inbox.dump();
}

// A shared link: the pending task is titled with the link, and under the header the page shows
// the title of the page it leads to instead of the link.
TEST_F(InboxAcrossProcesses, ASharedLinkShowsThePagesTitleUnderTheHeader) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    // The stand-in's page under another name of its host: a link of the application's own host is
    // not taken in.
    const QString link = QStringLiteral("http://localhost:%1/website/terms").arg(server_.port());
    ok(a, {{"method", "navigate"}, {"path", ("/shared-content?text=" + QUrl::toPercentEncoding(link)).toStdString()}});
    json screen;
    ASSERT_TRUE(until([&] {
        screen = command(a, json{{"method", "screen"}});
        return screen["screen"].value("page", std::string()) == "sharedContent" && screen["screen"]["title"] == link.toStdString() &&
               screen["screen"]["link"] == "Quillane Terms of Use";
    })) << screen.dump() << a.log().toStdString();
    raise(a);
    grabBoth(a, "shared-content-link");
}

// The window keeps the desktop's pending notifications equal to the upcoming reminders: a task
// with a timed due gets its notification at the due without anyone asking for it.
// A task's details open beside the Inbox from its row's open button: a title typed in the header
// reaches the stand-in once and the other device's row; notes typed there reach the stand-in's
// notes of the task and the other device's open details; "Delete task" on the task with notes asks
// "Delete this task?", then deletes it on both devices and closes the page.
TEST_F(InboxAcrossProcesses, ARowsDetailsOpenBesideItTakeTheTitleAndNotesAndDeleteAfterAsking) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string taskId = newInboxTask(a, "plan trip");
    ASSERT_FALSE(taskId.empty());
    Device& b = otherDeviceOfAlice("B");
    fitWindow(b);
    ASSERT_FALSE(listWhere(b, [](const json& l) { return rowTitled(l, "plan trip").has_value(); }).is_null());
    raise(a);

    // The row's open button shows under the pointer; a click on it opens the details.
    openDetailsOfRow(a, "plan trip");
    const auto control = [&](Device& device, const char* name) { return ok(device, {{"method", "controlRect"}, {"name", name}}); };
    json page;
    ASSERT_TRUE(until([&] {
        page = control(a, "taskDetailsTitle");
        return page.value("shown", false) && page.value("text", std::string()) == "plan trip";
    })) << page.dump() << "\n" << a.log().toStdString();
    EXPECT_TRUE(command(a, json{{"method", "taskList"}}).value("shown", false)) << "the details open beside the Inbox";
    ASSERT_TRUE(until([&] { return command(a, json{{"method", "screen"}}).dump().find("tasks/" + taskId) != std::string::npos; }));
    EXPECT_FALSE(listWhere(a, [](const json& l) {
                     const auto r = rowTitled(l, "plan trip");
                     return r && r->value("detailsOpen", false);
                 }, 5000).is_null()) << "its row drawn as the open one";
    grabBoth(a, "task-details");

    // A title typed in the header: one title change at the stand-in, and B's row follows. The
    // title is clicked where it rests: while the details slide in beside the Inbox its place is
    // still moving, and a click at a place read on the way lands beside the window.
    json title;
    ASSERT_TRUE(until([&] { return (title = control(a, "taskDetailsTitle")).value("shown", false) && shellStill(a); })) << title.dump();
    clickAt(rectOf(control(a, "taskDetailsTitle")));
    ASSERT_TRUE(until([&] { return control(a, "taskDetailsTitle").value("focused", false); }))
        << "the click gave the title no keyboard: " << command(a, {{"method", "focus"}}).dump() << inputTrace(a);
    key("End");
    type(" to Rome");
    ASSERT_FALSE(listWhere(b, [](const json& l) { return rowTitled(l, "plan trip to Rome").has_value(); }).is_null());
    const auto titleChanges = [&] {
        int count = 0;
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == taskId && payload.dump().find("itleChanged") != std::string::npos) ++count;
        return count;
    };
    EXPECT_TRUE(until([&] { return titleChanges() >= 1; }));
    EXPECT_EQ(titleChanges(), 1) << "one save for the whole typing";

    // B opens the same details beside its Inbox; the title typed on A is there.
    ok(b, {{"method", "navigate"}, {"path", "/inbox/tasks/" + taskId}});
    json onB;
    ASSERT_TRUE(until([&] {
        onB = control(b, "taskDetailsTitle");
        return onB.value("shown", false) && onB.value("text", std::string()) == "plan trip to Rome";
    })) << onB.dump() << "\n" << b.log().toStdString();
    ASSERT_TRUE(until([&] { return control(b, "ZynDocumentEditorView").value("shown", false); }));

    // Notes typed under the metadata reach the stand-in's notes of the task.
    raise(a);
    ASSERT_TRUE(until([&] { return control(a, "ZynDocumentEditorView").value("shown", false); }));
    clickAt(rectOf(control(a, "ZynDocumentEditorView")));
    type("book flights");
    const auto serverNotes = [&] { return server_.control("delta-state", {{"uuid", taskId}, {"type", 1}}).json().dump(); };
    ASSERT_TRUE(until([&] { return serverNotes().find("book flights") != std::string::npos; })) << serverNotes() << "\n" << a.log().toStdString();
    ASSERT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT contents FROM delta_documents WHERE parent_id = ?"), QString::fromStdString(taskId))
                   .dump()
                   .find("book flights") != std::string::npos;
    })) << "B holds the notes";
    json lineOnB;
    EXPECT_TRUE(until([&] {
        lineOnB = ok(b, {{"method", "editorLineRect"}, {"text", "book flights"}});
        return lineOnB.value("shown", false);
    })) << "B's open details show the notes as they are typed on A: " << lineOnB.dump();

    // A message of two lines (Shift+Enter between them, Enter sends) reaches the stand-in with its
    // line break, and its bubble shows the two lines; the keyboard stays in the field.
    clickAt(rectOf(control(a, "taskDetailsMessageInputText")));
    ASSERT_TRUE(until([&] { return control(a, "taskDetailsMessageInputText").value("focused", false); })) << command(a, {{"method", "focus"}}).dump();
    type("hello");
    key("shift+Return");
    type("there");
    key("Return");
    const auto sentText = [&] {
        for (const json& entry : server_.control("socket-log").json().value("entries", json::array()))
            if (entry["payload"].contains("messageCreated")) return entry["payload"]["messageCreated"].value("text", std::string());
        return std::string();
    };
    EXPECT_TRUE(until([&] { return sentText() == "hello\nthere"; })) << sentText();
    // (The text shows once the account's people, whom its mentions would name, have come.)
    json bubble;
    EXPECT_TRUE(until([&] { return (bubble = control(a, "taskDetailsMessageText")).value("height", 0) > 30; })) << "two lines: " << bubble.dump();
    EXPECT_TRUE(control(a, "taskDetailsMessageInputText").value("focused", false)) << command(a, {{"method", "focus"}}).dump();
    grabBoth(a, "task-details-message-two-lines");

    // "Delete task" asks first for a task with notes; Enter confirms; the page closes.
    clickAt(rectOf(control(a, "taskDetailsMoreOptionsButton")));
    json option;
    ASSERT_TRUE(until([&] {
        option = control(a, "taskDetailsOption:delete");
        return option.value("shown", false);
    })) << option.dump();
    grabBoth(a, "task-details-more-options");
    // By keys: the popover's first row holds the keyboard, Up wraps round to the last row,
    // "Delete task", and Return runs it.
    const auto focusedRow = [&] { return command(a, json{{"method", "focus"}}).value("name", std::string()); };
    std::string held;
    ASSERT_TRUE(until([&] { return (held = focusedRow()).rfind("taskDetailsOption:", 0) == 0; }, 5000)) << held;
    key("Up");
    EXPECT_TRUE(until([&] { return (held = focusedRow()) == "taskDetailsOption:delete"; }, 5000)) << held << inputTrace(a);
    key("Return");
    json dialog;
    ASSERT_TRUE(until([&] {
        dialog = control(a, "confirmationDialog");
        return dialog.value("shown", false);
    })) << dialog.dump();
    EXPECT_TRUE(control(a, "taskDetailsPage").value("shown", false)) << "nothing deleted before the answer";
    key("Return");
    ASSERT_TRUE(until([&] { return !control(a, "taskDetailsPage").value("shown", true); }));
    for (Device* device : {&a, &b})
        EXPECT_TRUE(until([&] {
            return databaseValue(device->databaseFile(), QStringLiteral("SELECT deleted_at IS NOT NULL FROM tasks WHERE id = ?"),
                                 QString::fromStdString(taskId)) == json(1);
        }));
    EXPECT_FALSE(listWhere(a, [](const json& l) { return !rowTitled(l, "plan trip to Rome").has_value(); }).is_null());
}

// The Inbox under real input: what a click, a finger's tap, Escape and a link do, as a table of
// (input, what the user sees after it). A click beside a short title (far from its buttons) and
// taps of 80 and 200 ms open the task's details, the window named after it; the details' close
// button leaves the window named after the Inbox again. A finger resting on a row gives it no
// hover look and no selection: it keeps its one-line height; taken back by the system before its
// long press, it opens nothing, and the tap right after it opens the task. Escape on a half-typed new task
// empties it, also after a visit to Today. A link asking for a new task while the Inbox shows, and
// while the window stands behind another application's window or is unmapped, brings the window
// forward and gives the new task's row the keys typed next.
TEST_F(InboxAcrossProcesses, ClicksTapsEscapeAndLinksDoWhatTheUserMeans) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const json created = createInEmptyInbox(a, "milk");
    ASSERT_FALSE(created.is_null());
    const std::string id = (*rowTitled(created, "milk"))["id"].get<std::string>();
    const auto screen = [&] { return command(a, json{{"method", "screen"}}); };
    const auto routeIs = [&](const std::string& route) {
        json shown;
        const bool reached = until([&] { return (shown = screen()).value("route", std::string()) == route; }, 10000);
        EXPECT_TRUE(reached) << "waited for " << route << ": " << shown.value("route", std::string()) << inputTrace(a);
        return reached;
    };
    const auto titled = [&](const std::string& title) {
        json shown;
        const bool reached = until([&] { return (shown = screen()).value("title", std::string()) == title; }, 10000);
        EXPECT_TRUE(reached) << "waited for the window's title " << title << ": " << shown.value("title", std::string());
    };
    const auto focusedIn = [&](const char* control) { return ok(a, {{"method", "controlRect"}, {"name", control}}).value("focused", false); };
    titled("Quillane | Inbox");

    // Each input on the row opens the details beside the Inbox; their close button closes them.
    const json rest = listWhere(a, [](const json& l) { return rowTitled(l, "milk").has_value() && !l["newTask"].value("editing", true); });
    ASSERT_FALSE(rest.is_null());
    const QRect row = rectOf((*rowTitled(rest, "milk"))["rect"]);
    const QPoint besideTitle(row.left() + 200, row.top() + 20);
    const struct {
        const char* input;
        int fingerMs;  // 0: the mouse
        bool busy = false;  // the window is stopped from just after the touch until past the lift
    } opening[] = {{"a click right of the short title", 0},
                   {"a finger's tap of 80 ms", 80},
                   {"a finger's tap of 200 ms", 200},
                   {"a finger's tap of 200 ms that a busy window hears late", 200, true}};
    for (const auto& c : opening) {
        SCOPED_TRACE(c.input);
        if (c.fingerMs == 0) {
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(besideTitle.x()), QString::number(besideTitle.y())});
            xdotool(xvfb_.display(), {"click", "1"});
        } else {
            const auto heightNow = [&] {
                const auto r = rowTitled(command(a, json{{"method", "taskList"}}), "milk");
                return r ? rectOf((*r)["rect"]).height() : -1;
            };
            // A finger resting on the row, then taken back by the system: the row keeps its height.
            const int before = heightNow();
            ok(a, {{"method", "touch"}, {"steps", json::array({{{"id", 1}, {"down", {besideTitle.x(), besideTitle.y()}}}})}});
            QThread::msleep(100);
            EXPECT_EQ(heightNow(), before) << "a touch is no hover: the row keeps its height under the finger";
            ok(a, {{"method", "touch"}, {"steps", json::array({{{"id", 1}, {"cancel", true}}})}});
            ASSERT_TRUE(until([&] { return !command(a, json{{"method", "screen"}}).value("touchInteraction", true); }));
            // Taken back before its long press, the finger opened nothing: the release Qt makes
            // for it is no tap.
            const json taken = screen();
            EXPECT_EQ(taken.value("route", std::string()), "/inbox") << "a touch the system took back opened the task" << inputTrace(a);
            EXPECT_EQ(taken.value("title", std::string()), "Quillane | Inbox");
            // The tap itself, right after, its lift `fingerMs` after its touch.
            json tap{{"method", "touch"},
                     {"steps", json::array({{{"id", 1}, {"down", {besideTitle.x(), besideTitle.y()}}},
                                            {{"id", 1}, {"up", {besideTitle.x(), besideTitle.y()}}, {"after", c.fingerMs}}})}};
            if (!c.busy) {
                ok(a, tap);
            } else {
                // As on a loaded machine: the window gets no time from just after the touch until
                // long past the lift, and hears the lift then, stamped with when it happened.
                const int tapId = a.nextId++;
                tap["id"] = tapId;
                a.app.write(QByteArray::fromStdString(tap.dump()) + "\n");
                a.app.waitForBytesWritten(5000);
                QThread::msleep(60);
                // Stopped for half a second: these 300 ms and the 200 ms heardAtOnce waits after them.
                heardAtOnce(a, [] { QThread::msleep(300); });
                const auto answer = waitLine(a, [&](const QString& l) {
                    const json j = probeJson(l);
                    return j.is_object() && j.value("id", json()) == json(tapId);
                });
                ASSERT_TRUE(answer && probeJson(*answer).value("ok", false)) << (answer ? answer->toStdString() : std::string()) << inputTrace(a);
            }
        }
        if (!routeIs("/inbox/tasks/" + id)) continue;
        titled("Quillane | milk");
        json close;
        ASSERT_TRUE(until([&] { return (close = ok(a, {{"method", "controlRect"}, {"name", "taskDetailsClose"}})).value("shown", false) && shellStill(a); }))
            << close.dump();
        clickAt(rectOf(close));
        routeIs("/inbox");
        titled("Quillane | Inbox");
        ASSERT_TRUE(until([&] { return shellStill(a); }));
    }

    // Every click counts, whatever came just before it: a click on a title's words the moment the
    // pointer gets there puts the caret in that title.
    ASSERT_FALSE(createInTopRow(a, rest, "bread").is_null());
    const auto rowOf = [&](const std::string& title) {
        const json l = listWhere(a, [&](const json& l) { return rowTitled(l, title).has_value() && !l["newTask"].value("editing", true) && !l.contains("popover"); });
        return l.is_null() ? QRect() : rectOf((*rowTitled(l, title))["rect"]);
    };
    const auto pointAt = [&](QPoint p) { xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}); };
    const auto milkAt = [&] { return rowOf("milk").topLeft() + QPoint(300, 20); };
    const struct {
        const char* before;
        std::function<void()> act;
    } befores[] = {
        {"the pointer coming from outside the list", [&] { pointAt(QPoint(5, 700)); }},
        {"the pointer coming from the other row step by step",
         [&] {
             const QPoint from = milkAt();
             const QRect to = rowOf("bread");
             pointAt(from);
             for (int step = 1; step < 5; ++step)
                 xdotool(xvfb_.display(), {"mousemove", QString::number(from.x() - step * 50), QString::number(from.y() + (to.center().y() - from.y()) * step / 5)});
         }},
        {"the other title being edited", [&] { ASSERT_TRUE(editTitleOf(a, "milk")); }},
        {"the due-date popover closed by Escape",
         [&] {
             ASSERT_TRUE(editTitleOf(a, "milk"));
             key("alt+d");
             ASSERT_FALSE(listWhere(a, [](const json& l) { return l.contains("popover"); }, 5000).is_null());
             key("Escape");
         }},
        {"a choice clicked in the due-date popover",
         [&] {
             ASSERT_TRUE(editTitleOf(a, "milk"));
             key("alt+d");
             const json shown = listWhere(a, [](const json& l) { return l.contains("popover") && l["popover"]["rows"].contains("dueDate.today"); }, 5000);
             ASSERT_FALSE(shown.is_null());
             clickAt(rectOf(shown["popover"]["rows"]["dueDate.today"]));
         }},
        {"the row's menu closed by Escape",
         [&] {
             pointAt(milkAt());
             xdotool(xvfb_.display(), {"click", "3"});
             ASSERT_EQ(openMenusOf(a, 1).size(), 1u);
             key("Escape");
         }},
    };
    for (const auto& c : befores) {
        SCOPED_TRACE(c.before);
        c.act();
        if (HasFatalFailure()) return;
        // Where the title's words stand now (the popover's choice may have given the other row
        // a second line), then the move and the click in one go.
        QRect bread;
        for (int tries = 0; tries < 100 && bread.isEmpty(); ++tries) {
            const json l = command(a, json{{"method", "taskList"}});
            if (const auto r = rowTitled(l, "bread")) bread = rectOf((*r)["rect"]);
        }
        xdotool(xvfb_.display(), {"mousemove", QString::number(bread.left() + 58), QString::number(bread.top() + 20), "click", "1"});
        EXPECT_FALSE(listWhere(a, [](const json& l) {
                         const auto r = rowTitled(l, "bread");
                         return r && r->value("editing", false);
                     }, 3000).is_null())
            << "the click put the caret in the title" << inputTrace(a);
        EXPECT_TRUE(focusedIn("taskList")) << "the keyboard is in the list";
        key("Escape");
        key("Escape");
        if (HasFailure()) return;
    }

    // Escape on a half-typed new task dismisses it: empty now and after Today and back.
    const QString link = QUILLANE_STAGED_APP;
    clickAt(rectOf(rest["newTask"]["rect"]));
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("editing", false); }).is_null());
    type("zzq");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("title", std::string()) == "zzq"; }).is_null());
    key("Escape");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return !l["newTask"].value("editing", true) && l["newTask"].value("title", std::string("?")).empty(); }, 5000)
                     .is_null());
    ASSERT_TRUE(openLinkWithASecondStart(a, link, "quillane://app/today"));
    routeIs("/today");
    ASSERT_TRUE(openLinkWithASecondStart(a, link, "quillane://app/inbox"));
    routeIs("/inbox");
    ASSERT_FALSE(listWhere(a, [](const json& l) { return l.contains("newTask") && l["newTask"].value("title", std::string("?")).empty(); }, 5000).is_null())
        << "the dismissed title stays gone";

    // The new-task link while the Inbox shows: in front of the window, behind another window, and
    // unmapped. The keys typed next land in the new task's row.
    QProcess other;
    const QString window = windowOf(a);
    const struct {
        const char* where;
        std::function<void()> before;
    } links[] = {
        {"the Inbox in front", [] {}},
        {"behind another application's window",
         [&] {
             QTemporaryDir folder;
             const QString file = folder.filePath("note.txt");
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("x");
             f.close();
             // The other application runs on the case's own display whatever the environment
             // the test itself was started in (by hand there may be none, or another one).
             auto env = QProcessEnvironment::systemEnvironment();
             env.insert("DISPLAY", xvfb_.display());
             env.insert("QT_QPA_PLATFORM", "xcb");
             other.setProcessEnvironment(env);
             other.start(QUILLANE_DRAG_OFFER, {"--at", "100,100", file});
             ASSERT_TRUE(other.waitForReadyRead(10000)) << "the other window never showed";
             const QString offer = xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--pid", QString::number(other.processId())}).section('\n', 0, 0);
             bringToFront(offer);
             ASSERT_EQ(xdotool(xvfb_.display(), {"getwindowfocus"}).trimmed(), offer);
         }},
        {"unmapped", [&] { xdotool(xvfb_.display(), {"windowunmap", "--sync", window}); }},
    };
    for (const auto& c : links) {
        SCOPED_TRACE(c.where);
        c.before();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(openLinkWithASecondStart(a, link, "quillane://app/inbox?createNewTask=true"));
        routeIs("/inbox?createNewTask=true");
        EXPECT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("editing", false); }, 10000).is_null());
        QString shown;
        EXPECT_TRUE(until([&] { return !(shown = xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(a.app.processId())})).isEmpty(); }, 10000))
            << "the window is mapped again";
        EXPECT_TRUE(until([&] { return xdotool(xvfb_.display(), {"getwindowfocus"}).trimmed() == windowOf(a); }, 10000)) << "the window has the keyboard";
        EXPECT_TRUE(focusedIn("taskList")) << "the keyboard is in the list";
        type("idea");
        EXPECT_FALSE(listWhere(a, [](const json& l) { return l["newTask"].value("title", std::string()) == "idea"; }, 10000).is_null()) << inputTrace(a);
        key("Escape");
        ASSERT_FALSE(listWhere(a, [](const json& l) { return !l["newTask"].value("editing", true) && l["newTask"].value("title", std::string("?")).empty(); }, 5000)
                         .is_null());
    }
    other.kill();
    other.waitForFinished(3000);
    grabBoth(a, "inbox-after-links");
}

// The hover look follows the pointer: one row at a time, none once the pointer has left the list,
// and, when new tasks come in at the top under a resting pointer, the row that came under it and
// no other, also once the pointer moves on along it.
TEST_F(InboxAcrossProcesses, TheHoverLookFollowsThePointerAlsoWhenNewRowsComeInAtTheTop) {
    Device& a = aliceAtHerInbox();
    ASSERT_FALSE(HasFailure());
    for (const char* title : {"three", "two", "one"}) ok(a, {{"method", "createTask"}, {"title", title}, {"scope", "inbox"}});
    json list = listWhere(a, [](const json& l) { return l["rows"].size() == 3; });
    ASSERT_FALSE(list.is_null());
    const json keyboard = command(a, json{{"method", "focus"}});
    const auto move = [&](const QPoint& at) {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    };
    // The titles of the rows that show the hover look, once the rows stand still.
    const auto hovered = [&] {
        QStringList titles;
        for (const json& row : command(a, json{{"method", "taskList"}}).value("rows", json::array()))
            if (row.value("hovered", false)) titles << QString::fromStdString(row.value("title", std::string()));
        return titles.join(',').toStdString();
    };
    const auto hoverIs = [&](const std::string& titles, const char* after) {
        std::string shown;
        EXPECT_TRUE(until([&] { return (shown = hovered()) == titles; }, 5000)) << after << ": " << shown << " hovered" << inputTrace(a);
        const json focus = command(a, json{{"method", "focus"}});
        EXPECT_EQ(focus.value("path", json()), keyboard.value("path", json())) << after << ": a hover moves no keyboard: " << focus.dump();
    };
    const auto pointOn = [&](const json& l, const std::string& title) {
        const QRect row = rectOf((*rowTitled(l, title))["rect"]);
        return QPoint(row.left() + 300, row.center().y());
    };
    const QRect listRect = rectOf(list["rect"]);
    const QPoint outside(listRect.left() - 120, listRect.top() + 200);
    const struct {
        const char* step;
        std::function<QPoint()> to;
        std::string hovered;
    } steps[] = {
        {"onto one", [&] { return pointOn(list, "one"); }, "one"},
        {"down onto two", [&] { return pointOn(list, "two"); }, "two"},
        {"down onto three", [&] { return pointOn(list, "three"); }, "three"},
        {"out to the sidebar", [&] { return outside; }, ""},
        {"back onto one", [&] { return pointOn(list, "one"); }, "one"},
    };
    for (const auto& s : steps) {
        move(s.to());
        hoverIs(s.hovered, s.step);
    }
    // New tasks come in at the top while the pointer rests where "one" stood: the row that comes
    // under the pointer takes the look, the rows pushed down lose it; the pointer then moves a
    // pixel at a time along the new row, which keeps it.
    QPoint at = pointOn(list, "one");
    for (const char* title : {"new A", "new B"}) {
        ok(a, {{"method", "createTask"}, {"title", title}, {"scope", "inbox"}});
        list = listWhere(a, [&](const json& l) { return rowTitled(l, title).has_value() && l["rows"][0].value("title", std::string()) == title; });
        ASSERT_FALSE(list.is_null());
        hoverIs(title, (std::string(title) + " came in under the pointer").c_str());
        for (int step = 0; step < 6; ++step) {
            at.rx() += 1;
            move(at);
        }
        hoverIs(title, (std::string(title) + ", the pointer moved along it").c_str());
    }
    move(outside);
    hoverIs("", "out to the sidebar again");
}

// A completed task found by Ctrl+F on the other device: its search row is checked and struck
// through, and its details, opened from the row, show the checkbox ticked.
TEST_F(InboxAcrossProcesses, SearchOnTheOtherDeviceFindsTheCompletedTaskAndOpensItsDetails) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string taskId = newInboxTask(a, "buy milk");
    ASSERT_FALSE(taskId.empty());
    const json shown = listWhere(a, [](const json& l) { return rowTitled(l, "buy milk").has_value(); });
    ASSERT_FALSE(shown.is_null());
    clickAt(rectOf((*rowTitled(shown, "buy milk"))["checkbox"]));
    Device& b = otherDeviceOfAlice("B");
    fitWindow(b);
    ASSERT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT completed_at IS NOT NULL FROM tasks WHERE id = ?"),
                             QString::fromStdString(taskId)) == json(1);
    })) << b.log().toStdString();
    raise(b);
    const auto control = [&](Device& device, const char* name) { return ok(device, {{"method", "controlRect"}, {"name", name}}); };
    key("ctrl+f");
    ASSERT_TRUE(until([&] { return control(b, "SearchPageInputField").value("shown", false); })) << b.log().toStdString();
    type("buy milk");
    const json found = listWhere(b, [](const json& l) {
        const auto r = rowTitled(l, "buy milk");
        return r && r->value("checked", false) && r->value("struck", false);
    });
    ASSERT_FALSE(found.is_null());
    grab(b, "search-completed-light");
    openDetailsOfRow(b, "buy milk");
    json page;
    ASSERT_TRUE(until([&] {
        page = control(b, "taskDetailsTitle");
        return page.value("shown", false) && page.value("text", std::string()) == "buy milk";
    })) << page.dump();
    EXPECT_TRUE(control(b, "taskDetailsCheckbox").value("checked", false));
    EXPECT_TRUE(command(b, json{{"method", "taskList"}}).value("shown", false)) << "the details open beside the search";
    // The details' checkbox clicked (once the details have slid in) reopens the task, and clicked
    // again completes it, on this device's store and on the other device.
    const auto completed = [&](Device& device) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT completed_at IS NOT NULL FROM tasks WHERE id = ?"), QString::fromStdString(taskId));
    };
    for (const bool completing : {false, true}) {
        clickAt(rectOf(restingControl(b, "taskDetailsCheckbox")));
        EXPECT_TRUE(until([&] { return control(b, "taskDetailsCheckbox").value("checked", !completing) == completing; })) << control(b, "taskDetailsCheckbox").dump();
        EXPECT_TRUE(until([&] { return completed(b) == json(completing ? 1 : 0); })) << b.log().toStdString();
        EXPECT_TRUE(until([&] { return completed(a) == json(completing ? 1 : 0); }, 30000)) << a.log().toStdString();
        EXPECT_NE(command(b, {{"method", "focus"}}).value("path", json::array()).dump().find("taskDetailsPage"), std::string::npos)
            << "the keyboard stays in the details: " << command(b, {{"method", "focus"}}).dump();
    }
    // The header's "Due date" and "Label" buttons each open their popover, which takes the
    // keyboard; Escape closes it and gives the keyboard back to the details.
    for (const auto& opening : {std::pair{"dueDateMetadataButton", "dueDateSelectionPopover"},
                                std::pair{"labelsMetadataButton", "labelsSelectionPopover"}}) {
        const char* const button = opening.first;
        const char* const popover = opening.second;
        SCOPED_TRACE(button);
        clickAt(rectOf(restingControl(b, button)));
        EXPECT_TRUE(until([&] { return control(b, popover).value("shown", false); })) << inputTrace(b);
        EXPECT_TRUE(until([&] {
            return command(b, {{"method", "focus"}}).value("path", json::array()).dump().find(popover) != std::string::npos;
        })) << "the popover has the keyboard: " << command(b, {{"method", "focus"}}).dump();
        key("Escape");
        EXPECT_TRUE(until([&] { return !control(b, popover).value("shown", true); })) << inputTrace(b);
        EXPECT_TRUE(until([&] {
            return command(b, {{"method", "focus"}}).value("path", json::array()).dump().find("taskDetailsPage") != std::string::npos;
        })) << "the keyboard is the details' again: " << command(b, {{"method", "focus"}}).dump();
    }
}

// Search in the running window, in both themes: its picture and words before a term, the lists
// and the tasks one term finds (the list as a row of its own above the tasks), and its picture
// for a term that finds nothing.
TEST_F(InboxAcrossProcesses, SearchShowsItsPlaceholdersAndFindsListsAndTasks) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string taskId = newInboxTask(a, "buy milk");
    ASSERT_FALSE(taskId.empty());
    const std::string list = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", list}, {"title", "Milk run"}});
    raise(a);
    const auto control = [&](const std::string& name) { return ok(a, {{"method", "controlRect"}, {"name", name}}); };
    key("ctrl+f");
    ASSERT_TRUE(until([&] { return control("SearchPageInputField").value("shown", false) && control("searchPlaceholder").value("shown", false); }))
        << a.log().toStdString();
    grabBoth(a, "search-empty");
    type("milk");
    const std::string listRow = "searchDocumentResult:" + list;
    ASSERT_TRUE(until([&] { return control(listRow).value("shown", false); })) << control("documentSearchResults").dump();
    const json found = listWhere(a, [](const json& l) { return rowTitled(l, "buy milk").has_value(); });
    ASSERT_FALSE(found.is_null());
    EXPECT_LT(control(listRow).value("y", 0), (*rowTitled(found, "buy milk"))["rect"].value("y", 0)) << "the list above the tasks";
    EXPECT_FALSE(control("searchPlaceholder").value("shown", true));
    grabBoth(a, "search-both");
    type("zzq");
    EXPECT_TRUE(until([&] { return control("searchPlaceholder").value("shown", false) && !control(listRow).value("shown", true); }))
        << control("searchPlaceholder").dump();
    grabBoth(a, "search-none");

    // A term that finds the task again after one that found nothing: its row is drawn where the
    // list says, and a click beside its title opens it.
    key("ctrl+a");
    type("milk");
    const json again = listWhere(a, [](const json& l) { return rowTitled(l, "buy milk").has_value(); });
    ASSERT_FALSE(again.is_null());
    const QRect milkRow = rectOf((*rowTitled(again, "buy milk"))["rect"]);
    EXPECT_GT(inkIn(a, milkRow), 20) << "the found row's checkbox and title are drawn";
    clickAt(QRect(milkRow.left() + 300, milkRow.top() + 10, 20, 20));
    EXPECT_TRUE(until([&] { return command(a, json{{"method", "screen"}}).value("route", std::string()) == "/search/tasks/" + taskId; }))
        << command(a, json{{"method", "screen"}}).value("route", std::string()) << inputTrace(a);

    // A nested list's row: each parent title is marked under the pointer and a click on it opens
    // that parent, the row's own title opens the list itself; its star stars it and shows it.
    const std::string avon = newId(), brook = newId(), creek = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", avon}, {"title", "Avon"}});
    ok(a, {{"method", "createDocument"}, {"documentId", brook}, {"title", "Brook"}});
    ok(a, {{"method", "moveSublist"}, {"sublistId", brook}, {"targetParentId", avon}, {"index", 0}});
    ok(a, {{"method", "createDocument"}, {"documentId", creek}, {"title", "Creek"}});
    ok(a, {{"method", "moveSublist"}, {"sublistId", creek}, {"targetParentId", brook}, {"index", 0}});
    const std::string creekRow = "searchDocumentResult:" + creek, parentsOf = "searchDocumentParents:" + creek;
    const auto searchCreek = [&] {
        key("ctrl+f");
        EXPECT_TRUE(until([&] { return control("SearchPageInputField").value("focused", false); }))
            << "the keyboard is in the term: " << ok(a, {{"method", "focus"}}).dump() << " at " << command(a, json{{"method", "screen"}}).value("route", std::string())
            << inputTrace(a);
        key("ctrl+a");
        type("Creek");
        json parents;
        EXPECT_TRUE(until([&] {
            parents = control(parentsOf);
            return parents.value("shown", false) && parents["titles"].size() == 2 && parents["titles"][1].is_object() && shellStill(a);
        })) << parents.dump();
        return parents;
    };
    const struct {
        const char* what;
        int parent;  // -1: the row's own title
        const std::string& opens;
    } opening[] = {{"the top-most parent", 0, avon}, {"the nearest parent", 1, brook}, {"the row's title", -1, creek}};
    for (const auto& c : opening) {
        SCOPED_TRACE(c.what);
        const json parents = searchCreek();
        if (HasFailure()) return;
        QRect target;
        if (c.parent >= 0) {
            target = rectOf(parents["titles"][c.parent]);
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(target.center().x()), QString::number(target.center().y())});
            EXPECT_TRUE(until([&] { return control(parentsOf).value("nearest", json()) == json(c.parent); }, 5000))
                << "the title under the pointer is marked: " << control(parentsOf).dump();
        } else {
            const QRect row = rectOf(control(creekRow));
            target = QRect(row.left() + 40, row.top() + 8, 20, 20);
        }
        clickAt(target);
        EXPECT_TRUE(until([&] { return command(a, json{{"method", "screen"}}).value("route", std::string()) == "/lists/" + c.opens; }))
            << command(a, json{{"method", "screen"}}).value("route", std::string()) << inputTrace(a);
    }
    searchCreek();
    json star;
    ASSERT_TRUE(until([&] {
        star = json();
        for (int i = 0; i < 8 && !star.is_object(); ++i) {
            const json found = control("documentListTileStar");
            if (found.value("shown", false)) star = found;
        }
        return star.is_object();
    })) << "the row's star shows";
    EXPECT_FALSE(star.value("checked", true));
    clickAt(rectOf(star));
    EXPECT_TRUE(until([&] { return control("documentListTileStar").value("checked", false); })) << control("documentListTileStar").dump();
    EXPECT_TRUE(until([&] {
        const json sidebar = ok(a, {{"method", "sidebar"}});
        return sidebar.dump().find("sidebarItem:" + creek) != std::string::npos;
    })) << "the starred list shows in the sidebar";
    searchCreek();
    EXPECT_TRUE(control("documentListTileStar").value("checked", false)) << "still starred when searched again";
}

// A change of a task's notes that the stand-in refuses: the details show the red badge, the notes
// go back to the stand-in's version, and the title stays as it was.
TEST_F(InboxAcrossProcesses, ARefusedChangeOfTheNotesShowsTheBadgeAndTheServersVersion) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string taskId = newInboxTask(a, "call mom");
    ASSERT_FALSE(taskId.empty());
    openDetailsOfRow(a, "call mom");
    const auto control = [&](const char* name) { return ok(a, {{"method", "controlRect"}, {"name", name}}); };
    ASSERT_TRUE(until([&] { return control("taskDetailsNotes").value("shown", false) && control("ZynDocumentEditorView").value("shown", false); }))
        << a.log().toStdString();
    raise(a);
    const auto serverNotes = [&] { return server_.control("delta-state", {{"uuid", taskId}, {"type", 1}}).json(); };
    const auto storedNotes = [&] {
        return databaseValue(a.databaseFile(), QStringLiteral("SELECT contents FROM delta_documents WHERE parent_id = ?"), QString::fromStdString(taskId))
            .dump();
    };
    clickAt(rectOf(control("ZynDocumentEditorView")));
    type("before");
    ASSERT_TRUE(until([&] { return serverNotes().dump().find("before") != std::string::npos; })) << serverNotes().dump() << "\n" << a.log().toStdString();
    const int version = serverNotes()["version"].get<int>();

    // The next push of the notes is refused.
    server_.control("fault", {{"action", "reject"}, {"kind", "delta-documents"}, {"count", 1}});
    type(" after");
    bool badge = false;
    ASSERT_TRUE(until([&] {
        const json answer = command(a, json{{"method", "snackbars"}});
        for (const json& message : answer.value("messages", json::array()))
            if (message.is_string() && message.get<std::string>() == "Could not apply your changes - sorry about that.") badge = true;
        return badge;
    })) << a.log().toStdString();
    grab(a, "task-details-refused-light");
    // The stand-in kept its version; the device's notes are that version again.
    EXPECT_EQ(serverNotes()["version"].get<int>(), version);
    EXPECT_EQ(serverNotes().dump().find("after"), std::string::npos);
    EXPECT_TRUE(until([&] { return storedNotes().find("before") != std::string::npos && storedNotes().find("after") == std::string::npos; }))
        << storedNotes();
    const auto lineShows = [&](const char* text) { return ok(a, {{"method", "editorLineRect"}, {"text", text}}).value("shown", false); };
    EXPECT_TRUE(until([&] { return lineShows("before") && !lineShows("after"); })) << "the editor shows the stand-in's version";
    EXPECT_EQ(control("taskDetailsTitle").value("text", std::string()), "call mom");
}

// Tasks the stand-in holds without notes (none were ever written for them) reach a new device in
// its first catch-up, whose rows are written after the notes' own catch-up has ended. Notes typed
// into one of them in that first session are stored on the device and reach the stand-in, and
// the details show them again after a restart.
TEST_F(InboxAcrossProcesses, NotesTypedIntoATaskOfTheFirstCatchUpAreStoredSentAndShownAfterARestart) {
    ASSERT_TRUE(server_.seedTasks(QStringLiteral("alice@example.com"), 3, 0, true)) << server_.errorString().toStdString();
    Device& a = nextDevice("A", QStringLiteral("alice@example.com"));
    fitWindow(a);
    const json list = listWhere(a, [](const json& l) { return rowTitled(l, "Task 2").has_value(); });
    ASSERT_FALSE(list.is_null()) << a.log().toStdString();
    const std::string taskId = (*rowTitled(list, "Task 2"))["id"].get<std::string>();
    const auto storedNotes = [&] {
        return databaseValue(a.databaseFile(), QStringLiteral("SELECT contents FROM delta_documents WHERE parent_id = ?"), QString::fromStdString(taskId))
            .dump();
    };
    const auto serverNotes = [&] { return server_.control("delta-state", {{"uuid", taskId}, {"type", 1}}).json(); };
    EXPECT_EQ(serverNotes()["version"], 0) << "the stand-in holds no notes of the task: " << serverNotes().dump();

    raise(a);
    openDetailsOfRow(a, "Task 2");
    const auto control = [&](const char* name) { return ok(a, {{"method", "controlRect"}, {"name", name}}); };
    ASSERT_TRUE(until([&] { return control("taskDetailsTitle").value("text", std::string()) == "Task 2" && control("ZynDocumentEditorView").value("shown", false); }))
        << a.log().toStdString();
    ASSERT_TRUE(until([&] { return shellStill(a); }));
    clickAt(rectOf(control("ZynDocumentEditorView")));
    ASSERT_TRUE(until([&] { return control("ZynDocumentEditorView").value("focused", false); }))
        << "the click gave the notes no keyboard: " << command(a, {{"method", "focus"}}).dump() << inputTrace(a);
    type("pack bags");
    EXPECT_TRUE(control("ZynDocumentEditorView").value("focused", false)) << command(a, {{"method", "focus"}}).dump();

    ASSERT_TRUE(until([&] { return serverNotes().dump().find("pack bags") != std::string::npos; }))
        << serverNotes().dump() << "\nstored: " << storedNotes() << "\n" << logsOfEveryDevice();
    ASSERT_TRUE(until([&] {
        return storedNotes().find("pack bags") != std::string::npos &&
               databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0);
    })) << storedNotes();
    grabBoth(a, "task-details-notes-of-a-caught-up-task");

    // Started again: the details show the notes typed, and they are still the stand-in's.
    ASSERT_TRUE(restartDevice(a));
    fitWindow(a);
    raise(a);
    openDetailsOfRow(a, "Task 2");
    json line;
    EXPECT_TRUE(until([&] { return (line = ok(a, {{"method", "editorLineRect"}, {"text", "pack bags"}})).value("shown", false); }))
        << line.dump() << "\n" << a.log().toStdString();
    EXPECT_NE(serverNotes().dump().find("pack bags"), std::string::npos) << serverNotes().dump();
}

class InboxRemindersAcrossProcesses : public StandInDevices {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<quillane::testing::NotificationDesktop>();
        ASSERT_TRUE(desktop_->ok()) << "no dbus-daemon, or the notification server did not register";
        StandInDevices::SetUp();
    }
    void TearDown() override {
        StandInDevices::TearDown();
        desktop_.reset();
    }
    // The desktop's notification server on the bus the windows and helpers use.
    std::unique_ptr<quillane::testing::NotificationDesktop> desktop_;
};

TEST_F(InboxRemindersAcrossProcesses, AReminderAFewSecondsAheadShowsOnTime) {
    Device& a = firstDeviceOfAlice("A");
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(10);
    ok(a, {{"method", "createTask"},
           {"title", "Call the plumber"},
           {"due", {{"dateWithTime", due.toString(Qt::ISODateWithMs).toStdString()}, {"runtimeType", "dateWithTime"}}}});
    ASSERT_TRUE(until([&] { return !desktop_->server.notified.empty(); }, 40000)) << logsOfEveryDevice();
    const QDateTime shownAt = QDateTime::currentDateTimeUtc();
    EXPECT_GE(shownAt.addMSecs(500), due) << "not before the reminder";
    EXPECT_LE(shownAt, due.addSecs(5)) << "on time";
    ASSERT_EQ(desktop_->server.notified.size(), 1u);
    EXPECT_EQ(desktop_->server.notified.front().summary, QStringLiteral("Call the plumber"));
    EXPECT_TRUE(desktop_->server.notified.front().body.startsWith(QStringLiteral("Today")))
        << desktop_->server.notified.front().body.toStdString();
}

// The backend no longer knows the session: the stand-in starts again on an empty data folder
// (no account, no token it signed), so every upgrade of the socket is refused with 403. The app
// asks for a fresh token, is refused that too, and signs out saying why; the task typed while
// the stand-in was away stays on the device with its unsent job. Once the account is back under
// its id and the user signs in again by a mailed link, the task reaches the stand-in.
TEST_F(InboxAcrossProcesses, ASessionTheBackendForgotSignsOutSayingWhyAndItsUnsentTaskGoesOutAfterTheNextSignIn) {
    Device& a = firstDeviceOfAlice("A");
    fitWindow(a);
    const std::string aliceId = userId_;
    const json idle = listWhere(a, [](const json& l) { return l.contains("newTask") && l["rows"].empty(); });
    ASSERT_FALSE(idle.is_null());
    server_.stop();
    const json created = createInTopRow(a, idle, "call the bank");
    ASSERT_FALSE(created.is_null());
    const std::string taskId = (*rowTitled(created, "call the bank"))["id"].get<std::string>();
    ASSERT_FALSE(taskId.empty());
    const QString db = a.databaseFile();
    EXPECT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM jobs") != json(0); })) << "the creation waits in the queue";

    ASSERT_TRUE(server_.restartOnEmptyFolder()) << server_.errorString().toStdString();
    ASSERT_TRUE(saw(a, "SIGN-IN app-state unauthenticated")) << a.log().toStdString();
    const std::string why =
        "The authentication session expired. Please sign-in again. What you changed on this device is kept and sent once you sign in to the same account.";
    const auto told = waitLine(a, [&](const QString& line) {
        const json probe = probeJson(line);
        return probe.is_object() && probe.value("snackbar", std::string()) == why;
    });
    EXPECT_TRUE(told) << a.wholeLog().right(6000).toStdString();
    const auto control = [&](const char* name) { return command(a, json{{"method", "controlRect"}, {"name", name}}); };
    ASSERT_TRUE(until([&] { return control("introFlowPage").value("shown", false); })) << "the sign-in screen";
    grabBoth(a, "session-refused");
    // Signed out, the task and its job are still on the device; nothing reached the new stand-in.
    EXPECT_EQ(databaseValue(db, "SELECT title FROM tasks WHERE id = ?1", QString::fromStdString(taskId)), json("call the bank"));
    EXPECT_NE(databaseValue(db, "SELECT count(*) FROM jobs"), json(0));

    // The account is back under its id; the user asks for a link by the sign-in screen's keys
    // and opens it.
    ASSERT_TRUE(server_.mintTokenOfAccount("alice@example.com", QString::fromStdString(aliceId))) << server_.errorString().toStdString();
    userId_ = aliceId;
    raise(a);
    // A control once it shows and stands still (what slides in is clicked where it rests).
    const auto resting = [&](const char* name) {
        QRect last;
        QRect found;
        until([&] {
            const json now = control(name);
            const QRect at = rectOf(now);
            const bool still = now.value("shown", false) && at == last && !at.isEmpty();
            last = at;
            if (still) found = at;
            return still;
        });
        return found;
    };
    // The intro's loader takes a click, then the sign-in choices come.
    clickAt(resting("introFlowPage"));
    ASSERT_TRUE(until([&] { return control("introFlowPage").value("introCompleted", false); })) << control("introFlowPage").dump();
    const QRect byEmail = resting("loginWithEmail");
    ASSERT_FALSE(byEmail.isEmpty());
    clickAt(byEmail);
    // The address entry slides in: clicked until it has the keyboard.
    const QRect field = resting("loginEmailField");
    ASSERT_FALSE(field.isEmpty());
    ASSERT_TRUE(until([&] {
        if (control("loginEmailField").value("focused", false)) return true;
        clickAt(field);
        return false;
    })) << control("loginEmailField").dump();
    type("alice@example.com");
    ASSERT_TRUE(until([&] { return control("loginEmailField").value("text", std::string()) == "alice@example.com"; }))
        << control("loginEmailField").dump();
    ASSERT_TRUE(until([&] { return control("loginSendLink").value("enabled", false); }));
    key("Return");
    const QDir outbox(QDir(server_.dataDir()).filePath("outbox"));
    QString mailed;
    ASSERT_TRUE(until([&] {
        const QStringList mails = outbox.entryList(QDir::Files, QDir::Name);
        if (mails.isEmpty()) return false;
        QFile mail(outbox.filePath(mails.back()));
        if (!mail.open(QIODevice::ReadOnly)) return false;
        mailed = QRegularExpression("(http\\S+)").match(QString::fromUtf8(mail.readAll())).captured(1);
        return !mailed.isEmpty();
    })) << "no sign-in mail";
    const QUrl url(mailed);
    const auto clicked = server_.request("GET", url.path(QUrl::FullyEncoded) + '?' + url.query(QUrl::FullyEncoded));
    ASSERT_EQ(clicked.status, 302);
    ASSERT_TRUE(openLinkWithASecondStart(a, QStringLiteral(QUILLANE_STAGED_APP), QString::fromUtf8(clicked.header("location"))));
    ASSERT_TRUE(saw(a, "SIGN-IN app-state authenticated:true")) << a.log().toStdString();
    ASSERT_TRUE(until([&] { return a.app.state() != QProcess::Running || shellStill(a); }));
    ASSERT_EQ(a.app.state(), QProcess::Running) << "the window ended: " << a.app.exitCode() << " " << int(a.app.exitStatus()) << a.wholeLog().right(8000).toStdString();

    // The queued creation goes out on the account's channel, and the row is still the Inbox's.
    json sent;
    EXPECT_TRUE(until(
        [&] {
            for (const json& payload : taskEvents())
                if (payload.value("uuid", std::string()) == taskId && payload.contains("taskCreated")) sent = payload["taskCreated"];
            return sent.is_object();
        },
        60000))
        << logsOfEveryDevice();
    EXPECT_EQ(sent.value("title", std::string()), "call the bank") << sent.dump();
    EXPECT_FALSE(listWhere(a, [](const json& l) { return rowTitled(l, "call the bank").has_value(); }).is_null());
    EXPECT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM jobs") == json(0); })) << "the queue drained";
}

}  // namespace
}  // namespace quillane::host::e2e
