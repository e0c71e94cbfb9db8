// The All lists page in Alice's real window: opened at its route, read back through the window's
// screen probe and driven with the pointer and keys (xdotool); Bob shares a list with her.

#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <QPoint>

#include <string>
#include <utility>

namespace quillane::host::e2e {
namespace {

class AllListsAcrossProcesses : public StandInDevices {
protected:
    // The screen once `holds` accepts it and its rows have settled where a hand reaches them: laid
    // out one below the other, each star at its row's right end, where they stood at the read
    // before (a row just made still has its first size, and a click aimed at it would land
    // elsewhere), with nothing moving them meanwhile.
    json untilScreen(Device& device, const std::function<bool(const json&)>& holds, int timeoutMs = 30000) {
        json last, before;
        until(
            [&] {
                const bool stillBefore = shellStill(device);
                before = std::exchange(last, screen(device));
                return stillBefore && holds(last) && laidOut(last) && last["screen"]["rows"] == before["screen"]["rows"] && shellStill(device);
            },
            timeoutMs);
        return last;
    }
    static bool laidOut(const json& s) {
        if (!s["screen"].is_object()) return false;
        int bottom = 0;
        for (const auto& row : s["screen"].value("rows", json::array())) {
            const json rect = row.value("rect", json::object()), star = row.value("star", json::object());
            if (rect.value("y", 0) < bottom || star.value("x", 0) < rect.value("x", 0) + rect.value("width", 0) / 2) return false;
            bottom = rect.value("y", 0) + rect.value("height", 0);
        }
        return true;
    }
    static std::vector<std::string> rowsOf(const json& s) {
        std::vector<std::string> out;
        for (const auto& row : s["screen"].value("rows", json::array()))
            out.push_back(row.value("id", std::string()) + ":" + std::to_string(row.value("level", 0)));
        return out;
    }
    static json rowOf(const json& s, const std::string& id) {
        for (const auto& row : s["screen"].value("rows", json::array()))
            if (row.value("id", std::string()) == id) return row;
        return json::object();
    }
    // The entries of the one menu open in the window (drawn in it or the platform's), once one is
    // open; none when no menu opens.
    std::vector<std::string> untilMenuEntries(Device& device) {
        std::vector<std::string> entries;
        until([&] {
            const json menus = command(device, {{"method", "screen"}}).value("menus", json::array());
            if (menus.size() != 1) return false;
            for (const auto& item : menus[0].value("items", json::array()))
                if (item.value("kind", std::string()) == "action") entries.push_back(item.value("title", std::string()));
            return true;
        });
        return entries;
    }
    // No menu open (one fading out is no longer listed: a secondary click then opens the next).
    bool untilNoMenu(Device& device) {
        return until([&] { return command(device, {{"method", "screen"}}).value("menus", json::array()).empty(); });
    }
    json jobs(Device& device) { return databaseValue(device.databaseFile(), "SELECT count(*) FROM jobs"); }
    bool sidebarShows(Device& device, const std::string& text) {
        return until([&] {
            for (const auto& row : command(device, {{"method", "sidebar"}}).value("rows", json::array()))
                if (row.value("text", std::string()) == text) return true;
            return false;
        });
    }
};

// Alice's lists with a sublist and Bob's shared list as a tree; the sublist folds away; a star
// reaches the sidebar; Bob's list offers to leave it (also as the touch menu a finger held on its
// tile opens); "Delete list" asks first.
TEST_F(AllListsAcrossProcesses, TheTreeFoldsStarsAndAsksBeforeDeleting) {
    auto devices = aliceAndBobDevices();
    auto& alice = devices.alice;
    auto& bob = devices.bob;
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    const std::string groceries = newId(), milk = newId(), work = newId(), shared = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", groceries}, {"title", "Groceries"}});
    ok(alice, {{"method", "createDocument"}, {"documentId", milk}, {"title", "Milk"}});
    ok(alice, {{"method", "moveSublist"}, {"sublistId", milk}, {"targetParentId", groceries}, {"index", 1}});
    ok(alice, {{"method", "createDocument"}, {"documentId", work}, {"title", "Work"}});
    ok(bob, {{"method", "createDocument"}, {"documentId", shared}, {"title", "Bob's trip"}});
    ok(bob, {{"method", "shareDocument"}, {"documentId", shared}, {"userId", userId_}, {"email", "alice@example.com"}});
    ASSERT_TRUE(until([&] { return jobs(alice) == json(0) && jobs(bob) == json(0); }, 60000)) << jobs(alice).dump() << jobs(bob).dump();

    // Both windows open at the display's top left with no window manager to place them, and
    // Bob's came last, over Alice's: it goes off the screen, so that the pointer, the keys and
    // the grabs reach hers.
    const QString bobWindow = windowOf(bob);
    ASSERT_FALSE(bobWindow.isEmpty());
    putAside(bobWindow);
    const QString window = front(alice);
    ASSERT_FALSE(window.isEmpty());

    ok(alice, {{"method", "replaceRoute"}, {"path", "/all-lists"}});
    json s = untilScreen(alice, [&](const json& j) { return rowsOf(j).size() == 4 && rowOf(j, shared)["author"].is_string(); }, 60000);
    EXPECT_EQ(s.value("title", std::string()), "Quillane | Lists");
    EXPECT_EQ(s.value("route", std::string()), "/all-lists");
    ASSERT_EQ(rowsOf(s), (std::vector<std::string>{shared + ":0", groceries + ":0", milk + ":1", work + ":0"})) << s.dump();
    EXPECT_EQ(rowOf(s, groceries).value("expansion", std::string()), "TreeNodeExpansion.expanded");
    EXPECT_TRUE(rowOf(s, shared)["author"].is_string()) << "Bob's list names its author: " << s.dump();
    EXPECT_TRUE(rowOf(s, work)["author"].is_null()) << "her own lists name nobody";
    shot(alice, "all-lists-tree");

    // The keyboard: the page holds it when it first shows; Down goes to the first row and on down
    // the rows, not past the last; Up goes back up to the New list button and no further; Escape
    // there gives it back to the page.
    const auto keyboardOn = [&] {
        const json path = command(alice, {{"method", "focus"}}).value("path", json::array());
        for (const auto& name : path) {
            const std::string n = name.get<std::string>();
            if (n == "AllListsPage" || n == "allListsNewList" || n.rfind("allListsRow:", 0) == 0) return n;
        }
        return path.dump();
    };
    const auto row = [](const std::string& id) { return "allListsRow:" + id; };
    std::string on;
    ASSERT_TRUE(until([&] { return (on = keyboardOn()) == "AllListsPage"; }, 5000)) << on;
    const std::pair<const char*, std::string> walk[] = {
        {"Down", row(shared)}, {"Down", row(groceries)}, {"Down", row(milk)}, {"Down", row(work)}, {"Down", row(work)},
        {"Up", row(milk)}, {"Up", row(groceries)}, {"Up", row(shared)}, {"Up", "allListsNewList"}, {"Up", "allListsNewList"},
        {"Down", row(shared)}, {"Up", "allListsNewList"}, {"Escape", "AllListsPage"},
    };
    for (const auto& [key, expected] : walk) {
        keys(window, key);
        EXPECT_TRUE(until([&, &expected = expected] { return (on = keyboardOn()) == expected; }, 5000)) << key << ": " << on << " instead of " << expected << inputTrace(alice);
    }
    EXPECT_EQ(command(alice, {{"method", "shell"}})["shell"].value("route", std::string()), "/all-lists") << "the keys opened nothing";

    // The chevron folds Groceries: Milk goes; again, it comes back.
    click(rowOf(s, groceries)["chevron"]);
    s = untilScreen(alice, [&](const json& j) { return rowsOf(j).size() == 3; });
    EXPECT_EQ(rowOf(s, groceries).value("expansion", std::string()), "TreeNodeExpansion.collapsed") << s.dump();
    EXPECT_FALSE(rowOf(s, milk).contains("id"));
    shot(alice, "all-lists-folded");
    click(rowOf(s, groceries)["chevron"]);
    s = untilScreen(alice, [&](const json& j) { return rowsOf(j).size() == 4; });
    ASSERT_EQ(rowsOf(s).size(), 4u) << s.dump();

    // The star pins Work in the sidebar.
    click(rowOf(s, work)["star"]);
    s = untilScreen(alice, [&](const json& j) { return rowOf(j, work).value("starred", false); });
    EXPECT_TRUE(rowOf(s, work).value("starred", false)) << s.dump();
    EXPECT_TRUE(sidebarShows(alice, "Work")) << "the starred list stands in the sidebar: " << command(alice, {{"method", "sidebar"}}).dump();
    shot(alice, "all-lists-starred");

    // Work's emoji opens the picker; a smiley picked from its grid becomes the list's emoji, in
    // the row and in the stored list, and the page stays.
    const auto picker = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "emojiPickerPopover"}}); };
    click(rowOf(s, work)["emoji"]);
    json shownPicker;
    ASSERT_TRUE(until([&] { return (shownPicker = picker()).value("shown", false); })) << rowOf(s, work).dump() << inputTrace(alice);
    click(shownPicker["tabs"][1]);
    ASSERT_TRUE(until([&] { return (shownPicker = picker()).value("tab", -1) == 1 && !shownPicker["emoji"].empty(); }, 10000)) << shownPicker.dump();
    const std::string smiley = shownPicker["emoji"][0].get<std::string>();
    const json grid = ok(alice, {{"method", "controlRect"}, {"name", "emojiGrid"}});
    const int cell = grid.value("width", 0) / 7;
    click(json{{"x", grid.value("x", 0)}, {"y", grid.value("y", 0)}, {"width", cell}, {"height", cell}});
    const auto workEmoji = [&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT emoji FROM documents WHERE id = ?"), QString::fromStdString(work)); };
    EXPECT_TRUE(until([&] { return workEmoji() == json(smiley); }, 30000)) << workEmoji().dump();
    EXPECT_TRUE(until([&] { return !picker().value("shown", true); }, 10000)) << "the pick closes the picker";
    s = untilScreen(alice, [&](const json& j) { return rowOf(j, work).value("emojiText", std::string()) == smiley; });
    EXPECT_EQ(rowOf(s, work).value("emojiText", std::string()), smiley) << s.dump();
    EXPECT_EQ(s.value("route", std::string()), "/all-lists");
    on = keyboardOn();
    EXPECT_TRUE(on == "AllListsPage" || on.rfind("allListsRow:", 0) == 0) << "the keyboard stays on the page: " << on;

    // Bob's list: its menu offers to leave it, and Escape closes it.
    click(rowOf(s, shared)["rect"], 3);
    EXPECT_EQ(untilMenuEntries(alice), std::vector<std::string>{"Leave shared list"});
    shot(alice, "all-lists-leave-menu");
    keys(window, "Escape");
    ASSERT_TRUE(untilNoMenu(alice));

    // Held by a finger, the tile opens the same menu as a touch menu; the lift opens no list, and
    // a tap beside the menu closes it.
    {
        // Once the drawn menu has faded out: the lift's picture is the tile as it shows.
        ASSERT_TRUE(until([&] { return !command(alice, {{"method", "controlRect"}, {"name", "drawnContextMenu"}}).value("shown", true); }, 5000));
        const std::string route = command(alice, {{"method", "shell"}})["shell"].value("route", std::string());
        const json tile = rowOf(s, shared)["rect"];
        const QPoint at(tile.value("x", 0) + tile.value("width", 0) / 2, tile.value("y", 0) + tile.value("height", 0) / 2);
        ok(alice, {{"method", "touch"}, {"steps", json::array({{{"id", 1}, {"down", {at.x(), at.y()}}}, {{"id", 1}, {"up", {at.x(), at.y()}}, {"after", 1100}}})}});
        json menus;
        ASSERT_TRUE(until([&] {
            menus = command(alice, {{"method", "screen"}}).value("menus", json::array());
            return menus.size() == 1;
        }, 20000)) << menus.dump() << inputTrace(alice);
        EXPECT_EQ(menus[0]["kind"], "touch");
        EXPECT_EQ(untilMenuEntries(alice), std::vector<std::string>{"Leave shared list"});
        shot(alice, "all-lists-touch-menu");
        // The menu's rectangle is the window's; the probe's fingers go to points of the screen.
        const json menu = menus[0]["rect"], origin = menus[0].value("origin", json::object());
        const QPoint beside(origin.value("x", 0) + menu.value("x", 0) + menu.value("width", 0) / 2, origin.value("y", 0) + menu.value("y", 0) + menu.value("height", 0) + 60);
        ok(alice, {{"method", "touch"}, {"steps", json::array({{{"id", 2}, {"down", {beside.x(), beside.y()}}}, {{"id", 2}, {"up", {beside.x(), beside.y()}}, {"after", 60}}})}});
        ASSERT_TRUE(untilNoMenu(alice));
        EXPECT_EQ(command(alice, {{"method", "shell"}})["shell"].value("route", std::string()), route) << "the lift opened no list";
        EXPECT_TRUE(until([&] { return !command(alice, {{"method", "screen"}}).value("touchInteraction", true); }, 10000));
    }

    // Work's menu: "Delete list" asks first; nothing goes before the answer; Enter deletes it.
    click(rowOf(s, work)["rect"], 3);
    ASSERT_EQ(untilMenuEntries(alice), std::vector<std::string>{"Delete list"});
    shot(alice, "all-lists-delete-menu");
    keys(window, "Down Return");
    ASSERT_TRUE(restingControl(alice, "delete_list_modal_primary_action").value("shown", false)) << "deleting asks first";
    shot(alice, "all-lists-delete-dialog");
    EXPECT_EQ(rowsOf(screen(alice)).size(), 4u) << "nothing deleted before the answer";
    keys(window, "Return");
    s = untilScreen(alice, [&](const json& j) { return rowsOf(j).size() == 3; });
    EXPECT_FALSE(rowOf(s, work).contains("id")) << s.dump();
    EXPECT_TRUE(until([&] {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM documents WHERE id = ? AND deleted_at IS NULL"),
                             QString::fromStdString(work)) == json(0);
    })) << "Work is deleted";

    // "/" on the page opens the search.
    keys(window, "slash");
    EXPECT_TRUE(until([&] { return command(alice, {{"method", "shell"}})["shell"].value("route", std::string()) == "/search"; }, 5000))
        << command(alice, {{"method", "shell"}}).dump();
}

}  // namespace
}  // namespace quillane::host::e2e
