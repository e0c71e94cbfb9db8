/*
 * Builds and opens the popovers of a task line and turns their choices into edit requests on the
 * editor. Callbacks hold a guarded editor pointer and a node id instead of a node, and look the
 * line up again when a choice arrives, because edits replace nodes and either may be gone by then.
 * A count per editor and line, shared by those who report an opening, decides when the line's
 * popover flag is set and cleared, so an opening has to be paired with one dismissal.
 */
#include "ui/quillane/ui/document/editor/view/task_line_popovers.h"

#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"
#include "ui/quillane/ui/document/editor/view/line_menus.h"
#include "ui/quillane/ui/popovers/documents/view/document_selection_popover.h"
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"

#include "kit/async/detached.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/view/document_editor_view.h"

#include <map>
#include <typeinfo>
#include <utility>

namespace quillane {

namespace {

// The type must match exactly, so a subclass of TaskItemNode is refused too and the cast below
// holds. The pointer is borrowed from the document: an edit that replaces the node can leave it
// dangling, so fetch it again after executing a request.
const TaskItemNode* taskLine(const QPointer<kit::editor::Editor>& editor, const QString& nodeId) {
    if (!editor) return nullptr;
    const auto node = editor->document().nodeById(nodeId);
    return node && typeid(*node) == typeid(TaskItemNode) ? static_cast<const TaskItemNode*>(node.get()) : nullptr;
}

// Runs a request of the line's while the editor and the line are there.
std::function<void(kit::editor::EditRequestPtr)> runner(QPointer<kit::editor::Editor> editor, QString nodeId) {
    return [editor, nodeId](kit::editor::EditRequestPtr request) {
        // The check runs when the choice is made, not when the runner is built, so a line deleted
        // under an open popover makes this do nothing.
        if (taskLine(editor, nodeId)) editor->execute(kit::editor::EditRequests{std::move(request)});
    };
}

// The open popovers and menus of each line, by editor and node id (an entry goes at 0).
std::map<std::pair<const kit::editor::Editor*, QString>, int>& openCounts() {
    // The editor's address serves as a key here and is not dereferenced through the map.
    static std::map<std::pair<const kit::editor::Editor*, QString>, int> counts;
    return counts;
}

}  // namespace

void taskLinePopoverOpened(const QPointer<kit::editor::Editor>& editor, const QString& nodeId) {
    if (!editor) return;
    ++openCounts()[{editor.data(), nodeId}];
    const TaskItemNode* line = taskLine(editor, nodeId);
    // The count goes up even when the line is missing or its flag is already set; only the request
    // is skipped then, so the later dismissal still finds its entry.
    if (line && !line->isPopoverOpen()) runner(editor, nodeId)(std::make_shared<ChangePopoverOpenRequest>(nodeId, true));
}

void taskLinePopoverDismissed(const QPointer<kit::editor::Editor>& editor, const QString& nodeId) {
    if (!editor) return;
    auto& counts = openCounts();
    const auto it = counts.find({editor.data(), nodeId});
    if (it == counts.end()) return;
    // With a popover and a menu open the count is 2: the first dismissal leaves 1 and returns, the
    // second reaches 0, drops the entry and clears the flag.
    if (--it->second > 0) return;
    counts.erase(it);
    const TaskItemNode* line = taskLine(editor, nodeId);
    if (line && line->isPopoverOpen()) runner(editor, nodeId)(std::make_shared<ChangePopoverOpenRequest>(nodeId, false));
}

DueDateSelectionPopover::Props taskLineDueDatePopover(QPointer<kit::editor::Editor> editor, const TaskLinePopoverFactories& factories,
                                                      const TaskItemNode& line) {
    // The props copy the id and the runner, since `line` may be replaced while the popover is
    // open.
    const auto run = runner(editor, line.id());
    const QString nodeId = line.id();
    DueDateSelectionPopover::Props props;
    props.dueDate = line.dueDate();
    props.reminderOffset = line.reminderOffset();
    props.hourCycle = factories.hourCycle;
    props.makeViewModel = factories.dueDate;
    props.onDueDateChanged = [run, nodeId](const std::optional<DueDate>& due) { run(std::make_shared<ChangeTaskDueDateRequest>(nodeId, due)); };
    props.onReminderChanged = [run, nodeId](const std::optional<ReminderOffset>& offset) {
        run(std::make_shared<ChangeTaskReminderRequest>(nodeId, offset));
    };
    return props;
}

LabelsSelectionPopover::Props taskLineLabelsPopover(QPointer<kit::editor::Editor> editor, const TaskLinePopoverFactories& factories,
                                                    const TaskItemNode& line) {
    const auto run = runner(editor, line.id());
    const QString nodeId = line.id();
    LabelsSelectionPopover::Props props;
    props.selectedLabels = line.labels();
    props.makeViewModel = factories.labels;
    props.onLabelSelected = [run, nodeId](const QString& label) { run(std::make_shared<AddLabelToTaskRequest>(nodeId, label)); };
    props.onLabelDeselected = [run, nodeId](const QString& label) { run(std::make_shared<RemoveLabelFromTaskRequest>(nodeId, label)); };
    props.onLabelsCleared = [run, nodeId] { run(std::make_shared<ClearLabelsFromTaskRequest>(nodeId)); };
    return props;
}

UsersSelectionPopover::Props taskLineAssigneePopover(QPointer<kit::editor::Editor> editor, const TaskLinePopoverFactories& factories,
                                                     const TaskItemNode& line) {
    const auto run = runner(editor, line.id());
    const QString nodeId = line.id();
    UsersSelectionPopover::Props props;
    props.selectedUserId = line.assigneeId();
    props.makeViewModel = factories.users;
    props.onSelectionChanged = [run, nodeId](const std::optional<User>& user) {
        // No user chosen becomes an empty assignee id, which unassigns the task.
        run(std::make_shared<ChangeTaskAssigneeRequest>(nodeId, user ? std::optional<QString>(user->id) : std::nullopt));
    };
    return props;
}

// A coroutine's parameters are taken by value because it outlives the call that starts it;
// references to the caller's objects would not last through the waits below.
QCoro::Task<> openTaskLinePopover(QPointer<QWidget> opener, QPointer<kit::editor::Editor> editor, TaskLinePopoverFactories factories,
                                  std::shared_ptr<const ZynDocumentEditorIntegrations> integrations, QString nodeId, TaskLinePopover kind,
                                  std::optional<QRectF> anchor) {
    const TaskItemNode* line = taskLine(editor, nodeId);
    // A draft line can be moved to another list, but its due date, labels and assignee cannot be
    // opened.
    if (!line || (line->draft() && kind != TaskLinePopover::moveToList) || !opener) co_return;
    const auto run = runner(editor, nodeId);
    const QString taskId = line->taskId();
    // The line keeps its controls shown while the popover is open.
    taskLinePopoverOpened(editor, nodeId);
    // Setting the flag ran an edit, so the earlier pointer may be stale. If the line went during
    // that edit, the count just taken is given back before leaving.
    line = taskLine(editor, nodeId);
    if (!line) {
        taskLinePopoverDismissed(editor, nodeId);
        co_return;
    }
    switch (kind) {
    case TaskLinePopover::dueDate:
        co_await openDueDateSelectionPopover(opener, taskLineDueDatePopover(editor, factories, *line), anchor);
        break;
    case TaskLinePopover::labels:
        co_await openLabelsSelectionPopover(opener, taskLineLabelsPopover(editor, factories, *line), anchor);
        break;
    case TaskLinePopover::assignee:
        co_await openUsersSelectionPopover(opener, taskLineAssigneePopover(editor, factories, *line), anchor);
        break;
    case TaskLinePopover::moveToList: {
        DocumentSelectionPopover::Props props = DocumentSelectionPopover::moveToList(taskId, [run, nodeId, opener, integrations](const DocumentStub& list) {
            run(std::make_shared<MoveTaskToAnotherDocumentRequest>(nodeId, list.id));
            showMovedToList(opener, integrations, list);
        });
        props.makeViewModel = factories.documents;
        co_await openDocumentSelectionPopover(opener, std::move(props), anchor);
        break;
    }
    }
    // Reached after the popover's wait ends. If the editor has gone meanwhile, this returns
    // without touching the counts.
    taskLinePopoverDismissed(editor, nodeId);
}

bool openTaskLinePopoverForLine(kit::editor::DocumentEditorView& view, kit::editor::Editor& editor, const TaskLinePopoverFactories& factories,
                                std::shared_ptr<const ZynDocumentEditorIntegrations> integrations, const QString& nodeId, TaskLinePopover kind) {
    QPointer<kit::editor::Editor> guarded(&editor);
    const TaskItemNode* line = taskLine(guarded, nodeId);
    const auto rect = view.documentLayout().componentRect(nodeId);
    if (!line || (line->draft() && kind != TaskLinePopover::moveToList) || !rect || !view.window()) return false;
    // Below the title's first line, where the metadata row starts.
    const auto* component = view.documentLayout().componentByNodeId(nodeId);
    // The text rectangle is relative to the component, so the row's corner is added below: a row
    // at 100 with text at 4 gives 104. Without a component a strip 24 high at the row's top stands
    // in.
    const QRectF first = component ? component->rectForPosition(kit::editor::TextNodePosition{0}) : QRectF(0, 0, 1, 24);
    const QRectF inView = view.documentToViewport(QRectF(rect->left() + first.left(), rect->top() + first.top(), 1, first.height()));
    const QPointF topLeft = view.mapTo(view.window(), inView.topLeft().toPoint());
    const QRectF anchor(topLeft, inView.size());
    // Once the key's own events are over: its press would otherwise reach the popover's field
    // (the labels' and people's search) and be typed there.
    QPointer<QWidget> opener(&view);
    // The view is the context object, so Qt drops the queued call if the view is destroyed first.
    // True below therefore means the opening was queued, not that a popover is showing yet.
    QMetaObject::invokeMethod(
        &view,
        [opener, guarded, factories, integrations, nodeId, kind, anchor] {
            kit::startDetached(openTaskLinePopover(opener, guarded, factories, integrations, nodeId, kind, anchor));
        },
        Qt::QueuedConnection);
    return true;
}

}  // namespace quillane
