#pragma once

// The popovers of a task line: due date, labels, assignee and the list to move it to. Their
// choices go into the editor as the line's requests; the line's popover flag is set while one
// is open (so its controls stay shown).

#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kit::editor {
class DocumentEditorView;
class Editor;
}  // namespace kit::editor

namespace quillane {

class DueDateSelectionViewModel;
class LabelSelectionViewModel;
class UserSelectionViewModel;
class DocumentSelectionViewModel;
struct ZynDocumentEditorIntegrations;

enum class TaskLinePopover { dueDate, labels, assignee, moveToList };

// The page's view models for the popovers (fresh per opening); none: the popover's plain one.
struct TaskLinePopoverFactories {
    std::function<std::shared_ptr<DueDateSelectionViewModel>()> dueDate;
    std::function<std::shared_ptr<LabelSelectionViewModel>()> labels;
    std::function<std::shared_ptr<UserSelectionViewModel>()> users;
    std::function<std::shared_ptr<DocumentSelectionViewModel>()> documents;
    HourCycle hourCycle = HourCycle::twentyFour;
};

class TaskItemNode;

// The due-date, labels and assignee popovers of a task line: what they start from, and choices
// that become the line's requests (while the editor and the line are there).
DueDateSelectionPopover::Props taskLineDueDatePopover(QPointer<kit::editor::Editor> editor, const TaskLinePopoverFactories& factories,
                                                      const TaskItemNode& line);
LabelsSelectionPopover::Props taskLineLabelsPopover(QPointer<kit::editor::Editor> editor, const TaskLinePopoverFactories& factories,
                                                    const TaskItemNode& line);
UsersSelectionPopover::Props taskLineAssigneePopover(QPointer<kit::editor::Editor> editor, const TaskLinePopoverFactories& factories,
                                                     const TaskItemNode& line);

// Opens `kind` for the task line `nodeId` from `opener`, at `anchor` (window coordinates), and
// completes once it has closed. Nothing opens for a line that is not a task line, or a draft.
// A move shows "Moved to: ..." with "Open list" through the page's `integrations`.
QCoro::Task<> openTaskLinePopover(QPointer<QWidget> opener, QPointer<kit::editor::Editor> editor, TaskLinePopoverFactories factories,
                                  std::shared_ptr<const ZynDocumentEditorIntegrations> integrations, QString nodeId, TaskLinePopover kind,
                                  std::optional<QRectF> anchor);

// How many popovers and menus of a task line are open (per editor): the first to open sets
// the line's popover flag, the last to close clears it, so its controls stay shown between.
void taskLinePopoverOpened(const QPointer<kit::editor::Editor>& editor, const QString& nodeId);
void taskLinePopoverDismissed(const QPointer<kit::editor::Editor>& editor, const QString& nodeId);

// The same from the editor's keys: anchored below the line's first line of text. False when
// the line is not a task line the popover can open for.
bool openTaskLinePopoverForLine(kit::editor::DocumentEditorView& view, kit::editor::Editor& editor, const TaskLinePopoverFactories& factories,
                                std::shared_ptr<const ZynDocumentEditorIntegrations> integrations, const QString& nodeId, TaskLinePopover kind);

}  // namespace quillane
