/*
 * Drives the editor view's keyboard actions against a four-line document and checks which shortcut
 * reaches the delegate, what is tracked and which breadcrumb is left. A test builds a Rig, presses
 * keys under a chosen selection and then reads what the delegate callbacks recorded. The
 * recordings pile up over the life of one rig, so the order of presses decides the counts and what
 * back() returns. A result of haltExecution means that an action took the key, while
 * continueExecution means that it was passed on.
 */
#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/ui/document/editor/shortcuts/editor_view_shortcuts.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// All four lines are built as paragraphs; what makes "t", "c" and "u" task lines is the taskOfNode
// callback alone. Both layout getters throw, so an action that asked for the layout would fail the
// test. The callbacks capture this, so a rig has to stay at the address where it was built.
struct Rig {
    explicit Rig(bool inTaskNotes = false)
        : fixture({paragraph("p", "plain"), paragraph("t", "buy milk"), paragraph("c", "done"), paragraph("u", "next")}),
          ops(*fixture.editor, []() -> const DocumentLayout& { throw std::logic_error("no layout"); }),
          context{*fixture.editor, *fixture.document, *fixture.composer, [] () -> const DocumentLayout& { throw std::logic_error("no layout"); }, ops} {
        EditorViewShortcutsDelegate d;
        // The use is recorded before the answer is given, so a use refused through performs =
        // false still shows up in uses.
        d.perform = [this](const EditorViewShortcutUse& use) {
            uses.push_back(use);
            return performs;
        };
        d.trackShortcutUsed = [this](const QString& action) { tracked << action; };
        d.addBreadcrumb = [this](const QString& message, const QMap<QString, QString>& data) {
            breadcrumbs << message;
            lastData = data;
        };
        // "c" is the one completed task, and "p" gets no task at all, which makes it the non-task
        // line of these tests.
        d.taskOfNode = [](const QString& id) -> std::optional<std::pair<QString, bool>> {
            if (id == "t") return std::pair{QStringLiteral("task-1"), false};
            if (id == "c") return std::pair{QStringLiteral("task-2"), true};
            if (id == "u") return std::pair{QStringLiteral("task-3"), false};
            return std::nullopt;
        };
        // Only "p" qualifies here, so the link key can be shown to refuse a range inside "t".
        d.isParagraphOrListItem = [](const QString& id) { return id == "p"; };
        d.documentId = QStringLiteral("list-9");
        d.inTaskNotes = inTaskNotes;
        actions = editorViewKeyboardActions(d);
    }
    // Sets the selection directly on the composer, then offers one key-down event to the whole
    // action list. The character stays empty unless a test passes one.
    ExecutionInstruction press(DocumentSelection selection, int key, Qt::KeyboardModifiers modifiers, QString character = {}) {
        fixture.composer->setSelectionWithReason(selection, SelectionReason::userInteraction);
        return runKeyboardActions(actions, context, KeyEvent::down(key, modifiers, character));
    }

    // Members are initialised in declaration order: ops reads the editor from fixture, and context
    // refers to both, so these three must keep this order.
    EditorFixture fixture;
    CommonEditorOperations ops;
    EditorViewContext context;
    std::vector<KeyboardAction> actions;
    std::vector<EditorViewShortcutUse> uses;
    QStringList tracked, breadcrumbs;
    // Holds the data of the latest breadcrumb only; each new one overwrites it.
    QMap<QString, QString> lastData;
    bool performs = true;
};

TEST(EditorViewShortcutsTest, TaskKeysActOnTheTaskLineAtTheCaretOnly) {
    const auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        EditorViewShortcut shortcut;
        const char* analytics;
    };
    // Several rows share a key and differ only in modifiers: D stands for completion with Ctrl,
    // the due date with Alt and clearing that date with Alt+Shift. An action that ignored an extra
    // Shift would therefore report the wrong shortcut.
    const Case cases[] = {
        {"Ctrl+Enter", Qt::Key_Return, ctrl, EditorViewShortcut::openTaskDetail, "Task Details Opened"},
        {"Ctrl+keypad Enter", Qt::Key_Enter, ctrl, EditorViewShortcut::openTaskDetail, "Task Details Opened"},
        {"Ctrl+D", Qt::Key_D, ctrl, EditorViewShortcut::toggleTaskCompletion, "Task Completed"},
        {"Alt+T", Qt::Key_T, alt, EditorViewShortcut::setTaskDueToday, "Task Set Due Today"},
        {"Alt+D", Qt::Key_D, alt, EditorViewShortcut::setTaskDueDate, "Task Due Date Popover Opened"},
        {"Alt+Shift+D", Qt::Key_D, alt | shift, EditorViewShortcut::clearTaskDueDate, "Task Due Date Removed"},
        {"Alt+A", Qt::Key_A, alt, EditorViewShortcut::setTaskAssignee, "Task Assignee Popover Opened"},
        {"Alt+Shift+A", Qt::Key_A, alt | shift, EditorViewShortcut::clearTaskAssignee, "Task Assignee Removed"},
        {"Alt+L", Qt::Key_L, alt, EditorViewShortcut::setTaskLabels, "Task Labels Popover Opened"},
        {"Alt+Shift+L", Qt::Key_L, alt | shift, EditorViewShortcut::clearTaskLabels, "Task Labels Removed"},
        {"Ctrl+Shift+I", Qt::Key_I, ctrl | shift, EditorViewShortcut::addTaskToInbox, "Task Added to Inbox"},
        {"Ctrl+Shift+R", Qt::Key_R, ctrl | shift, EditorViewShortcut::removeTask, "Task Removed from List"},
        {"Ctrl+Shift+M", Qt::Key_M, ctrl | shift, EditorViewShortcut::moveTaskToList, "Move Task Popover Opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row keeps the recordings of one shortcut out of the counts of the
        // next.
        Rig rig;
        EXPECT_EQ(rig.press(caret("p", 1), c.key, c.modifiers), ExecutionInstruction::continueExecution);  // a paragraph
        EXPECT_EQ(rig.press(selection("t", 1, "u", 1), c.key, c.modifiers), ExecutionInstruction::continueExecution);  // two lines
        // The right line with the right key must still be passed on when Meta is held as well.
        EXPECT_EQ(rig.press(caret("t", 2), c.key, c.modifiers | Qt::MetaModifier), ExecutionInstruction::continueExecution);
        // Empty here means that the delegate was never asked during the three presses above, not
        // that it refused.
        EXPECT_TRUE(rig.uses.empty());
        // A range is accepted as long as both ends lie in the same task line, here offsets 0 to 3
        // of "t".
        EXPECT_EQ(rig.press(selection("t", 0, "t", 3), c.key, c.modifiers), ExecutionInstruction::haltExecution);
        // ASSERT rather than EXPECT, because the lines below index uses[0].
        ASSERT_EQ(rig.uses.size(), 1u);
        EXPECT_EQ(rig.uses[0].shortcut, c.shortcut);
        EXPECT_EQ(rig.uses[0].taskId, QStringLiteral("task-1"));
        EXPECT_EQ(rig.tracked, QStringList{c.analytics});
        EXPECT_EQ(rig.lastData.value("node_id"), QStringLiteral("t"));
    }
}

TEST(EditorViewShortcutsTest, CompletionTogglesAndRemovalNamesTheNotesEditor) {
    Rig rig;
    // "c" is already complete, so the same Ctrl+D that completes "t" in the test above must ask
    // for completes = false here.
    rig.press(caret("c", 0), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(rig.uses.size(), 1u);
    EXPECT_FALSE(rig.uses[0].completes);
    EXPECT_EQ(rig.tracked, QStringList{"Task Uncompleted"});
    // Compares the whole map, so an additional or missing key fails as well as a wrong value.
    EXPECT_EQ(rig.lastData, (QMap<QString, QString>{{"node_id", "c"}, {"task_id", "task-2"}, {"completed", "false"}}));
    EXPECT_EQ(rig.breadcrumbs, QStringList{"Shortcut toggled task completion"});

    // With the flag set, the tracked name ends in "from Task" where the table above expects "from
    // List" for the same keys.
    Rig notes(/*inTaskNotes=*/true);
    notes.press(caret("t", 0), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(notes.tracked, QStringList{"Task Removed from Task"});
    EXPECT_EQ(notes.lastData, (QMap<QString, QString>{{"node_id", "t"}, {"task_id", "task-1"}, {"document_id", "list-9"}}));

    // A popover key whose line shows no task component passes the key on, untracked.
    Rig noComponent;
    // The delegate still receives the use but answers false, and tracking has to depend on that
    // answer.
    noComponent.performs = false;
    EXPECT_EQ(noComponent.press(caret("t", 0), Qt::Key_A, Qt::AltModifier), ExecutionInstruction::continueExecution);
    EXPECT_TRUE(noComponent.tracked.isEmpty());
}

TEST(EditorViewShortcutsTest, TalkMenuAndLinkKeys) {
    Rig rig;
    // Ctrl+T opens talk on a non-task line only.
    EXPECT_EQ(rig.press(caret("t", 0), Qt::Key_T, Qt::ControlModifier), ExecutionInstruction::continueExecution);
    // The same key on "p", which has no task, is taken.
    EXPECT_EQ(rig.press(caret("p", 0), Qt::Key_T, Qt::ControlModifier), ExecutionInstruction::haltExecution);
    EXPECT_EQ(rig.tracked, QStringList{"Talk Opened"});
    // Ctrl+/ opens the menu of the extent's line, across lines too, without analytics.
    EXPECT_EQ(rig.press(selection("p", 0, "u", 2), Qt::Key_Slash, Qt::ControlModifier, "/"), ExecutionInstruction::haltExecution);
    // The selection runs from "p" to "u", so the node id checked next shows that the extent
    // decides and not the base. As "u" has a task, this also shows that the menu key works on task
    // lines.
    EXPECT_EQ(rig.uses.back().shortcut, EditorViewShortcut::openBlockTypeMenu);
    EXPECT_EQ(rig.uses.back().nodeId, QStringLiteral("u"));
    // Still the single "Talk Opened" entry from above.
    EXPECT_EQ(rig.tracked.size(), 1);
    // Ctrl+L needs a range inside one paragraph or list item.
    EXPECT_EQ(rig.press(caret("p", 2), Qt::Key_L, Qt::ControlModifier), ExecutionInstruction::continueExecution);
    // A proper range, yet refused because isParagraphOrListItem is false for "t".
    EXPECT_EQ(rig.press(selection("t", 0, "t", 2), Qt::Key_L, Qt::ControlModifier), ExecutionInstruction::continueExecution);
    // Offsets 0 to 4 cover "plai" of "plain", so part of a line is enough.
    EXPECT_EQ(rig.press(selection("p", 0, "p", 4), Qt::Key_L, Qt::ControlModifier), ExecutionInstruction::haltExecution);
    EXPECT_EQ(rig.uses.back().shortcut, EditorViewShortcut::linkifyText);
    EXPECT_EQ(rig.breadcrumbs.back(), QStringLiteral("Shortcut opened linkifing popover"));
    // Plain typing passes through every action.
    EXPECT_EQ(rig.press(caret("t", 0), Qt::Key_D, Qt::NoModifier, "d"), ExecutionInstruction::continueExecution);
}

}  // namespace
}  // namespace quillane
