/*
 * Checks the conversion of Qt screen frames to global coordinates, then the screen manager's
 * method channel as a UI engine sees it. The first test is pure arithmetic on lists of frames. The
 * second launches three engines and sends real channel calls; a call, even to an unknown method,
 * enters the calling engine in the set that is told of screen changes, and removing the engine
 * takes it out again. The order of calls therefore matters: which engines have called decides who
 * is notified.
 */
#include "host/panecraft/shell/screen_manager.h"

#include "host/panecraft/shell/tests/shell_test_support.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace panecraft {
namespace {

using testing::ShellFixture;
using testing::call_from_ui;

// The top line is the smallest y of the frames and the origin, and it is subtracted from y while x
// stays as it is. With a second screen at y -1080 the top is -1080, so the primary moves from 0 to
// 1080 and the second to 0. A lone screen at y 200 keeps its 200, because the origin counts as
// well.
TEST(PlatformScreenManagerTest, GlobalCoordinatesCountDownFromTheTopOfTheUnionOfScreens) {
    struct Case {
        const char* name;
        std::vector<Rect> frames;  // Qt's y-down frames; the first is the primary screen
        std::vector<Rect> global;
    };
    const std::vector<Case> cases = {
        {"one screen at the origin", {{0, 0, 1440, 900}}, {{0, 0, 1440, 900}}},
        {"a second screen above the first", {{0, 0, 1440, 900}, {0, -1080, 1920, 1080}},
         {{0, 1080, 1440, 900}, {0, 0, 1920, 1080}}},
        {"a second screen to the left keeps its negative x", {{0, 0, 1440, 900}, {-1920, 100, 1920, 1080}},
         {{0, 0, 1440, 900}, {-1920, 100, 1920, 1080}}},
        {"screens entirely below the origin: the union starts at the origin", {{0, 200, 800, 600}},
         {{0, 200, 800, 600}}},
    };
    for (const Case& c : cases) {
        const double top = PlatformScreenManager::top_line(c.frames);
        std::vector<Rect> global;
        // One top line serves the whole list. Working it out per frame would lose the offsets
        // between screens.
        for (const Rect& frame : c.frames) global.push_back(PlatformScreenManager::to_global(frame, top));
        EXPECT_EQ(global, c.global) << c.name;
    }
    // A work area without a 25-point panel on top.
    EXPECT_EQ(PlatformScreenManager::to_global({0, 25, 1440, 875}, 0), (Rect{0, 25, 1440, 875}));
}

// The third engine makes no call at all and serves as the control for the notification part.
TEST(ScreenManagerTest, AnswersScreensMainScreenAndPointsAndTellsEveryEngineThatCalledOfChanges) {
    ShellFixture shell;
    ContextRef& context = shell.make_context();
    auto [first, first_ui] = shell.launch_engine();
    auto [second, second_ui] = shell.launch_engine();
    auto [third, third_ui] = shell.launch_engine();
    (void)third;
    (void)third_ui;

    const auto screens_answer = call_from_ui(first_ui->uiMessenger(), kScreenManagerChannel, "ScreenManager.getScreens");
    ASSERT_TRUE(screens_answer.value);
    const auto screens = from_value<std::vector<Screen>>(*screens_answer.value);
    ASSERT_TRUE(screens.has_value());
    // The expected values come from Qt at run time, so the test does not depend on the displays of
    // the machine it runs on.
    ASSERT_EQ(screens->size(), std::size_t(QGuiApplication::screens().size()));
    ASSERT_FALSE(screens->empty());
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_NE((*screens)[0].id, 0);
    EXPECT_EQ((*screens)[0].frame.width, primary->geometry().width());
    EXPECT_EQ((*screens)[0].frame.height, primary->geometry().height());
    EXPECT_EQ((*screens)[0].scaling_factor, primary->devicePixelRatio());

    // The second engine only asks an unknown method: it is not implemented, but it listens now.
    const auto unknown = call_from_ui(second_ui->uiMessenger(), kScreenManagerChannel, "ScreenManager.flip");
    EXPECT_TRUE(unknown.not_implemented);

    // The answer is a bare id, to be matched with the list from getScreens, where the primary
    // screen comes first.
    const auto main_screen = call_from_ui(first_ui->uiMessenger(), kScreenManagerChannel, "ScreenManager.getMainScreen");
    ASSERT_TRUE(main_screen.value && main_screen.value->as_i64());
    EXPECT_EQ(*main_screen.value->as_i64(), (*screens)[0].id);

    // Logical and system coordinates are the same here, so both directions must return the point
    // unchanged.
    const Value point = to_value(Point{10, 20});
    for (const char* method : {"ScreenManager.logicalToSystem", "ScreenManager.systemToLogical"}) {
        const auto answer = call_from_ui(first_ui->uiMessenger(), kScreenManagerChannel, method, point);
        ASSERT_TRUE(answer.value) << method;
        EXPECT_EQ(*answer.value, point) << method;
    }
    const auto bad_point = call_from_ui(first_ui->uiMessenger(), kScreenManagerChannel, "ScreenManager.logicalToSystem",
                                        Value("not a point"));
    EXPECT_TRUE(bad_point.error_code.has_value());

    // Changes reach the engines that called, and no longer a destroyed one.
    int first_told = 0;
    int second_told = 0;
    int third_told = 0;
    // Installs the UI side of the channel and counts matching notifications. The channel object is
    // a temporary, but its handler stays in place after this function returns. The counter is
    // passed by pointer and must still exist when a message arrives.
    const auto listen = [](kit::EngineInstance* ui, int* counter) {
        kit::MethodChannel(ui->uiMessenger(), kScreenManagerChannel).setMethodCallHandler([counter](MethodCall call) -> QCoro::Task<Value> {
            if (call.method == "ScreenManager.screensChanged" && call.arguments.is_null()) ++*counter;
            co_return Value();
        });
    };
    listen(first_ui, &first_told);
    listen(second_ui, &second_told);
    listen(third_ui, &third_told);
    const auto& manager = context->screen_manager->handler();
    // Stands in for a real screen change, so no display has to be altered.
    manager->borrow()->screen_configuration_changed();
    // Messages are delivered by the event loop, so the counters change while it is pumped and not
    // inside the call above.
    ASSERT_TRUE(testing::pump_until([&] { return first_told == 1 && second_told == 1; }));
    EXPECT_EQ(third_told, 0);

    // Removal has to clear the engine from the listening set at once; otherwise the next change
    // would be sent to an engine that no longer exists.
    ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(second));
    EXPECT_EQ(manager->borrow()->listening_engines().count(second), 0u);
    manager->borrow()->screen_configuration_changed();
    ASSERT_TRUE(testing::pump_until([&] { return first_told == 2; }));
    // The first engine's second notification has arrived by now, while the removed engine stays at
    // the one it got earlier.
    EXPECT_EQ(second_told, 1);
}

}  // namespace
}  // namespace panecraft
