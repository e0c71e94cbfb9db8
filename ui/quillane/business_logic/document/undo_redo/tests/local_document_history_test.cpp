/*
 * Drives a LocalDocumentHistory through local edits, remote changes, undo and redo, and compares
 * the body, the stacks and the callbacks that ran. Tests move a fake clock by exact gaps, so
 * grouping does not depend on how fast the machine is. The resolver's callbacks write lines of
 * text into the fixture's `calls`, which tests with several phases clear in between. One table of
 * side effect cases serves two tests, on short bodies and behind a long lead.
 */
#include "ui/quillane/business_logic/document/undo_redo/local_document_history.h"
#include "ui/quillane/business_logic/document/utils/tests/delta_document_test_support.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"

#include "kit/async/fake_clock.h"
#include "kit/delta/tests/delta_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace quillane {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;
using namespace std::chrono_literals;

// Text typed into the paragraph "n" carries its node id, as the editor's inserts do.
const kit::DeltaAttributes kN{{QStringLiteral("node_id"), "n"}};

// A QSet has no fixed iteration order, so the ids are sorted to make the recorded text the same on
// every run.
QStringList sorted(const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

// Records every callback as one line of text.
struct Calls {
    // Kept in the order the callbacks ran, so a comparison checks that order too. The callbacks
    // hold `this`, so the struct must stay in place and outlive the resolvers it hands out.
    QStringList lines;

    std::shared_ptr<UndoRedoSideEffectResolver> resolver(bool withSublists) {
        UndoRedoSideEffectCallbacks callbacks;
        callbacks.onUndeleteTasks = [this](const QSet<QString>& ids) { lines << "undeleteTasks " + sorted(ids).join(','); };
        callbacks.onDeleteTasks = [this](const QSet<QString>& ids, const QString& label) {
            lines << "deleteTasks " + sorted(ids).join(',') + " " + label;
        };
        callbacks.onUpdateTaskTitle = [this](const TaskTitleUpdateData& data) { lines << data.toString(); };
        callbacks.onUndeleteAttachments = [this](const QSet<QString>& ids) { lines << "undeleteAttachments " + sorted(ids).join(','); };
        callbacks.onDeleteAttachments = [this](const QSet<QString>& ids) { lines << "deleteAttachments " + sorted(ids).join(','); };
        // Otherwise the four sublist and conversion callbacks stay empty, as the task notes row of
        // the table needs: removing a sublist must then bring no calls.
        if (withSublists) {
            callbacks.onDeleteSublists = [this](const QSet<QString>& ids, const QString& label) {
                lines << "deleteSublists " + sorted(ids).join(',') + " " + label;
            };
            callbacks.onUndeleteSublists = [this](const QSet<QString>& ids) { lines << "undeleteSublists " + sorted(ids).join(','); };
            callbacks.onConvertTaskToSublist = [this](const QString& task, const QString& sublist) {
                lines << "convertTaskToSublist " + task + " " + sublist;
            };
            callbacks.onConvertSublistToTask = [this](const QString& sublist, const QString& task) {
                lines << "convertSublistToTask " + sublist + " " + task;
            };
        }
        return std::make_shared<UndoRedoSideEffectResolver>(std::move(callbacks));
    }
};

// The clock is declared before the scope that is given it, so it is built first and destroyed
// last. `calls` outlives the histories, which are locals of the tests.
class LocalDocumentHistoryTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    Calls calls;

    LocalDocumentHistory historyOf(const Delta& body, bool withSublists = true) { return LocalDocumentHistory(body, calls.resolver(withSublists)); }
    // Edits the history's body into `after` as one local change.
    static void edit(LocalDocumentHistory& history, const Delta& after) { history.composeLocalChange(history.document().diff(after)); }
};

// The window runs from the first edit, not the last. With the group begun at 0 s, "b" and "c" at
// 0.4 s and 0.8 s join it, while "d" at 1.1 s is too late, although it comes just 0.3 s after "c".
TEST_F(LocalDocumentHistoryTest, EditsWithinOneSecondOfTheFirstAreOneStep) {
    auto history = historyOf(bodyOf({Node::paragraph("n", "")}));
    const QString typed = QStringLiteral("abcd");
    // Characters at 0, 0.4, 0.8 and 1.1 seconds.
    const std::chrono::milliseconds gaps[] = {400ms, 400ms, 300ms};
    for (int i = 0; i < 4; ++i) {
        history.composeLocalChange(Delta().retain(i).insert(typed.mid(i, 1), kN));
        if (i < 3) clock.elapse(gaps[i]);
    }
    ASSERT_EQ(history.undoStack().size(), 2u);
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "abcd")}));
    // The top step holds "d" alone. The one below joins three inverses, newest first: a removal at
    // 2, at 1 and at 0, which compose to one removal of three characters at the start.
    EXPECT_EQ(history.undo(), Delta().retain(3).remove(1));
    EXPECT_EQ(history.undo(), Delta().remove(3));
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "")}));
    EXPECT_TRUE(history.undo().isEmpty());
}

// The limit is inclusive: "b" comes 1,000,000 microseconds after "a" and merges, while "c" comes
// 1,000,001 after "a" and opens a step of its own.
TEST_F(LocalDocumentHistoryTest, AGapOfExactlyTheWindowStillMerges) {
    auto history = historyOf(bodyOf({Node::paragraph("n", "")}));
    history.composeLocalChange(Delta().insert("a", kN));
    clock.advance(kit::Micros(LocalDocumentHistory::kMergeWindowMicros));
    history.composeLocalChange(Delta().retain(1).insert("b", kN));
    EXPECT_EQ(history.undoStack().size(), 1u);
    clock.advance(kit::Micros(1));
    history.composeLocalChange(Delta().retain(2).insert("c", kN));
    EXPECT_EQ(history.undoStack().size(), 2u);
}

// The second edit takes the first step off the stack to merge with it: insert "a", then remove it,
// which composes to an empty change. An empty entry is not pushed back, so no undo without effect
// is left behind.
TEST_F(LocalDocumentHistoryTest, AGroupThatCancelsItselfOutLeavesNoStep) {
    const auto body = bodyOf({Node::paragraph("n", "x")});
    auto history = historyOf(body);
    history.composeLocalChange(Delta().insert("a", kN));
    clock.elapse(500ms);
    history.composeLocalChange(Delta().remove(1));
    EXPECT_TRUE(history.undoStack().empty());
    EXPECT_EQ(history.document(), body);
}

// Gaps of two seconds make each character its own step. The 101st push brings the size to 101, and
// the oldest entry is erased.
TEST_F(LocalDocumentHistoryTest, TheOldestOfMoreThanAHundredStepsIsDropped) {
    auto history = historyOf(bodyOf({Node::paragraph("n", "")}));
    for (int i = 0; i < 101; ++i) {
        history.composeLocalChange(Delta().retain(i).insert("x", kN));
        clock.elapse(2s);
    }
    EXPECT_EQ(history.undoStack().size(), LocalDocumentHistory::kCapacity);
    for (std::size_t i = 0; i < LocalDocumentHistory::kCapacity; ++i) EXPECT_FALSE(history.undo().isEmpty());
    EXPECT_TRUE(history.undo().isEmpty());
    // The first character's step was dropped: it stays.
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "x")}));
}

// An undo inverts its entry against the body before applying it, which is how the redo entry gets
// the text to bring back. Redo moves the step back the same way.
TEST_F(LocalDocumentHistoryTest, RedoRestoresTheEditAndANewEditEmptiesTheRedoStack) {
    const auto before = bodyOf({Node::paragraph("n", "one")});
    const auto after = bodyOf({Node::paragraph("n", "one two")});
    auto history = historyOf(before);
    edit(history, after);
    history.undo();
    EXPECT_EQ(history.document(), before);
    ASSERT_EQ(history.redoStack().size(), 1u);
    EXPECT_EQ(history.redo(), Delta().retain(3).insert(" two", kN));
    EXPECT_EQ(history.document(), after);
    EXPECT_EQ(history.undoStack().size(), 1u);
    EXPECT_TRUE(history.redoStack().empty());

    // Fills the redo stack again, so that the next edit has something to empty. A redo step kept
    // past a new edit would no longer fit the body.
    history.undo();
    history.composeLocalChange(Delta().insert("x", kN));
    EXPECT_TRUE(history.redoStack().empty());
    EXPECT_TRUE(history.redo().isEmpty());
}

// With an empty stack the history returns before it resets the group start, so typing goes on in
// the same step. An undo or redo that applies a change does reset it.
TEST_F(LocalDocumentHistoryTest, NothingToRedoKeepsTheGroupButARealUndoEndsIt) {
    auto history = historyOf(bodyOf({Node::paragraph("n", "")}));
    history.composeLocalChange(Delta().insert("a", kN));
    EXPECT_TRUE(history.redo().isEmpty());
    clock.elapse(300ms);
    history.composeLocalChange(Delta().retain(1).insert("b", kN));
    EXPECT_EQ(history.undoStack().size(), 1u);

    history.undo();
    history.redo();
    // Just 0.4 s have passed since "a", inside the window, so the second step comes from the reset
    // by undo and redo.
    clock.elapse(100ms);
    history.composeLocalChange(Delta().retain(2).insert("c", kN));
    EXPECT_EQ(history.undoStack().size(), 2u);
}

// The undo step starts as retain 1, remove 2. The remote "r" counts as first at the shared
// position, so the step becomes retain 2, remove 2 and takes "XY" out of "arXYb", not "rX". The
// redo step is built from that body and inserts at 2.
TEST_F(LocalDocumentHistoryTest, UndoLeavesRemoteTextInPlace) {
    auto history = historyOf(bodyOf({Node::paragraph("n", "ab")}));
    history.composeLocalChange(Delta().retain(1).insert("XY", kN));
    // Another user types at the very place our insert began.
    history.composeRemoteChange(Delta().retain(1).insert("r", kN));
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "arXYb")}));
    history.undo();
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "arb")}));
    history.redo();
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "arXYb")}));
}

// The remote deletion is carried down the stack from the newest step. Undoing "!" goes from retain
// 4, remove 1 to retain 2, remove 1, as two characters before it are gone. The step for "XY" has
// nothing left to remove, becomes empty and is erased.
TEST_F(LocalDocumentHistoryTest, ARemoteDeletionOfOurInsertRemovesTheStep) {
    auto history = historyOf(bodyOf({Node::paragraph("n", "ab")}));
    history.composeLocalChange(Delta().retain(1).insert("XY", kN));
    clock.elapse(2s);
    history.composeLocalChange(Delta().retain(4).insert("!", kN));
    history.composeRemoteChange(Delta().retain(1).remove(2));
    ASSERT_EQ(history.undoStack().size(), 1u);
    EXPECT_EQ(history.undo(), Delta().retain(2).remove(1));
    EXPECT_TRUE(history.undo().isEmpty());
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "ab")}));
}

// The change is composed onto the body first and put back when the check throws. The stacks are
// touched after that, so the exception leaves them as they were.
TEST_F(LocalDocumentHistoryTest, AnInvalidEditThrowsAndChangesNothing) {
    const auto body = bodyOf({Node::paragraph("n", "a")});
    auto history = historyOf(body);
    // A task line that repeats the paragraph's node id.
    const Delta duplicate = Node::task("n", "task-1", "b").delta();
    EXPECT_THROW(history.composeLocalChange(duplicate), InvalidDeltaDocumentError);
    EXPECT_EQ(history.document(), body);
    EXPECT_TRUE(history.undoStack().empty());
}

// The undo of "b" leaves one step on each stack, so there is something to clear on both sides.
TEST_F(LocalDocumentHistoryTest, ClearEmptiesTheStacksAndKeepsTheBody) {
    auto history = historyOf(bodyOf({Node::paragraph("n", "")}));
    history.composeLocalChange(Delta().insert("a", kN));
    clock.elapse(2s);
    history.composeLocalChange(Delta().insert("b", kN));
    history.undo();
    history.clear();
    EXPECT_TRUE(history.undoStack().empty());
    EXPECT_TRUE(history.redoStack().empty());
    EXPECT_EQ(history.document(), bodyOf({Node::paragraph("n", "a")}));
    history.composeLocalChange(Delta().insert("c", kN));
    EXPECT_EQ(history.undoStack().size(), 1u);
}

// Each row: the body before, the body the edit leaves, the calls of one undo, then of one redo.
struct SideEffectCase {
    const char* name;
    Delta before;
    Delta after;
    bool withSublists;
    QStringList undoCalls;
    QStringList redoCalls;
};

// The paragraph "p" stands on both sides of each row, so a row differs just in the lines under
// test. In the conversion rows the line keeps its node id "x" while its task id gives way to a
// sublist id, or the reverse. A line "y" deleted beside it is reported apart, after the
// conversion.
std::vector<SideEffectCase> sideEffectCases() {
    const auto text = Node::paragraph("p", "text");
    return {
        {"task line deleted", bodyOf({text, Node::task("t", "task-1", "Buy milk")}), bodyOf({text}), true, {"undeleteTasks task-1"},
         {"deleteTasks task-1 redo"}},
        {"task line added", bodyOf({text}), bodyOf({text, Node::task("t", "task-1", "Buy")}), true, {"deleteTasks task-1 undo"},
         {"undeleteTasks task-1"}},
        {"attachment removed", bodyOf({text, Node::attachment("a-1", "a")}), bodyOf({text}), true, {"undeleteAttachments a-1"},
         {"deleteAttachments a-1"}},
        {"sublist added", bodyOf({text}), bodyOf({text, Node::sublist("s", "list-1")}), true, {"deleteSublists list-1 undo"},
         {"undeleteSublists list-1"}},
        {"sublist line turned into a task", bodyOf({text, Node::sublist("x", "list-1")}), bodyOf({text, Node::task("x", "task-1", "Plan")}),
         true, {"convertTaskToSublist task-1 list-1"}, {"convertSublistToTask list-1 task-1"}},
        {"task line turned into a sublist", bodyOf({text, Node::task("x", "task-1", "Plan")}), bodyOf({text, Node::sublist("x", "list-1")}),
         true, {"convertSublistToTask list-1 task-1"}, {"convertTaskToSublist task-1 list-1"}},
        {"task line turned into a sublist while another task line is deleted",
         bodyOf({text, Node::task("x", "task-1", "Plan"), Node::task("y", "task-2", "Shop")}), bodyOf({text, Node::sublist("x", "list-1")}),
         true, {"convertSublistToTask list-1 task-1", "undeleteTasks task-2"}, {"convertTaskToSublist task-1 list-1", "deleteTasks task-2 redo"}},
        {"sublist line turned into a task while another sublist line is deleted",
         bodyOf({text, Node::sublist("x", "list-1"), Node::sublist("y", "list-2")}), bodyOf({text, Node::task("x", "task-1", "Plan")}),
         true, {"convertTaskToSublist task-1 list-1", "undeleteSublists list-2"}, {"convertSublistToTask list-1 task-1", "deleteSublists list-2 redo"}},
        {"sublist removed in task notes", bodyOf({text, Node::sublist("s", "list-1")}), bodyOf({text}), false, {}, {}},
        {"task and attachment removed together", bodyOf({text, Node::task("t", "task-1", "A"), Node::attachment("a-1", "a")}),
         bodyOf({text}), true, {"undeleteTasks task-1", "undeleteAttachments a-1"}, {"deleteTasks task-1 redo", "deleteAttachments a-1"}},
    };
}

TEST_F(LocalDocumentHistoryTest, UndoAndRedoCarryOutTheEditsSideEffects) {
    const std::vector<SideEffectCase> cases = sideEffectCases();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        calls.lines.clear();
        auto history = historyOf(row.before, row.withSublists);
        edit(history, row.after);
        // Recording an edit runs no callback: its side effect is stored with the step and carried
        // out by undo and redo.
        EXPECT_TRUE(calls.lines.isEmpty()) << calls.lines.join('|').toStdString();
        history.undo();
        EXPECT_EQ(history.document(), row.before);
        EXPECT_EQ(calls.lines, row.undoCalls);
        calls.lines.clear();
        history.redo();
        EXPECT_EQ(history.document(), row.after);
        EXPECT_EQ(calls.lines, row.redoCalls);
    }
}

// The same edits behind 300 task lines, the body shared with its caller and, after the edit,
// with another holder: neither sees the history's later changes, and undo and redo give the
// bodies before and after with the same side effects.
TEST_F(LocalDocumentHistoryTest, EditsOfASharedLongBodyUndoAndRedoLeavingTheOtherHoldersBodies) {
    Delta lead;
    for (int i = 0; i < 300; ++i) Node::task(QStringLiteral("lead-%1").arg(i), QStringLiteral("lead-task-%1").arg(i), "Task").insertTo(lead);
    for (const auto& row : sideEffectCases()) {
        SCOPED_TRACE(row.name);
        calls.lines.clear();
        const Delta before = lead.concat(row.before);
        const Delta after = lead.concat(row.after);
        // A separate copy of the operations. The history changes its own body in place, and if
        // that reached `before`, the two would differ.
        const std::vector<kit::DeltaOperation> held = before.operations();
        auto history = historyOf(before, row.withSublists);
        edit(history, after);
        EXPECT_EQ(history.document(), after);
        EXPECT_EQ(before.operations(), held);
        const Delta edited = history.document();
        const std::vector<kit::DeltaOperation> editedOperations = edited.operations();
        history.undo();
        EXPECT_EQ(history.document(), before);
        EXPECT_EQ(calls.lines, row.undoCalls);
        EXPECT_EQ(edited.operations(), editedOperations);
        calls.lines.clear();
        history.redo();
        EXPECT_EQ(history.document(), after);
        EXPECT_EQ(calls.lines, row.redoCalls);
        EXPECT_EQ(before.operations(), held);
    }
    // A task on two lines, one far above: its last line deleted after earlier edits leaves the
    // task, so that undoing the delete brings no undelete; deleting the line far above then
    // leaves the task on one line less but still on the line added at the end meanwhile.
    calls.lines.clear();
    const Node twice = Node::task("again", "lead-task-7", "Task");
    auto history = historyOf(lead.concat(bodyOf({Node::paragraph("p", "text"), twice})));
    // Ids are counted in whole at the first local change and then adjusted by what each edit
    // removes and inserts. Making a harmless edit first means the deletions below rely on adjusted
    // counts.
    edit(history, lead.concat(bodyOf({Node::paragraph("p", "texts"), twice})));
    clock.elapse(2s);
    // lead-task-9 goes from one line to two, so no task is new and undoing this must delete none.
    edit(history, lead.concat(bodyOf({Node::paragraph("p", "texts"), twice, Node::task("third", "lead-task-9", "Task")})));
    clock.elapse(2s);
    // lead-task-7 goes from two lines to one, so the task is still there.
    edit(history, lead.concat(bodyOf({Node::paragraph("p", "texts"), Node::task("third", "lead-task-9", "Task")})));
    clock.elapse(2s);
    history.undo();
    EXPECT_TRUE(calls.lines.isEmpty()) << calls.lines.join('|').toStdString();
    history.undo();
    EXPECT_TRUE(calls.lines.isEmpty()) << calls.lines.join('|').toStdString();
    Delta withoutNine;
    for (int i = 0; i < 300; ++i) {
        if (i != 9) Node::task(QStringLiteral("lead-%1").arg(i), QStringLiteral("lead-task-%1").arg(i), "Task").insertTo(withoutNine);
    }
    // Redo takes the step undone last, which puts the line "third" back and lead-task-9 on two
    // lines again.
    history.redo();
    clock.elapse(2s);
    // Deletes the lead line of task 9, whose count falls from two to one because of "third", so
    // the undo has nothing to undelete.
    edit(history, withoutNine.concat(bodyOf({Node::paragraph("p", "texts"), twice, Node::task("third", "lead-task-9", "Task")})));
    clock.elapse(2s);
    history.undo();
    EXPECT_TRUE(calls.lines.isEmpty()) << calls.lines.join('|').toStdString();
}

// The edits fall within 0.4 s and merge. Their title effects chain from "Call mom" through "Call
// mo" and "Call m" to "Call", which leaves one effect from the last title to the first. Redo
// inverts it, so the titles in between are not reported.
TEST_F(LocalDocumentHistoryTest, QuickTitleEditsUndoToTheFirstTitle) {
    auto history = historyOf(bodyOf({Node::task("t", "task-1", "Call")}));
    for (const char* title : {"Call m", "Call mo", "Call mom"}) {
        edit(history, bodyOf({Node::task("t", "task-1", title)}));
        clock.elapse(200ms);
    }
    ASSERT_EQ(history.undoStack().size(), 1u);
    history.undo();
    EXPECT_EQ(calls.lines, QStringList{"TaskTitleUpdateData{taskId: task-1, title: Call}"});
    calls.lines.clear();
    history.redo();
    EXPECT_EQ(calls.lines, QStringList{"TaskTitleUpdateData{taskId: task-1, title: Call mom}"});
}

}  // namespace
}  // namespace quillane
