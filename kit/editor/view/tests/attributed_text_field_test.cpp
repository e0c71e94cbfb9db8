/*
 * Sends keys, input method events and clipboard text to a one-line field and checks the
 * controller's text and selection, the caret and the painted result. SetUp() builds and focuses
 * the field, and each test then sets text and caret through the controller. Time comes from a fake
 * clock, so the caret blinks only when a test advances it. The clipboard is shared by the whole
 * process, so each test that pastes fills it first.
 */
#include "kit/async/fake_clock.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/key_handling.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLocale>
#include <QTest>
#include <QToolTip>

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
        // Size 14 times 8/7 is a line of 16, which with 10 above and 10 below fits in the field's
        // height of 40.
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
    // Each row starts from its own text and caret, so rows can be added or reordered freely. For
    // example, Ctrl+Shift+Backspace at 5 in "one two" removes "one t" and leaves "wo" with the
    // caret at 0. An expanded selection lists its fixed end first, so Shift+End from 1 gives {1,
    // 3}.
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
        // The row's name is printed on failure, since the line number is the same for all rows.
        EXPECT_EQ(controller.text().text(), c.expectedText) << c.name;
        EXPECT_EQ(controller.selection(), c.expectedSelection) << c.name;
    }
}

TEST_F(TextFieldTest, CutCopyPasteThroughTheClipboard) {
    setText("hello world", 0);
    // Offsets 6 to 11 cover "world"; the end is exclusive.
    controller.setSelection({6, 11});
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    // Copying left the selection in place, so the cut takes the same word.
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), "hello ");
    controller.setSelection(TextSelection::collapsed(0));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), "worldhello ");
    // A collapsed selection leaves Ctrl+X to the parents.
    bool parentSaw = false;
    // The shortcut sits on the parent, so it runs only if the field lets the key through.
    kit::KeyHandlers::on(&window).addShortcut({Qt::Key_X, Qt::ControlModifier}, [&] { parentSaw = true; });
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), "worldhello ");
    EXPECT_TRUE(parentSaw);
    // Multi-line clipboard text pastes as one line.
    QApplication::clipboard()->setText("a\nb");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The caret was left at 5 after the first paste, so the text goes in behind "world", its line
    // break turned into a space.
    EXPECT_EQ(controller.text().text(), "worlda bhello ");
}

TEST_F(TextFieldTest, PreeditIsTheComposingRegionAndCommitReplacesIt) {
    setText("ab", 2);
    QInputMethodEvent preedit("ni", {});
    QApplication::sendEvent(field, &preedit);
    EXPECT_EQ(controller.text().text(), "abni");
    // The preedit is part of the controller's text: two letters after the caret at 2 make the
    // region {2, 4}.
    EXPECT_EQ(controller.composingRegion(), (TextRange{2, 4}));
    EXPECT_TRUE(field->isComposing());
    QInputMethodEvent longer("nih", {});
    QApplication::sendEvent(field, &longer);
    // Each preedit replaces the one before it; appending would have given "abninih".
    EXPECT_EQ(controller.text().text(), "abnih");
    // The event carries no preedit of its own, so it both ends the composition and puts in the
    // final text.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("你"));
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(controller.text().text(), QString::fromUtf8("ab你"));
    EXPECT_EQ(controller.composingRegion(), std::nullopt);
    // The character is one UTF-16 unit, so the three composed letters shrink to one and the caret
    // goes from 5 to 3.
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(3));
    EXPECT_EQ(field->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(field->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("ab你"));
}

TEST_F(TextFieldTest, CaretBlinksOnTheWindowsTimersAndScrollsIntoView) {
    setText("", 0);
    EXPECT_TRUE(field->caretShown());
    // The caret changes state every 500 ms: hidden at 500, shown again at 1000.
    clock.advance(500ms);
    EXPECT_FALSE(field->caretShown());
    clock.advance(500ms);
    EXPECT_TRUE(field->caretShown());
    clock.advance(250ms);
    QTest::keyClick(field, Qt::Key_Q);  // typing shows the caret at once
    EXPECT_TRUE(field->caretShown());
    setText(QString(200, QLatin1Char('m')), 200);
    // The text area is 268 wide, 300 less 16 on each side, far too narrow for 200 letters, so the
    // caret at the end pulls the text sideways.
    EXPECT_GT(field->scrollOffset(), 0.0);
    controller.setSelection(TextSelection::collapsed(0));
    EXPECT_EQ(field->scrollOffset(), 0.0);
}

// A long paste is laid out once; moving the caret or selecting over it lays nothing out again,
// and the caret at the end of the pasted line stays in the field's box.
TEST_F(TextFieldTest, ALongPasteIsLaidOutOnceAndTheSelectionMovesWithoutALayout) {
    // The cast throws if the field uses another kind of layout. The reference is kept through the
    // whole test, so it relies on the field laying out again in the same object.
    const auto& laidOut = dynamic_cast<const LaidOutText&>(field->textLayout());
    QString words;
    while (words.size() < 200000) words += QStringLiteral("call the plumber about the sink ");
    QApplication::clipboard()->setText(words);
    setText("draft", 5);
    // Read after the draft is set, so that only the paste is counted.
    const int before = laidOut.layoutCount();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(controller.text().text(), QStringLiteral("draft") + words);
    // The paste deletes the (empty) selection and inserts: one layout of the long text at most
    // per change of the text.
    EXPECT_LE(laidOut.layoutCount() - before, 2);
    const int afterPaste = laidOut.layoutCount();
    // One line, however long, with the caret at its end in view.
    EXPECT_EQ(laidOut.lines().size(), 1);
    const QRectF endCaret = field->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    EXPECT_TRUE(QRectF(field->rect()).contains(endCaret.center())) << endCaret.x() << "," << endCaret.y();
    // At least 200000 characters with an average width above 5 come to more than a million.
    EXPECT_GT(field->scrollOffset(), 1e6);
    // None of these steps, whether by key or through the controller, touches the text, so the
    // layout count has to stay exactly where the paste left it.
    for (int i = 0; i < 20; ++i) QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    controller.setSelection(TextSelection::collapsed(0));
    EXPECT_EQ(field->scrollOffset(), 0.0);
    controller.setSelection(TextSelection::collapsed(100));
    EXPECT_EQ(laidOut.layoutCount(), afterPaste);
    EXPECT_EQ(field->inputMethodQuery(Qt::ImCursorPosition).toInt(), 100);
    // A change of the text lays it out again.
    QTest::keyClick(field, Qt::Key_Q);
    // With nothing selected, a typed letter is a single change of the text and costs exactly one
    // layout.
    EXPECT_EQ(laidOut.layoutCount(), afterPaste + 1);
    EXPECT_EQ(controller.text().text().at(100), QLatin1Char('q'));
}

// A long line paints only the glyphs in its box, and they look as a short line's do.
TEST_F(TextFieldTest, ALongLinePaintsAsTheShortLineItBeginsWith) {
    QString words;
    while (words.size() < 50000) words += QStringLiteral("call the plumber about the sink ");
    auto paint = [&](const QString& text) {
        // The caret at 0 keeps the scroll offset at 0, so both images show the start of their
        // line. The clock stands still between the two, so no blink can make them differ.
        setText(text, 0);
        QImage image(field->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        field->render(&image);
        return image;
    };
    // 200 characters already run past the field's width, so both lines fill the whole box.
    const QImage shortLine = paint(words.left(200));
    const QImage longLine = paint(words);
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < shortLine.height(); ++y)
        for (int x = 0; x < shortLine.width(); ++x) {
            // Only pixels darker than mid-grey count as ink, which leaves out the faint edges of
            // smoothed glyphs.
            const bool a = qGray(shortLine.pixel(x, y)) < 128;
            const bool b = qGray(longLine.pixel(x, y)) < 128;
            inked += a;
            differing += a != b;
        }
    // Two empty images would also match; this makes sure that text was drawn at all.
    EXPECT_GT(inked, 200);
    // Glyphs placed without optional shaping may move by a pixel; none goes missing.
    EXPECT_LT(differing, inked / 10) << inked;
}

// A paste that would leave more than the field holds is refused whole, with a word beside the
// caret; one that fills it exactly, replacing a selection, goes in.
TEST_F(TextFieldTest, APasteBeyondWhatTheFieldHoldsIsRefusedWithAMessage) {
    QString full(kMaxPastedTextLength, QLatin1Char('w'));
    // Puts a space at 7, 15, 23 and so on, which makes words of seven letters without changing the
    // length.
    for (qsizetype i = 7; i < full.size(); i += 8) full[i] = QLatin1Char(' ');
    // Two short of the limit, added to the three letters already there, is one too many.
    QApplication::clipboard()->setText(full.left(kMaxPastedTextLength - 2));
    setText("abc", 3);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Refused whole: neither a cut-down paste nor a moved caret is left behind.
    EXPECT_EQ(controller.text().text(), "abc");
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(3));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), pastedTextTooLongMessage());
    // The message shows the limit with the locale's digit grouping, so the expected number is
    // formatted the same way.
    EXPECT_TRUE(pastedTextTooLongMessage().contains(QLocale().toString(kMaxPastedTextLength)));
    QToolTip::hideText();
    QApplication::clipboard()->setText(full);
    // Selecting all three letters makes room: they go out, the full text comes in, and the result
    // is exactly the limit.
    controller.setSelection({0, 3});
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(controller.text().length(), kMaxPastedTextLength);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(kMaxPastedTextLength));
}

}  // namespace
}  // namespace kit::editor
