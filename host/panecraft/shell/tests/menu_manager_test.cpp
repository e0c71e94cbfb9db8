/*
 * Covers menus from text handling up to the channel. Pure functions come first: mnemonic removal,
 * accelerator parsing and the diff that decides which native items survive an update. The channel
 * tests then use two engines on one context to show that menus are shared by handle, that an
 * update keeps native items where the diff allows it, and that a triggered item is reported to the
 * engine that created the menu.
 */
#include "host/panecraft/shell/menu_manager.h"

#include "host/panecraft/shell/tests/shell_test_support.h"

#include <gtest/gtest.h>

namespace panecraft {
namespace {

using Kind = MenuDiffStep::Kind;

MenuItem item(std::int64_t id, std::string title = "", bool separator = false) {
    MenuItem out;
    out.id = id;
    out.title = std::move(title);
    out.enabled = true;
    out.separator = separator;
    return out;
}

TEST(MenuTextTest, MnemonicsAndAcceleratorKeys) {
    // A doubled ampersand becomes one, and a lone one vanishes without touching the spaces around
    // it, so "A & B" keeps two spaces. In "a&b&c&d" the first and third go while the second stays.
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"&File", "File"}, {"Save && Exit", "Save & Exit"}, {"A & B", "A  B"}, {"a&b&c&d", "ab&cd"}, {"", ""}};
    for (const auto& [title, shown] : titles) EXPECT_EQ(remove_mnemonics(title), shown) << title;

    struct Case {
        std::string label;
        // No value means that the label names no known key, so the item gets no shortcut.
        std::optional<QKeySequence> keys;
    };
    const std::vector<Case> cases = {
        {"F5", QKeySequence(Qt::Key_F5)},
        {"Arrow Up", QKeySequence(Qt::Key_Up)},
        {"Page Down", QKeySequence(Qt::Key_PageDown)},
        {"Q", QKeySequence(Qt::Key_Q)},
        {"q", QKeySequence(Qt::Key_Q)},
        // A named key is that key, not its first letter.
        {"Escape", QKeySequence(Qt::Key_Escape)},
        {"Space", QKeySequence(Qt::Key_Space)},
        {"", std::nullopt},
        {"Frobnicate", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(accelerator_key_sequence(Accelerator{c.label, false, false, false, false}), c.keys) << c.label;
    // `meta` is Ctrl and `control` is Super.
    EXPECT_EQ(accelerator_key_sequence(Accelerator{"s", false, true, true, false}),
              QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S));
    EXPECT_EQ(accelerator_key_sequence(Accelerator{"k", true, false, false, true}),
              QKeySequence(Qt::MetaModifier | Qt::AltModifier | Qt::Key_K));
}

TEST(MenuDiffTest, MatchesByIdAndReusesItemsOfTheSameKind) {
    struct Case {
        const char* name;
        std::vector<MenuItem> before;
        std::vector<MenuItem> after;
        // Each step is a kind, an index into `before` and an index into `after`. Delete uses only
        // the first and Insert only the second; the unused one is 0.
        std::vector<MenuDiffStep> steps;
    };
    // Indices refer to the original lists, not to a partly edited one. Going from 1, 10, 11 to 10,
    // 3, 11: item 0 is deleted, old 1 matches new 0, new 1 is inserted, and old 2 matches new 2.
    // Match needs equal ids, whereas Update reuses an item under a new id and requires both to be
    // separators or both not.
    const std::vector<Case> cases = {
        {"same ids", {item(1, "a"), item(2, "b")}, {item(1, "A"), item(2, "B")}, {{Kind::Match, 0, 0}, {Kind::Match, 1, 1}}},
        {"all new ids become updates", {item(1), item(2)}, {item(3), item(4)}, {{Kind::Update, 0, 0}, {Kind::Update, 1, 1}}},
        {"a x y to x c y", {item(1), item(10), item(11)}, {item(10), item(3), item(11)},
         {{Kind::Delete, 0, 0}, {Kind::Match, 1, 0}, {Kind::Insert, 0, 1}, {Kind::Match, 2, 2}}},
        {"a separator is not reused for an item", {item(1, "", true)}, {item(2)}, {{Kind::Delete, 0, 0}, {Kind::Insert, 0, 0}}},
        {"from empty", {}, {item(1), item(2)}, {{Kind::Insert, 0, 0}, {Kind::Insert, 0, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(diff_menu_items(c.before, c.after), c.steps) << c.name;
}

// Two engines share one context, so a handle made by one can be used by the other.
class MenuChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell_.make_context();
        std::tie(first_, first_ui_) = shell_.launch_engine();
        std::tie(second_, second_ui_) = shell_.launch_engine();
    }
    testing::CallOutcome call(kit::EngineInstance* ui, const std::string& method, Value arguments) {
        return testing::call_from_ui(ui->uiMessenger(), kMenuManagerChannel, method, std::move(arguments));
    }
    Value create(kit::EngineInstance* ui, std::optional<MenuHandle> handle, std::vector<MenuItem> items) {
        auto outcome = call(ui, "Menu.createOrUpdate", to_value(MenuCreateRequest{handle, Menu{std::nullopt, std::move(items)}}));
        // A refused call turns into a text value, which fails the comparison with a handle instead
        // of reading an empty optional.
        return outcome.value.value_or(Value("failed"));
    }
    // Requires a handle that exists, as the lookup result is dereferenced unchecked. The returned
    // pointer shares ownership and can outlive the manager's own entry.
    std::shared_ptr<PlatformMenu> menu(std::int64_t handle) {
        return *(*shell_.context)->menu_manager->handler()->borrow()->get_platform_menu(MenuHandle{handle});
    }

    testing::ShellFixture shell_;
    EngineHandle first_ = 0;
    EngineHandle second_ = 0;
    kit::EngineInstance* first_ui_ = nullptr;
    kit::EngineInstance* second_ui_ = nullptr;
};

TEST_F(MenuChannelTest, HandlesUpdatesInPlaceAndActionsReachTheCreatingEngine) {
    EXPECT_EQ(create(first_ui_, std::nullopt, {item(5, "&Open")}), Value(1));
    // A handle chosen by the caller is accepted even if unknown, and it does not move the counter:
    // the next automatic handle is 2, not 8.
    EXPECT_EQ(create(first_ui_, MenuHandle{7}, {}), Value(7));
    EXPECT_EQ(create(first_ui_, std::nullopt, {}), Value(2));

    // Kept as a raw pointer to compare identity later: an update that rebuilt the item would yield
    // another address.
    QAction* open = menu(1)->item(5);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open");
    // Replacing id 5 by id 6 at the same place keeps the native item with the new title.
    MenuItem save = item(6, "Save && Exit");
    save.accelerator = Accelerator{"Escape", false, false, true, false};
    save.check_status = CheckStatus::RadioOn;
    // Sent by the second engine on purpose, for a menu the first one created. Item 5 is updated to
    // 6 and the separator is inserted after it.
    EXPECT_EQ(create(second_ui_, MenuHandle{1}, {save, item(8, "", true)}), Value(1));
    EXPECT_EQ(menu(1)->item(6), open);
    EXPECT_EQ(menu(1)->item(5), nullptr);
    EXPECT_EQ(open->text(), "Save && Exit");  // Qt's form of a literal "&"
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_Escape));
    EXPECT_TRUE(open->isChecked());
    EXPECT_EQ(menu(1)->menu()->actions().size(), 2);

    // Actions go to the engine that created the menu, not the one that updated it.
    std::vector<Value> first_heard;
    std::vector<Value> second_heard;
    // Both engines listen, so an action sent to the wrong one would be noticed and not just lost.
    for (auto [ui, heard] : {std::pair{first_ui_, &first_heard}, std::pair{second_ui_, &second_heard}}) {
        kit::MethodChannel(ui->uiMessenger(), kMenuManagerChannel).setMethodCallHandler([heard = heard](MethodCall c) -> QCoro::Task<Value> {
            // Method and arguments go into one single-entry map, so one comparison checks both.
            heard->push_back(Value(ValueMap{{Value(c.method), c.arguments}}));
            co_return Value();
        });
    }
    open->trigger();
    ASSERT_TRUE(testing::pump_until([&] { return !first_heard.empty(); }));
    // The reused native item reports its new id, 6, not the 5 it was created with.
    EXPECT_EQ(first_heard[0], Value(ValueMap{{Value("Menu.onAction"), to_value(MenuAction{MenuHandle{1}, 6})}}));
    EXPECT_TRUE(second_heard.empty());

    // setAppMenu: unknown handle refused; destroyed menus stop reporting.
    EXPECT_EQ(call(first_ui_, "Menu.setAppMenu", to_value(SetMenuRequest{MenuHandle{99}})).error_code, "InvalidMenuHandle");
    EXPECT_TRUE(call(first_ui_, "Menu.setAppMenu", to_value(SetMenuRequest{MenuHandle{1}})).value.has_value());
    // Holding the menu keeps its native items alive after the destroy calls, so that one can still
    // be triggered.
    auto kept = menu(1);
    EXPECT_TRUE(call(first_ui_, "Menu.destroy", to_value(MenuDestroyRequest{MenuHandle{1}})).value.has_value());
    // Destroying the same handle again succeeds too, so the call can be repeated.
    EXPECT_TRUE(call(first_ui_, "Menu.destroy", to_value(MenuDestroyRequest{MenuHandle{1}})).value.has_value());
    kept->item(6)->trigger();
    // Gives a stray message time to arrive; without this wait the unchanged count would prove
    // nothing.
    testing::pump_until([] { return false; }, 50);
    EXPECT_EQ(first_heard.size(), 1u);
    EXPECT_TRUE(call(first_ui_, "Menu.popup", Value()).not_implemented);
    EXPECT_TRUE(call(first_ui_, "Menu.createOrUpdate", Value(1)).error_code.has_value());
}

}  // namespace
}  // namespace panecraft
