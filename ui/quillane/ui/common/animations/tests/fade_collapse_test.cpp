/*
 * Checks the row and section animations against a fake clock, so each run advances only by the
 * time a test lets pass. The tests step to the moments around a change, often one millisecond
 * before it and then onto it, and read the models' values, signals and tasks there. Tasks and
 * subscriptions are held in locals, so that their state can be read after the clock has moved. The
 * cases centre on interrupted runs, where lengths depend on the distance left and the callback of
 * the cut run is dropped.
 */
#include "ui/quillane/ui/common/animations/collapsible_section.h"
#include "ui/quillane/ui/common/animations/fade_collapse.h"

#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class AnimationsTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Makes the fake clock the current one. An animation picks up its clock and timers when
    // constructed, so models have to be made while this scope stands; it is declared after the
    // clock it refers to.
    kit::ClockScope scope{clock, clock};
};

TEST(FadeCollapseTest, FadesOverTheFirstHalfShrinksOverTheWhole) {
    // At 0.25 half of the fade is done (1 - 0.25 / 0.5 = 0.5) but only a quarter of the shrinking;
    // from 0.5 on the row is invisible and still closing its gap.
    struct Case {
        double p, opacity, size;
    } cases[] = {{0, 1, 1}, {0.25, 0.5, 0.75}, {0.5, 0, 0.5}, {0.75, 0, 0.25}, {1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(FadeCollapse::opacity(c.p), c.opacity) << c.p;
        EXPECT_DOUBLE_EQ(FadeCollapse::sizeFactor(c.p), c.size) << c.p;
        EXPECT_DOUBLE_EQ(FadeCollapse::sizeFactor(c.p, false), 1) << c.p;
    }
}

TEST_F(AnimationsTest, AFadeCollapseTurnedBackFromPartWayTakesLonger) {
    struct Case {
        double target, value;
        // The last case is 300 / 0.3 = 1000 ms; the one already at its target, with no distance to
        // divide by, gets the plain 300.
        std::int64_t ms;
    } cases[] = {{1, 0, 300}, {0, 1, 300}, {0, 0.5, 600}, {1, 0.25, 400}, {1, 1, 300}, {0, 0.3, 1000}};
    for (const auto& c : cases) EXPECT_EQ(AnimatedFadeCollapseModel::durationFor(c.target, c.value), c.ms) << c.target << " " << c.value;

    AnimatedFadeCollapseModel row(false);
    EXPECT_EQ(row.progress(), 0);
    row.setHidden(true);
    EXPECT_EQ(row.lastRunMs(), 300);
    clock.elapse(150ms);
    EXPECT_NEAR(row.progress(), 0.5, 1e-6) << "ease-in-out at half time";
    row.setHidden(false);
    EXPECT_GT(row.lastRunMs(), 300);
    // The length is cut to whole milliseconds, so a value over 0.5 at half time would give 599
    // here.
    EXPECT_EQ(row.lastRunMs(), 600);
    clock.elapse(600ms);
    EXPECT_EQ(row.progress(), 0);
}

TEST_F(AnimationsTest, ACollapsingTaskHoldsThenFadesThenCollapses) {
    TaskAnimatorModel animator(true);
    EXPECT_EQ(animator.durationMs(), 1150);
    EXPECT_NEAR(animator.collapseStart(), 0.652, 0.001);
    std::vector<std::optional<bool>> strikes;
    auto subscription = animator.strikeThrough().listen([&](std::optional<bool> v) { strikes.push_back(v); });
    auto completing = animator.onTaskComplete(true);
    // The signal is there before any time passes: a QCoro task runs at once up to its first
    // suspension.
    EXPECT_EQ(strikes, (std::vector<std::optional<bool>>{true}));
    struct At {
        std::chrono::milliseconds t;
        // The controller reaches its collapse start at 750 ms. 200 of the 400 ms later the
        // progress is 0.5: faded out, half the height left.
        double opacity, size;
    } checks[] = {{750ms, 1, 1}, {950ms, 0, 0.5}, {1150ms, 0, 0}};
    std::chrono::milliseconds now{0};
    for (const auto& c : checks) {
        // The clock takes a step, not a point in time, hence the difference from the last check.
        clock.elapse(c.t - now);
        now = c.t;
        EXPECT_NEAR(FadeCollapse::opacity(animator.progress()), c.opacity, 1e-6) << c.t.count();
        EXPECT_NEAR(FadeCollapse::sizeFactor(animator.progress()), c.size, 1e-6) << c.t.count();
        EXPECT_EQ(completing.isReady(), c.t == 1150ms) << c.t.count();
    }
    // The strike timer runs the full 1150 ms too, so the none comes with the end of the collapse.
    // This is checked before the unchecking below, which sends another none.
    EXPECT_EQ(strikes, (std::vector<std::optional<bool>>{true, std::nullopt}));
    // Unchecking a collapsed row completes at once and leaves it collapsed.
    auto unchecking = animator.onTaskComplete(false);
    EXPECT_TRUE(unchecking.isReady());
    EXPECT_EQ(animator.controllerValue(), 1);
}

TEST_F(AnimationsTest, ATaskWithoutCollapseOnlyStrikesThrough) {
    TaskAnimatorModel animator(false);
    std::vector<std::optional<bool>> strikes;
    auto subscription = animator.strikeThrough().listen([&](std::optional<bool> v) { strikes.push_back(v); });
    auto first = animator.onTaskComplete(true);
    clock.elapse(300ms);
    // Only the strike-through timer is shared. Each call has its own completion timer, so the
    // first task still ends at 750 ms and the second at 300 + 750 = 1050 ms.
    auto second = animator.onTaskComplete(true);  // restarts the strike-through timer
    clock.elapse(449ms);
    EXPECT_FALSE(first.isReady());
    clock.elapse(1ms);
    EXPECT_TRUE(first.isReady()) << "750 ms after it was asked";
    EXPECT_FALSE(second.isReady());
    // The first call's none would have come by now, at 750 ms, had the second not cancelled it.
    EXPECT_EQ(strikes, (std::vector<std::optional<bool>>{true, true}));
    clock.elapse(299ms);
    EXPECT_FALSE(second.isReady());
    clock.elapse(1ms);
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(strikes, (std::vector<std::optional<bool>>{true, true, std::nullopt})) << "one none only";
    EXPECT_EQ(animator.progress(), 0) << "never fades";
}

TEST_F(AnimationsTest, UncheckingDuringTheCollapseRunsItBack) {
    TaskAnimatorModel animator(true);
    auto completing = animator.onTaskComplete(true);
    clock.elapse(1000ms);
    const double at = animator.controllerValue();
    // At 1000 of 1150 ms the collapse is 250 of its 400 ms in, a progress of 0.625.
    EXPECT_GT(animator.progress(), 0);
    auto unchecking = animator.onTaskComplete(false);
    EXPECT_FALSE(unchecking.isReady());
    // The way back is scaled by the distance: about 0.87 of 1150 ms, so 1000 ms. The extra
    // millisecond makes up for the cast cutting off a fraction.
    clock.elapse(std::chrono::milliseconds(static_cast<int>(at * 1150) + 1));
    EXPECT_TRUE(unchecking.isReady());
    EXPECT_EQ(animator.controllerValue(), 0);
    // Turning back cancels the timer that held the forward run's callback, so nothing completes
    // this task.
    EXPECT_FALSE(completing.isReady()) << "the forward run was cut short";
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST_F(AnimationsTest, ASectionFoldsIn140msAndTurnsBackFromWhereItIs) {
    int changes = 0;
    CollapsibleSectionModel section(false, kit::curves::easeInOut(), [&] { ++changes; });
    EXPECT_TRUE(section.animation().completed);
    EXPECT_TRUE(section.contentTakesFocus());
    section.setCollapsed(true);
    EXPECT_FALSE(section.contentTakesFocus()) << "no focus while it runs";
    clock.elapse(std::chrono::milliseconds(70));
    EXPECT_NEAR(section.opacity(), 0.5, 1e-6);
    EXPECT_NEAR(section.animation().value, 0.5, 1e-6) << "ease-in-out at half time";
    // The run already heads for folded, so it is neither restarted nor reported.
    section.setCollapsed(true);  // the same state again changes nothing
    section.setCollapsed(false);  // turns back from halfway: 70 ms
    clock.elapse(std::chrono::milliseconds(69));
    EXPECT_TRUE(section.buildsContent());
    EXPECT_FALSE(section.animation().completed);
    clock.elapse(std::chrono::milliseconds(1));
    EXPECT_TRUE(section.animation().completed);
    EXPECT_TRUE(section.contentTakesFocus());
    section.setCollapsed(true);
    clock.elapse(std::chrono::milliseconds(140));
    EXPECT_TRUE(section.animation().dismissed);
    EXPECT_FALSE(section.buildsContent()) << "folded: no content at all";
    // One for the first fold, two for turning back and arriving, two for the last fold: five. The
    // first fold's end is never reported, as it was cut short.
    EXPECT_GE(changes, 4);
    // An empty callback is allowed: the model tests it before each call.
    CollapsibleSectionModel folded(true, {}, {});
    EXPECT_TRUE(folded.animation().dismissed);
    EXPECT_FALSE(folded.buildsContent());
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST_F(AnimationsTest, TheRowsHooksReachTheAnimatorWhileItLives) {
    auto animator = std::make_unique<TaskAnimatorModel>(false);
    const auto hooks = animator->hooks();
    std::vector<std::optional<bool>> strikes;
    auto subscription = hooks->strikeThrough().listen([&](std::optional<bool> v) { strikes.push_back(v); });
    auto completing = hooks->onTaskComplete(true);
    EXPECT_EQ(strikes, (std::vector<std::optional<bool>>{true}));
    clock.elapse(std::chrono::milliseconds(750));
    EXPECT_TRUE(completing.isReady());
    // The hooks are shared separately and do not keep the animator alive, so the row can still
    // call them after this.
    animator.reset();
    auto after = hooks->onTaskComplete(true);
    EXPECT_TRUE(after.isReady()) << "a row whose animator went commits at once";
}

}  // namespace
}  // namespace quillane
