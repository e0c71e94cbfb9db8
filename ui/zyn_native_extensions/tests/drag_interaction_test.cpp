/*
 * Plays scripted finger gestures through the lift, menu and drag state machine on a fake clock,
 * then compares the final state and the exact sequence of callbacks. Rig ties a session to a fake
 * overlay and to callbacks that append words to one shared log. play() turns a list of steps into
 * calls on the drag object and into elapsed time. Calls made between two waits happen at the same
 * instant, so most scripts end with a wait that lets the timers act on them.
 */
#include "ui/zyn_native_extensions/drag_interaction.h"

#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::drag_interaction {
namespace {

using namespace std::chrono_literals;
using State = DragInteractionDrag::State;

// The overlay as the session sees it: it keeps the last state, its menu shows from the state's
// menu factor, and a hide fades for 300 ms before it finishes the session.
class FakeOverlay final : public Overlay {
public:
    // Set by Rig before the session exists; the logging methods use it without a null check.
    std::vector<std::string>* log = nullptr;
    std::vector<DragState> states;
    double extent = 0;
    QRectF preview;
    // A weak pointer, so the overlay does not keep its session alive.
    std::weak_ptr<DragInteractionSession> session;
    std::shared_ptr<kit::Timer> fade;

    void update(const DragState& state) override { states.push_back(state); }
    // Answers from the newest state the session sent, or 0 before the first one. The session thus
    // reads back its own last update.
    double menuFactor() const override { return states.empty() ? 0 : states.back().menuFactor; }
    double menuDragOffset() const override { return states.empty() ? 0 : states.back().menuDragOffset; }
    double menuDragExtent() const override { return extent; }
    void menuDragEnded(double) override { log->push_back("menuDragEnded"); }
    bool isMenuPreviewAtPosition(QPointF position) const override { return preview.contains(position); }
    // Hiding does not end the session at once. The cancel comes 300 ms later, and if the session
    // has gone by then the timer does nothing.
    void hide() override {
        log->push_back("overlay hides");
        fade = kit::currentTimers().startTimer(300ms, [this] {
            if (auto s = session.lock()) s->cancel();
        });
    }
    std::optional<TargetedWidgetSnapshot> snapshot() override { return std::nullopt; }
    void remove() override { log->push_back("overlay removed"); }
};

struct Rig {
    kit::FakeClock clock;
    // Makes the fake clock current for as long as the rig lives. It stands before the session so
    // that timers the session creates run on this clock, and it is destroyed after the session.
    kit::ClockScope scope{clock, clock};
    std::vector<std::string> log;
    std::shared_ptr<FakeOverlay> overlay = std::make_shared<FakeOverlay>();
    bool multiTouch = false;
    // What the drag service does with a hand-over: start a drag (reporting later) or refuse.
    bool dragStarts = true;
    // Filled by the beginDrag callback even when the drag is refused, so a test can also send a
    // report that comes after a refusal.
    std::function<void()> dragDone;
    std::shared_ptr<DragInteractionSession> session;

    // What the item can do follows from which parts of the configuration are set: without
    // beginDrag it cannot be dragged, without a menu none opens. The callbacks capture this, so a
    // Rig must stay where it was built.
    Rig(bool withMenu, bool withDrag) {
        overlay->log = &log;
        Configuration c;
        c.onBeginDragging = [this] { log.push_back("beginDragging"); };
        c.onCancelDragging = [this] { log.push_back("cancelDragging"); };
        c.onDone = [this] { log.push_back("done"); };
        if (withDrag)
            c.beginDrag = [this](QPointF, int, std::optional<TargetedWidgetSnapshot>, std::function<void()> done) {
                log.push_back(dragStarts ? "drag starts" : "drag refused");
                dragDone = std::move(done);
                return dragStarts;
            };
        if (withMenu)
            c.menu = MenuConfiguration{[this] { log.push_back("menu shows"); }, [this](MenuResult) { log.push_back("menu hidden"); },
                                       [this] { log.push_back("preview"); }};
        // multiTouch is looked up at the time of the question, so a test can set it after
        // construction.
        session = std::make_shared<DragInteractionSession>(std::move(c), overlay, [this] { return multiTouch; });
        // The session needs the overlay to be built, so the link back can only be made afterwards.
        overlay->session = session;
    }
    // The lift factor last sent to the overlay, 0 before the first update.
    double lift() const { return overlay->states.empty() ? 0 : overlay->states.back().liftFactor; }
};

constexpr QPointF kAt(100, 300);

// One step of a finger's script.
struct Step {
    enum Kind { wait, move, longPress, end, cancel } kind;
    int ms = 0;          // wait
    // Offsets do not add up: move(0, -60) followed by move(0, -130) leaves the finger 130 above
    // its start, not 190.
    QPointF by;          // move: offset from where the finger went down
};
Step wait(int ms) { return {Step::wait, ms, {}}; }
Step move(double dx, double dy) { return {Step::move, 0, {dx, dy}}; }
Step longPress() { return {Step::longPress}; }
// The finger going up. This is unrelated to Rig::lift(), which reads the lift factor.
Step lift() { return {Step::end}; }
Step lost() { return {Step::cancel}; }

// Carries out the steps in order. Just the wait steps move the clock; the others call the drag at
// the current instant.
void play(Rig& rig, DragInteractionDrag& drag, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::wait:
            // Timers that fall due in this span fire here, so a state change driven by time shows
            // up after a wait.
            rig.clock.elapse(std::chrono::milliseconds(s.ms));
            break;
        case Step::move:
            drag.update({kAt + s.by});
            break;
        case Step::longPress:
            drag.longPressRecognized();
            break;
        case Step::end:
            drag.end({QPointF(0, -40)});
            break;
        case Step::cancel:
            drag.cancel();
            break;
        }
    }
}

TEST(DragInteraction, TheFirstFingersTransitions) {
    struct Case {
        const char* name;
        bool menu, drag, multiTouch;
        std::vector<Step> steps;
        // The last state the machine reached. Disposal leaves it as it was, which is why a row can
        // expect lifting and disposed together.
        State state;
        bool disposed;
        std::vector<std::string> log;
    };
    // Rows read: name, menu, drag, multiTouch, steps, state, disposed, log. The drag limit for a
    // lifted item is strict, so 20 stays lifted and 21 drags. During the lift the long press
    // decides what a pull means: without it the lift falls back, with it a drag begins. A session
    // that had a menu configured logs "menu hidden" at its end even if the menu never showed; the
    // drag-only rows do not.
    const std::vector<Case> cases = {
        {"released after the long press, before the lift ends: the menu opens",
         true, false, false, {wait(320), longPress(), wait(80), lift(), wait(300)}, State::menu, true,
         {"menu shows", "menuDragEnded"}},
        {"long press and release handled before the first frame (a busy window): the menu opens",
         true, true, false, {longPress(), lift(), wait(300)}, State::menu, true, {"menu shows", "menuDragEnded"}},
        {"released after the long press in the frame the lift ended (a busy window): the menu opens",
         true, true, false, {wait(320), longPress(), wait(210), lift(), wait(300)}, State::menu, true, {"menu shows", "menuDragEnded"}},
        {"released before the long press: the lift falls back and the session ends, its hide told once",
         true, true, false, {wait(200), lift(), wait(600)}, State::cancelLift, true, {"menu hidden", "overlay removed", "done"}},
        {"held with a menu: the menu opens once the lift completes", true, true, false, {wait(800)}, State::menu, false, {"menu shows"}},
        {"a drag-only item: exactly 20 does not drag", false, true, false, {wait(600), move(20, 0), wait(50)}, State::lifted, false, {}},
        {"a drag-only item: 21 drags, handed over after 200 ms", false, true, false, {wait(600), move(21, 0), wait(250)},
         State::waitingCancellationAfterDrag, false, {"beginDragging", "drag starts"}},
        {"pulled 21 during the lift without the long press: it falls back", false, true, false, {wait(100), move(0, 21), wait(20)},
         State::cancelLift, false, {}},
        {"pulled during the lift after the long press: a drag", true, true, false, {wait(320), longPress(), move(0, 30), wait(20)},
         State::toDrag, false, {"beginDragging"}},
        {"a second finger blocks every drag", false, true, true, {wait(600), move(200, 0), wait(300)}, State::lifted, false, {}},
        {"lost during the lift: the session ends at once", true, true, false, {wait(100), lost()}, State::lifting, true,
         {"menu hidden", "overlay removed", "done"}},
        {"lost while the drag is turning: told, and the session ends", false, true, false, {wait(600), move(30, 0), wait(20), lost()},
         State::toDrag, true, {"beginDragging", "cancelDragging", "overlay removed", "done"}},
        {"released while the drag turns: the session ends when the phase does", false, true, false,
         {wait(600), move(30, 0), wait(20), lift(), wait(250)}, State::toDrag, true,
         {"beginDragging", "cancelDragging", "overlay removed", "done"}},
    };
    for (const Case& c : cases) {
        Rig rig(c.menu, c.drag);
        rig.multiTouch = c.multiTouch;
        auto drag = rig.session->intoDrag(kAt, 1);
        play(rig, *drag, c.steps);
        // Comparing the names makes a failure print readable states.
        EXPECT_STREQ(stateName(drag->state()), stateName(c.state)) << c.name;
        EXPECT_EQ(drag->isDisposed(), c.disposed) << c.name;
        // The whole log is compared, so an extra, repeated or reordered callback fails the case
        // too.
        EXPECT_EQ(rig.log, c.log) << c.name;
    }
}

TEST(DragInteraction, TheMenuOpenedEarlyContinuesTheLiftAndTheFallBackStartsWhereTheLiftStood) {
    {
        Rig rig(true, false);
        auto drag = rig.session->intoDrag(kAt, 1);
        play(rig, *drag, {wait(320), longPress(), wait(80)});
        const double before = rig.lift();
        // These bounds make sure that the lift is still under way after 400 ms; otherwise the
        // checks below would prove nothing.
        EXPECT_GT(before, 0.7);
        EXPECT_LT(before, 0.85);
        // One short step after the release the menu has started to show while the lift is still
        // allowed to rise; the two overlap.
        play(rig, *drag, {lift(), wait(16)});
        EXPECT_EQ(drag->state(), State::liftedToMenu);
        EXPECT_GE(rig.lift(), before) << "the lift goes on towards 1";
        EXPECT_GT(rig.overlay->states.back().menuFactor, 0);
        play(rig, *drag, {wait(300)});
        EXPECT_EQ(rig.lift(), 1.0);
        EXPECT_FALSE(rig.session->isDone()) << "the menu stays open after the finger went";
    }
    {
        Rig rig(true, true);
        auto drag = rig.session->intoDrag(kAt, 1);
        play(rig, *drag, {wait(208)});
        const double before = rig.lift();
        play(rig, *drag, {lift(), wait(16)});
        // The fall back has to start from the height the lift had reached. In the first 16 ms it
        // may lose less than 0.1 and may not rise.
        EXPECT_LE(rig.lift(), before);
        EXPECT_GT(rig.lift(), before - 0.1) << "no jump back to the start";
    }
}

TEST(DragInteraction, AFingerOnTheOpenMenu) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Left empty, the rectangle contains no point, so the tap counts as being off the preview.
        QRectF preview;
        std::vector<std::string> log;  // after the menu opened
    };
    // The extent is 100, so a pull of 180 up leaves 80 beyond it and 181 leaves 81, the first
    // value that drags. Sideways nothing is absorbed, so 81 is enough by itself. A release after
    // 100 ms is a tap, one after 400 ms is not.
    const std::vector<Case> cases = {
        {"up within the extent and 80 beyond: only the menu moves", {move(0, -180), wait(20)}, {}, {}},
        {"81 beyond the extent: a drag, the menu told hidden", {move(0, -181), wait(20)}, {}, {"menu hidden", "beginDragging"}},
        {"81 sideways: a drag", {move(81, 0), wait(20)}, {}, {"menu hidden", "beginDragging"}},
        {"a quick tap on the preview: the preview action, then the overlay hides",
         {wait(100), lift(), wait(300)}, QRectF(kAt - QPointF(5, 5), QSizeF(10, 10)),
         {"preview", "overlay hides", "menu hidden", "overlay removed", "done"}},
        {"a quick tap elsewhere only hides", {wait(100), lift(), wait(300)}, {}, {"overlay hides", "menu hidden", "overlay removed", "done"}},
        {"a slow release is no tap", {wait(400), lift(), wait(20)}, {}, {"menuDragEnded"}},
    };
    for (const Case& c : cases) {
        Rig rig(true, true);
        rig.overlay->extent = 100;
        rig.overlay->preview = c.preview;
        auto first = rig.session->intoDrag(QPointF(0, 0), 1);
        // Opens the menu with a first finger and lets it go. The 800 ms cover the lift and the
        // opening, and the last 20 ms let the machine dispose itself.
        play(rig, *first, {wait(800), lift(), wait(20)});
        ASSERT_TRUE(first->isDisposed()) << c.name;
        ASSERT_TRUE(rig.session->isMenuOpened()) << c.name;
        // Drops what the opening logged, so the case compares just what the second finger causes.
        rig.log.clear();
        auto finger = rig.session->createDragForMenu(kAt, 2);
        play(rig, *finger, c.steps);
        EXPECT_EQ(rig.log, c.log) << c.name;
    }
}

TEST(DragInteraction, MovingTheMenuUpIsAbsorbedUpToItsExtent) {
    Rig rig(true, false);
    rig.overlay->extent = 100;
    // The state is put in by hand in place of playing the opening; the overlay answers from its
    // newest state, so the session finds this one.
    rig.overlay->states.push_back(DragState{1, 1, 0, {}, 0, kAt});
    auto finger = rig.session->createDragForMenu(kAt, 2);
    // Of the extent of 100, 60 are used, giving the offset 0.6. The 5 sideways cannot be absorbed
    // and become overdrag.
    play(rig, *finger, {move(5, -60), wait(16)});
    EXPECT_DOUBLE_EQ(rig.overlay->states.back().menuDragOffset, 0.6);
    EXPECT_EQ(rig.overlay->states.back().menuOverdrag, QPointF(5, 0));
    // The offset stops at 1.0 after 100, and the remaining 30 go on as overdrag.
    play(rig, *finger, {move(0, -130), wait(16)});
    EXPECT_DOUBLE_EQ(rig.overlay->states.back().menuDragOffset, 1.0);
    EXPECT_EQ(rig.overlay->states.back().menuOverdrag, QPointF(0, -30));
    // Downwards there is nothing to absorb: the offset stays at 0 and does not go negative, and
    // the full 40 is overdrag.
    play(rig, *finger, {move(0, 40), wait(16)});
    EXPECT_DOUBLE_EQ(rig.overlay->states.back().menuDragOffset, 0.0);
    EXPECT_EQ(rig.overlay->states.back().menuOverdrag, QPointF(0, 40));
}

// The hand-over to the drag service: the session ends exactly once, whatever the service does.
TEST(DragInteraction, TheHandOverEndsTheSessionWhenNoDragStartsOrWhenTheDragReports) {
    struct Case {
        const char* name;
        bool starts, overlayGone, cancelWhileWaiting;
        // Whether the session is already done after the hand-over, before the drag has reported.
        bool doneBeforeReport;
    };
    const Case cases[] = {
        {"a started drag: the session waits for its report", true, false, false, false},
        {"a started drag, the gesture lost while waiting: still the report ends it", true, false, true, false},
        {"a refused drag ends the session", false, false, false, true},
        {"a refused drag after the gesture was lost ends it too", false, false, true, true},
        {"the overlay gone before the hand-over: no drag, the session ends", true, true, false, true},
    };
    for (const Case& c : cases) {
        Rig rig(false, true);
        rig.dragStarts = c.starts;
        auto drag = rig.session->intoDrag(kAt, 1);
        // The move of 40 passes the limit of 20, and 100 ms is half of the 200 ms the turn into a
        // drag takes.
        play(rig, *drag, {wait(600), move(40, 0), wait(100)});
        ASSERT_EQ(drag->state(), State::toDrag) << c.name;
        // The rig's pointer is what keeps the overlay alive, so dropping it takes the overlay away
        // from the session too.
        if (c.overlayGone) rig.overlay.reset();
        rig.clock.elapse(150ms);  // the phase ends; the hand-over runs at the end of that pass
        EXPECT_EQ(drag->state(), State::waitingCancellationAfterDrag) << c.name;
        if (c.cancelWhileWaiting) drag->cancel();
        EXPECT_EQ(rig.session->isDone(), c.doneBeforeReport) << c.name;
        // Empty if beginDrag was never called, as when the overlay is gone. After a refusal it is
        // called on a finished session, which must not log "done" again.
        if (rig.dragDone) rig.dragDone();
        // Gives a late timer the chance to fire, so that a second "done" would be caught by the
        // count.
        rig.clock.elapse(2s);
        EXPECT_TRUE(rig.session->isDone()) << c.name;
        EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "done"), 1) << c.name;
        // A new long press works: a new session starts from nothing.
        Rig next(false, true);
        auto again = next.session->intoDrag(kAt, 1);
        next.clock.elapse(100ms);
        EXPECT_EQ(again->state(), State::lifting) << c.name;
    }
}

TEST(DragInteraction, ReleasedIntoTheMenuTheMachineEndsByItselfAndTheMenuStays) {
    Rig rig(true, false);
    auto drag = rig.session->intoDrag(kAt, 1);
    // No wait follows the release, so the machine has not yet acted on it when the test lets go of
    // its pointer.
    play(rig, *drag, {wait(320), longPress(), wait(20), lift()});
    // Released into the menu: the ticks would end the machine; without them (a window whose
    // frames stopped) the safety timer does, one second on.
    drag.reset();  // the recogniser lets go; the machine keeps itself until disposed
    // Goes past the one second of the safety timer.
    rig.clock.elapse(1100ms);
    EXPECT_FALSE(rig.overlay->states.empty());
    EXPECT_EQ(rig.overlay->states.back().menuFactor, 1.0) << "the menu stays open";
    EXPECT_FALSE(rig.session->isDone());
    EXPECT_EQ(rig.clock.pendingTimers(), 0u) << "nothing left ticking";
}

}  // namespace
}  // namespace zyn::drag_interaction
