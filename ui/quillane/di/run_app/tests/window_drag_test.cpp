/*
 * Checks both sides of the limits in WindowDrag: how far a pan must move to count and where it may
 * start.
 */
#include "ui/quillane/di/run_app/window_drag.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(WindowDragTest, APanCountsOnceItMovesBeyondThePointersSlop) {
    // The distance must exceed twice the given slop: 8 for 4, 20 for 10. A stylus without one has
    // 36.
    EXPECT_FALSE(WindowDrag::acceptsPan(8, PointerKind::mouse, 4));
    EXPECT_TRUE(WindowDrag::acceptsPan(9, PointerKind::mouse, 4));
    EXPECT_FALSE(WindowDrag::acceptsPan(20, PointerKind::touch, 10));
    EXPECT_TRUE(WindowDrag::acceptsPan(21, PointerKind::touch, 10));
    EXPECT_FALSE(WindowDrag::acceptsPan(36, PointerKind::stylus, std::nullopt));
    EXPECT_TRUE(WindowDrag::acceptsPan(37, PointerKind::stylus, std::nullopt));
}

TEST(WindowDragTest, OnlyTheTopStripOutsideEnabledControlsMovesTheWindow) {
    int drags = 0;
    const WindowDrag drag([&] { ++drags; });
    // Height 56 still counts, 57 does not, and a refused start never runs the callback.
    EXPECT_FALSE(drag.onPanStart(QPointF(40, 57), false));
    EXPECT_FALSE(drag.onPanStart(QPointF(40, 10), true));
    EXPECT_EQ(drags, 0);
    EXPECT_TRUE(drag.onPanStart(QPointF(40, 56), false));
    EXPECT_TRUE(drag.onPanStart(QPointF(0, 0), false));
    EXPECT_EQ(drags, 2);
}

}  // namespace
}  // namespace quillane
