/*
 * Plays scripted timelines against a snackbar entry and checks its phase, offset and height after
 * each step. The entry has no clock of its own here: each call that depends on time is given it in
 * microseconds, so the tests need neither waiting nor an event loop. An entry slides in, rests,
 * slides out, collapses and is removed, while a drag can bring it back or end it early. Times
 * within a timeline must not go backwards.
 */
#include "ui/zyn_design/src/widgets/snackbar/snackbar_entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn {
namespace {

using Phase = SnackbarEntry::Phase;

enum class Act { look, dismiss, dragStart, dragUpdate, dragEnd, dispose };

struct Step {
    double ms;
    Act act;
    double arg;  // pointer position, or the window's extent for dragEnd
    Phase phase;
    // 0 is the resting place and 200 either way is fully out; negative is left, positive is right,
    // or down for the bottom centre.
    double offset;
    double height;
};

struct Timeline {
    const char* name;
    SnackbarPlacement placement;
    std::vector<Step> steps;
    // Calls of the removal callback counted over the whole timeline.
    int removals;
};

std::int64_t us(double ms) { return std::int64_t(ms * 1000); }

TEST(SnackbarEntry, Timelines) {
    // A full slide covers 200 in 150 ms, and an exit from elsewhere keeps that speed: from -60 the
    // remaining 140 take 105 ms, from 50 the remaining 150 take 112.5 ms. The collapse takes 300
    // ms. After a returned drag the 4 s count from the end of the return: 1300 + 4000 = 5300.
    const Timeline cases[] = {
        {"shown for 4 s: slides in, out to the left while fading, then collapses",
         SnackbarPlacement::bottomLeft,
         {{0, Act::look, 0, Phase::entering, -200, 1},
          {150, Act::look, 0, Phase::idle, 0, 1},
          {3999, Act::look, 0, Phase::idle, 0, 1},
          {4075, Act::look, 0, Phase::slidingOut, -100, 1},
          {4150, Act::look, 0, Phase::collapsing, -200, 1},
          {4450, Act::look, 0, Phase::removed, -200, 0}},
         1},
        {"top right enters from the right", SnackbarPlacement::topRight,
         {{0, Act::look, 0, Phase::entering, 200, 1}, {4150, Act::look, 0, Phase::collapsing, 200, 1}}, 0},
        {"a 150 drag released inside returns in 300 ms and restarts the full timer",
         SnackbarPlacement::bottomLeft,
         {{1000, Act::dragStart, 300, Phase::dragged, 0, 1},
          {1000, Act::dragUpdate, 450, Phase::dragged, 150, 1},
          {1000, Act::dragEnd, 800, Phase::returning, 150, 1},
          {1150, Act::look, 0, Phase::returning, 75, 1},
          {1300, Act::look, 0, Phase::idle, 0, 1},
          {5299, Act::look, 0, Phase::idle, 0, 1},
          {5300, Act::look, 0, Phase::slidingOut, 0, 1}},
         0},
        {"a 210 drag dismisses at once", SnackbarPlacement::bottomLeft,
         {{500, Act::dragStart, 100, Phase::dragged, 0, 1},
          {500, Act::dragUpdate, 310, Phase::dragged, 210, 1},
          {500, Act::dragEnd, 800, Phase::collapsing, 210, 1},
          {800, Act::look, 0, Phase::removed, 210, 0}},
         1},
        {"released beyond the left edge after a short drag", SnackbarPlacement::bottomLeft,
         {{500, Act::dragStart, 50, Phase::dragged, 0, 1},
          {500, Act::dragUpdate, -10, Phase::dragged, -60, 1},
          {500, Act::dragEnd, 800, Phase::slidingOut, -60, 1},
          {605, Act::look, 0, Phase::collapsing, -200, 1}},
         0},
        {"dismissed at +50: slides right, the sign of v, over 112.5 ms", SnackbarPlacement::bottomLeft,
         {{500, Act::dragStart, 100, Phase::dragged, 0, 1},
          {500, Act::dragUpdate, 150, Phase::dragged, 50, 1},
          {500, Act::dismiss, 0, Phase::slidingOut, 50, 1},
          {612.4, Act::look, 0, Phase::slidingOut, 199.8667, 1},
          {612.5, Act::look, 0, Phase::collapsing, 200, 1}},
         0},
        {"bottom centre follows vertical drags; off-window by the vertical position",
         SnackbarPlacement::bottomCenter,
         {{0, Act::look, 0, Phase::entering, 200, 1},
          {200, Act::dragStart, 550, Phase::dragged, 0, 1},
          {200, Act::dragUpdate, 620, Phase::dragged, 70, 1},
          {200, Act::dragEnd, 600, Phase::slidingOut, 70, 1}},
         0},
        {"dismissed twice: one exit", SnackbarPlacement::bottomLeft,
         {{200, Act::dismiss, 0, Phase::slidingOut, 0, 1},
          {300, Act::dismiss, 0, Phase::slidingOut, -133.333, 1},
          {350, Act::look, 0, Phase::collapsing, -200, 1},
          {1000, Act::dismiss, 0, Phase::removed, -200, 0},
          {1100, Act::dragStart, 0, Phase::removed, -200, 0}},
         1},
        {"torn down mid-collapse still reports the removal", SnackbarPlacement::bottomLeft,
         {{4150, Act::dispose, 0, Phase::removed, -200, 1}}, 1},
        {"torn down before the collapse reports nothing", SnackbarPlacement::bottomLeft,
         {{4100, Act::dispose, 0, Phase::removed, -133.333, 1}}, 0},
    };
    for (const auto& c : cases) {
        // The 4000 is in milliseconds and counts from time 0, so it includes the slide in: the
        // exit starts at 4000, not 4150.
        SnackbarEntry entry(c.placement, 4000, 0);
        int removals = 0;
        entry.setOnRemoved([&] { ++removals; });
        for (const auto& s : c.steps) {
            const auto t = us(s.ms);
            switch (s.act) {
                // One call may cross several phases. The top right case jumps from 0 to 4150 and
                // must find the slide out already finished.
                case Act::look: entry.advance(t); break;
                // The call brings the entry up to t first: the second dismiss at 300 finds 100 of
                // 150 ms done, offset -133.333, and does not restart the slide.
                case Act::dismiss: entry.dismiss(t); break;
                case Act::dragStart: entry.dragStart(s.arg, t); break;
                case Act::dragUpdate: entry.dragUpdate(s.arg, t); break;
                // The extent tells whether the pointer was released outside the window: 620 with
                // an extent of 600 starts the exit although only 70 were dragged.
                case Act::dragEnd: entry.dragEnd(s.arg, t); break;
                case Act::dispose:
                    // dispose() takes no time, so the entry is first advanced to the phase in
                    // which it is torn down.
                    entry.advance(t);
                    entry.dispose();
                    break;
            }
            EXPECT_EQ(entry.phase(), s.phase) << c.name << " at " << s.ms;
            EXPECT_NEAR(entry.offset(), s.offset, 0.01) << c.name << " at " << s.ms;
            EXPECT_NEAR(entry.heightFactor(), s.height, 1e-9) << c.name << " at " << s.ms;
        }
        EXPECT_EQ(removals, c.removals) << c.name;
    }
}

TEST(SnackbarEntry, OpacityFollowsTheOffsetAndTheCollapseItsCurve) {
    SnackbarEntry entry(SnackbarPlacement::bottomLeft, 4000, 0);
    EXPECT_DOUBLE_EQ(entry.opacity(), 0);
    entry.advance(us(150));
    EXPECT_DOUBLE_EQ(entry.opacity(), 1);
    entry.dismiss(us(1000));
    entry.advance(us(1075));
    // Halfway through the 150 ms slide the offset is -100 of -200, hence half the opacity.
    EXPECT_NEAR(entry.opacity(), 0.5, 1e-9);
    entry.advance(us(1150 + 150));
    EXPECT_GT(entry.heightFactor(), 0.0);
    EXPECT_LT(entry.heightFactor(), 1.0);
    // The slide ends at 1150 and the collapse 300 ms later, so the next deadline is 1450 ms.
    EXPECT_EQ(entry.nextDeadline(), us(1450));
}

}  // namespace
}  // namespace zyn
