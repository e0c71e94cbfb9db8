// The keys that leave a list's body for its title, on a real editor over a fixed-cell layout
// (20 characters a line).
#include "ui/quillane/ui/document/page/view/title_focus_keys.h"

#include "kit/editor/input/tests/fake_layout.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;
using EI = ExecutionInstruction;

// The task id is derived from the node id, "t" giving "task-t", so the two ids of a line always
// differ.
NodePtr taskLine(const char* id, const char* text) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-") + QString::fromUtf8(id);
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields, AttributedText(QString::fromUtf8(text)));
}
NodePtr divider(const char* id) { return std::make_shared<DividerNode>(QString::fromUtf8(id), 0, 0); }
// The block type alone sets this line apart from a plain paragraph, so its row in the table checks
// the block type test and not the node's class.
NodePtr quote(const char* id, const char* text) { return paragraph(id, text, {}, {{kBlockTypeKey, named(QStringLiteral("blockquote"))}}); }
// A divider has no text offset; its caret sits on one of two edges, upstream before the block or
// downstream after it. The selection is collapsed, as the handler passes on anything wider.
DocumentSelection edge(const char* id, bool upstream) {
    return DocumentSelection::collapsed(upstream ? upstreamPosition(QString::fromUtf8(id)) : downstreamPosition(QString::fromUtf8(id)));
}

// Each row states the instruction returned, whether the callback ran, and the document and caret
// left behind. Exiting to the title and deleting the empty line both halt, so the result alone
// can't tell them apart; `exits` does.
TEST(TitleFocusKeys, BackspaceAtTheBodysVeryStartGoesToTheTitlesEndOrRemovesAnEmptyFirstLine) {
    struct Case {
        const char* name;
        std::vector<NodePtr> nodes;
        DocumentSelection selection;
        // Shift leaves Backspace working here, while Ctrl hands the key on; the arrow test below
        // expects Shift to hand it on too.
        Qt::KeyboardModifiers modifiers;
        EI result;
        bool exits;
        // After the key; none: unchanged.
        const char* documentAfter;
        // Null in the rows that exit as well: going to the title edits nothing and leaves the
        // body's caret where it was.
        const char* selectionAfter;
    };
    // The rows fall into three groups: the key goes to the title, the key removes an empty first
    // line, or the key is left to other handlers. In the last group the document must stay as it
    // was, since the action may not edit before it passes the key on.
    const Case table[] = {
        {"start of a first line with text", {paragraph("a", "Hello"), paragraph("b", "World")}, caret("a", 0), {}, EI::haltExecution, true, nullptr, nullptr},
        {"the only line, empty", {paragraph("a", "")}, caret("a", 0), {}, EI::haltExecution, true, nullptr, nullptr},
        {"Shift held too", {paragraph("a", "Hello")}, caret("a", 0), Qt::ShiftModifier, EI::haltExecution, true, nullptr, nullptr},
        {"a divider's upstream edge", {divider("d"), paragraph("b", "x")}, edge("d", true), {}, EI::haltExecution, true, nullptr, nullptr},
        {"an empty first line before others goes", {paragraph("a", ""), paragraph("b", "World")}, caret("a", 0), {}, EI::haltExecution, false,
         "P b 'World'", "caret(b:0)"},
        {"an empty first line before a divider goes", {paragraph("a", ""), divider("d")}, caret("a", 0), {}, EI::haltExecution, false, "? d(divider)",
         "caret(d:upstream)"},
        // The line's own Backspace: a task line becomes a paragraph, a list item un-indents, a
        // heading or quote loses its block type.
        {"a task line", {taskLine("t", "Tickets"), paragraph("b", "x")}, caret("t", 0), {}, EI::continueExecution, false, nullptr, nullptr},
        {"a list item", {listItem("l", "Item")}, caret("l", 0), {}, EI::continueExecution, false, nullptr, nullptr},
        {"a heading", {header("h", "Title")}, caret("h", 0), {}, EI::continueExecution, false, nullptr, nullptr},
        {"a quote", {quote("q", "Said")}, caret("q", 0), {}, EI::continueExecution, false, nullptr, nullptr},
        {"inside the first line", {paragraph("a", "Hello")}, caret("a", 2), {}, EI::continueExecution, false, nullptr, nullptr},
        {"the second line's start", {paragraph("a", "Hello"), paragraph("b", "World")}, caret("b", 0), {}, EI::continueExecution, false, nullptr, nullptr},
        {"a selection", {paragraph("a", "Hello")}, selection("a", 0, "a", 3), {}, EI::continueExecution, false, nullptr, nullptr},
        {"a divider's downstream edge", {divider("d"), paragraph("b", "x")}, edge("d", false), {}, EI::continueExecution, false, nullptr, nullptr},
        {"Ctrl+Backspace", {paragraph("a", "Hello")}, caret("a", 0), Qt::ControlModifier, EI::continueExecution, false, nullptr, nullptr},
    };
    for (const Case& c : table) {
        ViewFixture f(c.nodes, c.selection);
        // Taken before the key is sent, because a null column in the table is compared with these
        // two texts.
        const QString before = f.text();
        const QString selectionBefore = f.selectionText();
        int exits = 0;
        // The action is called directly, without a chain of handlers behind it. The instruction
        // checked is therefore its own, and nothing else reacts to `continueExecution`.
        const auto action = backspaceAtStartOfFirstNodeMovesFocusToEndOfTitle([&] { ++exits; });
        EXPECT_EQ(action(f.context, KeyEvent::down(Qt::Key_Backspace, c.modifiers)), c.result) << c.name;
        // A count and not a flag, so a callback that ran twice for one key would fail too.
        EXPECT_EQ(exits, c.exits ? 1 : 0) << c.name;
        EXPECT_EQ(f.text(), c.documentAfter ? QString::fromUtf8(c.documentAfter) : before) << c.name;
        EXPECT_EQ(f.selectionText(), c.selectionAfter ? QString::fromUtf8(c.selectionAfter) : selectionBefore) << c.name;
    }
}

// Only a caret on the top visual line of the first node leaves the body; a wrapped line below it
// still has somewhere to go within the node.
TEST(TitleFocusKeys, ArrowUpOnTheFirstLineOfTheFirstNodeGoesToTheTitle) {
    // "a" wraps onto two lines of 20 characters.
    const std::vector<NodePtr> nodes{paragraph("a", "The first line of the body wraps"), paragraph("b", "World")};
    // There is no column for the instruction: for this key, exiting and halting go together, so it
    // is worked out from `exits`.
    struct Case {
        const char* name;
        DocumentSelection selection;
        Qt::KeyboardModifiers modifiers;
        bool menuOpen;
        bool exits;
    };
    // The first row is the one that exits, and the others each change one condition of it. The
    // text has 32 characters, so at 20 a line offset 3 lies on the first line and offset 25 on the
    // second.
    const Case table[] = {
        {"the first line", caret("a", 3), {}, false, true},
        {"the wrapped second line", caret("a", 25), {}, false, false},
        {"the second node", caret("b", 0), {}, false, false},
        {"Shift held", caret("a", 3), Qt::ShiftModifier, false, false},
        {"a menu takes the arrows", caret("a", 3), {}, true, false},
    };
    for (const Case& c : table) {
        // The rows share the same node pointers, which works because this action reads the
        // document and never edits it.
        ViewFixture f(nodes, c.selection);
        int exits = 0;
        // The menu is asked about when the key arrives, not when the action is made.
        const auto action = arrowUpAtFirstLineMovesFocusToTitle([&] { ++exits; }, [&] { return c.menuOpen; });
        EXPECT_EQ(action(f.context, KeyEvent::down(Qt::Key_Up, c.modifiers)), c.exits ? EI::haltExecution : EI::continueExecution) << c.name;
        EXPECT_EQ(exits, c.exits ? 1 : 0) << c.name;
    }
}

}  // namespace
}  // namespace quillane
