#include "kit/async/fake_clock.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/key_handling.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace kit::editor {
namespace {

using namespace std::chrono_literals;

class TextFieldTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    AttributedTextEditingController controller;
    AttributedTextField* field = nullptr;

    void SetUp() override {
        window.resize(300, 60);
        AttributedTextField::Props props;
        props.controller = &controller;
        props.textStyle.size = 14;
        props.textStyle.height = 8.0 / 7.0;
        props.padding = QMarginsF(16, 10, 16, 10);
        props.hintText = "Hint";
        field = new AttributedTextField(std::move(props), &window);
        field->setGeometry(0, 0, 300, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    void setText(const QString& text, int caret) {
        controller.setText(AttributedText(text));
        controller.setSelection(TextSelection::collapsed(caret));
    }
};

TEST_F(TextFieldTest, TypesAndEditsThroughTheHandlerChain) {
    struct Case {
        const char* name;
        QString text;
        int caret;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString expectedText;
        TextSelection expectedSelection;
    } cases[] = {
        {"a letter types", "ab", 1, Qt::Key_X, Qt::NoModifier, "axb", TextSelection::collapsed(2)},
        {"Backspace", "abc", 2, Qt::Key_Backspace, Qt::NoModifier, "ac", TextSelection::collapsed(1)},
        {"Delete", "abc", 0, Qt::Key_Delete, Qt::NoModifier, "bc", TextSelection::collapsed(0)},
        {"Ctrl+Backspace deletes a word", "one two", 7, Qt::Key_Backspace, Qt::ControlModifier, "one ",
         TextSelection::collapsed(4)},
        {"Ctrl+Shift+Backspace deletes to the line start", "one two", 5, Qt::Key_Backspace,
         Qt::ControlModifier | Qt::ShiftModifier, "wo", TextSelection::collapsed(0)},
        {"Left", "abc", 2, Qt::Key_Left, Qt::NoModifier, "abc", TextSelection::collapsed(1)},
        {"Shift+Right expands", "abc", 1, Qt::Key_Right, Qt::ShiftModifier, "abc", TextSelection{1, 2}},
        {"Home", "abc", 2, Qt::Key_Home, Qt::NoModifier, "abc", TextSelection::collapsed(0)},
        {"Shift+End", "abc", 1, Qt::Key_End, Qt::ShiftModifier, "abc", TextSelection{1, 3}},
        {"Ctrl+A selects all", "abc", 1, Qt::Key_A, Qt::ControlModifier, "abc", TextSelection{0, 3}},
    };
    for (const auto& c : cases) {
        setText(c.text, c.caret);
        QTest::keyClick(field, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(controller.text().text(), c.expectedText) << c.name;
        EXPECT_EQ(controller.selection(), c.expectedSelection) << c.name;
    }
}

TEST_F(TextFieldTest, CutCopyPasteThroughTheClipboard) {
    setText("hello world", 0);
    controller.setSelection({6, 11});
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), "hello ");
    controller.setSelection(TextSelection::collapsed(0));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), "worldhello ");
    // A collapsed selection leaves Ctrl+X to the parents.
    bool parentSaw = false;
    kit::KeyHandlers::on(&window).addShortcut({Qt::Key_X, Qt::ControlModifier}, [&] { parentSaw = true; });
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), "worldhello ");
    EXPECT_TRUE(parentSaw);
    // Multi-line clipboard text pastes as one line.
    QApplication::clipboard()->setText("a\nb");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), "worlda bhello ");
}

TEST_F(TextFieldTest, PreeditIsTheComposingRegionAndCommitReplacesIt) {
    setText("ab", 2);
    QInputMethodEvent preedit("ni", {});
    QApplication::sendEvent(field, &preedit);
    EXPECT_EQ(controller.text().text(), "abni");
    EXPECT_EQ(controller.composingRegion(), (TextRange{2, 4}));
    EXPECT_TRUE(field->isComposing());
    QInputMethodEvent longer("nih", {});
    QApplication::sendEvent(field, &longer);
    EXPECT_EQ(controller.text().text(), "abnih");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("你"));
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(controller.text().text(), QString::fromUtf8("ab你"));
    EXPECT_EQ(controller.composingRegion(), std::nullopt);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(3));
    EXPECT_EQ(field->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(field->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("ab你"));
}

TEST_F(TextFieldTest, CaretBlinksOnTheWindowsTimersAndScrollsIntoView) {
    setText("", 0);
    EXPECT_TRUE(field->caretShown());
    clock.advance(500ms);
    EXPECT_FALSE(field->caretShown());
    clock.advance(500ms);
    EXPECT_TRUE(field->caretShown());
    clock.advance(250ms);
    QTest::keyClick(field, Qt::Key_Q);  // typing shows the caret at once
    EXPECT_TRUE(field->caretShown());
    setText(QString(200, QLatin1Char('m')), 200);
    EXPECT_GT(field->scrollOffset(), 0.0);
    controller.setSelection(TextSelection::collapsed(0));
    EXPECT_EQ(field->scrollOffset(), 0.0);
}

}  // namespace
}  // namespace kit::editor
