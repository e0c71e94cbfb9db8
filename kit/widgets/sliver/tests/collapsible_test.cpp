/*
 * Steps a collapsible section through hand-set animation values and checks the extent it reports,
 * where the sliver after it lands and how its content is scrolled. The fixture stacks the section
 * above twenty 100-high rows in a 1000-high viewport, and each step settles the layout before
 * results are read. Steps within a test build on each other, since a run keeps the extent it
 * measured earlier.
 */
#include "kit/widgets/sliver/collapsible.h"

#include <gtest/gtest.h>

namespace kit::sliver {
namespace {

struct Folding {
    // Order matters: the viewport is built from env, and section, declared last, points at rows
    // and reads animation through its callback.
    ManualSliverEnvironment env;
    Viewport viewport{env};
    SliverCollapsibleTransition::Animation animation;
    BoxRowsSliver rows;
    BoxRowsSliver after{std::vector<double>(20, 100)};
    SliverCollapsibleTransition section{&rows, [this] { return animation; }};

    explicit Folding(std::vector<double> extents) : rows(std::move(extents)) {
        viewport.setSize(400, 1000);
        viewport.setSlivers({&section, &after});
    }
    void at(double value, bool completed = false, bool dismissed = false) {
        animation = {value, completed, dismissed};
        // Assigning animation notifies nobody, so the section has to be marked before settling.
        section.markNeedsLayout();
        env.settle();
    }
};

TEST(CollapsibleSectionTest, ACollapsedSectionHasNoExtent) {
    Folding f(std::vector<double>(3, 100));
    f.at(0, false, true);
    EXPECT_EQ(f.section.geometry().scrollExtent, 0);
    EXPECT_FALSE(f.section.geometry().visible);
    EXPECT_FALSE(f.rows.hasLaidOut()) << "nothing of the content is laid out";
    EXPECT_EQ(f.after.paintOffset(), 0);
}

TEST(CollapsibleSectionTest, CollapsingShrinksTheExtentWithTheCurve) {
    Folding f(std::vector<double>(3, 100));  // 300 high in a 1000-high viewport
    f.at(1, true);
    EXPECT_EQ(f.section.geometry().scrollExtent, 300);
    EXPECT_FALSE(f.section.clipsWhilePainting());
    // Extent is value times 300: 0.75 gives 225 and leaves 75 scrolled away. The last step is 0
    // without dismissed, so the section still clips.
    struct Step {
        double value, extent;
    } steps[] = {{0.75, 225}, {0.5, 150}, {0.2, 60}, {0, 0}};
    for (const auto& s : steps) {
        f.at(s.value);
        EXPECT_DOUBLE_EQ(f.section.geometry().scrollExtent, s.extent) << s.value;
        EXPECT_DOUBLE_EQ(f.after.paintOffset(), s.extent) << "what follows moves up with it";
        EXPECT_TRUE(f.section.clipsWhilePainting());
        // The content slides under what precedes the section: scrolled by the hidden part.
        EXPECT_DOUBLE_EQ(f.rows.constraints().scrollOffset, 300 - s.extent) << s.value;
    }
    f.at(0, false, true);
    EXPECT_EQ(f.section.geometry().scrollExtent, 0);
}

TEST(CollapsibleSectionTest, TallContentAnimatesTwoViewportsThenJumpsToItsExtent) {
    Folding f(std::vector<double>(50, 100));  // 5,000 high
    f.at(0, false, true);
    // The animated range is capped at 2 x 1000, so 0.5 gives 1000 rather than 2500.
    f.at(0.5);
    EXPECT_DOUBLE_EQ(f.section.geometry().scrollExtent, 1000);
    f.at(0.99);
    EXPECT_DOUBLE_EQ(f.section.geometry().scrollExtent, 1980);
    f.at(1, true);
    EXPECT_DOUBLE_EQ(f.section.geometry().scrollExtent, 5000);
    EXPECT_FALSE(f.section.clipsWhilePainting());
}

TEST(CollapsibleSectionTest, AReversedCollapseReusesTheMeasuredExtent) {
    Folding f(std::vector<double>(3, 100));
    f.at(1, true);
    f.at(0.4);
    EXPECT_DOUBLE_EQ(f.section.geometry().scrollExtent, 120);
    // The content grows meanwhile; the run keeps the extent it measured.
    f.rows.setExtents(std::vector<double>(6, 100));
    // 0.7 x 300 is 210; measuring the grown content again would give 420.
    f.at(0.7);
    EXPECT_DOUBLE_EQ(f.section.geometry().scrollExtent, 210);
    EXPECT_EQ(f.section.childScrollExtent(), 300.0);
    // At rest again the content's own extent holds.
    f.at(1, true);
    EXPECT_DOUBLE_EQ(f.section.geometry().scrollExtent, 600);
}

}  // namespace
}  // namespace kit::sliver
