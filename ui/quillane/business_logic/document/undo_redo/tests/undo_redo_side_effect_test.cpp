/*
 * Checks side effects first as values, in how they compose, invert and compare, and then as the
 * resolver derives them from the bodies before and after an edit. Most checks compare text, which
 * shows the kind, the ids and the order of the parts at once. Effects are created but not applied,
 * so no callback runs.
 */
#include "ui/quillane/business_logic/document/undo_redo/local_document_history.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"

#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/utils/tests/body_edit_cases.h"

#include <functional>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace side_effects;

// `first` is the newer effect and is carried out first, as when a history entry is composed with
// the older one on top of the stack.
struct ComposeCase {
    const char* name;
    SideEffectPtr first;
    SideEffectPtr second;
    QString composed;
};

// A conversion stands for the loss of one item and the return of the other, so it absorbs just
// those ids. Task t to sublist s swallows deleting t and restoring s, and a deletion of {t, u}
// leaves {u} as a second part. The reverse conversion swallows restoring t and deleting s, but not
// deleting t, which is no part of it.
TEST(UndoRedoSideEffect, ComposeByKind) {
    // Used by two rows: after c to b on the same task it gives c to a, while after a title of t2
    // both stay as parts of a composite.
    const auto title = updateTaskTitle("t1", "b", "a");
    const std::vector<ComposeCase> cases = {
        {"same set kind merges in order", deleteTasks({"a", "b"}), deleteTasks({"b", "c"}), "DeleteTasksSideEffect{_taskIdsToDelete: {a, b, c}}"},
        {"other set kind pairs", undeleteAttachments({"x"}), deleteSublists({"s"}),
         "CompositeSideEffect{_sideEffects: [UndeleteAttachmentsSideEffect{_deletedAttachmentIds: {x}}, "
         "DeleteSublistsSideEffect{_sublistIdsToDelete: {s}}]}"},
        {"titles of one task chain", updateTaskTitle("t1", "c", "b"), title, "UpdateTaskTitleSideEffect{taskId: t1, oldTitle: c, newTitle: a}"},
        {"titles of two tasks pair", updateTaskTitle("t2", "y", "x"), title,
         "CompositeSideEffect{_sideEffects: [UpdateTaskTitleSideEffect{taskId: t2, oldTitle: y, newTitle: x}, "
         "UpdateTaskTitleSideEffect{taskId: t1, oldTitle: b, newTitle: a}]}"},
        {"conversion absorbs the task deletion", convertTaskToSublist("t", "s"), deleteTasks({"t"}),
         "ConvertTaskToSublistSideEffect{taskId: t, sublistId: s}"},
        {"conversion absorbs the list restoring", convertTaskToSublist("t", "s"), undeleteSublists({"s"}),
         "ConvertTaskToSublistSideEffect{taskId: t, sublistId: s}"},
        {"a later conversion of the task wins", convertTaskToSublist("t", "s"), convertTaskToSublist("t", "s2"),
         "ConvertTaskToSublistSideEffect{taskId: t, sublistId: s2}"},
        {"reverse conversion absorbs its pair", convertSublistToTask("s", "t"), undeleteTasks({"t"}),
         "ConvertSublistToTaskSideEffect{sublistId: s, taskId: t}"},
        {"reverse conversion keeps the other deleted tasks", convertSublistToTask("s", "t"), undeleteTasks({"a", "t", "b"}),
         "CompositeSideEffect{_sideEffects: [ConvertSublistToTaskSideEffect{sublistId: s, taskId: t}, "
         "UndeleteTasksSideEffect{_deletedTaskIds: {a, b}}]}"},
        {"reverse conversion keeps the other lists to delete", convertSublistToTask("s", "t"), deleteSublists({"s", "s2"}),
         "CompositeSideEffect{_sideEffects: [ConvertSublistToTaskSideEffect{sublistId: s, taskId: t}, "
         "DeleteSublistsSideEffect{_sublistIdsToDelete: {s2}}]}"},
        {"conversion keeps the other tasks to delete", convertTaskToSublist("t", "s"), deleteTasks({"t", "u"}),
         "CompositeSideEffect{_sideEffects: [ConvertTaskToSublistSideEffect{taskId: t, sublistId: s}, "
         "DeleteTasksSideEffect{_taskIdsToDelete: {u}}]}"},
        {"conversion keeps the other lists to restore", convertTaskToSublist("t", "s"), undeleteSublists({"s0", "s"}),
         "CompositeSideEffect{_sideEffects: [ConvertTaskToSublistSideEffect{taskId: t, sublistId: s}, "
         "UndeleteSublistsSideEffect{_deletedSublistIds: {s0}}]}"},
        {"reverse conversion keeps others", convertSublistToTask("s", "t"), deleteTasks({"t"}),
         "CompositeSideEffect{_sideEffects: [ConvertSublistToTaskSideEffect{sublistId: s, taskId: t}, "
         "DeleteTasksSideEffect{_taskIdsToDelete: {t}}]}"},
        {"composites flatten", composite({deleteTasks({"a"})}), composite({undeleteTasks({"b"})}),
         "CompositeSideEffect{_sideEffects: [DeleteTasksSideEffect{_taskIdsToDelete: {a}}, UndeleteTasksSideEffect{_deletedTaskIds: {b}}]}"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Equality ignores the order of ids in a set, but the text shows it: {a, b} with {b, c}
        // must give {a, b, c}, with b once.
        EXPECT_EQ(row.first->compose(row.second)->toString(), row.composed);
    }
}

// A title effect swaps its two titles, and a composite inverts each part without reversing their
// order. Inverting twice must give an equal effect, since a step can go back and forth between
// undo and redo many times.
TEST(UndoRedoSideEffect, InvertGivesTheOppositeAndTwiceTheSame) {
    const std::vector<std::pair<SideEffectPtr, QString>> cases = {
        {deleteTasks({"a"}), "UndeleteTasksSideEffect{_deletedTaskIds: {a}}"},
        {undeleteAttachments({"x", "y"}), "DeleteAttachmentsSideEffect{_attachmentIdsToDelete: {x, y}}"},
        {deleteSublists({"s"}), "UndeleteSublistsSideEffect{_deletedSublistIds: {s}}"},
        {updateTaskTitle("t", "old", "new"), "UpdateTaskTitleSideEffect{taskId: t, oldTitle: new, newTitle: old}"},
        {convertTaskToSublist("t", "s"), "ConvertSublistToTaskSideEffect{sublistId: s, taskId: t}"},
        {composite({deleteTasks({"a"}), convertSublistToTask("s", "t")}),
         "CompositeSideEffect{_sideEffects: [UndeleteTasksSideEffect{_deletedTaskIds: {a}}, "
         "ConvertTaskToSublistSideEffect{taskId: t, sublistId: s}]}"},
    };
    for (const auto& [sideEffect, inverted] : cases) {
        SCOPED_TRACE(sideEffect->toString().toStdString());
        EXPECT_EQ(sideEffect->invert()->toString(), inverted);
        EXPECT_TRUE(*sideEffect->invert()->invert() == *sideEffect);
    }
}

// The order of ids does not count, but the kind of effect and the number of parts do.
TEST(UndoRedoSideEffect, EqualityComparesSetsByContent) {
    EXPECT_TRUE(*deleteTasks({"a", "b"}) == *deleteTasks({"b", "a"}));
    EXPECT_FALSE(*deleteTasks({"a"}) == *undeleteTasks({"a"}));
    EXPECT_FALSE(*composite({deleteTasks({"a"})}) == *composite({deleteTasks({"a"}), deleteTasks({"b"})}));
    // Takes the pointers themselves, because an entry may have no effect and a null pointer must
    // not be dereferenced to compare.
    EXPECT_TRUE(sameSideEffect(nullptr, nullptr));
    EXPECT_FALSE(sameSideEffect(deleteTasks({"a"}), nullptr));
}

// The newer entry goes first: on "xy" it removes "y", then the older one removes "x", together one
// removal of two. As the newer entry has no side effect, the older one's is kept whole.
TEST(UndoRedoSideEffect, HistoryEntryComposesItsSideEffects) {
    const HistoryEntry newer{kit::Delta().retain(1).remove(1), nullptr};
    const HistoryEntry older{kit::Delta().remove(1), deleteTasks({"t"})};
    const auto both = newer.compose(older);
    EXPECT_EQ(both.change, kit::Delta().remove(2));
    EXPECT_EQ(both.toString(), "_HistoryEntry{change: " + kit::Delta().remove(2).toString() +
                                   ", sideEffect: DeleteTasksSideEffect{_taskIdsToDelete: {t}}}");
    EXPECT_EQ(HistoryEntry{}.toString(), "_HistoryEntry{change: " + kit::Delta().toString() + ", sideEffect: null}");
    EXPECT_FALSE(HistoryEntry{}.isNotEmpty());
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// A body of `count` task lines "Task <i>", each one operation ending its line.
kit::Delta taskLines(int count, const std::function<void(int, kit::Delta&)>& line = {}) {
    kit::Delta body;
    for (int i = 0; i < count; ++i) {
        // The callback writes the line in place of the default and may write nothing. The body can
        // then have fewer than `count` lines, while the ids stay tied to `i`.
        if (line) {
            line(i, body);
            continue;
        }
        body.insert(QStringLiteral("Task %1\n").arg(i),
                    kit::DeltaAttributes{{"node_id", QStringLiteral("n%1").arg(i).toStdString()}, {"task_id", QStringLiteral("t%1").arg(i).toStdString()}});
    }
    return body;
}

// A resolver whose callbacks do nothing: for what it finds, not what it does.
UndoRedoSideEffectResolver silentResolver() {
    // The sublist and conversion callbacks stay unset, yet a conversion is still expected among
    // the effects found below.
    UndoRedoSideEffectCallbacks callbacks;
    callbacks.onUndeleteTasks = [](const QSet<QString>&) {};
    callbacks.onDeleteTasks = [](const QSet<QString>&, const QString&) {};
    callbacks.onUpdateTaskTitle = [](const TaskTitleUpdateData&) {};
    callbacks.onUndeleteAttachments = [](const QSet<QString>&) {};
    callbacks.onDeleteAttachments = [](const QSet<QString>&) {};
    return UndoRedoSideEffectResolver(callbacks);
}

TEST(UndoRedoSideEffectResolver, AnEditInALongBodyFindsItsTasksTitleAndConversionAmongThousandsOfLines) {
    const UndoRedoSideEffectResolver resolver = silentResolver();
    constexpr int kLines = 3000;
    const kit::Delta before = taskLines(kLines);
    // Line 10 deleted, line 1500 retitled, line 2000 made a sublist of its own id, a new task at the end.
    const kit::Delta after = taskLines(kLines + 1, [&](int i, kit::Delta& body) {
        const auto id = [&](const char* prefix) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i).toStdString(); };
        if (i == 10) return;
        if (i == 2000) {
            // The node id n2000 stays while the task id gives way to a sublist id, which must be
            // found as a conversion, not as a deletion and an addition.
            body.insert(QStringLiteral("\n"), kit::DeltaAttributes{{"node_id", id("n")}, {"sublist_id", id("s")}});
            return;
        }
        const QString title = i == 1500 ? QStringLiteral("Task 1500 renamed\n") : QStringLiteral("Task %1\n").arg(i);
        body.insert(title, kit::DeltaAttributes{{"node_id", id("n")}, {"task_id", id("t")}});
    });
    const SideEffectPtr effect = resolver.createSideEffect(before, after);
    ASSERT_TRUE(effect);
    // Undoing makes the sublist a task again (which stands for bringing its task back and
    // removing the sublist), brings back the task of the deleted line 10, deletes the added task
    // and gives line 1500 its title back.
    EXPECT_EQ(effect->toString(),
              QStringLiteral("CompositeSideEffect{_sideEffects: [ConvertSublistToTaskSideEffect{sublistId: s2000, taskId: t2000}, "
                             "UndeleteTasksSideEffect{_deletedTaskIds: {t10}}, "
                             "DeleteTasksSideEffect{_taskIdsToDelete: {t3000}}, "
                             "UpdateTaskTitleSideEffect{taskId: t1500, oldTitle: Task 1500 renamed, newTitle: Task 1500}]}"));
    // Equal bodies give a null effect, not an empty composite.
    EXPECT_FALSE(resolver.createSideEffect(before, before));
}

// One form of the call also gets the change, the other just the two bodies. Both must find the
// same effect, so looking only where the edit touched may neither miss nor add one.
TEST(UndoRedoSideEffectResolver, TheLinesAnEditTouchedGiveTheAnswerOfTheWholeBodies) {
    const UndoRedoSideEffectResolver resolver = silentResolver();
    for (const auto& edit : body_edits::bodyEdits()) {
        // The resolver refuses invalid bodies, so these edits have no effect to compare.
        if (!edit.valid) continue;
        SCOPED_TRACE(edit.name.toStdString());
        EXPECT_EQ(sideEffectText(resolver.createSideEffect(edit.before, edit.after, edit.change)),
                  sideEffectText(resolver.createSideEffect(edit.before, edit.after)));
        // And the other way, as the undo of the edit finds it.
        const kit::Delta back = edit.change.invert(edit.before);
        // The change back was inverted against `before`, the body the edit applies to. It leads
        // from `after` to `before`, so the bodies swap places.
        EXPECT_EQ(sideEffectText(resolver.createSideEffect(edit.after, edit.before, back)),
                  sideEffectText(resolver.createSideEffect(edit.after, edit.before)));
    }
}

}  // namespace
}  // namespace quillane
