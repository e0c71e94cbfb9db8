/*
 * Pins down the geometry of popovers and dropdown menus as plain arithmetic, with no widget or
 * window created. Tables of named cases feed rectangles and sizes into the layout functions and
 * compare exact positions, and the case name is printed on failure. Popover placement goes through
 * a PopoverLayoutDelegate, while a dropdown first turns its field into edge distances with
 * relativeRectOf and then asks for a position. The remaining tests cover when a new layout is
 * needed, corner radii and size limits.
 */
#include "ui/zyn_design/src/widgets/popovers/popover_layout.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using P = PopoverPositioningType;

// Rows are filled by position, so the field order matters; the defaulted fields come last so that
// most rows can leave them out.
struct PlacementCase {
    const char* name;
    P positioning;
    QRectF anchor;
    double childHeight;
    QPointF expected;
    double width = 320;
    std::optional<double> maxHeight = std::nullopt;
    QList<QRectF> avoid = {};
};

// Vertically, a left-aligned popover tries below first: 100 + 30 + 2 = 132. With the anchor at 500
// a height of 200 would end at 732, so it goes above: 500 - 2 - 200 = 298. Horizontally, an anchor
// spanning 700 to 780 cannot start a width of 320, so right edges align at 780 - 320 = 460; if
// that still crosses the margin, x becomes 800 - 8 - 320 = 472.
TEST(PopoverLayout, PlacesAtEveryEdgeAndCorner) {
    const QSizeF window(800, 600);
    // Two rows depend on order. With maxHeight 100 the child is cut from 200 before fitting, so
    // 482 + 100 stays inside the window and it remains below. In the hinge row x is first chosen
    // for the whole window, where 300 fits, and then clamped into the left half: 395 - 8 - 320 =
    // 67. Aligning right edges within that half would have given 20.
    const PlacementCase cases[] = {
        {"below, left edges aligned", P::leftAligned, {100, 100, 40, 30}, 200, {100, 132}},
        {"crossing the right edge: right edges aligned", P::leftAligned, {700, 100, 80, 30}, 200, {460, 132}},
        {"right-aligned but past the margin: 8 from the edge", P::leftAligned, {760, 100, 38, 30}, 200, {472, 132}},
        {"left margin", P::leftAligned, {2, 100, 40, 30}, 200, {8, 132}},
        {"not fitting below: above with a gap of 2", P::leftAligned, {100, 500, 40, 30}, 200, {100, 298}},
        {"neither, anchor in the lower half: centred", P::leftAligned, {100, 400, 40, 30}, 550, {100, 25}},
        {"neither, upper half: around a line 2 above, then the top margin", P::leftAligned, {100, 200, 40, 30}, 550, {100, 8}},
        {"bottom-right corner", P::leftAligned, {760, 560, 38, 30}, 200, {472, 358}},
        {"top-left corner", P::leftAligned, {0, 0, 30, 30}, 200, {8, 32}},
        {"top-right corner: right-aligned, then 8 from the edge", P::leftAligned, {770, 0, 30, 30}, 200, {472, 32}},
        {"bottom-left corner: above, at the left margin", P::leftAligned, {0, 570, 30, 30}, 200, {8, 368}},
        {"bottom edge, mid-width: above with a gap of 2", P::leftAligned, {380, 570, 40, 30}, 200, {380, 368}},
        {"wider than the window: pinned to the left margin", P::leftAligned, {100, 100, 40, 30}, 100, {8, 132}, 900},
        {"maxHeight bounds the child", P::leftAligned, {100, 450, 40, 30}, 200, {100, 482}, 320, 100.0},
        {"zero-size anchor at the pointer", P::leftAligned, {300, 200, 0, 0}, 100, {300, 202}},
        {"top-left aligned covers the anchor", P::topLeftAligned, {100, 100, 40, 30}, 200, {100, 100}},
        {"top-left aligned near the bottom: pushed up to 8 above it", P::topLeftAligned, {100, 550, 40, 30}, 200, {100, 392}},
        {"right-aligned with room: 2 below the anchor's top", P::rightAligned, {100, 100, 40, 30}, 200, {100, 102}},
        {"right-aligned at the bottom: ends 2 above the anchor", P::rightAligned, {100, 560, 40, 30}, 200, {100, 358}},
        {"right-aligned at the right edge", P::rightAligned, {700, 100, 40, 30}, 200, {472, 102}},
        {"centre", P::center, {10, 10, 10, 10}, 200, {240, 200}},
        {"a hinge: fitted into the half nearest the anchor", P::leftAligned, {300, 100, 40, 30}, 200, {67, 132}, 320,
         std::nullopt, {QRectF(395, 0, 10, 600)}},
    };
    for (const auto& c : cases) {
        PopoverLayoutDelegate delegate{c.anchor, c.width, c.maxHeight, c.avoid, c.positioning};
        EXPECT_EQ(delegate.positionFor(window, c.childHeight), c.expected) << c.name;
    }
}

// Positioning and avoid bounds feed positionFor, yet a change in them alone does not ask for a new
// layout.
TEST(PopoverLayout, AskForANewLayoutOnlyForAnchorWidthOrMaxHeight) {
    const PopoverLayoutDelegate base{{10, 10, 20, 20}, 320, std::nullopt, {}, P::leftAligned};
    struct Case {
        const char* name;
        PopoverLayoutDelegate next;
        bool relayout;
    } cases[] = {
        {"same", base, false},
        {"positioning alone", {base.anchorRect, 320, std::nullopt, {}, P::center}, false},
        {"avoid bounds alone", {base.anchorRect, 320, std::nullopt, {QRectF(0, 0, 5, 5)}, P::leftAligned}, false},
        {"anchor", {{11, 10, 20, 20}, 320, std::nullopt, {}, P::leftAligned}, true},
        {"width", {base.anchorRect, 200, std::nullopt, {}, P::leftAligned}, true},
        {"maxHeight", {base.anchorRect, 320, 240.0, {}, P::leftAligned}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.next.shouldRelayout(base), c.relayout) << c.name;
    EXPECT_EQ(base.maxChildSize().width(), 320);
    // Without a maxHeight the child's height is unbounded, not limited to the window.
    EXPECT_TRUE(std::isinf(base.maxChildSize().height()));
}

TEST(PopoverLayout, SmallRadiusOnTheNamedCorner) {
    // The radii are listed top-left, top-right, bottom-left, bottom-right, so the third value is
    // the small one here. With no radius given the default is 16, and the named corner gets 4.
    EXPECT_EQ(resolveBorderRadius(std::nullopt, RectCornerType::bottomLeft), (CornerRadii{16, 16, 4, 16}));
    EXPECT_EQ(resolveBorderRadius(10.0, std::nullopt), (CornerRadii{10, 10, 10, 10}));
    EXPECT_EQ(resolveBorderRadius(12.0, RectCornerType::topRight), (CornerRadii{12, 4, 12, 12}));
}

// In the right part, the field ends at 760, so a body of 300 starts at 760 - 300 + 2 = 462. The
// tallest body, 584, would run past the bottom from y = 100 and moves up to 600 - 584 = 16.
TEST(DropdownMenuLayout, CoversTheFieldAndFitsTheWindow) {
    const QSizeF overlay(800, 600);
    const QRectF whole(0, 0, 800, 600);
    struct Case {
        const char* name;
        std::optional<QRectF> field;
        QSizeF body;
        QMarginsF padding;
        QPointF expected;
    } cases[] = {
        {"over the field", QRectF(100, 100, 200, 40), {200, 150}, {}, {100, 100}},
        {"field in the right part: right edges aligned, +2 for the border", QRectF(560, 100, 200, 40), {300, 150}, {}, {462, 100}},
        {"tallest menu: pushed up to its limit", QRectF(100, 100, 200, 40), {200, 584}, {}, {100, 16}},
        {"top padding is never crossed", QRectF(100, 2, 200, 40), {200, 100}, {0, 24, 0, 0}, {100, 24}},
        {"unmeasured: the whole overlay", std::nullopt, {200, 100}, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        std::optional<RelativeRect> rel;
        // An unmeasured field leaves rel empty, which dropdownMenuPosition must accept; it then
        // answers with the overlay's origin.
        if (c.field) rel = relativeRectOf(*c.field, whole);
        EXPECT_EQ(dropdownMenuPosition(overlay, rel, c.body, c.padding), c.expected) << c.name;
    }
    // The last two numbers are distances from the right and bottom edges, not a size: 800 - 760 =
    // 40 and 600 - 140 = 460.
    EXPECT_EQ(relativeRectOf(QRectF(560, 100, 200, 40), whole), (RelativeRect{560, 100, 40, 460}));
    // Padding and a further 16 come off each dimension: 800 - 20 - 16 = 764 and 600 - 20 - 16 =
    // 564.
    EXPECT_EQ(dropdownMenuMaxSize(overlay, QMarginsF(10, 20, 10, 0)), QSizeF(764, 564));
}

}  // namespace
}  // namespace zyn
