/*
 * Drives a delayed drag recognizer, a pointer-kind detector, a held-key tracker and a multi-touch
 * detector with input, and checks what each reports. The drag test runs on a fake clock, so delays
 * pass only when the test advances it, and the recorded log is compared as a whole, order
 * included. The other tests each create an engine, reach the state under test through it, and send
 * events through Qt to windows that are shown first. Within such a test the state carries over
 * from step to step, so the order of the events matters.
 */
#include "ui/zyn_native_extensions/pointer_tracking.h"
#include "ui/zyn_native_extensions/held_keys.h"

#include "kit/async/fake_clock.h"
#include "kit/engine/engine_instance.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

// A drag that writes down what it is told.
struct RecordingDrag final : SingleDrag {
    // The log is borrowed, not owned, so it has to outlive every drag that writes to it.
    explicit RecordingDrag(std::vector<std::string>* log) : log_(log) {}
    void update(const SingleDragUpdateDetails& d) override { log_->push_back("update " + std::to_string(int(d.globalPosition.x()))); }
    void end(const SingleDragEndDetails& d) override { log_->push_back("end " + std::to_string(int(d.velocity.x()))); }
    void cancel() override { log_->push_back("cancel"); }
    void longPressRecognized() override { log_->push_back("recognized"); }
    std::vector<std::string>* log_;
};

// Starts and later drag calls go into one log, so a test sees them as a single sequence.
class DelayedDragTest : public ::testing::Test {
protected:
    // The start callback captures the fixture, so a recognizer must not outlive it; draggable is
    // captured by value because the parameter is gone once make returns.
    SingleDragDelayedGestureRecognizer make(bool draggable = true) {
        return SingleDragDelayedGestureRecognizer(
            [this](QPointF at) {
                log.push_back("start " + std::to_string(int(at.x())));
                return std::make_shared<RecordingDrag>(&log);
            },
            [draggable](QPointF) { return draggable; });
    }
    kit::FakeClock clock;
    // Members are built in declaration order and destroyed in reverse, so the scope always ends
    // while the clock it refers to still exists.
    kit::ClockScope scope{clock, clock};
    std::vector<std::string> log;
};

TEST_F(DelayedDragTest, TheDragBeginsAfterTheDelayAndTheWayTheGestureEndsDecidesItsEnd) {
    using namespace std::chrono_literals;
    // The field at is how long the pointer has been down when finish runs, and expected is the
    // complete log, so an extra entry fails the case as well as a missing one.
    struct Case {
        const char* name;
        std::chrono::milliseconds at;
        std::function<void(SingleDragDelayedGestureRecognizer&)> finish;
        std::vector<std::string> expected;
    };
    // The times sit on either side of two steps: at 100 ms nothing has started, at 200 ms the drag
    // has started, and at 320 ms it is also recognized. A release with 5 at 200 ms gives "end 0",
    // as the velocity is not passed on before recognition, while 7 at 320 ms gives "end 7". A
    // cancel likewise ends an unrecognized drag but cancels a recognized one.
    const std::vector<Case> cases = {
        {"a cancel at 200 ms ends the drag", 200ms, [](auto& r) { r.cancel(); }, {"start 10", "end 0"}},
        {"a release at 200 ms ends the drag", 200ms, [](auto& r) { r.release(QPointF(5, 0)); }, {"start 10", "end 0"}},
        {"a rejection at 200 ms cancels it", 200ms, [](auto& r) { r.reject(); }, {"start 10", "cancel"}},
        {"a cancel at 100 ms leaves no drag", 100ms, [](auto& r) { r.cancel(); }, {}},
        {"a rejection at 100 ms leaves no drag", 100ms, [](auto& r) { r.reject(); }, {}},
        {"wandering off at 100 ms leaves no drag", 100ms, [](auto& r) { r.move(QPointF(40, 0)); }, {}},
        {"held past 300 ms, moved and lifted", 320ms,
         [](auto& r) {
             // After recognition a move is an update; a move at 100 ms, to x 40, makes the gesture
             // fail instead.
             r.move(QPointF(60, 0));
             r.release(QPointF(7, 0));
         },
         {"start 10", "recognized", "update 60", "end 7"}},
        {"held past 300 ms and cancelled", 320ms, [](auto& r) { r.cancel(); }, {"start 10", "recognized", "cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto recognizer = make();
        ASSERT_TRUE(recognizer.addPointer(3, QPointF(10, 10)));
        EXPECT_EQ(recognizer.acceptedPointer(), 3);
        clock.elapse(c.at);
        c.finish(recognizer);
        // Lets leftover timers run out, so a start or recognition arriving after the gesture
        // finished would show up in the log.
        clock.elapse(1s);
        EXPECT_EQ(log, c.expected);
    }
    // The lift handed over before the timers ran (a busy loop): the events' own times decide.
    {
        log.clear();
        auto held = make();
        ASSERT_TRUE(held.addPointer(4, QPointF(10, 10), 5000));
        // The fake clock has not moved since the pointer went down, so only the event times tell
        // the length: 6100 - 5000 = 1100 ms. The start and the recognition are therefore expected
        // before the end, which keeps its velocity of 5.
        held.release(QPointF(5, 0), 6100);
        clock.elapse(1s);
        EXPECT_EQ(log, (std::vector<std::string>{"start 10", "recognized", "end 5"})) << "held 1100 ms by its events";
        log.clear();
        auto tapped = make();
        ASSERT_TRUE(tapped.addPointer(4, QPointF(10, 10), 5000));
        // Here 5200 - 5000 = 200 ms told by the events alone leaves no drag, although 200 ms on
        // the clock was enough for a start in the cases above.
        tapped.release(QPointF(5, 0), 5200);
        clock.elapse(1s);
        EXPECT_TRUE(log.empty()) << "a tap of 200 ms by its events stays a tap";
    }
    log.clear();
    auto refused = make(false);
    EXPECT_FALSE(refused.addPointer(1, QPointF(10, 10)));
    clock.elapse(1s);
    EXPECT_TRUE(log.empty()) << "a refused pointer starts nothing";
    EXPECT_FALSE(refused.acceptedPointer());
}

TEST(PointerDeviceKindDetectorTest, UnknownKindsChangeNothingAndEveryChangeIsAnnounced) {
    kit::EngineInstance engine;
    PointerDeviceKindDetector& detector = PointerDeviceKindDetector::instance(engine);
    int changes = 0;
    detector.changed().addListener([&] { ++changes; });
    EXPECT_EQ(detector.kind(), PointerKind::mouse);
    // Each pair is the kind observed and the kind expected afterwards.
    const std::vector<std::pair<PointerKind, PointerKind>> steps = {
        {PointerKind::touch, PointerKind::touch}, {PointerKind::unknown, PointerKind::touch}, {PointerKind::touch, PointerKind::touch},
        {PointerKind::mouse, PointerKind::mouse}, {PointerKind::stylus, PointerKind::stylus}};
    for (const auto& [seen, now] : steps) {
        detector.observe(seen);
        EXPECT_EQ(detector.kind(), now);
    }
    // From the initial mouse, the changes are to touch, to mouse and to stylus; the unknown and
    // the repeated touch add nothing.
    EXPECT_EQ(changes, 3);
    // A real touch on a window reaches it before the views.
    QLabel view(QStringLiteral("touch"));
    view.resize(100, 60);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Leaves stylus for mouse, so that the touch expected below can only come from the window's
    // events.
    detector.observe(PointerKind::mouse);
    QPointingDevice* touch = QTest::createTouchDevice();
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // press and release arrive as two events.
    QTest::touchEvent(&view, touch).press(0, QPoint(10, 10));
    QTest::touchEvent(&view, touch).release(0, QPoint(10, 10));
    EXPECT_EQ(detector.kind(), PointerKind::touch);
}

TEST(HeldKeysTest, TheKeysSeenDownAndTheSideOfEachModifier) {
    kit::EngineInstance engine;
    HeldKeys& keys = HeldKeys::instance(engine);
    QLabel window(QStringLiteral("keys"));
    // Showing the label creates the native window that windowHandle() returns below.
    window.show();
    // As X11 reports them: keycode (evdev + 8) and keysym.
    const auto send = [&](QEvent::Type type, int key, quint32 keycode, quint32 keysym, bool repeat = false) {
        // The keycode travels as the native scan code and the keysym as the native virtual key. No
        // modifiers are set, so the tracker has to work from the key and these two codes.
        QKeyEvent event(type, key, Qt::NoModifier, keycode, keysym, 0, QString(), repeat);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    };
    using T = QEvent::Type;
    // A zero means that code is not given. Keycode 37 is evdev 29 + 8 and 105 is 97 + 8; with
    // neither code, Control is expected to count as the left one.
    struct Case {
        const char* name;
        quint32 keycode, keysym;
        bool left;
    } cases[] = {{"left by keysym", 0, 0xffe3, true},
                 {"right by keysym", 0, 0xffe4, false},
                 {"left by keycode", 37, 0, true},
                 {"right by keycode", 105, 0, false},
                 {"side not told", 0, 0, true}};
    for (const auto& c : cases) {
        send(T::KeyPress, Qt::Key_Control, c.keycode, c.keysym);
        EXPECT_EQ(keys.held().size(), 1u) << c.name;
        EXPECT_EQ(keys.onlyLeftControl(), c.left) << c.name;
        // Another key with it: no longer Control alone; a repeat changes nothing.
        send(T::KeyPress, Qt::Key_Shift, 50, 0xffe1);
        // Were the repeat stored as a second press, the single release below would leave Shift
        // behind and the check for an empty set would fail.
        send(T::KeyPress, Qt::Key_Shift, 50, 0xffe1, true);
        EXPECT_FALSE(keys.onlyLeftControl()) << c.name;
        send(T::KeyRelease, Qt::Key_Shift, 50, 0xffe1);
        EXPECT_EQ(keys.onlyLeftControl(), c.left) << c.name;
        send(T::KeyRelease, Qt::Key_Control, c.keycode, c.keysym);
        EXPECT_TRUE(keys.held().empty()) << c.name;
    }
    // A key whose release happens in another application is forgotten when this one goes.
    send(T::KeyPress, Qt::Key_A, 38, 'a');
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_TRUE(keys.held().empty());
}

TEST(MultiTouchDetectorTest, TwoFingersOnTheEnginesDetectorsAreMultiTouch) {
    // Declared before the window, so it outlives the detectors, which are destroyed with their
    // parent window.
    kit::EngineInstance engine;
    QWidget window;
    window.resize(300, 100);
    auto* left = new MultiTouchDetector(engine, new QLabel(QStringLiteral("left")), &window);
    left->setGeometry(0, 0, 150, 100);
    auto* right = new MultiTouchDetector(engine, new QLabel(QStringLiteral("right")), &window);
    right->setGeometry(150, 0, 150, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointingDevice* touch = QTest::createTouchDevice();
    QTest::touchEvent(&window, touch).press(0, QPoint(20, 20));
    EXPECT_FALSE(MultiTouchDetector::isMultiTouchActive(engine));
    // The first finger is listed as stationary to keep it in the event. x 20 falls on the left
    // detector and x 200 on the right one, so the two points are added up across detectors.
    QTest::touchEvent(&window, touch).stationary(0).press(1, QPoint(200, 20));
    EXPECT_TRUE(MultiTouchDetector::isMultiTouchActive(engine));
    QTest::touchEvent(&window, touch).release(0, QPoint(20, 20)).stationary(1);
    EXPECT_FALSE(MultiTouchDetector::isMultiTouchActive(engine));
    QTest::touchEvent(&window, touch).release(1, QPoint(200, 20));
    EXPECT_FALSE(MultiTouchDetector::isMultiTouchActive(engine));
}

// A widget counting the mouse presses Qt makes from the primary touch point.
class PressCounter final : public QWidget {
public:
    int presses = 0;

protected:
    // The base handler, which would ignore the event, is not called, so the press stays accepted
    // here.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(MultiTouchDetectorTest, ItTakesNoTouchSoAFingerOnItsChildIsStillAPress) {
    kit::EngineInstance engine;
    QWidget window;
    window.resize(300, 100);
    auto* child = new PressCounter;
    auto* detector = new MultiTouchDetector(engine, child, &window);
    detector->setGeometry(0, 0, 150, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointingDevice* touch = QTest::createTouchDevice();
    QTest::touchEvent(&window, touch).press(0, QPoint(20, 20));
    // Both fingers are inside the one detector, which spans x 0 to 150.
    QTest::touchEvent(&window, touch).stationary(0).press(1, QPoint(60, 20));
    EXPECT_TRUE(MultiTouchDetector::isMultiTouchActive(engine));
    QTest::touchEvent(&window, touch).release(0, QPoint(20, 20)).release(1, QPoint(60, 20));
    EXPECT_FALSE(MultiTouchDetector::isMultiTouchActive(engine));
    // Polls while running the event loop, as the press may arrive late. Two fingers went down, but
    // only the primary one makes a press.
    QTRY_COMPARE(child->presses, 1);
    // A second window's detector of the same engine: a finger in each is two points.
    QWidget other;
    other.resize(100, 100);
    new MultiTouchDetector(engine, new QWidget, &other);
    other.findChild<MultiTouchDetector*>()->setGeometry(0, 0, 100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::touchEvent(&window, touch).press(0, QPoint(20, 20));
    EXPECT_FALSE(MultiTouchDetector::isMultiTouchActive(engine));
    // This point has id 0, as does the one in the first window, so counting by id alone would find
    // a single finger.
    QTest::touchEvent(&other, touch).press(0, QPoint(20, 20));
    EXPECT_TRUE(MultiTouchDetector::isMultiTouchActive(engine));
    // Gone with a finger down: its point no longer counts.
    delete detector;
    // One finger is left, in the other window. The child went with its detector, so it must not be
    // used from here on.
    EXPECT_FALSE(MultiTouchDetector::isMultiTouchActive(engine));
    // Both fingers lift (a finger left down would go on steering the mouse Qt makes from it).
    QTest::touchEvent(&window, touch).release(0, QPoint(20, 20));
    QTest::touchEvent(&other, touch).release(0, QPoint(20, 20));
    EXPECT_FALSE(MultiTouchDetector::isMultiTouchActive(engine));
}

}  // namespace
}  // namespace zyn
