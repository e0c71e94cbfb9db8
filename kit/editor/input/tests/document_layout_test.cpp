#include "kit/editor/input/tests/fake_layout.h"

#include <gtest/gtest.h>

namespace kit::editor::testing {
namespace {

// "hello world" in 5 columns: "hello", " worl", "d".
TEST(DocumentLayoutQueries, SoftWrapsAndAffinity) {
    ViewFixture f({paragraph("a", "hello world"), image("i"), paragraph("b", "")}, caret("a", 0), 5);
    const auto& layout = f.layout;
    // Offset 5 ends line 1 (upstream) and starts line 2 (downstream).
    EXPECT_EQ(layout.rectForPosition(textPosition("a", 5, TextAffinity::upstream))->topLeft(), QPointF(40, 0));
    EXPECT_EQ(layout.rectForPosition(textPosition("a", 5, TextAffinity::downstream))->topLeft(), QPointF(0, 16));
    // A press right of the first line's end: upstream at its end.
    EXPECT_EQ(layout.positionNearest({39, 4}), textPosition("a", 5, TextAffinity::upstream));
    EXPECT_EQ(layout.positionNearest({1, 20}), textPosition("a", 5));
    // Below everything: the last node; an empty text has no lines, its caret still a box.
    EXPECT_EQ(layout.positionNearest({3, 500}), textPosition("b", 0));
    EXPECT_EQ(layout.rectForPosition(textPosition("b", 0))->top(), 48 + 40);
    // On the image: its nearer edge.
    EXPECT_EQ(layout.positionNearest({2, 60}), upstreamPosition("i"));
    EXPECT_EQ(layout.positionNearest({38, 60}), downstreamPosition("i"));
    EXPECT_EQ(layout.positionAt({38, 60}), downstreamPosition("i"));
    EXPECT_FALSE(layout.positionAt({39, 40}));  // right of the last line's "d"
}

TEST(DocumentLayoutQueries, MovesStopAtTheNodeEdgeAndLayoutsCrossIt) {
    ViewFixture f({paragraph("a", "ab😀"), image("i"), paragraph("b", "cd")}, caret("a", 0));
    const auto* component = f.layout.componentByNodeId(QStringLiteral("a"));
    // The surrogate pair is one step.
    EXPECT_EQ(component->movePositionRight(TextNodePosition{2}), NodePosition(TextNodePosition{4}));
    EXPECT_EQ(component->movePositionLeft(TextNodePosition{4}), NodePosition(TextNodePosition{2}));
    EXPECT_FALSE(component->movePositionRight(TextNodePosition{4}));
    EXPECT_FALSE(component->movePositionLeft(TextNodePosition{0}));
    EXPECT_FALSE(component->movePositionUp(TextNodePosition{1}));
    EXPECT_EQ(f.layout.positionRight(textPosition("a", 4)), upstreamPosition("i"));
    EXPECT_EQ(f.layout.positionRight(downstreamPosition("i")), textPosition("b", 0));
    EXPECT_EQ(f.layout.positionLeft(textPosition("b", 0)), downstreamPosition("i"));
    EXPECT_FALSE(f.layout.positionRight(textPosition("b", 2)));
    EXPECT_EQ(f.layout.positionBelow(textPosition("a", 1)), upstreamPosition("i"));
    EXPECT_EQ(f.layout.firstSelectablePosition(), textPosition("a", 0));
    EXPECT_EQ(f.layout.lastSelectablePosition(), textPosition("b", 2));
    const auto bounds = f.layout.rectForSelection(textPosition("a", 1), textPosition("b", 1));
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->top(), 0);
    EXPECT_EQ(bounds->bottom(), 16 + 40 + 16);
}

}  // namespace
}  // namespace kit::editor::testing
