// The developer windows move from a drag that starts anywhere off an enabled control: the
// control table, and a drag's slop and origin.
#include "ui/quillane/ui/dev/developer_window.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

struct DeveloperWindowDragTest : ::testing::Test {
    QWidget root;
    QLabel* label = new QLabel(QStringLiteral("Feature flags"), &root);
    zyn::ZynButton* enabled = nullptr;
    zyn::ZynButton* disabled = nullptr;
    QLineEdit* field = new QLineEdit(&root);
    QWidget* pointing = new QWidget(&root);
    int drags = 0;

    void SetUp() override {
        zyn::QuillaneTheme::provide(&root, zyn::QuillaneThemeData());
        root.resize(400, 400);
        label->setGeometry(10, 10, 200, 30);
        zyn::ZynButton::Props on;
        on.label = QStringLiteral("Request");
        on.onPressed = [] {};
        enabled = new zyn::ZynButton(on, &root);
        enabled->setGeometry(10, 60, 120, 32);
        zyn::ZynButton::Props off;
        off.label = QStringLiteral("Request");
        disabled = new zyn::ZynButton(off, &root);
        disabled->setGeometry(10, 110, 120, 32);
        field->setGeometry(10, 160, 200, 30);
        pointing->setGeometry(10, 210, 16, 16);
        pointing->setCursor(Qt::PointingHandCursor);
        new WindowDragHandler(&root, [this] { ++drags; });
        root.show();
        QApplication::processEvents();
    }

    void drag(QWidget* from, int distance) {
        const QPoint start = from->rect().center();
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(distance, 0)), QPointF(from->mapToGlobal(start + QPoint(distance, 0))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(from, &move);
        QTest::mouseRelease(from, Qt::LeftButton, {}, start + QPoint(distance, 0));
    }
};

TEST_F(DeveloperWindowDragTest, ControlsAreTheEnabledButtonsFieldsAndPointingHands) {
    const struct {
        const char* what;
        QWidget* widget;
        bool control;
    } cases[] = {{"the window's background", &root, false}, {"a label", label, false},       {"an enabled button", enabled, true},
                 {"a disabled button", disabled, false},     {"a text field", field, true}, {"a pointing hand", pointing, true}};
    for (const auto& c : cases) EXPECT_EQ(onEnabledControl(c.widget, &root), c.control) << c.what;
    field->setEnabled(false);
    EXPECT_FALSE(onEnabledControl(field, &root));
}

TEST_F(DeveloperWindowDragTest, ADragBeyondTheSlopOffEveryControlMovesTheWindowOnce) {
    drag(label, 5);
    EXPECT_EQ(drags, 0) << "within the slop of 8";
    drag(label, 20);
    EXPECT_EQ(drags, 1);
    drag(&root, 20);
    EXPECT_EQ(drags, 2);
    drag(enabled, 40);
    drag(field, 40);
    EXPECT_EQ(drags, 2) << "a drag from a control is the control's";
    drag(disabled, 40);
    EXPECT_EQ(drags, 3);
}

}  // namespace
}  // namespace quillane
