#include "ui/quillane/ui/document/editor/shortcuts/editor_view_shortcuts.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/mutable_document.h"

#include <memory>

namespace quillane {

using namespace kit::editor;

namespace {

constexpr Qt::KeyboardModifiers kModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool matches(const std::vector<kit::KeyActivator>& activators, const KeyEvent& event) {
    if (!event.isDownOrRepeat()) return false;
    for (const auto& a : activators)
        if (a.key == event.key && (event.modifiers & kModifierMask) == (a.modifiers & kModifierMask)) return true;
    return false;
}

struct Row {
    EditorViewShortcut shortcut;
    const char* analytics;  // nullptr: none
    const char* breadcrumb;
};

const Row kTaskRows[] = {
    {EditorViewShortcut::openTaskDetail, "Task Details Opened", "Shortcut opened task details"},
    {EditorViewShortcut::toggleTaskCompletion, nullptr, "Shortcut toggled task completion"},
    {EditorViewShortcut::setTaskDueToday, "Task Set Due Today", "Shortcut set task due to today"},
    {EditorViewShortcut::setTaskDueDate, "Task Due Date Popover Opened", "Shortcut opened task due popover"},
    {EditorViewShortcut::clearTaskDueDate, "Task Due Date Removed", "Shortcut cleared task due"},
    {EditorViewShortcut::setTaskAssignee, "Task Assignee Popover Opened", "Shortcut opened assignee popover"},
    {EditorViewShortcut::clearTaskAssignee, "Task Assignee Removed", "Shortcut cleared assignee"},
    {EditorViewShortcut::setTaskLabels, "Task Labels Popover Opened", "Shortcut opened labels popover"},
    {EditorViewShortcut::clearTaskLabels, "Task Labels Removed", "Shortcut cleared labels"},
    {EditorViewShortcut::addTaskToInbox, "Task Added to Inbox", "Shortcut added task to inbox"},
    {EditorViewShortcut::removeTask, nullptr, "Shortcut removed task from list"},
    {EditorViewShortcut::moveTaskToList, "Move Task Popover Opened", "Shortcut opened move task to list popover"},
};

// The node of a selection that lies in one node, else none.
std::optional<QString> singleNode(const DocumentComposer& composer) {
    const auto& selection = composer.selection();
    if (!selection || selection->base.nodeId != selection->extent.nodeId) return std::nullopt;
    return selection->base.nodeId;
}

ExecutionInstruction finish(const std::shared_ptr<const EditorViewShortcutsDelegate>& d, const EditorViewShortcutUse& use) {
    if (d->perform && !d->perform(use)) return ExecutionInstruction::continueExecution;
    if (use.analyticsAction && d->trackShortcutUsed) d->trackShortcutUsed(*use.analyticsAction);
    if (d->addBreadcrumb) d->addBreadcrumb(use.breadcrumbMessage, use.breadcrumbData);
    return ExecutionInstruction::haltExecution;
}

}  // namespace

std::vector<kit::KeyActivator> editorViewShortcutActivators(EditorViewShortcut shortcut) {
    const auto ctrl = Qt::ControlModifier;
    const auto alt = Qt::AltModifier;
    const auto shift = Qt::ShiftModifier;
    switch (shortcut) {
    case EditorViewShortcut::openTalkDialog: return {{Qt::Key_T, ctrl}};
    case EditorViewShortcut::openTaskDetail: return {{Qt::Key_Return, ctrl}, {Qt::Key_Enter, ctrl}};
    case EditorViewShortcut::toggleTaskCompletion: return {{Qt::Key_D, ctrl}};
    case EditorViewShortcut::setTaskDueToday: return {{Qt::Key_T, alt}};
    case EditorViewShortcut::setTaskDueDate: return {{Qt::Key_D, alt}};
    case EditorViewShortcut::clearTaskDueDate: return {{Qt::Key_D, alt | shift}};
    case EditorViewShortcut::setTaskAssignee: return {{Qt::Key_A, alt}};
    case EditorViewShortcut::clearTaskAssignee: return {{Qt::Key_A, alt | shift}};
    case EditorViewShortcut::setTaskLabels: return {{Qt::Key_L, alt}};
    case EditorViewShortcut::clearTaskLabels: return {{Qt::Key_L, alt | shift}};
    case EditorViewShortcut::addTaskToInbox: return {{Qt::Key_I, ctrl | shift}};
    case EditorViewShortcut::removeTask: return {{Qt::Key_R, ctrl | shift}};
    case EditorViewShortcut::moveTaskToList: return {{Qt::Key_M, ctrl | shift}};
    case EditorViewShortcut::openBlockTypeMenu: return {{Qt::Key_Slash, ctrl}};
    case EditorViewShortcut::linkifyText: return {{Qt::Key_L, ctrl}};
    }
    return {};
}

std::vector<KeyboardAction> editorViewKeyboardActions(EditorViewShortcutsDelegate delegate) {
    const auto d = std::make_shared<const EditorViewShortcutsDelegate>(std::move(delegate));
    std::vector<KeyboardAction> actions;

    actions.push_back([d](EditorViewContext& context, const KeyEvent& event) {
        if (!matches(editorViewShortcutActivators(EditorViewShortcut::openTalkDialog), event)) return ExecutionInstruction::continueExecution;
        const auto node = singleNode(context.composer);
        if (!node || !context.document.nodeById(*node) || (d->taskOfNode && d->taskOfNode(*node)))
            return ExecutionInstruction::continueExecution;
        return finish(d, {EditorViewShortcut::openTalkDialog, *node, std::nullopt, false, QStringLiteral("Talk Opened"),
                          QStringLiteral("Shortcut open talk dialog"), {{"node_id", *node}, {"document_id", d->documentId}}});
    });

    for (const Row& row : kTaskRows) {
        actions.push_back([d, row](EditorViewContext& context, const KeyEvent& event) {
            if (!matches(editorViewShortcutActivators(row.shortcut), event)) return ExecutionInstruction::continueExecution;
            const auto node = singleNode(context.composer);
            if (!node || !d->taskOfNode) return ExecutionInstruction::continueExecution;
            const auto task = d->taskOfNode(*node);
            if (!task) return ExecutionInstruction::continueExecution;
            EditorViewShortcutUse use{row.shortcut, *node, task->first, false, std::nullopt, QString::fromUtf8(row.breadcrumb), {}};
            if (row.analytics) use.analyticsAction = QString::fromUtf8(row.analytics);
            use.breadcrumbData = {{"node_id", *node}, {"task_id", task->first}, {"document_id", d->documentId}};
            if (row.shortcut == EditorViewShortcut::toggleTaskCompletion) {
                use.completes = !task->second;
                use.analyticsAction = use.completes ? QStringLiteral("Task Completed") : QStringLiteral("Task Uncompleted");
                use.breadcrumbData = {{"node_id", *node}, {"task_id", task->first}, {"completed", use.completes ? "true" : "false"}};
            }
            if (row.shortcut == EditorViewShortcut::removeTask)
                use.analyticsAction = d->inTaskNotes ? QStringLiteral("Task Removed from Task") : QStringLiteral("Task Removed from List");
            return finish(d, use);
        });
    }

    actions.push_back([d](EditorViewContext& context, const KeyEvent& event) {
        // Ctrl held and "/" typed, whatever else is held.
        if (!event.isDownOrRepeat() || !event.isPrimaryShortcutKeyPressed() || event.key != Qt::Key_Slash)
            return ExecutionInstruction::continueExecution;
        const auto& selection = context.composer.selection();
        if (!selection || !context.document.nodeById(selection->extent.nodeId)) return ExecutionInstruction::continueExecution;
        const QString node = selection->extent.nodeId;
        return finish(d, {EditorViewShortcut::openBlockTypeMenu, node, std::nullopt, false, std::nullopt,
                          QStringLiteral("Shortcut opened block type selection menu"), {{"node_id", node}, {"document_id", d->documentId}}});
    });

    actions.push_back([d](EditorViewContext& context, const KeyEvent& event) {
        if (!matches(editorViewShortcutActivators(EditorViewShortcut::linkifyText), event)) return ExecutionInstruction::continueExecution;
        const auto& selection = context.composer.selection();
        const auto node = singleNode(context.composer);
        if (!selection || selection->isCollapsed() || !node || !d->isParagraphOrListItem || !d->isParagraphOrListItem(*node))
            return ExecutionInstruction::continueExecution;
        return finish(d, {EditorViewShortcut::linkifyText, *node, std::nullopt, false, std::nullopt,
                          QStringLiteral("Shortcut opened linkifing popover"), {{"node_id", *node}, {"document_id", d->documentId}}});
    });
    return actions;
}

}  // namespace quillane
