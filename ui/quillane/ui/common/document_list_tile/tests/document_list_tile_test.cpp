#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"

#include "kit/async/clock.h"
#include "kit/async/fake_clock.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace quillane {
namespace {

class DocumentListTileTest : public ::testing::Test {
protected:
    QWidget window;
    int taps = 0;
    std::vector<bool> starChanges;
    int toggles = 0;

    void SetUp() override {
        window.resize(600, 200);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
    }
    DocumentListTile* tile(bool starred, TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable, int level = 0) {
        DocumentListTile::Props props;
        props.emoji = new DocumentListTileEmojiButton(QStringLiteral("🌱"), {});
        props.title = QStringLiteral("Garden");
        props.trailing = new DocumentListTileTrailingIcon;
        props.isStarred = starred;
        props.onTap = [this] { ++taps; };
        props.onStarChanged = [this](bool starred) { starChanges.push_back(starred); };
        props.expansion = expansion;
        props.onExpansionToggle = [this] { ++toggles; };
        props.level = level;
        auto* row = new DocumentListTile(std::move(props), &window);
        row->setGeometry(0, 0, 600, row->heightForWidth(600));
        row->show();
        QApplication::processEvents();
        return row;
    }
};

// The list opens on the click's release on the row: a press alone (the start of a drag) or a
// release away from the row opens nothing.
TEST_F(DocumentListTileTest, TheListOpensWhenTheClickIsLetGoOnTheRow) {
    DocumentListTile* row = tile(false);
    const QPoint inside(200, row->height() / 2);
    QTest::mousePress(row, Qt::LeftButton, {}, inside);
    EXPECT_EQ(taps, 0) << "a press alone";
    QTest::mouseRelease(row, Qt::LeftButton, {}, inside);
    EXPECT_EQ(taps, 1);
    QTest::mousePress(row, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(200, row->height() + 40));
    EXPECT_EQ(taps, 1) << "let go below the row";
    QTest::mouseRelease(row, Qt::LeftButton, {}, inside);
    EXPECT_EQ(taps, 1) << "a release without its press";
    // A press that moves as far as a drag starts is no click, even let go on the row.
    QTest::mousePress(row, Qt::LeftButton, {}, inside);
    QMouseEvent moved(QEvent::MouseMove, QPointF(inside + QPoint(QApplication::startDragDistance() + 2, 0)), row->mapToGlobal(QPointF(inside)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &moved);
    QTest::mouseRelease(row, Qt::LeftButton, {}, inside);
    EXPECT_EQ(taps, 1) << "a drag's press";
    // A press the window's pointer arena gives to a long press (the tile's touch menu) is no
    // click either; the next one is.
    kit::PointerArena& arena = kit::WindowContext::of(&window).pointerArena();
    QTest::mousePress(row, Qt::LeftButton, {}, inside);
    arena.rejectTaps();
    QTest::mouseRelease(row, Qt::LeftButton, {}, inside);
    EXPECT_EQ(taps, 1) << "a long press's release";
    QTest::mouseClick(row, Qt::LeftButton, {}, inside);
    EXPECT_EQ(taps, 2);
}

TEST_F(DocumentListTileTest, AClickOrTheActivateKeyOpensTheListAndCtrlDTogglesTheStar) {
    DocumentListTile* row = tile(false);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(row->hasFocus());
    QTest::keyClick(row, Qt::Key_Return);
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(taps, 3);
    QTest::keyClick(row, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(row, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);  // not the shortcut
    EXPECT_EQ(starChanges, std::vector<bool>{true});
    // The star button asks the same, with the tooltip of what it does.
    EXPECT_EQ(row->star()->props().tooltip, QStringLiteral("Add to favorites"));
    QTest::mouseClick(row->star(), Qt::LeftButton, {}, row->star()->rect().center());
    EXPECT_EQ(starChanges, (std::vector<bool>{true, true}));
    EXPECT_EQ(tile(true)->star()->props().tooltip, QStringLiteral("Remove from favorites"));
}

// A new favourite state keeps the row and its star, which fades to the other icon (a row made
// anew would show the new icon at once).
TEST_F(DocumentListTileTest, ANewStarStateKeepsTheStarWhichFadesToIt) {
    using namespace std::chrono_literals;
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    DocumentListTile* row = tile(false);
    ToggleIconButton* star = row->starToggle();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->size(), QSize(32, 32));
    EXPECT_EQ(star->shownFilled(), 0);
    row->setStarred(true);
    EXPECT_EQ(row->starToggle(), star) << "the same star";
    EXPECT_TRUE(row->showsStarred());
    EXPECT_EQ(row->star()->props().tooltip, QStringLiteral("Remove from favorites"));
    clock.advance(75ms);
    EXPECT_GT(star->shownFilled(), 0.25);
    EXPECT_LT(star->shownFilled(), 0.75);
    clock.advance(100ms);
    EXPECT_EQ(star->shownFilled(), 1);
    // The star and Ctrl+D now ask for the outline.
    QTest::mouseClick(row->star(), Qt::LeftButton, {}, row->star()->rect().center());
    QTest::keyClick(row, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(starChanges, (std::vector<bool>{false, false}));
    delete row;  // its animations go with the fake clock
}

TEST_F(DocumentListTileTest, HoverWinsOverFocusForTheBackgroundAndNothingInsideTakesTheKeyboard) {
    DocumentListTile* row = tile(false);
    const auto& c = zyn::QuillaneTheme::of(row).colorScheme();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    row->clearFocus();
    EXPECT_EQ(row->backgroundColor().alpha(), 0);
    row->setFocus();
    EXPECT_EQ(row->backgroundColor(), c.fillSubtle);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(row, &enter);
    EXPECT_EQ(row->backgroundColor(), c.fill);
    for (QWidget* inside : row->findChildren<QWidget*>()) EXPECT_EQ(inside->focusPolicy(), Qt::NoFocus) << inside->metaObject()->className();
}

TEST_F(DocumentListTileTest, DeeperRowsStartFurtherRightAndTheChevronToggles) {
    EXPECT_EQ(tile(false, TreeNodeExpansion::collapsed, 0)->leadingWidth(), 52);
    DocumentListTile* nested = tile(false, TreeNodeExpansion::expanded, 2);
    EXPECT_EQ(nested->leadingWidth(), 52 + 2 * 24);
    // The chevron fills the leading room just left of the emoji: a click there toggles and opens nothing.
    QWidget* at = nested->childAt(90, 20);
    ASSERT_NE(at, nullptr);
    QTest::mouseClick(at, Qt::LeftButton, {}, at->mapFrom(nested, QPoint(90, 20)));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(taps, 0);
}

TEST(DocumentListTileEmojiButtonTest, TheEmojiSitsNudgedInA20BoxUnderA26ButtonAndAChoiceReachesTheOwner) {
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    QStringList chosen;
    int asked = 0;
    auto* button = new DocumentListTileEmojiButton(QStringLiteral("📚"), [&](const QString& emoji) { chosen << emoji; }, &window);
    button->setOnPickerRequested([&] { ++asked; });
    button->move(20, 20);
    window.show();
    EXPECT_EQ(button->size(), QSize(20, 20));
    EXPECT_EQ(button->button()->geometry(), QRect(-3, -3, 26, 26));
    QTest::mouseClick(button->button(), Qt::LeftButton, {}, button->button()->rect().center());
    EXPECT_EQ(asked, 1);
    button->emojiSelected(QStringLiteral("🚀"));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("🚀")});
    EXPECT_EQ(button->emoji(), QStringLiteral("🚀"));
}

}  // namespace
}  // namespace quillane
