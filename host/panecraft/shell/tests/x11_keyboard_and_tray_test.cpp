// The shell on a real X server: the keyboard map across a layout switch, and a status item in
// a tray of the freedesktop kind.
#include "host/panecraft/shell/tests/x11_session_support.h"

#include <algorithm>

namespace panecraft {
namespace {

using namespace x11_session;

std::optional<std::int64_t> logical_of(const KeyboardMap& map, std::int64_t platform) {
    for (const Key& key : map.keys)
        if (key.platform == platform) return key.logical;
    return std::nullopt;
}

TEST_F(X11SessionTest, TheKeyboardMapFollowsALayoutSwitch) {
    auto window_opened = open_main_window();
    const WindowHandle window = window_opened.first;
    Program* const program = window_opened.second;
    (void)window;
    // The first key xdotool sends comes from the server's test keyboard, which the core keyboard
    // then follows (a new-keyboard notification). Sent here, it is not taken for a modifier's.
    EXPECT_TRUE(xdotool({"key", "shift"}));
    ASSERT_EQ(QProcess::execute("setxkbmap", {"us"}), 0);
    wait_until([] { return false; }, 300);
    program->keyboard_changes.clear();
    const auto first = program->invoke(kKeyboardMapManagerChannel, "KeyboardMap.get", Value());
    ASSERT_TRUE(first.value);
    const auto us = from_value<KeyboardMap>(*first.value);
    ASSERT_TRUE(us.has_value());
    // Platform key 0x10 is the key labelled Y on a US keyboard and Z on a German one.
    EXPECT_EQ(logical_of(*us, 0x10), 'y');

    ASSERT_EQ(QProcess::execute("setxkbmap", {"de"}), 0);
    ASSERT_TRUE(wait_until([&] {
        return !program->keyboard_changes.empty() && logical_of(program->keyboard_changes.back(), 0x10) == 'z';
    }));
    const auto second = program->invoke(kKeyboardMapManagerChannel, "KeyboardMap.get", Value());
    ASSERT_TRUE(second.value) << second.error.value_or("no answer");
    const auto de = from_value<KeyboardMap>(*second.value);
    ASSERT_TRUE(de.has_value());
    EXPECT_EQ(logical_of(*de, 0x10), 'z');

    // Modifier presses change the state, not the layout: no new map.
    const std::size_t changes = program->keyboard_changes.size();
    EXPECT_TRUE(xdotool({"key", "shift"}));
    wait_until([] { return false; }, 300);
    EXPECT_EQ(program->keyboard_changes.size(), changes);
    QProcess::execute("setxkbmap", {"us"});
}

// A system tray of the freedesktop kind, on a connection of its own: it owns the tray selection
// of screen 0, announces itself to the root window and docks every icon that asks, in a row
// from its own top-left corner at (kX, 0).
struct TrayManager {
    static constexpr int kX = 1100;
    static constexpr int kIconSize = 24;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t opcode = 0;
    std::vector<xcb_window_t> icons;

    static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t out = reply ? reply->atom : 0;
        free(reply);
        return out;
    }

    bool start() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return false;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        const std::uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, kX, 0, 8 * kIconSize, kIconSize, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(connection, window);
        const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S0");
        opcode = atom(connection, "_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = atom(connection, "MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = window;
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        xcb_flush(connection);
        return true;
    }
    // The icon window an event takes out of the row: destroyed, unmapped, or reparented
    // elsewhere (Qt takes a tray window back when it hides or replaces it); 0 for other events.
    xcb_window_t leavingIcon(xcb_generic_event_t* event) const {
        switch (event->response_type & ~0x80) {
        case XCB_DESTROY_NOTIFY: return reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        case XCB_UNMAP_NOTIFY: return reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            return reparent->parent != window ? reparent->window : 0;
        }
        default: return 0;
        }
    }
    // Docks the icons that asked since the last call.
    void poll() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // Opcode 0 asks to dock the window named in the third field. An application
                // that hears the tray's MANAGER announcement after it docked asks again for the
                // same window: a docked icon keeps its place.
                const xcb_window_t icon = message->data.data32[2];
                if (message->type == opcode && message->data.data32[1] == 0 &&
                    std::find(icons.begin(), icons.end(), icon) == icons.end()) {
                    xcb_reparent_window(connection, icon, window, std::int16_t(icons.size() * kIconSize), 0);
                    const std::uint32_t size[] = {kIconSize, kIconSize};
                    xcb_configure_window(connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                    xcb_map_window(connection, icon);
                    xcb_flush(connection);
                    icons.push_back(icon);
                }
            } else if (const xcb_window_t gone = leavingIcon(event)) {
                // An icon window that is destroyed, hidden or taken back out of the tray leaves the
                // row, which closes up, as in a real tray.
                const auto found = std::find(icons.begin(), icons.end(), gone);
                if (found != icons.end()) {
                    icons.erase(found);
                    for (std::size_t i = 0; i < icons.size(); ++i) {
                        const std::uint32_t x[] = {std::uint32_t(i * kIconSize)};
                        xcb_configure_window(connection, icons[i], XCB_CONFIG_WINDOW_X, x);
                    }
                    xcb_flush(connection);
                }
            }
            free(event);
        }
    }
    ~TrayManager() {
        if (connection) xcb_disconnect(connection);
    }
};

TEST_F(X11SessionTest, AStatusItemInTheTrayReportsClicksShowsItsMenuAndKnowsItsPlace) {
    TrayManager tray;
    ASSERT_TRUE(tray.start());
    ASSERT_TRUE(wait_until([&] {
        tray.poll();
        return QSystemTrayIcon::isSystemTrayAvailable();
    }));
    auto window_opened = open_main_window();
    const WindowHandle window = window_opened.first;
    Program* const program = window_opened.second;
    (void)window;
    const auto created = program->invoke(kStatusItemManagerChannel, "StatusItem.create", map({}));
    ASSERT_EQ(created.value, Value(1));
    const StatusItemHandle handle{1};
    ImageData image{16, 16, 64, Bytes(16 * 64, 0xff)};
    ASSERT_EQ(program->invoke(kStatusItemManagerChannel, "StatusItem.setImage", to_value(StatusItemSetImageRequest{handle, {image}})).value,
              Value());
    auto item = (*context_)->status_item_manager->handler()->borrow()->item(handle);
    // Docked in the row: Qt may replace its first tray window once it hears the tray's
    // announcement, so the item's place is wherever its window ended up in the row.
    const auto docked = [&] {
        const QRect at = item->tray_icon()->geometry();
        return !tray.icons.empty() && at.y() == 0 && at.x() >= TrayManager::kX &&
               at.x() < TrayManager::kX + int(tray.icons.size()) * TrayManager::kIconSize &&
               (at.x() - TrayManager::kX) % TrayManager::kIconSize == 0;
    };
    ASSERT_TRUE(wait_until([&] {
        tray.poll();
        return docked();
    })) << item->tray_icon()->geometry().x() << " with " << tray.icons.size() << " icons docked";
    wait_until([&] { tray.poll(); return false; }, 300);
    ASSERT_TRUE(docked()) << item->tray_icon()->geometry().x() << " with " << tray.icons.size() << " icons docked";
    const int x0 = item->tray_icon()->geometry().x();

    // Its place, in the global space (y from the top of the screens).
    const auto geometry = program->invoke(kStatusItemManagerChannel, "StatusItem.getGeometry", to_value(StatusItemGetGeometryRequest{handle}));
    ASSERT_TRUE(geometry.value) << geometry.error.value_or("");
    EXPECT_EQ(*geometry.value, to_value(Rect{double(x0), 0, TrayManager::kIconSize, TrayManager::kIconSize}));
    EXPECT_EQ(program->invoke(kStatusItemManagerChannel, "StatusItem.getScreenId", to_value(StatusItemGetScreenIdRequest{handle})).value,
              Value(PlatformScreenManager::get_screen_id(QGuiApplication::primaryScreen())));

    // A left click at (5, 7) of the icon, then a right click; a Ctrl-click is not reported.
    using A = StatusItemActionType;
    const auto action = [&](A type, Point at) { return to_value(StatusItemAction{handle, type, at}); };
    EXPECT_TRUE(xdotool({"mousemove", QString::number(x0 + 5), "7", "click", "1"}));
    ASSERT_TRUE(wait_until([&] { return program->status_item_events.size() >= 2; }));
    EXPECT_EQ(program->status_item_events[0].method, "StatusItem.onAction");
    EXPECT_EQ(program->status_item_events[0].arguments, action(A::LeftMouseDown, Point{5, 7}));
    EXPECT_EQ(program->status_item_events[1].arguments, action(A::LeftMouseUp, Point{5, 7}));
    EXPECT_TRUE(xdotool({"mousemove", QString::number(x0 + 12), "3", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
    EXPECT_TRUE(xdotool({"click", "3"}));
    ASSERT_TRUE(wait_until([&] { return program->status_item_events.size() >= 4; }));
    EXPECT_EQ(program->status_item_events[2].arguments, action(A::RightMouseDown, Point{12, 3})) << "the Ctrl-click came first";
    EXPECT_EQ(program->status_item_events[3].arguments, action(A::RightMouseUp, Point{12, 3}));
    wait_until([] { return false; }, 200);
    EXPECT_EQ(program->status_item_events.size(), 4u);

    // The item's menu drops down below it; the answer comes once an item was chosen and the
    // menu has closed.
    MenuItem quit;
    quit.id = 3;
    quit.title = "Quit";
    quit.enabled = true;
    const auto menu = program->invoke(kMenuManagerChannel, "Menu.createOrUpdate",
                                      to_value(MenuCreateRequest{std::nullopt, Menu{std::nullopt, {quit}}}));
    ASSERT_TRUE(menu.value && menu.value->as_i64());
    const MenuHandle menu_handle{*menu.value->as_i64()};
    QMenu* qmenu = (*(*context_)->menu_manager->handler()->borrow()->get_platform_menu(menu_handle))->menu();
    auto shown = std::make_shared<std::optional<Program::Outcome>>();
    kit::startDetached([](kit::MethodChannel ch, Value a, std::shared_ptr<std::optional<Program::Outcome>> o) -> QCoro::Task<> {
        *o = Program::Outcome{co_await ch.invokeMethod("StatusItem.showMenu", a), std::nullopt};
    }(kit::MethodChannel(program->engine->uiMessenger(), kStatusItemManagerChannel),
                                           to_value(StatusItemShowMenuRequest{handle, menu_handle, Point{0, 0}}), shown));
    ASSERT_TRUE(wait_until([&] { return qmenu->isVisible(); }));
    EXPECT_EQ(qmenu->geometry().topLeft(), QPoint(x0, TrayManager::kIconSize)) << "just below the item";
    EXPECT_FALSE(shown->has_value());
    const QPoint at = qmenu->mapToGlobal(qmenu->actionGeometry(qmenu->actions()[0]).center());
    EXPECT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
    wait_until([&] { return qmenu->activeAction() == qmenu->actions()[0]; }, 3000);
    EXPECT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(wait_until([&] { return shown->has_value(); }));
    EXPECT_EQ((*shown)->value, Value());
    ASSERT_FALSE(program->menu_events.empty());
    EXPECT_EQ(program->menu_events.back().arguments, to_value(MenuAction{menu_handle, 3})) << "chosen before the answer";

    // Destroyed, the icon leaves the tray.
    EXPECT_EQ(program->invoke(kStatusItemManagerChannel, "StatusItem.destroy", to_value(StatusItemDestroyRequest{handle})).value, Value());
    item.reset();
    EXPECT_TRUE((*context_)->status_item_manager->handler()->borrow()->platform().items().empty());
}

}  // namespace
}  // namespace panecraft
