/*
 * Builds a window around a rich-text editor and joins it to a body kept elsewhere. The constructor
 * sets up one document, then the editor that changes it, then the realtime controller, and last
 * has build() make the view. What the user types goes through the editor to the controller, whose
 * callbacks hand it on as a delta or as the whole body; bodies from outside come in through
 * show(). A change of theme remakes the view and the colours, while document, editor and
 * controller stay, so the text is kept.
 */
#include "ui/quillane/ui/app/body_window.h"

#include "kit/editor/input/default_keyboard_actions.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_reactions.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"
#include "ui/quillane/ui/document/editor/blockquote/zyn_blockquote_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"
#include "ui/quillane/ui/document/editor/commands/remote_update_commands.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/divider/divider_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/quillane/ui/document/editor/list_item/list_item_conversion_reactions.h"
#include "ui/quillane/ui/document/editor/reactions/zyn_header_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/task_item/task_reactions.h"
#include "ui/quillane/ui/document/editor/task_item/task_shortcuts.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillane {

namespace {

using namespace kit::editor;

QColor background(bool dark) { return dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF); }
QColor secondaryText(bool dark) { return dark ? QColor(0x98, 0x98, 0x9F) : QColor(0x6C, 0x6C, 0x70); }
QColor primaryText(bool dark) { return dark ? QColor(0xF2, 0xF2, 0xF7) : QColor(0x1C, 0x1C, 0x1E); }

}  // namespace

BodyEditorWindow::BodyEditorWindow(QString title, QString heading, std::function<void(kit::Delta)> edited, bool dark, Setup setup)
    : edited_(std::move(edited)), setup_(std::move(setup)), document_(std::make_shared<MutableDocument>(std::vector<NodePtr>{})),
      composer_(std::make_shared<DocumentComposer>()) {
    // Both defaults must be in place before the handlers and reactions below are made: they read
    // fields of the page directly, without a null check.
    if (!setup_.page) setup_.page = std::make_shared<ZynDocumentEditorIntegrations>();
    if (!setup_.taskUpdateHandler) setup_.taskUpdateHandler = std::make_shared<IgnoredTaskItemNodeUpdates>();
    // The closures below hold this copy of the pointer, so they keep the page alive by themselves
    // and do not reach it through the window.
    const auto page = setup_.page;
    const ConfirmNodeConversion confirm = [page](NodePtr node) { return confirmedNodeConversion(page->confirmNodeTypeConversion, std::move(node)); };

    std::vector<EditRequestHandler> handlers = remoteUpdateRequestHandlers(setup_.errorReporting);
    for (auto& handler : taskRequestHandlers({setup_.taskUpdateHandler, page->onTaskCreated, page->currentUserId})) handlers.push_back(handler);
    for (auto& handler : attachmentRequestHandlers(page)) handlers.push_back(handler);
    handlers.push_back(removeSublistRequestHandler());
    ConvertNodeIntegrations conversion;
    // A page without mayAddSublist allows every sublist; otherwise its answer decides, asked here
    // with no value for its argument.
    conversion.validateAddingSublist = [page] { return !page->mayAddSublist || page->mayAddSublist(std::nullopt); };
    conversion.getCurrentUserId = page->currentUserId;
    handlers.push_back(convertNodeRequestHandler(conversion));
    for (auto& handler : defaultRequestHandlers()) handlers.push_back(handler);

    std::vector<EditReactionPtr> reactions = defaultEditorReactions();
    // Goes in second place, right after the first default reaction, so defaultEditorReactions()
    // must return at least one.
    reactions.insert(reactions.begin() + 1, std::make_shared<MaybeExtendSelectionOverMultipleTasksReaction>());
    // These follow the defaults in the order listed. Header, unordered list and blockquote
    // conversions ask the page through `confirm`; the ordered list, task and divider ones are made
    // without it.
    for (EditReactionPtr reaction : std::vector<EditReactionPtr>{
             std::make_shared<UploadAttachmentReaction>(page), std::make_shared<MaybeDeleteAttachmentsReaction>(page->deleteAttachment),
             std::make_shared<TaskEditReaction>(page), std::make_shared<MaybeDeleteEmptyTasksOutsideSelectionReaction>(page),
             std::make_shared<CreateSublistReaction>(page->createSublist), std::make_shared<MaybeDeleteSublistsReaction>(page->deleteSublist),
             std::make_shared<ZynHeaderConversionReaction>(confirm), std::make_shared<ZynUnorderedListItemConversionReaction>(confirm),
             std::make_shared<ZynOrderedListItemConversionReaction>(), std::make_shared<TaskConversionReaction>(),
             std::make_shared<ZynBlockquoteConversionReaction>(confirm),
             std::make_shared<DividerConversionReaction>(setup_.taskUpdateHandler)})
        reactions.push_back(std::move(reaction));
    editor_ = std::make_unique<Editor>(EditContext(document_, composer_), std::move(handlers), std::move(reactions));

    RealtimeEditorController::Arguments arguments;
    arguments.difflessDeltas = setup_.difflessDeltas;
    arguments.document = document_;
    // A plain pointer: editor_ is declared before controller_, so it is destroyed after it and
    // outlives this use.
    arguments.editor = editor_.get();
    arguments.documentId = setup_.documentId;
    // Reads view_ at the time of the call, since build() replaces the view. While there is none,
    // the answer is false.
    arguments.editorHasFocus = [this] { return view_ && view_->hasFocus(); };
    // An empty body shows one empty line to type into.
    arguments.createFallbackDocument = [] { return std::vector<NodePtr>{std::make_shared<ParagraphNode>(Editor::newNodeId(), AttributedText())}; };
    // With `changed` set, an edit goes on as its delta and edited_ is not called here. Without it
    // the delta is dropped and the document is converted whole: after "b" is typed behind "a",
    // edited_ gets the body holding "ab".
    arguments.onLocalChange = [this](kit::Delta change) {
        if (setup_.changed)
            setup_.changed(std::move(change));
        else if (edited_)
            edited_(body());
    };
    // A whole replacement has no delta to hand on, so it goes to edited_ even when `changed` is
    // set.
    arguments.onLocalReplace = [this](kit::Delta whole) {
        if (edited_) edited_(std::move(whole));
    };
    arguments.onUndo = setup_.undo;
    arguments.onRedo = setup_.redo;
    arguments.errorReporting = setup_.errorReporting;
    controller_ = std::make_unique<RealtimeEditorController>(std::move(arguments));
    // The guard comes from the controller, which itself needs the editor, so it can only be added
    // now; prepending puts it ahead of the handlers given above.
    editor_->prependRequestHandlers({controller_->editGuard()});

    setWindowTitle(title);
    resize(560, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);
    heading_ = new QLabel(heading, this);
    QFont headingFont = heading_->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    heading_->setFont(headingFont);
    present_ = new QLabel(this);
    column->addWidget(heading_);
    column->addWidget(present_);
    build(dark);
}

// The view goes first among the owned parts. Left to QWidget's destructor, it would be deleted
// after the members, when the editor it points to is already gone.
BodyEditorWindow::~BodyEditorWindow() {
    controller_->dispose();
    delete view_;
    view_ = nullptr;
}

void BodyEditorWindow::build(bool dark) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background(dark));
    palette.setColor(QPalette::WindowText, primaryText(dark));
    setPalette(palette);
    setAutoFillBackground(true);
    QPalette faint = palette;
    faint.setColor(QPalette::WindowText, secondaryText(dark));
    present_->setPalette(faint);

    // Deleting the old view also takes it out of the layout. view_ is cleared so that the focus
    // callback finds no dangling pointer while the new view is being made.
    delete view_;
    view_ = nullptr;
    AppNodeViewOptions options;
    options.dark = dark;
    options.integrations = setup_.page;
    DocumentEditorView::Props props;
    props.editor = editor_.get();
    props.stylesheet = Stylesheet::defaults(dark);
    props.stylesheet.documentPadding = QMarginsF(0, 8, 0, 8);
    props.componentBuilders = appNodeComponentBuilders(options);
    for (auto& builder : defaultComponentBuilders(QStringLiteral("Start typing…"))) props.componentBuilders.push_back(builder);
    // The controller's keys come first, then the Enter action for tasks, then the defaults; keep
    // the special ones ahead of the general ones.
    std::vector<KeyboardAction> keys = controller_->keyboardActions();
    keys.push_back(enterToInsertNewTask);
    for (auto& action : DefaultKeyboardActions::defaults()) keys.push_back(action);
    props.keyboardActions = std::move(keys);
    // The refresh callback needs the view, and the view needs the builders already made from
    // `options`, so it is filled in afterwards through the pointer. QPointer turns a call that
    // comes after the view's deletion into nothing.
    view_ = new DocumentEditorView(std::move(props), this);
    *options.refresh = [view = QPointer<DocumentEditorView>(view_)](const QStringList& ids) {
        if (view) view->refreshNodes(ids);
    };
    // Relies on the column the constructor made, so build() cannot run before it. The stretch of 1
    // gives the view the height the two labels leave.
    static_cast<QVBoxLayout*>(layout())->addWidget(view_, 1);
    // A child made after the window is shown stays hidden until shown itself.
    view_->show();
    // Places the new view at once instead of at the next turn of the event loop, so its geometry
    // can be read straight away.
    layout()->activate();
    // Keys typed into the window go to the body.
    setFocusProxy(view_);
    view_->setFocus();
}

void BodyEditorWindow::setDark(bool dark) { build(dark); }

void BodyEditorWindow::setPresent(const QStringList& userIds) {
    present_->setText(userIds.isEmpty() ? QStringLiteral("Nobody else here") : QStringLiteral("Here: ") + userIds.join(QStringLiteral(", ")));
}

// Hides QWidget::show(), so opening the window through this type takes setVisible(true) or a call
// by the base class name. A `change` must lead from the body now in the editor to `body`.
void BodyEditorWindow::show(const kit::Delta& body, const std::optional<kit::Delta>& change) {
    if (change)
        controller_->changeContents(body, *change);
    else
        controller_->replaceContents(body);
}

kit::Delta BodyEditorWindow::body() const { return EditorDocumentToDeltaConverter::editorDocumentToDelta(*document_); }

QWidget* BodyEditorWindow::editorView() const { return view_; }

// Lays out first, so that edits just made count. The rectangle then goes from document to viewport
// to window coordinates: with the view at (24, 90), a line at (0, 8) in it is reported at (24,
// 98). Fractions are rounded to whole pixels.
std::optional<QRect> BodyEditorWindow::lineRect(const QString& nodeId) const {
    view_->layoutNow();
    const auto rect = view_->documentLayout().componentRect(nodeId);
    if (!rect) return std::nullopt;
    const QRectF inView = view_->documentToViewport(*rect);
    return QRect(view_->mapTo(this, inView.topLeft().toPoint()), inView.size().toSize());
}

bool BodyEditorWindow::acceptsEdits() const { return controller_->acceptsEdits(); }

// Pending layout is finished before the picture is taken, and the caret is hidden just for the
// grab and shown again afterwards.
QImage BodyEditorWindow::grabWithoutCaret() {
    layout()->activate();
    view_->layoutNow();
    view_->setCaretHidden(true);
    QImage image = grab().toImage();
    view_->setCaretHidden(false);
    return image;
}

}  // namespace quillane
