/*
 * Checks caret editing in the text controller and the monospace layout that its caret movement
 * relies on. The controller tests set a text and a selection, call one editing method after
 * another and compare the resulting text, spans and selection; several steps start from the state
 * the step before left, so their order matters. Caret movement is run against a real layout narrow
 * enough to wrap, and the last test pins down that layout's own lines, boxes and line-to-line
 * positions.
 */
#include "kit/editor/model/attributed_text_editing_controller.h"

#include "kit/editor/model/monospace_text_layout.h"
#include "kit/editor/model/tests/editor_test_support.h"

#include <gtest/gtest.h>

using namespace kit::editor;
using namespace kit::editor::testing;

namespace {

// Sets the text before the selection, because a selection past the current text is pulled back to
// its end: with the order reversed, caret 1 on an empty controller would end up at 0.
AttributedTextEditingController* withText(AttributedTextEditingController& c, const QString& text, int caret) {
    c.setText(AttributedText(text));
    c.setSelection(TextSelection::collapsed(caret));
    return &c;
}

TEST(AttributedTextEditingController, TypedTextTakesTheComposingAttributionsAndMovesTheCaret) {
    AttributedTextEditingController c;
    int notified = 0;
    auto sub = c.addListener([&] { ++notified; });
    withText(c, QStringLiteral("ad"), 1);
    c.addComposingAttributions({bold()});
    // The setup calls above may notify too, so the count restarts here and the later check for 1
    // covers the insertion alone, although it changes both text and selection.
    notified = 0;
    c.insertAtCaret(QStringLiteral("bc"));
    EXPECT_EQ(c.text().text(), QStringLiteral("abcd"));
    // Span ends are inclusive: "bc" went in at offset 1, so bold covers characters 1 and 2, and
    // the caret lands after them at 3.
    EXPECT_EQ(spansOf(c.text()), QStringLiteral("bold[1,2]"));
    EXPECT_EQ(c.selection(), TextSelection::collapsed(3));
    EXPECT_EQ(notified, 1);

    // With an expanded selection the insertion replaces it: "ab" (0 to 2) goes from "abcd", "Z"
    // takes its place and the caret follows it at 1.
    c.setSelection({0, 2});
    c.clearComposingAttributions();
    c.insertAtCaret(QStringLiteral("Z"));
    EXPECT_EQ(c.text().text(), QStringLiteral("Zcd"));
    EXPECT_EQ(c.selection(), TextSelection::collapsed(1));

    // A selection past the text means its end.
    c.setSelection({9, 12});
    // Both ends, 9 and 12, are pulled back to the length of "Zcd", which is 3, so the selection
    // collapses.
    EXPECT_EQ(c.selection(), TextSelection::collapsed(3));
    c.setSelection(TextSelection::collapsed(1));

    sub.cancel();
    // The count must stay at 0 from here on, since the cancelled subscription no longer reaches
    // the listener.
    notified = 0;
    c.insertAtCaret(QStringLiteral("!"));
    EXPECT_EQ(notified, 0);
    c.insertAtCaret(QString());
    EXPECT_EQ(c.text().text(), QStringLiteral("Z!cd"));
}

TEST(AttributedTextEditingController, DeletingRemovesWholeCharactersBesideTheCaret) {
    struct Case {
        const char* name;
        QString text;
        TextSelection selection;
        TextAffinity affinity;
        QString expected;
        int caret;
    };
    // Offsets count UTF-16 units: "a" is 0, the emoji takes 1 and 2, "b" is 3 and the end is 4.
    // Removing one unit of the pair would leave a broken character.
    const QString emoji = QString::fromUtf8("a\U0001F600b");
    // The letter and its combining mark are two units, so backspace from 2 must remove both and
    // leave the caret at 0.
    const QString accent = QString::fromUtf8("e\u0301!");
    // The last case has its base after its extent, and the caret must end at the lower offset, 1,
    // whichever way the selection was made.
    const std::vector<Case> cases = {
        {"backspace over a surrogate pair", emoji, TextSelection::collapsed(3), TextAffinity::upstream, QStringLiteral("ab"), 1},
        {"delete a surrogate pair", emoji, TextSelection::collapsed(1), TextAffinity::downstream, QStringLiteral("ab"), 1},
        {"backspace a letter with its mark", accent, TextSelection::collapsed(2), TextAffinity::upstream, QStringLiteral("!"), 0},
        {"backspace at the start does nothing", emoji, TextSelection::collapsed(0), TextAffinity::upstream, emoji, 0},
        {"delete at the end does nothing", emoji, TextSelection::collapsed(4), TextAffinity::downstream, emoji, 4},
        {"an expanded selection goes whole", emoji, TextSelection{4, 1}, TextAffinity::upstream, QStringLiteral("a"), 1},
    };
    for (const auto& c : cases) {
        AttributedTextEditingController controller(AttributedText(c.text), c.selection);
        controller.deleteCharacter(c.affinity);
        EXPECT_EQ(controller.text().text(), c.expected) << c.name;
        EXPECT_EQ(controller.selection(), TextSelection::collapsed(c.caret)) << c.name;
    }
}

TEST(AttributedTextEditingController, DeletingAndInsertingMoveTheSelectionWithTheText) {
    AttributedTextEditingController c(AttributedText(QStringLiteral("abcdef")), TextSelection{4, 5});
    // The end is exclusive: "bc" goes, and the selection behind it moves back by two, from 4..5 to
    // 2..3. It stays on the same letter, "e".
    c.deleteText(1, 3);
    EXPECT_EQ(c.text().text(), QStringLiteral("adef"));
    EXPECT_EQ(c.selection(), (TextSelection{2, 3}));
    c.insert(AttributedText(QStringLiteral("XY")), 0);
    EXPECT_EQ(c.selection(), (TextSelection{4, 5}));
    // "XYadef" has six characters, so this empties the text; the third argument gives the
    // selection to use afterwards.
    c.deleteText(0, 6, TextSelection::collapsed(0));
    EXPECT_TRUE(c.text().isEmpty());
    EXPECT_EQ(c.selection(), TextSelection::collapsed(0));
}

TEST(AttributedTextEditingController, MovesTheCaretOnALayout) {
    // "hello world" and "next" laid out 8 columns wide: "hello wo", "rld", "next".
    const QString text = QStringLiteral("hello world\nnext");
    // The lines cover offsets 0 to 8, 8 to 11 and 12 to 16. Offset 8 is both the end of the first
    // line and the start of the second, which is why two of the cases below arrive there from
    // different sides; the newline at 11 belongs to no line.
    const MonospaceTextLayout layout(text, 8);
    struct Case {
        const char* name;
        int caret;
        bool expand;
        bool left;
        std::optional<MovementModifier> modifier;
        TextSelection expected;
    };
    const std::vector<Case> cases = {
        {"one character right", 2, false, false, std::nullopt, TextSelection::collapsed(3)},
        {"one character left", 2, false, true, std::nullopt, TextSelection::collapsed(1)},
        {"left at the start stays", 0, false, true, std::nullopt, TextSelection::collapsed(0)},
        {"expanding keeps the base", 2, true, false, std::nullopt, TextSelection{2, 3}},
        {"to the line's end", 1, false, false, MovementModifier::line, TextSelection::collapsed(8)},
        {"to the line's start", 10, false, true, MovementModifier::line, TextSelection::collapsed(8)},
        {"a word right", 1, false, false, MovementModifier::word, TextSelection::collapsed(5)},
        {"a word left from inside the second", 8, false, true, MovementModifier::word, TextSelection::collapsed(6)},
        {"a word left from a word's start", 6, false, true, MovementModifier::word, TextSelection::collapsed(0)},
    };
    for (const auto& c : cases) {
        AttributedTextEditingController controller(AttributedText(text), TextSelection::collapsed(c.caret));
        controller.moveCaretHorizontally(c.expand, c.left, c.modifier, layout);
        EXPECT_EQ(controller.selection(), c.expected) << c.name;
    }

    AttributedTextEditingController controller(AttributedText(text), TextSelection::collapsed(2));
    // Going down keeps the column: 2 on the first line becomes 8 + 2 = 10, then 12 + 2 = 14 on the
    // last.
    controller.moveCaretVertically(false, false, layout);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(10));
    controller.moveCaretVertically(false, false, layout);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(14));
    // There is no line below, so the caret goes to the end of the text, 16, and expanding keeps
    // the base at 14.
    controller.moveCaretVertically(true, false, layout);
    EXPECT_EQ(controller.selection(), (TextSelection{14, 16}));
    // Column 4 of "next" is past the end of "rld": the caret stops at that line's end.
    controller.moveCaretVertically(false, true, layout);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(11));
    controller.setSelection(TextSelection::collapsed(3));
    // The same rule holds upwards: on the first line the caret goes to offset 0, not to column 3
    // of some other line.
    controller.moveCaretVertically(false, true, layout);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(0));
}

TEST(MonospaceTextLayout, LinesBoxesAndTheEmptyText) {
    // Four columns, each 10 wide and 20 high. "abcdef" wraps after "d", and the newline at offset
    // 6 lies between the second line's exclusive end and the third line's start, 7.
    const MonospaceTextLayout layout(QStringLiteral("abcdef\ngh"), 4, 10, 20);
    const auto lines = layout.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], (TextLayoutLine{0, 4, QRectF(0, 0, 40, 20)}));
    EXPECT_EQ(lines[1], (TextLayoutLine{4, 6, QRectF(0, 20, 20, 20)}));
    EXPECT_EQ(lines[2], (TextLayoutLine{7, 9, QRectF(0, 40, 20, 20)}));
    // This is the widest line after wrapping, 4 times 10, not the 60 that "abcdef" would need on
    // one line.
    EXPECT_EQ(layout.intrinsicWidth(), 40);
    // One box per line touched: columns 2 and 3 of the first, all of the second, and "g" alone on
    // the third, as offset 8 is exclusive.
    EXPECT_EQ(layout.getBoxesForSelection({2, 8}),
              (QList<QRectF>{QRectF(20, 0, 20, 20), QRectF(0, 20, 20, 20), QRectF(0, 40, 10, 20)}));
    EXPECT_EQ(layout.caretRect(5), QRectF(10, 20, 1, 20));
    // Offset 8 is column 1 of the third line, and column 1 of the second is 4 + 1 = 5.
    EXPECT_EQ(layout.getPositionOneLineUp(8), 5);
    EXPECT_EQ(layout.getPositionOneLineDown(8), std::nullopt);

    // An empty text has no lines and no boxes, yet the caret still gets a rectangle of full line
    // height at the origin, so that it can be drawn.
    const MonospaceTextLayout empty(QString(), 4, 10, 20);
    EXPECT_TRUE(empty.lines().isEmpty());
    EXPECT_TRUE(empty.getBoxesForSelection({0, 0}).isEmpty());
    EXPECT_EQ(empty.caretRect(0), QRectF(0, 0, 1, 20));
    EXPECT_EQ(empty.getPositionOneLineUp(0), std::nullopt);
}

}  // namespace
