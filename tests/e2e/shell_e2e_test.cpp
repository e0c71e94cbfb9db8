// The application shell in the staged programs against the stand-in: the signed-out screen under
// its window buttons; the signed-in window's home
// layout as the window's width, the menu and the keys change it, the state pages the backend's
// monitor asks for, the offline badge, a helper that goes away, the snack bar of a completed
// repeating task, the appearance and the built-in covers behind the cards. The window's probe
// describes what the window shows.

#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDate>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <cstdlib>
#include <set>
#include <utility>

#include <signal.h>

#include <gtest/gtest.h>

namespace quillane::host::e2e {
namespace {

class ShellAcrossProcesses : public StandInDevices {
protected:
    json shell(Device& device) { return command(device, {{"method", "shell"}}).value("shell", json::object()); }
    // Polls the window's description until `holds` accepts it; the last one seen.
    json untilShell(Device& device, const std::function<bool(const json&)>& holds, int timeoutMs = 30000) {
        json last;
        until(
            [&] {
                last = shell(device);
                return holds(last);
            },
            timeoutMs);
        return last;
    }
    // The home page without a state page over it (nor one on its way out), and the window's menu
    // (whose accelerators the keys below use) in place.
    static bool showsHome(const json& s) {
        return s.value("home", false) && s.value("overlay", std::string("?")).empty() && s.value("menu", false) &&
               !s.value("switching", true);
    }
    static int cardX(const json& s, std::size_t i) {
        return s.contains("cards") && s["cards"].size() > i ? s["cards"][i].value("x", -1) : -1;
    }
    QString windowOf(Device& device) {
        return xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--pid", QString::number(device.app.processId())})
            .section('\n', 0, 0);
    }
    void resize(const QString& window, int width, int height) {
        xdotool(xvfb_.display(), {"windowsize", "--sync", window, QString::number(width), QString::number(height)});
    }
    // The home shows one card with its cover drawn in the hero panel.
    static bool showsCover(const json& s) {
        return s.value("home", false) && s["hero"].is_string() && s.value("heroShown", false) && !s.value("heroSwitching", true);
    }
    static std::string hero(const json& s) { return s["hero"].is_string() ? s["hero"].get<std::string>() : std::string(); }
    std::set<std::string> coverUrls(const std::string& theme) {
        const auto listed = server_.request("GET", "/predefined-images", devserver::testing::DevServerProcess::clientHeaders());
        std::set<std::string> urls;
        for (const auto& image : listed.json())
            if (image["type"] == "cover" && image["theme"] == theme) urls.insert(image["url"].get<std::string>());
        return urls;
    }
    void go(Device& device, const char* path) { ok(device, {{"method", "replaceRoute"}, {"path", path}}); }
    // With QUILLANE_E2E_SHOTS naming a folder, what the window shows now goes there as
    // <name>-light.png or <name>-dark.png (QUILLANE_E2E_SCREEN=1920x1080 holds the widest
    // layouts); with QUILLANE_E2E_SHOTS_DARK also set, the signed-in cases run in the dark
    // appearance (darkRun).
    void shot(Device& device, const std::string& name) {
        const char* folder = std::getenv("QUILLANE_E2E_SHOTS");
        if (!folder) return;
        // A layer or a cover on its way in is waited for.
        const json now = untilShell(device, [](const json& j) { return !j.value("switching", false) && !j.value("heroSwitching", false); }, 5000);
        const bool dark = now.value("dark", false);
        ok(device, {{"method", "grabWindow"}, {"path", std::string(folder) + "/" + name + (dark ? "-dark" : "-light") + ".png"}});
    }
    // The same once the screen has drawn more than its background: grabbed again until the
    // picture's centre differs from its corner (the intro fades in).
    void shotOnceDrawn(Device& device, const std::string& name) {
        const char* folder = std::getenv("QUILLANE_E2E_SHOTS");
        if (!folder) return;
        const std::string path = std::string(folder) + "/" + name + (shell(device).value("dark", false) ? "-dark" : "-light") + ".png";
        until([&] {
            ok(device, {{"method", "grabWindow"}, {"path", path}});
            const QImage image(QString::fromStdString(path));
            return !image.isNull() && image.pixel(image.width() / 2, image.height() / 2) != image.pixel(4, image.height() - 4);
        }, 10000);
    }
    // The window as the screen shows it now: the colour at a point in screen coordinates (none
    // when the grab failed).
    std::function<QColor(int, int)> screenColours(Device& device) {
        QTemporaryDir folder;
        const QString path = folder.filePath("shown.png");
        const json grabbed = ok(device, {{"method", "grabWindow"}, {"path", path.toStdString()}});
        const QImage image(path);
        if (image.isNull()) return {};
        const qreal ratio = image.devicePixelRatio();
        const int x0 = grabbed.value("x", 0), y0 = grabbed.value("y", 0);
        return [image, ratio, x0, y0](int x, int y) { return image.pixelColor(int((x - x0) * ratio), int((y - y0) * ratio)); };
    }
    static bool shooting() { return std::getenv("QUILLANE_E2E_SHOTS") != nullptr; }
    static bool darkRun() { return shooting() && std::getenv("QUILLANE_E2E_SHOTS_DARK"); }
    void darkIfAsked(Device& device) {
        if (!darkRun()) return;
        ok(device, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        ASSERT_TRUE(untilShell(device, [](const json& j) { return j.value("dark", false) && showsHome(j); }).value("dark", false));
    }
    // Without a window manager nothing activates the window: the input focus makes it the active
    // one, which the shell's menu (and so its accelerators) follows.
    // The menu's accelerators follow the page's state (Back is enabled once there is history)
    // through an update of the menu: keys go once the shell has it.
    void keys(Device& device, const QString& window, const QString& combination) {
        ASSERT_TRUE(untilShell(device, [](const json& j) { return j.value("menu", false); }).value("menu", false));
        xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
        pressOnFocused(combination);
    }
    // The keys go to the focused window through the X server's test keyboard, press and release
    // alike. Aimed at a window, xdotool sends each key as an event of its own once that window has
    // lost the focus: a key opening another window mid-combination then stays down in the server
    // (its press faked, its release only sent), and the same key's next press is swallowed.
    void pressOnFocused(const QString& combination) { xdotool(xvfb_.display(), {"key", combination}); }
    // The entry `text` of the menu that pops up in front (a submenu once it has opened), once it
    // shows: its rectangle on the screen and "enabled"; null (and a failure) when it never does.
    json popupEntry(Device& device, const std::string& text) {
        json found;
        until([&] {
            for (const json& item : command(device, {{"method", "popupMenu"}}).value("items", json::array()))
                if (item.value("text", std::string()) == text) found = item;
            return !found.is_null();
        });
        EXPECT_FALSE(found.is_null()) << "no entry " << text << ": " << command(device, {{"method", "popupMenu"}}).dump();
        return found;
    }
};

TEST_F(ShellAcrossProcesses, TheHomeLayoutFollowsTheWidthTheMenuKeysAndTheAppearance) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    json s = untilShell(alice, showsHome, 60000);
    ASSERT_TRUE(showsHome(s)) << s.dump();
    const QString window = windowOf(alice);
    ASSERT_FALSE(window.isEmpty());
    darkIfAsked(alice);
    if (shooting()) {
        resize(window, 1280, 800);
        untilShell(alice, [](const json& j) { return j["window"].value("width", 0) == 1280 && cardX(j, 0) == 270; });
        shot(alice, "home-1280");
    }

    // 1600 × 900: the 260-wide pane and the Inbox card from x = 270; the circles at (22, 22).
    resize(window, 1600, 900);
    s = untilShell(alice, [](const json& j) { return j["window"].value("width", 0) == 1600 && cardX(j, 0) == 270; });
    EXPECT_EQ(s.value("sidebarWidth", -1.0), 260) << s.dump();
    EXPECT_EQ(s["sidebar"].value("width", 0), 260);
    EXPECT_EQ(s["cards"][0].value("key", std::string()), "/inbox");
    EXPECT_EQ(s["trafficLights"].value("x", 0), 22);
    EXPECT_EQ(s["trafficLights"].value("y", 0), 22);
    EXPECT_FALSE(s.value("offline", true));
    shot(alice, "home-1600");
    {
        // The pointer on the close circle brings the window's buttons over the circles: each draws
        // its glyph alone, the hovered one too (no square panel of the style's over its circle:
        // the corners of its square show the pane as beside it).
        const QPoint circle(s["trafficLights"].value("x", 0) + 6, s["trafficLights"].value("y", 0) + 6);
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(circle.x() + 3), QString::number(circle.y())});
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(circle.x()), QString::number(circle.y())});
        json close;
        EXPECT_TRUE(until([&] {
            close = ok(alice, {{"method", "controlRect"}, {"name", "close"}});
            return close.value("shown", false);
        }, 5000)) << close.dump();
        const auto shown = screenColours(alice);
        ASSERT_TRUE(shown);
        const auto at = [&](int x, int y) { return shown(x, y).name().toStdString(); };
        const QRect button = rectOf(close);
        const std::string pane = at(button.left() - 3, button.center().y());
        for (const QPoint corner : {button.topLeft() + QPoint(1, 1), button.topRight() + QPoint(-1, 1), button.bottomLeft() + QPoint(1, -1),
                                    button.bottomRight() + QPoint(-1, -1)})
            EXPECT_EQ(at(corner.x(), corner.y()), pane) << "at " << corner.x() << "," << corner.y() << " of " << close.dump();
        xdotool(xvfb_.display(), {"mousemove", "--sync", "600", "400"});
    }

    // Narrower than 900 the sidebar slides out and the card takes its room; at 900 it is back.
    resize(window, 899, 700);
    s = untilShell(alice, [](const json& j) { return j.value("sidebarWidth", -1.0) == 0 && cardX(j, 0) == 10; });
    EXPECT_EQ(cardX(s, 0), 10) << s.dump();
    shot(alice, "home-899-docked");
    {
        // The pointer at the left edge brings the hidden sidebar over the cards: one rounded
        // panel 6 from the pane's edges that holds the top bar (the window buttons' circles) and
        // the bottom bar ("Create new") too.
        const json keyboard = ok(alice, {{"method", "focus"}});
        xdotool(xvfb_.display(), {"mousemove", "--window", window, "2", "300"});
        untilShell(alice, [](const json& j) { return j.value("sidebarWidth", -1.0) == 0 && j["sidebar"].is_object() && j["sidebar"].value("x", -1) == 0; }, 5000);
        const auto rectNamed = [&](const char* name) {
            const json r = ok(alice, {{"method", "controlRect"}, {"name", name}});
            return QRect(r.value("x", 0), r.value("y", 0), r.value("width", 0), r.value("height", 0));
        };
        QRect pane, panel;
        EXPECT_TRUE(until([&] {
            pane = rectNamed("homePageSidebar");
            panel = rectNamed("sidebarPageContainer").adjusted(6, 6, -6, -6);
            return !pane.isEmpty() && panel.top() == pane.top() + 6 && panel.bottom() == pane.bottom() - 6;
        }, 5000)) << "pane " << pane.y() << "+" << pane.height() << ", panel " << panel.y() << "+" << panel.height();
        for (const char* bar : {"trafficLights", "quickCommandButton"})
            EXPECT_TRUE(panel.contains(rectNamed(bar))) << bar << " outside the floating panel";
        EXPECT_EQ(ok(alice, {{"method", "focus"}}).value("path", json()), keyboard.value("path", json())) << "a hover moves no keyboard";
        shot(alice, "home-899-floating");
        // The pointer on the cards right of the pane sends the sidebar out again.
        xdotool(xvfb_.display(), {"mousemove", "--window", window, "600", "300"});
        s = untilShell(alice, [](const json& j) { return !j["sidebar"].is_object() || j["sidebar"].value("x", 0) <= -260; }, 5000);
        EXPECT_TRUE(!s["sidebar"].is_object() || s["sidebar"].value("x", 0) <= -260) << s.dump();
        EXPECT_EQ(ok(alice, {{"method", "focus"}}).value("path", json()), keyboard.value("path", json())) << "a hover moves no keyboard";
    }
    resize(window, 900, 700);
    s = untilShell(alice, [](const json& j) { return j.value("sidebarWidth", -1.0) == 260 && cardX(j, 0) == 270; });
    EXPECT_EQ(cardX(s, 0), 270) << s.dump();

    // Ctrl+2 opens Today above the Inbox as a second card; Ctrl+[ goes back to one.
    resize(window, 1600, 900);
    keys(alice, window, "ctrl+2");
    s = untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 2; });
    ASSERT_EQ(s["cards"].size(), 2u) << s.dump();
    EXPECT_EQ(s.value("route", std::string()), "/inbox/today");
    EXPECT_EQ(s["cards"][1].value("key", std::string()), "/inbox/today");
    if (shooting()) {
        untilShell(alice, [](const json& j) { return !j.value("switching", true) && cardX(j, 1) > cardX(j, 0); });
        shot(alice, "two-cards");
    }
    keys(alice, window, "ctrl+bracketleft");
    s = untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 1; });
    EXPECT_EQ(s.value("route", std::string()), "/inbox") << s.dump();

    // F10 pops the window's menu up; its View entries follow the history: back at the first page,
    // Back is off and Forward on; Down and Return take Forward, and once there the menu's Back,
    // clicked, returns. Each choice closes the menu and leaves the keyboard in the window.
    const auto keyboardInTheWindow = [&] {
        const json focus = ok(alice, {{"method", "focus"}});
        const json path = focus.value("path", json::array());
        return !path.empty() && path.back() == "engineView" && !command(alice, {{"method", "popupMenu"}}).value("shown", true);
    };
    keys(alice, window, "F10");
    EXPECT_TRUE(untilShell(alice, [](const json& j) { return j.value("popup", false); }).value("popup", false));
    shot(alice, "menu");
    click(popupEntry(alice, "View"));
    json back = popupEntry(alice, "Back");
    EXPECT_FALSE(back.value("enabled", true)) << back.dump();
    EXPECT_TRUE(popupEntry(alice, "Forward").value("enabled", false));
    pressOnFocused("Down");
    pressOnFocused("Return");
    s = untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 2; });
    EXPECT_EQ(s.value("route", std::string()), "/inbox/today") << s.dump();
    EXPECT_TRUE(until(keyboardInTheWindow, 5000)) << ok(alice, {{"method", "focus"}}).dump();
    keys(alice, window, "F10");
    click(popupEntry(alice, "View"));
    back = popupEntry(alice, "Back");
    EXPECT_TRUE(back.value("enabled", false)) << back.dump();
    click(back);
    s = untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 1; });
    EXPECT_EQ(s.value("route", std::string()), "/inbox") << s.dump();
    EXPECT_TRUE(until(keyboardInTheWindow, 5000)) << ok(alice, {{"method", "focus"}}).dump();
    // Escape closes the menu without a choice.
    keys(alice, window, "F10");
    EXPECT_TRUE(untilShell(alice, [](const json& j) { return j.value("popup", false); }).value("popup", false));
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_FALSE(untilShell(alice, [](const json& j) { return !j.value("popup", true); }).value("popup", true));
    EXPECT_EQ(shell(alice).value("route", std::string()), "/inbox");

    // Three cards overflow the row, which shows the last one. The wheel's sideways steps over the
    // Today card, whose few rows fit, move the row back to its start (the Inbox card in its place
    // again) and leave the keyboard where it was.
    go(alice, "/inbox/today/search");
    s = untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 3 && !j.value("switching", true) && !j.value("cardsMoving", true); });
    ASSERT_LT(cardX(s, 0), 270) << s.dump();
    {
        // The window narrowed and widened again through both layouts: after each resize the row
        // settles on a card's edge with the spine out over the folded Inbox card. In one column
        // (1010) the spine's column ends where the Today card's margin begins, and nothing of the
        // Inbox shows right of it; in two columns the last two cards leave the band their widths
        // make beside it. The keyboard stays where it was.
        const json keyboard = ok(alice, {{"method", "focus"}});
        struct Width {
            int width;
            double offset;
            int inboxEnd;
        };
        for (const Width& at : {Width{1280, 459.83, 350}, Width{1010, 692, 308}, Width{1280, 459.83, 350}, Width{1600, 605.24, 379}}) {
            resize(window, at.width, 900);
            s = untilShell(alice, [&](const json& j) {
                return j["window"].value("width", 0) == at.width && j.contains("cards") && j["cards"].size() == 3 && !j.value("cardsMoving", true) &&
                       std::abs(j.value("cardsOffset", 0.0) - at.offset) < 1;
            }, 10000);
            EXPECT_NEAR(s.value("cardsOffset", 0.0), at.offset, 1) << at.width << ": " << s.dump();
            EXPECT_EQ(s["spine"].value("state", std::string()), "SpineState.peeking") << at.width << ": " << s.dump();
            EXPECT_EQ(s["spine"].value("right", 0), 260 + 48) << at.width;
            const json inbox = s["cards"][0];
            EXPECT_NEAR(inbox.value("x", 0) + inbox.value("width", 0), at.inboxEnd, 1) << at.width << ": " << inbox.dump();
            EXPECT_NEAR(s["cards"][1].value("x", 0), at.inboxEnd + 10, 1) << at.width;
            EXPECT_EQ(ok(alice, {{"method", "focus"}}).value("path", json()), keyboard.value("path", json())) << "a resize moves no keyboard";
            shot(alice, "three-cards-" + std::to_string(at.width));
            if (at.width != 1010) continue;
            // What the screen shows: the spine's column in the cover's colours, then the page's
            // background in the margin before the Today card, as at the top margin above it.
            const auto pixel = screenColours(alice);
            ASSERT_TRUE(pixel);
            const int today = s["cards"][1].value("x", 0);
            const QColor margin = pixel(today + 200, 4), gap = pixel(today - 5, 400), inside = pixel(today + 200, 400), spine = pixel(260 + 40, 400);
            EXPECT_EQ(gap.name().toStdString(), margin.name().toStdString()) << "the margin left of the Today card";
            EXPECT_NE(spine.name().toStdString(), inside.name().toStdString()) << "the spine's column is not the card beneath";
            EXPECT_NE(spine.name().toStdString(), margin.name().toStdString()) << "the spine's column is not the page's background";
        }
    }
    {
        const json keyboard = ok(alice, {{"method", "focus"}});
        const json today = s["cards"][1];
        xdotool(xvfb_.display(), {"mousemove", "--window", window, QString::number(today.value("x", 0) + 100), "400"});
        xdotool(xvfb_.display(), {"click", "--repeat", "30", "--delay", "10", "6"});
        s = untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 3 && cardX(j, 0) == 270 && !j.value("cardsMoving", true); }, 10000);
        EXPECT_EQ(cardX(s, 0), 270) << s.dump();
        EXPECT_EQ(s.value("route", std::string()), "/inbox/today/search");
        EXPECT_EQ(ok(alice, {{"method", "focus"}}).value("path", json()), keyboard.value("path", json())) << "the wheel moves no keyboard";
    }
    go(alice, "/inbox");
    untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 1; });

    // A daily task completed in the window: "Task completed!" with its next occurrence.
    const std::string t = newId();
    const std::string due = QDate::currentDate().addDays(2).toString(Qt::ISODate).toStdString();
    ok(alice, {{"method", "createTask"},
               {"title", "Water the plants"},
               {"taskId", t},
               {"due", {{"runtimeType", "date"}, {"date", due}}},
               {"repetition", {{"runtimeType", "daily"}, {"every", 1}}}});
    ok(alice, {{"method", "completeTask"}, {"taskId", t}, {"completed", true}});
    s = untilShell(alice, [](const json& j) {
        for (const json& name : j["snackbars"])
            if (name.get<std::string>().rfind("snackbar:Task completed!  Next occurence: ", 0) == 0) return true;
        return false;
    });
    EXPECT_FALSE(s["snackbars"].empty()) << s.dump();
    // The probe tells each snackbar as it comes.
    EXPECT_TRUE(until([&] { return alice.wholeLog().contains(R"(TASK-PROBE {"snackbar":"Task completed!  Next occurence: )"); }))
        << alice.wholeLog().toStdString();
    shot(alice, "snackbar-task-completed");
    if (darkRun()) return;

    // The account's appearance turns the window dark.
    EXPECT_FALSE(s.value("dark", true));
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    EXPECT_TRUE(untilShell(alice, [](const json& j) { return j.value("dark", false); }).value("dark", false));
}

TEST_F(ShellAcrossProcesses, StatePagesTheOfflineBadgeAndAHelperThatGoesAway) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(showsHome(untilShell(alice, showsHome, 60000)));
    darkIfAsked(alice);
    ok(alice, {{"method", "navigate"}, {"path", "/inbox/today"}});
    ASSERT_EQ(untilShell(alice, [](const json& j) { return j.contains("cards") && j["cards"].size() == 2; })["cards"].size(), 2u);

    // Maintenance covers the home page and keeps its cards; an update needed drops it.
    ASSERT_EQ(server_.control("monitor", {{"maintenance_mode", true}}).status, 200);
    json s = untilShell(alice, [](const json& j) { return j.value("overlay", std::string()) == "maintenanceModePage"; });
    EXPECT_EQ(s.value("overlay", std::string()), "maintenanceModePage") << s.dump();
    EXPECT_FALSE(s.value("home", true)) << "off stage";
    if (shooting()) untilShell(alice, [](const json& j) { return !j.value("switching", true); });
    shot(alice, "maintenance");
    ASSERT_EQ(server_.control("monitor", {{"maintenance_mode", false}}).status, 200);
    s = untilShell(alice, showsHome);
    ASSERT_TRUE(s.contains("cards")) << s.dump();
    EXPECT_EQ(s["cards"].size(), 2u) << "the cards survive maintenance";
    ASSERT_EQ(server_.control("monitor", {{"app_required_version", "99.0.0"}}).status, 200);
    s = untilShell(alice, [](const json& j) { return j.value("overlay", std::string()) == "upgradeNeededPage"; });
    EXPECT_EQ(s.value("overlay", std::string()), "upgradeNeededPage") << s.dump();
    if (shooting()) untilShell(alice, [](const json& j) { return !j.value("switching", true); });
    shot(alice, "update");
    // "Update now" asks the updater for a check at each press; the page stays until the backend
    // takes the version.
    const auto checks = [&] { return alice.wholeLog().count(QStringLiteral("Update not found (update check reason: 0,")); };
    const qsizetype checked = checks();
    for (int press = 1; press <= 2; ++press) {
        json update;
        ASSERT_TRUE(until([&] {
            update = command(alice, {{"method", "controlRect"}, {"name", "updateNowButton"}});
            return update.value("shown", false) && update.value("enabled", false) && !shell(alice).value("switching", true);
        })) << update.dump();
        click(update);
        EXPECT_TRUE(until([&] { return checks() == checked + press; })) << press << ": " << alice.wholeLog().right(3000).toStdString();
    }
    EXPECT_EQ(shell(alice).value("overlay", std::string()), "upgradeNeededPage");
    ASSERT_EQ(server_.control("monitor", {{"app_required_version", "2.0.0"}}).status, 200);
    EXPECT_TRUE(showsHome(untilShell(alice, showsHome)));

    // Cut off from the backend: the badge, until the connection is back.
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    EXPECT_TRUE(untilShell(alice, [](const json& j) { return j.value("offline", false); }).value("offline", false));
    shot(alice, "offline-badge");
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 0}}).status, 200);
    EXPECT_FALSE(untilShell(alice, [](const json& j) { return !j.value("offline", true); }, 60000).value("offline", true));

    // The helper killed: the splash, then the home page again without the loading page.
    const pid_t helper = alice.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    EXPECT_TRUE(saw(alice, "SIGN-IN app-state initializing"));
    if (shooting() && shell(alice).value("screen", std::string()) == "splashScreen") shot(alice, "splash");
    s = untilShell(alice, showsHome, 60000);
    EXPECT_TRUE(showsHome(s)) << s.dump() << logsOfEveryDevice();
}

// The loading page covers the home while the first sync runs: the stand-in's tasks catch-ups
// stall (no batch comes; every one, so that a retry of the window's own on a slow machine stalls
// too), and only once the stall is lifted does a new connection, whose catch-up goes through,
// bring the home page. The device is not waited for as signed in and synced (the rig's usual
// wait): that is what the stall holds back.
TEST_F(ShellAcrossProcesses, TheLoadingPageCoversTheHomeUntilTheFirstSyncEnds) {
    ASSERT_EQ(server_.control("fault", {{"action", "stall"}, {"event", "RequestTasksEvents"}, {"batchesBeforeStall", 0}, {"count", 1000000}}).status,
              200);
    Device& alice = startDevice(QStringLiteral("alice"), QStringLiteral("alice@example.com"));
    ASSERT_TRUE(saw(alice, "SIGN-IN account created"));
    ASSERT_TRUE(saw(alice, "SIGN-IN app-state authenticated:true"));
    const auto token = server_.mintToken("alice@example.com");
    ASSERT_TRUE(token);
    userId_ = token->userId.toStdString();
    json s = untilShell(alice, [](const json& j) { return j.value("overlay", std::string()) == "loadingPage" && !j.value("switching", true); }, 60000);
    ASSERT_EQ(s.value("overlay", std::string()), "loadingPage") << s.dump() << logsOfEveryDevice();
    EXPECT_FALSE(s.value("home", true)) << "the home is not on stage while it loads";
    if (darkRun()) {
        ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        untilShell(alice, [](const json& j) { return j.value("dark", false); });
    }
    shot(alice, "loading");
    ASSERT_EQ(server_.control("reset").status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    s = untilShell(alice, showsHome, 60000);
    EXPECT_TRUE(showsHome(s)) << s.dump() << logsOfEveryDevice();
}

// A window nobody is signed in to: the intro under the three circles at (22, 22), and the shell's
// own window buttons out of sight until the pointer rests on the circles, then over them, and
// out of sight again once it leaves.
TEST_F(ShellAcrossProcesses, ASignedOutWindowShowsTheIntroAndItsButtonsOnlyOverTheCircles) {
    Device& device = signedOutDevice("fresh");
    json s = untilShell(device, [](const json& j) { return j.value("screen", std::string()) == "introFlowScreen"; }, 60000);
    ASSERT_EQ(s.value("screen", std::string()), "introFlowScreen") << s.dump() << logsOfEveryDevice();
    EXPECT_EQ(s["trafficLights"].value("x", 0), 22);
    EXPECT_EQ(s["trafficLights"].value("y", 0), 22);
    shotOnceDrawn(device, "signed-out");
    const json app = ok(device, {{"method", "controlRect"}, {"name", "quillaneApp"}});
    const int left = app.value("x", 0), top = app.value("y", 0);
    const auto closeButton = [&] { return ok(device, {{"method", "controlRect"}, {"name", "close"}}); };
    const auto outOfSight = [&](const json& r) { return !r.value("shown", false) || r.value("x", 0) < left - 1000; };
    EXPECT_TRUE(outOfSight(closeButton())) << closeButton().dump();
    const QString window = windowOf(device);
    xdotool(xvfb_.display(), {"mousemove", "--window", window, "28", "28"});
    json over;
    ASSERT_TRUE(until([&] {
        over = closeButton();
        return !outOfSight(over);
    })) << over.dump();
    // Over the circles: the buttons' row starts one pixel left of them and two above.
    EXPECT_EQ(over.value("x", 0) - left, 21);
    EXPECT_EQ(over.value("y", 0) - top, 20);
    xdotool(xvfb_.display(), {"mousemove", "--window", window, "400", "300"});
    EXPECT_TRUE(until([&] { return outOfSight(closeButton()); }));
}

// A staff account (its address in the staff domain, a setting): the Dev menu comes once the
// address is checked, by an update of the window's menu, and its keys open the developer
// windows, each use another one. The main window's probe keeps answering for the main window
// alone (the developer windows' engines in the same process run no probe).
class ShellForStaff : public ShellAcrossProcesses {
protected:
    void SetUp() override {
        qputenv("QUILLANE_STAFF_EMAIL_DOMAIN", "example.com");
        ShellAcrossProcesses::SetUp();
    }
    void TearDown() override {
        ShellAcrossProcesses::TearDown();
        qunsetenv("QUILLANE_STAFF_EMAIL_DOMAIN");
    }
    // A developer window that opened became the active one, and the menu's accelerators went with
    // it: the main window is made active again, and the key goes once it is.
    void keysOnceActive(Device& device, const QString& window, const QString& combination) {
        xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
        ASSERT_TRUE(untilShell(device, [](const json& j) { return j.value("active", false) && j.value("menu", false); }).value("active", false));
        pressOnFocused(combination);
    }
    // A developer window takes the input focus once it is shown (the menu's show of it answered),
    // and the main window hears that it is no longer active: all waited for, so that the new
    // window cannot take the focus back after the main window was made active again.
    void untilActiveIsNamed(Device& device, const QString& title, int opened) {
        ASSERT_EQ(untilShell(device, [&](const json& j) { return j.value("developerWindows", 0) == opened; }).value("developerWindows", 0), opened);
        ASSERT_TRUE(until([&] { return windowsNamed(title).contains(xdotool(xvfb_.display(), {"getwindowfocus"})); }));
        ASSERT_FALSE(untilShell(device, [](const json& j) { return !j.value("active", true); }).value("active", true));
    }
    QStringList windowsNamed(const QString& title) {
        const QString found = xdotool(xvfb_.display(), {"search", "--onlyvisible", "--name", "^" + title + "$"});
        return found.isEmpty() ? QStringList() : found.split('\n');
    }
};

TEST_F(ShellForStaff, TheDevMenuKeysOpenOneDeveloperWindowPerUse) {
    Device& alice = firstDeviceOfAlice("alice");
    json s = untilShell(alice, [](const json& j) { return showsHome(j) && j.value("staff", false); }, 60000);
    ASSERT_TRUE(s.value("staff", false)) << s.dump() << logsOfEveryDevice();
    const QString window = windowOf(alice);
    keys(alice, window, "ctrl+alt+shift+f");
    ASSERT_TRUE(until([&] { return windowsNamed("Feature Flags").size() == 1; })) << logsOfEveryDevice();
    untilActiveIsNamed(alice, "Feature Flags", 1);
    keysOnceActive(alice, window, "ctrl+alt+shift+f");
    ASSERT_TRUE(until([&] { return windowsNamed("Feature Flags").size() == 2; })) << logsOfEveryDevice();
    untilActiveIsNamed(alice, "Feature Flags", 2);
    keysOnceActive(alice, window, "ctrl+alt+shift+n");
    ASSERT_TRUE(until([&] { return windowsNamed("Notifications").size() == 1; })) << logsOfEveryDevice();
    // Every probe command is the main window's: its home, each time.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(shell(alice).value("home", false)) << i;
    ok(alice, {{"method", "replaceRoute"}, {"path", "/today"}});
    EXPECT_EQ(untilShell(alice, [](const json& j) { return j.value("route", "") == "/today"; }).value("route", ""), "/today");
}

// The developer windows: no title bar, Escape closes the one it is pressed in. In the feature
// flags' window a switch sets its flag here (the fire shows, its click clears the mark, the
// value stays); the window follows the account's appearance.
class StaffWithDeveloperWindows : public ShellForStaff {
protected:
    json control(Device& device, const std::string& name) { return command(device, {{"method", "controlRect"}, {"name", name}}); }
    // The control in the window of that title (the main window shows controls of the same name).
    json control(Device& device, const std::string& name, const char* window) {
        return command(device, {{"method", "controlRect"}, {"name", name}, {"window", window}});
    }
    bool shown(Device& device, const std::string& name, bool shows = true) {
        return until([&] { return control(device, name).value("shown", false) == shows; });
    }
    // The developer window of that title as <name>-<light|dark>.png in QUILLANE_E2E_SHOTS.
    void shot(Device& device, const char* title, const std::string& name, bool dark) {
        if (const char* folder = std::getenv("QUILLANE_E2E_SHOTS"))
            ok(device, {{"method", "grabWindow"}, {"title", title}, {"path", std::string(folder) + "/" + name + (dark ? "-dark" : "-light") + ".png"}});
    }
    void appearance(Device& device, bool dark) {
        ok(device, {{"method", "changeAccountSettings"}, {"appearance", dark ? "dark" : "light"}});
        untilShell(device, [dark](const json& j) { return j.value("dark", !dark) == dark; });
        // For the pictures: the developer windows' other engines hear of it a moment later.
        if (std::getenv("QUILLANE_E2E_SHOTS")) until([] { return false; }, 400);
    }
    // The window's place and size as the X server has them.
    QRect serverGeometry(const QString& window) {
        QRect r;
        for (const QString& line : xdotool(xvfb_.display(), {"getwindowgeometry", "--shell", window}).split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X=")) r.moveLeft(value.toInt());
            if (line.startsWith("Y=")) r.moveTop(value.toInt());
            if (line.startsWith("WIDTH=")) r.setWidth(value.toInt());
            if (line.startsWith("HEIGHT=")) r.setHeight(value.toInt());
        }
        return r;
    }
    // Moves the developer window's top left to (x, y) and waits until the application knows, by
    // the control `whole` that fills the window. A window sized by its content first takes the
    // size its content asks for: Qt sends a new size with the place it knows, and a move made
    // before that would be undone. The window learns of the move from the X server a moment after
    // xdotool returns, and until then its controls read at the place it opened at (a click there
    // misses them).
    bool moveTo(Device& device, const QString& window, const std::string& whole, int x, int y) {
        json at;
        const auto size = [](const json& r) { return QSize(r.value("width", -1), r.value("height", -1)); };
        EXPECT_TRUE(until([&] {
            at = control(device, whole);
            return at.value("shown", false) && serverGeometry(window).size() == size(at);
        })) << whole << " never took the window's size: " << at.dump();
        xdotool(xvfb_.display(), {"windowmove", "--sync", window, QString::number(x), QString::number(y)});
        const bool there = until([&] {
            at = control(device, whole);
            return at.value("shown", false) && at.value("x", -1) == x && at.value("y", -1) == y;
        });
        EXPECT_TRUE(there) << whole << " did not follow the window to " << x << ", " << y << ": " << at.dump() << " in "
                           << xdotool(xvfb_.display(), {"getwindowgeometry", window}).toStdString();
        return there;
    }
    // Opens a developer window by its key, and waits until it is the focused one.
    QString open(Device& device, const QString& window, const QString& combination, const QString& title, int opened) {
        keysOnceActive(device, window, combination);
        if (HasFatalFailure()) return QString();
        EXPECT_TRUE(until([&] { return windowsNamed(title).size() == 1; })) << logsOfEveryDevice();
        untilActiveIsNamed(device, title, opened);
        const QStringList found = windowsNamed(title);
        return found.isEmpty() ? QString() : found.first();
    }
};

TEST_F(StaffWithDeveloperWindows, TheFlagWindowSwitchesAFlagAndEscapeClosesOnlyIt) {
    Device& alice = firstDeviceOfAlice("alice");
    json s = untilShell(alice, [](const json& j) { return showsHome(j) && j.value("staff", false); }, 60000);
    ASSERT_TRUE(s.value("staff", false)) << s.dump() << logsOfEveryDevice();
    const QString window = windowOf(alice);
    const QString flags = open(alice, window, "ctrl+alt+shift+f", "Feature Flags", 1);
    ASSERT_FALSE(flags.isEmpty());
    const std::string toggleName = "featureFlagToggle:openTasksOnTap", fireName = "featureFlagFire:openTasksOnTap";
    // Up where the screen shows all of it.
    ASSERT_TRUE(moveTo(alice, flags, "developerWindow", 100, 40));
    ASSERT_TRUE(shown(alice, toggleName)) << logsOfEveryDevice();
    EXPECT_FALSE(control(alice, fireName).value("shown", false));
    // The column: 500 wide inside the frame's margin of 8, the list 40 + 8 below the top.
    const json list = control(alice, "featureFlagsList");
    const json frame = control(alice, "developerWindow");
    EXPECT_EQ(list.value("width", 0), 500 - 16) << list.dump();
    EXPECT_EQ(list.value("y", 0) - frame.value("y", 0), 8 + 48) << list.dump() << frame.dump();
    const json toggle = control(alice, toggleName);
    const bool before = toggle.value("checked", false);
    click(toggle);
    EXPECT_TRUE(shown(alice, fireName)) << "the flag set here shows the fire";
    EXPECT_TRUE(until([&] { return control(alice, toggleName).value("checked", before) != before; }));
    shot(alice, "Feature Flags", "dev-feature-flags", false);
    appearance(alice, true);
    shot(alice, "Feature Flags", "dev-feature-flags", true);
    appearance(alice, false);
    click(control(alice, fireName));
    EXPECT_TRUE(shown(alice, fireName, false)) << "the fire clears the mark";
    EXPECT_EQ(control(alice, toggleName).value("checked", before), !before) << "the value stays until the next start";

    // A second one; Escape closes the one it is pressed in.
    keysOnceActive(alice, window, "ctrl+alt+shift+f");
    ASSERT_TRUE(until([&] { return windowsNamed("Feature Flags").size() == 2; })) << logsOfEveryDevice();
    untilActiveIsNamed(alice, "Feature Flags", 2);
    const QString focused = xdotool(xvfb_.display(), {"getwindowfocus"});
    pressOnFocused("Escape");
    ASSERT_TRUE(until([&] { return windowsNamed("Feature Flags").size() == 1; })) << logsOfEveryDevice();
    EXPECT_FALSE(windowsNamed("Feature Flags").contains(focused));
    EXPECT_TRUE(shell(alice).value("home", false));

    // With the features tab open in the main window, a switch in the flag window: once that
    // window is closed, the tab shows the new value and the fire.
    const QString last = windowsNamed("Feature Flags").value(0);
    const json inWindow = control(alice, toggleName);
    ok(alice, {{"method", "navigate"}, {"path", "/settings/features"}});
    ASSERT_TRUE(shown(alice, "featuresStaffTools")) << logsOfEveryDevice();
    click(inWindow);
    xdotool(xvfb_.display(), {"windowfocus", "--sync", last});
    pressOnFocused("Escape");
    ASSERT_TRUE(until([&] { return windowsNamed("Feature Flags").isEmpty(); })) << logsOfEveryDevice();
    EXPECT_TRUE(until([&] {
        const json there = control(alice, toggleName);
        return there.value("shown", false) && there.value("checked", !before) == before && control(alice, fireName).value("shown", false);
    })) << control(alice, toggleName).dump() << control(alice, fireName).dump();
}

// The showcase, from the Dev menu's item (no key): it opens on the intro page, its fire button's
// menu shows the maintenance page, Escape hides it, and the item then opens a fresh one.
TEST_F(StaffWithDeveloperWindows, TheShowcaseOpensOnTheIntroPageShowsAnotherScreenAndHidesOnEscape) {
    Device& alice = firstDeviceOfAlice("alice");
    json s = untilShell(alice, [](const json& j) { return showsHome(j) && j.value("staff", false); }, 60000);
    ASSERT_TRUE(s.value("staff", false)) << s.dump() << logsOfEveryDevice();
    const QString window = windowOf(alice);
    const auto entry = [&](const std::string& text) { return popupEntry(alice, text); };
    const auto openShowcase = [&](int opened) {
        keysOnceActive(alice, window, "F10");
        const json dev = entry("Dev");
        ASSERT_FALSE(dev.is_null()) << command(alice, {{"method", "popupMenu"}}).dump();
        click(dev);
        const json item = entry("Showcase");
        ASSERT_FALSE(item.is_null()) << command(alice, {{"method", "popupMenu"}}).dump();
        click(item);
        ASSERT_TRUE(until([&] { return windowsNamed("Showcase").size() == 1; })) << logsOfEveryDevice();
        untilActiveIsNamed(alice, "Showcase", opened);
    };
    openShowcase(1);
    ASSERT_FALSE(HasFatalFailure());
    const QString showcase = windowsNamed("Showcase").value(0);
    ASSERT_TRUE(moveTo(alice, showcase, "showcaseContent", 0, 0));
    ASSERT_TRUE(shown(alice, "showcase:login")) << logsOfEveryDevice();
    const json page = control(alice, "showcaseContent");
    const json button = control(alice, "showcaseMenuButton");
    // How many the windows hold of one showcase's content (the probe counts each window's views).
    const int one = page.value("count", 0);
    EXPECT_EQ(page.value("width", 0), 1000) << page.dump();
    EXPECT_EQ(page.value("height", 0), 600) << page.dump();
    EXPECT_EQ(page.value("x", 0) + 1000 - (button.value("x", 0) + button.value("width", 0)), 20) << button.dump();
    EXPECT_EQ(page.value("y", 0) + 600 - (button.value("y", 0) + button.value("height", 0)), 20) << button.dump();
    if (std::getenv("QUILLANE_E2E_SHOTS")) until([] { return false; }, 1500);  // the intro's loader plays
    shot(alice, "Showcase", "dev-showcase-login", false);
    appearance(alice, true);
    shot(alice, "Showcase", "dev-showcase-login", true);
    appearance(alice, false);
    click(button);
    const json maintenance = entry("maintenanceMode");
    ASSERT_FALSE(maintenance.is_null()) << command(alice, {{"method", "popupMenu"}}).dump();
    EXPECT_GE(maintenance.value("height", 0), 48);
    click(maintenance);
    ASSERT_TRUE(shown(alice, "showcase:maintenanceMode"));
    EXPECT_FALSE(control(alice, "showcase:login").value("shown", true));
    // The page's circles lie under the window's ×, − and + (each glyph's square centred on its
    // circle within a pixel), also after the pointer has come over the circles and gone. The main
    // window, behind, has circles and buttons of the same names: the showcase's are read.
    const auto glyphsOnCircles = [&](const char* after) {
        const json circles = control(alice, "trafficLights", "Showcase");
        ASSERT_TRUE(circles.value("shown", false)) << after;
        const char* names[] = {"close", "minimize", "zoom"};
        for (int i = 0; i < 3; ++i) {
            json glyph;
            EXPECT_TRUE(until([&] { return (glyph = control(alice, names[i], "Showcase")).value("shown", false); })) << after << ": " << names[i];
            const double cx = circles.value("x", 0) + i * 20 + 6, cy = circles.value("y", 0) + 6;
            const double gx = glyph.value("x", 0) + glyph.value("width", 0) / 2.0, gy = glyph.value("y", 0) + glyph.value("height", 0) / 2.0;
            EXPECT_LE(std::abs(gx - cx), 1.0) << after << ": " << names[i] << " " << glyph.dump() << " over " << circles.dump();
            EXPECT_LE(std::abs(gy - cy), 1.0) << after << ": " << names[i] << " " << glyph.dump() << " over " << circles.dump();
        }
    };
    glyphsOnCircles("shown");
    {
        // Over the circles, then away: the buttons do not go out of sight.
        const json circles = control(alice, "trafficLights", "Showcase");
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(circles.value("x", 0) + 26), QString::number(circles.value("y", 0) + 6)});
        xdotool(xvfb_.display(), {"mousemove", "--sync", "500", "300"});
        EXPECT_FALSE(until([&] { return control(alice, "close", "Showcase").value("x", 0) < circles.value("x", 0) - 20; }, 1500))
            << control(alice, "close", "Showcase").dump();
    }
    glyphsOnCircles("the pointer came over the circles and left");
    shot(alice, "Showcase", "dev-showcase-maintenance", false);
    appearance(alice, true);
    shot(alice, "Showcase", "dev-showcase-maintenance", true);
    appearance(alice, false);

    // Escape hides it; the item opens a fresh one on the intro page.
    xdotool(xvfb_.display(), {"windowfocus", "--sync", showcase});
    pressOnFocused("Escape");
    ASSERT_TRUE(until([&] { return windowsNamed("Showcase").isEmpty(); })) << logsOfEveryDevice();
    EXPECT_EQ(control(alice, "showcaseContent").value("count", 0), one) << "hidden, not closed";
    EXPECT_TRUE(shell(alice).value("home", false));
    openShowcase(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shown(alice, "showcase:login"));
    EXPECT_EQ(control(alice, "showcaseContent").value("count", 0), 2 * one) << "a fresh one beside the hidden one";
}

// The notification panel's window: "Schedule 10 notifications", again after the tenth, brings
// "1. scheduled title" … "20. scheduled title" in order, and "Schedule 50 notifications" a
// hundred more.
class StaffWithANotificationServer : public StaffWithDeveloperWindows {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<quillane::testing::NotificationDesktop>();
        ASSERT_TRUE(desktop_->ok()) << "no dbus-daemon, or the notification server did not register";
        StaffWithDeveloperWindows::SetUp();
    }
    void TearDown() override {
        StaffWithDeveloperWindows::TearDown();
        desktop_.reset();
    }
    QStringList titles() const {
        QStringList all;
        for (const auto& n : desktop_->server.notified) all << n.summary;
        return all;
    }
    // The desktop's notification server on the bus the windows and helpers use.
    std::unique_ptr<quillane::testing::NotificationDesktop> desktop_;
};

TEST_F(StaffWithANotificationServer, TheNotificationWindowsBurstsNumberOnFromOneToTheNext) {
    Device& alice = firstDeviceOfAlice("alice");
    json s = untilShell(alice, [](const json& j) { return showsHome(j) && j.value("staff", false); }, 60000);
    ASSERT_TRUE(s.value("staff", false)) << s.dump() << logsOfEveryDevice();
    const QString window = windowOf(alice);
    const QString notifications = open(alice, window, "ctrl+alt+shift+n", "Notifications", 1);
    ASSERT_FALSE(notifications.isEmpty());
    // Placed at (100, 100).
    EXPECT_TRUE(xdotool(xvfb_.display(), {"getwindowgeometry", notifications}).contains("Position: 100,100"))
        << xdotool(xvfb_.display(), {"getwindowgeometry", notifications}).toStdString();
    // Row 6 is "Schedule 10 notifications", row 8 "Schedule 50 notifications".
    ASSERT_TRUE(shown(alice, "notificationsOption:6")) << logsOfEveryDevice();
    shot(alice, "Notifications", "dev-notifications", false);
    appearance(alice, true);
    shot(alice, "Notifications", "dev-notifications", true);
    appearance(alice, false);
    const auto numbered = [](int from, int to) {
        QStringList expected;
        for (int n = from; n <= to; ++n) expected << QStringLiteral("%1. scheduled title").arg(n);
        return expected;
    };
    click(control(alice, "notificationsOption:6"));
    ASSERT_TRUE(until([&] { return desktop_->server.notified.size() >= 10; }, 30000)) << titles().join(", ").toStdString();
    click(control(alice, "notificationsOption:6"));
    ASSERT_TRUE(until([&] { return desktop_->server.notified.size() >= 20; }, 30000)) << titles().join(", ").toStdString();
    EXPECT_EQ(titles(), numbered(1, 20));
    click(control(alice, "notificationsOption:8"));
    ASSERT_TRUE(until([&] { return desktop_->server.notified.size() >= 120; }, 40000)) << desktop_->server.notified.size();
    EXPECT_EQ(titles().mid(20), numbered(21, 120));
    EXPECT_EQ(desktop_->server.notified.back().body, "120. scheduled body");
    // Row 1, "Send notification now", shows one at once; Escape in the window closes it, and the
    // main window stays.
    click(control(alice, "notificationsOption:1"));
    ASSERT_TRUE(until([&] { return desktop_->server.notified.size() >= 121; }, 30000)) << desktop_->server.notified.size();
    EXPECT_EQ(desktop_->server.notified.back().summary, "Shown title");
    EXPECT_EQ(desktop_->server.notified.back().body, "Shown body");
    EXPECT_EQ(desktop_->server.notified.size(), 121u);
    ASSERT_TRUE(until([&] { return xdotool(xvfb_.display(), {"getwindowfocus"}).trimmed() == notifications; })) << "the window has the keyboard";
    pressOnFocused("Escape");
    EXPECT_TRUE(until([&] { return windowsNamed("Notifications").isEmpty(); })) << "Escape closes the notifications window";
    EXPECT_TRUE(shell(alice).value("home", false)) << "the main window stays";
}

// The desktop portal's settings on a private session bus: "color-scheme" read with ReadOne, and
// its changes announced with SettingChanged.
class ChangingSchemePortal final : public QDBusVirtualObject {
public:
    explicit ChangingSchemePortal(QDBusConnection bus) : bus_(std::move(bus)) {
        registered_ = bus_.registerVirtualObject("/org/freedesktop/portal/desktop", this) &&
                      bus_.registerService("org.freedesktop.portal.Desktop");
    }
    bool registered() const { return registered_; }
    void setScheme(uint scheme) {
        scheme_ = scheme;
        QDBusMessage changed = QDBusMessage::createSignal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(scheme));
        bus_.send(changed);
    }
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.portal.Settings\">"
            "<method name=\"ReadOne\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
            "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/><arg type=\"v\"/></signal>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ReadOne")) return false;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(scheme_))));
        return true;
    }

private:
    QDBusConnection bus_;
    uint scheme_ = 0;
    bool registered_ = false;
};

// A window whose account leaves the appearance to the system follows the desktop's light or
// dark preference as it changes.
class ShellWithAPortal : public ShellAcrossProcesses {
protected:
    void SetUp() override {
        // The processes the devices start take the bus from this process's environment.
        bus_ = std::make_unique<quillane::testing::PrivateSessionBus>(quillane::testing::PrivateSessionBus::InEnvironment::yes);
        ASSERT_TRUE(bus_->ok()) << "no dbus-daemon";
        portal_ = std::make_unique<ChangingSchemePortal>(bus_->connect(QStringLiteral("portal")));
        ASSERT_TRUE(portal_->registered());
        ShellAcrossProcesses::SetUp();
    }
    void TearDown() override {
        ShellAcrossProcesses::TearDown();
        portal_.reset();
        bus_.reset();
    }
    std::unique_ptr<quillane::testing::PrivateSessionBus> bus_;
    std::unique_ptr<ChangingSchemePortal> portal_;
};

TEST_F(ShellWithAPortal, TheWindowFollowsTheDesktopsAppearanceAsItChanges) {
    Device& alice = firstDeviceOfAlice("alice");
    json s = untilShell(alice, showsHome, 60000);
    ASSERT_TRUE(showsHome(s)) << s.dump() << logsOfEveryDevice();
    EXPECT_FALSE(s.value("dark", true));
    portal_->setScheme(1);
    EXPECT_TRUE(untilShell(alice, [](const json& j) { return j.value("dark", false); }).value("dark", false)) << logsOfEveryDevice();
    portal_->setScheme(2);
    EXPECT_FALSE(untilShell(alice, [](const json& j) { return !j.value("dark", true); }).value("dark", true));
    // A chosen appearance holds whatever the desktop prefers.
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
    portal_->setScheme(1);
    EXPECT_FALSE(untilShell(alice, [](const json& j) { return j.value("dark", false); }, 3000).value("dark", true));
}

// The home's built-in covers: each page shows the picture chosen for its path in the hero panel
// beside its card, the same one after going back and after a restart, and a dark appearance
// picks among the dark pictures only.
TEST_F(ShellAcrossProcesses, PagesKeepTheirBuiltInCoverAcrossVisitsRestartsAndFollowTheAppearance) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    const QString window = windowOf(alice);
    ASSERT_FALSE(window.isEmpty());
    resize(window, 1600, 900);
    const std::set<std::string> light = coverUrls("light"), dark = coverUrls("dark");
    ASSERT_GE(light.size(), 2u);
    ASSERT_GE(dark.size(), 2u);

    json s = untilShell(alice, [](const json& j) { return showsCover(j) && j.value("route", std::string()) == "/inbox"; }, 60000);
    ASSERT_TRUE(showsCover(s)) << s.dump() << logsOfEveryDevice();
    const std::string inbox = hero(s);
    EXPECT_TRUE(light.count(inbox)) << inbox;
    if (const char* shots = std::getenv("QUILLANE_E2E_SHOTS")) ok(alice, {{"method", "grabWindow"}, {"path", std::string(shots) + "/home-cover-light.png"}});

    go(alice, "/today");
    s = untilShell(alice, [](const json& j) { return showsCover(j) && j.value("route", std::string()) == "/today"; });
    ASSERT_TRUE(showsCover(s)) << s.dump();
    const std::string today = hero(s);
    EXPECT_TRUE(light.count(today)) << today;
    go(alice, "/inbox");
    s = untilShell(alice, [](const json& j) { return showsCover(j) && j.value("route", std::string()) == "/inbox"; });
    EXPECT_EQ(hero(s), inbox) << "going back shows the Inbox's picture again";
    // The probe's screen method tells the route, the window's title, no dialog and the cover.
    const json screen = command(alice, {{"method", "screen"}});
    EXPECT_EQ(screen.value("route", std::string()), "/inbox") << screen.dump();
    EXPECT_EQ(screen.value("hero", json()), json(inbox)) << screen.dump();
    EXPECT_EQ(screen.value("dialogs", json()), json::array()) << screen.dump();
    EXPECT_TRUE(screen.contains("title") && screen.contains("screen")) << screen.dump();

    ASSERT_TRUE(restartDevice(alice));
    ASSERT_TRUE(signedIn(alice));
    s = untilShell(alice, [](const json& j) { return showsCover(j) && j.value("route", std::string()) == "/inbox"; }, 60000);
    EXPECT_EQ(hero(s), inbox) << "the same picture after a restart" << s.dump();

    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    s = untilShell(alice, [&](const json& j) { return j.value("dark", false) && showsCover(j) && dark.count(hero(j)); });
    EXPECT_TRUE(dark.count(hero(s))) << s.dump();
    const std::string darkInbox = hero(s);
    if (const char* shots = std::getenv("QUILLANE_E2E_SHOTS")) ok(alice, {{"method", "grabWindow"}, {"path", std::string(shots) + "/home-cover-dark.png"}});
    go(alice, "/today");
    s = untilShell(alice, [](const json& j) { return showsCover(j) && j.value("route", std::string()) == "/today"; });
    EXPECT_TRUE(dark.count(hero(s))) << s.dump();
    go(alice, "/inbox");
    s = untilShell(alice, [](const json& j) { return showsCover(j) && j.value("route", std::string()) == "/inbox"; });
    EXPECT_EQ(hero(s), darkInbox);
}

// Deep links as a browser hands them to a second start of the application, with every logger on
// so that the window's "Deep link received" lines can be read.
class ShellDeepLinks : public LoggingStandInDevices {
protected:
    void openLink(Device& device, const QString& link) {
        ASSERT_TRUE(openLinkWithASecondStart(device, QUILLANE_STAGED_APP, link)) << "the second start did not end";
    }
    json shell(Device& device) { return command(device, {{"method", "shell"}}).value("shell", json::object()); }
};

TEST_F(ShellDeepLinks, ALinkOpensItsCardAndItsTokenStaysOutOfTheLog) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    json s;
    ASSERT_TRUE(until([&] { return (s = shell(alice)).value("home", false); }, 60000)) << s.dump();

    openLink(alice, QStringLiteral("quillane://app/settings?x=1"));
    ASSERT_TRUE(until([&] { return (s = shell(alice)).value("route", std::string()) == "/settings/profile?x=1"; })) << s.dump();
    ASSERT_FALSE(s["cards"].empty());
    EXPECT_EQ(s["cards"].back().value("key", std::string()), "/settings/profile");

    const std::string list = newId();
    openLink(alice, QStringLiteral("quillane://app/lists/%1?token=s3cr3t-share").arg(QString::fromStdString(list)));
    ASSERT_TRUE(until([&] { return (s = shell(alice)).value("route", std::string()).rfind("/lists/" + list, 0) == 0; })) << s.dump();
    ASSERT_TRUE(until([&] { return alice.wholeLog().contains("Deep link received: '/lists/" + QString::fromStdString(list)); }))
        << alice.log().toStdString();
    EXPECT_FALSE(alice.wholeLog().contains("s3cr3t-share")) << "the share token reached the log";
}

// Hostile links as the desktop hands them to a second start while Alice is signed in: a real
// sign-in link's code enters no route, log line or report; a list link of 100 KB reaches the
// running window (the second start hands it over and ends), shows the not-found page, and its id
// is kept nowhere: not in the route, the preferences, the reports, the log or the stand-in's
// events.
TEST_F(ShellDeepLinks, HostileLinksLeaveNoSignInCodeOrOverlongIdBehind) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    json s;
    ASSERT_TRUE(until([&] { return (s = shell(alice)).value("home", false); }, 60000)) << s.dump();
    const auto routeIs = [&](const std::string& route) {
        return until([&] { return (s = shell(alice)).value("route", std::string()) == route; });
    };
    const auto fileText = [&](const char* name) {
        QFile file(alice.dataFile(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    const QString mailed = requestLink(QStringLiteral("alice@example.com"));
    const QString code = QUrlQuery(QUrl(mailed)).queryItemValue(QStringLiteral("oobCode"));
    ASSERT_FALSE(code.isEmpty()) << mailed.toStdString();
    for (const QString& link : {QStringLiteral("quillane://sign-in?mode=signIn&oobCode=") + code,
                                QStringLiteral("quillane://app/inbox?mode=signIn&oobCode=") + code,
                                QStringLiteral("quillane://app/today?link=") + QString::fromLatin1(QUrl::toPercentEncoding(mailed))})
        openLink(alice, link);
    // A plain link after them routes: the sign-in links were handled before it, and none routed.
    openLink(alice, QStringLiteral("quillane://app/all-lists"));
    ASSERT_TRUE(routeIs("/all-lists")) << s.dump();
    ASSERT_TRUE(until([&] { return alice.wholeLog().count(QStringLiteral("Sign-in link left out of the route")) == 3; }))
        << alice.log().toStdString();
    EXPECT_FALSE(alice.wholeLog().contains(code)) << "the sign-in code reached the log";
    EXPECT_FALSE(fileText("error_reports.jsonl").contains(code)) << "the sign-in code reached a report";
    EXPECT_FALSE(fileText("preferences.json").contains(code));

    const QString longId(100 * 1024, QLatin1Char('a'));
    const QString kept(64, QLatin1Char('a'));
    openLink(alice, QStringLiteral("quillane://app/lists/") + longId);
    ASSERT_TRUE(routeIs("/lists/" + std::string(32, 'a') + "~")) << s.dump().substr(0, 2000);
    EXPECT_TRUE(restingControl(alice, "documentNotFoundIndicator", 30000).value("shown", false)) << alice.log().toStdString();
    if (const char* shots = std::getenv("QUILLANE_E2E_SHOTS"))
        ok(alice, {{"method", "grabWindow"}, {"path", std::string(shots) + "/list-link-not-found.png"}});
    // Leaving the page is when Recent would record the list.
    openLink(alice, QStringLiteral("quillane://app/inbox"));
    ASSERT_TRUE(routeIs("/inbox")) << s.dump();
    openLink(alice, QStringLiteral("quillane://app/all-lists"));
    ASSERT_TRUE(routeIs("/all-lists")) << s.dump();
    EXPECT_FALSE(fileText("preferences.json").contains(kept)) << "the id reached the preferences";
    EXPECT_FALSE(fileText("error_reports.jsonl").contains(kept)) << "the id reached a report";
    EXPECT_FALSE(alice.wholeLog().contains(kept)) << "the id reached the log";
    const json stored = databaseValue(QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite")),
                                      QStringLiteral("SELECT COUNT(*) FROM events WHERE instr(payload, ?1) > 0"), kept);
    EXPECT_EQ(stored, json(0)) << "the id reached the stand-in";
}

}  // namespace
}  // namespace quillane::host::e2e
