/*
 * Drives the status-item channel from UI programs and checks both the answers and the tray items
 * behind them. A call crosses the engine's messenger to the handler, which changes platform items;
 * a tray activation travels the other way, to the program that created the item. Two programs
 * share one context, so their handles come from one sequence while each keeps its own items.
 * Answers and events move only while the event loop is pumped, so every wait is a bounded pump.
 * The activation mapping is tested apart, with no engine.
 */
#include "host/panecraft/shell/status_item_manager.h"

#include "host/panecraft/shell/menu_manager.h"
#include "host/panecraft/shell/platform/linux/platform_utils.h"
#include "host/panecraft/shell/screen_manager.h"
#include "host/panecraft/shell/tests/shell_test_support.h"

#include "kit/engine/method_channel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace panecraft {
namespace {

using testing::map;

// Four bytes a pixel in the order red, green, blue, alpha, with no padding between rows: size 16
// gives rows of 64 bytes and 1024 bytes in all. Fully opaque, so a pixel read back from the icon
// can be compared exactly.
ImageData solid(int size, std::uint8_t red) {
    ImageData image{size, size, size * 4, {}};
    for (int i = 0; i < size * size; ++i) image.data.insert(image.data.end(), {red, 0x20, 0x30, 0xFF});
    return image;
}

TEST(StatusItemActivationTest, ClicksBecomePressAndReleaseAndCtrlClicksNothing) {
    using A = StatusItemActionType;
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        Qt::KeyboardModifiers modifiers;
        std::vector<A> actions;
    };
    // A double click gives the same single pair as one click. Ctrl silences an activation even
    // when joined by Alt, while Shift changes nothing.
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, Qt::NoModifier, {A::LeftMouseDown, A::LeftMouseUp}},
        {QSystemTrayIcon::DoubleClick, Qt::ShiftModifier, {A::LeftMouseDown, A::LeftMouseUp}},
        {QSystemTrayIcon::Context, Qt::NoModifier, {A::RightMouseDown, A::RightMouseUp}},
        {QSystemTrayIcon::Trigger, Qt::ControlModifier, {}},
        {QSystemTrayIcon::Context, Qt::ControlModifier | Qt::AltModifier, {}},
        {QSystemTrayIcon::MiddleClick, Qt::NoModifier, {}},
        {QSystemTrayIcon::Unknown, Qt::NoModifier, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(actions_for_activation(c.reason, c.modifiers), c.actions) << int(c.reason);
    // The position is relative to the item's top left corner: 1210 - 1200 = 10 and 20 - 4 = 16. A
    // null rectangle gives the origin instead of the raw screen point.
    EXPECT_EQ(position_in_item(QRect(1200, 4, 22, 22), QPoint(1210, 20)), (Point{10, 16}));
    EXPECT_EQ(position_in_item(QRect(), QPoint(1210, 20)), (Point{0, 0}));
}

// A UI program that hears the status-item events sent to it.
struct StatusItemProgram {
    // Not owned. SetUp fills it in before a test makes its first call.
    kit::EngineInstance* ui;
    std::vector<MethodCall> events;
};

class StatusItemChannelTest : public ::testing::Test {
protected:
    // The context has to exist before an engine is launched in it. The channel object is a
    // temporary, so the tests rely on the handler staying with the messenger after it is gone.
    void SetUp() override {
        shell_.make_context();
        for (auto* program : {&first_, &second_}) {
            program->ui = shell_.launch_engine().second;
            kit::MethodChannel(program->ui->uiMessenger(), kStatusItemManagerChannel)
                .setMethodCallHandler([program](MethodCall c) -> QCoro::Task<Value> {
                    program->events.push_back(c);
                    co_return Value();
                });
        }
    }
    // Pumps until the answer is in. If the bound runs out first, the outcome has neither value nor
    // error, so a comparison with an expected value fails rather than hangs.
    testing::CallOutcome call(const StatusItemProgram& program, const std::string& method, Value arguments = {}) {
        return testing::call_from_ui(program.ui->uiMessenger(), kStatusItemManagerChannel, method, std::move(arguments));
    }
    // Null for a handle that is unknown or already removed. The borrow ends with this expression,
    // before the caller can start another call.
    std::shared_ptr<PlatformStatusItem> item(std::int64_t handle) const {
        return (*shell_.context)->status_item_manager->handler()->borrow()->item(StatusItemHandle{handle});
    }
    // Counts the items of both programs, since they share the context's one platform object.
    std::size_t platform_items() const {
        return (*shell_.context)->status_item_manager->handler()->borrow()->platform().items().size();
    }

    testing::ShellFixture shell_;
    StatusItemProgram first_;
    StatusItemProgram second_;
};

// Items 1 and 2 belong to the first program and item 3 to the second; the rest of the test depends
// on that split.
TEST_F(StatusItemChannelTest, HandlesGrowInitClearsOnlyTheCallersItemsAndClicksReachTheCreator) {
    EXPECT_EQ(call(first_, "StatusItem.create", map({})).value, Value(1));
    EXPECT_EQ(call(first_, "StatusItem.create", map({{"anything", Value(3)}})).value, Value(2));
    EXPECT_EQ(call(second_, "StatusItem.create", Value(Value::List{Value(1), Value(2)})).value, Value(3));
    // Creation takes an empty map, unknown keys or even a list, but not Null. The refusal must
    // leave no item behind, hence three items after four calls.
    const auto refused = call(second_, "StatusItem.create", Value());
    EXPECT_FALSE(refused.value.has_value());
    ASSERT_TRUE(refused.error_code.has_value());
    EXPECT_EQ(refused.error_code->rfind("Value(", 0), 0u) << *refused.error_code;
    EXPECT_EQ(platform_items(), 3u);

    EXPECT_EQ(call(first_, "StatusItem.init").value, Value());
    EXPECT_EQ(item(1), nullptr);
    EXPECT_EQ(item(2), nullptr);
    ASSERT_NE(item(3), nullptr);
    EXPECT_EQ(platform_items(), 1u);
    // Handles are not given out again.
    EXPECT_EQ(call(first_, "StatusItem.create", map({})).value, Value(4));

    // The tray's click on item 3 (made by the second program) reaches the second program only.
    emit item(3)->tray_icon()->activated(QSystemTrayIcon::Context);
    // One activation becomes two events, so the wait is for both. Their point is the origin
    // because the item has no rectangle without a tray.
    ASSERT_TRUE(testing::pump_until([&] { return second_.events.size() == 2; }));
    EXPECT_EQ(second_.events[0].method, "StatusItem.onAction");
    EXPECT_EQ(second_.events[0].arguments,
              to_value(StatusItemAction{StatusItemHandle{3}, StatusItemActionType::RightMouseDown, Point{0, 0}}));
    EXPECT_EQ(second_.events[1].arguments,
              to_value(StatusItemAction{StatusItemHandle{3}, StatusItemActionType::RightMouseUp, Point{0, 0}}));
    // Called directly because the tray's signal carries only the reason and could not bring the
    // Ctrl modifier along.
    item(3)->on_activated(QSystemTrayIcon::Trigger, Qt::ControlModifier, QPoint());
    // The condition never holds, so this runs exactly 20 passes, giving an unwanted event the
    // chance to arrive before the counts are checked.
    testing::pump_until([] { return false; }, 20);
    EXPECT_EQ(second_.events.size(), 2u) << "a Ctrl-click is the system's";
    EXPECT_TRUE(first_.events.empty());

    // Unknown handles: refused, but for destroy.
    const std::pair<const char*, Value> uses[] = {
        {"StatusItem.setImage", to_value(StatusItemSetImageRequest{StatusItemHandle{1}, {solid(16, 1)}})},
        {"StatusItem.setHint", to_value(StatusItemSetHintRequest{StatusItemHandle{1}, "hint"})},
        {"StatusItem.setHighlighted", to_value(StatusItemSetHighlightedRequest{StatusItemHandle{1}, true})},
        {"StatusItem.getGeometry", to_value(StatusItemGetGeometryRequest{StatusItemHandle{1}})},
        {"StatusItem.getScreenId", to_value(StatusItemGetScreenIdRequest{StatusItemHandle{1}})},
    };
    // Handle 1 did exist until init removed it, and the arguments are otherwise well formed, so
    // the handle is the only ground for refusal.
    for (const auto& [method, arguments] : uses) EXPECT_EQ(call(first_, method, arguments).error_code, "InvalidStatusItemHandle") << method;
    EXPECT_EQ(call(first_, "StatusItem.destroy", to_value(StatusItemDestroyRequest{StatusItemHandle{99}})).value, Value());
    EXPECT_EQ(call(second_, "StatusItem.destroy", to_value(StatusItemDestroyRequest{StatusItemHandle{3}})).value, Value());
    EXPECT_EQ(item(3), nullptr);
    EXPECT_TRUE(call(first_, "StatusItem.blink").not_implemented);
}

// Follows one item through its whole display state. The test keeps its own shared pointer, so each
// channel call can be checked on the same object.
TEST_F(StatusItemChannelTest, ImageHintHighlightAndPlace) {
    ASSERT_EQ(call(first_, "StatusItem.create", map({})).value, Value(1));
    auto tray_item = item(1);
    EXPECT_FALSE(tray_item->tray_icon()->isVisible()) << "nothing to show before an image";

    const StatusItemHandle handle{1};
    // Both images go into one icon as two sizes of the same picture, not as two icons.
    EXPECT_EQ(call(first_, "StatusItem.setImage", to_value(StatusItemSetImageRequest{handle, {solid(16, 0x80), solid(32, 0x80)}})).value,
              Value());
    EXPECT_EQ(tray_item->image().availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    EXPECT_TRUE(tray_item->image().isMask());
    EXPECT_TRUE(tray_item->tray_icon()->isVisible());
    // Asked for at 16 by 16, one of the sizes given. It also serves as the reference picture for
    // the highlight checks below.
    const QImage shown = tray_item->tray_icon()->icon().pixmap(QSize(16, 16)).toImage();
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(0x80, 0x20, 0x30, 0xFF));

    // An image whose bytes do not cover its rows is refused and the icon stays.
    ImageData short_buffer = solid(16, 0x10);
    // 16 rows of 64 bytes need 1024 bytes; this leaves 1023, one short.
    short_buffer.data.resize(16 * 64 - 1);
    const auto refused = call(first_, "StatusItem.setImage", to_value(StatusItemSetImageRequest{handle, {short_buffer}}));
    EXPECT_EQ(refused.error_code, Error::value(ValueError::message(kInvalidImageData)).debug());
    EXPECT_EQ(tray_item->image().availableSizes().size(), 2u);

    // The escaped bytes are one dash in UTF-8; read byte by byte they would show as three
    // characters.
    EXPECT_EQ(call(first_, "StatusItem.setHint", to_value(StatusItemSetHintRequest{handle, "Quillane \xe2\x80\x93 3 due"})).value, Value());
    EXPECT_EQ(tray_item->tray_icon()->toolTip(), QString::fromUtf8("Quillane \xe2\x80\x93 3 due"));

    EXPECT_EQ(call(first_, "StatusItem.setHighlighted", to_value(StatusItemSetHighlightedRequest{handle, true})).value, Value());
    EXPECT_TRUE(tray_item->highlighted());
    EXPECT_NE(tray_item->tray_icon()->icon().pixmap(QSize(16, 16)).toImage(), shown) << "drawn selected";
    // The picture must come back pixel for pixel, so highlighting may not alter the stored image.
    call(first_, "StatusItem.setHighlighted", to_value(StatusItemSetHighlightedRequest{handle, false}));
    EXPECT_EQ(tray_item->tray_icon()->icon().pixmap(QSize(16, 16)).toImage(), shown);

    // No tray here: the item has no place, and its screen is the primary one.
    EXPECT_EQ(call(first_, "StatusItem.getGeometry", to_value(StatusItemGetGeometryRequest{handle})).value, to_value(Rect{0, 0, 0, 0}));
    // Checked to be nonzero first, so that the next comparison cannot succeed on two zero ids.
    const std::int64_t primary = PlatformScreenManager::get_screen_id(QGuiApplication::primaryScreen());
    EXPECT_NE(primary, 0);
    EXPECT_EQ(call(first_, "StatusItem.getScreenId", to_value(StatusItemGetScreenIdRequest{handle})).value, Value(primary));

    // An empty image list takes the item out of the tray.
    EXPECT_EQ(call(first_, "StatusItem.setImage", to_value(StatusItemSetImageRequest{handle, {}})).value, Value());
    EXPECT_FALSE(tray_item->tray_icon()->isVisible());
}

TEST_F(StatusItemChannelTest, AMenuDropsDownAndIsAnsweredOnlyOnceItHasClosed) {
    ASSERT_EQ(call(first_, "StatusItem.create", map({})).value, Value(1));
    MenuItem open;
    open.id = 4;
    open.title = "Open Quillane";
    open.enabled = true;
    // No handle in the menu means a new one is made. Menus count separately from status items, so
    // this is menu 1 beside item 1.
    const auto created = testing::call_from_ui(first_.ui->uiMessenger(), kMenuManagerChannel, "Menu.createOrUpdate",
                                               to_value(MenuCreateRequest{std::nullopt, Menu{std::nullopt, {open}}}));
    ASSERT_EQ(created.value, Value(1));
    const MenuHandle menu{1};

    // The checks in their order: the menu, then the item.
    const auto show = [&](std::int64_t item, std::int64_t menu_handle) {
        // Waits for the answer, so it suits only calls that are refused; an accepted one stays
        // unanswered while the menu is open.
        return call(first_, "StatusItem.showMenu",
                    to_value(StatusItemShowMenuRequest{StatusItemHandle{item}, MenuHandle{menu_handle}, Point{5, 5}}));
    };
    EXPECT_EQ(show(1, 9).error_code, "InvalidMenuHandle");
    // Both handles are unknown here, and the menu's error winning is what proves the order.
    EXPECT_EQ(show(9, 9).error_code, "InvalidMenuHandle");
    EXPECT_EQ(show(9, 1).error_code, "InvalidStatusItemHandle");

    QMenu* qmenu = (*(*shell_.context)->menu_manager->handler()->borrow()->get_platform_menu(menu))->menu();
    // Started without waiting, because the answer is held back until the menu closes and the test
    // itself has to close it.
    auto answer = testing::start_call_from_ui(first_.ui->uiMessenger(), kStatusItemManagerChannel, "StatusItem.showMenu",
                                              to_value(StatusItemShowMenuRequest{StatusItemHandle{1}, menu, Point{0, 0}}));
    ASSERT_TRUE(testing::pump_until([&] { return qmenu->isVisible(); }));
    // Twenty more passes with the menu open, so that an early answer would show up.
    testing::pump_until([] { return false; }, 20);
    EXPECT_FALSE(answer->done) << "answered while the menu is open";
    qmenu->hide();
    ASSERT_TRUE(testing::pump_until([&] { return answer->done; }));
    EXPECT_EQ(answer->value, Value());
}

}  // namespace
}  // namespace panecraft
