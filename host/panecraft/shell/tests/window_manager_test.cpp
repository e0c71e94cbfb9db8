/*
 * Runs a small program in each window's engine and checks the dispatcher channel that joins the
 * windows to the host. A call is an envelope naming a target window, a channel and a method; the
 * window manager answers it itself or forwards it to the target's engine, and the reply is an
 * envelope with either a result or an error code. Broadcasts come in on the same channel, but a
 * window hears them only after its own initWindow call. Replies, broadcasts and engine starts all
 * need the event loop, so the tests pump it between steps. Envelope decoding and border hit
 * testing are checked without any engine.
 */
#include "host/panecraft/shell/window_manager.h"

#include "host/panecraft/shell/tests/shell_test_support.h"

#include "kit/engine/basic_message_channel.h"
#include "kit/engine/root_window.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace panecraft {
namespace {

using testing::entry;
using testing::map;

using testing::pump_until;

// What runs in each window's engine: sends dispatcher envelopes, keeps every broadcast, and
// answers forwarded calls with {"result": "<method> done"}.
struct WindowProgram {
    // Used in both directions: it sends this program's calls and receives broadcasts and forwarded
    // calls.
    kit::BasicMessageChannel dispatcher;
    std::vector<Value> broadcasts;
    std::vector<Value> forwarded;
    // The root widget the engine's entry point found for its window.
    QObject* root = nullptr;

    // The handler captures this object's address, so the object must stay where it was built; the
    // fixture holds it by shared pointer for that reason.
    explicit WindowProgram(kit::BinaryMessenger& messenger) : dispatcher(messenger, kWindowDispatcherChannel) {
        dispatcher.setMessageHandler([this](Value message) -> QCoro::Task<Value> {
            // Only a broadcast names a source window. Whatever lacks that key is taken for a
            // forwarded call and must have a text method: "ping" is answered with {"result": "ping
            // done"}.
            if (entry(message, "sourceWindowHandle")) {
                broadcasts.push_back(message);
                co_return Value();
            }
            forwarded.push_back(message);
            co_return map({{"result", Value(*entry(message, "method")->as_string() + " done")}});
        });
    }

    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const Value& b : broadcasts) out.push_back(*entry(b, "message")->as_string());
        return out;
    }

    // Returns the raw reply envelope, still undecoded. When the bound runs out it returns the text
    // "no answer", which stays distinct from the Null of an empty reply.
    Value call(std::int64_t target, const std::string& channel, const std::string& method, Value arguments = {}) {
        // Shared with the coroutine, so a reply that comes after this function has given up still
        // has somewhere to go.
        auto answer = std::make_shared<std::optional<Value>>();
        // Everything is passed as a parameter and nothing captured: parameters live in the
        // coroutine's frame, while the lambda object is gone after this statement.
        kit::startDetached([](kit::BasicMessageChannel ch, Value envelope, std::shared_ptr<std::optional<Value>> out) -> QCoro::Task<> {
            *out = co_await ch.send(envelope);
        }(dispatcher, map({{"targetWindowHandle", Value(target)}, {"channel", Value(channel)}, {"method", Value(method)},
                            {"arguments", arguments}}),
                                              answer));
        pump_until([&] { return answer->has_value(); });
        return answer->value_or(Value("no answer"));
    }
};

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be replaced before the context is made from these options. The shell fixture's
        // own list of launched engines stays empty as a result, so its launch_engine cannot be
        // used here.
        shell_.options.engine_entrypoint = [this](kit::EngineInstance& engine) {
            auto program = std::make_shared<WindowProgram>(engine.uiMessenger());
            // Read while the entry point runs, so a later comparison shows that the window was
            // already in place at that moment.
            program->root = kit::rootWindowOf(engine).widget.data();
            // Held by the engine and by the fixture as well, so a test's raw program pointer stays
            // valid after the window's engine has been removed.
            engine.keepAlive(program);
            programs_.push_back(program);
        };
        shell_.make_context();
    }

    ContextRef& context() { return *shell_.context; }

    // Opens a window as the host does and waits for its program.
    std::pair<WindowHandle, WindowProgram*> open_window(Value init_data = {}) {
        // The count is taken before the window is made, so the wait ends on the new program and
        // not on one that was already running.
        const std::size_t before = programs_.size();
        auto handle = context()->window_manager.borrow_mut()->create_window(std::move(init_data), std::nullopt);
        EXPECT_TRUE(handle.has_value());
        pump_until([&] { return programs_.size() > before; });
        return {*handle, programs_.back().get()};
    }

    // The program sends and the target is acted on; they need not belong together, and the target
    // need not exist.
    Value window_call(WindowProgram* program, WindowHandle target, const std::string& method, Value arguments = {}) {
        return program->call(target.value, kWindowManagerInnerChannel, method, std::move(arguments));
    }

    testing::ShellFixture shell_;
    // In launch order and never shortened: the program of the second window launched is at index
    // 1, even after a window closes.
    std::vector<std::shared_ptr<WindowProgram>> programs_;
};

// An envelope is valid with a result alone, or with a code and optionally a message and details.
TEST(WindowMethodChannelTest, DecodesResultEnvelopes) {
    struct Case {
        Value envelope;
        MethodCallResult expected;
    };
    // Every malformed envelope decodes to this same error, with one constant as both code and
    // message.
    const MethodCallError invalid = MethodCallError::from_code_message(kInvalidValue, kInvalidValue);
    // A missing message decodes to none and missing details to Null. A result next to a code or a
    // message is refused rather than one of them being preferred, and so are an empty map and a
    // value that is no map.
    const std::vector<Case> cases = {
        {map({{"result", Value(5)}}), Value(5)},
        {map({{"code", Value("x")}}), std::unexpected(MethodCallError{"x", std::nullopt, Value()})},
        {map({{"code", Value("x")}, {"message", Value("m")}, {"details", Value(Value::List{Value(1)})}}),
         std::unexpected(MethodCallError{"x", "m", Value(Value::List{Value(1)})})},
        {map({{"code", Value("x")}, {"result", Value(1)}}), std::unexpected(invalid)},
        {map({{"message", Value("m")}, {"result", Value(1)}}), std::unexpected(invalid)},
        {map({}), std::unexpected(invalid)},
        {Value(3), std::unexpected(invalid)},
    };
    for (const Case& c : cases) EXPECT_EQ(window_method_channel::decode_result(c.envelope), c.expected) << c.envelope.debug();
    const MethodCallResult error = std::unexpected(MethodCallError{"x", std::nullopt, Value()});
    // The round trip uses an error without a message, since that absence must survive encoding and
    // not turn into some other value.
    EXPECT_EQ(window_method_channel::decode_result(window_method_channel::encode_result(error)), error);
}

// The steps build on each other: window 1 is opened by the host, initialized, and then creates
// window 2 as its child.
TEST_F(WindowManagerTest, InitWindowCreateWindowBroadcastsAndMissingTargets) {
    auto first_opened = open_window(Value("host data"));
    const WindowHandle first = first_opened.first;
    WindowProgram* const first_program = first_opened.second;
    EXPECT_EQ(first.value, 1);

    // Window 77 does not exist. A WindowManager method is answered all the same, while a Window
    // method needs its target and gives the no-window error.
    EXPECT_EQ(first_program->call(77, kWindowManagerInnerChannel, "WindowManager.getApiVersion"), map({{"result", Value(1)}}));
    EXPECT_EQ(window_call(first_program, WindowHandle{77}, "Window.show"),
              map({{"code", Value("no-window")}, {"message", Value("Target window not found")}, {"details", Value()}}));

    const Value init = window_call(first_program, first, "WindowManager.initWindow");
    const Value* result = entry(init, "result");
    // Asserted, not just expected, because the lines below dereference it.
    ASSERT_TRUE(result) << init.debug();
    EXPECT_EQ(*entry(*result, "currentWindow"), Value(1));
    EXPECT_EQ(*entry(*result, "initData"), Value("host data"));
    EXPECT_TRUE(entry(*result, "parentWindow")->is_null());
    EXPECT_EQ(*entry(*result, "allWindows"), Value(Value::List{Value(1)}));
    // The broadcast comes separately from the reply, so having the reply does not mean it has
    // arrived.
    ASSERT_TRUE(pump_until([&] { return !first_program->broadcasts.empty(); }));
    EXPECT_EQ(first_program->broadcasts[0], map({{"sourceWindowHandle", Value(1)},
                                                 {"message", Value("event:Window.initialize")},
                                                 {"channel", Value(kWindowManagerInnerChannel)},
                                                 {"arguments", Value()}}));

    const Value created = window_call(first_program, first, "WindowManager.createWindow",
                                      map({{"parent", Value(1)}, {"initData", Value("child data")}}));
    ASSERT_EQ(created, map({{"result", map({{"windowHandle", Value(2)}})}})) << created.debug();
    // The reply with handle 2 can come before the new engine's program has started, so the program
    // is waited for on its own.
    ASSERT_TRUE(pump_until([&] { return programs_.size() == 2; }));
    WindowProgram* second_program = programs_[1].get();
    const WindowHandle second{2};
    // The engines mirror the windows: the engine of window 2 has the engine of window 1 as its
    // parent.
    EXPECT_EQ(context()->engine_manager.borrow()->get_parent_engine(*context()->window_manager.borrow()->get_engine_for_window(second)),
              context()->window_manager.borrow()->get_engine_for_window(first));

    // Before its own init the second window hears nothing; then both hear its initialize.
    const std::size_t first_heard = first_program->broadcasts.size();
    const Value second_init = window_call(second_program, second, "WindowManager.initWindow");
    EXPECT_EQ(*entry(*entry(second_init, "result"), "parentWindow"), Value(1));
    EXPECT_EQ(*entry(*entry(second_init, "result"), "initData"), Value("child data"));
    // The first program already holds earlier broadcasts, so its list must grow past the noted
    // size; the second one's list only has to be no longer empty.
    ASSERT_TRUE(pump_until([&] { return first_program->broadcasts.size() > first_heard && !second_program->broadcasts.empty(); }));
    EXPECT_EQ(*entry(first_program->broadcasts.back(), "sourceWindowHandle"), Value(2));

    // A bad creation request is refused.
    EXPECT_TRUE(entry(window_call(first_program, first, "WindowManager.createWindow", Value("bad")), "code"));
}

// Two windows are needed: with a single one, an engine that simply took whichever window there was
// would pass too.
TEST_F(WindowManagerTest, EachEngineFindsItsOwnWindowAsItsRootWhenItStarts) {
    auto first_opened = open_window();
    const WindowHandle first = first_opened.first;
    WindowProgram* const first_program = first_opened.second;
    auto second_opened = open_window();
    const WindowHandle second = second_opened.first;
    WindowProgram* const second_program = second_opened.second;
    QWidget* first_window = context()->window_manager.borrow()->get_platform_window(first);
    QWidget* second_window = context()->window_manager.borrow()->get_platform_window(second);
    ASSERT_NE(first_window, nullptr);
    ASSERT_NE(second_window, nullptr);
    EXPECT_NE(first_window, second_window);
    EXPECT_EQ(first_program->root, first_window);
    EXPECT_EQ(second_program->root, second_window);
}

// Neither window has called initWindow, so forwarding does not depend on it, unlike broadcasts.
TEST_F(WindowManagerTest, ForwardsInnerChannelsWithoutNativeHandlerToTheTargetEngine) {
    WindowProgram* const first_program = open_window().second;
    auto second_opened = open_window();
    const WindowHandle second = second_opened.first;
    WindowProgram* const second_program = second_opened.second;
    // The window manager does not handle this channel itself, so the call travels to the second
    // engine, and that program's answer comes back as the reply.
    const Value answer = first_program->call(second.value, "app.custom", "ping", Value(3));
    EXPECT_EQ(answer, map({{"result", Value("ping done")}}));
    ASSERT_EQ(second_program->forwarded.size(), 1u);
    // The envelope arrives whole, target handle included, so the receiver can see which window was
    // meant.
    EXPECT_EQ(second_program->forwarded[0], map({{"targetWindowHandle", Value(second.value)}, {"channel", Value("app.custom")},
                                                 {"method", Value("ping")}, {"arguments", Value(3)}}));
    // No such window: an empty reply, which the channel reads as Null.
    EXPECT_TRUE(first_program->call(99, "app.custom", "ping").is_null());
    // A call to a missing window must not bounce back to its sender.
    EXPECT_TRUE(first_program->forwarded.empty());
}

TEST_F(WindowManagerTest, WindowMethodsGeometryEventsShowingAndClosing) {
    auto window_opened = open_window();
    const WindowHandle window = window_opened.first;
    WindowProgram* const program = window_opened.second;
    // Without this the program would not hear the geometry broadcast that is waited for below.
    window_call(program, window, "WindowManager.initWindow");
    auto platform = context()->window_manager.borrow()->get_window(window)->platform_window;

    // Showing succeeds but is only noted: the window stays hidden until readyToShow, and the two
    // calls together make it visible.
    EXPECT_EQ(window_call(program, window, "Window.show"), map({{"result", Value()}}));
    EXPECT_FALSE(platform->is_visible());
    // This method takes no arguments, so a map is refused with an error code.
    EXPECT_TRUE(entry(window_call(program, window, "Window.hide", map({{"x", Value(1)}})), "code"));
    EXPECT_EQ(window_call(program, window, "Window.readyToShow"), map({{"result", Value()}}));
    EXPECT_TRUE(platform->is_visible());
    // An unknown Window method gets a Null result and no error.
    EXPECT_EQ(window_call(program, window, "Window.someday"), map({{"result", Value()}}));
    const Value system_menu = window_call(program, window, "Window.showSystemMenu");
    EXPECT_EQ(*entry(system_menu, "message"), Value("Feature is not available"));

    WindowGeometryRequest request;
    request.geometry.frame_origin = Point{120, 140};
    request.geometry.content_size = Size{300, 200};
    // Conflicts with the content size on purpose. With content preferred, 300 by 200 is applied
    // and 900 by 900 ignored.
    request.geometry.frame_size = Size{900, 900};
    request.preference = GeometryPreference::PreferContent;
    // Emptied so that a geometry event found later can only come from the call that follows.
    program->broadcasts.clear();
    const Value applied = window_call(program, window, "Window.setGeometry", to_value(request));
    // Just two flags are set, for the frame origin and the content size, the parts of the request
    // that were applied.
    EXPECT_EQ(*entry(applied, "result"),
              to_value(WindowGeometryFlags{true, false, false, true, false, false, false, false}));
    const auto geometry = from_value<WindowGeometry>(*entry(window_call(program, window, "Window.getGeometry"), "result"));
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->content_size, (Size{300, 200}));
    EXPECT_EQ(geometry->frame_origin, (Point{120, 140}));
    ASSERT_TRUE(pump_until([&] {
        // Searches the whole list, since other broadcasts may arrive before or after the one
        // wanted.
        for (const Value& b : program->broadcasts)
            if (*entry(b, "message") == Value("event:Window.geometryChanged")) return true;
        return false;
    }));
    EXPECT_TRUE(entry(window_call(program, window, "Window.setGeometry", Value("wide")), "code"));
    EXPECT_EQ(*entry(window_call(program, window, "Window.getScreenId"), "result"),
              Value(PlatformScreenManager::get_main_screen_id()));

    // Closing: everybody hears it first, the table forgets the window at once, the engine goes
    // one pass later.
    const EngineHandle engine = *context()->window_manager.borrow()->get_engine_for_window(window);
    program->broadcasts.clear();
    window_call(program, window, "Window.close");
    EXPECT_FALSE(context()->window_manager.borrow()->get_engine_for_window(window).has_value());
    EXPECT_EQ(context()->window_manager.borrow()->get_platform_window(window), nullptr);
    // The engine's handle was read before the close, because the table can no longer give it
    // afterwards. The removal is waited for, as it happens later than the reply.
    ASSERT_TRUE(pump_until([&] { return context()->engine_manager.borrow()->get_engine(engine) == nullptr; }));
}

TEST(WindowResizeBorderTest, APointInTheBorderNamesItsEdgesAndCornersBothOfTheirs) {
    const QSizeF size(400, 300);
    struct Case {
        QPointF at;
        Qt::Edges expected;
    };
    // The border is 5 wide and lies inside the window. On the left 4.9 is in and 5 is out; on the
    // right, with width 400, it starts at 400 - 5 = 395, so 394.9 is out. Points at -1 or at
    // exactly 400 or 300 are outside the window and name no edge.
    const Case cases[] = {
        {{200, 150}, {}},
        {{0, 150}, Qt::LeftEdge},
        {{4.9, 150}, Qt::LeftEdge},
        {{5, 150}, {}},
        {{399, 150}, Qt::RightEdge},
        {{395, 150}, Qt::RightEdge},
        {{394.9, 150}, {}},
        {{200, 0}, Qt::TopEdge},
        {{200, 299}, Qt::BottomEdge},
        {{2, 2}, Qt::LeftEdge | Qt::TopEdge},
        {{398, 298}, Qt::RightEdge | Qt::BottomEdge},
        {{398, 1}, Qt::RightEdge | Qt::TopEdge},
        {{-1, 150}, {}},
        {{400, 150}, {}},
        {{200, 300}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resize_edges_at(c.at, size), c.expected) << c.at.x() << "," << c.at.y();
}

TEST_F(WindowManagerTest, OnlyAFramelessResizableWindowResizesByItsBorder) {
    auto window_opened = open_window();
    const WindowHandle window = window_opened.first;
    WindowProgram* const program = window_opened.second;
    window_call(program, window, "WindowManager.initWindow");
    auto platform = context()->window_manager.borrow()->get_window(window)->platform_window;
    struct Case {
        WindowFrame frame;
        bool resizable;
        bool expected;
    };
    const Case cases[] = {{WindowFrame::NoTitle, true, true},   {WindowFrame::NoFrame, true, true}, {WindowFrame::NoTitle, false, false},
                          {WindowFrame::Regular, true, false}, {WindowFrame::Regular, false, false}};
    // One window is restyled again and again, so the answer must follow the latest style and keep
    // nothing of the one before. A regular frame never resizes by the border, resizable or not.
    for (const Case& c : cases) {
        WindowStyle style;
        style.frame = c.frame;
        style.can_resize = c.resizable;
        ASSERT_TRUE(platform->set_style(style));
        EXPECT_EQ(platform->resizes_by_border(), c.expected) << int(c.frame) << " " << c.resizable;
    }
}

// The child never calls initWindow, so its Window methods are seen to work without it.
TEST_F(WindowManagerTest, AModalWindowClosedWithoutAResultAnswersNull) {
    auto parent_opened = open_window();
    const WindowHandle parent = parent_opened.first;
    WindowProgram* const parent_program = parent_opened.second;
    window_call(parent_program, parent, "WindowManager.createWindow", map({{"parent", Value(parent.value)}, {"initData", Value()}}));
    ASSERT_TRUE(pump_until([&] { return programs_.size() == 2; }));
    WindowProgram* child_program = programs_[1].get();
    const WindowHandle child{2};
    window_call(child_program, child, "Window.readyToShow");

    auto modal_answer = std::make_shared<std::optional<Value>>();
    // Sent without waiting: the reply comes only when the child closes, so a waiting call would
    // use up its passes and return "no answer".
    kit::startDetached([](kit::BasicMessageChannel ch, Value envelope, std::shared_ptr<std::optional<Value>> out) -> QCoro::Task<> {
        *out = co_await ch.send(envelope);
    }(parent_program->dispatcher,
                                          map({{"targetWindowHandle", Value(child.value)}, {"channel", Value(kWindowManagerInnerChannel)},
                                               {"method", Value("Window.showModal")}, {"arguments", Value()}}),
                                          modal_answer));
    // The modal state is reached some passes after sending, and the reply must still be open at
    // that point.
    ASSERT_TRUE(pump_until([&] { return context()->window_manager.borrow()->get_window(child)->platform_window->is_modal(); }));
    EXPECT_FALSE(modal_answer->has_value());
    const auto supported = from_value<WindowGeometryFlags>(*entry(window_call(child_program, child, "Window.supportedGeometry"), "result"));
    // While modal, the window cannot be moved by its frame origin, but its frame size can still be
    // set.
    EXPECT_FALSE(supported->frame_origin);
    EXPECT_TRUE(supported->frame_size);

    // Closing is what releases the parent's pending call. No result was given, so the parent gets
    // an ordinary result envelope holding Null, not an error.
    window_call(child_program, child, "Window.close");
    ASSERT_TRUE(pump_until([&] { return modal_answer->has_value(); }));
    EXPECT_EQ(**modal_answer, map({{"result", Value()}}));
}

}  // namespace
}  // namespace panecraft
