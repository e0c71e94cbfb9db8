/*
 * Checks what follows an edit once the task reactions are installed, and what the task keyboard
 * shortcuts do. A request changes the document, the reactions respond to the resulting events, and
 * their calls to the page are read from the rig's list. Depending on how a line left, the page may
 * hear a delete, a disconnect, a move, a conversion or nothing. The shortcut tests call the key
 * functions directly with the rig's view and compare the returned instruction, the lines and the
 * caret.
 */
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/quillane/ui/document/editor/task_item/task_shortcuts.h"

#include <gtest/gtest.h>

namespace quillane {
namespace task_reactions_test {

using namespace task_line_testing;

// The reactions are added in the body and not passed to the base constructor, because two of them
// need the page, which exists only once the base part is built.
struct ReactionRig : TaskLineRig {
    ReactionRig(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = {})
        : TaskLineRig(std::move(nodes), std::move(selection)) {
        fixture.editor->prependReactions({std::make_shared<MaybeExtendSelectionOverMultipleTasksReaction>(),
                                          std::make_shared<TaskEditReaction>(page),
                                          std::make_shared<MaybeDeleteEmptyTasksOutsideSelectionReaction>(page)});
    }
};

// The call lists are compared whole, so a line reported twice, once by its command and once by a
// reaction, fails just as a missing call does.
TEST(TaskEditReactionTest, EachWayALineLeavesCallsThePageOnceOrNotAtAll) {
    struct Case {
        const char* name;
        std::vector<NodePtr> nodes;
        std::function<EditRequests()> requests;
        QStringList calls;
    };
    const QString n1 = QStringLiteral("n1");
    // The origin in the expected call tells the routes apart: deleting a selection gives the
    // reaction's own text, a request passes its origin on. Drafts give an empty list both ways. A
    // removal only disconnects the task, and a conversion to a sublist replaces the delete call
    // instead of adding to it.
    const std::vector<Case> cases = {
        {"a selection across a whole line deleted by editing",
         {paragraph("a", "one"), line({"n1", "Buy milk"}), paragraph("b", "two")},
         [] { return EditRequests{std::make_shared<DeleteContentRequest>(DocumentRange{textPosition("a", 1), textPosition("b", 1)})}; },
         {"delete task-n1 <deleteTaskReaction - IME>"}},
        {"a draft line deleted by editing",
         {paragraph("a", "one"), line({"n1", "Buy milk", nullptr, true}), paragraph("b", "two")},
         [] { return EditRequests{std::make_shared<DeleteContentRequest>(DocumentRange{textPosition("a", 1), textPosition("b", 1)})}; },
         {}},
        {"deleted by request", {paragraph("a", "one"), line({"n1", "Buy milk"})},
         [n1] { return EditRequests{std::make_shared<DeleteTaskRequest>(n1, QStringLiteral("TaskComponent/delete from context menu"))}; },
         {"delete task-n1 <TaskComponent/delete from context menu>"}},
        {"the only line deleted by request", {line({"n1", "Buy milk"})},
         [n1] { return EditRequests{std::make_shared<DeleteTaskRequest>(n1, QStringLiteral("menu"))}; }, {"delete task-n1 <menu>"}},
        {"the only draft line deleted by request", {line({"n1", "Buy milk", nullptr, true})},
         [n1] { return EditRequests{std::make_shared<DeleteTaskRequest>(n1, QStringLiteral("menu"))}; }, {}},
        {"removed from this list: the task stays", {paragraph("a", "one"), line({"n1", "Buy milk"})},
         [n1] { return EditRequests{std::make_shared<RemoveTaskItemNodeRequest>(n1)}; }, {"disconnect task-n1"}},
        {"moved to another list", {paragraph("a", "one"), line({"n1", "Buy milk"})},
         [n1] { return EditRequests{std::make_shared<MoveTaskToAnotherDocumentRequest>(n1, QStringLiteral("list-2"))}; },
         {"move task-n1 to DocumentIdentifier.document(id: list-2)"}},
        {"converted to a paragraph", {paragraph("a", "one"), line({"n1", "Buy milk"})},
         [n1] { return EditRequests{std::make_shared<ConvertNodeRequest>(n1, BlockType::paragraph, std::nullopt, QStringLiteral("menu"))}; },
         {"delete task-n1 <menu>"}},
        {"converted to a sublist", {paragraph("a", "one"), line({"n1", "Buy milk"})},
         [n1] { return EditRequests{std::make_shared<ConvertNodeRequest>(n1, BlockType::sublist, std::nullopt, QStringLiteral("menu"))}; },
         {"task to sublist task-n1 <menu>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReactionRig rig(c.nodes);
        for (const auto& request : c.requests()) rig.execute(request);
        EXPECT_EQ(rig.calls->list, c.calls);
    }
}

// The counterpart of the deletions above: the line disappears from the document, but no delete
// call may follow, since the removal carries an event without side effects.
TEST(TaskEditReactionTest, ALineRemovedToMirrorRemoteContentDeletesNothing) {
    ReactionRig rig({paragraph("a", "one"), line({"n1", "Buy milk"})});
    rig.mirrorRemoval("n1");
    EXPECT_EQ(rig.document(), QStringLiteral("P a 'one'"));
    EXPECT_TRUE(rig.calls->list.isEmpty());
}

TEST(TaskEditReactionTest, ALineConvertedToATaskCreatesItsTask) {
    ReactionRig rig({paragraph("a", "Buy milk"), paragraph("b", "")});
    // The node keeps its id through the conversion, so the line is looked up as a and the one
    // expected call names a too.
    rig.execute(std::make_shared<ConvertNodeRequest>(QStringLiteral("a"), BlockType::task, std::nullopt, QStringLiteral("TaskConversionReaction")));
    ASSERT_TRUE(rig.taskLine("a"));
    EXPECT_EQ(rig.calls->list, QStringList{"created a"});
}

TEST(MaybeDeleteEmptyTasksTest, LeavingAnEmptyLineOfMineDeletesItAndItsTaskOnce) {
    // Of the four lines only n2 meets all conditions: it is an empty task line, written by me, and
    // the selection leaves it. n1 has text, n3 belongs to bob, and p is a paragraph, so three
    // lines remain.
    ReactionRig rig({line({"n1", "Buy milk"}), line({"n2", ""}), line({"n3", "", nullptr, false, "bob"}), paragraph("p", "x")}, caret("n2", 0));
    rig.execute(std::make_shared<ChangeSelectionRequest>(caret("p", 1), SelectionChangeType::placeCaret, SelectionReason::userInteraction));
    EXPECT_EQ(rig.fixture.document->nodeCount(), 3);
    EXPECT_FALSE(rig.taskLine("n2"));
    EXPECT_TRUE(rig.taskLine("n3")) << "another user's empty line stays";
    // The reaction removes the line itself while TaskEditReaction is also watching for removed
    // lines; the single entry shows that the task is deleted just once.
    EXPECT_EQ(rig.calls->list, QStringList{"delete task-n2 <_maybeDeleteEmptyTasksOutsideSelection()>"});
}

TEST(MaybeDeleteEmptyTasksTest, TheOnlyLineAndTheSelectedLineStay) {
    ReactionRig only({line({"n1", ""})}, caret("n1", 0));
    // No selection is left, so n1 is empty and outside it, and being the only line is what keeps
    // it.
    only.execute(std::make_shared<ChangeSelectionRequest>(std::nullopt, SelectionChangeType::clearSelection, SelectionReason::userInteraction));
    EXPECT_TRUE(only.taskLine("n1"));

    ReactionRig selected({line({"n1", ""}), paragraph("p", "x")}, caret("p", 0));
    // Here the selection moves into the empty line. There is a second line this time, so it is the
    // selection that keeps n1.
    selected.execute(std::make_shared<ChangeSelectionRequest>(caret("n1", 0), SelectionChangeType::placeCaret, SelectionReason::userInteraction));
    EXPECT_TRUE(selected.taskLine("n1"));
    EXPECT_TRUE(only.calls->list.isEmpty());
    EXPECT_TRUE(selected.calls->list.isEmpty());
}

TEST(MaybeExtendSelectionTest, ASelectionAcrossLinesCoversItsTaskLinesWhole) {
    struct Case {
        DocumentSelection dragged;
        DocumentSelection expected;
    };
    // t1 has 8 characters and t2 has 5. Dragging from p:2 to t1:3 stretches the task end to 8 and
    // leaves the paragraph end at 2. Dragging down from t1:3 to t2:2 gives 0 and 5; dragging up
    // swaps the roles, so the start goes to t2:5 and the end to t1:0. A selection within one line
    // stays as it is.
    const std::vector<Case> cases = {
        {selection("p", 2, "t1", 3), selection("p", 2, "t1", 8)},
        {selection("t1", 3, "t2", 2), selection("t1", 0, "t2", 5)},
        {selection("t2", 2, "t1", 3), selection("t2", 5, "t1", 0)},
        {selection("t1", 2, "t1", 5), selection("t1", 2, "t1", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dragged.describe().toStdString());
        ReactionRig rig({paragraph("p", "intro"), line({"t1", "Buy milk"}), line({"t2", "Bread"})});
        rig.execute(std::make_shared<ChangeSelectionRequest>(c.dragged, SelectionChangeType::expandSelection, SelectionReason::userInteraction));
        EXPECT_EQ(rig.fixture.composer->selection(), c.expected);
    }
}

// Enter on a task line is handled in all four cases, so the function must stop further key
// handling each time, whatever it does to the lines.
TEST(TaskShortcutsTest, EnterOnATaskLineAddsSplitsOrEndsTheRunOfTasks) {
    struct Case {
        const char* name;
        const char* title;
        DocumentSelection at;
        const char* after;  // the lines after the key, "T" task lines and "P" paragraphs
        int caretLine;      // the line that holds the caret afterwards
        int caretOffset;
    };
    const std::vector<Case> cases = {
        {"at the start: a new line below", "Buy milk", caret("n1", 0), "T'Buy milk' T'' P'end'", 1, 0},
        {"at the end: a new line below", "Buy milk", caret("n1", 8), "T'Buy milk' T'' P'end'", 1, 0},
        {"inside: the rest becomes a new task", "Buy milk", caret("n1", 3), "T'Buy' T' milk' P'end'", 1, 0},
        {"on an empty line: a paragraph", "", caret("n1", 0), "P'' P'end'", 0, 0},
    };
    // The cast to TextNode is unchecked, which holds here because the documents contain only
    // paragraphs and task lines.
    auto lines = [](const kit::editor::Document& d) {
        QStringList out;
        for (const auto& node : d.nodes())
            out << (dynamic_cast<const TaskItemNode*>(node.get()) ? QStringLiteral("T'") : QStringLiteral("P'")) +
                       static_cast<const TextNode&>(*node).text().text() + QLatin1Char('\'');
        return out.join(QLatin1Char(' '));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReactionRig rig({line({"n1", c.title}), paragraph("p", "end")}, c.at);
        EXPECT_EQ(enterToInsertNewTask(rig.view, KeyEvent::down(Qt::Key_Return)), ExecutionInstruction::haltExecution);
        EXPECT_EQ(lines(*rig.fixture.document), QString::fromUtf8(c.after));
        // A new line's id is generated, so the caret's line is looked up by its position.
        const QString caretId = rig.fixture.document->nodeAt(c.caretLine)->id();
        EXPECT_EQ(rig.fixture.composer->selection(), DocumentSelection::collapsed(textPosition(caretId, c.caretOffset)));
    }
}

// Each attempt must return continueExecution, which leaves the key to other handlers. All of them
// run on one rig, so the node count and call list at the end cover every attempt together.
TEST(TaskShortcutsTest, EnterLeavesOtherKeysModifiersAndSelectionsAlone) {
    ReactionRig rig({paragraph("p", "intro"), line({"n1", "Buy milk"})}, caret("n1", 3));
    EXPECT_EQ(enterToInsertNewTask(rig.view, KeyEvent::down(Qt::Key_Return, Qt::ShiftModifier)), ExecutionInstruction::continueExecution);
    EXPECT_EQ(enterToInsertNewTask(rig.view, KeyEvent::down(Qt::Key_Return, Qt::ControlModifier)), ExecutionInstruction::continueExecution);
    EXPECT_EQ(enterToInsertNewTask(rig.view, KeyEvent::down(Qt::Key_A)), ExecutionInstruction::continueExecution);
    // A key release is made from the press by changing its type, so key and modifiers are the same
    // and only the type can make the difference.
    KeyEvent up = KeyEvent::down(Qt::Key_Return);
    up.type = KeyEventType::up;
    EXPECT_EQ(enterToInsertNewTask(rig.view, up), ExecutionInstruction::continueExecution);
    // The selection now spans two lines; the caret inside n1 at offset 3 would otherwise have
    // split the task.
    rig.fixture.composer->setSelectionWithReason(selection("p", 2, "n1", 3), SelectionReason::userInteraction);
    EXPECT_EQ(enterToInsertNewTask(rig.view, KeyEvent::down(Qt::Key_Return)), ExecutionInstruction::continueExecution);
    rig.fixture.composer->setSelectionWithReason(caret("p", 2), SelectionReason::userInteraction);
    // The variant without a key event returns false when the caret's line is not a task.
    EXPECT_FALSE(newLineToInsertNewTask(*rig.fixture.composer, *rig.fixture.document, *rig.fixture.editor));
    EXPECT_EQ(rig.fixture.document->nodeCount(), 2);
    EXPECT_TRUE(rig.calls->list.isEmpty());
}

TEST(TaskShortcutsTest, ForwardDeleteAboveATaskWithNotesAsksFirst) {
    // n1 is the line with content and n2 has none. The caret starts at 5, the end of "intro",
    // directly above n1.
    ReactionRig rig({paragraph("p", "intro"), line({"n1", "With notes", nullptr, false, "me", true}), paragraph("q", "x"),
                     line({"n2", "Plain"})},
                    caret("p", 5));
    QStringList asked;
    // Notes the caret's node and the task below it as "p>n1". It only records, so the question to
    // the user is left unanswered and nothing is deleted by it.
    const DeleteTaskBelow ask = [&asked](NodePtr node, NodePtr below) { asked << node->id() + QStringLiteral(">") + below->id(); };
    EXPECT_EQ(deleteAtEndOfNodeWithTaskBelow(rig.view, KeyEvent::down(Qt::Key_Delete), ask), ExecutionInstruction::haltExecution);
    // Same caret, other key: Backspace at the end of p does not concern the task below.
    EXPECT_EQ(deleteAtEndOfNodeWithTaskBelow(rig.view, KeyEvent::down(Qt::Key_Backspace), ask), ExecutionInstruction::continueExecution);
    // Offset 1 is the end of "x", so the position fits again, but n2 below has no content and
    // needs no question.
    rig.fixture.composer->setSelectionWithReason(caret("q", 1), SelectionReason::userInteraction);
    EXPECT_EQ(deleteAtEndOfNodeWithTaskBelow(rig.view, KeyEvent::down(Qt::Key_Delete), ask), ExecutionInstruction::continueExecution);
    // One entry after three key presses: only forward delete above the task with content asked.
    EXPECT_EQ(asked, QStringList{"p>n1"});
}

}  // namespace task_reactions_test
}  // namespace quillane
