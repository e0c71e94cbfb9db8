#include "ui/quillane/ui/document/editor/content/row_decorations.h"

#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// The line's handle: the block icon beside the handle glyph; a click opens the menu, a press that
// moves as far as a drag starts drags the line and its release opens nothing.
TEST(NodeHandleTest, AClickOpensTheMenuAndAPressMovedFarEnoughDragsTheLineInstead) {
    QWidget window;
    window.resize(200, 100);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    QStringList calls;
    auto* handle = new NodeHandle(QStringLiteral("b"), &window);
    handle->onPressed = [&](const QString& id) { calls << "menu " + id; };
    handle->onDragStarted = [&](const QString& id) { calls << "drag " + id; };
    handle->move(20, 20);
    handle->setState(BlockType::heading1, true, false);
    window.show();
    IconButtonWithDragHandle* button = handle->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(handle->size(), QSize(36, 20));
    EXPECT_EQ(button->geometry(), handle->rect()) << "the button fills the handle";
    EXPECT_EQ(button->props().blockIcon, blockTypeIcon(BlockType::heading1));
    EXPECT_FALSE(button->props().highlighted);

    // A click on the glyph, as on the box: the menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 10));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(26, 10));
    EXPECT_EQ(calls, (QStringList{"menu b", "menu b"}));

    // A press, a move short of the drag distance (still a click), then past it: one drag, no menu.
    calls.clear();
    const auto move = [&](QPoint to) {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), button->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    };
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(6, 10));
    move(QPoint(7, 10));
    EXPECT_TRUE(calls.isEmpty());
    move(QPoint(6 + QApplication::startDragDistance() + 1, 12));
    move(QPoint(6 + QApplication::startDragDistance() + 8, 14));
    EXPECT_EQ(calls, QStringList{"drag b"}) << "one drag for the press";
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(calls, QStringList{"drag b"}) << "the drag's release opens no menu";
    // The next click is a click again.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(26, 10));
    EXPECT_EQ(calls, (QStringList{"drag b", "menu b"}));

    // With the menu open for its line the handle is drawn highlighted, and shows the new type.
    handle->setState(BlockType::task, false, true);
    EXPECT_TRUE(button->props().highlighted);
    EXPECT_EQ(button->props().blockIcon, blockTypeIcon(BlockType::task));
    EXPECT_EQ(button->color(), zyn::QuillaneTheme::of(button).colorScheme().textPrimary);
}

}  // namespace
}  // namespace quillane
