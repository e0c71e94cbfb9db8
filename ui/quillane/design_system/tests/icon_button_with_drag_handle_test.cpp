/*
 * Sends synthetic mouse events to a shown window holding one IconButtonWithDragHandle and checks
 * its colour, its hover state and how often it taps. The events go to the window's native handle,
 * so positions inside the handle are first turned into window coordinates. Colour is checked
 * twice, as the value the widget reports and as a pixel taken from a grab of what it paints.
 */
#include "ui/quillane/design_system/components/buttons/icon_button_with_drag_handle.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillane {
namespace {

class IconButtonWithDragHandleTest : public ::testing::Test {
protected:
    QWidget window;
    int taps = 0;
    IconButtonWithDragHandle* handle = nullptr;
    const zyn::ColorScheme& scheme = zyn::ColorScheme::light();

    void SetUp() override {
        window.resize(200, 100);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        // The window owns the handle as its Qt parent, so the raw pointer needs no delete.
        handle = new IconButtonWithDragHandle({.blockIcon = zyn::QuillaneIcons::paragraph, .onTap = [this] { ++taps; }},
                                              &window);
        handle->move(40, 30);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // With the handle moved to (40, 30), at(8, 10) is the window point (48, 40).
    QPoint at(int x, int y) const { return handle->mapTo(&window, QPoint(x, y)); }
    // The box's fill, above the block icon inside the rounded box.
    QColor boxFill() const { return handle->grab().toImage().pixelColor(26, 1); }
};

// Each channel may differ by up to 23, so 100 matches 123 but not 124; alpha is not compared.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

TEST_F(IconButtonWithDragHandleTest, TheColourFollowsThePointerAndTheHighlight) {
    EXPECT_EQ(handle->size(), QSize(36, 20));
    EXPECT_EQ(handle->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(handle->color(), scheme.textSecondary);
    EXPECT_TRUE(near(boxFill(), scheme.textSecondary)) << boxFill().name().toStdString();

    QTest::mouseMove(window.windowHandle(), at(8, 10));
    ASSERT_TRUE(handle->isHovering());
    EXPECT_EQ(handle->color(), scheme.textPrimary);
    EXPECT_TRUE(near(boxFill(), scheme.textPrimary)) << boxFill().name().toStdString();
    // The pointer leaving the row (the test platform sends no leave of its own).
    QTest::mouseMove(window.windowHandle(), QPoint(150, 90));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(handle, &leave);
    EXPECT_FALSE(handle->isHovering());
    EXPECT_EQ(handle->color(), scheme.textSecondary);

    handle->setProps({.blockIcon = zyn::QuillaneIcons::paragraph, .onTap = [this] { ++taps; }, .highlighted = true});
    EXPECT_EQ(handle->color(), scheme.textPrimary);
    EXPECT_TRUE(near(boxFill(), scheme.textPrimary));
}

TEST_F(IconButtonWithDragHandleTest, AClickAnywhereOnTheRowTapsAndAReleaseElsewhereDoesNot) {
    // On the handle, on the edge between handle and box, on the box.
    for (const QPoint p : {QPoint(4, 10), QPoint(16, 1), QPoint(30, 18)}) {
        const int before = taps;
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at(p.x(), p.y()));
        EXPECT_EQ(taps, before + 1) << p.x() << "," << p.y();
    }
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at(8, 10));
    // The handle covers x 40 to 75 and y 30 to 49, so (150, 90) is outside it and the count stays
    // at the loop's three.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 90));
    EXPECT_EQ(taps, 3);
}

}  // namespace
}  // namespace quillane
