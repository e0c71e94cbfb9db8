// The helper's quick command window across the real processes: Alt+Shift+Space pressed with
// xdotool opens it over the screen, centred a quarter of the way down; what is typed there becomes
// a task on the stand-in and in the device's db.sqlite, and the window hides again, as it does
// when another window takes the focus. Signed out the
// key opens nothing but is still tracked. The window is found from outside, by the helper's
// process id, and measured with xdotool.
#include "tests/e2e/device_rig.h"
#include "tests/support/x11_map_requests.h"

#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <QTimeZone>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quillane::host::e2e {
namespace {

struct WindowBox {
    int x = -1, y = -1, width = -1, height = -1;
};

class QuickCommandAcrossProcesses : public StandInDevices {
protected:
    // The display is made with the fixture: the screen size must be set before.
    static void SetUpTestSuite() { qputenv("QUILLANE_E2E_SCREEN", "1920x1080"); }
    static void TearDownTestSuite() { qunsetenv("QUILLANE_E2E_SCREEN"); }

    void SetUp() override {
        // "tomorrow" is a day of one known zone.
        inBerlinAwayFromMidnight();
        StandInDevices::SetUp();
    }

    // The helper's window that is mapped now, if any.
    QString shownWindowOf(pid_t helper) {
        return xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(helper)}).section('\n', 0, 0);
    }
    WindowBox boxOf(const QString& window) {
        WindowBox box;
        for (const QString& line : xdotool(xvfb_.display(), {"getwindowgeometry", "--shell", window}).split('\n')) {
            const QString key = line.section('=', 0, 0);
            const int value = line.section('=', 1).toInt();
            if (key == "X") box.x = value;
            else if (key == "Y") box.y = value;
            else if (key == "WIDTH") box.width = value;
            else if (key == "HEIGHT") box.height = value;
        }
        return box;
    }
    // The helper's window as a PNG in the folder QUILLANE_E2E_SHOTS names, when it names one.
    void shot(const QString& window, const QString& name) {
        const QString folder = qEnvironmentVariable("QUILLANE_E2E_SHOTS");
        if (folder.isEmpty()) return;
        QThread::msleep(800);
        pixelsOf(window).save(folder + "/" + name + ".png");
    }
    // The window's pixels as the X server has them (24-bit depth, 32 bits a pixel).
    QImage pixelsOf(const QString& window) {
        QImage image;
        xcb_connection_t* connection = xcb_connect(xvfb_.display().toUtf8().constData(), nullptr);
        const WindowBox box = boxOf(window);
        const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window.toUInt(), 0, 0, std::uint16_t(box.width),
                                          std::uint16_t(box.height), ~0u);
        if (xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr)) {
            image = QImage(xcb_get_image_data(reply), box.width, box.height, box.width * 4, QImage::Format_RGB32).copy();
            std::free(reply);
        }
        xcb_disconnect(connection);
        return image;
    }
    pid_t helperOf(Device& device) {
        pid_t helper = 0;
        until([&] { return (helper = device.helperPid()) != 0; }, 30000);
        return helper;
    }
    // Presses the hot key once and waits for the helper's window: empty when it never showed. A
    // first press right after the start opens it too (the helper's server engine holds the key
    // until the window's engine, made a moment later, takes it over).
    QString openWithTheHotKey(pid_t helper) {
        QString window;
        xdotool(xvfb_.display(), {"key", "alt+shift+space"});
        until([&] { return !(window = shownWindowOf(helper)).isEmpty(); }, 30000);
        return window;
    }
    // The window that has the keyboard focus.
    QString focusedWindow() { return xdotool(xvfb_.display(), {"getwindowfocus"}); }
    // Plays another application coming to the front (a window with a class and an icon, marked
    // active on the root window as a window manager marks it), which stays there while `probe`
    // runs; true once the probe's own observer saw it.
    bool bringTheProbeToTheFront(QProcess& probe) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", xvfb_.display());
        env.remove("QT_QPA_PLATFORM");
        probe.setProcessEnvironment(env);
        probe.start(QUILLANE_ACTIVE_WINDOW_PROBE, {"--stay"});
        return probe.waitForStarted(kTimeoutMs) && until([&] { return probe.waitForReadyRead(200) || probe.bytesAvailable() > 0; }, kTimeoutMs) &&
               probe.readAllStandardOutput().contains("ACTIVE Probe probe");
    }
    // Opens the window until the app in front has reached it (the helper hears of the app a
    // moment after it came): the window with the linked app's row, empty when it never came.
    QString openOverTheProbe(pid_t helper, int plainHeight) {
        QString window;
        until([&] {
            window = openWithTheHotKey(helper);
            if (window.isEmpty() || !until([&] { return focusedWindow() == window; }, 10000)) return false;
            if (until([&] { return boxOf(window).height == plainHeight + 48; }, 2000)) return true;
            keys(window, "Escape");
            until([&] { return shownWindowOf(helper).isEmpty(); }, 10000);
            return false;
        }, 60000);
        return window;
    }
    // Another application's window, mapped, hearing its key presses; filled with `fill` (RGB).
    struct OtherApplication {
        xcb_connection_t* connection = nullptr;
        xcb_window_t window = 0;
        explicit OtherApplication(const QString& display, WindowBox at = {20, 20, 200, 100}, std::uint32_t fill = 0)
            : connection(xcb_connect(display.toUtf8().constData(), nullptr)) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            window = xcb_generate_id(connection);
            const std::uint32_t values[] = {fill, XCB_EVENT_MASK_KEY_PRESS};
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(at.x), std::int16_t(at.y),
                              std::uint16_t(at.width), std::uint16_t(at.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
            xcb_map_window(connection, window);
            xcb_flush(connection);
        }
        ~OtherApplication() { xcb_disconnect(connection); }
    };
    // Marks the other application's window active on the root window, as a window manager does.
    void markActive(OtherApplication& other) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other.connection)).data;
        const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(other.connection, xcb_intern_atom(other.connection, 0, sizeof name - 1, name), nullptr);
        ASSERT_TRUE(reply);
        xcb_change_property(other.connection, XCB_PROP_MODE_REPLACE, screen->root, reply->atom, XCB_ATOM_WINDOW, 32, 1, &other.window);
        std::free(reply);
        xcb_flush(other.connection);
    }
    // Focuses the other application and types a key there: the X server's time of that key, the
    // last input before the hot key's. Modifiers pressed while it has the focus come here too, so
    // the key is told by its code.
    std::uint32_t typeIntoThe(OtherApplication& other) {
        const QString id = QString::number(other.window);
        xdotool(xvfb_.display(), {"windowfocus", "--sync", id});
        xdotool(xvfb_.display(), {"key", "x"});
        std::uint32_t time = 0;
        constexpr xcb_keycode_t kX = 53;  // evdev's 45, on the server's keyboard
        while (xcb_generic_event_t* event = xcb_wait_for_event(other.connection)) {
            const bool x = (event->response_type & ~0x80) == XCB_KEY_PRESS && reinterpret_cast<xcb_key_press_event_t*>(event)->detail == kX;
            if (x) time = reinterpret_cast<xcb_key_press_event_t*>(event)->time;
            std::free(event);
            if (x) break;
        }
        return time;
    }
    // The analytics events "Shortcut Used" {"action": "Quick Command Opened"} the stand-in got.
    int quickCommandShortcutsTracked() { return trackedEvents("Shortcut Used", "action", "Quick Command Opened"); }
};

TEST_F(QuickCommandAcrossProcesses, TheHotKeyOpensTheWindowCentredAndATypedTaskWithItsDueReachesTheStandIn) {
    Device& a = firstDeviceOfAlice("A");
    // Three labels in use: the quick command offers them after a "#".
    for (const char* label : {"errands", "family", "focus"})
        ok(a, {{"method", "createTask"}, {"title", std::string("with ") + label}, {"labels", {label}}, {"scope", "inbox"}});
    const pid_t helper = helperOf(a);
    ASSERT_NE(helper, 0) << a.log().toStdString();
    const QString window = openWithTheHotKey(helper);
    ASSERT_FALSE(window.isEmpty()) << "Alt+Shift+Space showed no helper window\n" << logsOfEveryDevice();

    // It takes the keyboard focus itself: the keys typed next reach it.
    EXPECT_TRUE(until([&] { return focusedWindow() == window; }, 10000)) << focusedWindow().toStdString() << " has the focus";
    // 624 wide, centred on the 1920 x 1080 screen, its top a quarter of the way down.
    WindowBox opened;
    ASSERT_TRUE(until([&] {
        opened = boxOf(window);
        return opened.x == 648 && opened.y == 270 && opened.width == 624;
    }, 10000)) << opened.x << "," << opened.y << " " << opened.width << "x" << opened.height;
    EXPECT_GT(opened.height, 30);
    shot(window, "quick-command-empty");
    EXPECT_TRUE(until([&] { return quickCommandShortcutsTracked() >= 1; })) << "the key's use is tracked\n" << logsOfEveryDevice();

    // A "#" opens the labels' area below the entry row: the window grows downward, its top stays.
    type(window, "#");
    WindowBox grown;
    EXPECT_TRUE(until([&] {
        grown = boxOf(window);
        return grown.height > opened.height;
    }, 10000)) << grown.height << " after " << opened.height;
    EXPECT_EQ(grown.y, 270);
    shot(window, "quick-command-labels");
    EXPECT_EQ(grown.x, 648);
    keys(window, "BackSpace");
    EXPECT_TRUE(until([&] { return boxOf(window).height == opened.height; }, 10000)) << boxOf(window).height;
    // For the developers' pictures: a label nobody uses yet, offered to be made; "@" and the people.
    type(window, "#zzz");
    shot(window, "quick-command-create-label");
    keys(window, "BackSpace BackSpace BackSpace BackSpace");
    EXPECT_TRUE(until([&] { return boxOf(window).height == opened.height; }, 10000)) << boxOf(window).height;
    type(window, "@");
    until([&] { return boxOf(window).height > opened.height; }, 3000);
    shot(window, "quick-command-people");
    keys(window, "BackSpace");
    EXPECT_TRUE(until([&] { return boxOf(window).height == opened.height; }, 10000)) << boxOf(window).height;

    // White space alone creates nothing, and the window stays.
    type(window, "   ");
    keys(window, "Return");
    ASSERT_FALSE(until([&] { return shownWindowOf(helper).isEmpty(); }, 1500)) << "the window stayed open";
    keys(window, "BackSpace BackSpace BackSpace");

    // "call mom tomorrow": the first Enter takes the due date, the second creates the task, and
    // the window hides.
    type(window, "call mom tomorrow");
    shot(window, "quick-command-due-date");
    keys(window, "Return");
    keys(window, "Return");
    EXPECT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000)) << "the window hid after the task was made";

    json created;
    ASSERT_TRUE(until([&] {
        for (const json& payload : taskEvents())
            if (payload.is_object() && payload.contains("taskCreated") && payload["taskCreated"].value("title", std::string()) == "call mom")
                created = payload;
        return created.is_object();
    }, 30000)) << logsOfEveryDevice();
    const QString tomorrow = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Berlin")).date().addDays(1).toString(Qt::ISODate);
    EXPECT_NE(created.dump().find(tomorrow.toStdString()), std::string::npos) << created.dump();
    EXPECT_NE(created.dump().find("quickCommandShortcut"), std::string::npos) << created.dump();
    const QString id = QString::fromStdString(created.value("uuid", std::string()));
    EXPECT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT title FROM tasks WHERE id = ?", id) == json("call mom"); }))
        << logsOfEveryDevice();
    // Into the inbox by the system's rule: on the stand-in and in db.sqlite.
    std::string boxes;
    EXPECT_TRUE(until([&] {
        boxes.clear();
        for (const auto& [key, push] : pushes("boxes")) boxes += push.dump();
        return boxes.find(id.toStdString()) != std::string::npos && boxes.find("implicit_system_rule") != std::string::npos;
    })) << "the task went into the inbox: " << boxes;
    EXPECT_EQ(databaseValue(a.databaseFile(), "SELECT reason_in_box FROM boxes_tasks WHERE box_id = 'inbox' AND task_id = ?", id),
              json("implicit_system_rule"));
    EXPECT_EQ(databaseValue(a.databaseFile(), "SELECT count(*) FROM tasks WHERE title LIKE '%   %' OR trim(title) = ''"), json(0));

    // Opened again, another window taking the focus hides it and clears what was typed: a "#"
    // grows the window, and the next opening has the empty entry's height again.
    const QString again = openWithTheHotKey(helper);
    ASSERT_EQ(again, window);
    ASSERT_TRUE(until([&] { return focusedWindow() == window; }, 10000)) << focusedWindow().toStdString() << " has the focus";
    type(window, "#");
    ASSERT_TRUE(until([&] { return boxOf(window).height > opened.height; }, 10000)) << boxOf(window).height;
    const QString main = windowOf(a);
    ASSERT_FALSE(main.isEmpty());
    xdotool(xvfb_.display(), {"windowfocus", "--sync", main});
    ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000)) << "focus elsewhere hid the window\n" << logsOfEveryDevice();
    ASSERT_EQ(openWithTheHotKey(helper), window);
    EXPECT_TRUE(until([&] { return boxOf(window).height == opened.height; }, 10000)) << boxOf(window).height << " after the text was cleared";
    EXPECT_TRUE(until([&] { return focusedWindow() == window; }, 10000)) << focusedWindow().toStdString() << " has the focus";
}

// A window manager that prevents focus stealing gives a mapping window the focus only when its
// user time (_NET_WM_USER_TIME) is newer than the last input of the window that has it. The hot
// key's press reaches only the helper's grab; the window still maps with a newer time than the
// key typed into another application just before, every time it opens.
TEST_F(QuickCommandAcrossProcesses, TheWindowMapsForTheHotKeyWithAUserTimeNewerThanTheInputElsewhereBeforeIt) {
    Device& a = firstDeviceOfAlice("A");
    const pid_t helper = helperOf(a);
    ASSERT_NE(helper, 0) << a.log().toStdString();
    const QString window = openWithTheHotKey(helper);
    ASSERT_FALSE(window.isEmpty()) << logsOfEveryDevice();
    OtherApplication other(xvfb_.display());
    quillane::testing::MapRequests maps(xvfb_.display().toUtf8().constData());
    ASSERT_TRUE(maps.taken()) << "another client manages the windows";
    for (std::size_t opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        type(window, "ab");
        keys(window, "Escape");
        ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000)) << "Escape hid the window";
        const std::uint32_t typed = typeIntoThe(other);
        ASSERT_NE(typed, 0u);
        xdotool(xvfb_.display(), {"key", "alt+shift+space"});
        ASSERT_TRUE(until([&] { return maps.userTimesOf(xcb_window_t(window.toUInt())).size() == opening; }, 10000)) << logsOfEveryDevice();
        const std::uint32_t mapped = maps.userTimesOf(xcb_window_t(window.toUInt())).back();
        EXPECT_LT(std::int32_t(typed - mapped), 0) << "mapped with the user time " << mapped << ", not newer than the key typed elsewhere at " << typed;
        ASSERT_TRUE(until([&] { return focusedWindow() == window; }, 10000));
    }
}

// Dragging the content moves the window: here, with no window manager to take the shell's drag,
// the window follows the pointer itself. A drag that starts in the text field moves nothing.
TEST_F(QuickCommandAcrossProcesses, DraggingTheContentMovesTheWindowButDraggingInTheFieldDoesNot) {
    Device& a = firstDeviceOfAlice("A");
    const pid_t helper = helperOf(a);
    ASSERT_NE(helper, 0) << a.log().toStdString();
    const QString window = openWithTheHotKey(helper);
    ASSERT_FALSE(window.isEmpty()) << logsOfEveryDevice();
    // Placed, and its height settled.
    WindowBox opened;
    ASSERT_TRUE(until([&] {
        const WindowBox before = opened;
        opened = boxOf(window);
        return opened.x == 648 && opened.y == 270 && opened.height == before.height;
    }, 10000)) << opened.x << "," << opened.y;
    const auto drag = [&](int x, int y, int dx, int dy) {
        xdotool(xvfb_.display(), {"mousemove", QString::number(x), QString::number(y), "mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            xdotool(xvfb_.display(), {"mousemove", QString::number(x + dx * step / 4), QString::number(y + dy * step / 4)});
        xdotool(xvfb_.display(), {"mouseup", "1"});
    };
    // From the action rows, below the entry row.
    drag(opened.x + 400, opened.y + opened.height - 20, 120, 60);
    WindowBox moved;
    EXPECT_TRUE(until([&] { return (moved = boxOf(window)).x == opened.x + 120 && moved.y == opened.y + 60; }, 10000))
        << moved.x << "," << moved.y << " after a drag from " << opened.x << "," << opened.y;
    EXPECT_EQ(shownWindowOf(helper), window) << "the drag keeps the window";
    // From the text field: the text's selection, not the window, follows.
    type(window, "some words");
    drag(moved.x + 120, moved.y + 28, 150, 40);
    EXPECT_FALSE(until([&] { const WindowBox now = boxOf(window); return now.x != moved.x || now.y != moved.y; }, 1500))
        << boxOf(window).x << "," << boxOf(window).y;
}

// The application in front when the window opens becomes the new task's source: its rows offer
// "Remove linked app" (one row more), a task typed then keeps the app as its source, and Down,
// Enter forgets the app (one row less).
TEST_F(QuickCommandAcrossProcesses, TheApplicationInFrontBecomesTheSourceAppAndDownEnterRemovesIt) {
    Device& a = firstDeviceOfAlice("A");
    const pid_t helper = helperOf(a);
    ASSERT_NE(helper, 0) << a.log().toStdString();
    const QString window = openWithTheHotKey(helper);
    ASSERT_FALSE(window.isEmpty()) << logsOfEveryDevice();
    ASSERT_TRUE(until([&] { return focusedWindow() == window; }, 10000));
    const int plain = boxOf(window).height;
    keys(window, "Escape");
    ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000)) << "Escape hid the window";

    QProcess probe;
    ASSERT_TRUE(bringTheProbeToTheFront(probe));
    ASSERT_EQ(openOverTheProbe(helper, plain), window) << "the app in front never reached the window\n" << logsOfEveryDevice();
    shot(window, "quick-command-linked-app");
    type(window, "from the probe");
    keys(window, "Return");
    EXPECT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000)) << "the window hid after the task was made";
    json source;
    EXPECT_TRUE(until([&] {
        source = databaseValue(a.databaseFile(), "SELECT external_source_source_app_id FROM tasks WHERE title = ?", "from the probe");
        return source.is_string() && !source.get<std::string>().empty();
    })) << source.dump() << "\n" << logsOfEveryDevice();

    ASSERT_EQ(openOverTheProbe(helper, plain), window) << "the app in front is offered again\n" << logsOfEveryDevice();
    keys(window, "Down");
    keys(window, "Return");
    EXPECT_TRUE(until([&] { return boxOf(window).height == plain; }, 10000)) << boxOf(window).height << ": the app stayed";
    EXPECT_FALSE(shownWindowOf(helper).isEmpty()) << "removing the app keeps the window";
    type(window, "without a source");
    keys(window, "Return");
    EXPECT_TRUE(until([&] {
        return databaseValue(a.databaseFile(), "SELECT count(*) FROM tasks WHERE title = ? AND external_source_source_app_id IS NULL",
                             "without a source") == json(1);
    })) << logsOfEveryDevice();

    // The probe's application is in front again, then quits, and a window that names no
    // application (no class, no icon) comes to the front: the window opens without a linked app,
    // and the next task has no source.
    ASSERT_EQ(openOverTheProbe(helper, plain), window) << "the app in front is offered again\n" << logsOfEveryDevice();
    keys(window, "Escape");
    ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000));
    probe.kill();
    probe.waitForFinished(kTimeoutMs);
    OtherApplication plainWindow(xvfb_.display());
    markActive(plainWindow);
    // The helper hears of the window in front a moment after it came: opened until it has.
    EXPECT_TRUE(until([&] {
        if (openWithTheHotKey(helper) != window || !until([&] { return focusedWindow() == window; }, 10000)) return false;
        if (until([&] { return boxOf(window).height == plain; }, 2000)) return true;
        keys(window, "Escape");
        until([&] { return shownWindowOf(helper).isEmpty(); }, 10000);
        return false;
    }, 60000)) << boxOf(window).height << ": the app that quit is still linked\n" << logsOfEveryDevice();
    type(window, "after the probe quit");
    keys(window, "Return");
    EXPECT_TRUE(until([&] {
        return databaseValue(a.databaseFile(), "SELECT count(*) FROM tasks WHERE title = ? AND external_source_source_app_id IS NULL",
                             "after the probe quit") == json(1);
    })) << logsOfEveryDevice();
}

// The window follows the account's appearance, as the main windows do: dark once the account
// asks for dark, whatever the desktop's preference.
TEST_F(QuickCommandAcrossProcesses, TheWindowFollowsTheAccountsDarkAppearance) {
    Device& a = firstDeviceOfAlice("A");
    for (const char* label : {"errands", "family", "focus"})
        ok(a, {{"method", "createTask"}, {"title", std::string("with ") + label}, {"labels", {label}}, {"scope", "inbox"}});
    const pid_t helper = helperOf(a);
    ASSERT_NE(helper, 0) << a.log().toStdString();
    // The entry row's background, right of the hint.
    const auto background = [&](const QString& window) {
        const QImage image = pixelsOf(window);
        return image.isNull() ? QColor() : image.pixelColor(image.width() - 60, 20);
    };
    // A window of another application's behind where the quick command opens, in a colour of
    // its own: the screen shows it round the card's rounded corners, not black squares.
    OtherApplication behind(xvfb_.display(), {600, 220, 720, 400}, 0xd03090);
    const QColor behindColour(0xd0, 0x30, 0x90);
    const auto cornersShowWhatIsBehind = [&](const QString& window, const char* name) {
        const WindowBox box = boxOf(window);
        QImage seen;
        const bool shown = until([&] {
            seen = screenPixels(QRect(box.x, box.y, box.width, box.height));
            return !seen.isNull() && seen.pixelColor(seen.width() / 2, 20) != behindColour;
        }, 10000);
        if (!qEnvironmentVariableIsEmpty("QUILLANE_E2E_SHOTS")) seen.save(qEnvironmentVariable("QUILLANE_E2E_SHOTS") + "/" + name + ".png");
        EXPECT_TRUE(shown) << "the card shows on the screen";
        // Inside the shape the card's own colours, its edge's included: no pixel left dark
        // (one that the smooth edge left partly clear, shown as it is).
        const int border = seen.pixelColor(seen.width() / 2, 0).lightness();
        const int fill = seen.pixelColor(seen.width() / 2, 10).lightness();
        const int darkest = std::min(border, fill) - 12;
        for (const QPoint corner : {QPoint(0, 0), QPoint(box.width - 1, 0), QPoint(0, box.height - 1), QPoint(box.width - 1, box.height - 1)}) {
            EXPECT_EQ(seen.pixelColor(corner), behindColour) << name << ": the corner " << corner.x() << "," << corner.y() << " shows "
                                                             << seen.pixelColor(corner).name().toStdString();
            const QRect square = QRect(corner - QPoint(10, 10), QSize(21, 21)).intersected(seen.rect());
            for (int y = square.top(); y <= square.bottom(); ++y)
                for (int x = square.left(); x <= square.right(); ++x) {
                    const QColor pixel = seen.pixelColor(x, y);
                    if (pixel != behindColour) {
                        EXPECT_GE(pixel.lightness(), darkest) << name << ": " << x << "," << y << " is " << pixel.name().toStdString();
                    }
                }
        }
    };
    QString window = openWithTheHotKey(helper);
    ASSERT_FALSE(window.isEmpty()) << logsOfEveryDevice();
    ASSERT_TRUE(until([&] { return background(window).lightness() > 200; }, 10000)) << background(window).name().toStdString();
    cornersShowWhatIsBehind(window, "quick-command-corners");
    keys(window, "Escape");
    ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000));

    ok(a, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    window = openWithTheHotKey(helper);
    ASSERT_FALSE(window.isEmpty()) << logsOfEveryDevice();
    EXPECT_TRUE(until([&] { return background(window).lightness() < 60; }, 20000)) << background(window).name().toStdString() << "\n"
                                                                                  << logsOfEveryDevice();
    shot(window, "quick-command-empty-dark");
    cornersShowWhatIsBehind(window, "quick-command-corners-dark");
    const int plain = boxOf(window).height;
    type(window, "#");
    EXPECT_TRUE(until([&] { return boxOf(window).height > plain; }, 10000)) << boxOf(window).height;
    shot(window, "quick-command-labels-dark");
    type(window, "zzz");
    shot(window, "quick-command-create-label-dark");
    keys(window, "BackSpace BackSpace BackSpace BackSpace");
    type(window, "@");
    until([&] { return boxOf(window).height > plain; }, 3000);
    shot(window, "quick-command-people-dark");
    keys(window, "BackSpace");
    type(window, "call mom tomorrow");
    shot(window, "quick-command-due-date-dark");

    // The main window's dialog is dark too: its panel's fill over the blur, right of the entry's
    // hint (the panel's top at 30 % of the window's height).
    const QString main = windowOf(a);
    ASSERT_FALSE(main.isEmpty());
    xdotool(xvfb_.display(), {"windowfocus", "--sync", main});
    ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000));
    keys(main, "ctrl+k");
    ASSERT_TRUE(until([&] { return command(a, {{"method", "controlRect"}, {"name", "ModalBarrier"}}).value("shown", false); }, 20000))
        << "Ctrl+K opened no dialog";
    const WindowBox box = boxOf(main);
    QColor panel;
    EXPECT_TRUE(until([&] {
        const QImage image = pixelsOf(main);
        panel = image.isNull() ? QColor() : image.pixelColor(box.width / 2 + 240, int(box.height * 0.3) + 30);
        return panel.isValid() && panel.lightness() < 70;
    }, 10000)) << panel.name().toStdString();
    grab(a, "quick-command-dialog-dark");
}

TEST_F(QuickCommandAcrossProcesses, TheSidebarButtonAndCtrlKOpenOneDialogOverTheMainWindow) {
    Device& a = firstDeviceOfAlice("A");
    const QString main = windowOf(a);
    ASSERT_FALSE(main.isEmpty());
    const auto shownNamed = [&](const char* name) { return command(a, {{"method", "controlRect"}, {"name", name}}); };
    const auto dialogs = [&] { return shownNamed("ModalBarrier").value("shown", false); };
    json button;
    ASSERT_TRUE(until([&] { return (button = shownNamed("quickCommandButton")).value("shown", false); })) << button.dump();
    xdotool(xvfb_.display(), {"mousemove", QString::number(button["x"].get<int>() + button["width"].get<int>() / 2),
                              QString::number(button["y"].get<int>() + button["height"].get<int>() / 2), "click", "1"});
    ASSERT_TRUE(until(dialogs, 20000)) << "the sidebar's button opened no dialog";
    grab(a, "quick-command-dialog");
    keys(main, "Escape");
    ASSERT_TRUE(until([&] { return !dialogs(); }, 20000)) << "Escape closed it";
    // The window's corner, as the window draws it.
    const QString picture = a.runtime.home.filePath("corner.png");
    const auto corner = [&] {
        ok(a, {{"method", "grabWindow"}, {"path", picture.toStdString()}});
        return QImage(picture).pixelColor(4, 4);
    };
    const QColor before = corner();
    keys(main, "ctrl+k");
    ASSERT_TRUE(until(dialogs, 20000)) << "Ctrl+K opened no dialog";
    // A second Ctrl+K opens no second dialog: one barrier, black at 0x33 over the corner once.
    keys(main, "ctrl+k");
    EXPECT_FALSE(until([&] { return shownNamed("ModalBarrier").value("count", 0) > 1; }, 1500)) << shownNamed("ModalBarrier").dump();
    QColor darkened;
    EXPECT_TRUE(until([&] {
        darkened = corner();
        return std::abs(darkened.red() - before.red() * 204 / 255) <= 2 && std::abs(darkened.blue() - before.blue() * 204 / 255) <= 2;
    }, 10000)) << darkened.name().toStdString() << " over " << before.name().toStdString();
    // A click on the scrim closes it.
    xdotool(xvfb_.display(), {"mousemove", "--window", main, "4", "4", "click", "1"});
    ASSERT_TRUE(until([&] { return !dialogs(); }, 20000)) << "a click on the scrim closed it";

    // The entry row gathers what the tokens chose: "#" and a new label's name, Enter: the label's
    // mark shows and the token's text leaves the field; "@", the account's own full name and a
    // space: its avatar shows; "tomorrow" offers the due, Escape withdraws the offer and keeps the
    // text, and the phrase typed again, Enter takes it: the chip reads the due. Enter then makes
    // the task with all three, and the keyboard goes back to the window.
    keys(main, "ctrl+k");
    ASSERT_TRUE(until(dialogs, 20000)) << "Ctrl+K opened no dialog";
    const auto field = [&] { return shownNamed("quickCommandField"); };
    const auto inTheField = [&] { return field().value("focused", false); };
    ASSERT_TRUE(until(inTheField)) << command(a, {{"method", "focus"}}).dump();
    type(main, "pay rent #walkway");
    ASSERT_TRUE(until([&] { return field().value("text", std::string()) == "pay rent #walkway"; })) << field().dump();
    keys(main, "Return");
    EXPECT_TRUE(until([&] { return shownNamed("quickCommandLabels").value("text", std::string()) == "walkway"; })) << shownNamed("quickCommandLabels").dump();
    EXPECT_EQ(field().value("text", std::string()), "pay rent ");
    EXPECT_TRUE(dialogs() && inTheField()) << command(a, {{"method", "focus"}}).dump();
    const std::string name =
        databaseValue(a.databaseFile(), "SELECT trim(first_name || ' ' || last_name) FROM users WHERE id = ?", QString::fromStdString(userId_)).get<std::string>();
    ASSERT_FALSE(name.empty());
    type(main, QString::fromStdString("@" + name + " "));
    EXPECT_TRUE(until([&] { return shownNamed("quickCommandAssignee").value("text", std::string()) == name; }))
        << shownNamed("quickCommandAssignee").dump() << " for " << name;
    EXPECT_TRUE(until([&] { return field().value("text", std::string()) == "pay rent "; })) << field().dump();
    EXPECT_FALSE(shownNamed("quickCommandDueChip").value("shown", false));
    type(main, "tomorrow");
    ASSERT_TRUE(until([&] { return field().value("text", std::string()) == "pay rent tomorrow"; })) << field().dump();
    keys(main, "Escape");
    EXPECT_FALSE(until([&] { return !dialogs(); }, 1500)) << "Escape only withdrew the due's offer";
    EXPECT_EQ(field().value("text", std::string()), "pay rent tomorrow");
    EXPECT_TRUE(inTheField()) << command(a, {{"method", "focus"}}).dump();
    keys(main, "BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    ASSERT_TRUE(until([&] { return field().value("text", std::string()) == "pay rent "; })) << field().dump();
    type(main, "tomorrow");
    keys(main, "Return");
    EXPECT_TRUE(until([&] { return shownNamed("quickCommandDueChip").value("text", std::string()) == "Tomorrow"; }))
        << shownNamed("quickCommandDueChip").dump();
    EXPECT_TRUE(until([&] { return field().value("text", std::string()) == "pay rent "; })) << field().dump();
    EXPECT_TRUE(dialogs() && inTheField()) << command(a, {{"method", "focus"}}).dump();
    grab(a, "quick-command-dialog-chosen");
    keys(main, "Return");
    EXPECT_TRUE(until([&] { return !dialogs(); }, 20000)) << "Enter made the task and closed the dialog";
    json made;
    EXPECT_TRUE(until([&] {
        made = databaseValue(a.databaseFile(), "SELECT json_array(id, coalesce(assignee_id, ''), coalesce(due_date, '')) FROM tasks WHERE title = 'pay rent'");
        return made.is_string();
    })) << logsOfEveryDevice();
    if (made.is_string()) {
        const json row = json::parse(made.get<std::string>());
        EXPECT_EQ(row[1], json(userId_)) << row.dump();
        const QString tomorrow = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Berlin")).date().addDays(1).toString(Qt::ISODate);
        EXPECT_EQ(row[2].get<std::string>().substr(0, 10), tomorrow.toStdString()) << row.dump();
        EXPECT_EQ(databaseValue(a.databaseFile(),
                                "SELECT group_concat(labels.title) FROM tasks_labels JOIN labels ON labels.id = tasks_labels.label_id WHERE task_id = ?",
                                QString::fromStdString(row[0].get<std::string>())),
                  json("walkway"));
    }
    EXPECT_TRUE(until([&] { return !command(a, {{"method", "focus"}}).value("focus", json()).is_null(); }))
        << "the keyboard is back in the window: " << command(a, {{"method", "focus"}}).dump();
    EXPECT_FALSE(inTheField());

    // "Groceries", Down onto "New list", Enter: the list is made and opened.
    keys(main, "ctrl+k");
    ASSERT_TRUE(until(dialogs, 20000)) << "Ctrl+K opened no dialog";
    type(main, "Groceries");
    keys(main, "Down");
    keys(main, "Return");
    std::string route;
    ASSERT_TRUE(until([&] {
        route = command(a, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string());
        return route.rfind("/lists/", 0) == 0;
    })) << route << "\n" << logsOfEveryDevice();
    EXPECT_TRUE(until([&] { return !dialogs(); }, 20000)) << "the dialog closed";
    const QString id = QString::fromStdString(route.substr(7)).section('?', 0, 0);
    EXPECT_TRUE(until([&] { return databaseValue(a.databaseFile(), "SELECT title FROM documents WHERE id = ?", id) == json("Groceries"); }))
        << logsOfEveryDevice();
    // Starred: the new list stands among the sidebar's favourites.
    EXPECT_TRUE(until([&] {
        for (const auto& row : command(a, {{"method", "sidebar"}}).value("rows", json::array()))
            if (row.value("text", std::string()) == "Groceries") return true;
        return false;
    })) << command(a, {{"method", "sidebar"}}).dump();
}

// "quick-create" links handed to the running window as a browser hands them: mode "list" makes
// one untitled list and opens it, another mode opens the quick command dialog; the address keeps
// no "quickCreateMode" either way. The route is the link's host, or its path under the app's host.
TEST_F(QuickCommandAcrossProcesses, AQuickCreateLinkMakesOneListAndOpensItOrOpensTheDialog) {
    Device& a = firstDeviceOfAlice("A");
    ASSERT_FALSE(windowOf(a).isEmpty());
    const auto route = [&] { return command(a, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    const auto lists = [&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM documents").get<int>(); };
    const auto dialogs = [&] { return command(a, {{"method", "controlRect"}, {"name", "ModalBarrier"}}).value("shown", false); };
    ASSERT_TRUE(until([&] { return route().rfind("/inbox", 0) == 0; }, 60000)) << route();
    const int before = lists();

    ASSERT_TRUE(openLinkWithASecondStart(a, QUILLANE_STAGED_APP, "quillane://quick-create?mode=list")) << "the second start did not end";
    std::string opened;
    ASSERT_TRUE(until([&] { return (opened = route()).rfind("/lists/", 0) == 0; })) << opened << "\n" << logsOfEveryDevice();
    EXPECT_EQ(opened.find("quickCreateMode"), std::string::npos) << opened;
    const QString id = QString::fromStdString(opened.substr(7)).section('?', 0, 0);
    EXPECT_TRUE(until([&] { return lists() == before + 1; })) << lists() << " lists after " << before;
    EXPECT_EQ(databaseValue(a.databaseFile(), "SELECT coalesce(title, '') FROM documents WHERE id = ?", id), json(""));
    EXPECT_FALSE(dialogs()) << "a list link opens no dialog";

    ASSERT_TRUE(openLinkWithASecondStart(a, QUILLANE_STAGED_APP, "quillane://app/quick-create?mode=task")) << "the second start did not end";
    EXPECT_TRUE(until(dialogs, 20000)) << "the task link opened no dialog\n" << logsOfEveryDevice();
    EXPECT_EQ(route().find("quickCreateMode"), std::string::npos) << route();
    EXPECT_EQ(lists(), before + 1) << "the task link made a list";
}

// Two openings asked of the helper's relay in a row, as a window asks for the window: the first
// ends failed with the content's message, the second shows the window.
TEST_F(QuickCommandAcrossProcesses, ASecondOpeningFailsTheFirstAndShowsTheWindow) {
    Device& a = firstDeviceOfAlice("A");
    const pid_t helper = helperOf(a);
    ASSERT_NE(helper, 0) << a.log().toStdString();
    // Once it has shown, the window's engine is registered with the relay.
    const QString window = openWithTheHotKey(helper);
    ASSERT_FALSE(window.isEmpty()) << logsOfEveryDevice();
    const QString main = windowOf(a);
    ASSERT_FALSE(main.isEmpty());
    xdotool(xvfb_.display(), {"windowfocus", "--sync", main});
    ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000));

    const json answer = command(a, {{"method", "quickCommandShowTwice"}});
    EXPECT_EQ(answer.value("first", std::string()), "New quick command opened before completion of this one.") << answer.dump();
    EXPECT_TRUE(until([&] { return shownWindowOf(helper) == window; }, 10000)) << "the second opening shows the window";
}

TEST_F(QuickCommandAcrossProcesses, SignedOutTheHotKeyOpensNothingAndIsStillTracked) {
    Device& device = signedOutDevice("S");
    // Started: the window shows the signed-out page, which the helper's answers decide.
    ASSERT_TRUE(saw(device, "SIGN-IN app-state unauthenticated")) << device.log().toStdString();
    const pid_t helper = helperOf(device);
    ASSERT_NE(helper, 0) << device.log().toStdString();
    // The first press after the start is taken and tracked, once.
    xdotool(xvfb_.display(), {"key", "alt+shift+space"});
    ASSERT_TRUE(until([&] { return quickCommandShortcutsTracked() >= 1; })) << logsOfEveryDevice();
    EXPECT_EQ(quickCommandShortcutsTracked(), 1);
    EXPECT_TRUE(shownWindowOf(helper).isEmpty()) << "nothing shows while signed out";
    const int before = quickCommandShortcutsTracked();
    xdotool(xvfb_.display(), {"key", "alt+shift+space"});
    EXPECT_TRUE(until([&] { return quickCommandShortcutsTracked() > before; }));
    EXPECT_TRUE(shownWindowOf(helper).isEmpty()) << "nothing shows while signed out";
}

}  // namespace
}  // namespace quillane::host::e2e
