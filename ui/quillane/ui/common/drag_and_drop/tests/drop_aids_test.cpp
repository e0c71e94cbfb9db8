/*
 * Checks the timed helpers of a drag: scrolling near a list's edges, expanding on hover, folding
 * again once the drag is away, and reporting a long hover. Each test drives a model with the calls
 * a drag would cause and moves a fake clock by hand, so limits are checked to the millisecond
 * without real waiting. Callbacks count into local variables, which are declared before the model
 * that refers to them.
 */
#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"

#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// `scope` refers to `clock`, so it must stay declared after it: members are built in order and
// destroyed in reverse.
class DropAidsTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
};

// A list of 400 high in a 1000 high content (a scroll range of 600).
struct Scrolled {
    // The functions from position() capture `this`, so a Scrolled must stay in place and outlive
    // the scroller using it. `jumps` records each write, which shows ticks that leave `pixels`
    // unchanged.
    double pixels = 0;
    bool attached = true;
    std::vector<double> jumps;
    DragScrollerModel::Position position() {
        return {[this] { return attached; }, [this] { return pixels; }, [] { return 600.0; }, [this](double p) {
                    pixels = p;
                    jumps.push_back(p);
                }};
    }
};

// The zones end at 75 and at 400 - 75 = 325, and the step depends on the distance past them: y 30
// is 45 past the top one, y 900 is 575 past the bottom one. Upward steps are negative. Most
// expected values come from stepFor itself, so the fixed number after the loop is what pins the
// curve.
TEST_F(DropAidsTest, ScrollerStepsByTheDistancePastTheEdge) {
    struct Case {
        double y;
        double step;
    } cases[] = {
        {200, 0},                                          // between the zones
        {75, 0},                                           // on the top edge
        {400 - 75 - 45, 0},                                // above the bottom edge
        {400 - 75 + 45, DragScrollerModel::stepFor(45)},   // 45 past the bottom edge
        {30, -DragScrollerModel::stepFor(45)},
        {-15, -50},                                        // 90 above the top edge: the full step
        {-300, -50},
        {900, 50},
    };
    for (const auto& c : cases) {
        // A new scroller for each case, so no step carries over from the one before.
        Scrolled s;
        DragScrollerModel scroller(s.position());
        scroller.dragOver({100, c.y}, {300, 400});
        EXPECT_DOUBLE_EQ(scroller.step(), c.step) << c.y;
    }
    // 50 × ease-in-cubic(0.5), the curve with control points (0.55, 0.055) and (0.675, 0.19).
    EXPECT_NEAR(DragScrollerModel::stepFor(45), 7.2634, 0.01);
    EXPECT_LT(DragScrollerModel::stepFor(10), DragScrollerModel::stepFor(80));
}

TEST_F(DropAidsTest, ScrollerTicksEveryTenMillisecondsUntilTheEnd) {
    Scrolled s;
    DragScrollerModel scroller(s.position());
    scroller.dragOver({100, 400 - 75 + 45}, {300, 400});
    const double step = scroller.step();
    clock.elapse(9ms);
    EXPECT_TRUE(s.jumps.empty());
    clock.elapse(1ms);
    ASSERT_EQ(s.jumps.size(), 1u);
    EXPECT_DOUBLE_EQ(s.pixels, step);
    // The same step again does not restart the timer.
    clock.elapse(5ms);
    // Comes halfway through the second period. A restarted timer would next fire 10 ms from here,
    // and the count below would still be 1.
    scroller.dragOver({100, 400 - 75 + 45}, {300, 400});
    clock.elapse(5ms);
    EXPECT_EQ(s.jumps.size(), 2u);
    // At about 7.26 a tick, 600 is reached after 83 ticks, so 10 s runs far past the end.
    clock.elapse(10s);
    EXPECT_DOUBLE_EQ(s.pixels, 600) << "clamped to the end";
    // Beside the scroller it stops.
    scroller.dragOver({-1, 390}, {300, 400});
    // y 390 is still 65 past the bottom edge, so only the x of -1 can have stopped it. `pixels`
    // already sits at the end and would not show further ticks, hence the count.
    const auto jumps = s.jumps.size();
    clock.elapse(100ms);
    EXPECT_EQ(s.jumps.size(), jumps);
    EXPECT_EQ(scroller.step(), 0);
}

TEST_F(DropAidsTest, ScrollerAtTheTopStaysAtZeroAndEndsWithoutAPosition) {
    Scrolled s;
    DragScrollerModel scroller(s.position());
    scroller.dragOver({100, -20}, {300, 400});
    clock.elapse(100ms);
    EXPECT_EQ(s.pixels, 0);
    s.attached = false;
    // Counted from here, so it doesn't matter whether ticks at the top recorded jumps to 0.
    const auto jumps = s.jumps.size();
    clock.elapse(100ms);
    EXPECT_EQ(s.jumps.size(), jumps);
}

TEST_F(DropAidsTest, AScrollerGoneCancelsItsTicking) {
    Scrolled s;
    {
        // y 399 is 74 past the bottom edge, so a tick is due when the scroller is destroyed. `s`
        // lives on to show whether it still came.
        DragScrollerModel scroller(s.position());
        scroller.dragOver({100, 399}, {300, 400});
    }
    clock.elapse(100ms);
    EXPECT_TRUE(s.jumps.empty());
}

TEST_F(DropAidsTest, ExpanderOpensAfterTheHoverAndShowsOpen300msLater) {
    int expands = 0, collapses = 0;
    DropExpanderScopeModel scope([&] { ++collapses; });
    DelayedDropExpanderModel expander(false, 500ms, [&] { ++expands; }, &scope, {});
    expander.enter();
    EXPECT_TRUE(expander.highlighted());
    // One millisecond short of the delay; the second that follows the leave would reveal a timer
    // left running.
    clock.elapse(499ms);
    expander.leave();
    clock.elapse(1s);
    EXPECT_EQ(expands, 0) << "left too early";

    expander.enter();
    clock.elapse(500ms);
    // The model only asks for the expansion. The owner, played by the test, answers with
    // setExpanded.
    EXPECT_EQ(expands, 1);
    EXPECT_TRUE(scope.expandedDuringDrag());
    expander.setExpanded(true);  // the owner expands it
    EXPECT_FALSE(expander.shownExpanded());
    EXPECT_FALSE(expander.highlighted()) << "not while the expansion is pending";
    clock.elapse(200ms);
    // 200 ms and 100 ms make up the 300 ms wait. Had this call restarted it, only 100 ms would
    // have passed at the check below.
    expander.setExpanded(true);  // a rebuild in between does not restart the wait
    clock.elapse(100ms);
    EXPECT_TRUE(expander.shownExpanded());
    EXPECT_FALSE(expander.isDropTarget());
    // Collapsed by the owner: at once.
    expander.setExpanded(false);
    EXPECT_FALSE(expander.shownExpanded());
}

TEST_F(DropAidsTest, ScopeFoldsWhatOpenedDuringTheDragOnceTheDragIsAway) {
    struct Case {
        const char* what;
        std::function<void(DropExpanderScopeModel&, kit::FakeClock&)> act;
        int collapses;
    } cases[] = {
        {"away for 500 ms", [](auto& s, auto& c) { s.setDropSectionIsInside(false); c.elapse(500ms); }, 1},
        {"back within 500 ms",
         [](auto& s, auto& c) {
             s.setDropSectionIsInside(false);
             c.elapse(400ms);
             // Back after 400 ms. The second that follows passes the 500 ms limit, so a fold that
             // was only postponed would show.
             s.setOverOwnArea(true);
             c.elapse(1s);
         },
         0},
        {"dropped",
         [](auto& s, auto& c) {
             s.setDropSectionIsInside(false);
             c.elapse(100ms);
             // The drop has to do two things: cancel the fold already waiting, and forget the
             // expansion, so that leaving again afterwards folds nothing.
             s.dropped();
             c.elapse(1s);
             s.setDropSectionIsInside(false);
             c.elapse(1s);
         },
         0},
    };
    // The clock is shared and keeps its time between cases, so the waits count from each case's
    // own calls.
    for (const auto& c : cases) {
        int collapses = 0;
        DropExpanderScopeModel scope([&] { ++collapses; });
        scope.setDropSectionIsInside(true);
        scope.markExpandedDuringDrag();
        c.act(scope, clock);
        EXPECT_EQ(collapses, c.collapses) << c.what;
    }
    // Nothing expanded during the drag: nothing to fold.
    int collapses = 0;
    DropExpanderScopeModel scope([&] { ++collapses; });
    scope.setDropSectionIsInside(false);
    clock.elapse(1s);
    EXPECT_EQ(collapses, 0);
}

TEST_F(DropAidsTest, DetectorReportsALongHoverOnce) {
    int hovers = 0;
    DelayedDropDetectorModel detector(1s, [&] { ++hovers; }, {});
    detector.enter();
    clock.elapse(999ms);
    EXPECT_EQ(hovers, 0);
    clock.elapse(1ms);
    EXPECT_EQ(hovers, 1);
    // Staying on does not report again; only a leave and a new enter begin another hover.
    clock.elapse(5s);
    EXPECT_EQ(hovers, 1);
    detector.leave();
    detector.enter();
    // Half the delay, then a leave: the 2 s after it would bring a second report if the timer were
    // still running.
    clock.elapse(500ms);
    detector.leave();
    clock.elapse(2s);
    EXPECT_EQ(hovers, 1);
}

}  // namespace
}  // namespace quillane
