/*
 * Feeds key events to the default keyboard actions over small in-memory documents and compares the
 * answer, the document and the selection with expected strings. Two tables run the whole default
 * chain, so they check which action takes a key as well as what it does; the last two tests look
 * at a single action and at a throwing one. In the expected strings `P` is a paragraph, `L1` a
 * list item at indent 1, and `^` after an offset marks upstream affinity, the end of a line rather
 * than the start of the next.
 */
#include "kit/editor/input/default_keyboard_actions.h"
#include "kit/editor/input/tests/fake_layout.h"

#include <gtest/gtest.h>

namespace kit::editor::testing {
namespace {

using EI = ExecutionInstruction;

// One row: a document and selection to start from, the key to send, and what should come of it.
// `selection` is optional because a view without any selection is a case of its own, answered with
// `blocked`.
struct ActionCase {
    const char* name;
    std::vector<NodePtr> nodes;
    std::optional<DocumentSelection> selection;
    KeyEvent key;
    EI result;
    const char* document;   // nullptr: unchanged
    const char* selectionAfter;  // nullptr: unchanged
};

// A quote is a paragraph whose metadata carries the blockquote block type. Clearing that type
// leaves a plain paragraph with the same id and text, which is what the Backspace row expects.
NodePtr quote(const char* id, const char* text) {
    return paragraph(id, text, {}, {{kBlockTypeKey, named(AttributionIds::blockquote)}});
}

// The word rows rest on the same stops in "hello world": going left from 11 stops at 6, before
// "world", and going right from 0 stops at 5, after "hello". So Ctrl+Backspace at 11 leaves "hello
// " with its space, and Ctrl+Delete at 0 leaves " world". Ctrl+Shift+Backspace at 8 removes the
// line's first eight characters and leaves "rld". Shift+Tab is sent as `Key_Backtab`, the key Qt
// reports for it.
TEST(DefaultKeyboardActions, LinuxTable) {
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // Columns of 20 cells: "hello world" fits one line.
    const std::vector<ActionCase> cases{
        {"Left moves one character", {paragraph("a", "hello world")}, caret("a", 5), KeyEvent::down(Qt::Key_Left), EI::haltExecution,
         nullptr, "caret(a:4)"},
        {"Shift+Left expands", {paragraph("a", "hello world")}, caret("a", 5), KeyEvent::down(Qt::Key_Left, shift), EI::haltExecution,
         nullptr, "selection(a:5 -> a:4)"},
        {"Ctrl+Left moves a word", {paragraph("a", "hello world")}, caret("a", 11), KeyEvent::down(Qt::Key_Left, ctrl),
         EI::haltExecution, nullptr, "caret(a:6)"},
        {"Ctrl+Right moves a word", {paragraph("a", "hello world")}, caret("a", 0), KeyEvent::down(Qt::Key_Right, ctrl),
         EI::haltExecution, nullptr, "caret(a:5)"},
        {"Left at a node's start goes to the end of the one before", {paragraph("a", "ab"), paragraph("b", "cd")}, caret("b", 0),
         KeyEvent::down(Qt::Key_Left), EI::haltExecution, nullptr, "caret(a:2)"},
        {"Left at the document's start stays, still the editor's", {paragraph("a", "ab")}, caret("a", 0),
         KeyEvent::down(Qt::Key_Left), EI::haltExecution, nullptr, "caret(a:0)"},
        {"Left collapses a selection to its start", {paragraph("a", "hello")}, selection("a", 4, "a", 1),
         KeyEvent::down(Qt::Key_Left), EI::haltExecution, nullptr, "caret(a:1)"},
        {"Down goes to the next node at the caret's x", {paragraph("a", "hello"), paragraph("b", "world")}, caret("a", 3),
         KeyEvent::down(Qt::Key_Down), EI::haltExecution, nullptr, "caret(b:3)"},
        {"Up on the first line goes to the document's start", {paragraph("a", "hello")}, caret("a", 3), KeyEvent::down(Qt::Key_Up),
         EI::haltExecution, nullptr, "caret(a:0)"},
        {"Home", {paragraph("a", "hello")}, caret("a", 3), KeyEvent::down(Qt::Key_Home), EI::haltExecution, nullptr, "caret(a:0)"},
        {"Shift+End", {paragraph("a", "hello")}, caret("a", 1), KeyEvent::down(Qt::Key_End, shift), EI::haltExecution, nullptr,
         "selection(a:1 -> a:5^)"},
        {"Backspace deletes a character", {paragraph("a", "hello")}, caret("a", 5), KeyEvent::down(Qt::Key_Backspace),
         EI::haltExecution, "P a 'hell'", "caret(a:4)"},
        {"Backspace at a node's start joins it to the one before", {paragraph("a", "ab"), paragraph("b", "cd")}, caret("b", 0),
         KeyEvent::down(Qt::Key_Backspace), EI::haltExecution, "P a 'abcd'", "caret(a:2)"},
        {"Backspace at an item's start unindents it", {listItem("a", "x", 1)}, caret("a", 0), KeyEvent::down(Qt::Key_Backspace),
         EI::haltExecution, "L0 a 'x'", nullptr},
        {"Backspace at a quote's start clears the block type", {quote("a", "x")}, caret("a", 0), KeyEvent::down(Qt::Key_Backspace),
         EI::haltExecution, "P a 'x'", nullptr},
        {"Ctrl+Backspace deletes a word back", {paragraph("a", "hello world")}, caret("a", 11),
         KeyEvent::down(Qt::Key_Backspace, ctrl), EI::haltExecution, "P a 'hello '", "caret(a:6)"},
        {"Ctrl+Shift+Backspace deletes to the line start", {paragraph("a", "hello world")}, caret("a", 8),
         KeyEvent::down(Qt::Key_Backspace, ctrl | shift), EI::haltExecution, "P a 'rld'", "caret(a:0)"},
        {"Ctrl+Shift+Delete deletes to the line end", {paragraph("a", "hello world")}, caret("a", 5),
         KeyEvent::down(Qt::Key_Delete, ctrl | shift), EI::haltExecution, "P a 'hello'", "caret(a:5)"},
        {"Ctrl+Delete deletes a word forward", {paragraph("a", "hello world")}, caret("a", 0), KeyEvent::down(Qt::Key_Delete, ctrl),
         EI::haltExecution, "P a ' world'", "caret(a:0)"},
        {"Delete at a node's end joins the next", {paragraph("a", "ab"), paragraph("b", "cd")}, caret("a", 2),
         KeyEvent::down(Qt::Key_Delete), EI::haltExecution, "P a 'abcd'", "caret(a:2)"},
        {"Tab indents a list item", {listItem("a", "x")}, caret("a", 1), KeyEvent::down(Qt::Key_Tab), EI::haltExecution, "L1 a 'x'",
         nullptr},
        {"Tab in a paragraph is passed on", {paragraph("a", "x")}, caret("a", 1), KeyEvent::down(Qt::Key_Tab),
         EI::continueExecution, nullptr, nullptr},
        {"Shift+Tab unindents", {listItem("a", "x", 2)}, caret("a", 1), KeyEvent::down(Qt::Key_Backtab, shift), EI::haltExecution,
         "L1 a 'x'", nullptr},
        {"Shift+Enter inserts a soft newline", {paragraph("a", "ab")}, caret("a", 1), KeyEvent::down(Qt::Key_Return, shift),
         EI::haltExecution, "P a 'a\nb'", "caret(a:2)"},
        {"Enter is left to the input client", {paragraph("a", "ab")}, caret("a", 1), KeyEvent::down(Qt::Key_Return),
         EI::continueExecution, nullptr, nullptr},
        {"Escape collapses an expanded selection", {paragraph("a", "hello")}, selection("a", 1, "a", 3),
         KeyEvent::down(Qt::Key_Escape), EI::haltExecution, nullptr, "caret(a:3)"},
        {"Escape with a caret is passed on", {paragraph("a", "hello")}, caret("a", 1), KeyEvent::down(Qt::Key_Escape),
         EI::continueExecution, nullptr, nullptr},
        {"No selection: blocked, nothing done", {paragraph("a", "hello")}, std::nullopt, KeyEvent::down(Qt::Key_Backspace),
         EI::blocked, nullptr, nullptr},
        {"A letter is passed on (typed by the view)", {paragraph("a", "hello")}, caret("a", 1), KeyEvent::down(Qt::Key_X),
         EI::continueExecution, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // A new fixture for each row gives it its own starting selection and layout.
        ViewFixture f(c.nodes, c.selection);
        // Taken before the key runs, these two strings are what a nullptr expectation is compared
        // with, so a row that should change nothing is still checked.
        const QString before = f.text();
        const QString selectionBefore = f.selectionText();
        // `EXPECT_EQ` lets the remaining rows run after a mismatch, and the row's name in the
        // message tells which one failed.
        EXPECT_EQ(runKeyboardActions(DefaultKeyboardActions::defaults(), f.context, c.key), c.result) << c.name;
        EXPECT_EQ(f.text(), c.document ? QString::fromUtf8(c.document) : before) << c.name;
        EXPECT_EQ(f.selectionText(), c.selectionAfter ? QString::fromUtf8(c.selectionAfter) : selectionBefore) << c.name;
    }
}

// Home and End keep to the caret's own line, at its start, middle and end, on every kind of text
// line and on a block: at a node's edge they never reach into the next or previous node, and at a
// soft wrap they act on the line the caret shows on.
TEST(DefaultKeyboardActions, HomeAndEndKeepToTheCaretsLine) {
    // The first paragraph covers offsets 0 to 5, 5 to 10 and 10 to 11 on its three lines, so 5 and
    // 10 each belong to two lines and affinity picks one. The other nodes stand next to each other
    // so that a key running past a node's edge would show up as another node's id in the
    // selection.
    const auto shift = Qt::ShiftModifier;
    // Columns of 5 cells: "hello world" is "hello", " worl", "d".
    const std::vector<NodePtr> nodes{paragraph("p", "hello world"), task("t", "pack"), listItem("l", "ab"), header("h", "cd"),
                                     image("i"), paragraph("q", "xy")};
    // Downstream is the default, so `at("p", 5)` is the start of " worl", while the same offset
    // with upstream affinity is the end of "hello".
    const auto at = [](const char* id, int offset, TextAffinity affinity = TextAffinity::downstream) {
        return DocumentSelection::collapsed(textPosition(QString::fromUtf8(id), offset, affinity));
    };
    struct Case {
        const char* name;
        DocumentSelection selection;
        KeyEvent key;
        const char* selectionAfter;  // nullptr: unchanged
    };
    // Home at offset 5 shows why affinity matters: downstream it stays, being at the start of the
    // second line already, but upstream it goes to 0. End from 7 must give 10 with upstream
    // affinity, as a downstream 10 would show before the "d" on the third line. The image has no
    // text offsets, so its rows use the positions before and after it.
    const std::vector<Case> cases{
        {"Home at a paragraph's start stays", at("p", 0), KeyEvent::down(Qt::Key_Home), nullptr},
        {"Shift+Home at a paragraph's start selects nothing", at("p", 0), KeyEvent::down(Qt::Key_Home, shift), nullptr},
        {"End at a paragraph's end stays", at("p", 11), KeyEvent::down(Qt::Key_End), nullptr},
        {"Shift+End at a paragraph's end selects nothing", at("p", 11), KeyEvent::down(Qt::Key_End, shift), nullptr},
        {"Home in a wrapped line's middle", at("p", 7), KeyEvent::down(Qt::Key_Home), "caret(p:5)"},
        {"End in a wrapped line's middle", at("p", 7), KeyEvent::down(Qt::Key_End), "caret(p:10^)"},
        {"Home at a wrapped line's start stays on it", at("p", 5), KeyEvent::down(Qt::Key_Home), nullptr},
        {"End at a wrapped line's start", at("p", 5), KeyEvent::down(Qt::Key_End), "caret(p:10^)"},
        {"Home at the end of the line above a wrap", at("p", 5, TextAffinity::upstream), KeyEvent::down(Qt::Key_Home),
         "caret(p:0)"},
        {"End at the end of the line above a wrap stays", at("p", 5, TextAffinity::upstream), KeyEvent::down(Qt::Key_End), nullptr},
        {"Shift+Home from a wrapped line's end", at("p", 10, TextAffinity::upstream), KeyEvent::down(Qt::Key_Home, shift),
         "selection(p:10^ -> p:5)"},
        {"Home at a task line's start stays", at("t", 0), KeyEvent::down(Qt::Key_Home), nullptr},
        {"Shift+Home at a task line's start selects nothing", at("t", 0), KeyEvent::down(Qt::Key_Home, shift), nullptr},
        {"Shift+Home at a task line's end", at("t", 4), KeyEvent::down(Qt::Key_Home, shift), "selection(t:4 -> t:0)"},
        {"End at a task line's end stays", at("t", 4), KeyEvent::down(Qt::Key_End), nullptr},
        {"Shift+End in a task line's middle", at("t", 2), KeyEvent::down(Qt::Key_End, shift), "selection(t:2 -> t:4^)"},
        {"Home at a bullet's start stays", at("l", 0), KeyEvent::down(Qt::Key_Home), nullptr},
        {"End at a bullet's end stays", at("l", 2), KeyEvent::down(Qt::Key_End), nullptr},
        {"Shift+End at a bullet's start", at("l", 0), KeyEvent::down(Qt::Key_End, shift), "selection(l:0 -> l:2^)"},
        {"Home at a heading's start stays", at("h", 0), KeyEvent::down(Qt::Key_Home), nullptr},
        {"Shift+End at a heading's end selects nothing", at("h", 2), KeyEvent::down(Qt::Key_End, shift), nullptr},
        {"Home in a heading's middle", at("h", 1), KeyEvent::down(Qt::Key_Home), "caret(h:0)"},
        {"Home before a block stays", DocumentSelection::collapsed(upstreamPosition("i")), KeyEvent::down(Qt::Key_Home), nullptr},
        {"End after a block stays", DocumentSelection::collapsed(downstreamPosition("i")), KeyEvent::down(Qt::Key_End), nullptr},
    };
    for (const auto& c : cases) {
        // The 5 is the column count that produces the wraps described above.
        ViewFixture f(nodes, c.selection, 5);
        const QString before = f.text();
        const QString selectionBefore = f.selectionText();
        // Halting is expected even where the caret stays put: the key is used up and is not passed
        // on to a later action.
        EXPECT_EQ(runKeyboardActions(DefaultKeyboardActions::defaults(), f.context, c.key), EI::haltExecution) << c.name;
        EXPECT_EQ(f.text(), before) << c.name;
        EXPECT_EQ(f.selectionText(), c.selectionAfter ? QString::fromUtf8(c.selectionAfter) : selectionBefore) << c.name;
    }
}

// Calls the action directly, since its answer is to pass the key on and the chain's result would
// not show which action ran. Interaction mode has to be turned on first, or the check after the
// release would prove nothing.
TEST(DefaultKeyboardActions, CtrlTogglesInteractionModeOnEveryEvent) {
    ViewFixture f({paragraph("a", "x")}, caret("a", 0));
    KeyEvent ctrlDown = KeyEvent::down(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(DefaultKeyboardActions::toggleInteractionModeWhenCmdOrCtrlPressed(f.context, ctrlDown), EI::continueExecution);
    EXPECT_TRUE(f.composer->isInInteractionMode());
    // `down` builds a press, so the type is changed afterwards; this event also carries no Ctrl
    // modifier, unlike the press.
    KeyEvent ctrlUp = KeyEvent::down(Qt::Key_Control);
    ctrlUp.type = KeyEventType::up;
    DefaultKeyboardActions::toggleInteractionModeWhenCmdOrCtrlPressed(f.context, ctrlUp);
    EXPECT_FALSE(f.composer->isInInteractionMode());
}

TEST(DefaultKeyboardActions, AThrowingActionIsReportedAndHalts) {
    ViewFixture f({paragraph("a", "x")}, caret("a", 0));
    int reported = 0;
    bool laterRan = false;
    // The second action would halt as well, so the result alone could not tell whether it ran;
    // `laterRan` does.
    std::vector<KeyboardAction> actions{[](EditorViewContext&, const KeyEvent&) -> EI { throw std::runtime_error("boom"); },
                                        [&](EditorViewContext&, const KeyEvent&) {
                                            laterRan = true;
                                            return EI::haltExecution;
                                        }};
    // The handler is what turns the exception into an answer; without it the exception would leave
    // `runKeyboardActions` and fail the test.
    EXPECT_EQ(runKeyboardActions(actions, f.context, KeyEvent::down(Qt::Key_A), [&](std::exception_ptr) { ++reported; }),
              EI::haltExecution);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(laterRan);
}

}  // namespace
}  // namespace kit::editor::testing
