// The shell on a real X server: windows, their geometry and a screenshot; a pop-up menu chosen
// with the mouse and a hot key pressed on the keyboard; the user time of a window shown for a
// hot key.
#include "host/panecraft/shell/tests/x11_session_support.h"
#include "tests/support/x11_map_requests.h"

#include <QAbstractNativeEventFilter>

namespace panecraft {
namespace {

using namespace x11_session;

TEST_F(X11SessionTest, MainAndNoTitleWindowsGeometryEventsAndAScreenshotOfTheButtons) {
    auto main_window_opened = open_main_window();
    const WindowHandle main_window = main_window_opened.first;
    Program* const main_program = main_window_opened.second;
    const Value created = main_program->call(main_window.value, "WindowManager.createWindow",
                                             map({{"parent", Value(main_window.value)}, {"initData", Value("child")}}));
    ASSERT_TRUE(entry(created, "result")) << created.debug();
    ASSERT_TRUE(wait_until([&] { return programs_.size() == 2; }));
    Program* child_program = programs_[1].get();
    const std::int64_t child = *entry(*entry(created, "result"), "windowHandle")->as_i64();
    child_program->call(child, "WindowManager.initWindow");

    WindowStyle style;
    style.frame = WindowFrame::NoTitle;
    style.can_close = style.can_minimize = style.can_resize = true;
    EXPECT_EQ(child_program->call(child, "Window.setStyle", to_value(style)), map({{"result", Value()}}));
    WindowGeometryRequest request;
    request.geometry.content_origin = Point{200, 150};
    request.geometry.content_size = Size{320, 240};
    request.preference = GeometryPreference::PreferContent;
    child_program->call(child, "Window.setGeometry", to_value(request));
    child_program->call(child, "Window.show");
    child_program->call(child, "Window.readyToShow");
    main_program->call(main_window.value, "Window.readyToShow");
    main_program->call(main_window.value, "Window.show");

    QWidget* widget = (*context_)->window_manager.borrow()->get_platform_window(WindowHandle{child});
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(wait_until([&] { return widget->isVisible() && widget->geometry() == QRect(200, 150, 320, 240); }))
        << widget->geometry().x() << "," << widget->geometry().y();
    // Every initialized window hears the child's geometry.
    ASSERT_TRUE(wait_until([&] { return main_program->heard("event:Window.geometryChanged"); }));
    const auto geometry = from_value<WindowGeometry>(*entry(child_program->call(child, "Window.getGeometry"), "result"));
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->content_origin, (Point{200, 150}));
    EXPECT_EQ(geometry->content_size, (Size{320, 240}));
    EXPECT_EQ(geometry->frame_origin, geometry->content_origin) << "a noTitle window has no frame";

    // The engine's view draws red; the buttons sit at (6, 6) above it.
    auto* view = widget->findChild<QWidget*>("engineView");
    ASSERT_NE(view, nullptr);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::red);
    view->setPalette(palette);
    view->update();
    QImage shot;
    const auto red = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; };
    ASSERT_TRUE(wait_until([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return red(shot.pixel(200 + 160, 150 + 200));
    }));
    EXPECT_TRUE(red(shot.pixel(200, 150 + 120))) << "left edge of the content";
    EXPECT_TRUE(red(shot.pixel(200 + 319, 150 + 239))) << "bottom-right corner";
    EXPECT_FALSE(red(shot.pixel(199, 150 + 120))) << "left of the window";
    EXPECT_FALSE(red(shot.pixel(200 + 320, 150 + 120))) << "right of the window";
    EXPECT_FALSE(red(shot.pixel(200 + 160, 149))) << "above the window";
    // The three buttons: 16-pixel squares at x 6, 26 and 46 of the content, y 6.
    for (int x : {6, 26, 46}) {
        bool covered = false;
        for (int dx = 2; dx < 14 && !covered; ++dx)
            for (int dy = 2; dy < 14 && !covered; ++dy) covered = !red(shot.pixel(200 + x + dx, 150 + 6 + dy));
        EXPECT_TRUE(covered) << "no button at x " << x;
    }
    EXPECT_TRUE(red(shot.pixel(200 + 70, 150 + 14))) << "nothing right of the buttons";
}

TEST_F(X11SessionTest, APopUpMenuChosenWithTheMouseAndAHotKeyPressedOnTheKeyboard) {
    auto window_opened = open_main_window();
    const WindowHandle window = window_opened.first;
    Program* const program = window_opened.second;
    WindowGeometryRequest request;
    request.geometry.content_origin = Point{100, 100};
    request.geometry.content_size = Size{400, 300};
    request.preference = GeometryPreference::PreferContent;
    program->call(window.value, "Window.setGeometry", to_value(request));
    program->call(window.value, "Window.readyToShow");
    program->call(window.value, "Window.show");
    QWidget* widget = (*context_)->window_manager.borrow()->get_platform_window(window);
    ASSERT_TRUE(wait_until([&] { return widget->isVisible(); }));

    MenuItem first;
    first.id = 11;
    first.title = "&Rename";
    first.enabled = true;
    MenuItem second = first;
    second.id = 12;
    second.title = "Delete";
    const auto menu = program->invoke(kMenuManagerChannel, "Menu.createOrUpdate",
                                      to_value(MenuCreateRequest{std::nullopt, Menu{std::nullopt, {first, second}}}));
    ASSERT_TRUE(menu.value && menu.value->as_i64());
    const MenuHandle handle{*menu.value->as_i64()};
    auto answer = program->send(window.value, "Window.showPopupMenu", to_value(PopupMenuRequest{handle, Point{30, 40}}));
    QMenu* qmenu = (*(*context_)->menu_manager->handler()->borrow()->get_platform_menu(handle))->menu();
    ASSERT_TRUE(wait_until([&] { return qmenu->isVisible(); }));
    EXPECT_FALSE(answer->has_value());
    const QRect item = qmenu->actionGeometry(qmenu->actions()[1]);
    const QPoint at = qmenu->mapToGlobal(item.center());
    EXPECT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
    wait_until([&] { return qmenu->activeAction() == qmenu->actions()[1]; }, 3000);
    EXPECT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(wait_until([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, map({{"result", map({{"itemSelected", Value(true)}})}}));
    ASSERT_TRUE(wait_until([&] { return !program->menu_events.empty(); }));
    EXPECT_EQ(program->menu_events.back().method, "Menu.onAction");
    EXPECT_EQ(program->menu_events.back().arguments, to_value(MenuAction{handle, 12}));

    // A hot key: Ctrl+Shift+A (`meta` is Ctrl) pressed anywhere reaches the engine once.
    const Value hot_key = to_value(HotKeyCreateRequest{Accelerator{"a", false, true, true, false}, 0x00});
    const auto created = program->invoke(kHotKeyManagerChannel, "HotKey.create", hot_key);
    ASSERT_TRUE(created.value) << created.error.value_or("");
    EXPECT_EQ(*created.value, Value(1));
    EXPECT_TRUE(xdotool({"key", "ctrl+shift+a"}));
    ASSERT_TRUE(wait_until([&] { return !program->hot_key_events.empty(); }));
    EXPECT_EQ(program->hot_key_events[0].method, "HotKey.onPressed");
    EXPECT_EQ(program->hot_key_events[0].arguments, to_value(HotKeyPressed{HotKeyHandle{1}}));
    wait_until([] { return false; }, 300);
    EXPECT_EQ(program->hot_key_events.size(), 1u) << "a single press, no repeats";

    // The same combination registered again (another engine of the process taking the key over):
    // the newest registration takes the presses, and the first one's removal keeps the grab.
    const auto again = program->invoke(kHotKeyManagerChannel, "HotKey.create", hot_key);
    ASSERT_TRUE(again.value) << again.error.value_or("");
    EXPECT_EQ(*again.value, Value(2));
    EXPECT_TRUE(xdotool({"key", "ctrl+shift+a"}));
    ASSERT_TRUE(wait_until([&] { return program->hot_key_events.size() == 2; }));
    EXPECT_EQ(program->hot_key_events[1].arguments, to_value(HotKeyPressed{HotKeyHandle{2}}));
    const auto removed = program->invoke(kHotKeyManagerChannel, "HotKey.destroy", to_value(HotKeyDestroyRequest{HotKeyHandle{1}}));
    EXPECT_FALSE(removed.error) << removed.error.value_or("");
    EXPECT_TRUE(xdotool({"key", "ctrl+shift+a"}));
    ASSERT_TRUE(wait_until([&] { return program->hot_key_events.size() == 3; })) << "the key is still grabbed";
    EXPECT_EQ(program->hot_key_events[2].arguments, to_value(HotKeyPressed{HotKeyHandle{2}}));

    // A combination another client holds is refused, not answered with a handle.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto keycode = *keycodes::x11_keycode_for_virtual_key(0x01);  // S
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, xcb_keycode_t(keycode),
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    const auto refused = program->invoke(kHotKeyManagerChannel, "HotKey.create",
                                         to_value(HotKeyCreateRequest{Accelerator{"s", true, false, true, false}, 0x01}));
    EXPECT_FALSE(refused.value.has_value());
    EXPECT_EQ(refused.error, "HotKeyRefused");
    xcb_disconnect(other);
}

// A window's menu that an update grows in place (a submenu and an item added, as the staff
// account's Dev menu is once the e-mail check answers): the new item's accelerator works on the
// window, as the first items' do.
TEST_F(X11SessionTest, AnItemAddedToTheWindowMenuByAnUpdateGetsItsAccelerator) {
    auto window_opened = open_main_window();
    const WindowHandle window = window_opened.first;
    Program* const program = window_opened.second;
    program->call(window.value, "Window.readyToShow");
    program->call(window.value, "Window.show");
    QWidget* widget = (*context_)->window_manager.borrow()->get_platform_window(window);
    ASSERT_TRUE(wait_until([&] { return widget->isVisible(); }));
    widget->activateWindow();

    MenuItem back;
    back.id = 1;
    back.title = "Back";
    back.enabled = true;
    back.accelerator = Accelerator{"[", false, false, true, false};
    const auto top = program->invoke(kMenuManagerChannel, "Menu.createOrUpdate", to_value(MenuCreateRequest{std::nullopt, Menu{std::nullopt, {back}}}));
    ASSERT_TRUE(top.value && top.value->as_i64());
    const MenuHandle handle{*top.value->as_i64()};
    program->call(window.value, "Window.setWindowMenu", to_value(SetMenuRequest{handle}));
    const auto shortcuts_on_window = [&] {
        QList<QKeySequence> keys;
        for (QAction* action : widget->actions()) keys.push_back(action->shortcut());
        return keys;
    };
    const QKeySequence ctrl_bracket(Qt::ControlModifier | Qt::Key_BracketLeft);
    const QKeySequence ctrl_alt_shift_f(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::Key_F);
    ASSERT_TRUE(wait_until([&] { return shortcuts_on_window().contains(ctrl_bracket); }));

    MenuItem flags;
    flags.id = 3;
    flags.title = "Feature Flags";
    flags.enabled = true;
    flags.accelerator = Accelerator{"f", true, true, true, false};
    const auto dev = program->invoke(kMenuManagerChannel, "Menu.createOrUpdate", to_value(MenuCreateRequest{std::nullopt, Menu{std::nullopt, {flags}}}));
    ASSERT_TRUE(dev.value && dev.value->as_i64());
    MenuItem dev_item;
    dev_item.id = 2;
    dev_item.title = "Dev";
    dev_item.enabled = true;
    dev_item.submenu = MenuHandle{*dev.value->as_i64()};
    program->invoke(kMenuManagerChannel, "Menu.createOrUpdate", to_value(MenuCreateRequest{handle, Menu{std::nullopt, {back, dev_item}}}));
    ASSERT_TRUE(wait_until([&] { return shortcuts_on_window().contains(ctrl_alt_shift_f); }));
    EXPECT_EQ(shortcuts_on_window().count(ctrl_bracket), 1) << "the first item is on the window once";

    EXPECT_TRUE(xdotool({"key", "ctrl+alt+shift+f"}));
    ASSERT_TRUE(wait_until([&] { return !program->menu_events.empty(); }));
    EXPECT_EQ(program->menu_events.back().method, "Menu.onAction");
    EXPECT_EQ(program->menu_events.back().arguments, to_value(MenuAction{MenuHandle{*dev.value->as_i64()}, 3}));
}

// A window hidden while it has the focus and shown and activated again at once (before Qt has
// heard that the focus left it) becomes the active window again, and stops being it when another
// window takes the focus: what a window that hides when it loses the focus depends on.
TEST_F(X11SessionTest, AWindowShownAgainRightAfterItsHidingIsActiveAgainAndLosesItToAnother) {
    auto window_opened = open_main_window();
    const WindowHandle window = window_opened.first;
    Program* const program = window_opened.second;
    program->call(window.value, "Window.readyToShow");
    QWidget* widget = (*context_)->window_manager.borrow()->get_platform_window(window);
    ASSERT_NE(widget, nullptr);
    const auto active = [&, window = window, program = program] {
        const Value flags = program->call(window.value, "Window.getWindowStateFlags");
        const auto read = from_value<WindowStateFlags>(*entry(flags, "result"));
        return read && read->active;
    };
    program->call(window.value, "Window.show");
    program->call(window.value, "Window.activate", to_value(WindowActivateRequest{false}));
    ASSERT_TRUE(wait_until(active)) << "activated";

    program->call(window.value, "Window.hide");
    program->call(window.value, "Window.show");
    program->call(window.value, "Window.activate", to_value(WindowActivateRequest{false}));
    EXPECT_TRUE(wait_until(active, 3000)) << "active again after its hiding";

    QWidget other;
    other.setGeometry(700, 100, 200, 100);
    other.show();
    ASSERT_TRUE(wait_until([&] { return other.isVisible() && other.testAttribute(Qt::WA_Mapped); }));
    EXPECT_TRUE(xdotool({"windowfocus", "--sync", QString::number(other.winId())}));
    EXPECT_TRUE(wait_until([&] { return !active(); }, 3000)) << "still active with the focus elsewhere";
}


// Notes the X time of each press of one key with Ctrl+Shift and of its releases, as the X server
// sent them to this client (the hot key's grab).
class KeyTimes final : public QAbstractNativeEventFilter {
public:
    explicit KeyTimes(std::uint32_t keycode) : keycode_(keycode) { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~KeyTimes() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // The key's release may come after the modifiers' (its state without them).
        const std::uint16_t both = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
        if (key->detail != keycode_ || (kind == XCB_KEY_PRESS && (key->state & both) != both)) return false;
        (kind == XCB_KEY_PRESS ? presses : releases).push_back(key->time);
        return false;
    }
    std::vector<std::uint32_t> presses, releases;

private:
    std::uint32_t keycode_;
};

// A window manager that prevents focus stealing lets a window that maps take the focus only when
// its user time is newer than the last input elsewhere. A window shown for a hot key maps with
// the key's press time as its user time, not with the later time of the key's release that Qt
// has seen by then; a window shown without a new press keeps Qt's own.
TEST_F(X11SessionTest, AWindowShownForAHotKeyMapsWithTheKeysPressTimeAsItsUserTime) {
    auto window_opened = open_main_window();
    const WindowHandle window = window_opened.first;
    Program* const program = window_opened.second;
    program->call(window.value, "Window.readyToShow");
    QWidget* widget = (*context_)->window_manager.borrow()->get_platform_window(window);
    ASSERT_NE(widget, nullptr);
    const auto created = program->invoke(kHotKeyManagerChannel, "HotKey.create",
                                         to_value(HotKeyCreateRequest{Accelerator{"a", false, true, true, false}, 0x00}));
    ASSERT_TRUE(created.value) << created.error.value_or("");
    KeyTimes keys(*keycodes::x11_keycode_for_virtual_key(0x00));
    quillane::testing::MapRequests manager(qgetenv("DISPLAY").constData());
    ASSERT_TRUE(manager.taken()) << "another client manages the windows";
    for (std::size_t opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        // Held for a while: the release comes later than the press.
        EXPECT_TRUE(xdotool({"keydown", "ctrl+shift+a"}));
        ASSERT_TRUE(wait_until([&] { return program->hot_key_events.size() == opening; }));
        wait_until([] { return false; }, 50);
        EXPECT_TRUE(xdotool({"keyup", "ctrl+shift+a"}));
        ASSERT_TRUE(wait_until([&] { return keys.releases.size() == opening; }));
        ASSERT_EQ(keys.presses.size(), opening);
        ASSERT_NE(keys.presses.back(), keys.releases.back());
        program->call(window.value, "Window.show");
        const xcb_window_t id = xcb_window_t(widget->winId());
        ASSERT_TRUE(wait_until([&] { return manager.userTimesOf(id).size() == 2 * opening - 1; })) << "no map request";
        EXPECT_EQ(manager.userTimesOf(id).back(), keys.presses.back()) << "the release came at " << keys.releases.back();
        // Hidden once the manager has mapped it (hidden before, its late mapping would leave it
        // mapped, and the next show would ask for no map), and shown once it is unmapped.
        const auto hide = [&, window = window, program = program] {
            ASSERT_TRUE(wait_until([&] { return widget->testAttribute(Qt::WA_Mapped); })) << "not mapped";
            program->call(window.value, "Window.hide");
            ASSERT_TRUE(wait_until([&] { return !widget->isVisible() && !widget->testAttribute(Qt::WA_Mapped); })) << "still mapped";
        };
        hide();
        // Shown again without a press: not with the press just answered.
        program->call(window.value, "Window.show");
        ASSERT_TRUE(wait_until([&] { return manager.userTimesOf(id).size() == 2 * opening; })) << "no map request";
        EXPECT_NE(manager.userTimesOf(id).back(), keys.presses.back());
        hide();
    }
}

}  // namespace
}  // namespace panecraft
