#include "ui/quillane/ui/app_layout/layout_rules.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

TEST(SidebarWidthRule, CrossingNineHundredAsksForAToggle) {
    struct Step {
        bool autoHide, forceHide;
        double width;
        bool toggles;
    };
    const std::vector<std::vector<Step>> runs = {
        // The first width never toggles; 900 counts as wide.
        {{false, false, 899, false}, {false, false, 900, false}},
        {{false, false, 900, false}, {false, false, 899, true}},
        {{true, false, 899, false}, {true, false, 900, true}},
        // Already hidden going narrow, shown going wide: nothing.
        {{true, false, 1200, false}, {true, false, 800, false}},
        {{false, false, 800, false}, {false, false, 1200, false}},
        // Both flags set: nothing, and the widths meanwhile are not recorded; the next change
        // compares with the width recorded before.
        {{false, false, 1000, false}, {true, true, 800, false}, {true, true, 850, false}, {true, false, 1000, false}},
        {{false, false, 800, false}, {true, true, 1000, false}, {true, false, 950, true}},
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        SidebarWidthRule rule;
        for (std::size_t i = 0; i < runs[r].size(); ++i) {
            const Step& s = runs[r][i];
            EXPECT_EQ(rule.shouldToggle(s.autoHide, s.forceHide, s.width), s.toggles) << "run " << r << " step " << i;
        }
    }
}

TEST(CardLayoutRules, ColumnsAndCardWidths) {
    EXPECT_EQ(&dimensionsFor(2, true, 1249), &oneColumnDimensions);
    EXPECT_EQ(&dimensionsFor(2, true, 1250), &twoColumnDimensions);
    EXPECT_EQ(&dimensionsFor(1, false, 2000), &oneColumnDimensions);
    EXPECT_EQ(&dimensionsFor(1, true, 1250), &twoColumnDimensions);
    EXPECT_EQ(&dimensionsFor(2, false, 1600), &twoColumnDimensions);

    // One column at 1249 with the sidebar docked: the first card takes what padding and the two
    // margins leave; later cards 48 less for the spine.
    CardWidthInput one{1249, 260, true, 10, true};
    EXPECT_DOUBLE_EQ(calculateActualWidth(1, true, one), 1249 - 260 - 20);
    EXPECT_DOUBLE_EQ(calculateActualWidth(1, false, one), 1249 - 260 - 20 - 48);
    // Two columns at 1600: the single card and the hero panel share the width 626 : 404, the
    // panel capped near 400.
    CardWidthInput two{1600, 260, true, 10, false};
    const double shared = 1600 - 260 - 30;
    EXPECT_DOUBLE_EQ(calculateActualWidth(twoColumnDimensions.singleItem, true, two), shared * 626 / 1030);
    const double hero = heroImageWidthFraction(1600, 260, 0, twoColumnDimensions);
    EXPECT_DOUBLE_EQ(hero, 400.0 / (1600 - 260 - 30));
    EXPECT_LT(hero, twoColumnDimensions.hero);
    EXPECT_DOUBLE_EQ(heroImageWidthFraction(1000, 0, 0, twoColumnDimensions), twoColumnDimensions.hero);

    EXPECT_EQ(resolveItemWidthFraction(0, 1, twoColumnDimensions), twoColumnDimensions.singleItem);
    EXPECT_EQ(resolveItemWidthFraction(0, 2, twoColumnDimensions), twoColumnDimensions.firstItem);
    EXPECT_EQ(resolveItemWidthFraction(1, 2, twoColumnDimensions), twoColumnDimensions.secondary);
    EXPECT_EQ(resolveItemWidthFraction(0, 1, oneColumnDimensions), 1);
    EXPECT_DOUBLE_EQ(sidebarWidthOf(0, 260), 260);
    EXPECT_DOUBLE_EQ(sidebarWidthOf(-1, 260), 0);
    EXPECT_DOUBLE_EQ(sidebarWidthOf(0, 0), 0);
    EXPECT_DOUBLE_EQ(sidebarWidthOf(-0.5, 130), 65);
}

TEST(CardLayoutRules, SpineStates) {
    EXPECT_EQ(spineStateFor(1, false, 0, 500, 400), SpineState::gone);
    EXPECT_EQ(spineStateFor(2, false, 300, 500, 400), SpineState::hiding);
    EXPECT_EQ(spineStateFor(3, false, 399, 500, 400), SpineState::hiding);
    EXPECT_EQ(spineStateFor(3, false, 400, 500, 400), SpineState::peeking);
    EXPECT_EQ(spineStateFor(2, true, 400, 500, 400), SpineState::peeking);
    EXPECT_EQ(toString(SpineState::peeking), "SpineState.peeking");
}

TEST(CardLayoutRules, SnapOffsetsAndTheReleaseTarget) {
    // Cards 500 and 400 wide, padding 0, margins 10, viewport 800: edges at 520, 930, 1340.
    EXPECT_EQ(snapOffsets(3, 500, 400, 0, 10, 800), (std::vector<double>{130, 540}));
    EXPECT_TRUE(snapOffsets(1, 500, 400, 0, 10, 800).empty());
    // Slow: the nearest; fast: half a secondary card along the fling; a tie takes the later.
    EXPECT_EQ(snapTarget(200, 0, 50, 3, 500, 400, 0, 10, 800), 130);
    EXPECT_EQ(snapTarget(200, 100, 50, 3, 500, 400, 0, 10, 800), 540);
    EXPECT_EQ(snapTarget(500, -100, 50, 3, 500, 400, 0, 10, 800), 130);
    EXPECT_EQ(snapTarget(335, 0, 50, 3, 500, 400, 0, 10, 800), 540);
    // Fewer than two cards, or no offset (the content fits): the row stays.
    EXPECT_EQ(snapTarget(42, 0, 50, 1, 500, 400, 0, 10, 800), 42);
    EXPECT_EQ(snapTarget(0, 0, 50, 2, 100, 100, 0, 10, 800), 0);
}

TEST(ScrollingDirectionManager, LocksEachDeltaToTheGesturesDominantAxis) {
    ScrollingDirectionManager manager;
    std::chrono::microseconds now{0};
    const auto at = [&](QPointF delta) {
        now += 5ms;
        return manager.handleScrollDelta(delta, now);
    };
    EXPECT_EQ(at({5, 4}), QPointF(5, 0));
    EXPECT_EQ(at({5, 4}), QPointF(5, 0));
    EXPECT_EQ(at({-1, 6}), QPointF(0, 6));  // sums 11 and 14
    now += 31ms;                            // a pause starts a new gesture
    EXPECT_EQ(at({-5, 1}), QPointF(-5, 0)); // magnitudes, not signs
    now += 31ms;
    EXPECT_EQ(at({3, 3}), QPointF(0, 3));   // a tie locks vertically
}

}  // namespace
}  // namespace quillane
