#include "kit/async/fake_clock.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/simulation.h"
#include "kit/widgets/window_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace kit {
namespace {

using namespace std::chrono_literals;

class AnimationTest : public ::testing::Test {
protected:
    FakeClock clock;
    ClockScope scope{clock, clock};
};

TEST(Curves, NamedCurvesHaveTheirCssPoints) {
    struct Case { Curve curve; double t; double expected; } cases[] = {
        {curves::linear(), 0.3, 0.3},
        {curves::easeInOutCubic(), 0.5, 0.5169},
        {curves::easeInOutCubic(), 0.25, 0.0872},
        {curves::easeInOut(), 0.25, 0.1291},
        {curves::easeIn(), 0.5, 0.3153},
        {curves::easeOut(), 0.5, 0.6847},
        {curves::ease(), 0.5, 0.8024},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.transform(c.t), c.expected, 0.002) << c.t;
    EXPECT_EQ(curves::easeInOutCubic().transform(0), 0);
    EXPECT_EQ(curves::easeInOutCubic().transform(1), 1);
    EXPECT_EQ(curves::easeIn(), Curve::cubic(0.42, 0, 1, 1));
    EXPECT_FALSE(curves::easeIn() == curves::easeOut());
}

// The released spring overshoots past 1 and comes back, starting from 0 and ending at 1.
TEST(Curves, ElasticOutOvershootsAndSettles) {
    const Curve curve = curves::elasticOut(1.1);
    EXPECT_NEAR(curve.transform(0.1), 0.5794, 0.001);
    EXPECT_NEAR(curve.transform(0.5), 1.0300, 0.001);
    EXPECT_NEAR(curves::elasticOut().transform(0.3), 1.0, 0.001);
    EXPECT_EQ(curve.transform(0), 0);
    EXPECT_EQ(curve.transform(1), 1);
}

TEST(SpringSimulationTest, UnderDampedSpringFollowsItsClosedForm) {
    SpringSimulation spring({1, 405, 27}, 0, 1, 0);
    for (double t : {0.05, 0.1545, 0.2105, 0.3, 0.5}) {
        const double expected = 1 - std::exp(-13.5 * t) * (std::cos(14.9248 * t) + 0.9045 * std::sin(14.9248 * t));
        EXPECT_NEAR(spring.x(t), expected, 1e-4) << t;
    }
    EXPECT_NEAR(spring.x(0.2105), 1.0583, 1e-3);
    EXPECT_EQ(spring.x(0), 0);
    EXPECT_FALSE(spring.isDone(0.3));
    EXPECT_TRUE(spring.isDone(1.0));
    // Critically and over-damped springs end at their target without overshooting.
    SpringSimulation critical({1, 100, 20}, 2, 1, 0);
    SpringSimulation over({1, 100, 50}, 2, 1, 0);
    for (double t = 0; t < 2; t += 0.05) {
        EXPECT_GE(critical.x(t), 1 - 1e-9);
        EXPECT_GE(over.x(t), 1 - 1e-9);
    }
    EXPECT_NEAR(critical.x(3), 1, 1e-3);
    EXPECT_NEAR(over.dx(0), 0, 1e-9);
}

TEST_F(AnimationTest, FramePhasesRunInOrderAtTheClocksTime) {
    QWidget window;
    window.show();
    WindowContext& context = WindowContext::of(&window);
    std::vector<QString> order;
    std::int64_t frameTime = 0;
    FrameScheduler& frames = context.scheduler();
    frames.addEndOfFrameCallback([&] { order.push_back("end"); });
    frames.addPostFrameCallback([&] {
        order.push_back("post");
        // Added during a frame: waits for the next one.
        frames.addPostFrameCallback([&] { order.push_back("post-next"); });
    });
    frames.addPrePaintCallback([&] { order.push_back("pre-paint"); });
    frames.addLayoutCallback([&] { order.push_back("layout"); });
    frames.addFrameCallback([&](std::int64_t micros) {
        order.push_back("animation");
        frameTime = micros;
    });
    EXPECT_TRUE(frames.hasScheduledFrame());
    EXPECT_TRUE(order.empty());
    // Asked for after a quiet spell, the frame runs as soon as the event loop is free: it does
    // not wait out a frame period.
    const std::int64_t asked = clock.nowMicros();
    clock.flush();
    EXPECT_EQ(order, (std::vector<QString>{"animation", "layout", "pre-paint", "post", "end"}));
    EXPECT_EQ(frameTime, asked);
    // The callback added during that frame runs one period after it, not before.
    clock.advance(15ms);
    EXPECT_EQ(order.back(), "end");
    clock.advance(1ms);
    EXPECT_EQ(order.back(), "post-next");
    // Nothing asks for a frame any more: the timer stops.
    clock.advance(16ms);
    EXPECT_FALSE(frames.hasScheduledFrame());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// Frames that follow each other keep to the frame period, measured from the frame before, also
// when the next one is asked for late in the period; after a quiet spell the next runs at once.
TEST_F(AnimationTest, FramesKeepThePeriodWhileTheyFollowAndRunAtOnceAfterAQuietSpell) {
    QWidget window;
    window.show();
    FrameScheduler& frames = WindowContext::of(&window).scheduler();
    std::vector<std::int64_t> times;
    std::function<void(std::int64_t)> again = [&](std::int64_t micros) {
        times.push_back(micros);
        if (times.size() < 4) frames.addFrameCallback(again);
    };
    const std::int64_t start = clock.nowMicros();
    frames.addFrameCallback(again);
    clock.advance(100ms);
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], start + std::int64_t(i) * FrameScheduler::kFrameMicros) << i;
    // A layout asked for 10 ms after a frame waits for the rest of that frame's period.
    times.clear();
    frames.addFrameCallback([&](std::int64_t micros) { times.push_back(micros); });
    clock.flush();
    ASSERT_EQ(times.size(), 1u);
    const std::int64_t last = times.back();
    clock.advance(10ms);
    bool laidOut = false;
    frames.addLayoutCallback([&] { laidOut = true; });
    clock.advance(5ms);
    EXPECT_FALSE(laidOut);
    clock.advance(1ms);
    EXPECT_TRUE(laidOut);
    EXPECT_EQ(frames.lastFrameMicros(), last + FrameScheduler::kFrameMicros);
    // Quiet for a while: the next ask runs without waiting.
    clock.advance(200ms);
    laidOut = false;
    frames.addLayoutCallback([&] { laidOut = true; });
    clock.flush();
    EXPECT_TRUE(laidOut);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// A post-frame callback sees the frame's paint done; end-of-frame callbacks (bookkeeping) do not
// make the frame paint inside itself: Qt's update request paints once the frame is over, so a
// window rendered right after the frame is not painted twice.
TEST_F(AnimationTest, OnlyPostFrameCallbacksMakeTheFramePaintInsideItself) {
    class Counting final : public QWidget {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    Counting window;
    window.resize(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    FrameScheduler& frames = WindowContext::of(&window).scheduler();
    const int before = window.paints;
    int seenAtEnd = -1;
    window.update();
    frames.addEndOfFrameCallback([&] { seenAtEnd = window.paints; });
    frames.runFrame();
    EXPECT_EQ(seenAtEnd, before);
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    EXPECT_EQ(window.paints, before + 1);
    int seenAfter = -1;
    window.update();
    frames.addPostFrameCallback([&] { seenAfter = window.paints; });
    frames.addEndOfFrameCallback([&] { seenAtEnd = window.paints; });
    frames.runFrame();
    EXPECT_EQ(seenAfter, before + 2);
    EXPECT_EQ(seenAtEnd, before + 2);
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    EXPECT_EQ(window.paints, before + 2);
}

TEST_F(AnimationTest, ImplicitValueShowsFirstTargetAtOnceAndRetargetsFromCurrent) {
    QWidget window;
    window.show();
    int changes = 0;
    AnimatedValue<double> value(&window, 100, curves::linear(), [&] { ++changes; });
    value.setTarget(10);
    EXPECT_EQ(value.value(), 10);
    EXPECT_FALSE(value.isAnimating());
    value.setTarget(20);
    EXPECT_EQ(value.value(), 10);
    clock.advance(48ms);  // three frames
    EXPECT_NEAR(value.value(), 14.8, 1e-9);
    // A new target starts from where the animation has got to, with the full duration.
    value.setTarget(0);
    clock.advance(48ms);
    EXPECT_NEAR(value.value(), 14.8 * (1 - 0.48), 1e-9);
    clock.advance(64ms);
    EXPECT_EQ(value.value(), 0);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_GT(changes, 3);
    // An equal target changes nothing.
    const int before = changes;
    value.setTarget(0);
    clock.advance(32ms);
    EXPECT_EQ(changes, before);
}

TEST_F(AnimationTest, DriversAreMutedWhileTheirOwnerIsHidden) {
    QWidget window;
    window.show();
    QWidget child(&window);
    child.show();
    AnimationDriver driver(&child, {100});
    driver.forward();
    clock.advance(32ms);
    const double shown = driver.value();
    EXPECT_NEAR(shown, 0.32, 1e-9);
    child.hide();
    clock.advance(32ms);
    EXPECT_EQ(driver.value(), shown);
    // Time ran on meanwhile: shown again, the driver is where the clock says.
    child.show();
    clock.advance(16ms);
    EXPECT_NEAR(driver.value(), 0.80, 1e-9);
    clock.advance(32ms);
    EXPECT_EQ(driver.value(), 1);
    EXPECT_EQ(driver.status(), AnimationStatus::completed);
}

// A driver whose owner is hidden before its animation ends still ends with it: its value and
// status are the end's, and the window asks for no more frames (a button hidden during its
// fade kept the window's frames running at 60 a second, so that every later scroll waited for
// the next of them). One that repeats has no end and waits where it was.
// A spinner on a hidden page waits without frames: the window does not wake at every period
// for it. Shown again, it moves on from where it waited.
TEST_F(AnimationTest, AHiddenDriverThatRepeatsAsksForNoFramesUntilItsOwnerShows) {
    QWidget window;
    window.show();
    QWidget page(&window);
    page.show();
    QWidget spinnerOwner(&page);
    spinnerOwner.show();
    FrameScheduler& frames = WindowContext::of(&window).scheduler();
    AnimationDriver spinner(&spinnerOwner, {100});
    spinner.repeat(100);
    clock.advance(48ms);
    EXPECT_TRUE(frames.hasScheduledFrame());
    page.hide();
    clock.advance(32ms);
    const double at = spinner.value();
    const std::int64_t framesRun = frames.frameCount();
    EXPECT_FALSE(frames.hasScheduledFrame());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(1s);
    EXPECT_EQ(frames.frameCount(), framesRun);
    EXPECT_EQ(spinner.value(), at);
    EXPECT_TRUE(spinner.isAnimating());
    // Its page shown (not the spinner itself): the frames come back.
    page.show();
    EXPECT_TRUE(frames.hasScheduledFrame());
    clock.advance(48ms);
    EXPECT_GT(frames.frameCount(), framesRun + 1);
    EXPECT_NE(spinner.value(), at);
}

// A window off the screen (here minimised; unmapped, its platform window no longer exposed, is
// the same) runs no frames for its animations, whose time runs on; back on the screen, they go on
// at the time it is.
TEST_F(AnimationTest, AWindowOffTheScreenRunsNoFramesForItsAnimationsUntilItIsBack) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FrameScheduler& frames = WindowContext::of(&window).scheduler();
    AnimationDriver fade(&window, {1000});
    fade.forward();
    clock.advance(100ms);
    EXPECT_NEAR(fade.value(), 0.1, 0.02);
    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
    clock.advance(32ms);
    const std::int64_t framesRun = frames.frameCount();
    const double at = fade.value();
    EXPECT_FALSE(frames.hasScheduledFrame());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(400ms);
    EXPECT_EQ(frames.frameCount(), framesRun);
    EXPECT_EQ(fade.value(), at);
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized(); }));
    EXPECT_TRUE(frames.hasScheduledFrame());
    clock.advance(16ms);
    EXPECT_NEAR(fade.value(), 0.548, 0.02) << "at the time it is, not where it stopped";
    clock.advance(1s);
    EXPECT_EQ(fade.value(), 1);
    EXPECT_FALSE(fade.isAnimating());
}

TEST_F(AnimationTest, AHiddenDriverEndsAtItsEndAndTheWindowsFramesStop) {
    QWidget window;
    window.show();
    QWidget child(&window);
    child.show();
    FrameScheduler& frames = WindowContext::of(&window).scheduler();
    AnimationDriver fade(&child, {100});
    std::vector<AnimationStatus> statuses;
    int values = 0;
    fade.addStatusListener([&](AnimationStatus s) { statuses.push_back(s); });
    fade.addListener([&] { ++values; });
    fade.forward();
    clock.advance(32ms);
    child.hide();
    const int heard = values;
    clock.advance(32ms);
    EXPECT_NEAR(fade.value(), 0.32, 1e-9);
    EXPECT_TRUE(fade.isAnimating());
    EXPECT_EQ(values, heard);
    clock.advance(48ms);
    EXPECT_EQ(fade.value(), 1);
    EXPECT_FALSE(fade.isAnimating());
    EXPECT_EQ(statuses, (std::vector<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed}));
    EXPECT_EQ(values, heard + 1);
    clock.advance(16ms);
    EXPECT_FALSE(frames.hasScheduledFrame());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    const std::int64_t framesRun = frames.frameCount();
    clock.advance(500ms);
    EXPECT_EQ(frames.frameCount(), framesRun);
    // Shown again, it stays at its end.
    child.show();
    clock.advance(32ms);
    EXPECT_EQ(fade.value(), 1);
    EXPECT_EQ(values, heard + 1);

    AnimationDriver spinner(&child, {100});
    spinner.repeat(100);
    clock.advance(48ms);
    child.hide();
    const double at = spinner.value();
    clock.advance(400ms);
    EXPECT_EQ(spinner.value(), at);
    EXPECT_TRUE(spinner.isAnimating());
}

TEST_F(AnimationTest, SpringDriverSettlesAndReportsStatus) {
    QWidget window;
    window.show();
    auto driver = AnimationDriver::unbounded(&window, 2);
    std::vector<AnimationStatus> statuses;
    driver->addStatusListener([&](AnimationStatus s) { statuses.push_back(s); });
    driver->animateWith(std::make_shared<SpringSimulation>(SpringDescription{1, 405, 27}, 2, 1, 0));
    clock.advance(208ms);
    EXPECT_LT(driver->value(), 1);  // the spring dips below its target
    clock.advance(1000ms);
    EXPECT_NEAR(driver->value(), 1, 0.001);
    EXPECT_FALSE(driver->isAnimating());
    EXPECT_EQ(statuses, (std::vector<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed}));
}

TEST_F(AnimationTest, TwoWindowsKeepSeparateFramesAndTooltips) {
    QWidget first, second;
    first.show();
    second.show();
    WindowContext& a = WindowContext::of(&first);
    WindowContext& b = WindowContext::of(&second);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(&WindowContext::of(&first), &a);
    AnimationDriver driver(&first, {100});
    driver.forward();
    // The animation's first frame runs at once; the second window has none.
    clock.flush();
    EXPECT_EQ(a.scheduler().frameCount(), 1);
    EXPECT_EQ(b.scheduler().frameCount(), 0);
    QObject tipA, tipB;
    int hiddenA = 0;
    a.showExclusiveTooltip(&tipA, [&] { ++hiddenA; });
    b.showExclusiveTooltip(&tipB, [] {});
    EXPECT_EQ(hiddenA, 0);
    EXPECT_EQ(a.visibleTooltip(), &tipA);
    QObject tipA2;
    a.showExclusiveTooltip(&tipA2, [] {});
    EXPECT_EQ(hiddenA, 1);
    EXPECT_EQ(b.visibleTooltip(), &tipB);
}

TEST_F(AnimationTest, CallbackErrorsGoToTheCapturedHook) {
    std::vector<std::exception_ptr> errors;
    ErrorHookScope hook([&](std::exception_ptr e) { errors.push_back(e); });
    QWidget window;
    window.show();
    WindowContext& context = WindowContext::of(&window);
    bool later = false;
    context.scheduler().addPostFrameCallback([] { throw std::runtime_error("boom"); });
    context.scheduler().addPostFrameCallback([&] { later = true; });
    clock.advance(16ms);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(later);
}

}  // namespace
}  // namespace kit
