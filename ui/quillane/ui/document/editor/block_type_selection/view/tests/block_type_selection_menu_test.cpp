/*
 * Runs the menu in an 800 by 600 overlay with a real controller and a fake clock, and checks
 * opening, focus, keys, taps and closing. The tests step the clock by 120 ms, past the 100 ms
 * animation, and then read the menu's state. Picks and hides are recorded by the callbacks given
 * in SetUp.
 */
#include "kit/async/clock.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"
#include "ui/quillane/ui/document/editor/block_type_selection/view/block_type_selection_menu.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

class BlockTypeSelectionMenuTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Members are destroyed in reverse order, so the fake clock outlasts the overlay and the menu
    // it owns.
    kit::ClockScope scope{clock, clock};
    QWidget overlay;
    BlockTypeSelectionMenuController controller;
    std::vector<BlockType> picked;
    int hides = 0;
    BlockTypeSelectionMenu* menu = nullptr;

    void SetUp() override {
        overlay.resize(800, 600);
        // The theme has to be there before the menu, whose constructor already reads it to build
        // the tiles.
        zyn::QuillaneTheme::provide(&overlay, zyn::QuillaneThemeData());
        menu = new BlockTypeSelectionMenu({&controller, [this](BlockType t) { picked.push_back(t); }, [this] { ++hides; }}, &overlay);
        overlay.show();
        // Qt reports a widget as focused only in the active window; without this focusedType()
        // would stay empty.
        QApplication::setActiveWindow(&overlay);
    }
    void open(std::optional<BlockType> type) {
        controller.showMenu(type, &overlay);
        clock.advance(std::chrono::milliseconds(120));
        QApplication::processEvents();
    }
    // Sends the key where a user's would land: on the focused tile, from which the event filter
    // brings it to the menu, or else on the menu itself.
    void key(int k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key(k)); }
};

TEST_F(BlockTypeSelectionMenuTest, OpensBesideTheAnchorAndFocusesTheSelectedType) {
    menu->setAnchorRect(QRectF(400, 300, 20, 20));
    EXPECT_FALSE(menu->isVisible());
    controller.showMenu(BlockType::heading2, &overlay);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->focusedType(), std::nullopt);  // focus waits for the end of the opening
    clock.advance(std::chrono::milliseconds(120));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(menu->animationValue(), 1.0);
    EXPECT_EQ(menu->focusedType(), BlockType::heading2);
    EXPECT_TRUE(menu->itemTile(BlockType::heading2)->props().isSelected);
    // QRect::right() is the last pixel inside, so a menu 150 wide at x = 250 has right() 399 and
    // ends where the anchor begins.
    EXPECT_EQ(menu->geometry().right() + 1, 400);
    EXPECT_EQ(menu->width(), BlockTypeSelectionMenu::kWidth + 2);

    // A second show while open moves the focus at once.
    controller.showMenu(BlockType::blockquote, &overlay);
    QApplication::processEvents();
    EXPECT_EQ(menu->focusedType(), BlockType::blockquote);
}

TEST_F(BlockTypeSelectionMenuTest, ArrowsSkipUnavailableItemsAndEnterPicks) {
    open(BlockType::sublist);
    ASSERT_EQ(menu->focusedType(), BlockType::sublist);
    EXPECT_FALSE(menu->itemTile(BlockType::task)->props().enabled);
    key(Qt::Key_Up);  // the task item above is unavailable
    EXPECT_EQ(menu->focusedType(), BlockType::sublist);
    key(Qt::Key_Down);
    EXPECT_EQ(menu->focusedType(), BlockType::paragraph);
    key(Qt::Key_Down);
    EXPECT_EQ(menu->focusedType(), BlockType::talk);
    key(Qt::Key_Return);
    EXPECT_EQ(picked, std::vector<BlockType>{BlockType::talk});
    // The focus stops at the last available tile and does not wrap, however often Down is pressed.
    for (int i = 0; i < 20; ++i) key(Qt::Key_Down);
    EXPECT_EQ(menu->focusedType(), BlockType::attachment);
}

TEST_F(BlockTypeSelectionMenuTest, EscapeHidesOnceAndTheMenuClosesBackwards) {
    open(std::nullopt);
    EXPECT_EQ(menu->focusedType(), std::nullopt);
    // Nothing was selected, so no tile has the focus; one gets it here so that Escape takes the
    // way through the event filter.
    menu->itemTile(BlockType::divider)->setFocus();
    key(Qt::Key_Escape);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(controller.isVisible());
    // The controller is hidden at once, but the menu counts as shown until its closing has played.
    EXPECT_TRUE(menu->isShown());
    clock.advance(std::chrono::milliseconds(120));
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(picked.empty());
}

TEST_F(BlockTypeSelectionMenuTest, ATapPicksAnAvailableItemOnly) {
    open(BlockType::sublist);
    QTest::mouseClick(menu->itemTile(BlockType::heading1), Qt::LeftButton);
    QTest::mouseClick(menu->itemTile(BlockType::task), Qt::LeftButton);
    EXPECT_EQ(picked, std::vector<BlockType>{BlockType::heading1});
}

// Grabs of the open menu in both themes, for the developers, when QUILLANE_GRAB_DIR is set.
TEST_F(BlockTypeSelectionMenuTest, GrabsInBothThemes) {
    const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
    for (const auto brightness : {zyn::Brightness::light, zyn::Brightness::dark}) {
        zyn::QuillaneTheme::provide(&overlay, zyn::themeFor(brightness == zyn::Brightness::dark ? zyn::InterfaceTheme::dark
                                                                                                  : zyn::InterfaceTheme::light,
                                                             brightness));
        menu->setAnchorRect(QRectF(300, 300, 20, 20));
        open(BlockType::heading1);
        // The margin on the right is 40 pixels, enough to take in the 20 pixel wide anchor
        // rectangle beside the menu.
        const QImage image = overlay.grab(menu->geometry().adjusted(-12, -12, 40, 12)).toImage();
        EXPECT_FALSE(image.isNull());
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(brightness == zyn::Brightness::dark ? "block_menu_dark.png" : "block_menu_light.png"));
        // Closing fully lets the next theme start from a closed menu and play the opening again.
        controller.hideMenu();
        clock.advance(std::chrono::milliseconds(120));
    }
}

}  // namespace
}  // namespace quillane
