// Runs the shell on a real X server: a private Xvfb started before the application object,
// driven with xdotool. Skipped when Xvfb cannot be started.

#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/hot_key_manager.h"
#include "host/panecraft/shell/keyboard_map_manager.h"
#include "host/panecraft/shell/menu_manager.h"
#include "host/panecraft/shell/screen_manager.h"
#include "host/panecraft/shell/status_item_manager.h"
#include "host/panecraft/shell/window_manager.h"
#include "host/panecraft/shell/tests/shell_test_support.h"

#include "kit/async/detached.h"
#include "kit/engine/basic_message_channel.h"
#include "kit/engine/method_channel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sys/prctl.h>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace panecraft {
namespace {

using testing::entry;
using testing::map;

// The X server of this executable, started before main() creates the application object.
struct XServer {
    pid_t pid = 0;
    bool running = false;

    XServer() {
        int display = 0;
        for (display = 70; display < 120; ++display) {
            if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
                !std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
                break;
        }
        const std::string name = ":" + std::to_string(display);
        std::vector<std::string> args = {"Xvfb", name, "-nolisten", "tcp", "-screen", "0", "1280x800x24", "-nocursor"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid < 0) return;
        if (pid == 0) {
            // The server goes with this process, also when a test crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        // Bounded wait for the server's socket: an external process, not a timer of the shell.
        const auto socket = "/tmp/.X11-unix/X" + std::to_string(display);
        for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!std::filesystem::exists(socket)) return;
        setenv("DISPLAY", name.c_str(), 1);
        // No desktop bus in this session: tray icons go to the X11 tray the test runs.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        running = true;
    }
    ~XServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};
XServer x_server;

// Waits for X events, at most `ms` milliseconds.
bool wait_until(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

struct Program {
    kit::EngineInstance* engine;
    kit::BasicMessageChannel dispatcher;
    std::vector<Value> broadcasts;
    // Calls of the shell to this program's window: drop-target and drag-source methods.
    std::vector<WindowMethodCall> window_calls;
    DragEffect drop_effect = DragEffect::None;
    std::vector<MethodCall> menu_events;
    std::vector<MethodCall> hot_key_events;
    std::vector<MethodCall> status_item_events;
    std::vector<KeyboardMap> keyboard_changes;

    explicit Program(kit::EngineInstance& e) : engine(&e), dispatcher(e.uiMessenger(), kWindowDispatcherChannel) {
        dispatcher.setMessageHandler([this](Value message) -> QCoro::Task<Value> {
            if (auto call = window_method_channel::decode_method_call(message)) {
                window_calls.push_back(*call);
                if (call->method == "DragDriver.draggingUpdated") co_return map({{"result", to_value(DragResult{drop_effect})}});
                co_return map({{"result", Value()}});
            }
            broadcasts.push_back(message);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kMenuManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            menu_events.push_back(c);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kKeyboardMapManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            if (auto map = from_value<KeyboardMap>(c.arguments); map && c.method == "KeyboardMap.onChanged")
                keyboard_changes.push_back(*map);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kHotKeyManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            hot_key_events.push_back(c);
            co_return Value();
        });
        kit::MethodChannel(e.uiMessenger(), kStatusItemManagerChannel).setMethodCallHandler([this](MethodCall c) -> QCoro::Task<Value> {
            status_item_events.push_back(c);
            co_return Value();
        });
    }

    std::shared_ptr<std::optional<Value>> send(std::int64_t target, const std::string& method, Value arguments = {},
                                               const char* channel = kWindowManagerInnerChannel) {
        auto answer = std::make_shared<std::optional<Value>>();
        kit::startDetached([](kit::BasicMessageChannel ch, Value envelope, std::shared_ptr<std::optional<Value>> out) -> QCoro::Task<> {
            *out = co_await ch.send(envelope);
        }(dispatcher, map({{"targetWindowHandle", Value(target)}, {"channel", Value(channel)},
                            {"method", Value(method)}, {"arguments", arguments}}),
                                              answer));
        return answer;
    }
    Value call(std::int64_t target, const std::string& method, Value arguments = {}) {
        auto answer = send(target, method, std::move(arguments));
        wait_until([&] { return answer->has_value(); });
        return answer->value_or(Value("no answer"));
    }
    struct Outcome {
        std::optional<Value> value;
        std::optional<std::string> error;
    };
    Outcome invoke(const char* channel, const std::string& method, Value arguments) {
        auto out = std::make_shared<std::optional<Outcome>>();
        kit::startDetached([](kit::MethodChannel ch, std::string m, Value a, std::shared_ptr<std::optional<Outcome>> o) -> QCoro::Task<> {
            try {
                Value value = co_await ch.invokeMethod(m, a);
                *o = Outcome{std::move(value), std::nullopt};
            } catch (const kit::PlatformException& e) {
                *o = Outcome{std::nullopt, e.code()};
            }
        }(kit::MethodChannel(engine->uiMessenger(), channel), method, std::move(arguments), out));
        wait_until([&] { return out->has_value(); });
        return out->value_or(Outcome{});
    }
    std::vector<const WindowMethodCall*> calls_of(const char* method) const {
        std::vector<const WindowMethodCall*> out;
        for (const auto& call : window_calls)
            if (call.method == method) out.push_back(&call);
        return out;
    }
    bool heard(const char* event) const {
        for (const Value& b : broadcasts)
            if (const Value* m = entry(b, "message"); m && *m == Value(event)) return true;
        return false;
    }
};

class X11SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        options_ = ContextOptions::default_options();
        options_.application_namespace = "com.quillane";
        options_.last_engine_removed_action = [](const ContextRef&) {};
        options_.engine_entrypoint = [this](kit::EngineInstance& engine) {
            auto program = std::make_shared<Program>(engine);
            engine.keepAlive(program);
            programs_.push_back(program);
        };
        context_ = *ContextImpl::new_(options_);
    }
    void TearDown() override {
        context_.reset();
        QCoreApplication::processEvents();
    }

    std::pair<WindowHandle, Program*> open_main_window() {
        const std::size_t before = programs_.size();
        auto handle = (*context_)->window_manager.borrow_mut()->create_window(Value(), std::nullopt);
        EXPECT_TRUE(handle.has_value());
        wait_until([&] { return programs_.size() > before; });
        Program* program = programs_.back().get();
        program->call(handle->value, "WindowManager.initWindow");
        return {*handle, program};
    }

    ContextOptions options_;
    std::optional<ContextRef> context_;
    std::vector<std::shared_ptr<Program>> programs_;
};

TEST_F(X11SessionTest, MainAndNoTitleWindowsGeometryEventsAndAScreenshotOfTheButtons) {
    auto [main_window, main_program] = open_main_window();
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
    auto [window, program] = open_main_window();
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

// Shows a window with its content at (x, y) and the given size.
QWidget* show_window(const ContextRef& context, WindowHandle window, Program* program, Rect content) {
    WindowGeometryRequest request;
    request.geometry.content_origin = Point{content.x, content.y};
    request.geometry.content_size = Size{content.width, content.height};
    request.preference = GeometryPreference::PreferContent;
    program->call(window.value, "Window.setGeometry", to_value(request));
    program->call(window.value, "Window.readyToShow");
    program->call(window.value, "Window.show");
    QWidget* widget = context->window_manager.borrow()->get_platform_window(window);
    wait_until([&] { return widget->isVisible() && widget->geometry() == QRect(int(content.x), int(content.y), int(content.width), int(content.height)); });
    return widget;
}

TEST_F(X11SessionTest, FilesAndPrivateDataDraggedFromOneWindowToAnother) {
    auto [source, source_program] = open_main_window();
    auto [target, target_program] = open_main_window();
    ASSERT_NE(source_program, target_program);
    QWidget* source_widget = show_window(*context_, source, source_program, Rect{100, 100, 300, 200});
    QWidget* target_widget = show_window(*context_, target, target_program, Rect{600, 100, 300, 200});
    ASSERT_TRUE(source_widget->isVisible() && target_widget->isVisible());
    DragContext* source_drag = (*context_)->window_manager.borrow()->get_window(source)->platform_window->drag_context();
    DragContext* target_drag = (*context_)->window_manager.borrow()->get_window(target)->platform_window->drag_context();
    target_program->drop_effect = DragEffect::Copy;

    // The press that the drag continues.
    ASSERT_TRUE(xdotool({"mousemove", "250", "200", "mousedown", "1"}));
    ASSERT_TRUE(wait_until([] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }));

    DragRequest request;
    request.image = ImageData{8, 8, 32, Bytes(8 * 32, 0xff)};
    request.rect = Rect{146, 96, 8, 8};
    request.allowed_effects = {DragEffect::Copy, DragEffect::Move};
    request.data.properties = *map({{kFilesDragDataKey, Value(Value::List{Value("/tmp/quillane drag/a.txt"),
                                                                          Value("/tmp/quillane drag/\xc3\xbc.txt")})},
                                    {kUrlsDragDataKey, Value(Value::List{Value("https://example.com/list?id=7")})},
                                    {"task", map({{"id", Value(std::int64_t(7))}, {"title", Value("Plan")}})}})
                                    .as_map();

    // Qt runs the drag in a loop of its own: the pointer is moved from inside it, one step once
    // the shell has seen the previous one.
    int step = 0;
    std::size_t updates_seen = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const std::size_t updates = target_program->calls_of("DragDriver.draggingUpdated").size();
        if (step == 0 && source_drag->dragging()) {
            xdotool({"mousemove", "700", "180"});
            step = 1;
        } else if (step == 1 && updates > 0 && target_drag->drop_operation() == Qt::CopyAction) {
            // The target's answer has arrived: the next position is answered with it.
            updates_seen = updates;
            xdotool({"mousemove", "722", "192"});
            step = 2;
        } else if (step == 2 && updates > updates_seen) {
            step = 3;
        } else if (step == 3) {
            xdotool({"mouseup", "1"});
            step = 4;
        }
    });
    driver.start(20);
    auto answer = source_program->send(source.value, "DragSource.beginDragSession", to_value(request), kDragSourceInnerChannel);
    const bool ended = wait_until([&] { return !source_program->calls_of("DragSource.dragSessionEnded").empty(); }, 20000);
    driver.stop();
    if (step < 4) xdotool({"mouseup", "1"});
    ASSERT_TRUE(ended) << "step " << step;
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, map({{"result", Value()}}));

    const auto ended_calls = source_program->calls_of("DragSource.dragSessionEnded");
    EXPECT_EQ(ended_calls[0]->arguments, Value("Copy"));
    EXPECT_EQ(ended_calls[0]->channel, kDragSourceInnerChannel);
    const auto drops = target_program->calls_of("DragDriver.performDrop");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->channel, kDropTargetInnerChannel);
    const auto info = from_value<DraggingInfo>(drops[0]->arguments);
    ASSERT_TRUE(info.has_value()) << drops[0]->arguments.debug();
    // The target gets the same keys back: files and URLs through the URI list, the rest through
    // the shell's own type.
    EXPECT_EQ(info->data, request.data);
    EXPECT_EQ(info->allowed_effects, (std::vector<DragEffect>{DragEffect::Copy, DragEffect::Move}));
    EXPECT_EQ(info->location, (Point{122, 92}));
    EXPECT_TRUE(source_program->calls_of("DragDriver.performDrop").empty());
    // The decision ended with the drop.
    EXPECT_EQ(target_drag->drop_operation(), Qt::IgnoreAction);
}

std::optional<std::int64_t> logical_of(const KeyboardMap& map, std::int64_t platform) {
    for (const Key& key : map.keys)
        if (key.platform == platform) return key.logical;
    return std::nullopt;
}

TEST_F(X11SessionTest, TheKeyboardMapFollowsALayoutSwitch) {
    auto [window, program] = open_main_window();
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
    // Docks the icons that asked since the last call.
    void poll() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // Opcode 0 asks to dock the window named in the third field.
                if (message->type == opcode && message->data.data32[1] == 0) {
                    const xcb_window_t icon = message->data.data32[2];
                    xcb_reparent_window(connection, icon, window, std::int16_t(icons.size() * kIconSize), 0);
                    const std::uint32_t size[] = {kIconSize, kIconSize};
                    xcb_configure_window(connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                    xcb_map_window(connection, icon);
                    xcb_flush(connection);
                    icons.push_back(icon);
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
    auto [window, program] = open_main_window();
    (void)window;
    const auto created = program->invoke(kStatusItemManagerChannel, "StatusItem.create", map({}));
    ASSERT_EQ(created.value, Value(1));
    const StatusItemHandle handle{1};
    ImageData image{16, 16, 64, Bytes(16 * 64, 0xff)};
    ASSERT_EQ(program->invoke(kStatusItemManagerChannel, "StatusItem.setImage", to_value(StatusItemSetImageRequest{handle, {image}})).value,
              Value());
    auto item = (*context_)->status_item_manager->handler()->borrow()->item(handle);
    ASSERT_TRUE(wait_until([&] {
        tray.poll();
        return !tray.icons.empty() && item->tray_icon()->geometry().topLeft() == QPoint(TrayManager::kX, 0);
    })) << item->tray_icon()->geometry().x();

    // Its place, in the global space (y from the top of the screens).
    const auto geometry = program->invoke(kStatusItemManagerChannel, "StatusItem.getGeometry", to_value(StatusItemGetGeometryRequest{handle}));
    ASSERT_TRUE(geometry.value) << geometry.error.value_or("");
    EXPECT_EQ(*geometry.value, to_value(Rect{double(TrayManager::kX), 0, TrayManager::kIconSize, TrayManager::kIconSize}));
    EXPECT_EQ(program->invoke(kStatusItemManagerChannel, "StatusItem.getScreenId", to_value(StatusItemGetScreenIdRequest{handle})).value,
              Value(PlatformScreenManager::get_screen_id(QGuiApplication::primaryScreen())));

    // A left click at (5, 7) of the icon, then a right click; a Ctrl-click is not reported.
    using A = StatusItemActionType;
    const auto action = [&](A type, Point at) { return to_value(StatusItemAction{handle, type, at}); };
    EXPECT_TRUE(xdotool({"mousemove", QString::number(TrayManager::kX + 5), "7", "click", "1"}));
    ASSERT_TRUE(wait_until([&] { return program->status_item_events.size() >= 2; }));
    EXPECT_EQ(program->status_item_events[0].method, "StatusItem.onAction");
    EXPECT_EQ(program->status_item_events[0].arguments, action(A::LeftMouseDown, Point{5, 7}));
    EXPECT_EQ(program->status_item_events[1].arguments, action(A::LeftMouseUp, Point{5, 7}));
    EXPECT_TRUE(xdotool({"mousemove", QString::number(TrayManager::kX + 12), "3", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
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
    EXPECT_EQ(qmenu->geometry().topLeft(), QPoint(TrayManager::kX, TrayManager::kIconSize)) << "just below the item";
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
