#pragma once

#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"

#include "kit/delta/delta.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillane {

// What the title callback receives.
struct TaskTitleUpdateData {
    QString taskId;
    QString title;
    bool operator==(const TaskTitleUpdateData&) const = default;
    // "TaskTitleUpdateData{taskId: <id>, title: <title>}".
    QString toString() const;
};

// The page's callbacks that carry side effects out. The four nested-list callbacks may be left
// empty (task notes have no nested lists); their side effects are then skipped.
struct UndoRedoSideEffectCallbacks {
    std::function<void(const QSet<QString>& taskIds)> onUndeleteTasks;
    std::function<void(const QSet<QString>& taskIds, const QString& label)> onDeleteTasks;
    std::function<void(const TaskTitleUpdateData& data)> onUpdateTaskTitle;
    std::function<void(const QSet<QString>& attachmentIds)> onUndeleteAttachments;
    std::function<void(const QSet<QString>& attachmentIds)> onDeleteAttachments;
    std::function<void(const QSet<QString>& sublistIds, const QString& label)> onDeleteSublists;
    std::function<void(const QSet<QString>& sublistIds)> onUndeleteSublists;
    std::function<void(const QString& taskId, const QString& sublistId)> onConvertTaskToSublist;
    std::function<void(const QString& sublistId, const QString& taskId)> onConvertSublistToTask;
};

// Finds what undoing an edit must do outside the body, and does it through the page's callbacks.
// How many times each task, sublist and attachment id stands in a body's operations, kept as the
// body changes in place, so that whether an id of the touched lines stands on another line is
// answered without reading the other lines.
class EmbeddedIdCounts {
public:
    // Counts the ids that operations [from, to) carry once more each (sign 1) or once less (-1).
    void count(const std::vector<kit::DeltaOperation>& ops, std::size_t from, std::size_t to, int sign);
    int operator[](const std::string& id) const;

private:
    std::unordered_map<std::string, int> counts_;
};

class UndoRedoSideEffectResolver {
public:
    // The first five callbacks are required (kit::ArgumentError otherwise).
    explicit UndoRedoSideEffectResolver(UndoRedoSideEffectCallbacks callbacks);

    // What undoing the change from `before` to `after` (both valid bodies) requires, or none.
    SideEffectPtr createSideEffect(const kit::Delta& before, const kit::Delta& after) const;
    // The same answer for `after` made from `before` by `change`, read from the lines the change
    // touched alone unless a task, sublist or attachment of those lines also stands on another
    // line (then from the whole bodies).
    SideEffectPtr createSideEffect(const kit::Delta& before, const kit::Delta& after, const kit::Delta& change) const;
    // The same for `after` made in place by `splice` (the body before it is not kept). With
    // `counts` (of `after`), whether a touched line's id stands on another line is read from
    // them instead of from the other lines.
    SideEffectPtr createSideEffect(const BodySplice& splice, const kit::Delta& after, const kit::Delta& change,
                                   const EmbeddedIdCounts* counts = nullptr) const;
    // Starts the callbacks for the side effect; `label` is "undo" or "redo". An unknown kind is a
    // kit::ArgumentError "Unknown side effect: …" (members of a composite before it stay applied).
    void applySideEffect(const UndoRedoSideEffect& sideEffect, const QString& label) const;

private:
    UndoRedoSideEffectCallbacks callbacks_;
};

}  // namespace quillane
