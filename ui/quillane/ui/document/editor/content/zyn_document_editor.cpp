#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/editor/input/default_keyboard_actions.h"
#include "kit/editor/input/text_input_client.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/attribution_bounds_layer.h"
#include "kit/editor/view/clipboard.h"
#include "kit/editor/view/component_builder.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/editor/view/editor_plugin.h"
#include "kit/editor/view/link_tap_delegate.h"
#include "kit/editor/view/stylesheet.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"
#include "ui/quillane/ui/document/editor/block_type_selection/view/block_type_selection_menu.h"
#include "ui/quillane/ui/document/editor/conversion/add_new_item_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/embeds/document_embed_watcher.h"
#include "ui/quillane/ui/document/editor/formatting/view/editor_format_options_toolbar.h"
#include "ui/quillane/ui/document/editor/paragraph_with_hint/text_format_keys.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"
#include "ui/quillane/ui/document/editor/tags/tag_composing_attribution.h"
#include "ui/quillane/ui/document/editor/tags/view/document_editor_tags_popover.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"
#include "ui/quillane/ui/document/editor/task_item/task_shortcuts.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_utils/local_date.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

// Enter in a task line makes the next task line (or splits it, or ends an empty one); any other
// newline is the toolkit's.
class TaskLineNewlineDecorator final : public TextInputClientDecorator {
public:
    TaskLineNewlineDecorator(TextInputClient& client, Editor& editor) : TextInputClientDecorator(client), editor_(&editor) {}
    void performAction(TextInputAction action) override {
        if (editor_ && action == TextInputAction::newline && newLineToInsertNewTask(editor_->composer(), editor_->document(), *editor_)) return;
        TextInputClientDecorator::performAction(action);
    }

private:
    QPointer<Editor> editor_;
};

std::shared_ptr<const TaskItemNode> taskLineOf(const Document& document, const QString& nodeId) {
    const auto node = document.nodeById(nodeId);
    if (!node || typeid(*node) != typeid(TaskItemNode)) return nullptr;
    return std::static_pointer_cast<const TaskItemNode>(node);
}

// A point of `widget` in the overlay's coordinates (the overlay is a child of the window).
QPointF inOverlay(QWidget* overlay, QWidget* widget, QPointF point) {
    QWidget* root = overlay->parentWidget();
    const QPointF inRoot = widget == root ? point : widget->mapTo(root, point);
    return overlay->mapFrom(root, inRoot);
}

zyn::UtcDateTime now() { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros()); }

QCoro::Task<> convertAfterConfirmation(QPointer<Editor> editor, std::shared_ptr<const ZynDocumentEditorIntegrations> integrations,
                                       NodePtr node, BlockType type) {
    bool agreed = true;
    if (integrations && integrations->confirmNodeTypeConversion) {
        QCoro::Task<bool> asking = integrations->confirmNodeTypeConversion(node);
        agreed = co_await std::move(asking);
    }
    if (!agreed) co_return;
    EditRequestPtr request = std::make_shared<ConvertNodeRequest>(node->id(), type, std::nullopt, kBlockTypeSelectionMenuOrigin);
    executeIfAlive(editor, EditRequests{request});
}

const QString kDeleteTaskBelowOrigin = QStringLiteral("deleteAtEndOfNodeWithTaskBelow");

// Forward Delete above a task line with notes removes that task line once the page agrees.
QCoro::Task<> deleteTaskBelowAfterConfirmation(std::shared_ptr<const ZynDocumentEditorIntegrations> page, QPointer<Editor> editor,
                                               NodePtr line) {
    bool agreed = true;
    if (page->confirmNodesDeletion) {
        std::vector<NodePtr> lines{line};
        QCoro::Task<bool> asking = page->confirmNodesDeletion(std::move(lines));
        agreed = co_await std::move(asking);
    }
    if (!agreed) co_return;
    EditRequestPtr request = std::make_shared<DeleteTaskRequest>(line->id(), kDeleteTaskBelowOrigin);
    executeIfAlive(editor, EditRequests{request});
}

}  // namespace

BlockTypeSelectionMenu* ZynDocumentEditor::blockTypeMenu() const { return menu_.data(); }
EditorFormatOptionsToolbar* ZynDocumentEditor::formatToolbar() const { return toolbar_.data(); }
DocumentEditorTagsPopover* ZynDocumentEditor::tagsPopover() const { return tagsPopover_.data(); }

ZynDocumentEditor::ZynDocumentEditor(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)), editor_(props_.editor) {
    setObjectName(QStringLiteral("ZynDocumentEditor"));
    if (!props_.editor) throw kit::StateError(QStringLiteral("ZynDocumentEditor needs an editor"));
    if (!props_.integrations) props_.integrations = std::make_shared<ZynDocumentEditorIntegrations>();
    menuController_ = std::make_unique<BlockTypeSelectionMenuController>(props_.blockTypeMenuItemsBuilder);

    DocumentEmbedWatcher::Arguments watching;
    watching.document = props_.document;
    watching.watchTasksByIds = props_.integrations->watchTasksByIds;
    const auto integrations = props_.integrations;
    watching.onTaskItemCreated = [integrations](TaskItemNodePtr line) {
        if (integrations->onTaskCreated) integrations->onTaskCreated(std::move(line));
    };
    QPointer<Editor> editor = editor_;
    watching.execute = [editor](const EditRequests& requests) { executeIfAlive(editor, requests); };
    watching.taskItemNodeUpdateHandler = props_.taskItemNodeUpdateHandler;
    embedWatcher_ = std::make_unique<DocumentEmbedWatcher>(std::move(watching));
    embedWatcher_->startWatching();

    DocumentEditorView::Props view;
    view.editor = props_.editor;
    view.stylesheet = Stylesheet::defaults(props_.dark);
    view.stylesheet.documentPadding = props_.documentPadding;
    AppNodeViewOptions lines;
    lines.dark = props_.dark;
    lines.integrations = props_.integrations;
    lines.localFolders = props_.localFolders;
    lines.openTask = props_.openTask;
    const auto refresh = lines.refresh;
    view.componentBuilders = appNodeComponentBuilders(lines);
    for (auto& builder : defaultComponentBuilders()) view.componentBuilders.push_back(std::move(builder));
    view.keyboardActions = keyboardActions();
    view.clipboard = std::make_shared<SystemClipboard>();
    view.plugins.push_back(std::make_shared<InlineMarkdownPlugin>());
    const auto urls = props_.urlHandler;
    view.tapDelegateFactories.push_back(LinkTapDelegate::factory([urls](const QUrl& url) {
        // Only web and mail addresses go to the system; a script or file link opens nothing.
        const QString text = url.toString();
        if (urls && UrlHandler::mayOpen(text)) urls->openUrl(text, UrlHandlerLaunchMode::externalApplication);
    }));
    const auto openTask = props_.openTask;
    view.tapDelegateFactories.push_back([openTask](EditorViewContext& context) { return taskLineTapDelegate(context, openTask); });
    view.textInputDecorator = [editor](TextInputClient& client) -> std::unique_ptr<TextInputClient> {
        return std::make_unique<TaskLineNewlineDecorator>(client, *editor);
    };
    if (props_.tagsPlugin) {
        QPointer<ZynDocumentEditor> self(this);
        DocumentEditorTagsPlugin* plugin = props_.tagsPlugin;
        view.layers.push_back(std::make_shared<AttributionBoundsLayer>(
            [](const Attribution& attribution) { return dynamic_cast<const TagComposingAttribution*>(&attribution) != nullptr; },
            [self, plugin, editor](QWidget* parent, const Attribution&) -> QWidget* {
                auto* anchor = new QWidget(parent);
                anchor->setObjectName(QStringLiteral("tagAnchor"));
                anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
                // The popup opens below its anchor: it is made once the layer has placed the anchor.
                QPointer<QWidget> placed(anchor);
                QTimer::singleShot(0, anchor, [self, plugin, editor, placed] {
                    if (!placed || !editor) return;
                    auto* popover = new DocumentEditorTagsPopover({editor.data(), plugin, placed.data()}, placed.data());
                    if (self) self->tagsPopover_ = popover;
                });
                return anchor;
            }));
    }
    view_ = new DocumentEditorView(std::move(view), this);
    view_->setObjectName(QStringLiteral("ZynDocumentEditorView"));
    view_->installEventFilter(this);
    QPointer<DocumentEditorView> shown(view_);
    *refresh = [shown](const QStringList& nodeIds) {
        if (shown) shown->refreshNodes(nodeIds);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    setFocusProxy(view_);

    selectionListening_ = props_.composer->addSelectionListener([this](const auto&) { onSelectionChanged(); });
    documentListening_ = props_.document->addListener([this](const auto&) { placeFloatingParts(); });
}

ZynDocumentEditor::~ZynDocumentEditor() {
    selectionListening_ = {};
    documentListening_ = {};
    if (embedWatcher_) embedWatcher_->stopWatching();
    menuController_->dispose();
    delete menu_.data();
    delete toolbar_.data();
}

std::vector<KeyboardAction> ZynDocumentEditor::keyboardActions() {
    std::vector<KeyboardAction> actions = props_.leadingKeyboardActions;
    QPointer<ZynDocumentEditor> self(this);
    // An open tags popover moves, submits and cancels with the arrows, Enter and Escape.
    actions.push_back([self](EditorViewContext&, const KeyEvent& key) {
        if (!self || !self->tagsPopover_ || !key.isDownOrRepeat() || !self->tagsPopover_->isShown()) return ExecutionInstruction::continueExecution;
        if (key.modifiers != Qt::NoModifier && key.modifiers != Qt::KeypadModifier) return ExecutionInstruction::continueExecution;
        return self->tagsPopover_->handleKey(key.key) ? ExecutionInstruction::haltExecution : ExecutionInstruction::continueExecution;
    });
    // Escape closes the block-type menu also while it opens (before it has taken the focus).
    actions.push_back([self](EditorViewContext&, const KeyEvent& key) {
        if (!self || !key.isDownOrRepeat() || key.key != Qt::Key_Escape || !self->menuController_->isVisible())
            return ExecutionInstruction::continueExecution;
        self->hideBlockTypeMenu();
        return ExecutionInstruction::haltExecution;
    });
    actions.push_back(cmdBToToggleBold);
    actions.push_back(cmdIToToggleItalics);
    actions.push_back(cmdShiftXToToggleStrikethrough);
    for (auto& action : editorViewKeyboardActions(shortcutsDelegate())) actions.push_back(std::move(action));
    const auto integrations = props_.integrations;
    QPointer<Editor> editor = editor_;
    actions.push_back([integrations, editor](EditorViewContext& context, const KeyEvent& key) {
        return deleteAtEndOfNodeWithTaskBelow(context, key, [integrations, editor](NodePtr, NodePtr taskBelow) {
            kit::startDetached(deleteTaskBelowAfterConfirmation(integrations, editor, std::move(taskBelow)));
        });
    });
    for (const auto& action : props_.trailingKeyboardActions) actions.push_back(action);
    for (auto& action : DefaultKeyboardActions::defaults()) actions.push_back(std::move(action));
    return actions;
}

EditorViewShortcutsDelegate ZynDocumentEditor::shortcutsDelegate() {
    QPointer<ZynDocumentEditor> self(this);
    EditorViewShortcutsDelegate delegate;
    delegate.perform = [self](const EditorViewShortcutUse& use) { return self && self->perform(use); };
    const auto integrations = props_.integrations;
    delegate.trackShortcutUsed = [integrations](const QString& action) {
        if (integrations->trackAnalyticsEvent)
            integrations->trackAnalyticsEvent(AnalyticsEvent{QStringLiteral("Shortcut Used"), kit::Json{{"action", action.toStdString()}}});
    };
    const auto errors = props_.errorReporting;
    delegate.addBreadcrumb = [errors](const QString& message, const QMap<QString, QString>& data) {
        if (!errors) return;
        kit::Json json = kit::Json::object();
        for (auto it = data.begin(); it != data.end(); ++it) json[it.key().toStdString()] = it.value().toStdString();
        errors->leaveBreadcrumb(message, kZynDocumentEditorCategory, json);
    };
    const auto document = props_.document;
    delegate.taskOfNode = [document](const QString& nodeId) -> std::optional<std::pair<QString, bool>> {
        const auto line = taskLineOf(*document, nodeId);
        if (!line) return std::nullopt;
        return std::make_pair(line->taskId(), line->isCompleted());
    };
    delegate.isParagraphOrListItem = [document](const QString& nodeId) {
        const auto node = document->nodeById(nodeId);
        return node && (typeid(*node) == typeid(ParagraphNode) || typeid(*node) == typeid(ListItemNode));
    };
    delegate.documentId = props_.documentId.id();
    delegate.inTaskNotes = props_.documentId.isTask();
    return delegate;
}

bool ZynDocumentEditor::perform(const EditorViewShortcutUse& use) {
    if (!editor_) return false;
    const auto run = [this](EditRequestPtr request) {
        editor_->execute(EditRequests{std::move(request)});
        return true;
    };
    switch (use.shortcut) {
    case EditorViewShortcut::openTalkDialog: return false;
    case EditorViewShortcut::openTaskDetail:
        if (!use.taskId || !props_.openTask) return false;
        props_.openTask(*use.taskId);
        return true;
    case EditorViewShortcut::toggleTaskCompletion:
        return run(std::make_shared<ChangeTaskCompletedAtRequest>(use.nodeId, use.completes ? std::optional(now()) : std::nullopt));
    case EditorViewShortcut::setTaskDueToday:
        return run(std::make_shared<ChangeTaskDueDateRequest>(use.nodeId, DueDate{TaskDue::date(zyn::LocalDate::today()), std::nullopt}));
    case EditorViewShortcut::clearTaskDueDate: return run(std::make_shared<ChangeTaskDueDateRequest>(use.nodeId, std::nullopt));
    case EditorViewShortcut::clearTaskAssignee: return run(std::make_shared<ChangeTaskAssigneeRequest>(use.nodeId, std::nullopt));
    case EditorViewShortcut::clearTaskLabels: return run(std::make_shared<ClearLabelsFromTaskRequest>(use.nodeId));
    case EditorViewShortcut::removeTask: return run(std::make_shared<RemoveTaskItemNodeRequest>(use.nodeId));
    // The due-date, assignee and label popovers and the list picker belong to the task line's
    // own component; without them the key goes on.
    case EditorViewShortcut::setTaskDueDate:
    case EditorViewShortcut::setTaskAssignee:
    case EditorViewShortcut::setTaskLabels:
    case EditorViewShortcut::moveTaskToList:
    case EditorViewShortcut::addTaskToInbox: return false;
    case EditorViewShortcut::openBlockTypeMenu: openBlockTypeMenu(use.nodeId); return true;
    case EditorViewShortcut::linkifyText: showFormatToolbar(true); return true;
    }
    return false;
}

QWidget* ZynDocumentEditor::overlay() const {
    if (!window() || window() == this) return nullptr;
    return &kit::WindowContext::of(this).overlay();
}

std::optional<QRectF> ZynDocumentEditor::nodeRectInOverlay(const QString& nodeId) const {
    auto* host = overlay();
    const auto rect = view_->documentLayout().componentRect(nodeId);
    if (!host || !rect) return std::nullopt;
    const QRectF inView = view_->documentToViewport(*rect);
    return QRectF(inOverlay(host, view_, inView.topLeft()), inView.size());
}

std::optional<QRectF> ZynDocumentEditor::handleRectInOverlay(const QString& nodeId) const {
    const auto line = nodeRectInOverlay(nodeId);
    if (!line) return std::nullopt;
    // The line's handle stands in the gutter left of its text, as tall as one line of text.
    return QRectF(line->left() - kHandleGutter, line->top(), kHandleSize, std::min<qreal>(line->height(), kHandleSize + 8));
}

std::optional<QRectF> ZynDocumentEditor::selectionRectInOverlay() const {
    auto* host = overlay();
    const auto selection = props_.composer->selection();
    if (!host || !selection) return std::nullopt;
    const auto rect = view_->documentLayout().rectForSelection(selection->base, selection->extent);
    if (!rect) return std::nullopt;
    const QRectF inView = view_->documentToViewport(*rect);
    return QRectF(inOverlay(host, view_, inView.topLeft()), inView.size());
}

void ZynDocumentEditor::openBlockTypeMenu(const QString& nodeId) {
    auto* host = overlay();
    const auto node = props_.document->nodeById(nodeId);
    if (!host || !node) return;
    if (!menu_) {
        BlockTypeSelectionMenu::Props menu;
        menu.controller = menuController_.get();
        QPointer<ZynDocumentEditor> self(this);
        menu.onItemSelected = [self](BlockType type) {
            if (!self || !self->menuNodeId_) return;
            const auto picked = self->props_.document->nodeById(*self->menuNodeId_);
            self->hideBlockTypeMenu();
            // Talk from a line is not offered yet.
            if (!picked || type == BlockType::talk || blockTypeFromDocumentNode(*picked) == type) return;
            kit::startDetached(convertAfterConfirmation(self->editor_, self->props_.integrations, picked, type));
        };
        menu.onHide = [self] {
            if (self && self->view_) self->view_->setFocus();
        };
        menu_ = new BlockTypeSelectionMenu(std::move(menu), host);
        static_cast<kit::OverlayHost*>(host)->insertEntry(menu_);
    }
    menuNodeId_ = nodeId;
    menu_->setAnchorRect(handleRectInOverlay(nodeId));
    menuController_->showMenu(blockTypeFromDocumentNode(*node), view_);
    static_cast<kit::OverlayHost*>(host)->entriesChanged();
}

void ZynDocumentEditor::hideBlockTypeMenu() {
    if (menuController_->isVisible()) menuController_->hideMenu();
    menuNodeId_.reset();
    // A focused item of the closing menu hands the keys back to the editor.
    if (menu_ && menu_->isAncestorOf(QApplication::focusWidget())) view_->setFocus();
}

void ZynDocumentEditor::showFormatToolbar(bool editLink) {
    auto* host = overlay();
    if (!host) return;
    if (!toolbar_) {
        EditorFormatOptionsToolbar::Props toolbar;
        toolbar.editor = editor_;
        toolbar.urlHandler = props_.urlHandler;
        QPointer<ZynDocumentEditor> self(this);
        toolbar.onClose = [self] {
            if (!self) return;
            if (self->toolbar_) self->toolbar_->setLinkEditingMode(false);
            if (self->view_) self->view_->setFocus();
            self->placeFloatingParts();
        };
        toolbar.showSnackbar = props_.showSnackbar;
        toolbar_ = new EditorFormatOptionsToolbar(std::move(toolbar), host);
        static_cast<kit::OverlayHost*>(host)->insertEntry(toolbar_);
    }
    if (editLink) toolbar_->setLinkEditingMode(true);
    placeFloatingParts();
}

void ZynDocumentEditor::createNewItem(const std::optional<QString>& previousNodeId, const std::optional<QString>& nextNodeId) {
    if (!editor_) return;
    const QString id = Editor::newNodeId();
    editor_->execute(EditRequests{std::make_shared<AddNewItemRequest>(id, previousNodeId, nextNodeId),
                                  std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(textPosition(id, 0, TextAffinity::downstream)),
                                                                           SelectionChangeType::placeCaret, SelectionReason::userInteraction)});
    view_->setFocus();
}

void ZynDocumentEditor::onSelectionChanged() {
    const auto selection = props_.composer->selection();
    // A caret placed elsewhere ends link editing (the URL field goes with it).
    if (toolbar_ && toolbar_->isEditingLink() && (!selection || selection->isCollapsed())) toolbar_->setLinkEditingMode(false);
    // An expanded selection brings the toolbar; a caret leaves it only while a link is edited.
    if (selection && !selection->isCollapsed() && !toolbar_) showFormatToolbar(false);
    placeFloatingParts();
}

void ZynDocumentEditor::placeFloatingParts() {
    if (toolbar_) {
        const auto selection = props_.composer->selection();
        const bool wanted = selection && (!selection->isCollapsed() || toolbar_->isEditingLink());
        if (wanted) view_->layoutNow();
        toolbar_->setSelectionRect(wanted ? selectionRectInOverlay() : std::nullopt);
        std::optional<QRectF> bounds;
        if (auto* host = overlay()) {
            QWidget* card = parentWidget();
            while (card && !qobject_cast<zyn::PageCard*>(card)) card = card->parentWidget();
            QWidget* area = card ? card : window();
            bounds = QRectF(inOverlay(host, area, QPointF(0, 0)), area->size());
        }
        toolbar_->setDisplayBounds(bounds);
    }
    if (menu_ && menuNodeId_) menu_->setAnchorRect(handleRectInOverlay(*menuNodeId_));
    // Entries shown while the overlay was hidden tell it themselves.
    if (auto* host = overlay()) static_cast<kit::OverlayHost*>(host)->entriesChanged();
}

bool ZynDocumentEditor::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere in the editor closes the block-type menu.
    if (watched == view_ && event->type() == QEvent::MouseButtonPress) hideBlockTypeMenu();
    if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeFloatingParts();
    return QWidget::eventFilter(watched, event);
}

ZynDocumentEditorScope ZynDocumentEditorScope::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* editor = qobject_cast<ZynDocumentEditor*>(const_cast<QWidget*>(w)))
            return {editor->props().editor, editor->props().integrations, editor};
    }
    throw kit::StateError(QStringLiteral("ZynDocumentEditorScope.of() was called with a context that does not contain a ZynDocumentEditorScope."));
}

}  // namespace quillane
