/*
 * Checks the pure geometry behind the lifted item and its menu, with no widget or window involved.
 * One half feeds sizes to `layoutMenu`, which asks the `measureMenu` callback how large the menu
 * would be in the room offered and returns the preview's rectangle plus a function that places the
 * menu relative to it. The other half follows `primaryItemRect` from resting item to drag image,
 * with its growth and pull damping tested separately. Expected values are worked out by hand from
 * a 20 px margin and a 15 px gap between preview and menu.
 */
#include "ui/zyn_native_extensions/overlay_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zyn::drag_interaction {
namespace {

// A menu of `size`, no larger than the room it is given.
std::function<QSizeF(QSizeF)> menuOf(QSizeF size) {
    // Width and height are capped separately, so a menu that is too tall gets shorter without
    // getting narrower.
    return [size](QSizeF maximum) { return size.boundedTo(maximum); };
}

TEST(OverlayLayout, TheFirstArrangementThatFitsInTheOrderOfThePreviewsShape) {
    struct Case {
        const char* name;
        QSizeF overlay;
        QRectF item;
        std::optional<QString> previous;
        QSizeF menu;
        const char* chosen;
    };
    const QSizeF desktop(1280, 800), smallLandscape(800, 500);
    // Bounds on the desktop run from 20 to 1260 across and 20 to 780 down. An item ending at y 760
    // leaves no room below, since 760 + 15 + 300 is 1075. From x 1000 a 280 wide menu would end at
    // 1280, so it is aligned to the item's right edge instead. In the landscape case a menu below
    // would end at 100 + 15 + 300 = 415, within 480, yet the one beside is expected: fit alone
    // does not decide there.
    const Case cases[] = {
        {"a wide item: below it first", desktop, QRectF(100, 100, 400, 60), std::nullopt, {250, 300}, "vertical-bottom-left"},
        {"a tall item: beside it first", desktop, QRectF(100, 100, 100, 300), std::nullopt, {250, 300}, "horizontal-top-right"},
        {"a wide item near the bottom: above it", desktop, QRectF(100, 700, 400, 60), std::nullopt, {250, 300}, "vertical-top-left"},
        {"a wide item near the bottom right: above, to the right", desktop, QRectF(1000, 700, 260, 60), std::nullopt, {280, 300},
         "vertical-top-right"},
        {"the arrangement chosen first stays, even where another fits", desktop, QRectF(100, 100, 400, 60),
         QStringLiteral("horizontal-top-left"), {250, 300}, "horizontal-top-left"},
        {"a small landscape screen: beside the preview only", smallLandscape, QRectF(40, 40, 300, 60), std::nullopt, {250, 300},
         "horizontal-top-right"},
        {"nothing fits: the first, unchanged", desktop, QRectF(100, 100, 400, 60), std::nullopt, {1300, 900}, "vertical-bottom-left"},
    };
    for (const auto& c : cases) {
        MenuLayoutInput in;
        const QRectF bounds = QRectF(QPointF(), c.overlay).adjusted(20, 20, -20, -20);
        in.bounds = bounds;
        in.itemRect = c.item;
        in.previewSize = c.item.size();
        in.previousName = c.previous;
        // A menu larger than the bounds keeps its size (nothing can fit it).
        in.measureMenu = [s = c.menu](QSizeF maximum) { return s.width() > maximum.width() ? s : s.boundedTo(maximum); };
        const MenuLayout layout = layoutMenu(c.overlay, in);
        EXPECT_EQ(layout.name, QString::fromLatin1(c.chosen)) << c.name;
        EXPECT_EQ(layout.menuDragExtent, 0) << c.name;
        EXPECT_TRUE(layout.menuScrollable) << c.name;
        // The menu's place depends on the final preview rectangle, so `menuPosition` must be given
        // `layout.previewRect`, not the item's.
        const QRectF menu(layout.menuPosition(layout.previewRect), c.menu);
        // Just the 1300 wide menu exceeds the 1240 of the bounds and takes the other branch, where
        // containment cannot hold.
        if (c.menu.width() < bounds.width()) {
            EXPECT_TRUE(bounds.contains(layout.previewRect)) << c.name;
            EXPECT_TRUE(bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(menu)) << c.name;
            EXPECT_FALSE(menu.intersects(layout.previewRect)) << c.name;
        } else {
            EXPECT_EQ(layout.previewRect.center(), c.item.center()) << c.name << ": used without adjustment";
        }
    }
}

// Left of the item the menu would start at 100 - 15 - 250 = -165. Keeping the earlier arrangement
// therefore takes a shift of 185 px for menu and preview alike, while the vertical position, which
// already fits, must not change.
TEST(OverlayLayout, AKeptArrangementBesideThePreviewIsMovedOnScreenEachPartOnItsOwn) {
    MenuLayoutInput in;
    in.bounds = QRectF(20, 20, 1240, 760);
    in.itemRect = QRectF(100, 100, 400, 60);
    in.previewSize = in.itemRect.size();
    in.previousName = QStringLiteral("horizontal-top-left");
    in.measureMenu = menuOf({250, 300});
    const MenuLayout layout = layoutMenu({1280, 800}, in);
    const QPointF menu = layout.menuPosition(layout.previewRect);
    EXPECT_EQ(menu.x(), 20) << "the menu pushed in from the left edge";
    EXPECT_EQ(layout.previewRect.left(), 20 + 250 + 15) << "the preview moved with it";
    EXPECT_EQ(layout.previewRect.top(), 100);
    EXPECT_EQ(menu.y(), 100);
    // The menu's right edge, at 270, is the one facing the preview, and both tops are level at
    // 100.
    EXPECT_EQ(layout.alignment, MenuAlignment::topRight);
}

// A phone in portrait with a tall preview near the bottom: moved up; where preview and menu still
// do not fit the menu drags up by the overflow, the preview shrinking, and its list scrolls only
// once it was dragged fully up.
TEST(OverlayLayout, PortraitMovesUpAndLetsTheMenuBeDraggedByTheOverflow) {
    struct Case {
        double offset;
        bool scrollable;
        double previewHeight;
    };
    // The overflow is 400 + 15 + 500 - 760 = 155, and the preview gives up that amount times the
    // offset: 322.5 high at 0.5, 245 at 1. At 1 the column fills the bounds exactly, as 245 + 15 +
    // 500 is 760.
    const Case cases[] = {{0, false, 400}, {0.5, false, 400 - 155 / 2.0}, {1, true, 245}};
    for (const auto& c : cases) {
        MenuLayoutInput in;
        in.bounds = QRectF(20, 20, 360, 760);
        in.itemRect = QRectF(20, 700, 360, 60);
        in.previewSize = QSizeF(360, 400);
        in.menuDragOffset = c.offset;
        in.measureMenu = menuOf({300, 500});
        const MenuLayout layout = layoutMenu({400, 800}, in);
        EXPECT_EQ(layout.name, QStringLiteral("geometry-1")) << c.offset;
        // The extent is the same at every offset; if it shrank during the drag, the offset would
        // stand for a different distance at each step.
        EXPECT_DOUBLE_EQ(layout.menuDragExtent, 400 + 15 + 500 - 760) << c.offset;
        EXPECT_EQ(layout.menuScrollable, c.scrollable) << c.offset;
        EXPECT_NEAR(layout.previewRect.height(), c.previewHeight, 0.01) << c.offset;
        EXPECT_GE(layout.previewRect.top(), 20) << "moved up, not off the top";
        EXPECT_LT(layout.previewRect.top(), 700 - 60) << "moved up from the item";
    }
    // Everything fits: nothing to drag, the list scrolls.
    MenuLayoutInput in;
    in.bounds = QRectF(20, 20, 360, 760);
    in.itemRect = QRectF(20, 700, 360, 60);
    in.previewSize = QSizeF(360, 60);
    in.measureMenu = menuOf({300, 400});
    // The column needs 60 + 15 + 400 = 475 of the 760 available, but starting at the item's y of
    // 700 it would end at 1175, so it still has to move up.
    const MenuLayout fits = layoutMenu({400, 800}, in);
    EXPECT_EQ(fits.menuDragExtent, 0);
    EXPECT_TRUE(fits.menuScrollable);
    EXPECT_LE(fits.menuPosition(fits.previewRect).y() + 400, 780.001);
}

TEST(OverlayLayout, TheLiftedItemGrowsMovesToThePreviewAndShrinksUnderTheFinger) {
    // Small items grow by a larger share than big ones: about 15% for 10 × 10, but 4% for one as
    // wide as the overlay.
    EXPECT_NEAR(inflationFactor({10, 10}, {1000, 1000}), 1.15, 0.002);
    EXPECT_DOUBLE_EQ(inflationFactor({1000, 400}, {1000, 1000}), 1.04);
    // The damping is not linear: a pull of 10 yields about 2, and one ten times as long yields
    // only 4. The sign of the pull is kept.
    EXPECT_NEAR(rubberBand({100, 0}).x(), 4.0, 0.001);
    EXPECT_NEAR(rubberBand({0, -10}).y(), -2.004, 0.001);
    EXPECT_EQ(rubberBand({}), QPointF());

    // The same input is carried through all the stages below, so fields set for one stage still
    // apply in the next and the order of the blocks matters.
    PrimaryRectInput in;
    in.itemRect = QRectF(100, 100, 100, 40);
    in.overlaySize = QSizeF(1000, 800);
    in.bounds = QRectF(20, 20, 960, 760);
    in.liftFactor = 0;
    EXPECT_EQ(primaryItemRect(in).rect, in.itemRect) << "not lifted yet";
    in.liftFactor = 1;
    const QRectF lifted = primaryItemRect(in).rect;
    EXPECT_EQ(lifted.center(), in.itemRect.center());
    EXPECT_NEAR(lifted.width(), 100 * inflationFactor({100, 40}, {1000, 800}), 1e-9);
    // The menu fully in: at the preview (which, being the item itself, grew with it), offset by the rubber band.
    in.previewRect = QRectF(300, 300, 100, 40);
    in.menuFactor = 1;
    in.menuOverdrag = QPointF(0, 100);
    const PrimaryRect atPreview = primaryItemRect(in);
    // Stops the test here if there is no preview rectangle, because the next lines dereference it.
    ASSERT_TRUE(atPreview.previewRect);
    EXPECT_NEAR(atPreview.rect.top(), atPreview.previewRect->top() + 4.0, 0.001);
    EXPECT_EQ(atPreview.rect.size(), atPreview.previewRect->size());
    // Turned into a drag: the drag image's size under the finger.
    in.dragFactor = 1;
    in.dragSize = QSizeF(60, 20);
    in.globalPosition = QPointF(500, 500);
    // Centred on the finger: 500 - 60 / 2 = 470 and 500 - 20 / 2 = 490. The menu factor and the
    // overdrag of 100 are still set, so this also shows that a full drag factor overrides both.
    EXPECT_EQ(primaryItemRect(in).rect, QRectF(470, 490, 60, 20));
}

}  // namespace
}  // namespace zyn::drag_interaction
