/*
 * Drives a text field with simulated keys and clicks and checks its line limits, scrolling, key
 * routing, hit testing and styled text. The fixture keeps the controller apart from the field:
 * tests change text and selection through the controller and read the outcome from the field, the
 * controller or the parent window, which records what the field let through. The field is null
 * until open() has run, so a test calls that first. The last test needs no field and compares
 * painted pixels of the text layout directly.
 */
#include "kit/async/fake_clock.h"
#include "kit/editor/view/attributed_text_field.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace kit::editor {
namespace {

using Result = TextFieldKeyboardHandlerResult;

// A parent that records the presses and keys that reach it.
class RecordingParent : public QWidget {
public:
    int presses = 0;
    QList<int> keys;

protected:
    // The base handler is not called, so the event stays accepted and goes no further up than this
    // widget.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
};

class FieldLinesTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    AttributedTextEditingController controller;
    // Declared after the controller and the clock, so it is destroyed before them and takes its
    // child field along while both still exist.
    RecordingParent window;
    AttributedTextField* field = nullptr;
    QList<TextInputAction> actions;

    // Builds the field with one-line defaults; `configure` runs after they are set, so a test can
    // override each of them. The geometry is set once, from the size hint at that moment.
    void open(std::function<void(AttributedTextField::Props&)> configure = {}) {
        window.resize(300, 200);
        AttributedTextField::Props props;
        props.controller = &controller;
        props.textStyle.size = 14;
        props.lineHeight = 20;
        props.padding = QMarginsF(10, 5, 10, 5);
        props.onPerformAction = [this](TextInputAction a) { actions << a; };
        if (configure) configure(props);
        field = new AttributedTextField(std::move(props), &window);
        field->setGeometry(0, 0, 200, field->sizeHint().height());
        window.show();
        // A widget gets the keyboard focus only in the active window, so this comes before
        // setFocus().
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    void setText(const QString& text, int caret) {
        controller.setText(AttributedText(text));
        // Set after the text, because the offset counts into the new text.
        controller.setSelection(TextSelection::collapsed(caret));
    }
};

// Tab and Shift+Tab left to the system in a field with no use for them move the keyboard to the
// next and the previous control; a field that binds them keeps the keyboard and runs its own.
TEST_F(FieldLinesTest, ATabTheFieldHasNoUseForMovesTheKeyboardOn) {
    int indents = 0;
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "the field binds Tab" : "the field has no use for Tab");
        QWidget box;
        box.resize(300, 200);
        // Qt's default tab order follows the order of creation, so the three widgets are made in
        // the sequence the test expects: before, field, after.
        auto* before = new QWidget(&box);
        before->setFocusPolicy(Qt::StrongFocus);
        before->setGeometry(0, 0, 20, 20);
        AttributedTextEditingController fieldText;
        AttributedTextField::Props props;
        props.controller = &fieldText;
        props.keyboardHandlers = {[](const QKeyEvent& e, TextFieldContext&) {
            // Qt reports Shift+Tab as Key_Backtab, so both keys have to be named.
            return e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab ? Result::sentToSystem : Result::notHandled;
        }};
        if (bound) props.selectorHandlers[QStringLiteral("insertTab:")] = [&](TextFieldContext&) { ++indents; };
        auto* one = new AttributedTextField(std::move(props), &box);
        one->setGeometry(0, 30, 200, 30);
        auto* after = new QWidget(&box);
        after->setFocusPolicy(Qt::StrongFocus);
        after->setGeometry(0, 70, 20, 20);
        box.show();
        QApplication::setActiveWindow(&box);
        one->setFocus();
        ASSERT_TRUE(one->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), bound ? static_cast<QWidget*>(one) : after);
        // The counter runs on through both passes: the unbound one leaves it at 0 and the bound
        // one brings it to 1.
        EXPECT_EQ(indents, bound ? 1 : 0);
        EXPECT_EQ(fieldText.text().text(), QString()) << "a Tab types nothing";
        // Only "insertTab:" is bound, so the way back is checked in the unbound pass alone.
        if (bound) continue;
        // The Tab above moved the focus to the last widget; Shift+Tab has to start from the field
        // again.
        one->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), before);
    }
}

TEST_F(FieldLinesTest, WrapsBetweenTheLineLimitsAndScrollsBeyond) {
    open([](auto& p) {
        p.minLines = 1;
        p.maxLines = 3;
    });
    // One line of 20 plus the padding of 5 above and 5 below.
    EXPECT_EQ(field->sizeHint().height(), 20 + 10);
    setText(QStringLiteral("word ").repeated(12), 0);
    EXPECT_GE(field->lineCount(), 2);
    // The hint follows the line count up to the limit: two lines give 50, three or more give 70.
    EXPECT_EQ(field->sizeHint().height(), std::min(3, field->lineCount()) * 20 + 10);
    // Sixty times five characters is 300, so the caret sits at the very end.
    setText(QStringLiteral("word ").repeated(60), 300);
    EXPECT_GT(field->lineCount(), 3);
    EXPECT_EQ(field->sizeHint().height(), 3 * 20 + 10);
    // The caret's line at the end stays in view: the text scrolls up.
    EXPECT_GT(field->verticalScrollOffset(), 0);
    // Wrapped text fits the width, so only the vertical offset moves.
    EXPECT_EQ(field->scrollOffset(), 0);
}

TEST_F(FieldLinesTest, OneLineNeverWrapsAndScrollsSideways) {
    open();
    setText(QStringLiteral("word ").repeated(60), 300);
    EXPECT_EQ(field->lineCount(), 1);
    EXPECT_GT(field->scrollOffset(), 0);
    EXPECT_EQ(field->sizeHint().height(), 30);
}

TEST_F(FieldLinesTest, SentToSystemRunsTheSelectorOfTheKeyAndBlockedGoesToTheParent) {
    int selectorRuns = 0;
    open([&](auto& p) {
        // Three routes in one handler: Escape is blocked, Left and Return go on to their
        // selectors, and other keys pass to the next handler.
        p.keyboardHandlers = {[](const QKeyEvent& e, TextFieldContext&) {
                                  if (e.key() == Qt::Key_Escape) return Result::blocked;
                                  if (e.key() == Qt::Key_Left || e.key() == Qt::Key_Return) return Result::sentToSystem;
                                  return Result::notHandled;
                              }};
        p.selectorHandlers[QStringLiteral("cancelOperation:")] = [&](TextFieldContext&) { ++selectorRuns; };
    });
    setText(QStringLiteral("abc"), 2);
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(1));  // "moveLeft:"
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    // The first number is the fixed end: the selection starts at the caret's 1 and its moving end
    // goes to 0.
    EXPECT_EQ(controller.selection(), (TextSelection{1, 0}));  // "moveLeftAndModifySelection:"
    // Enter in a one-line field: "insertNewline:" performs the input action.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(actions, QList<TextInputAction>{TextInputAction::done});
    EXPECT_EQ(controller.text().text(), QStringLiteral("abc"));
    // Blocked: no selector, the parent gets the key.
    QTest::keyClick(field, Qt::Key_Escape);
    // A handler for Escape's selector is registered above, so a count of 0 shows that blocking
    // came before the selector.
    EXPECT_EQ(selectorRuns, 0);
    // QList::value() returns 0 for an index out of range, so an empty list fails the check instead
    // of asserting.
    EXPECT_EQ(window.keys.value(window.keys.size() - 1), int(Qt::Key_Escape));
    // A handler left to the system while composing does nothing of its own.
    controller.setComposingRegion(TextRange{0, 1});
    QTest::keyClick(field, Qt::Key_Left);
    // Still the selection made by Shift+Left, so the key moved nothing.
    EXPECT_EQ(controller.selection(), (TextSelection{1, 0}));
}

TEST_F(FieldLinesTest, InsertNewlineTypesABreakInAMultilineFieldWithTheNewlineAction) {
    open([](auto& p) {
        p.maxLines = std::nullopt;
        p.textInputAction = TextInputAction::newline;
    });
    setText(QStringLiteral("ab"), 1);
    QTest::keyClick(field, Qt::Key_Return);
    // The caret stood at 1, between the two letters, and the break goes in there.
    EXPECT_EQ(controller.text().text(), QStringLiteral("a\nb"));
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_EQ(field->lineCount(), 2);
    // Another action in the same field is performed instead.
    auto props = field->props();
    props.textInputAction = TextInputAction::send;
    field->setProps(props);
    QTest::keyClick(field, Qt::Key_Return);
    // No action was recorded before, so the list holds this one alone.
    EXPECT_EQ(actions, QList<TextInputAction>{TextInputAction::send});
    EXPECT_EQ(controller.text().text(), QStringLiteral("a\nb"));
}

TEST_F(FieldLinesTest, WordOnlyHitsLeaveMissedPressesToTheParent) {
    open([](auto& p) { p.hitTestWordsOnly = true; });
    setText(QStringLiteral("hi"), 0);
    // Far right of the short text: not the field's (a hit would put the caret at the end).
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(180, 15));
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(0));
    // On the text: the field's.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(19, 15), 1000);
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(1));
}

TEST_F(FieldLinesTest, DrawsAttributionsThroughTheTextStyleBuilder) {
    open([](auto& p) {
        p.textStyleBuilder = std::make_shared<const InlineTextStyler>(defaultInlineTextStyler());
    });
    controller.setText(AttributedText(QStringLiteral("boldplain"), {{named(AttributionIds::bold), 0, 3}}));
    // The range covers the four letters of "bold"; with no box at all the width would be 0 and the
    // comparison below would fail.
    const qreal styled = field->textLayout().getBoxesForSelection({0, 4}).value(0).width();
    auto props = field->props();
    // Only the styler is removed, so the same letters are measured again without their bold.
    props.textStyleBuilder = nullptr;
    field->setProps(props);
    const qreal plain = field->textLayout().getBoxesForSelection({0, 4}).value(0).width();
    EXPECT_GT(styled, plain);
}

// A long wrapped text paints, within a clip, the lines a short text that begins the same way
// paints there: each clipped line at its own place (only the glyphs in the clip are drawn).
TEST(LaidOutTextPaint, ALongWrappedTextPaintsItsClippedLinesInPlace) {
    QString words;
    while (words.size() < 30000) words += QStringLiteral("call the plumber about the kitchen sink ");
    TextLayoutInput input;
    input.style.size = 14;
    auto paint = [&](const QString& text) {
        input.text = AttributedText(text);
        LaidOutText laidOut;
        laidOut.layout(input, 300);
        QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The second to the sixth line.
        painter.setClipRect(QRectF(0, laidOut.lineHeight(), 320, laidOut.lineHeight() * 5));
        laidOut.paint(painter, QPointF(10, 0));
        return image;
    };
    // A prefix of the same words wraps at the same places, and 600 characters at this width reach
    // well past the clipped lines.
    const QImage shortText = paint(words.left(600));
    const QImage longText = paint(words);
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < shortText.height(); ++y)
        for (int x = 0; x < shortText.width(); ++x) {
            const bool a = qGray(shortText.pixel(x, y)) < 128;
            const bool b = qGray(longText.pixel(x, y)) < 128;
            inked += a;
            differing += a != b;
        }
    // Keeps two blank images from passing as equal.
    EXPECT_GT(inked, 500);
    // With 1000 dark pixels, fewer than 100 may differ.
    EXPECT_LT(differing, inked / 10) << inked;
}

}  // namespace
}  // namespace kit::editor
