/*
 * Wraps the toolkit's document view in a widget and joins it to the page around it. The
 * constructor turns Props into component builders, layers, tap delegates and key handlers, creates
 * the view, then listens to the document, the selection, the focus and the Make sessions. Keys,
 * menus and drops end as EditRequests on the shared Editor; where the page has a say, a detached
 * coroutine asks it first and edits afterwards. Selection and document changes come back to place
 * the toolbar and block-type menu in the window's overlay and to choose the action bar on a later
 * turn of the event loop. One event filter takes the view's focus, drag and resize events and,
 * while the pointer is inside, the application's mouse moves. The destructor undoes these ties
 * before the members go.
 */
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"

#include "ui/quillane/ui/document/editor/content/new_item_divider.h"
#include "ui/quillane/ui/document/editor/content/editor_drops.h"
#include "ui/quillane/ui/document/editor/content/editor_action_bars.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/common/context_menu/menu_style.h"
#include "ui/quillane/ui/document/editor/content/row_decorations.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/input/default_keyboard_actions.h"
#include "kit/editor/input/document_layout.h"
#include "kit/editor/model/delete_requests.h"
#include "ui/quillane/ui/due_date/due_date_editor_plugin.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/due_date/view/due_date_editor_view_plugin.h"
#include "kit/editor/model/text_requests.h"
#include "kit/editor/input/text_input_client.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/attribution_bounds_layer.h"
#include "kit/editor/view/clipboard.h"
#include "kit/editor/view/component_builder.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/editor/view/editor_plugin.h"
#include "kit/editor/view/editor_popover.h"
#include "kit/editor/view/link_tap_delegate.h"
#include "kit/editor/view/stylesheet.h"
#include "kit/widgets/drag_picture_shape.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"
#include "ui/quillane/ui/document/editor/block_type_selection/view/block_type_selection_menu.h"
#include "ui/quillane/ui/document/editor/conversion/add_new_item_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/embeds/document_embed_watcher.h"
#include "ui/quillane/ui/document/editor/formatting/format_options.h"
#include "ui/quillane/ui/document/editor/formatting/view/editor_format_options_toolbar.h"
#include "ui/quillane/ui/document/editor/paragraph_with_hint/text_format_keys.h"
#include "ui/quillane/ui/document/editor/serialization/document_serializer.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"
#include "ui/quillane/ui/document/editor/tags/tag_composing_attribution.h"
#include "ui/quillane/ui/document/editor/tags/view/document_editor_tags_popover.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"
#include "ui/quillane/ui/document/editor/task_item/task_shortcuts.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "ui/quillane/ui/document/editor/view/line_menus.h"
#include "ui/quillane/ui/document/editor/view/task_line_seen_layer.h"
#include "ui/quillane/ui/document/make/make_context.h"
#include "ui/quillane/ui/document/make/make_prompt.h"
#include "ui/quillane/ui/document/make/view/make_paragraph_component.h"
#include "ui/quillane/design_system/components/images/editor_image_loader.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/zyn_utils/host_platform.h"
#include "ui/quillane/ui/document/editor/content/editor_phone_toolbar.h"
#include "ui/quillane/ui/document/editor/content/editor_touch_menu.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/quillane/design_system/components/images/dominant_color_scope.h"
#include "ui/zyn_utils/local_date.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPainter>
#include <QEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>
#include <set>
#include <typeinfo>
#include <utility>

namespace quillane {

using namespace kit::editor;

namespace {

// The corners of a dragged line's picture where it is drawn as an opaque card.
constexpr double kLinePictureRadius = 6;

// A plain press below the last line (the room the page leaves under a short list) is the caret's
// at the end of the lines rather than on the nearest position, which a divider, a file or a list
// line holds without taking text.
class BelowTheLinesTapDelegate final : public ContentTapDelegate {
public:
    // placeAtEnd is called without a check for an empty function, so it must hold one. Its result
    // tells whether the caret was placed.
    BelowTheLinesTapDelegate(EditorViewContext& context, std::function<bool()> placeAtEnd) : context_(context), placeAtEnd_(std::move(placeAtEnd)) {}
    // Takes a single plain left click and leaves the rest to the delegates after it: double
    // clicks, Shift clicks (which extend a selection) and clicks in an empty document, which has
    // no last line to measure.
    TapHandlingInstruction onTap(const DocumentTapDetails& details) override {
        if (details.button != Qt::LeftButton || details.clickCount != 1 || (details.modifiers & Qt::ShiftModifier) || context_.document.isEmpty())
            return TapHandlingInstruction::continueHandling;
        // componentRect and documentOffset are both in document coordinates, so scrolling does not
        // matter. With a last line ending at y = 240, a press at 240 still belongs to that line
        // and one at 241 goes to placeAtEnd_. A last line without a rectangle leaves the tap
        // alone.
        const auto last = context_.documentLayout().componentRect(context_.document.lastNode()->id());
        if (!last || details.documentOffset.y() <= last->bottom()) return TapHandlingInstruction::continueHandling;
        // Halting keeps later delegates from moving the caret again. When placeAtEnd_ could do
        // nothing, they still get their turn.
        return placeAtEnd_() ? TapHandlingInstruction::halt : TapHandlingInstruction::continueHandling;
    }

private:
    // Held by reference, so the delegate must not outlive the view context it was made for.
    EditorViewContext& context_;
    std::function<bool()> placeAtEnd_;
};

// The "Make:" paragraph with a prompt text that holds the selection's extent, if any.
std::optional<QString> promptNodeAtExtent(Editor& editor, bool withText) {
    // The extent is the end of the selection that moves, where the user is typing, so a selection
    // dragged into a prompt counts as being in it.
    const auto& selection = editor.composer().selection();
    if (!selection) return std::nullopt;
    const auto node = editor.document().nodeById(selection->extent.nodeId);
    // typeid compares the exact class: a class derived from ParagraphNode is not taken for a
    // prompt. Callers rely on this when they cast the node behind the returned id to
    // ParagraphNode.
    if (!node || typeid(*node) != typeid(ParagraphNode)) return std::nullopt;
    const auto prompt = MakePrompt::parse(static_cast<const ParagraphNode&>(*node).text().text());
    // withText picks which of the two kinds is wanted: true finds a prompt to submit, false one
    // that still waits for its text. A prompt of the other kind gives nullopt, like a line that is
    // no prompt.
    if (!prompt || prompt->prompt.has_value() != withText) return std::nullopt;
    return node->id();
}

// Both the page and its callback are optional; without either of them the event is dropped.
void trackIn(const std::shared_ptr<const ZynDocumentEditorIntegrations>& page, AnalyticsEvent event) {
    if (page && page->trackAnalyticsEvent) page->trackAnalyticsEvent(std::move(event));
}

// Enter in a task line makes the next task line (or splits it, or ends an empty one); in a
// "Make:" prompt with text it submits the prompt; any other newline is the toolkit's.
class TaskLineNewlineDecorator final : public TextInputClientDecorator {
public:
    // make may be null on a page without generation; newlines then skip the prompt check and go on
    // to the wrapped client.
    TaskLineNewlineDecorator(TextInputClient& client, Editor& editor, std::shared_ptr<MakeContext> make,
                             std::shared_ptr<const ZynDocumentEditorIntegrations> page)
        : TextInputClientDecorator(client), editor_(&editor), make_(std::move(make)), page_(std::move(page)) {}
    void performAction(TextInputAction action) override {
        // newLineToInsertNewTask does the edit itself and tells whether it did. Returning here
        // keeps the wrapped client from adding a second line break for the same newline.
        if (editor_ && action == TextInputAction::newline && newLineToInsertNewTask(editor_->composer(), editor_->document(), *editor_)) return;
        if (editor_ && action == TextInputAction::newline && make_) {
            if (const auto prompt = promptNodeAtExtent(*editor_, true)) {
                // The prompt stays one line: the newline is used up as the submit and does not
                // reach the wrapped client.
                make_->submitMake(*prompt);
                trackIn(page_, MakeAnalyticsEvent::makeSubmitted(make_->location()));
                return;
            }
        }
        TextInputClientDecorator::performAction(action);
    }

private:
    // Reads null once the editor is destroyed; performAction then passes every action straight on.
    QPointer<Editor> editor_;
    std::shared_ptr<MakeContext> make_;
    std::shared_ptr<const ZynDocumentEditorIntegrations> page_;
};

// Takes the clipboard object by value, so the coroutine's frame keeps it alive. It never suspends:
// the coroutine form is there to fit the clipboard's asynchronous read. No data gives nullopt.
QCoro::Task<std::optional<ClipboardOffer>> readQtClipboard(std::shared_ptr<SystemClipboard> system) {
    const std::unique_ptr<QMimeData> data = system->read();
    if (!data) co_return std::nullopt;
    co_return mimeDataClipboardOffer(*data);
}

// The keypad flag is masked out, so it does not spoil the match, while any further modifier does:
// Ctrl+V passes and Ctrl+Shift+V does not. A held key matches again on each repeat.
bool onlyControl(const KeyEvent& key, int letter) {
    return key.isDownOrRepeat() && key.key == letter && (key.modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Gives null both for an id that is no longer in the document and for a line of another class, so
// callers need one check.
std::shared_ptr<const TaskItemNode> taskLineOf(const kit::editor::Document& document, const QString& nodeId) {
    const auto node = document.nodeById(nodeId);
    if (!node || typeid(*node) != typeid(TaskItemNode)) return nullptr;
    return std::static_pointer_cast<const TaskItemNode>(node);
}

// A point of `widget` in the overlay's coordinates (the overlay is a child of the window).
QPointF inOverlay(QWidget* overlay, QWidget* widget, QPointF point) {
    // QWidget::mapTo wants an ancestor as its target, and the overlay is not an ancestor of the
    // widget. The point therefore climbs to their common root and comes down again into the
    // overlay; a point already in the root skips the climb.
    QWidget* root = overlay->parentWidget();
    const QPointF inRoot = widget == root ? point : widget->mapTo(root, point);
    return overlay->mapFrom(root, inRoot);
}

// Reads the kit's current clock rather than the system's directly, so whatever clock is installed
// there also decides the completion time of a task.
zyn::UtcDateTime now() { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros()); }

// The arguments are taken by value because the coroutine can resume long after its caller
// returned. The node's shared pointer keeps it readable even if the line has left the document
// meanwhile.
QCoro::Task<> convertAfterConfirmation(QPointer<Editor> editor, std::shared_ptr<const ZynDocumentEditorIntegrations> integrations,
                                       NodePtr node, BlockType type) {
    // Without a page callback there is nobody to ask, and the conversion goes ahead.
    bool agreed = true;
    if (integrations && integrations->confirmNodeTypeConversion) {
        QCoro::Task<bool> asking = integrations->confirmNodeTypeConversion(node);
        agreed = co_await std::move(asking);
    }
    if (!agreed) co_return;
    // Built after the answer. The editor may have been closed while the page was asking, so the
    // request goes through the guarded pointer instead of a plain one.
    EditRequestPtr request = std::make_shared<ConvertNodeRequest>(node->id(), type, std::nullopt, kBlockTypeSelectionMenuOrigin);
    executeIfAlive(editor, EditRequests{request});
}

const QString kDeleteTaskBelowOrigin = QStringLiteral("deleteAtEndOfNodeWithTaskBelow");

// Forward Delete above a task line with notes removes that task line once the page agrees.
QCoro::Task<> deleteTaskBelowAfterConfirmation(std::shared_ptr<const ZynDocumentEditorIntegrations> page, QPointer<Editor> editor,
                                               NodePtr line) {
    // page is used without a null check: the constructor replaces missing integrations with an
    // empty object, so just the callbacks inside can be absent.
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

// Given as the origin of the closing conversion to a paragraph; the deletion and the inserted
// character carry no origin.
const QString kDeleteMultipleOrigin = QStringLiteral("backspaceOrDeleteOrCharacterToDeleteMultipleEmbeds");

// Backspace, Delete or a typed character over a selection of several lines: the page is asked
// about the lines (tasks with contents go with them), then the selection goes as one edit, the
// character takes its place, and a task line that keeps the caret after a selection that began in
// a task becomes a paragraph.
QCoro::Task<> deleteLinesAfterConfirmation(std::shared_ptr<const ZynDocumentEditorIntegrations> page, QPointer<Editor> editor,
                                           DocumentSelection selection, bool upstream, QString character) {
    if (!editor) co_return;
    bool agreed = true;
    if (page->confirmNodesDeletion) {
        // The lines are collected before the question, because the page decides from their
        // contents. The edit below works from the selection instead and looks the document up
        // afresh.
        std::vector<NodePtr> lines = editor->document().nodesInside(selection.base, selection.extent);
        QCoro::Task<bool> asking = page->confirmNodesDeletion(std::move(lines));
        agreed = co_await std::move(asking);
    }
    // Checked again after the wait: the editor may have been destroyed while the question was
    // open.
    if (!agreed || !editor) co_return;
    const auto range = editor->document().normalizedRange(selection.base, selection.extent);
    const auto first = range ? editor->document().nodeById(range->start.nodeId) : nullptr;
    if (!first) co_return;
    // Noted before the deletion, which may take this very line out of the document.
    const bool fromTask = typeid(*first) == typeid(TaskItemNode);
    // The selection is set again because the question may have moved or cleared it, and
    // DeleteSelectionRequest deletes whatever is selected. Both requests stand in one edit, so
    // nothing can change the selection between them.
    editor->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(selection, SelectionChangeType::expandSelection, SelectionReason::userInteraction),
                                 std::make_shared<DeleteSelectionRequest>(upstream ? TextAffinity::upstream : TextAffinity::downstream)});
    // An edit notifies listeners, and one of them may close the editor, so the pointer is looked
    // at after each execute.
    if (!editor) co_return;
    // Goes in at the caret the deletion left, hence after it. For Backspace and Delete the
    // character is empty and this step is skipped.
    if (!character.isEmpty()) editor->execute(EditRequests{std::make_shared<InsertPlainTextAtCaretRequest>(character)});
    const auto caret = editor ? editor->composer().selection() : std::nullopt;
    const auto kept = caret ? editor->document().nodeById(caret->extent.nodeId) : nullptr;
    // All parts are needed: a selection that began in a paragraph leaves a task line that holds
    // the caret as it is, and a caret that ended up in another kind of line needs no conversion.
    if (fromTask && kept && typeid(*kept) == typeid(TaskItemNode))
        editor->execute(EditRequests{std::make_shared<ConvertNodeRequest>(kept->id(), BlockType::paragraph, std::nullopt, kDeleteMultipleOrigin)});
}

// How long after the editor is made the date patterns compile, unless the lines take the keyboard
// first.
constexpr int kDueDatePatternsAfterMs = 1000;

// Images through the image cache of the window the editor stands in (found when asked: the
// editor is made before it stands in a window); without one, no image, so the placeholder shows.
class WindowImageCacheLoader final : public EditorImageLoader {
public:
    // Guarded, since the loader is shared with the line components and may be asked after the
    // editor has gone; it then answers as if there were no cache.
    explicit WindowImageCacheLoader(QWidget* editor) : editor_(editor) {}
    void load(const QString& url, std::function<void(QImage)> done) override {
        std::shared_ptr<zyn::ImageCacheService> cache = editor_ ? imageCacheAt(editor_) : nullptr;
        // done is called at once with a null image, so the caller is not left waiting for an
        // answer.
        if (!cache) {
            if (done) done(QImage());
            return;
        }
        // A loader is made for this one request; what lasts between requests is the cache behind
        // it.
        CachedEditorImageLoader(std::move(cache)).load(url, std::move(done));
    }
    // Answers true even while no window cache can be found; heldImage then gives a null image.
    bool keepsImages() const override { return true; }
    QImage heldImage(const QString& url) override {
        std::shared_ptr<zyn::ImageCacheService> cache = editor_ ? imageCacheAt(editor_) : nullptr;
        return cache ? CachedEditorImageLoader(std::move(cache)).heldImage(url) : QImage();
    }

private:
    QPointer<QWidget> editor_;
};

}  // namespace

// This and the two getters below return null until the widget is first needed, and again once it
// is destroyed.
BlockTypeSelectionMenu* ZynDocumentEditor::blockTypeMenu() const { return menu_.data(); }
EditorFormatOptionsToolbar* ZynDocumentEditor::formatToolbar() const { return toolbar_.data(); }
DocumentEditorTagsPopover* ZynDocumentEditor::tagsPopover() const { return tagsPopover_.data(); }

// editor_ is read from props_ after the argument was moved into it. Members are initialised in the
// order the class declares them, not in the order of this list, so props_ must stay declared
// before editor_.
ZynDocumentEditor::ZynDocumentEditor(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)), editor_(props_.editor) {
    setObjectName(QStringLiteral("ZynDocumentEditor"));
    if (!props_.editor) throw kit::StateError(QStringLiteral("ZynDocumentEditor needs an editor"));
    // Callers may leave the integrations out; an empty object in their place lets the code below
    // test single callbacks without testing the pointer each time.
    if (!props_.integrations) props_.integrations = std::make_shared<ZynDocumentEditorIntegrations>();
    menuController_ = std::make_unique<BlockTypeSelectionMenuController>(props_.blockTypeMenuItemsBuilder);
    clipboard_ = props_.clipboard;
    // Both directions are replaced if either is missing, so that copying and pasting do not work
    // on two different clipboards.
    if (!clipboard_.write || !clipboard_.read) {
        // Shared by the two functions below, which keep it alive for as long as either of them
        // exists.
        auto system = std::make_shared<SystemClipboard>();
        clipboard_.write = [system](zyn::CopiedData copied) { system->write(copiedMimeData(copied)); };
        clipboard_.read = [system] { return readQtClipboard(system); };
    }

    DocumentEmbedWatcher::Arguments watching;
    watching.document = props_.document;
    watching.watchTasksByIds = props_.integrations->watchTasksByIds;
    const auto integrations = props_.integrations;
    // Holds the integrations rather than this, so the callback does not depend on the widget's
    // lifetime.
    watching.onTaskItemCreated = [integrations](TaskItemNodePtr line) {
        if (integrations->onTaskCreated) integrations->onTaskCreated(std::move(line));
    };
    QPointer<Editor> editor = editor_;
    // The watcher's edits run on the same Editor as the user's, through a guarded pointer because
    // its updates can arrive late.
    watching.execute = [editor](const EditRequests& requests) { executeIfAlive(editor, requests); };
    watching.taskItemNodeUpdateHandler = props_.taskItemNodeUpdateHandler;
    embedWatcher_ = std::make_unique<DocumentEmbedWatcher>(std::move(watching));
    embedWatcher_->startWatching();

    DocumentEditorView::Props view;
    view.editor = props_.editor;
    view.stylesheet = Stylesheet::defaults(props_.dark);
    view.stylesheet.documentPadding = props_.documentPadding;
    view.plainBackground = props_.plainBackground;
    // A press on a link of an editor without the keyboard opens it.
    view.interactionModeWhileUnfocused = true;
    AppNodeViewOptions lines;
    lines.dark = props_.dark;
    lines.integrations = props_.integrations;
    lines.localFolders = props_.localFolders;
    lines.openTask = props_.openTask;
    lines.coachmarkActive = props_.coachmarkActive;
    lines.inTaskNotes = props_.documentId.isTask();
    lines.taskLinePopovers = props_.taskLinePopovers;
    lines.closeTaskDetails = props_.closeTaskDetails;
    // A task line's source and favicon open only web and mail addresses (they come from a server
    // and from what anyone typed); the favicon's image comes from the window's image cache.
    const auto urls = props_.urlHandler;
    lines.openExternalSource = [urls](QString url) {
        if (urls && UrlHandler::mayOpen(url)) urls->openUrl(url, UrlHandlerLaunchMode::externalApplication);
    };
    lines.linkPatterns = props_.linkPatterns ? props_.linkPatterns : std::make_shared<const AutoStyleTextPatterns>();
    lines.faviconImages = std::make_shared<WindowImageCacheLoader>(this);
    lines.pictureImages = lines.faviconImages;
    lines.playCompletionSound = props_.playCompletionSound;
    // The reporting service takes an exception pointer, so the plain message is wrapped in an
    // exception for it.
    lines.reportInvalid = [errors = props_.errorReporting](QString message) {
        if (errors) errors->report(std::make_exception_ptr(kit::Exception(std::move(message))));
    };
    // A shared slot that the line builders also hold. The view it refreshes does not exist yet, so
    // the function is put into it further down, once the view is made.
    const auto refresh = lines.refresh;
    view.componentBuilders = appNodeComponentBuilders(lines);
    // The toolkit's builders follow the app's own in the list; a new app builder belongs in front
    // of them, in appNodeComponentBuilders.
    for (auto& builder : defaultComponentBuilders()) view.componentBuilders.push_back(std::move(builder));
    // A "Make:" line and a running generation's preview come before every paragraph; the preview
    // draws its lines with the builders after it.
    if (props_.makeContext)
        view.componentBuilders.insert(view.componentBuilders.begin(), makeAwareParagraphComponentBuilder(props_.makeContext, props_.composer,
                                                                                                          view.componentBuilders, view.stylesheet));
    // Runs before view_ is set. Nothing in keyboardActions may touch the view while building the
    // list; the handlers reach it later, when a key arrives. The same holds for attachmentLookup
    // further down.
    view.keyboardActions = keyboardActions();
    // Copy, cut and paste are the app's HTML format (clipboardAndMakeKeys), not the toolkit's text.
    view.plugins.push_back(std::make_shared<InlineMarkdownPlugin>());
    if (props_.recognizeDueDates) {
        // In task lines' titles, and not while a tag is being typed there.
        TaskItemTrait tasks;
        tasks.isTaskItem = [](const kit::editor::DocumentNode& node) { return typeid(node) == typeid(TaskItemNode); };
        // Casts without a check, so it is right just for the nodes that isTaskItem accepts.
        tasks.title = [](const kit::editor::DocumentNode& node) { return static_cast<const TaskItemNode&>(node).text(); };
        // The title's text is not looked at: while the tags plugin has a tag in progress, this
        // answers true whatever line is asked about.
        tasks.tagComposing = [tags = props_.tagsPlugin](const AttributedText&) { return tags && tags->composingTag().has_value(); };
        const HourCycle hours = props_.taskLinePopovers.hourCycle;
        QPointer<Editor> editing = editor_;
        auto dueDates = std::make_shared<DueDateEditorPlugin>(DueDateMatchFinder(hours, std::make_shared<DateTimeRecognizers>()), std::move(tasks));
        // A key's recognition runs once the frame that shows the key is painted, for the keys
        // typed until then; what needs it sooner (Enter, a caret move, the keyboard leaving) runs
        // it first.
        const QPointer<ZynDocumentEditor> recognising(this);
        dueDates->holdRecognitionUntil([recognising](std::function<void()> recognise) {
            // The window is looked up when recognition is asked for, because the editor is built
            // before it stands in one. Without a window context there is no frame to wait for and
            // the recognition runs at once.
            kit::WindowContext* context = recognising ? kit::WindowContext::find(recognising) : nullptr;
            if (context) context->scheduler().addPostFrameCallback(std::move(recognise));
            else recognise();
        });
        // An accepted date comes back through this callback and becomes a
        // ChangeTaskDueDateRequest, so it takes the same path as a date set by a shortcut.
        view.plugins.push_back(std::make_shared<DueDateEditorViewPlugin>(
            std::move(dueDates), hours,
            [editing](const QString& nodeId, const DueDate& due) {
                executeIfAlive(editing, EditRequests{std::make_shared<ChangeTaskDueDateRequest>(nodeId, due)});
            }));
    }
    view.layers.push_back(taskLineSeenLayer(*props_.editor));
    view.tapDelegateFactories.push_back(LinkTapDelegate::factory([urls](const QUrl& url) {
        // Only web and mail addresses go to the system; a script or file link opens nothing.
        const QString text = url.toString();
        if (urls && UrlHandler::mayOpen(text)) urls->openUrl(text, UrlHandlerLaunchMode::externalApplication);
    }));
    // A press below the last line puts the caret at its end (after a line that takes no text, in
    // a new empty line).
    {
        // Once the widget is gone the callback answers false, and the tap goes on to the next
        // delegate.
        const QPointer<ZynDocumentEditor> self(this);
        view.tapDelegateFactories.push_back([self](kit::editor::EditorViewContext& context) {
            return std::make_shared<BelowTheLinesTapDelegate>(context, [self] { return self && self->placeSelectionAtLastNode(); });
        });
    }
    // A task line opens on a click, though not while a tutorial's coachmark shows.
    std::function<void(QString)> openTask;
    if (props_.openTask)
        openTask = [open = props_.openTask, coachmark = props_.coachmarkActive](QString taskId) {
            // The coachmark is asked at the moment of the click, not when the editor is built, so
            // the lines open again as soon as the tutorial is over.
            if (!coachmark || !coachmark()) open(std::move(taskId));
        };
    view.tapDelegateFactories.push_back([openTask](EditorViewContext& context) { return taskLineTapDelegate(context, openTask); });
    const auto make = props_.makeContext;
    // Covers newlines that arrive as an input action instead of a key press. clipboardAndMakeKeys
    // has the matching rule for the Enter key, so a change to how a prompt is submitted belongs in
    // both.
    view.textInputDecorator = [editor, make, integrations](TextInputClient& client) -> std::unique_ptr<TextInputClient> {
        return std::make_unique<TaskLineNewlineDecorator>(client, *editor, make, integrations);
    };
    if (props_.tagsPlugin) {
        QPointer<ZynDocumentEditor> self(this);
        DocumentEditorTagsPlugin* plugin = props_.tagsPlugin;
        view.layers.push_back(std::make_shared<AttributionBoundsLayer>(
            [](const Attribution& attribution) { return dynamic_cast<const TagComposingAttribution*>(&attribution) != nullptr; },
            [self, plugin, editor](QWidget* parent, const Attribution&) -> QWidget* {
                // An invisible widget that the layer keeps over the tag being typed. It lets the
                // mouse through, so the text beneath can still be clicked.
                auto* anchor = new QWidget(parent);
                anchor->setObjectName(QStringLiteral("tagAnchor"));
                anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
                // The popup opens below its anchor: it is made once the layer has placed the anchor.
                QPointer<QWidget> placed(anchor);
                // The anchor is the timer's context object: if the tag ends before the timer
                // fires, the anchor is destroyed and no popover is made.
                QTimer::singleShot(0, anchor, [self, plugin, editor, placed] {
                    if (!placed || !editor) return;
                    // The popover is a child of the anchor and goes with it, after which the
                    // guarded tagsPopover_ reads null. The key handler relies on that to know that
                    // no popover is open.
                    auto* popover = new DocumentEditorTagsPopover({editor.data(), plugin, placed.data()}, placed.data());
                    if (self) self->tagsPopover_ = popover;
                });
                return anchor;
            }));
    }
    QPointer<ZynDocumentEditor> creator(this);
    auto dividers = std::make_shared<NewItemDividerLayer>(
        [creator](const std::optional<QString>& previousNodeId, const std::optional<QString>& nextNodeId) {
            if (creator) creator->createNewItem(previousNodeId, nextNodeId);
        },
        props_.dark);
    dividers_ = dividers;
    view.layers.push_back(dividers);
    RowDecorationLayer::Props rows;
    rows.dark = props_.dark;
    rows.routePath = props_.routePath;
    // Handed over as functions, not values: the layer reads the current row whenever refresh is
    // called, and the widget just has to change its field and refresh.
    rows.hoveredNodeId = [creator]() -> std::optional<QString> { return creator ? creator->hoveredNodeId_ : std::nullopt; };
    rows.menuNodeId = [creator]() -> std::optional<QString> {
        // menuNodeId_ alone does not prove that this menu is open, since the phone's action bar
        // sets it too. The controller's visibility is therefore asked as well.
        return creator && creator->menuController_->isVisible() ? creator->menuNodeId_ : std::nullopt;
    };
    rows.attachments = attachmentLookup();
    rows.coachmarkActive = props_.coachmarkActive;
    rows.onHandlePressed = [creator](const QString& nodeId) {
        if (creator) creator->openBlockTypeMenu(nodeId);
    };
    rows.onHandleDragStarted = [creator](const QString& nodeId) {
        if (creator) creator->startNodeDrag(nodeId);
    };
    rows.onOpenTaskDetails = [creator](const QString& taskId) {
        if (!creator || !creator->editor_) return;
        // The selection is cleared before the task opens, which also takes away the toolbar and
        // action bar that follow it.
        creator->editor_->execute(EditRequests{std::make_shared<ClearSelectionRequest>()});
        if (creator->props_.openTask) creator->props_.openTask(taskId);
    };
    rows_ = std::make_shared<RowDecorationLayer>(std::move(rows));
    view.layers.push_back(rows_);
    // The props are moved in here, so builders, layers and handlers must be complete by this line.
    // The view is a child of this widget and is destroyed with it.
    view_ = new DocumentEditorView(std::move(view), this);
    view_->setObjectName(QStringLiteral("ZynDocumentEditorView"));
    // Focus, hover, drag, context menu and resize all reach this class through eventFilter;
    // without this line none of them would.
    view_->installEventFilter(this);
    if (props_.recognizeDueDates) {
        // The date patterns compile on a worker, ready by the first key typed: once the lines take
        // the keyboard, or a moment after the editor is made. Not at once: the worker allocates
        // much from the heap this thread shares, and a long body's first frame waited behind it.
        QTimer::singleShot(kDueDatePatternsAfterMs, this, [] { DateTimeRecognizers::prepareAhead(); });
    }
    if (props_.engine) {
        // The touch menu gets the same commands as the desktop menu, so cut, copy and paste act
        // there too just while the view has the focus.
        const MenuContext commands = menuContext();
        auto menu = std::make_shared<EditorMenuContext>();
        menu->cut = commands.onCut;
        menu->copy = commands.onCopy;
        menu->paste = commands.onPaste;
        menu->onContextMenu = commands.onContextMenu;
        // Lives with the view.
        new EditorTouchMenu({props_.engine, view_, props_.document, props_.composer, std::move(menu), kZynDocumentEditorCategory});
    }
    // Lines, tasks, lists and files land between the lines.
    view_->setAcceptDrops(true);
    QPointer<DocumentEditorView> shown(view_);
    *refresh = [shown](const QStringList& nodeIds) {
        if (shown) shown->refreshNodes(nodeIds);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    // Focusing this widget focuses the view, so callers can call setFocus on either.
    setFocusProxy(view_);

    if (props_.makeContext) {
        QPointer<DocumentEditorView> focused(view_);
        // Gives the Make context this editor to write into. The destructor takes it back, as long
        // as the context still points to the same editor.
        MakeContext::EditorContent content;
        content.editor = editor_;
        content.requestFocus = [focused] {
            if (focused) focused->setFocus();
        };
        content.createTask = [integrations](TaskItemNodePtr line) {
            if (integrations->onTaskCreated) integrations->onTaskCreated(std::move(line));
        };
        props_.makeContext->setEditorContent(std::move(content));
    }

    if (props_.makeContext) {
        // The preview follows its generation; a prompt's look follows the caret.
        makeListening_ = props_.makeContext->addSessionListener([this] { refreshMakeLines(); });
    }

    // The order matters: the Make lines are refreshed first because that can change their height,
    // and onSelectionChanged then measures lines to place the toolbar. Choosing the action bar is
    // merely scheduled here and reads the state later.
    selectionListening_ = props_.composer->addSelectionListener([this](const auto&) {
        refreshMakeLines();
        onSelectionChanged();
        chooseActionBarLater();
    });
    // An edit above the selection can shift lines without changing the selection itself, so the
    // floating parts are placed after document changes too.
    documentListening_ = props_.document->addListener([this](const auto&) {
        placeFloatingParts();
        chooseActionBarLater();
        dropMakeSessionWithoutPromptLater();
    });
    // The selection the editor opens with asks for its bar too.
    chooseActionBarLater();

    {
        QPointer<ZynDocumentEditor> self(this);
        // Drives the opacity of the view between full and dimmed. The callback reads dim_ itself,
        // so the first value is set once dim_ has been assigned.
        dim_ = std::make_unique<kit::AnimatedValue<double>>(
            this, zyn::DimmingOverlay::kDurationMs, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [self] {
                if (self) kit::setFadeOpacity(self->view_, self->dim_->value());
            });
        // Starts at full opacity without an animation, so a new editor does not fade in.
        dim_->jumpTo(1);
        zyn::LightSwitch::depend(this, [self] {
            if (self) self->followLightSwitch();
        });
        // isEditorFocused also decides whether this editor is the one left bright, so the dimming
        // follows from this signal.
        connect(view_, &DocumentEditorView::editorFocusChanged, this, [self](bool focused) {
            if (self) self->onEditorFocusChanged(focused);
        });
        // A press anywhere else in the window than the editor, its block-type menu and its
        // formatting toolbar leaves the editor.
        new kit::TapRegion(this, {.groupId = kZynDocumentEditorCategory, .onTapOutside = [self](const kit::PointerEvent&) {
                                      if (self) self->onTapOutsideEditor();
                                  }});
    }
}

void ZynDocumentEditor::runHeldRecognition() {
    // Finishes a date recognition still waiting for its frame. Called when the view loses the
    // focus, so that the last keys typed are covered.
    if (editor_) DueDateEditorPlugin::runHeldRecognition(*editor_);
}

bool ZynDocumentEditor::placeSelectionAtLastNode() {
    // False tells the tap delegate that nothing was done. An empty document has no last node to
    // work from.
    if (!editor_ || props_.document->isEmpty()) return false;
    const NodePtr last = props_.document->lastNode();
    // dynamic_cast accepts classes derived from TextNode, unlike the typeid tests elsewhere: any
    // line that holds text can take the caret.
    if (dynamic_cast<const TextNode*>(last.get())) {
        // The input method's unfinished composition is dropped first; its range belongs to the
        // place the caret is leaving.
        editor_->execute(EditRequests{std::make_shared<ClearComposingRegionRequest>(),
                                      std::make_shared<CollapseSelectionRequest>(DocumentSelection::collapsed(DocumentPosition{last->id(), last->endPosition()}))});
    } else {
        // The id is made up here so that the second request can put the caret into the paragraph
        // the first one inserts, within the same edit.
        const QString id = Editor::newNodeId();
        editor_->execute(EditRequests{
            std::make_shared<InsertNodeAfterNodeRequest>(
                last->id(), std::make_shared<ParagraphNode>(id, AttributedText(), NodeMetadata{{kBlockTypeKey, named(AttributionIds::paragraph)}})),
            std::make_shared<CollapseSelectionRequest>(DocumentSelection::collapsed(textPosition(id, 0)))});
    }
    // The reason given is neither a mouse press nor a popup, so eventFilter also scrolls the row
    // with the caret into view. An editor that has the focus already is left as it is.
    if (view_ && !view_->hasFocus()) view_->setFocus(Qt::OtherFocusReason);
    return true;
}

void ZynDocumentEditor::onTapOutsideEditor() {
    // Must come first: closing the menu can hand the focus back to the view, and unfocusEditor
    // then clears it. The other way round the editor would end up focused again.
    hideBlockTypeMenu();
    unfocusEditor();
}

void ZynDocumentEditor::unfocusEditor() {
    // The focus may stand in one of the editor's own bars (a link's address field).
    QWidget* focused = QApplication::focusWidget();
    // A focus that stands elsewhere in the window is not touched, so a press on another field does
    // not lose that field its keyboard.
    if (focused && (focused == view_ || kit::editor::EditorPopoverScope::around(focused, *view_))) focused->clearFocus();
}

// Full opacity until the animation exists and has a value, and again after the destructor has
// dropped it.
double ZynDocumentEditor::rowsOpacity() const { return dim_ && dim_->hasValue() ? dim_->value() : 1.0; }

void ZynDocumentEditor::onEditorFocusChanged(bool focused) {
    // Null when no light switch stands above the editor; the focus change then affects nothing but
    // the call at the end.
    if (const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this)) {
        if (focused && data->enable) {
            QPointer<ZynDocumentEditor> self(this);
            zyn::LightSwitchActionsBuilder done = [self](QWidget* context) -> QWidget* {
                // The colour is looked up when the done button is built, so it fits the page as it
                // looks then.
                const std::optional<QColor> color = self ? DominantColorScope::maybeOf(self) : std::nullopt;
                return new zyn::LightSwitchDoneAction(
                    [self] {
                        if (self) self->unfocusEditor();
                    },
                    color, context);
            };
            data->enable(this, std::move(done));
        } else if (!focused && data->disable) {
            // Leaving the editor turns the switch off for the page, which brings back whatever was
            // dimmed around it.
            data->disable();
        }
    }
    followLightSwitch();
}

void ZynDocumentEditor::followLightSwitch() {
    // The page dims around what is being edited: the rows fade unless that is this editor.
    if (!dim_) return;
    const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this);
    // Dimmed when the switch is on for something else. The editor that has the focus stays bright,
    // and with the switch off all go back to full.
    const bool dimmed = data && data->isEnabled && !view_->isEditorFocused();
    // The target is what remains after dimming: if kDimmedAlpha were 0.6, the rows would fade to
    // 0.4.
    dim_->setTarget(dimmed ? 1.0 - zyn::DimmingOverlay::kDimmedAlpha : 1.0);
}

// The steps below run while the members are still whole. What can call back into this object is
// stopped first, and the widgets that use its members are deleted last.
ZynDocumentEditor::~ZynDocumentEditor() {
    if (revealTimer_) revealTimer_->cancel();
    // The page stays: the switch this editor turned on goes off with it.
    if (view_->isEditorFocused())
        if (const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this); data && data->disable) data->disable();
    // The view outlives this body (its focus leaves as the widget goes): it tells this no more.
    disconnect(view_, nullptr, this, nullptr);
    // From here followLightSwitch returns at once and rowsOpacity gives 1.
    dim_.reset();
    makeListening_ = {};
    // Takes the filter off the application, in case the editor is destroyed with the pointer still
    // over it.
    watchPointer(false);
    // The context may already belong to another editor that was set after this one; its content
    // and session are then left alone.
    if (props_.makeContext && props_.makeContext->editor() == editor_.data()) {
        // The preview goes with the editor, and its generation with it, unapplied; handed over
        // to a new view, they stay for it.
        if (!handsOver_) props_.makeContext->removeCurrentSession();
        props_.makeContext->setEditorContent(std::nullopt);
    }
    // These two callbacks hold a plain this as well, so they end before the widget is taken apart.
    selectionListening_ = {};
    documentListening_ = {};
    if (embedWatcher_) embedWatcher_->stopWatching();
    menuController_->dispose();
    // The menu and toolbar are children of the window's overlay and would outlive this widget. The
    // menu also uses menuController_, a member, so it has to go before the members do.
    delete menu_.data();
    delete toolbar_.data();
}

// The order of this list is the order in which handlers see a key, and one that halts keeps it
// from those behind it. The page's leading handlers can override everything, its trailing ones
// just the toolkit's defaults, which come last. Put a new handler in front of the one it has to
// beat.
std::vector<KeyboardAction> ZynDocumentEditor::keyboardActions() {
    std::vector<KeyboardAction> actions = props_.leadingKeyboardActions;
    // These stand before the tags popover's handler, so in a prompt with text Enter submits it
    // before the popover could take the key.
    for (auto& action : clipboardAndMakeKeys()) actions.push_back(std::move(action));
    QPointer<ZynDocumentEditor> self(this);
    // An open tags popover moves, submits and cancels with the arrows, Enter and Escape.
    actions.push_back([self](EditorViewContext&, const KeyEvent& key) {
        if (!self || !self->tagsPopover_ || !key.isDownOrRepeat() || !self->tagsPopover_->isShown()) return ExecutionInstruction::continueExecution;
        // The tutorial's block-type steps take no typed text.
        if (key.typesText() && self->tagsPopover_->refusesTypedText()) return ExecutionInstruction::haltExecution;
        // Plain keys and keypad keys are offered to the popover. Shift+Enter or Ctrl with an arrow
        // keeps its meaning in the editor.
        if (key.modifiers != Qt::NoModifier && key.modifiers != Qt::KeypadModifier) return ExecutionInstruction::continueExecution;
        return self->tagsPopover_->handleKey(key.key) ? ExecutionInstruction::haltExecution : ExecutionInstruction::continueExecution;
    });
    // Escape closes the block-type menu also while it opens (before it has taken the focus).
    actions.push_back([self](EditorViewContext&, const KeyEvent& key) {
        // The controller is asked, not the menu's focus, since the menu may be showing while the
        // view still receives the keys.
        if (!self || !key.isDownOrRepeat() || key.key != Qt::Key_Escape || !self->menuController_->isVisible())
            return ExecutionInstruction::continueExecution;
        self->hideBlockTypeMenu();
        return ExecutionInstruction::haltExecution;
    });
    // Escape at a caret leaves the editor; an expanded selection is collapsed first (by the
    // defaults), and a composition in the input method keeps the key.
    actions.push_back([self](EditorViewContext& context, const KeyEvent& key) {
        if (!self || !key.isDownOrRepeat() || key.key != Qt::Key_Escape || key.modifiers != Qt::NoModifier) return ExecutionInstruction::continueExecution;
        // A different answer from continue: the key neither leaves the editor nor falls to the
        // handlers below while the composition is open.
        if (context.composer.composingRegion()) return ExecutionInstruction::blocked;
        const auto& selection = context.composer.selection();
        if (!selection || !selection->isCollapsed()) return ExecutionInstruction::continueExecution;
        self->unfocusEditor();
        return ExecutionInstruction::haltExecution;
    });
    // Backspace, Delete or a typed character over several lines deletes them once the page agrees.
    {
        const auto page = props_.integrations;
        QPointer<Editor> lines = editor_;
        actions.push_back([page, lines](EditorViewContext& context, const KeyEvent& key) {
            // Arrow keys are let through early, since they move or extend a selection and neither
            // erase nor type.
            if (!key.isDownOrRepeat() || key.isArrowKeyPressed()) return ExecutionInstruction::continueExecution;
            const bool erases = key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete;
            // Ctrl combinations are commands such as copy, which must leave the selection
            // standing.
            const bool types = key.typesText() && !(key.modifiers & Qt::ControlModifier);
            if (!erases && !types) return ExecutionInstruction::continueExecution;
            const auto& selection = context.composer.selection();
            // (Both ends in lines of the document: a line just converted may leave a stale base.)
            if (!selection || selection->isCollapsed() || selection->base.nodeId == selection->extent.nodeId ||
                !context.document.nodeById(selection->base.nodeId) || !context.document.nodeById(selection->extent.nodeId))
                return ExecutionInstruction::continueExecution;
            // The selection goes in by value, because the composer's own may change while the page
            // is asked. Backspace deletes upstream; Delete and typed characters delete downstream,
            // and a character is passed along just for the typed case.
            kit::startDetached(deleteLinesAfterConfirmation(page, lines, *selection, key.key == Qt::Key_Backspace, erases ? QString() : key.character));
            // The key is used up at once, before the page has answered. Otherwise the default
            // handlers would delete the selection in the meantime.
            return ExecutionInstruction::haltExecution;
        });
    }
    actions.push_back(cmdBToToggleBold);
    actions.push_back(cmdIToToggleItalics);
    actions.push_back(cmdShiftXToToggleStrikethrough);
    for (auto& action : editorViewKeyboardActions(shortcutsDelegate())) actions.push_back(std::move(action));
    const auto integrations = props_.integrations;
    QPointer<Editor> editor = editor_;
    actions.push_back([integrations, editor](EditorViewContext& context, const KeyEvent& key) {
        // The toolkit-style handler decides whether the case applies; the callback gets the
        // current line and the task below it, and just the second is needed for the deletion.
        return deleteAtEndOfNodeWithTaskBelow(context, key, [integrations, editor](NodePtr, NodePtr taskBelow) {
            kit::startDetached(deleteTaskBelowAfterConfirmation(integrations, editor, std::move(taskBelow)));
        });
    });
    for (const auto& action : props_.trailingKeyboardActions) actions.push_back(action);
    for (auto& action : DefaultKeyboardActions::defaults()) actions.push_back(std::move(action));
    return actions;
}

// Without a MakeContext the Enter and Tab handlers are left out altogether, and those keys go on
// to the handlers that follow.
std::vector<KeyboardAction> ZynDocumentEditor::clipboardAndMakeKeys() {
    QPointer<ZynDocumentEditor> self(this);
    std::vector<KeyboardAction> actions;
    const auto make = props_.makeContext;
    const auto page = props_.integrations;
    if (make) {
        // Enter (Shift or not) in a prompt with text submits it.
        actions.push_back([make, page](EditorViewContext& context, const KeyEvent& key) {
            // Return and the keypad's Enter are separate keys in Qt, so both are named. Modifiers
            // are not looked at.
            if (!key.isDownOrRepeat() || (key.key != Qt::Key_Return && key.key != Qt::Key_Enter)) return ExecutionInstruction::continueExecution;
            const auto prompt = promptNodeAtExtent(context.editor, true);
            if (!prompt) return ExecutionInstruction::continueExecution;
            make->submitMake(*prompt);
            trackIn(page, MakeAnalyticsEvent::makeSubmitted(make->location()));
            // Enter is used up here, so it does not also split the prompt's line.
            return ExecutionInstruction::haltExecution;
        });
        // Tab in a prompt without text fills in its suggestion.
        actions.push_back([make](EditorViewContext& context, const KeyEvent& key) {
            // Shift+Tab and other combinations are passed on, as is Tab in a line that is no empty
            // prompt.
            if (!key.isDownOrRepeat() || key.key != Qt::Key_Tab || (key.modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
                return ExecutionInstruction::continueExecution;
            const auto prompt = promptNodeAtExtent(context.editor, false);
            if (!prompt) return ExecutionInstruction::continueExecution;
            // The unchecked cast holds because promptNodeAtExtent returns ids of exact
            // ParagraphNodes and nothing has run since.
            const auto node = std::static_pointer_cast<const ParagraphNode>(context.document.nodeById(*prompt));
            const QString text = node->text().text();
            QString suggestion = make->getSuggestedPromptForNodeId(*prompt);
            // Keeps one space between the prefix and the suggestion. A line "Make:" has 5
            // characters and lacks it, so "a list" becomes " a list" and the line "Make: a list";
            // a line "Make: " already has it and gets the suggestion unchanged.
            if (!text.toLower().startsWith(QStringLiteral("make: "))) suggestion.prepend(QLatin1Char(' '));
            // Worked out before the insertion, from both lengths: 5 + 7 = 12 for "Make:" with " a
            // list", which is the end of the finished line.
            const int end = int(text.size() + suggestion.size());
            // Text and caret change in one edit, so listeners do not see the new text with the old
            // caret.
            context.editor.execute(EditRequests{
                std::make_shared<InsertTextRequest>(textPosition(*prompt, int(text.size())), suggestion),
                std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(textPosition(*prompt, end)), SelectionChangeType::pushCaret,
                                                         SelectionReason::userInteraction)});
            return ExecutionInstruction::haltExecution;
        });
    }
    // Builds a handler for Ctrl and one letter. The key counts as handled even where the command
    // finds nothing to do, so the toolkit's own clipboard handling does not run after it.
    const auto run = [self](int letter, void (ZynDocumentEditor::*command)()) -> KeyboardAction {
        return [self, letter, command](EditorViewContext&, const KeyEvent& key) {
            if (!self || !onlyControl(key, letter)) return ExecutionInstruction::continueExecution;
            (self.data()->*command)();
            return ExecutionInstruction::haltExecution;
        };
    };
    actions.push_back(run(Qt::Key_V, &ZynDocumentEditor::paste));
    actions.push_back(run(Qt::Key_C, &ZynDocumentEditor::copy));
    actions.push_back(run(Qt::Key_X, &ZynDocumentEditor::cut));
    // Ctrl+A widens the selection to its whole lines first, then to the whole document.
    actions.push_back([](EditorViewContext& context, const KeyEvent& key) {
        if (!onlyControl(key, Qt::Key_A)) return ExecutionInstruction::continueExecution;
        const auto& selection = context.composer.selection();
        if (!selection) return ExecutionInstruction::continueExecution;
        // Gives the upper end first, so a selection made upwards is widened in the same way as one
        // made downwards.
        const auto range = context.document.normalizedRange(selection->base, selection->extent);
        const auto first = range ? context.document.nodeById(range->start.nodeId) : nullptr;
        const auto last = range ? context.document.nodeById(range->end.nodeId) : nullptr;
        if (!first || !last) return ExecutionInstruction::continueExecution;
        // From the start of the first touched line to the end of the last. A caret touches one
        // line, so the first press selects that line.
        const DocumentSelection lines{DocumentPosition{first->id(), first->beginningPosition()}, DocumentPosition{last->id(), last->endPosition()}};
        // Normalized as well, so that its ends can be compared with those of range one by one.
        const auto covered = context.document.normalizedRange(lines.base, lines.extent);
        // A text position is the same place whatever its affinity.
        const auto samePlace = [](const DocumentPosition& a, const DocumentPosition& b) {
            return a.nodeId == b.nodeId && (a.textOffset() && b.textOffset() ? *a.textOffset() == *b.textOffset() : a == b);
        };
        if (covered && samePlace(covered->start, range->start) && samePlace(covered->end, range->end))
            return context.commonOps.selectAll() ? ExecutionInstruction::haltExecution : ExecutionInstruction::continueExecution;
        context.editor.execute(EditRequests{std::make_shared<ChangeSelectionRequest>(lines, SelectionChangeType::expandSelection,
                                                                                     SelectionReason::userInteraction)});
        return ExecutionInstruction::haltExecution;
    });
    // Ctrl+Up and Ctrl+Down step the caret a line at a time, whatever the lines' lengths: to the
    // start of the line before or to the end of the line after.
    actions.push_back([](EditorViewContext& context, const KeyEvent& key) {
        const bool up = key.key == Qt::Key_Up;
        // Up and Down with exactly Ctrl; with Shift added the key is left for the handlers that
        // extend a selection.
        if (!key.isDownOrRepeat() || (!up && key.key != Qt::Key_Down) || (key.modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return ExecutionInstruction::continueExecution;
        const auto& selection = context.composer.selection();
        if (!selection) return ExecutionInstruction::continueExecution;
        // Counted from the extent, the moving end, so an expanded selection steps away from where
        // it was last dragged to.
        const NodePtr next = up ? context.document.nodeBefore(selection->extent.nodeId) : context.document.nodeAfter(selection->extent.nodeId);
        // On the first line going up, or the last going down, there is no neighbour and the key
        // goes on to the next handlers.
        if (!next) return ExecutionInstruction::continueExecution;
        // For a line without text, the node's own beginning or end position is used, so the caret
        // can stop on dividers and files as well.
        const DocumentPosition caret{next->id(), up ? next->beginningPosition() : next->endPosition()};
        context.editor.execute(EditRequests{std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(caret), SelectionChangeType::pushCaret,
                                                                                     SelectionReason::userInteraction)});
        return ExecutionInstruction::haltExecution;
    });
    return actions;
}

AttachmentLookup ZynDocumentEditor::attachmentLookup() const {
    // The returned function holds the integrations, not the widget, so it stays usable in work
    // that outlives the editor.
    const auto page = props_.integrations;
    return [page](const QString& attachmentId) -> std::optional<ZynAttachment> {
        if (!page->attachmentHolder) return std::nullopt;
        // Asked anew on each call, so an attachment that arrives later is found the next time. A
        // missing callback, an unknown id and a holder still without a value all give nullopt.
        const AttachmentHolder holder = page->attachmentHolder(attachmentId);
        if (!holder || !holder->value()) return std::nullopt;
        return *holder->value();
    };
}

void ZynDocumentEditor::copy() {
    if (editor_) htmlCopy(*editor_, attachmentLookup(), clipboard_);
}

void ZynDocumentEditor::cut() {
    // The confirmation callback is passed as it is and may be empty; the cut goes through
    // clipboard_, as copy and paste do.
    if (editor_) htmlCut(*editor_, props_.integrations->confirmNodesDeletion, attachmentLookup(), clipboard_);
}

void ZynDocumentEditor::paste() {
    if (!editor_) return;
    const auto page = props_.integrations;
    // The user is asked for when the paste needs it, not when it starts.
    HtmlParser::CurrentUserId currentUser = [page]() -> std::optional<QString> {
        return page->currentUserId ? page->currentUserId() : std::nullopt;
    };
    // Reading the clipboard and asking the page both take time, so the paste runs detached and
    // gets the guarded editor pointer.
    kit::startDetached(htmlPaste(editor_, std::nullopt, page->confirmNodesDeletion, std::move(currentUser), clipboard_));
}

void ZynDocumentEditor::insertMakeNode(int nodeIndex) {
    const auto& make = props_.makeContext;
    // Callers must make sure that the page has a MakeContext; unlike the key handlers, which are
    // simply left out, this throws without one.
    if (!make) throw kit::StateError(QStringLiteral("insertMakeNode needs the page's MakeContext"));
    // With a generation running, the same command stops it, and no prompt is inserted in that
    // call.
    if (make->currentMakeSession()) {
        make->stopMake();
        trackIn(props_.integrations, MakeAnalyticsEvent::makeAborted(make->location()));
        return;
    }
    switch (make->insertMakePromptOrSubmitMake(nodeIndex)) {
    case MakeButtonResult::promptInserted:
        trackIn(props_.integrations, MakeAnalyticsEvent::commandInitialized(make->location(), MakeTrigger::bottomNavigationBar));
        break;
    case MakeButtonResult::promptSubmitted: trackIn(props_.integrations, MakeAnalyticsEvent::makeSubmitted(make->location())); break;
    // Nothing changed in the document, so no event is sent.
    case MakeButtonResult::promptIgnored: break;
    }
}

void ZynDocumentEditor::prepareSelectionForMenu(QPointF globalPosition) {
    if (!editor_) return;
    const QPointF inView = view_->mapFromGlobal(globalPosition);
    const auto position = view_->documentLayout().positionNearest(view_->toDocument(inView));
    if (!position) return;
    const auto& selection = props_.composer->selection();
    const kit::editor::Document& document = *props_.document;
    if (selection) {
        const auto range = document.normalizedRange(selection->base, selection->extent);
        // A press inside the selection, its ends included, keeps it, so that the menu's cut and
        // copy act on all of it. A press outside moves the caret first.
        if (range && !document.isBefore(*position, range->start) && !document.isBefore(range->end, *position)) return;
    }
    const auto node = document.nodeById(position->nodeId);
    // A sublist line takes no caret, so the selection is cleared rather than collapsed there.
    if (node && typeid(*node) == typeid(SublistNode)) {
        editor_->execute(EditRequests{std::make_shared<ClearSelectionRequest>()});
        return;
    }
    editor_->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(*position), SelectionChangeType::deleteContent,
                                                                           SelectionReason::userInteraction)});
}

std::optional<DocumentSelection> ZynDocumentEditor::writingToolsSelection() const {
    const auto& selection = props_.composer->selection();
    // Without the focus the selection is not what the user is working on, so the tools get
    // nothing.
    if (!view_->hasFocus() || !selection) return std::nullopt;
    if (!selection->isCollapsed()) return selection;
    const auto node = props_.document->nodeById(selection->extent.nodeId);
    const auto* text = node ? dynamic_cast<const TextNode*>(node.get()) : nullptr;
    if (!text) return std::nullopt;
    // A caret offers the text of its whole line: in "Buy milk", 8 characters long, it becomes the
    // range from 0 to 8. A caret on a line without text gives nullopt above.
    return DocumentSelection{textPosition(node->id(), 0), textPosition(node->id(), int(text->text().text().size()))};
}

std::optional<ZynDocumentEditor::WritingToolsConfiguration> ZynDocumentEditor::writingToolsConfiguration() {
    const auto selection = writingToolsSelection();
    if (!selection || !editor_) return std::nullopt;
    // The copy reads the composer's selection: a caret's line is copied through a stand-in.
    DocumentComposer composer(*selection);
    // The shared pointer's deleter does nothing because the composer lives on this function's
    // stack. It is declared before the editor that uses it, so it is also destroyed after it;
    // neither may be kept beyond this call.
    Editor copying(EditContext(props_.document, std::shared_ptr<DocumentComposer>(&composer, [](DocumentComposer*) {})), {});
    const auto copied = copyDocumentSelection(copying, attachmentLookup());
    if (!copied) return std::nullopt;
    // Measured on the real view, since the temporary editor has no layout. A selection that is not
    // laid out has no place on the screen, and no configuration is given.
    const auto rect = view_->documentLayout().rectForSelection(selection->base, selection->extent);
    if (!rect) return std::nullopt;
    const QRectF inView = view_->documentToViewport(*rect);
    const QRectF onScreen(view_->mapToGlobal(inView.topLeft()), view_->mapToGlobal(inView.bottomRight()));
    QPointer<ZynDocumentEditor> self(this);
    // The tool answers later, so the range is worked out afresh from the selection of that moment.
    // If the focus or the selection has gone by then, the text is dropped.
    return WritingToolsConfiguration{copied->plainText, onScreen.normalized(), [self](const QString& text) {
                                         if (!self || !self->editor_) return;
                                         const auto replaced = self->writingToolsSelection();
                                         if (!replaced) return;
                                         const auto range = self->props_.document->normalizedRange(replaced->base, replaced->extent);
                                         if (!range) return;
                                         // Delete, caret, insert, in one edit. The caret goes to
                                         // the start of the range, the one place that still stands
                                         // after the deletion, and the insertion follows the
                                         // caret.
                                         self->editor_->execute(EditRequests{
                                             std::make_shared<DeleteContentRequest>(*range),
                                             std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(range->start),
                                                                                      SelectionChangeType::deleteContent,
                                                                                      SelectionReason::userInteraction),
                                             std::make_shared<InsertPlainTextAtCaretRequest>(text)});
                                     }};
}

ZynDocumentEditor::MenuContext ZynDocumentEditor::menuContext() {
    QPointer<ZynDocumentEditor> self(this);
    // The menu's commands act only while the editor has the focus.
    const auto focused = [self](void (ZynDocumentEditor::*command)()) {
        return [self, command] {
            // Checked when the command runs, not when the menu is built. Whoever opens the menu
            // has to focus the view first, as eventFilter does.
            if (self && self->view_->hasFocus()) (self.data()->*command)();
        };
    };
    MenuContext context;
    context.onCut = focused(&ZynDocumentEditor::cut);
    context.onCopy = focused(&ZynDocumentEditor::copy);
    context.onPaste = focused(&ZynDocumentEditor::paste);
    // Not bound to the focus: it prepares the selection at the pressed point before a command is
    // chosen.
    context.onContextMenu = [self](QPointF globalPosition) {
        if (self) self->prepareSelectionForMenu(globalPosition);
    };
    context.getWritingToolsConfiguration = [self]() -> std::optional<WritingToolsConfiguration> {
        return self ? self->writingToolsConfiguration() : std::nullopt;
    };
    return context;
}

EditorPhoneToolbar* ZynDocumentEditor::phoneToolbar(QWidget* parent) {
    // Callers must expect null on a desktop. On a phone the toolbar belongs to the given parent.
    if (!zyn::hostPlatform().isMobile()) return nullptr;
    QPointer<ZynDocumentEditor> self(this);
    // Unlike the menu's commands these do not ask for the focus, so a tap on the toolbar works
    // even if it took the focus away.
    const auto run = [self](void (ZynDocumentEditor::*command)()) {
        return [self, command] {
            if (self) (self.data()->*command)();
        };
    };
    EditorPhoneToolbar::Actions actions;
    actions.cut = run(&ZynDocumentEditor::cut);
    actions.copy = run(&ZynDocumentEditor::copy);
    actions.paste = run(&ZynDocumentEditor::paste);
    // Selects the whole document at once, without the step over whole lines that Ctrl+A makes.
    // commonOps can be null, hence the check.
    actions.selectAll = [self] {
        if (self && self->view_ && self->view_->commonOps()) self->view_->commonOps()->selectAll();
    };
    // The toolbar hides itself; it is made after its actions.
    auto shown = std::make_shared<QPointer<EditorPhoneToolbar>>();
    // The action needs the toolbar, and the toolbar needs the action to be built. The shared slot
    // closes that circle: it is empty now, is filled after construction, and reads null again once
    // the toolbar is destroyed.
    actions.hide = [shown] {
        if (*shown) (*shown)->hide();
    };
    auto* toolbar = new EditorPhoneToolbar(props_.composer, std::move(actions), parent);
    *shown = toolbar;
    return toolbar;
}

QMenu* ZynDocumentEditor::contextMenu(QPointF globalPosition) {
    const MenuContext context = menuContext();
    // Runs before the menu is built, so that cut and copy find the selection that belongs to the
    // pressed point.
    context.onContextMenu(globalPosition);
    // Parented to the window, which would keep it until the window closes; the caller arranges for
    // its deletion.
    auto* menu = new QMenu(window());
    // The theme's look, as the lines' own menus have.
    styleContextMenu(*menu, this);
    menu->setObjectName(QStringLiteral("editorContextMenu"));
    const auto entry = [menu](const QString& text, const QKeySequence& keys, std::function<void()> action) {
        QAction* added = menu->addAction(text);
        added->setShortcut(keys);
        added->setShortcutVisibleInContextMenu(true);
        // The menu is the connection's context, so the actions cannot fire after it is gone.
        QObject::connect(added, &QAction::triggered, menu, std::move(action));
    };
    const AppLocalizations& t = AppLocalizations::current();
    entry(t.cut(), QKeySequence(Qt::CTRL | Qt::Key_X), context.onCut);
    entry(t.copy(), QKeySequence(Qt::CTRL | Qt::Key_C), context.onCopy);
    entry(t.paste(), QKeySequence(Qt::CTRL | Qt::Key_V), context.onPaste);
    return menu;
}

EditorViewShortcutsDelegate ZynDocumentEditor::shortcutsDelegate() {
    QPointer<ZynDocumentEditor> self(this);
    EditorViewShortcutsDelegate delegate;
    // False means that the shortcut was not acted on, which is also the answer once the widget is
    // gone.
    delegate.perform = [self](const EditorViewShortcutUse& use) { return self && self->perform(use); };
    const auto integrations = props_.integrations;
    delegate.trackShortcutUsed = [integrations](const QString& action) {
        if (integrations->trackAnalyticsEvent)
            integrations->trackAnalyticsEvent(AnalyticsEvent{QStringLiteral("Shortcut Used"), kit::Json{{"action", action.toStdString()}}});
    };
    const auto errors = props_.errorReporting;
    delegate.addBreadcrumb = [errors](const QString& message, const QMap<QString, QString>& data) {
        if (!errors) return;
        // Starts as an object, so that a breadcrumb without data is an empty object and not null.
        kit::Json json = kit::Json::object();
        for (auto it = data.begin(); it != data.end(); ++it) json[it.key().toStdString()] = it.value().toStdString();
        errors->leaveBreadcrumb(message, kZynDocumentEditorCategory, json);
    };
    const auto document = props_.document;
    // Gives the task's id and whether it is completed, for task lines; other lines give nullopt.
    // The document is held by the closure, not reached through the widget.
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

// Returns whether something was done. Shortcuts whose callback or task id is missing give false,
// so the caller can treat the key as unused.
bool ZynDocumentEditor::perform(const EditorViewShortcutUse& use) {
    if (!editor_) return false;
    // For the shortcuts that are one request on one line. The edit's effect is not examined, so
    // these report true.
    const auto run = [this](EditRequestPtr request) {
        editor_->execute(EditRequests{std::move(request)});
        return true;
    };
    switch (use.shortcut) {
    case EditorViewShortcut::openTalkDialog:
        if (!props_.openTalk) return false;
        openTalkAt(use.nodeId);
        return true;
    case EditorViewShortcut::openTaskDetail:
        if (!use.taskId || !props_.openTask) return false;
        props_.openTask(*use.taskId);
        return true;
    case EditorViewShortcut::toggleTaskCompletion:
        // Completing stamps the current time and reopening clears it: the completed state is the
        // presence of this time.
        return run(std::make_shared<ChangeTaskCompletedAtRequest>(use.nodeId, use.completes ? std::optional(now()) : std::nullopt));
    case EditorViewShortcut::setTaskDueToday:
        // A plain date without a time of day, taken from the local calendar day at the moment of
        // the key.
        return run(std::make_shared<ChangeTaskDueDateRequest>(use.nodeId, DueDate{TaskDue::date(zyn::LocalDate::today()), std::nullopt}));
    case EditorViewShortcut::clearTaskDueDate: return run(std::make_shared<ChangeTaskDueDateRequest>(use.nodeId, std::nullopt));
    case EditorViewShortcut::clearTaskAssignee: return run(std::make_shared<ChangeTaskAssigneeRequest>(use.nodeId, std::nullopt));
    case EditorViewShortcut::clearTaskLabels: return run(std::make_shared<ClearLabelsFromTaskRequest>(use.nodeId));
    case EditorViewShortcut::removeTask: {
        // The caret goes to the end of the line before (else the start of the one after), so that
        // the next keys still act on the list.
        const kit::editor::Document& document = *props_.document;
        const int index = document.indexOfNode(use.nodeId);
        NodePtr next;
        if (index > 0) next = document.nodeAt(index - 1);
        else if (index >= 0 && index + 1 < document.nodeCount()) next = document.nodeAt(index + 1);
        // The removal stands first and the caret second in one edit, so the selection is not left
        // pointing into a line that is gone.
        EditRequests requests{std::make_shared<RemoveTaskItemNodeRequest>(use.nodeId)};
        if (next)
            requests.push_back(std::make_shared<ChangeSelectionRequest>(
                DocumentSelection::collapsed(DocumentPosition{next->id(), index > 0 ? next->endPosition() : next->beginningPosition()}),
                SelectionChangeType::deleteContent, SelectionReason::userInteraction));
        else requests.push_back(std::make_shared<ClearSelectionRequest>());
        editor_->execute(std::move(requests));
        const AppLocalizations& t = AppLocalizations::current();
        showLineSnackbar(this, props_.documentId.isTask() ? t.snackbarTaskRemovedFromTask() : t.snackbarTaskRemovedFromList());
        return true;
    }
    // The task line's popovers, below its title.
    case EditorViewShortcut::setTaskDueDate:
        // Returns what the popover call returns, so a line for which none could be opened counts
        // as not handled.
        return openTaskLinePopoverForLine(*view_, *editor_, props_.taskLinePopovers, props_.integrations, use.nodeId, TaskLinePopover::dueDate);
    case EditorViewShortcut::setTaskAssignee:
        return openTaskLinePopoverForLine(*view_, *editor_, props_.taskLinePopovers, props_.integrations, use.nodeId, TaskLinePopover::assignee);
    case EditorViewShortcut::setTaskLabels:
        return openTaskLinePopoverForLine(*view_, *editor_, props_.taskLinePopovers, props_.integrations, use.nodeId, TaskLinePopover::labels);
    case EditorViewShortcut::moveTaskToList:
        return openTaskLinePopoverForLine(*view_, *editor_, props_.taskLinePopovers, props_.integrations, use.nodeId, TaskLinePopover::moveToList);
    case EditorViewShortcut::addTaskToInbox:
        // Both the task's id and the page's callback are needed; the message below appears just
        // after the callback was called.
        if (!use.taskId || !props_.integrations->addTaskToBox) return false;
        props_.integrations->addTaskToBox(QStringLiteral("inbox"), *use.taskId);
        showLineSnackbar(this, AppLocalizations::current().snackbarTaskAddedToInbox());
        return true;
    case EditorViewShortcut::openBlockTypeMenu: openBlockTypeMenu(use.nodeId); return true;
    case EditorViewShortcut::linkifyText: showFormatToolbar(true); return true;
    }
    // Reached when the shortcut matches none of the cases above.
    return false;
}

void ZynDocumentEditor::openTalkAt(const QString& nodeId) {
    const int index = props_.document->indexOfNode(nodeId);
    // An unknown line has index -1. Without that check index + 1 would be 0, and the dictation
    // would go to the top of the document.
    if (!props_.openTalk || index < 0) return;
    std::optional<QRectF> line;
    // The overlay's coordinates are moved into the window's. Without an overlay, or for a line not
    // laid out, the rectangle stays empty and the dictation opens without a line to stand at.
    if (const auto inOverlay = nodeRectInOverlay(nodeId))
        line = QRectF(QPointF(overlay()->mapTo(window(), QPoint(0, 0))) + inOverlay->topLeft(), inOverlay->size());
    props_.openTalk(index + 1, line);
}

QWidget* ZynDocumentEditor::overlay() const {
    // An editor that has no parent yet is its own window. There is no overlay then, and callers
    // take null as a reason to show nothing.
    if (!window() || window() == this) return nullptr;
    return &kit::WindowContext::of(this).overlay();
}

std::optional<QRectF> ZynDocumentEditor::nodeRectInOverlay(const QString& nodeId) const {
    auto* host = overlay();
    // Missing for a line that is not laid out, for which the result is nullopt, as it is without
    // an overlay.
    const auto rect = view_->documentLayout().componentRect(nodeId);
    if (!host || !rect) return std::nullopt;
    // Takes the scrolling into account, so the result is valid until the next scroll or edit.
    // placeFloatingParts computes it again.
    const QRectF inView = view_->documentToViewport(*rect);
    return QRectF(inOverlay(host, view_, inView.topLeft()), inView.size());
}

// Derived from the line's rectangle: moved left by the gutter, with the handle's width. The height
// is capped, so for a paragraph of many lines the menu stands by its first line and not by its
// middle.
std::optional<QRectF> ZynDocumentEditor::handleRectInOverlay(const QString& nodeId) const {
    const auto line = nodeRectInOverlay(nodeId);
    if (!line) return std::nullopt;
    // The line's handle stands in the gutter left of its text, as tall as one line of text.
    return QRectF(line->left() - NodeHandle::kGutter, line->top(), NodeHandle::kWidth, std::min<qreal>(line->height(), NodeHandle::kHeight + 8));
}

std::optional<QRectF> ZynDocumentEditor::selectionRectInOverlay() const {
    auto* host = overlay();
    // Copied, since the composer's own selection may change while the layout is asked.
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
    // Made on first use and then kept: opening it for another line just moves the anchor and sets
    // the current type.
    if (!menu_) {
        BlockTypeSelectionMenu::Props menu;
        // A plain pointer to a member of this widget, which is why the destructor deletes the menu
        // itself.
        menu.controller = menuController_.get();
        QPointer<ZynDocumentEditor> self(this);
        menu.onItemSelected = [self](BlockType type) {
            if (!self || !self->menuNodeId_) return;
            // Read before the menu is hidden, because hideBlockTypeMenu clears menuNodeId_.
            const auto picked = self->props_.document->nodeById(*self->menuNodeId_);
            self->hideBlockTypeMenu();
            // Not a conversion: the line stays what it is and the dictation opens at it.
            if (picked && type == BlockType::talk) return self->openTalkAt(picked->id());
            // Picking the type the line already has changes nothing, and the page is not asked.
            if (!picked || blockTypeFromDocumentNode(*picked) == type) return;
            kit::startDetached(convertAfterConfirmation(self->editor_, self->props_.integrations, picked, type));
        };
        menu.onHide = [self] {
            if (!self) return;
            // Closed by its own keys: the line's handle is no longer drawn active.
            self->menuNodeId_.reset();
            self->rows_->refresh(*self->view_);
            if (self->view_) self->view_->setFocus();
        };
        menu_ = new BlockTypeSelectionMenu(std::move(menu), host);
        // Joins the editor's group; without it a press on the menu would count as one outside and
        // close the menu before its item could react.
        new kit::TapRegion(menu_, {.groupId = kZynDocumentEditorCategory});
        static_cast<kit::OverlayHost*>(host)->insertEntry(menu_);
    }
    // Set before the rows are refreshed below, so that this line's handle is drawn as active. Any
    // line set before is replaced.
    menuNodeId_ = nodeId;
    // The anchor is in place before the menu is shown, so it does not appear at the place of the
    // previous line first.
    menu_->setAnchorRect(handleRectInOverlay(nodeId));
    menuController_->showMenu(blockTypeFromDocumentNode(*node), view_);
    static_cast<kit::OverlayHost*>(host)->entriesChanged();
    rows_->refresh(*view_);
}

void ZynDocumentEditor::hideBlockTypeMenu() {
    // Remembered, since hiding changes the answer. A menu that was not showing costs no refresh of
    // the rows, and this runs on each press in the view.
    const bool wasShown = menuController_->isVisible();
    if (wasShown) menuController_->hideMenu();
    menuNodeId_.reset();
    if (wasShown) rows_->refresh(*view_);
    // A focused item of the closing menu hands the keys back to the editor.
    if (menu_ && menu_->isAncestorOf(QApplication::focusWidget())) view_->setFocus();
}

void ZynDocumentEditor::showFormatToolbar(bool editLink) {
    auto* host = overlay();
    // Without a window there is no place for the toolbar. It stays null, so callers check toolbar_
    // after this call.
    if (!host) return;
    if (!toolbar_) {
        EditorFormatOptionsToolbar::Props toolbar;
        toolbar.editor = editor_;
        toolbar.urlHandler = props_.urlHandler;
        QPointer<ZynDocumentEditor> self(this);
        toolbar.onClose = [self] {
            if (!self) return;
            // Link editing ends first: with a caret, that mode is what keeps the toolbar wanted,
            // so placeFloatingParts below would otherwise leave it showing.
            if (self->toolbar_) self->toolbar_->setLinkEditingMode(false);
            if (self->view_) self->view_->setFocus();
            self->placeFloatingParts();
            // The address field that closed the toolbar rebuilds itself once its own call is
            // over, and its hidden row hands the focus on (to the page around the editor): the
            // keyboard comes back to the editor after that, unless a link is being edited again.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (!self || !self->view_ || (self->toolbar_ && self->toolbar_->isEditingLink() && self->toolbar_->isVisible())) return;
                    const QWidget* focused = QApplication::focusWidget();
                    // Takes the focus back when nothing has it, when it moved to a widget around
                    // the view, or when it is still in the toolbar. A focus the user put into an
                    // unrelated field is left there.
                    if (!focused || focused->isAncestorOf(self->view_) || (self->toolbar_ && self->toolbar_->isAncestorOf(focused)))
                        self->view_->setFocus();
                },
                Qt::QueuedConnection);
        };
        toolbar.showSnackbar = props_.showSnackbar;
        toolbar_ = new EditorFormatOptionsToolbar(std::move(toolbar), host);
        // Makes a press on the toolbar count as one inside the editor, so that formatting does not
        // drop the focus.
        new kit::TapRegion(toolbar_, {.groupId = kZynDocumentEditorCategory});
        static_cast<kit::OverlayHost*>(host)->insertEntry(toolbar_);
    }
    // false leaves the mode as it is and does not end link editing; setLinkEditingMode(false) does
    // that.
    if (editLink) toolbar_->setLinkEditingMode(true);
    placeFloatingParts();
}

void ZynDocumentEditor::createNewItem(const std::optional<QString>& previousNodeId, const std::optional<QString>& nextNodeId) {
    if (!editor_) return;
    // Chosen here so that the selection request can name the new line within the edit that creates
    // it.
    const QString id = Editor::newNodeId();
    editor_->execute(EditRequests{std::make_shared<AddNewItemRequest>(id, previousNodeId, nextNodeId),
                                  std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(textPosition(id, 0, TextAffinity::downstream)),
                                                                           SelectionChangeType::placeCaret, SelectionReason::userInteraction)});
    // The press was on the divider, not in the text, so the keyboard has to be brought to the
    // view.
    view_->setFocus();
}

void ZynDocumentEditor::dropMakeSessionWithoutPromptLater() {
    // Called after each document change, so the usual case without a session ends here, before
    // anything is queued.
    if (!props_.makeContext || !props_.makeContext->currentMakeSession()) return;
    // After the current edit: a generation's own finish removes its prompt inside an edit, and
    // has ended its session by the time this runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Read again, because the session seen above may have ended or been replaced in the
            // meantime. It is removed just when its prompt line is gone, for example deleted by
            // the user.
            const MakeSession* session = props_.makeContext->currentMakeSession();
            if (session && !props_.document->nodeById(session->promptNodeId())) props_.makeContext->removeCurrentSession();
        },
        Qt::QueuedConnection);
}

void ZynDocumentEditor::refreshMakeLines() {
    if (!props_.makeContext || !view_) return;
    QStringList lines;
    QString prompt;
    // The running session's line is refreshed whatever the selection is, as its preview grows
    // there.
    if (const MakeSession* session = props_.makeContext->currentMakeSession()) lines << (prompt = session->promptNodeId());
    // Both ends count: a prompt's look depends on whether the selection stands in it.
    if (const auto& selection = props_.composer->selection()) lines << selection->base.nodeId << selection->extent.nodeId;
    // Lines noted by earlier calls are taken along, since one the caret has left may have to
    // change its look.
    for (const QString& id : std::as_const(makeLines_))
        if (!lines.contains(id)) lines << id;
    const QStringList previous = std::exchange(makeLines_, {});
    for (const QString& id : std::as_const(lines)) {
        const auto node = props_.document->nodeById(id);
        // Just plain paragraphs can be prompts; other lines are not kept for the next call.
        if (node && typeid(*node) == typeid(ParagraphNode)) makeLines_ << id;
    }
    lines.removeDuplicates();
    // Only a line that can show a prompt's look, or showed one, is laid out again: a caret in a
    // task line leaves its line as the key's own layout left it.
    QStringList present;
    for (const QString& id : std::as_const(lines))
        if ((id == prompt || makeLines_.contains(id) || previous.contains(id)) && props_.document->nodeById(id)) present << id;
    if (!present.isEmpty()) view_->refreshNodes(present);
}

void ZynDocumentEditor::onSelectionChanged() {
    const auto selection = props_.composer->selection();
    // A caret inside a link shows that link (its address with open, copy and edit); a caret
    // placed elsewhere ends link editing (the URL field goes with it).
    const bool caretInLink = selection && selection->isCollapsed() && selectedLinks(*props_.document, selection).selectionHasLink;
    if (caretInLink) {
        // While an address is being edited, caret moves inside the link do not throw the field
        // back to the plain display.
        if (!toolbar_ || !toolbar_->isEditingLink()) {
            showFormatToolbar(false);
            // Checked again, since without an overlay no toolbar was made.
            if (toolbar_) toolbar_->showLinkDisplay();
        }
    } else if (toolbar_ && toolbar_->isEditingLink() && (!selection || selection->isCollapsed())) {
        toolbar_->setLinkEditingMode(false);
    }
    // An expanded selection brings the toolbar; a caret leaves it only while a link is edited.
    if (selection && !selection->isCollapsed() && !toolbar_) showFormatToolbar(false);
    placeFloatingParts();
}

void ZynDocumentEditor::placeFloatingParts() {
    if (toolbar_) {
        const auto selection = props_.composer->selection();
        // An expanded selection wants the toolbar; a caret wants it just in link mode.
        const bool wanted = selection && (!selection->isCollapsed() || toolbar_->isEditingLink());
        // This runs inside change notifications, before the view has laid out the edit. The
        // rectangle read below would otherwise be that of the text as it was before.
        if (wanted) view_->layoutNow();
        toolbar_->setSelectionRect(wanted ? selectionRectInOverlay() : std::nullopt);
        std::optional<QRectF> bounds;
        if (auto* host = overlay()) {
            // Looks upwards for the card the editor stands in, so the toolbar stays within it;
            // without a card the whole window is the limit.
            QWidget* card = parentWidget();
            while (card && !qobject_cast<zyn::PageCard*>(card)) card = card->parentWidget();
            QWidget* area = card ? card : window();
            bounds = QRectF(inOverlay(host, area, QPointF(0, 0)), area->size());
        }
        toolbar_->setDisplayBounds(bounds);
    }
    // An edit may have moved the line the menu belongs to, so its anchor follows.
    if (menu_ && menuNodeId_) menu_->setAnchorRect(handleRectInOverlay(*menuNodeId_));
    // Entries shown while the overlay was hidden tell it themselves.
    if (auto* host = overlay()) static_cast<kit::OverlayHost*>(host)->entriesChanged();
}

void ZynDocumentEditor::chooseActionBarLater() {
    // One edit often changes both the document and the selection, which makes two calls; the flag
    // turns them into one choice, made after both.
    if (actionBarPending_) return;
    actionBarPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a change caused by the work below can schedule another choice.
        actionBarPending_ = false;
        const auto attachments = attachmentLookup();
        // Reads the selection as it is now, not as it was when scheduled. The lookup is captured
        // by reference, which holds as long as the callback is used within this call.
        actionBarChoice_ = actionBarChoiceFor(*props_.document, props_.composer->selection(), [&attachments](const DocumentNode& node) {
            return effectiveBlockType(blockTypeFromDocumentNode(node), node, attachments);
        });
        if (actionBarChoice_.kind == ActionBarKind::hide) {
            // The mode belongs to the bar that goes away; the next bar starts without it.
            linkEditing_ = false;
            if (auto* overlay = ActionBarOverlay::maybeOf(this)) overlay->hide();
            if (actionBar_) actionBar_->deleteLater();
            return;
        }
        // The desktop's overlay shows no bar: none is built there.
        if (zyn::hostPlatform().isMobile()) showActionBar(actionBarChoice_);
    });
}

void ZynDocumentEditor::showActionBar(const ActionBarChoice& choice) {
    auto* overlay = ActionBarOverlay::maybeOf(this);
    const auto selection = props_.composer->selection();
    // keep leaves the bar that is showing, so nothing is closed or rebuilt.
    if (choice.kind == ActionBarKind::keep || !selection) return;
    // A bar over one line: a block-type row still open for the bar before closes.
    if (choice.leadingType && closeBlockTypePopover_) std::exchange(closeBlockTypePopover_, {})();
    // Nowhere to show a bar, but the choice's link mode is still noted.
    if (!overlay) {
        if (choice.kind == ActionBarKind::document && choice.linkEditing) linkEditing_ = true;
        return;
    }
    QPointer<ZynDocumentEditor> self(this);
    // The bar acts on this line even if the selection moves while it is open, because the id is
    // captured by value below.
    const QString nodeId = selection->base.nodeId;
    std::optional<ActionBarLeading> leading;
    if (choice.leadingType) {
        ActionBarLeading parts;
        parts.type = *choice.leadingType;
        const BlockType current = *choice.leadingType;
        // Called when the block-type row opens, which can be much later, so the widget may be gone
        // by then; the row is not built in that case.
        parts.contentBuilder = [self, nodeId, current](std::function<void()> close) -> QWidget* {
            if (!self) return nullptr;
            // Kept so that showActionBar can close an open row before it puts up the bar of
            // another line.
            self->closeBlockTypePopover_ = close;
            // The row's handler needs the row itself, which is created after it. The shared slot
            // is filled after construction and reads null once the row is destroyed.
            auto shown = std::make_shared<QPointer<DocumentActionBarBlockTypePopover>>();
            DocumentActionBarBlockTypePopover::Props row;
            row.selectedType = current;
            row.itemsBuilder = self->props_.blockTypeMenuItemsBuilder;
            row.onBlockTypeSelected = [self, nodeId, shown](BlockType type) {
                // Ignores a tap on the type already selected, so the page is not asked about a
                // conversion that changes nothing.
                if (!self || !*shown || type == (*shown)->selectedType()) return;
                const auto node = self->props_.document->nodeById(nodeId);
                if (node && type == BlockType::talk) {
                    // The dictation takes the popover's place, once the popover's press is over.
                    QTimer::singleShot(0, self, [self, nodeId, close = std::exchange(self->closeBlockTypePopover_, {})] {
                        // The row is closed before the dictation opens, so the two do not stand
                        // over each other.
                        if (close) close();
                        self->chooseActionBarLater();
                        self->openTalkAt(nodeId);
                    });
                    return;
                }
                // Runs detached, since the page may want to confirm. The node was looked up just
                // above, so a line deleted in the meantime is not converted.
                if (node) kit::startDetached(convertAfterConfirmation(self->editor_, self->props_.integrations, node, type));
                (*shown)->setSelectedType(type);
                self->chooseActionBarLater();
            };
            row.onClose = [self, close] {
                if (!self) return;
                // Closes before the stored function is cleared; the choice scheduled after it
                // brings the bar up to date.
                close();
                self->closeBlockTypePopover_ = {};
                self->chooseActionBarLater();
            };
            auto* popover = new DocumentActionBarBlockTypePopover(std::move(row));
            *shown = popover;
            return popover;
        };
        // Marks the line while its row is open; onClosed takes the mark away again.
        parts.onPressed = [self, nodeId] {
            if (self) self->menuNodeId_ = nodeId;
        };
        parts.onClosed = [self] {
            if (self) self->menuNodeId_.reset();
        };
        leading = std::move(parts);
    }
    QWidget* bar = nullptr;
    switch (choice.kind) {
    case ActionBarKind::attachment: {
        const auto node = std::dynamic_pointer_cast<const AttachmentNode>(props_.document->nodeById(nodeId));
        // The line changed its kind or vanished since the choice was made. Returning here leaves
        // the bar shown before in place.
        if (!node) return;
        AttachmentActionBar::Props props;
        props.editor = editor_;
        props.nodeId = nodeId;
        props.attachmentId = node->attachmentId();
        props.type = *choice.leadingType;
        props.integrations = props_.integrations;
        props.leading = std::move(leading);
        bar = new AttachmentActionBar(std::move(props), this);
        break;
    }
    case ActionBarKind::document: {
        if (choice.linkEditing) linkEditing_ = true;
        DocumentActionBar::Props props;
        props.editor = editor_;
        props.view = view_;
        props.leading = std::move(leading);
        props.showIndentButtons = choice.indentButtons;
        // Keeps linkEditing_ in step while the user opens and leaves the bar's address field.
        props.setLinkEditing = [self](bool editing) {
            if (self) self->linkEditing_ = editing;
        };
        props.unfocusEditor = [self] {
            if (self) self->unfocusEditor();
        };
        const auto urls = props_.urlHandler;
        props.launchUrl = [urls](const QUrl& url) {
            // Only web and mail addresses go to the system.
            if (urls && UrlHandler::mayOpen(url.toString())) urls->openUrl(url.toString(), UrlHandlerLaunchMode::externalApplication);
        };
        // Puts plain text straight on the system clipboard, without going through clipboard_ and
        // the app's HTML format.
        props.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
        bar = new DocumentActionBar(std::move(props), this);
        break;
    }
    case ActionBarKind::empty:
        // An empty bar consists of its leading part, so without one there is nothing to show.
        if (!leading) return;
        bar = makeEmptyActionBar(std::move(*leading), this);
        break;
    case ActionBarKind::task: {
        const auto node = std::dynamic_pointer_cast<const TaskItemNode>(props_.document->nodeById(nodeId));
        if (!node || !leading) return;
        const QString taskId = node->taskId();
        const auto openDetails = [self, taskId] {
            if (!self) return;
            // The editor gives up the focus first, so the keyboard is not left open behind the
            // task's details.
            self->unfocusEditor();
            if (self->props_.openTask) self->props_.openTask(taskId);
        };
        bar = makeTaskLineActionBar(editor_, *node, props_.taskLinePopovers, props_.integrations, openDetails, std::move(*leading), this);
        break;
    }
    default:
        return;
    }
    // Hidden until the overlay takes it over below; as a child of this widget it would otherwise
    // appear at the widget's top left corner.
    bar->hide();
    // A press on the bar is one inside the editor.
    new kit::TapRegion(bar, {.groupId = kZynDocumentEditorCategory});
    // The old bar is deleted from the event loop, as one of its own buttons may have led here.
    if (actionBar_) actionBar_->deleteLater();
    actionBar_ = bar;
    overlay->show(bar, kZynDocumentEditorCategory);
}

void ZynDocumentEditor::setHoveredNode(std::optional<QString> nodeId) {
    // Called for each mouse move over the editor. The comparison spares the rows a refresh as long
    // as the pointer stays in one line.
    if (hoveredNodeId_ == nodeId) return;
    hoveredNodeId_ = std::move(nodeId);
    rows_->refresh(*view_);
}

void ZynDocumentEditor::refreshRows() {
    rows_->refresh(*view_);
    // The task the route shows: the segment after "/tasks/".
    const QString path = props_.routePath ? props_.routePath() : QString();
    const qsizetype at = path.indexOf(QStringLiteral("/tasks/"));
    // "/tasks/" has 7 characters. In "/lists/12/tasks/ab3/edit" it is found at 9, so the text from
    // 16 is "ab3/edit" and its first section is "ab3". A path without the segment gives an empty
    // id.
    const QString taskId = at < 0 ? QString() : path.mid(at + 7).section(QLatin1Char('/'), 0, 0);
    // The rows refresh for other reasons as well; a route that still shows the same task must not
    // scroll the page again.
    if (taskId == routeTaskId_) return;
    routeTaskId_ = taskId;
    // A reveal still waiting for the task shown before is dropped, so quick changes of route end
    // in one scroll.
    if (revealTimer_) revealTimer_->cancel();
    revealTimer_.reset();
    if (taskId.isEmpty()) return;
    QPointer<ZynDocumentEditor> self(this);
    // The value is in microseconds: 300'000 is 0.3 s.
    revealTimer_ = kit::currentTimers().startTimer(kit::Micros(300'000), [self, taskId] {
        // The route may have moved on during the wait, so the id is compared once more before
        // scrolling.
        if (self && self->routeTaskId_ == taskId) self->revealTaskLine(taskId);
    });
}

// True when the line was found and laid out, even if it was in view already and nothing had to
// move.
bool ZynDocumentEditor::revealTaskLine(const QString& taskId) {
    // Walks the document the layout shows, so the ids match the rectangles asked for below.
    const kit::editor::Document& document = view_->documentLayout().document();
    for (int i = 0; i < document.nodeCount(); ++i) {
        const NodePtr node = document.nodeAt(i);
        if (typeid(*node) != typeid(TaskItemNode) || static_cast<const TaskItemNode&>(*node).taskId() != taskId) continue;
        const auto rect = view_->documentLayout().componentRect(node->id());
        if (!rect) return false;
        // Widened by the margin above and below, so the line does not end up flush with the edge.
        const QRectF shown = view_->documentToViewport(*rect).adjusted(0, -view_->props().revealMargin, 0, view_->props().revealMargin);
        if (view_->props().scrollsItself) {
            // In a view 500 high, a line from 450 to 560 scrolls down by min(60, 450) = 60. A tall
            // one from 100 to 700 scrolls by min(200, 100) = 100 and not 200, so its top stays in
            // sight.
            const qreal height = view_->height();
            if (shown.top() < 0)
                view_->setScrollOffset(view_->scrollOffset() + shown.top());
            else if (shown.bottom() > height)
                view_->setScrollOffset(view_->scrollOffset() + std::min(shown.bottom() - height, shown.top()));
        } else {
            // The view shows its full length and something around it scrolls, so the request goes
            // to its ancestors.
            kit::revealInAncestors(view_, shown);
        }
        return true;
    }
    return false;
}

std::optional<QString> ZynDocumentEditor::hoveredNodeAt(QPointF inView) const {
    // While the button is held, moves arrive from outside the view too; they hover no row.
    if (!view_->rect().contains(inView.toPoint())) return std::nullopt;
    // The layout is asked in document coordinates, so the scrolling is added first. The horizontal
    // position plays no part: the gutter beside a line belongs to its row.
    const qreal y = view_->toDocument(inView).y();
    const QString id = view_->documentLayout().nodeIdAtY(y);
    // Above the first line and below the last no row is hovered.
    const auto row = id.isEmpty() ? std::nullopt : view_->documentLayout().componentRect(id);
    if (!row || y < row->top() || y > row->bottom()) return std::nullopt;
    return id;
}

void ZynDocumentEditor::watchPointer(bool watching) {
    // Enter and Leave need not come in strict pairs; the check keeps the filter from being
    // installed or removed twice.
    if (watching == watchingPointer_) return;
    watchingPointer_ = watching;
    if (watching) {
        // A filter on the application sees the events of all its objects, so it is installed just
        // while the pointer is over the editor.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

// Serves two filters: the one on the view, always installed, and the one on the application. Apart
// from mouse moves, each branch tests watched == view_, so events of other objects pass through
// untouched.
bool ZynDocumentEditor::eventFilter(QObject* watched, QEvent* event) {
    // While the pointer is over the editor, the application's moves tell which row is hovered
    // (its handle shows): the lines' widgets do not track the pointer themselves, and a move
    // no widget tracks still passes the application's filters.
    if (event->type() == QEvent::MouseMove && watchingPointer_) {
        // The application's filter also sees objects that are no widgets, such as the native
        // window; the cast gives null for them.
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && (target == view_ || view_->isAncestorOf(target))) {
            const QPointF inView = view_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition());
            setHoveredNode(hoveredNodeAt(inView));
        }
        // Watching does not use up the move: false lets it reach its widget. A move over the view
        // itself passes both filters, and the second time the row is unchanged.
        return false;
    }
    if (watched == view_ && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::DragLeave ||
                             event->type() == QEvent::Drop))
        return handleDragEvent(event);
    if (watched == view_ && event->type() == QEvent::FocusIn && props_.recognizeDueDates) DateTimeRecognizers::prepareAhead();
    // The keyboard leaving meets the offer of the keys typed last.
    if (watched == view_ && event->type() == QEvent::FocusOut) runHeldRecognition();
    if (watched == view_ && event->type() == QEvent::Enter) watchPointer(true);
    if (watched == view_ && event->type() == QEvent::Leave) {
        watchPointer(false);
        // No further move arrives once the pointer has left, so the hovered row has to be cleared
        // here.
        setHoveredNode(std::nullopt);
    }
    // A press anywhere in the editor closes the block-type menu.
    if (watched == view_ && event->type() == QEvent::MouseButtonPress) hideBlockTypeMenu();
    if (watched == view_ && event->type() == QEvent::ContextMenu) {
        const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
        // The menu's commands work just while the view has the focus. The popup reason also keeps
        // the FocusIn branch below from scrolling the page under the menu.
        view_->setFocus(Qt::PopupFocusReason);
        QMenu* menu = contextMenu(at);
        // The menu's parent is the window; without this each right click would leave one more menu
        // behind.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
        // popup returns at once and the menu is open now, so the event ends here and nothing else
        // opens a menu for it.
        return true;
    }
    // The toolbar and the menu live in the overlay and do not move with the view, so they are
    // placed again.
    if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeFloatingParts();
    // The row holding the whole selection comes into view when the editor gains the focus from
    // the keyboard or the program (a click places its own caret where it lands, and coming back
    // to the window or from a menu leaves the scrolling as the user left it); the view made
    // smaller while focused brings it back up when it now hides below.
    if (watched == view_ && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            revealRowHoldingSelectionLater(true);
    }
    if (watched == view_ && event->type() == QEvent::Resize && view_->isEditorFocused()) revealRowHoldingSelectionLater(false);
    return QWidget::eventFilter(watched, event);
}

std::optional<QString> ZynDocumentEditor::rowHoldingSelection() const {
    const auto selection = props_.composer->selection();
    // A selection over several lines has no single row to bring into view.
    if (!selection || selection->base.nodeId != selection->extent.nodeId) return std::nullopt;
    return selection->base.nodeId;
}

void ZynDocumentEditor::revealRowHoldingSelectionLater(bool mayScrollUp) {
    // After the event: the view lays out its new size first.
    QPointer<ZynDocumentEditor> self(this);
    // The second argument ties the timer to this widget, so it does not fire after the widget is
    // destroyed.
    QTimer::singleShot(0, this, [self, mayScrollUp] {
        if (self) self->revealRowHoldingSelection(mayScrollUp);
    });
}

// Returns whether anything was scrolled. mayScrollUp is set when the focus arrived; after a resize
// the row is followed downwards only.
bool ZynDocumentEditor::revealRowHoldingSelection(bool mayScrollUp) {
    const auto id = rowHoldingSelection();
    // Asked again, since the focus may have left between the event and this call.
    if (!id || !view_->isEditorFocused()) return false;
    view_->layoutNow();
    const auto rect = view_->documentLayout().componentRect(*id);
    QWidget* host = rows_->host();
    if (!rect || !host || host->height() <= 0) return false;
    const QRectF row = view_->documentToViewport(*rect);
    // A margin of 5 % of the room the row leaves, above and below it.
    const qreal margin = 0.05 * std::max<qreal>(0, host->height() - row.height());
    // Negative when the row's top with its margin lies above the visible part; below is positive
    // when its bottom lies under it. With top 450, height 100, host 500 and margin 20 they are 430
    // and 70, and the view scrolls by 70.
    const qreal above = row.top() - margin;
    const qreal below = row.bottom() + margin - host->height();
    // Scrolling down is limited by above, so the row's top does not leave the view. A row 600 high
    // at top 50 in a host of 500 has above 50 and below 150 and moves by 50.
    qreal by = 0;
    if (mayScrollUp && above < 0) by = above;
    else if (below > 0) by = std::min(below, std::max<qreal>(0, above));
    if (by == 0) return false;
    // An editor that is a part of a longer page does not scroll by itself; the row is handed to
    // the ancestors, with the margin added to its rectangle.
    if (view_->isPageSegment()) {
        // The page scrolls the editor: it moves there over 400 ms when the focus came, at once otherwise.
        kit::revealInAncestors(host, row.adjusted(0, -margin, 0, margin), mayScrollUp ? 400 : 0);
    } else {
        view_->setScrollOffset(view_->scrollOffset() + by);
    }
    return true;
}

LocalDragData ZynDocumentEditor::dragDataOf(const QString& nodeId) const {
    const auto node = props_.document->nodeById(nodeId);
    // Throws for a line that has gone and for a sublist within a task's notes; startNodeDrag
    // catches both and starts no drag.
    if (!node) throw kit::StateError(QStringLiteral("No line %1 to drag.").arg(nodeId));
    const DocumentIdentifier& here = props_.documentId;
    // Tasks and sublists travel by id, since they exist apart from this document. Any other line
    // exists just here and travels with its whole content.
    if (typeid(*node) == typeid(TaskItemNode))
        return LocalDragData::task(TaskLocation::fromDocumentIdentifier(here), static_cast<const TaskItemNode&>(*node).taskId());
    if (typeid(*node) == typeid(SublistNode)) {
        const QString& sublistId = static_cast<const SublistNode&>(*node).sublistId();
        if (here.isTask())
            throw kit::StateError(
                QStringLiteral("Document %1 is being dragged from task %2, which should not be possible").arg(sublistId, here.id()));
        return LocalDragData::document(DocumentLocation::document(here.id()), sublistId);
    }
    // The line is serialized at the start of the drag, so the place it lands in can rebuild it
    // without access to this document.
    return LocalDragData::documentNode(DocumentNodeLocation::fromDocumentIdentifier(here),
                                       DraggedDocumentNode::fromJson(DocumentSerializer::serializeNode(node)));
}

void ZynDocumentEditor::startNodeDrag(const QString& nodeId) {
    const auto node = props_.document->nodeById(nodeId);
    if (!node || !editor_) return;
    std::optional<LocalDragData> data;
    // Built before anything is changed: if it fails, the menu and the selection stay as they were.
    try {
        data = dragDataOf(nodeId);
    } catch (...) {
        if (props_.errorReporting) props_.errorReporting->report(std::current_exception());
        return;
    }
    hideBlockTypeMenu();
    editor_->execute(EditRequests{std::make_shared<ClearSelectionRequest>()});
    // setMimeData hands the ownership to the drag, so it is not deleted here.
    auto* mime = new QMimeData;
    writeLocalDragData(*mime, *data);
    auto* drag = new QDrag(view_);
    drag->setMimeData(mime);
    // The line itself, a little faded, under the pointer.
    std::optional<kit::DragPictureShape> shape;
    // A line without a widget is dragged without a picture. shape is declared outside this block
    // because it has to last until exec has returned.
    if (QWidget* line = view_->widgetForNode(nodeId)) {
        // Sized in device pixels, so the picture is sharp on dense screens: a line of 400 by 30 at
        // a ratio of 2 gives 800 by 60. Setting the ratio afterwards lets the painter go on in the
        // line's own units.
        QPixmap picture(line->size() * line->devicePixelRatioF());
        picture.setDevicePixelRatio(line->devicePixelRatioF());
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        if (kit::DragPictureShape::needed()) {
            // Nothing blends the drag's window with what is behind it here, and its clear pixels
            // would show light: the line stands on the list's own background, opaque, in a card
            // with rounded corners that the window is cut to.
            QColor background = zyn::QuillaneTheme::of(view_).colorScheme().background;
            background.setAlpha(255);
            picture.fill(background);
            shape.emplace(kit::DragPictureShape::roundedOutline(line->size(), kLinePictureRadius));
        }
        // Set after the background was filled, so the card stays opaque and just the line on it is
        // faded.
        painter.setOpacity(0.8);
        // DrawChildren without DrawWindowBackground leaves the line's own background out, so what
        // was filled above shows through.
        line->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        drag->setPixmap(picture);
        // Below and right of the pointer, so that the line where it lands stays in sight.
        drag->setHotSpot(QPoint(-8, -6));
    }
    // A task may also be copied (into another list it then stands in both).
    const Qt::DropActions actions = typeid(*node) == typeid(TaskItemNode) ? Qt::MoveAction | Qt::CopyAction : Qt::MoveAction;
    // exec runs an event loop of its own, during which the drag may be destroyed; the guarded
    // pointer tells afterwards.
    QPointer<QDrag> running(drag);
    drag->exec(actions, Qt::MoveAction);
    if (running) running->deleteLater();
    // A drag that was cancelled sends no drop, so the indicator is cleared here too.
    showDropIndicator(std::nullopt);
}

// Two levels of optional: the outer is empty when there is no place to drop, the inner when the
// place is before the first line. Callers must test the outer one and pass the inner one on.
std::optional<std::optional<QString>> ZynDocumentEditor::dropAnchorAt(QPointF inView) const {
    const QStringList built = view_->builtNodeIds();
    // Limits the places to lines that are built now. The others have no measured position to
    // compare with the pointer.
    const std::set<QString> laidOut(built.begin(), built.end());
    const DocumentLayout& layout = view_->documentLayout();
    auto anchors = editorDropAnchors(layout.document(), layout, [&laidOut](const QString& id) { return laidOut.contains(id); });
    const auto place = dropPlaceFor(std::move(anchors), view_->toDocument(inView).y());
    if (!place) return std::nullopt;
    return place->dropAfter;
}

void ZynDocumentEditor::showDropIndicator(std::optional<double> documentY) {
    if (!documentY) {
        if (dropIndicator_) dropIndicator_->hide();
        return;
    }
    // The indicator is drawn in the same host as the row decorations, so it scrolls and clips as
    // they do.
    QWidget* host = rows_->host();
    if (!host) return;
    // The layer may have a new host since the last drag; the bar is then made again there, as a
    // child appears inside its parent.
    if (!dropIndicator_ || dropIndicator_->parentWidget() != host) {
        delete dropIndicator_.data();
        dropIndicator_ = new QWidget(host);
        dropIndicator_->setObjectName(QStringLiteral("editorDropIndicator"));
        // Keeps the bar out of the way of the drag, which would otherwise find it under the
        // pointer in place of the view.
        dropIndicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
        dropIndicator_->setAutoFillBackground(true);
        QPalette palette = dropIndicator_->palette();
        palette.setColor(QPalette::Window, props_.dark ? QColor(0x7A, 0xA7, 0xFF) : QColor(0x25, 0x90, 0xF2));
        dropIndicator_->setPalette(palette);
    }
    const qreal left = props_.documentPadding.left();
    const QPointF at = view_->documentToViewport(QRectF(0, *documentY, 1, 1)).topLeft();
    // A bar 2 pixels high centred on the place: y = 100.4 rounds to 100 and the bar starts at 99.
    // In a host 300 wide with paddings of 40 it is 220 wide; a host narrower than its paddings
    // gives 0, not a negative width.
    dropIndicator_->setGeometry(int(left), int(std::lround(at.y())) - 1, std::max(0, int(host->width() - left - props_.documentPadding.right())), 2);
    dropIndicator_->show();
    // Lines built later are stacked above older siblings, so the bar is raised each time it is
    // shown.
    dropIndicator_->raise();
}

bool ZynDocumentEditor::handleDragEvent(QEvent* event) {
    // Must be tested before the cast: the enter, move and drop events derive from QDropEvent, but
    // the leave event does not.
    if (event->type() == QEvent::DragLeave) {
        showDropIndicator(std::nullopt);
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    std::optional<DropData> data;
    try {
        if (drop->mimeData()) data = DropData::fromDropSession(MimeDataDropSession(*drop->mimeData()));
    } catch (...) {
        // A payload that does not decode lands nowhere.
    }
    const auto anchor = dropAnchorAt(drop->position());
    // Decided in the same way for each move and for the drop, so what the indicator promised is
    // what the drop does. A refused drag still counts as handled, so the view's own drop handling
    // does not see it.
    if (!data || !anchor || !canDropOnEditor(*data, props_.documentId)) {
        drop->ignore();
        showDropIndicator(std::nullopt);
        return true;
    }
    if (event->type() != QEvent::Drop) {
        // The line where it would land: midway between the lines around the place.
        const QStringList built = view_->builtNodeIds();
        const std::set<QString> laidOut(built.begin(), built.end());
        const DocumentLayout& layout = view_->documentLayout();
        const auto place = dropPlaceFor(editorDropAnchors(layout.document(), layout, [&laidOut](const QString& id) { return laidOut.contains(id); }),
                                        view_->toDocument(drop->position()).y());
        // The place is worked out again because dropAnchorAt returns just the line before it, not
        // the height for the indicator.
        showDropIndicator(place ? place->indicatorOffset : std::nullopt);
        drop->acceptProposedAction();
        return true;
    }
    // Gone before the drop changes the document, since its position belongs to the lines as they
    // were.
    showDropIndicator(std::nullopt);
    // The operation the user chose (Ctrl makes a copy where the drag allows one).
    const DropOperation operation = drop->proposedAction() == Qt::CopyAction ? DropOperation::copy : DropOperation::move;
    // Accepted before the lines are changed: the source's exec takes its result from the event,
    // not from how the edit goes.
    drop->acceptProposedAction();
    try {
        performEditorDrop(dropContext(), *data, operation, *anchor);
    } catch (...) {
        // The drop has been accepted by now, so a failure is reported and does not escape into the
        // event loop.
        if (props_.errorReporting) props_.errorReporting->report(std::current_exception());
    }
    return true;
}

void ZynDocumentEditor::addLineAtTop(BlockType type) {
    EditorDropContext context = dropContext();
    // At once: no drag's picture to wait for.
    context.runLater = nullptr;
    // The empty anchor stands for the place before the first line, the same value dropAnchorAt
    // gives there.
    addNewLine(context, type, std::nullopt);
}

// Built anew for each use, so a caller can change a field, as addLineAtTop does, without affecting
// later drops.
EditorDropContext ZynDocumentEditor::dropContext() {
    EditorDropContext context;
    context.documentId = props_.documentId;
    context.integrations = props_.integrations;
    context.editor = editor_;
    context.errorReporting = props_.errorReporting;
    QPointer<ZynDocumentEditor> self(this);
    context.insertMakeNode = [self](int index) {
        if (self) self->insertMakeNode(index);
    };
    context.requestFocus = [self] {
        if (self) self->view_->setFocus();
    };
    // Also false once the editor is destroyed, so delayed work can tell that there is nothing left
    // to act on.
    context.isShown = [self] { return self && self->isVisible(); };
    context.runLater = [self](int milliseconds, std::function<void()> run) {
        // The widget is the timer's context, so work still waiting is dropped with it.
        if (self) QTimer::singleShot(milliseconds, self, std::move(run));
    };
    return context;
}

ZynDocumentEditorScope ZynDocumentEditorScope::of(const QWidget* widget) {
    // Starts at the widget itself, so an editor finds its own scope, and of nested editors the
    // innermost wins. A null widget goes straight to the exception.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The cast takes the const away because the scope hands out an editor its users can act
        // on.
        if (auto* editor = qobject_cast<ZynDocumentEditor*>(const_cast<QWidget*>(w)))
            return {editor->props().editor, editor->props().integrations, editor};
    }
    throw kit::StateError(QStringLiteral("ZynDocumentEditorScope.of() was called with a context that does not contain a ZynDocumentEditorScope."));
}

}  // namespace quillane

#include "moc_zyn_document_editor.cpp"
