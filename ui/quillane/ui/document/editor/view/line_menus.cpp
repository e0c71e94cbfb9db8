/*
 * Builds the right-click menus of task lines, attachments and sublist rows as lists of entries,
 * and shows such a list as a popup. An entry's action carries its own copy of the context and the
 * line's ids, not the node, because it runs after the building function has returned and the line
 * may have changed by then. Changes to the document pass through run() as edit requests, while
 * links, downloads and moves between lists go to the page's integrations, whose callbacks are
 * tested for being set before use. The editor and the host widget are held by QPointer, so an
 * action that comes after either has gone finds null and does nothing with it.
 */
#include "ui/quillane/ui/document/editor/view/line_menus.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/context_menu/menu_style.h"
#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"
#include "ui/quillane/ui/popovers/documents/view/document_selection_popover.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include "kit/async/detached.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QtGlobal>

#include <typeinfo>

namespace quillane {

namespace {

using kit::editor::EditRequestPtr;
using kit::editor::EditRequests;

// The requests go to the editor in a single execute call; without an editor they are dropped.
void run(const LineMenuContext& context, EditRequests requests) {
    if (context.editor) context.editor->execute(requests);
}

// Null means either that the editor has gone or that the document no longer holds the node, so
// callers need one test for both.
kit::editor::NodePtr nodeIn(const LineMenuContext& context, const QString& nodeId) {
    return context.editor ? context.editor->document().nodeById(nodeId) : nullptr;
}

void copyToClipboard(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// Runs `requests` once the page agreed to delete the line (its answer may come after the line
// or the editor went: then nothing happens); a task's open details are closed before.
QCoro::Task<> deleteAfterConfirmation(LineMenuContext context, QString nodeId, EditRequests requests, std::optional<QString> taskId = std::nullopt) {
    const auto node = nodeIn(context, nodeId);
    if (!node) co_return;
    // Stays true when the page offers no confirmation callback: the line is then deleted without a
    // question.
    bool confirmed = true;
    if (context.integrations && context.integrations->confirmNodesDeletion) {
        std::vector<kit::editor::NodePtr> nodes{node};
        confirmed = co_await context.integrations->confirmNodesDeletion(nodes);
    }
    // The document may have changed during the co_await, so the node is looked up again by its id,
    // and the pointer fetched before the wait is not relied on.
    if (!confirmed || !nodeIn(context, nodeId)) co_return;
    // The deleted task's details, open beside the list, go first.
    if (taskId && context.closeTaskDetails) context.closeTaskDetails(*taskId);
    run(context, std::move(requests));
}

// An item with empty text is what popUpLineMenu turns into a separator.
LineMenuItem separator() { return LineMenuItem{}; }

}  // namespace

void showMovedToList(QWidget* host, const std::shared_ptr<const ZynDocumentEditorIntegrations>& integrations, const DocumentStub& list) {
    if (!host) return;
    const AppLocalizations& t = AppLocalizations::current();
    // Copied because the button may be pressed long after `list`, a reference of the caller, has
    // gone.
    const QString listId = list.id;
    zyn::ZynSnackbarAction open;
    open.text = t.moveToListOpenList();
    open.onPressed = [integrations, listId] {
        if (integrations && integrations->openList) integrations->openList(listId);
    };
    showLineSnackbar(host, t.moveToListSuccessMessage(list.emoji + QLatin1Char(' ') + list.title), {open});
}

void showLineSnackbar(QWidget* host, const QString& message, std::vector<zyn::ZynSnackbarAction> actions) {
    if (!host) return;
    try {
        zyn::showSnackbar(host, message, zyn::SnackbarType::neutral, std::move(actions));
    } catch (const std::exception& error) {
        // A window without a snackbar host (a probe's) shows none; the action itself is done.
        qWarning("No snackbar for \"%s\": %s", qPrintable(message), error.what());
    }
}

// Returns as soon as the menu is on screen. The menu therefore lives on the heap and deletes
// itself on closing, and the actions copy what they need from `items`, which may be gone by the
// time of a click.
void popUpLineMenu(const QString& objectName, const std::vector<LineMenuItem>& items, QPoint globalPosition, QWidget* host,
                   std::function<void()> onHidden) {
    // Without a host the menu is light, unstyled and has no parent window.
    auto* menu = new ContextMenu(host && zyn::QuillaneTheme::of(host).isDark(), host ? host->window() : nullptr);
    if (host) styleContextMenu(*menu, host);
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const LineMenuItem& item : items) {
        if (item.text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        if (item.destructive) ContextMenu::markDestructive(*action);
        if (!item.keyHint.isEmpty()) {
            // Shown beside the text; the key itself is the line's (bound to the menu alone, it acts
            // only while the menu is open).
            action->setShortcut(QKeySequence(item.keyHint, QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetShortcut);
            // Some styles hide shortcuts in context menus; this shows the hint regardless.
            action->setShortcutVisibleInContextMenu(true);
        }
        // A slot must not let an error out: it would end the program.
        QObject::connect(action, &QAction::triggered, menu, [run = item.action, text = item.text] {
            try {
                // `run` is the captured action here, hiding the helper of that name above. An
                // entry without an action closes the menu and does nothing more.
                if (run) run();
            } catch (const std::exception& error) {
                qWarning("The menu's \"%s\" failed: %s", qPrintable(text), error.what());
            }
        });
    }
    // The signal comes whether an entry was chosen or the menu dismissed; the single-shot
    // connection keeps onHidden to one call.
    if (onHidden) QObject::connect(menu, &QMenu::aboutToHide, menu, std::move(onHidden), Qt::SingleShotConnection);
    menu->popup(globalPosition);
}

// There are three outcomes: no menu gives false, an empty one gives true with nothing shown, and a
// filled one is opened and gives true.
bool popUpOwnLineMenu(const LineMenuSource& line, QPoint globalPosition, QWidget* host) {
    std::optional<LineMenu> menu = line.lineMenu(globalPosition, host);
    if (!menu) return false;
    // Neither onOpened nor onHidden is called here, so a line that pairs the two stays in balance.
    if (menu->items.empty()) return true;
    // Told before the popup appears, and so ahead of onHidden.
    if (menu->onOpened) menu->onOpened();
    popUpLineMenu(menu->objectName, menu->items, globalPosition, host, std::move(menu->onHidden));
    return true;
}

// Which entries appear, and whether they read "add" or "edit", is settled from the task as it is
// now; a change made while the menu is open does not alter them. The result is empty when the node
// is gone or is not exactly a TaskItemNode.
std::vector<LineMenuItem> taskLineMenuItems(const LineMenuContext& context, const QString& nodeId, QPoint globalPosition) {
    const auto node = nodeIn(context, nodeId);
    const auto* task = node && typeid(*node) == typeid(TaskItemNode) ? static_cast<const TaskItemNode*>(node.get()) : nullptr;
    if (!task) return {};
    const AppLocalizations& t = AppLocalizations::current();
    const QString taskId = task->taskId();
    // Makes one action per popover kind: the outer call fixes the kind, and the function it
    // returns runs on the click.
    const auto open = [context, nodeId, globalPosition](TaskLinePopover kind) {
        return [context, nodeId, globalPosition, kind] {
            if (!context.host) return;
            QWidget* window = context.host->window();
            // The popover hangs on an empty rectangle at the clicked point, in window coordinates:
            // a click at (500, 300) on the screen, with the window's origin at (100, 50), gives
            // (400, 250).
            const QRectF anchor(QPointF(window->mapFromGlobal(globalPosition)), QSizeF(0, 0));
            kit::startDetached(openTaskLinePopover(context.host, context.editor, context.popovers, context.integrations, nodeId, kind, anchor));
        };
    };
    std::vector<LineMenuItem> items;
    if (!task->draft()) {
        const bool assigned = task->assigneeId().has_value();
        items.push_back({assigned ? t.taskOptionEditAssignee() : t.taskOptionAddAssignee(), open(TaskLinePopover::assignee), false, QStringLiteral("Alt+A")});
        if (assigned)
            items.push_back({t.taskOptionRemoveAssignee(), [context, nodeId] {
                                 // An empty assignee in the request is what removes the current
                                 // one.
                                 run(context, {std::make_shared<ChangeTaskAssigneeRequest>(nodeId, std::nullopt)});
                             }, false, QStringLiteral("Alt+Shift+A")});
        items.push_back({task->dueDate() ? t.taskOptionEditDueDate() : t.taskOptionAddDueDate(), open(TaskLinePopover::dueDate), false, QStringLiteral("Alt+D")});
        if (task->dueDate()) {
            // The reminder goes with the due date when one was set as the menu opened.
            const bool hadReminder = task->reminderOffset().has_value();
            items.push_back({t.taskOptionRemoveDueDate(), [context, nodeId, hadReminder] {
                                 run(context, {std::make_shared<ChangeTaskDueDateRequest>(nodeId, std::nullopt)});
                                 // A second execute call, made after the one for the due date.
                                 if (hadReminder) run(context, {std::make_shared<ChangeTaskReminderRequest>(nodeId, std::nullopt)});
                             }, false, QStringLiteral("Alt+Shift+D")});
        }
        const bool labelled = !task->labels().isEmpty();
        items.push_back({labelled ? t.taskOptionEditLabels() : t.taskOptionAddLabels(), open(TaskLinePopover::labels), false, QStringLiteral("Alt+L")});
        if (labelled)
            items.push_back({t.taskOptionRemoveLabels(), [context, nodeId] { run(context, {std::make_shared<ClearLabelsFromTaskRequest>(nodeId)}); }, false,
                             QStringLiteral("Alt+Shift+L")});
        items.push_back(separator());
        items.push_back({t.taskOptionAddToInbox(), [context, taskId] {
                             // The entry is offered even if the page has no such callback;
                             // choosing it then does nothing, and no success message appears.
                             if (!context.integrations || !context.integrations->addTaskToBox) return;
                             context.integrations->addTaskToBox(QStringLiteral("inbox"), taskId);
                             // Shown as soon as the call above returns. The text is looked up at
                             // the click, so it is in the language current at that moment.
                             showLineSnackbar(context.host, AppLocalizations::current().snackbarTaskAddedToInbox());
                         }, false, QStringLiteral("Ctrl+Shift+I")});
    }
    // Runs at once, unlike "Delete" below, which waits for the page's confirmation.
    items.push_back({context.inTaskNotes ? t.taskOptionRemoveFromTask() : t.taskOptionRemoveFromList(),
                     [context, nodeId] { run(context, {std::make_shared<RemoveTaskItemNodeRequest>(nodeId)}); }, false, QStringLiteral("Ctrl+Shift+R")});
    items.push_back({t.moveToListAction(), open(TaskLinePopover::moveToList), false, QStringLiteral("Ctrl+Shift+M")});
    items.push_back(separator());
    // A link only where the page makes them.
    if (!task->draft() && context.integrations && context.integrations->generateTaskLink) {
        // The callback was tested when the menu was built; the copied context shares ownership of
        // the integrations, which keeps them alive until the click.
        items.push_back({t.taskOptionCopyLink(), [context, taskId] { copyToClipboard(context.integrations->generateTaskLink(taskId)); }});
        items.push_back(separator());
    }
    items.push_back({t.taskOptionDelete(),
                     [context, nodeId, taskId] {
                         // The selection is cleared in the same execute call, as it may still
                         // point into the line being removed.
                         EditRequests requests{std::make_shared<DeleteTaskRequest>(nodeId, QStringLiteral("TaskComponent/delete from context menu")),
                                               std::make_shared<kit::editor::ClearSelectionRequest>()};
                         // The coroutine takes its arguments by value, so it can outlive the menu
                         // and this action while the answer is awaited. The task id lets it close
                         // the open details first.
                         kit::startDetached(deleteAfterConfirmation(context, nodeId, std::move(requests), taskId));
                     },
                     true});
    return items;
}

// The two ids serve different entries: the download finds the file by attachmentId, while
// replacing and deleting act on the line by nodeId.
std::vector<LineMenuItem> attachmentMenuItems(const LineMenuContext& context, const QString& nodeId, const QString& attachmentId,
                                              bool isImage) {
    const AppLocalizations& t = AppLocalizations::current();
    std::vector<LineMenuItem> items;
    items.push_back({t.documentImageNodeHoverDownloadImage(), [context, attachmentId] { downloadAttachment(context, attachmentId); }});
    if (isImage) items.push_back({t.documentImageNodeHoverReplaceImage(), [context, nodeId] { replaceImageAttachment(context, nodeId); }});
    items.push_back(separator());
    items.push_back({t.documentImageNodeHoverDeleteImage(),
                     [context, nodeId] {
                         // Goes straight to the editor, with no confirmation asked.
                         run(context, {std::make_shared<RemoveAttachmentRequest>(nodeId), std::make_shared<kit::editor::ClearSelectionRequest>()});
                     },
                     true});
    return items;
}

std::vector<LineMenuItem> sublistMenuItems(const LineMenuContext& context, const QString& nodeId, const QString& sublistId, const QString& title,
                                           QPoint globalPosition) {
    const AppLocalizations& t = AppLocalizations::current();
    std::vector<LineMenuItem> items;
    items.push_back({t.sublistOptionRemoveFromList(), [context, nodeId, sublistId] {
                         // The page is told, not the editor: no edit request is sent from here.
                         if (context.integrations && context.integrations->disconnectSublist)
                             context.integrations->disconnectSublist(nodeId, sublistId);
                     }});
    items.push_back({t.moveToListAction(), [context, sublistId, globalPosition] {
                         // The host is needed both as the popover's origin and to convert the
                         // clicked point, so without it no picker opens.
                         if (!context.host) return;
                         // The list picker without the lists that hold this one.
                         DocumentSelectionPopover::Props props = DocumentSelectionPopover::moveToList(QString(), [context, sublistId](const DocumentStub& list) {
                             // Runs once a list has been picked. Without the page's callback
                             // nothing is moved, and the "moved" message is skipped too.
                             if (!context.integrations || !context.integrations->moveSublistToOtherDocument) return;
                             context.integrations->moveSublistToOtherDocument(sublistId, list.id, std::nullopt);
                             showMovedToList(context.host, context.integrations, list);
                         });
                         props.excludeParentsOf = DocumentIdentifier::document(sublistId);
                         props.makeViewModel = context.popovers.documents;
                         const QRectF anchor(QPointF(context.host->window()->mapFromGlobal(globalPosition)), QSizeF(0, 0));
                         kit::startDetached(openDocumentSelectionPopover(context.host, std::move(props), anchor));
                     }});
    items.push_back(separator());
    // The separator belongs to the link entry, so leaving both out does not put two separators in
    // a row.
    if (context.integrations && context.integrations->generateSublistLink) {
        items.push_back({t.taskOptionCopyLink(), [context, sublistId] { copyToClipboard(context.integrations->generateSublistLink(sublistId)); }});
        items.push_back(separator());
    }
    // The list goes with its tasks and attachments: the modal that names it asks first.
    items.push_back({t.taskOptionDelete(),
                     [context, nodeId, title] {
                         // The question is asked in a modal opened from the host; once the host
                         // has gone, nothing is asked and nothing is deleted.
                         if (!context.host) return;
                         // An untitled list is named as its row names it.
                         const QString named = title.isEmpty() ? AppLocalizations::current().documentEmptyTitlePlaceholder() : title;
                         showDeleteDocumentPopover(context.host, named, [context, nodeId] {
                             // The answer may come after the line went (a remote edit): then nothing.
                             if (!nodeIn(context, nodeId)) return;
                             // As for a task, the removal and the clearing of the selection travel
                             // in one execute call.
                             run(context, {std::make_shared<RemoveSublistRequest>(nodeId), std::make_shared<kit::editor::ClearSelectionRequest>()});
                         });
                     },
                     true});
    return items;
}

// Hands the attachment's current value to the page for saving; if any link in the chain from the
// integrations to that value is absent, the click has no effect.
void downloadAttachment(const LineMenuContext& context, const QString& attachmentId) {
    const auto* page = context.integrations.get();
    if (!page || !page->attachmentHolder || !page->downloadAndSaveAttachment) return;
    const auto holder = page->attachmentHolder(attachmentId);
    // Three cases end here: no holder for this id, a holder without a value, and a value that is
    // an empty optional.
    if (!holder || !holder->hasValue() || !holder->value()->has_value()) return;
    // The first star reaches the optional, the second the attachment inside it; the test above
    // makes both valid.
    page->downloadAndSaveAttachment(**holder->value());
}

// Asks for the line to be converted to an image block, the same kind of request
// convertAttachmentToParagraph sends with another target type.
void replaceImageAttachment(const LineMenuContext& context, const QString& nodeId) {
    run(context, {std::make_shared<ConvertNodeRequest>(nodeId, BlockType::image, std::nullopt,
                                                       QStringLiteral("replaced attachment by tapping on replace button"))});
}

// Turns the line into a paragraph, whereas "Delete" in the attachment's menu sends a
// RemoveAttachmentRequest.
void convertAttachmentToParagraph(const LineMenuContext& context, const QString& nodeId) {
    run(context, {std::make_shared<ConvertNodeRequest>(nodeId, BlockType::paragraph, std::nullopt,
                                                       QStringLiteral("deleted attachment by tapping on delete button"))});
}

}  // namespace quillane
