// The sidebar's column in Alice's real windows, driven with the pointer and the keys (xdotool) at
// the rectangles the window's sidebar probe gives, read back through that probe, her other device
// and the stand-in's store.

#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QThread>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quillane::host::e2e {
namespace {

class SidebarAcrossProcesses : public StandInDevices {
protected:
    json sidebar(Device& device) { return command(device, {{"method", "sidebar"}}); }
    // The device's sidebar once every move it made has been answered by the stand-in and its rows
    // stand where they stood a moment before: a drag aimed at rows that still move (their moves
    // coming back, a section built as it shows) would start or end on another row.
    json untilSidebarSettles(Device& device) {
        json last, before;
        until([&] {
            const bool idle = databaseValue(device.databaseFile(), "SELECT count(*) FROM jobs") == json(0);
            before = std::exchange(last, sidebar(device));
            if (!idle || !last.value("shown", false) || last["rows"] != before["rows"]) {
                QThread::msleep(200);
                return false;
            }
            return true;
        }, 30000);
        return last;
    }
    // Plays the probe's touch steps on the device's window.
    json touchSteps(Device& device, const json& steps) { return ok(device, {{"method", "touch"}, {"steps", steps}}); }
    // The screen's open menus once there are `count` of them (the last seen when they never are).
    json untilMenuCount(Device& device, std::size_t count) {
        json menus;
        EXPECT_TRUE(until([&] {
            menus = ok(device, {{"method", "screen"}})["menus"];
            return menus.size() == count;
        }, 20000)) << menus.dump() << inputTrace(device);
        return menus;
    }
    // Polls the device's sidebar until `holds` accepts it; the last one seen.
    json untilSidebar(Device& device, const std::function<bool(const json&)>& holds, int timeoutMs = 30000) {
        json last;
        until(
            [&] {
                last = sidebar(device);
                return last.value("shown", false) && holds(last);
            },
            timeoutMs);
        return last;
    }
    static std::vector<std::string> texts(const json& s) {
        std::vector<std::string> out;
        for (const auto& row : s.value("rows", json::array())) out.push_back(row.value("text", std::string()));
        return out;
    }
    static json rowNamed(const json& s, const std::string& name) {
        for (const auto& row : s.value("rows", json::array()))
            if (row.value("name", std::string()) == name) return row;
        return json::object();  // a row that does not show: no name, no rectangle
    }
    static json rectOf(const json& s, const std::string& name) { return rowNamed(s, name).value("rect", json::object()); }
    static json rowWithText(const json& s, const std::string& text) {
        for (const auto& row : s.value("rows", json::array()))
            if (row.value("text", std::string()) == text && row.value("name", std::string()).find('-') != std::string::npos) return row;
        return json::object();
    }
    std::string route(Device& device) { return command(device, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); }
    // Whether a menu pops up in the window: keys meant for it go only once it does.
    bool untilMenuShows(Device& device) {
        return until([&] { return !command(device, {{"method", "screen"}}).value("menus", json::array()).empty(); });
    }
    void pointAt(int x, int y) { xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(x), QString::number(y)}); }
    // A click of `button` at (dx, dy) inside `rect` (its middle by default).
    void click(const json& rect, int button = 1, std::optional<int> dx = {}, std::optional<int> dy = {}) {
        ASSERT_TRUE(rect.is_object() && rect.contains("x")) << "nothing to click: " << rect.dump();
        pointAt(rect.value("x", 0) + dx.value_or(rect.value("width", 0) / 2), rect.value("y", 0) + dy.value_or(rect.value("height", 0) / 2));
        xdotool(xvfb_.display(), {"click", QString::number(button)});
    }
    void keys(const QString& window, const QString& combination) {
        xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
        xdotool(xvfb_.display(), {"key", combination});
    }
    void type(const QString& window, const QString& text) {
        xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
        xdotool(xvfb_.display(), {"type", "--delay", "30", text});
    }
    // A drag with the left button from the middle of `from` to (dx, dy) in `to`, in steps, as a
    // hand does it.
    // The sidebar once the row `name` reports a drag held over its `zone` that it takes: a drop
    // released before the window has handled the pointer's last move would act on an older place.
    // While it waits the pointer stirs by a pixel now and then, as a hand holding a drag does: a
    // window busy when the drag began may have taken the drag's last move before its own drag
    // loop listened, and then only a next move tells it where the drag is.
    json untilDragOver(Device& device, const std::string& name, const std::string& zone) {
        QElapsedTimer still;
        still.start();
        int stir = 1;
        return untilSidebar(device, [&](const json& j) {
            const json over = rowNamed(j, name).value("dragOver", json::object());
            if (over.value("zone", std::string()) == zone && over.value("takes", false)) return true;
            if (held_ && still.elapsed() > 2000) {
                pointAt(held_->x(), held_->y() + stir);
                pointAt(held_->x(), held_->y());
                stir = -stir;
                still.restart();
            }
            return false;
        });
    }
    void drag(const json& from, const json& to, int dx, int dy, const std::function<void()>& beforeDrop = {}) {
        ASSERT_TRUE(from.contains("x") && to.contains("x")) << from.dump() << " " << to.dump();
        const int x0 = from.value("x", 0) + from.value("width", 0) / 2, y0 = from.value("y", 0) + from.value("height", 0) / 2;
        const int x1 = to.value("x", 0) + dx, y1 = to.value("y", 0) + dy;
        pointAt(x0, y0);
        xdotool(xvfb_.display(), {"mousedown", "1"});
        for (int i = 1; i <= 12; ++i) pointAt(x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12);
        pointAt(x1, y1 + 1);
        pointAt(x1, y1);
        held_ = QPoint(x1, y1);
        if (beforeDrop) beforeDrop();
        held_.reset();
        xdotool(xvfb_.display(), {"mouseup", "1"});
    }
    // Where the pointer holds the drag of `drag` while it waits for the drop.
    std::optional<QPoint> held_;
    // A secondary click 120 px below the row `name` (the empty space under the groups), then the
    // menu's only entry, "Create a new section".
    void createSectionBelow(Device& device, const QString& window, const std::string& name) {
        const json row = rectOf(sidebar(device), name);
        click(json{{"x", row.value("x", 0)}, {"y", row.value("y", 0) + 120}, {"width", 200}, {"height", 10}}, 3);
        ASSERT_TRUE(untilMenuShows(device)) << "no menu below the groups" << inputTrace(device);
        keys(window, "Down");
        keys(window, "Return");
    }
    // The device's switched-off spaces as its preferences file holds them.
    static json disabledSpaces(const Device& device) {
        QFile file(device.dataFile(QStringLiteral("preferences.json")));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        const json stored = kit::parseJsonOrDiscarded(file.readAll().toStdString());
        if (!stored.is_object() || !stored.contains("disabledSpaces")) return nullptr;
        const json value = stored["disabledSpaces"];
        return value.is_string() ? kit::parseJsonOrDiscarded(value.get<std::string>()) : value;
    }
    json storedEvents(const std::string& resource, const std::string& kind) {
        return databaseRows(QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite")),
                            QStringLiteral("SELECT ulid, payload FROM events WHERE resource = ? AND payload LIKE '%%1%' ORDER BY ulid")
                                .arg(QString::fromStdString(kind)),
                            QString::fromStdString(resource));
    }
};

TEST_F(SidebarAcrossProcesses, AFreshAccountsColumnMakesRenamesAndOrdersListsAndSectionsOnBothDevices) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    json s = untilSidebar(alice, [](const json& j) { return rowNamed(j, "sidebarPage:allTasks").contains("name"); }, 60000);
    ASSERT_EQ(texts(s), (std::vector<std::string>{"Inbox", "Today", "Tasks"})) << s.dump();
    EXPECT_EQ(s.value("header", std::string()), "Favorites");
    const QString window = windowOf(alice);
    ASSERT_FALSE(window.isEmpty());
    // Her other device's window stands to the right, clear of this one's sidebar (no window
    // manager places them).
    Device& other = otherDeviceOfAlice("alice-2");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(untilSidebar(other, [](const json& j) { return rowNamed(j, "sidebarPage:allTasks").contains("name"); }, 60000).value("shown", false))
        << command(other, {{"method", "shell"}}).dump() << "\n" << logsOfEveryDevice();
    xdotool(xvfb_.display(), {"windowmove", "--sync", windowOf(other), "600", "0"});

    // Hovering the column shows the header's buttons; "New list" adds an untitled row and opens it.
    s = sidebar(alice);
    EXPECT_FALSE(s.value("headerControls", true));
    pointAt(rectOf(s, "sidebarPage:today").value("x", 0) + 100, rectOf(s, "sidebarPage:today").value("y", 0) + 10);
    s = untilSidebar(alice, [](const json& j) { return j.value("headerControls", false); });
    ASSERT_TRUE(s.value("headerControls", false)) << s.dump();
    shot(alice, "sidebar-docked-hovered-header");
    click(ok(alice, {{"method", "controlRect"}, {"name", "sidebarNewListButton"}}));
    s = untilSidebar(alice, [](const json& j) { return rowWithText(j, "Add a title").contains("name"); });
    const json untitled = rowWithText(s, "Add a title");
    ASSERT_TRUE(untitled.contains("name")) << s.dump();
    const std::string name = untitled.value("name", std::string());
    const std::string list = name.substr(std::string("sidebarItem:").size(), name.size() - std::string("sidebarItem:").size() - 2);
    EXPECT_TRUE(until([&] { return route(alice) == "/lists/" + list; })) << route(alice);

    // "Rename list" from the row's menu, "Groceries", Enter: both devices read it. The click goes
    // where the row stands once the new list's rows stand still.
    s = untilSidebarSettles(alice);
    ASSERT_TRUE(rowNamed(s, name).contains("rect")) << s.dump();
    click(rowNamed(s, name).value("rect", json::object()), 3);
    ASSERT_TRUE(untilMenuShows(alice)) << "no menu on the row" << inputTrace(alice);
    shot(alice, "sidebar-context-menu");
    keys(window, "Down");
    keys(window, "Return");
    s = untilSidebar(alice, [&](const json& j) { return rowNamed(j, name).value("editing", false); });
    ASSERT_TRUE(rowNamed(s, name).value("editing", false)) << s.dump();
    type(window, "Groceries");
    keys(window, "Return");
    s = untilSidebar(alice, [&](const json& j) { return rowNamed(j, name).value("title", std::string()) == "Groceries"; });
    EXPECT_EQ(rowNamed(s, name).value("text", std::string()), "Groceries") << s.dump();
    EXPECT_FALSE(rowNamed(s, name).value("editing", true));
    const auto keyboardAtTheRoot = [&] {
        return until([&] { return ok(alice, {{"method", "focus"}}).value("name", std::string()) == "quillaneApp"; }, 5000);
    };
    EXPECT_TRUE(keyboardAtTheRoot()) << ok(alice, {{"method", "focus"}}).dump();
    s = untilSidebar(other, [&](const json& j) { return rowNamed(j, name).value("text", std::string()) == "Groceries"; }, 60000);
    EXPECT_EQ(rowNamed(s, name).value("text", std::string()), "Groceries") << s.dump();
    // Renamed again, "Milk" and Escape: the title stays, and the keyboard goes back to the window,
    // where a Space then does nothing (it never reaches a window button).
    click(rowNamed(untilSidebarSettles(alice), name).value("rect", json::object()), 3);
    ASSERT_TRUE(untilMenuShows(alice)) << "no menu on the row" << inputTrace(alice);
    keys(window, "Down");
    keys(window, "Return");
    ASSERT_TRUE(rowNamed(untilSidebar(alice, [&](const json& j) { return rowNamed(j, name).value("editing", false); }), name).value("editing", false));
    type(window, "Milk");
    keys(window, "Escape");
    s = untilSidebar(alice, [&](const json& j) { return !rowNamed(j, name).value("editing", true); });
    EXPECT_EQ(rowNamed(s, name).value("text", std::string()), "Groceries") << s.dump();
    EXPECT_TRUE(keyboardAtTheRoot()) << ok(alice, {{"method", "focus"}}).dump();
    keys(window, "space");
    EXPECT_EQ(route(alice), "/lists/" + list);
    EXPECT_EQ(alice.app.state(), QProcess::Running);
    EXPECT_EQ(rowNamed(sidebar(alice), name).value("text", std::string()), "Groceries");

    // A secondary click below the groups, "Create a new section", "Work", Enter: "Work" stands
    // first, above the list.
    createSectionBelow(alice, window, name);
    s = untilSidebar(alice, [](const json& j) { return j["sections"].size() == 1 && j["sections"][0].value("editing", false); });
    ASSERT_EQ(s["sections"].size(), 1u) << s.dump();
    shot(alice, "sidebar-section-editing");
    type(window, "Work");
    keys(window, "Return");
    s = untilSidebar(alice, [](const json& j) { return j["sections"].size() == 1 && j["sections"][0].value("text", std::string()) == "Work" &&
                                                        !j["sections"][0].value("editing", true); });
    ASSERT_EQ(s["sections"][0].value("text", std::string()), "Work") << s.dump();
    EXPECT_LT(s["sections"][0].value("rect", json::object()).value("y", 0), rectOf(s, name).value("y", 0)) << "the new section stands first";
    s = untilSidebar(other, [](const json& j) { return j["sections"].size() == 1 && j["sections"][0].value("text", std::string()) == "Work"; }, 60000);
    EXPECT_EQ(s["sections"].size(), 1u) << s.dump();

    // Escape on a new section's title removes the section.
    createSectionBelow(alice, window, name);
    s = untilSidebar(alice, [](const json& j) { return j["sections"].size() == 2 && j["sections"][0].value("editing", false); });
    ASSERT_EQ(s["sections"].size(), 2u) << s.dump();
    keys(window, "Escape");
    s = untilSidebar(alice, [](const json& j) { return j["sections"].size() == 1; });
    ASSERT_EQ(s["sections"].size(), 1u) << s.dump();
    EXPECT_EQ(s["sections"][0].value("text", std::string()), "Work");

    // The section dragged by its header onto the lower half of the list's row: "Work" stands
    // after the list, on both devices.
    s = untilSidebarSettles(alice);
    ASSERT_EQ(s["sections"].size(), 1u) << s.dump();
    drag(s["sections"][0].value("rect", json::object()), rectOf(s, name), 120, 26,
         [&] { EXPECT_TRUE(rowNamed(untilDragOver(alice, name, "bottom"), name).contains("dragOver")) << inputTrace(alice); });
    s = untilSidebar(alice, [&](const json& j) {
        return j["sections"].size() == 1 && j["sections"][0].value("rect", json::object()).value("y", 0) > rectOf(j, name).value("y", 0);
    });
    EXPECT_GT(s["sections"][0].value("rect", json::object()).value("y", 0), rectOf(s, name).value("y", 0)) << s.dump();
    json o = untilSidebar(other, [&](const json& j) {
        return j["sections"].size() == 1 && j["sections"][0].value("rect", json::object()).value("y", 0) > rectOf(j, name).value("y", 0);
    }, 60000);
    EXPECT_GT(o["sections"][0].value("rect", json::object()).value("y", 0), rectOf(o, name).value("y", 0)) << o.dump();

    // Opening the list, then Inbox: "Recent" shows with it.
    EXPECT_FALSE(s.value("recent", true));
    click(rectOf(s, name));
    EXPECT_TRUE(until([&] { return route(alice) == "/lists/" + list; }));
    click(rectOf(sidebar(alice), "sidebarPage:inbox"));
    s = untilSidebar(alice, [](const json& j) { return j.value("recent", false); });
    EXPECT_TRUE(s.value("recent", false)) << s.dump();
    EXPECT_FALSE(rowNamed(s, "sidebarItem:" + list).contains("name")) << "Recent starts collapsed";
    click(ok(alice, {{"method", "controlRect"}, {"name", "sidebarRecentHeader"}}));
    s = untilSidebar(alice, [&](const json& j) { return rowNamed(j, "sidebarItem:" + list).contains("name"); });
    EXPECT_EQ(rowNamed(s, "sidebarItem:" + list).value("text", std::string()), "Groceries") << s.dump();
}

TEST_F(SidebarAcrossProcesses, AListDraggedOntoAnotherBecomesItsSublistNearTheEdgeReordersAndTenLevelsRefuse) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    const std::string a = newId(), b = newId(), c = newId();
    for (const auto& [id, title] : {std::pair{c, "C"}, std::pair{b, "B"}, std::pair{a, "A"}}) {
        ok(alice, {{"method", "createDocument"}, {"documentId", id}, {"title", title}});
        ok(alice, {{"method", "starDocument"}, {"documentId", id}});
    }
    // The three stars reach the column one by one: every row is waited for.
    const auto allThree = [&](const json& j) {
        return rowNamed(j, "sidebarItem:" + a + "-0").contains("name") && rowNamed(j, "sidebarItem:" + b + "-0").contains("name") &&
               rowNamed(j, "sidebarItem:" + c + "-0").contains("name");
    };
    json s = untilSidebar(alice, allThree, 60000);
    ASSERT_TRUE(allThree(s)) << s.dump();
    const QString window = windowOf(alice);

    // B onto the middle of A's row: B becomes A's sublist, on the stand-in too.
    s = untilSidebarSettles(alice);
    drag(rectOf(s, "sidebarItem:" + b + "-0"), rectOf(s, "sidebarItem:" + a + "-0"), 120, 16, [&] {
        EXPECT_TRUE(rowNamed(untilDragOver(alice, "sidebarItem:" + a + "-0", "middle"), "sidebarItem:" + a + "-0").contains("dragOver")) << inputTrace(alice);
        shot(alice, "sidebar-drop-highlight");
    });
    // The sublist's row comes, and the standalone row goes, in one update or two.
    s = untilSidebar(alice, [&](const json& j) {
        return rowNamed(j, "sidebarItem:" + b + "-1").contains("name") && !rowNamed(j, "sidebarItem:" + b + "-0").contains("name");
    });
    ASSERT_TRUE(rowNamed(s, "sidebarItem:" + b + "-1").contains("name")) << s.dump();
    EXPECT_FALSE(rowNamed(s, "sidebarItem:" + b + "-0").contains("name")) << "its standalone group went";
    EXPECT_TRUE(until([&] { return !storedEvents(a, "sublistAdded").empty(); }, 30000)) << "the sublist move reached the stand-in";

    // C dropped 2 px below A's top edge reorders: C stands before A, and stays top-level.
    s = untilSidebarSettles(alice);
    drag(rectOf(s, "sidebarItem:" + c + "-0"), rectOf(s, "sidebarItem:" + a + "-0"), 120, 2, [&] {
        EXPECT_TRUE(rowNamed(untilDragOver(alice, "sidebarItem:" + a + "-0", "top"), "sidebarItem:" + a + "-0").contains("dragOver")) << inputTrace(alice);
        shot(alice, "sidebar-insertion-line");
    });
    s = untilSidebar(alice, [&](const json& j) {
        const json rc = rowNamed(j, "sidebarItem:" + c + "-0"), ra = rowNamed(j, "sidebarItem:" + a + "-0");
        return rc.contains("name") && ra.contains("name") && rc.value("rect", json::object()).value("y", 0) < ra.value("rect", json::object()).value("y", 0);
    });
    ASSERT_TRUE(rowNamed(s, "sidebarItem:" + c + "-0").contains("name")) << s.dump();
    EXPECT_LT(rectOf(s, "sidebarItem:" + c + "-0").value("y", 0), rectOf(s, "sidebarItem:" + a + "-0").value("y", 0)) << s.dump();
    EXPECT_TRUE(storedEvents(c, "sublistAdded").empty());

    // A chain of ten under C: a list dropped on its deepest row is refused with the message.
    std::string parent = c;
    for (int level = 1; level < 10; ++level) {
        const std::string id = newId();
        ok(alice, {{"method", "createDocument"}, {"documentId", id}, {"title", "L" + std::to_string(level)}});
        ok(alice, {{"method", "moveSublist"}, {"sublistId", id}, {"targetParentId", parent}, {"index", 1}});
        parent = id;
    }
    const std::string deepest = "sidebarItem:" + parent + "-9";
    s = untilSidebar(alice, [&](const json& j) { return rowNamed(j, deepest).contains("name"); }, 60000);
    ASSERT_TRUE(rowNamed(s, deepest).contains("name")) << s.dump();
    s = untilSidebarSettles(alice);
    ASSERT_TRUE(rowNamed(s, deepest).contains("name")) << s.dump();
    drag(rectOf(s, "sidebarItem:" + a + "-0"), rectOf(s, deepest), 160, 16, [&] {
        // The row takes the drop; the move is refused after it, with the message.
        EXPECT_TRUE(rowNamed(untilDragOver(alice, deepest, "middle"), deepest).contains("dragOver")) << inputTrace(alice);
    });
    s = untilSidebar(alice, [](const json& j) { return !j["messages"].empty(); });
    ASSERT_FALSE(s["messages"].empty()) << s.dump();
    EXPECT_EQ(s["messages"][0], "At the moment it's not possible to nest more than 10 lists");
    EXPECT_TRUE(rowNamed(s, "sidebarItem:" + a + "-0").contains("name")) << "A stays where it was";
}

// A finger let go 200 ms after it went down on a favourite list's row taps it (its list opens, no
// menu); held, it opens the row's touch menu (its entries beside the lifted row over the dimmed
// window); pulled on beyond 80 px the row follows the finger as a drag, and
// let go over the middle of another list's row it becomes that list's sublist, on the stand-in too.
TEST_F(SidebarAcrossProcesses, AHeldListRowOpensItsTouchMenuAndPulledOntoAnotherListBecomesItsSublist) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    const std::string a = newId(), b = newId();
    for (const auto& [id, title] : {std::pair{b, "B"}, std::pair{a, "A"}}) {
        ok(alice, {{"method", "createDocument"}, {"documentId", id}, {"title", title}});
        ok(alice, {{"method", "starDocument"}, {"documentId", id}});
    }
    const auto both = [&](const json& j) {
        return rowNamed(j, "sidebarItem:" + a + "-0").contains("name") && rowNamed(j, "sidebarItem:" + b + "-0").contains("name");
    };
    json s = untilSidebar(alice, both, 60000);
    ASSERT_TRUE(both(s)) << s.dump();
    s = untilSidebarSettles(alice);
    const json from = rectOf(s, "sidebarItem:" + b + "-0");
    const QPoint holdAt(from.value("x", 0) + 60, from.value("y", 0) + from.value("height", 0) / 2);
    const auto touch = [&](const json& steps) { return touchSteps(alice, steps); };
    const auto menusWhen = [&](std::size_t count) { return untilMenuCount(alice, count); };

    // Let go at 150 ms, once the row has begun to lift but well before the long press (300 ms; a
    // busy machine delays the release): the row's tap, which opens its list; the lift falls back
    // and no menu opens.
    touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}, {{"id", 1}, {"up", {holdAt.x(), holdAt.y()}}, {"after", 150}}}));
    std::string route;
    EXPECT_TRUE(until([&] {
        route = command(alice, {{"method", "shell"}})["shell"].value("route", std::string());
        return route.find(b) != std::string::npos;
    }, 20000)) << route << inputTrace(alice);
    QThread::msleep(700);
    EXPECT_TRUE(ok(alice, {{"method", "screen"}})["menus"].empty());
    s = untilSidebarSettles(alice);

    touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}}));
    const json menus = menusWhen(1);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]["kind"], "touch");
    std::vector<std::string> titles;
    for (const json& item : menus[0]["items"]) titles.push_back(item.value("title", std::string()));
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Rename list"), titles.end()) << menus.dump();
    shot(alice, "sidebar-row-touch-menu");

    // Pulled down past 80 px: the menu goes, the row's picture follows the finger.
    json pull = json::array();
    for (int dy = 20; dy <= 120; dy += 20) pull.push_back({{"id", 1}, {"move", {holdAt.x(), holdAt.y() + dy}}, {"after", 30}});
    touch(pull);
    menusWhen(0);
    s = sidebar(alice);
    const json onto = rectOf(s, "sidebarItem:" + a + "-0");
    ASSERT_TRUE(onto.contains("x")) << s.dump();
    const QPoint middle(onto.value("x", 0) + 120, onto.value("y", 0) + 16);
    touch(json::array({{{"id", 1}, {"move", {middle.x(), middle.y() + 3}}, {"after", 60}}, {{"id", 1}, {"move", {middle.x(), middle.y()}}, {"after", 60}}}));
    EXPECT_TRUE(rowNamed(untilDragOver(alice, "sidebarItem:" + a + "-0", "middle"), "sidebarItem:" + a + "-0").contains("dragOver")) << inputTrace(alice);
    shot(alice, "sidebar-row-touch-drag");
    touch(json::array({{{"id", 1}, {"up", {middle.x(), middle.y()}}, {"after", 30}}}));
    s = untilSidebar(alice, [&](const json& j) {
        return rowNamed(j, "sidebarItem:" + b + "-1").contains("name") && !rowNamed(j, "sidebarItem:" + b + "-0").contains("name");
    });
    ASSERT_TRUE(rowNamed(s, "sidebarItem:" + b + "-1").contains("name")) << s.dump();
    EXPECT_TRUE(until([&] { return !storedEvents(a, "sublistAdded").empty(); }, 30000)) << "the sublist move reached the stand-in";
}

// A finger held on a section's header opens the section's menu as a touch menu beside the lifted
// header ("Create a new section", "Rename section", "Remove section"); the section stays open (the
// hold was no tap on its header), and a tap on "Remove section" removes it. Held on Recent's
// header, its menu ("Hide section"); a tap beside closes it and Recent stays folded.
TEST_F(SidebarAcrossProcesses, AFingerHeldOnASectionsHeaderOpensItsMenuWhoseEntryRemovesTheSection) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    const std::string name = "sidebarPage:allTasks";
    json s = untilSidebar(alice, [&](const json& j) { return rowNamed(j, name).contains("name"); }, 60000);
    const QString window = windowOf(alice);
    createSectionBelow(alice, window, name);
    s = untilSidebar(alice, [](const json& j) { return j["sections"].size() == 1 && j["sections"][0].value("editing", false); });
    ASSERT_EQ(s["sections"].size(), 1u) << s.dump();
    type(window, "Work");
    keys(window, "Return");
    s = untilSidebar(alice, [](const json& j) {
        return j["sections"].size() == 1 && j["sections"][0].value("text", std::string()) == "Work" && !j["sections"][0].value("editing", true);
    });
    ASSERT_EQ(s["sections"].size(), 1u) << s.dump();
    s = untilSidebarSettles(alice);
    const json section = s["sections"][0].value("rect", json::object());
    // The header is the section's top row (32 high).
    const QPoint holdAt(section.value("x", 0) + 120, section.value("y", 0) + 16);
    const auto touch = [&](const json& steps) { return touchSteps(alice, steps); };
    const auto menusWhen = [&](std::size_t count) { return untilMenuCount(alice, count); };

    touch(json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}, {{"id", 1}, {"up", {holdAt.x(), holdAt.y()}}, {"after", 1100}}}));
    const json menus = menusWhen(1);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]["kind"], "touch");
    std::vector<std::string> titles;
    std::optional<QPoint> remove;  // the middle of its row
    for (const json& item : menus[0]["items"]) {
        titles.push_back(item.value("title", std::string()));
        const json r = item.value("rect", json::object());
        if (item.value("title", std::string()) == "Remove section")
            remove = QPoint(r.value("x", 0) + r.value("width", 0) / 2, r.value("y", 0) + r.value("height", 0) / 2);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Create a new section", "Rename section", "Remove section"})) << menus.dump();
    ASSERT_TRUE(remove) << menus.dump();
    shot(alice, "sidebar-section-touch-menu");
    EXPECT_EQ(sidebar(alice)["sections"].size(), 1u) << "the hold was no tap on the header";

    touch(json::array({{{"id", 2}, {"down", {remove->x(), remove->y()}}}, {{"id", 2}, {"up", {remove->x(), remove->y()}}, {"after", 60}}}));
    menusWhen(0);
    s = untilSidebar(alice, [](const json& j) { return j["sections"].empty(); });
    EXPECT_TRUE(s["sections"].empty()) << s.dump();

    // Recent's header (a list opened, then Inbox): held, its menu "Hide section"; Recent stays folded.
    const std::string list = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", list}, {"title", "Groceries"}});
    ok(alice, {{"method", "starDocument"}, {"documentId", list}});
    s = untilSidebar(alice, [&](const json& j) { return rowNamed(j, "sidebarItem:" + list + "-0").contains("name"); }, 60000);
    click(rectOf(s, "sidebarItem:" + list + "-0"));
    EXPECT_TRUE(until([&] { return route(alice) == "/lists/" + list; }));
    click(rectOf(sidebar(alice), "sidebarPage:inbox"));
    s = untilSidebar(alice, [](const json& j) { return j.value("recent", false); });
    ASSERT_TRUE(s.value("recent", false)) << s.dump();
    s = untilSidebarSettles(alice);
    const json recent = ok(alice, {{"method", "controlRect"}, {"name", "sidebarRecentHeader"}});
    const QPoint recentAt(recent.value("x", 0) + 60, recent.value("y", 0) + recent.value("height", 0) / 2);
    touch(json::array({{{"id", 3}, {"down", {recentAt.x(), recentAt.y()}}}, {{"id", 3}, {"up", {recentAt.x(), recentAt.y()}}, {"after", 1100}}}));
    const json recentMenus = menusWhen(1);
    ASSERT_EQ(recentMenus.size(), 1u);
    ASSERT_EQ(recentMenus[0]["items"].size(), 1u) << recentMenus.dump();
    EXPECT_EQ(recentMenus[0]["items"][0].value("title", std::string()), "Hide section");
    shot(alice, "sidebar-recent-touch-menu");
    // A tap beside the menu closes it; the hold folded nothing.
    const json menuRect = recentMenus[0].value("rect", json::object());
    const QPoint beside(menuRect.value("x", 0) + menuRect.value("width", 0) + 60, menuRect.value("y", 0) + menuRect.value("height", 0) + 60);
    touch(json::array({{{"id", 4}, {"down", {beside.x(), beside.y()}}}, {{"id", 4}, {"up", {beside.x(), beside.y()}}, {"after", 60}}}));
    menusWhen(0);
    EXPECT_FALSE(rowNamed(untilSidebarSettles(alice), "sidebarItem:" + list).contains("name")) << "Recent still folded";
    EXPECT_TRUE(sidebar(alice).value("recent", false)) << "Recent still shows";

    // Held on the empty space below the sections: "Create a new section"; a tap beside closes it.
    const json filler = ok(alice, {{"method", "controlRect"}, {"name", "sidebarFiller"}});
    const QPoint fillerAt(filler.value("x", 0) + 120, filler.value("y", 0) + 40);
    touch(json::array({{{"id", 5}, {"down", {fillerAt.x(), fillerAt.y()}}}, {{"id", 5}, {"up", {fillerAt.x(), fillerAt.y()}}, {"after", 1100}}}));
    const json fillerMenus = menusWhen(1);
    ASSERT_EQ(fillerMenus.size(), 1u);
    ASSERT_EQ(fillerMenus[0]["items"].size(), 1u) << fillerMenus.dump();
    EXPECT_EQ(fillerMenus[0]["items"][0].value("title", std::string()), "Create a new section");
    shot(alice, "sidebar-filler-touch-menu");
    const json fillerMenu = fillerMenus[0].value("rect", json::object());
    const QPoint besideFiller(fillerMenu.value("x", 0) + fillerMenu.value("width", 0) + 60, fillerMenu.value("y", 0) + 20);
    touch(json::array({{{"id", 6}, {"down", {besideFiller.x(), besideFiller.y()}}}, {{"id", 6}, {"up", {besideFiller.x(), besideFiller.y()}}, {"after", 60}}}));
    menusWhen(0);
    EXPECT_TRUE(sidebar(alice)["sections"].empty()) << "the hold made no section";
}

// The spaces button's menu with a team: switching the team off stores it; switching the personal
// space off then stores it alone (the team comes back on); "Settings" closes the menu and opens
// the profile settings. The frame floats once the sidebar is toggled to hide.
TEST_F(SidebarAcrossProcesses, TheSpacesMenuSwitchesSpacesAndOpensTheSettingsAndTheFrameFloats) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    json s = untilSidebar(alice, [](const json& j) { return rowNamed(j, "sidebarPage:allTasks").contains("name"); }, 60000);
    ASSERT_TRUE(s.value("shown", false)) << s.dump();
    const std::string team = newId();
    ok(alice, {{"method", "createTeam"}, {"teamId", team}, {"name", "Team T"}});
    const QString window = windowOf(alice);

    click(ok(alice, {{"method", "controlRect"}, {"name", "com.quillane.toolbar.settings_page_button"}}));
    const std::string toggle = "spaceToggle:" + team;
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", toggle}}).value("shown", false); })) << "the team's switch shows";
    shot(alice, "sidebar-spaces-menu");
    click(ok(alice, {{"method", "controlRect"}, {"name", toggle}}));
    EXPECT_TRUE(until([&] { return disabledSpaces(alice) == json::array({team}); })) << disabledSpaces(alice).dump();
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "spaceToggle:personal_space"}}).value("shown", false); }));
    click(ok(alice, {{"method", "controlRect"}, {"name", "spaceToggle:personal_space"}}));
    EXPECT_TRUE(until([&] { return disabledSpaces(alice) == json::array({"personal_space"}); })) << disabledSpaces(alice).dump();
    EXPECT_TRUE(ok(alice, {{"method", "controlRect"}, {"name", "sidebarMenuPopover"}}).value("shown", false)) << "switches leave the menu open";

    // By keys: Down walks the rows that take a press (the personal row takes none) until
    // "Settings" holds the keyboard, and Return runs it.
    const auto focusName = [&] { return ok(alice, {{"method", "focus"}}).value("name", std::string()); };
    std::vector<std::string> walked;
    for (int press = 0; press < 8 && (walked.empty() || walked.back() != "sidebarMenuRow:Settings"); ++press) {
        const std::string before = focusName();
        keys(window, "Down");
        std::string now;
        ASSERT_TRUE(until([&] { return (now = focusName()) != before; }, 5000)) << "Down moved the keyboard from " << before << inputTrace(alice);
        walked.push_back(now);
    }
    const std::vector<std::string> expected{"sidebarMenuRow:Team T", "sidebarMenuRow:New team", "sidebarMenuRow:Settings"};
    EXPECT_EQ(walked, expected);
    keys(window, "Return");
    EXPECT_TRUE(until([&] { return route(alice) == "/settings/profile"; })) << route(alice);
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "sidebarMenuPopover"}}).value("shown", true); }))
        << "the menu closed";

    // Toggled to hide, the sidebar floats over the page while the pointer is near the left edge.
    ok(alice, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    keys(window, "Escape");
    click(ok(alice, {{"method", "controlRect"}, {"name", "sidebarToggleButton"}}));
    pointAt(2, 300);
    shot(alice, "sidebar-floating");
}

}  // namespace
}  // namespace quillane::host::e2e
