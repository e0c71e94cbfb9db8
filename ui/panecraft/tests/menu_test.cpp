/*
 * Exercises accelerators, role titles and the reuse of ids and native menus across rebuilds, with
 * the shell's side played in the same process. The menu tests share one pattern: a builder lambda
 * reads local variables, the menu is materialized, a variable changes or an action is chosen, and
 * the ids and recorded calls are compared. MenuShell has to be constructed before the menu,
 * because Menu::create needs its engine and the menu's state keeps a reference to a manager.
 */
#include "ui/panecraft/menu.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace panecraft::client {
namespace {

// Lets a plain synchronous test wait for a coroutine. With T = void the return statement is still
// valid, so update() and unmaterialize() go through here too.
template <class T>
T run(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task));
}

// The shell's menu manager, played: handles from 100, calls recorded.
class MenuShell {
public:
    MenuShell() {
        engine.launch();
        kit::MethodChannel(engine.binaryMessenger(), kMenuManagerChannel).setMethodCallHandler([this](MethodCall call) -> QCoro::Task<Value> {
            calls.push_back(call);
            // The hook runs after the call is recorded but before any reply is made, so a test can
            // inspect the client at the moment a call arrives.
            if (onCall) onCall(call);
            if (call.method != "Menu.createOrUpdate") co_return Value();
            const Value* handle = call.arguments.as_map()->find_key("handle");
            // An integer handle means an update in place and is echoed back. Otherwise a new
            // native menu is numbered: next starts at 99 and is incremented first, giving 100,
            // then 101. The client has to send the key even for a new menu, since the pointer is
            // dereferenced here.
            if (handle->as_i64()) co_return *handle;
            co_return Value(++next);
        });
    }
    std::vector<MethodCall> callsOf(const char* method) const {
        std::vector<MethodCall> out;
        for (const auto& c : calls)
            if (c.method == method) out.push_back(c);
        return out;
    }
    void choose(std::int64_t handle, std::int64_t id) {
        run(kit::MethodChannel(engine.binaryMessenger(), kMenuManagerChannel).invokeMethod("Menu.onAction", ValueMap{{"handle", handle}, {"id", id}}));
    }

    kit::EngineInstance engine;
    std::vector<MethodCall> calls;
    std::function<void(const MethodCall&)> onCall;
    std::int64_t next = 99;
};

std::vector<std::int64_t> ids(const MenuState& state) {
    std::vector<std::int64_t> out;
    for (const auto& e : state.elements()) out.push_back(e.id);
    return out;
}

TEST(MenuTest, AcceleratorsAndRoleTitles) {
    const Accelerator w = cmdOrCtrl + "W";
    EXPECT_EQ(w.key, std::optional<QString>("w"));
    EXPECT_TRUE(w.meta && w.shift && !w.alt && !w.control);
    const Accelerator five = cmdOrCtrl + 5;
    EXPECT_EQ(five.key, std::optional<QString>("5"));
    EXPECT_FALSE(five.shift);
    EXPECT_THROW(cmdOrCtrl + QString(), kit::ArgumentError);
    // A number counts by its decimal text's first character.
    for (const auto& [number, key] : std::vector<std::pair<int, QString>>{{12, "1"}, {0, "0"}, {-3, "-"}}) {
        const Accelerator a = cmdOrCtrl + number;
        EXPECT_EQ(a.key, std::optional<QString>(key)) << number;
        EXPECT_TRUE(a.meta && !a.shift && !a.alt && !a.control) << number;
    }
    EXPECT_EQ(MenuItem::withRole(MenuItemRole::zoomWindow).title, QStringLiteral("Zoom"));
    EXPECT_EQ(MenuItem::withRole(MenuItemRole::hideOtherApplications).title, QStringLiteral("Hide Others"));
}

TEST(MenuTest, RebuildsKeepIdsOfUnchangedItemsAndSubmenusKeepTheirNativeMenu) {
    MenuShell shell;
    QString title = QStringLiteral("Close");
    int rebuilt = 0;
    auto menu = Menu::create(shell.engine, [&] {
        ++rebuilt;
        return std::vector<MenuItem>{
            MenuItem::item(title, [] {}, cmdOrCtrl + "w"), MenuItem::separatorItem(), MenuItem::item("Open", [] {}),
            MenuItem::separatorItem(),
            MenuItem::children(shell.engine, "Recent", {MenuItem::item("a.txt", [] {})}),
        };
    });
    const std::int64_t handle = run(menu->state().materialize());
    // The submenu takes handle 100 and the outer menu 101, which is why next must still be 101
    // after the rebuild below.
    EXPECT_EQ(shell.callsOf("Menu.createOrUpdate").size(), 2u) << "the submenu first, then the menu";
    const auto before = ids(menu->state());

    // The builder makes a new "Recent" menu and new lambdas on this run too. Items still match
    // because equality looks at the presence of a submenu or action, not its identity.
    run(menu->update());
    EXPECT_EQ(ids(menu->state()), before) << "an identical rebuild keeps every id";
    EXPECT_TRUE(shell.callsOf("Menu.destroy").empty()) << "the rebuilt submenu took over its native menu";
    EXPECT_EQ(shell.next, 101) << "no new native menu";
    EXPECT_EQ(menu->state().handle(), std::optional<std::int64_t>(handle));
    EXPECT_EQ(shell.callsOf("Menu.createOrUpdate").size(), 2u) << "nothing changed, so nothing is sent";

    title = QStringLiteral("Close Window");
    // The new title makes the first item unequal to its predecessor, so it alone gets a new id;
    // the other four keep theirs, and the update goes out under the existing handle.
    run(menu->update());
    const auto sent = shell.callsOf("Menu.createOrUpdate");
    ASSERT_EQ(sent.size(), 3u) << "only the changed menu is sent again, not its unchanged submenu";
    EXPECT_EQ(*sent[2].arguments.as_map()->find_key("handle"), Value(handle));
    const auto after = ids(menu->state());
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(std::vector<std::int64_t>(after.begin() + 1, after.end()), std::vector<std::int64_t>(before.begin() + 1, before.end()));
}

TEST(MenuTest, ARemovedItemChosenBeforeTheUpdateArrivesStillRuns) {
    MenuShell shell;
    bool withArchive = true;
    int archived = 0;
    auto menu = Menu::create(shell.engine, [&] {
        std::vector<MenuItem> items{MenuItem::item("Open", [] {})};
        if (withArchive) items.push_back(MenuItem::item("Archive", [&] { ++archived; }));
        return items;
    });
    const std::int64_t handle = run(menu->state().materialize());
    // The id must be read before the update, which drops the item from elements(). Choosing it
    // afterwards stands for a click the shell sent before it learned of the removal.
    const std::int64_t archiveId = menu->state().elements()[1].id;
    withArchive = false;
    run(menu->update());
    shell.choose(handle, archiveId);
    EXPECT_EQ(archived, 1);
    // An unknown id under a known handle, and a known id under an unknown handle, must both be
    // ignored, so the count stays at 1.
    shell.choose(handle, 424242);
    shell.choose(4242, archiveId);
    EXPECT_EQ(archived, 1);
}

TEST(MenuTest, SeparatorsAndEqualItemsAreMatchedInOrder) {
    MenuShell shell;
    int separators = 2;
    auto menu = Menu::create(shell.engine, [&] {
        std::vector<MenuItem> items{MenuItem::item("Same", [] {}), MenuItem::item("Same", [] {})};
        for (int i = 0; i < separators; ++i) items.push_back(MenuItem::separatorItem());
        return items;
    });
    run(menu->state().materialize());
    const auto before = ids(menu->state());
    separators = 3;
    // With previous ids a, b for the equal items and c, d for the separators, the rebuild must
    // give b, new, c, d, new. Equal items and separators thus follow different matching rules.
    run(menu->update());
    const auto after = ids(menu->state());
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0], before[1]) << "the first new equal item keeps the last previous one's id";
    EXPECT_NE(after[1], before[0]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_NE(after[4], before[2]);
    EXPECT_NE(after[4], before[3]);
}

TEST(MenuTest, ActionsReachSubmenuItemsAndUnmaterialisingDestroysTheMenus) {
    MenuShell shell;
    int opened = 0;
    auto menu = Menu::create(shell.engine, [&] {
        return std::vector<MenuItem>{MenuItem::children(shell.engine, "File", {MenuItem::item("Open", [&] { ++opened; }, cmdOrCtrl + "o")})};
    });
    const std::int64_t handle = run(menu->state().materialize());
    const auto& file = *menu->state().elements()[0].item.submenu;
    // The handle is the outer menu's while the id belongs to an item of "File", so the lookup has
    // to descend into submenus. The cast is needed because state() is not const.
    shell.choose(handle, const_cast<Menu&>(file).state().elements()[0].id);
    EXPECT_EQ(opened, 1);
    const auto sent = shell.callsOf("Menu.createOrUpdate");
    // The first call sent is the submenu's, so this is "Open" and not "File". Its lower-case "o"
    // leaves shift false, yet the label is the capital "O".
    const Value& item = (*sent[0].arguments.as_map()->find_key("menu")->as_map()->find_key("items")->as_list())[0];
    EXPECT_EQ(*item.as_map()->find_key("accelerator"),
              Value(ValueMap{{"label", "O"}, {"alt", false}, {"shift", false}, {"meta", true}, {"control", false}}));
    EXPECT_EQ(*item.as_map()->find_key("enabled"), Value(true));
    run(menu->state().unmaterialize());
    EXPECT_EQ(shell.callsOf("Menu.destroy").size(), 2u);
    EXPECT_FALSE(menu->state().handle());
}

TEST(MenuTest, ASubmenuARebuildDropsLivesUntilItsNativeMenuIsDestroyed) {
    MenuShell shell;
    bool withRecent = true;
    auto menu = Menu::create(shell.engine, [&] {
        std::vector<MenuItem> items{MenuItem::item("Open", [] {})};
        if (withRecent) items.push_back(MenuItem::children(shell.engine, "Recent", {MenuItem::item("a.txt", [] {})}));
        return items;
    });
    run(menu->state().materialize());
    // The rebuilt menu's old elements were its dropped submenu's only owner.
    std::weak_ptr<Menu> recent = menu->state().elements()[1].item.submenu;
    // lock() creates a temporary owner that is gone when the statement ends. Holding it in a
    // variable would keep the submenu alive and defeat both lifetime checks below.
    const std::optional<std::int64_t> recentHandle = recent.lock()->state().handle();
    ASSERT_TRUE(recentHandle);
    // Stays empty until the submenu's own destroy call arrives, so a call that never came is told
    // apart from one that came after the submenu was freed.
    std::optional<bool> aliveAtDestroy;
    shell.onCall = [&](const MethodCall& call) {
        if (call.method == "Menu.destroy" && *call.arguments.as_map()->find_key("handle") == Value(*recentHandle))
            aliveAtDestroy = !recent.expired();
    };

    withRecent = false;
    run(menu->update());
    ASSERT_TRUE(aliveAtDestroy) << "the dropped submenu's native menu was not destroyed";
    EXPECT_TRUE(*aliveAtDestroy) << "the dropped submenu was freed before its native menu was destroyed";
    EXPECT_TRUE(recent.expired()) << "the update keeps the dropped submenu no longer than it needs it";
    EXPECT_EQ(menu->state().elements().size(), 1u);
}

}  // namespace
}  // namespace panecraft::client
