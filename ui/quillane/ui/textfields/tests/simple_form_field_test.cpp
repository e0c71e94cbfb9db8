/*
 * Drives a real field inside a shown window with key and mouse events, then reads back its clear
 * button, colours and geometry. The slide runs on a fake clock, so a test moves the animation on
 * by hand and can look at it midway without waiting. The field and the fixture share one
 * controller, which lets the tests check the text and selection behind the widget as well.
 */
#include "ui/quillane/ui/textfields/simple_form_field.h"

#include "kit/async/clock.h"
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

class SimpleFormFieldTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Declared before the window, so members being destroyed in reverse order keep the fake clock
    // in place until the window and the field inside it are gone.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::editor::AttributedTextEditingController controller{{}, kit::editor::TextSelection::collapsed(0)};
    int clears = 0;

    SimpleFormField* make(QWidget* action = nullptr) {
        SimpleFormField::Props props;
        props.controller = &controller;
        props.hint = QStringLiteral("Invite collaborators by name or email");
        props.action = action;
        props.onClear = [this] { ++clears; };
        // The window is the parent and deletes the field; the returned pointer is just for looking
        // at it.
        auto* field = new SimpleFormField(std::move(props), &window);
        field->setGeometry(0, 0, 400, SimpleFormField::kHeight);
        // A child added to a window that is already shown stays hidden until it is shown itself,
        // and SetUp has shown the window.
        field->show();
        return field;
    }
    void SetUp() override {
        window.resize(500, 100);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
    }
};

TEST_F(SimpleFormFieldTest, TheClearButtonFollowsTheTextAndClearingCallsBackOnce) {
    SimpleFormField* field = make();
    EXPECT_FALSE(field->clearButtonShown());
    field->field().setFocus();
    QTest::keyClicks(&field->field(), QStringLiteral("b"));
    EXPECT_TRUE(field->clearButtonShown());
    QTest::keyClick(&field->field(), Qt::Key_Backspace);
    EXPECT_FALSE(field->clearButtonShown());
    QTest::keyClicks(&field->field(), QStringLiteral("bob"));
    QTest::mouseClick(field->clearButton(), Qt::LeftButton, {}, field->clearButton()->rect().center());
    EXPECT_EQ(controller.text().text(), QString());
    EXPECT_EQ(controller.selection(), kit::editor::TextSelection::collapsed(0));
    // The Backspace above also emptied the text, so a count of 1 shows that only the button calls
    // back.
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(field->clearButtonShown());
}

// The typed text, the hint and the caret take the new theme's colours when it changes (the text
// stayed dark on a dark page).
TEST_F(SimpleFormFieldTest, ItsTextTakesTheColoursOfANewTheme) {
    SimpleFormField* field = make();
    QTest::keyClicks(&field->field(), QStringLiteral("milk"));
    const zyn::QuillaneThemeData dark = zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark);
    // With equal colours the checks below would pass even if the field ignored the new theme.
    ASSERT_NE(dark.colorScheme().textPrimary, zyn::QuillaneThemeData().colorScheme().textPrimary);
    zyn::QuillaneTheme::provide(&window, dark);
    QApplication::processEvents();
    const kit::editor::AttributedTextField::Props& shown = field->field().props();
    EXPECT_EQ(shown.textStyle.color, std::optional<QColor>(dark.colorScheme().textPrimary));
    ASSERT_TRUE(shown.hintStyle.has_value());
    EXPECT_EQ(shown.hintStyle->color, std::optional<QColor>(dark.colorScheme().textSecondary));
    EXPECT_EQ(shown.caretColor, dark.colorScheme().textPrimary);
    EXPECT_EQ(controller.text().text(), QStringLiteral("milk")) << "the text typed stays";
}

TEST_F(SimpleFormFieldTest, AnActionSlidesInOver200MsAndOutAgain) {
    SimpleFormField* field = make();
    EXPECT_EQ(field->action(), nullptr);
    auto* action = new QWidget;
    action->setFixedSize(60, 28);
    field->setAction(action);
    EXPECT_DOUBLE_EQ(field->slideOffset(), 1.0);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_GT(field->slideOffset(), 0.0);
    EXPECT_LT(field->slideOffset(), 1.0);
    // 100 + 120 = 220 ms, past the 200 ms of the slide, so the value rests exactly on its target.
    clock.advance(std::chrono::milliseconds(120));
    EXPECT_DOUBLE_EQ(field->slideOffset(), 0.0);
    // QRect::right() is left + width - 1: an action ending 4 pixels before the edge of a 400-wide
    // field gives 395.
    EXPECT_EQ(action->geometry().right(), field->width() - 4 - 1);
    // Without it the row ends in a 20-pixel gap: the text field reaches 20 + 16 short of the end.
    field->setAction(nullptr);
    clock.advance(std::chrono::milliseconds(220));
    EXPECT_DOUBLE_EQ(field->slideOffset(), 1.0);
    EXPECT_EQ(field->field().geometry().right() + 1, field->width() - 20 - 16);
}

}  // namespace
}  // namespace quillane
