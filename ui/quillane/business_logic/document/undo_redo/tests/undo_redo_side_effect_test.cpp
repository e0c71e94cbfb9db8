#include "ui/quillane/business_logic/document/undo_redo/local_document_history.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace side_effects;

struct ComposeCase {
    const char* name;
    SideEffectPtr first;
    SideEffectPtr second;
    QString composed;
};

TEST(UndoRedoSideEffect, ComposeByKind) {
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
        {"reverse conversion keeps others", convertSublistToTask("s", "t"), deleteTasks({"t"}),
         "CompositeSideEffect{_sideEffects: [ConvertSublistToTaskSideEffect{sublistId: s, taskId: t}, "
         "DeleteTasksSideEffect{_taskIdsToDelete: {t}}]}"},
        {"composites flatten", composite({deleteTasks({"a"})}), composite({undeleteTasks({"b"})}),
         "CompositeSideEffect{_sideEffects: [DeleteTasksSideEffect{_taskIdsToDelete: {a}}, UndeleteTasksSideEffect{_deletedTaskIds: {b}}]}"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.first->compose(row.second)->toString(), row.composed);
    }
}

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

TEST(UndoRedoSideEffect, EqualityComparesSetsByContent) {
    EXPECT_TRUE(*deleteTasks({"a", "b"}) == *deleteTasks({"b", "a"}));
    EXPECT_FALSE(*deleteTasks({"a"}) == *undeleteTasks({"a"}));
    EXPECT_FALSE(*composite({deleteTasks({"a"})}) == *composite({deleteTasks({"a"}), deleteTasks({"b"})}));
    EXPECT_TRUE(sameSideEffect(nullptr, nullptr));
    EXPECT_FALSE(sameSideEffect(deleteTasks({"a"}), nullptr));
}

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
