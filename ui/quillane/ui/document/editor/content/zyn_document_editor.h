#pragma once

// The view that edits a list's body or a task's notes: the toolkit's editor view with the
// application's line components, keys, tags popover, block-type menu and formatting toolbar.

#include "kit/async/clock.h"
#include "kit/async/subscription.h"
#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/widgets/animated_value.h"
#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_items.h"
#include "ui/quillane/ui/document/editor/content/action_bar_choice.h"
#include "ui/quillane/ui/document/editor/content/editor_drops.h"
#include "ui/quillane/ui/document/editor/html/html_clipboard_commands.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/quillane/ui/document/editor/shortcuts/editor_view_shortcuts.h"
#include "ui/quillane/utils/local_folders.h"
#include "ui/quillane/ui/document/editor/view/task_line_popovers.h"

#include <QMarginsF>
#include <QRectF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace kit {
class EngineInstance;
}

namespace kit::editor {
class DocumentEditorView;
}

namespace quillane {

class EditorPhoneToolbar;

class AutoStyleTextPatterns;
class BlockTypeSelectionMenu;
class BlockTypeSelectionMenuController;
class DocumentEditorTagsPlugin;
class DocumentEditorTagsPopover;
class DocumentEmbedWatcher;
class EditorFormatOptionsToolbar;
class NewItemDividerLayer;
class RowDecorationLayer;
class ErrorReportingService;
class MakeContext;
class TaskItemNodeUpdateHandler;
class UrlHandler;

inline const QString kZynDocumentEditorCategory = QStringLiteral("ZynDocumentEditor");
inline const QString kBlockTypeSelectionMenuOrigin = QStringLiteral("block type selection menu");

class ZynDocumentEditor final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        kit::editor::Editor* editor = nullptr;
        std::shared_ptr<kit::editor::MutableDocument> document;
        std::shared_ptr<kit::editor::DocumentComposer> composer;
        DocumentIdentifier documentId = DocumentIdentifier::document(QString());
        std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
        std::shared_ptr<TaskItemNodeUpdateHandler> taskItemNodeUpdateHandler;
        // Keys before the view's own, and after its task keys (before the toolkit's).
        std::vector<kit::editor::KeyboardAction> leadingKeyboardActions;
        std::vector<kit::editor::KeyboardAction> trailingKeyboardActions;
        // The page's "@", "#" and "/" tags, attached to the editor by the page; none: no tags.
        DocumentEditorTagsPlugin* tagsPlugin = nullptr;
        BlockTypeSelectionMenuItemsBuilder blockTypeMenuItemsBuilder;
        std::shared_ptr<UrlHandler> urlHandler;
        // What finds the links of task titles (their favicons); none: the editor makes its own.
        std::shared_ptr<const AutoStyleTextPatterns> linkPatterns;
        std::shared_ptr<ErrorReportingService> errorReporting;
        // The page opens a task's details (Ctrl+Enter).
        std::function<void(const QString& taskId)> openTask;
        // Talk at a line (its Ctrl+T, the block-type menus' Talk): the page opens the dictation
        // growing from the line (window coordinates, none when it is not laid out) that puts its
        // words after it, at `index` of the body's lines. None: Talk does nothing here (Ctrl+T
        // goes on to the window).
        std::function<void(std::optional<int> index, std::optional<QRectF> lineInWindow)> openTalk;
        std::function<void(const QString& message)> showSnackbar;
        // The folders a picture's "file" address may name.
        LocalFolders localFolders;
        // Closes a task's details when they are open (before its line is deleted from its menu).
        std::function<void(QString taskId)> closeTaskDetails;
        // The page's view models of the task lines' popovers (none: the popovers' plain ones).
        TaskLinePopoverFactories taskLinePopovers;
        // Due dates typed in a task line's title ("Buy milk tomorrow") are offered in their
        // popover and, accepted, become the task's (in the popovers' hour cycle).
        bool recognizeDueDates = false;
        QMarginsF documentPadding{0, 16, 0, 12};
        // The page behind the lines is one colour where they scroll: a scroll moves their
        // painted pixels (kit::editor::DocumentEditorView's plainBackground).
        bool plainBackground = false;
        // The route's path: a task line whose task it shows is highlighted.
        std::function<QString()> routePath;
        bool dark = false;
        // Where copy, cut and paste go in the app's HTML format; Qt's clipboard when unset.
        EditorClipboard clipboard;
        // The page's AI writer; none: no "Make:" prompts are submitted.
        std::shared_ptr<MakeContext> makeContext;
        // The sound of a task line's box checked (true) or unchecked (false); none: silent.
        std::function<void(bool completed)> playCompletionSound;
        // True while a tutorial's coachmark shows: the rows show no handle and no task-details
        // arrow, task lines no hint, assignee button or context menu and they open on no click.
        // None: never.
        std::function<bool()> coachmarkActive;
        // The engine whose touch menus open here: a finger held on the text opens its Cut, Copy
        // and Paste. None: no touch menu.
        kit::EngineInstance* engine = nullptr;
    };

    // What the system's writing tools are given: the text of the selection (a caret's whole
    // line), its rectangle on the screen, and where their replacement goes.
    struct WritingToolsConfiguration {
        QString text;
        QRectF rect;
        std::function<void(QString)> replace;
    };

    // What a context menu over the editor offers and does.
    struct MenuContext {
        std::function<void()> onCut;
        std::function<void()> onCopy;
        std::function<void()> onPaste;
        // Prepares the selection for a menu at a global position.
        std::function<void(QPointF globalPosition)> onContextMenu;
        std::function<std::optional<WritingToolsConfiguration>()> getWritingToolsConfiguration;
    };

    explicit ZynDocumentEditor(Props props, QWidget* parent = nullptr);
    ~ZynDocumentEditor() override;

    kit::editor::DocumentEditorView* view() const { return view_; }
    const Props& props() const { return props_; }
    BlockTypeSelectionMenuController& blockTypeMenuController() const { return *menuController_; }
    BlockTypeSelectionMenu* blockTypeMenu() const;
    EditorFormatOptionsToolbar* formatToolbar() const;
    DocumentEditorTagsPopover* tagsPopover() const;
    // The gutter's "+" between lines.
    const NewItemDividerLayer& newItemDividers() const { return *dividers_; }
    // The rows' highlights and handles.
    const RowDecorationLayer& rowDecorations() const { return *rows_; }
    // The route changed: the rows' highlights follow it, and 300 ms after a task's details open
    // beside the list its line is scrolled into view.
    void refreshRows();
    // Scrolls the first line of `taskId` into view; false without one.
    bool revealTaskLine(const QString& taskId);
    void setHoveredNode(std::optional<QString> nodeId);

    // Drags and drops. A line dragged by its handle carries what it shows: its task, its list, or
    // the line itself (a sublist dragged out of a task's notes is a StateError).
    LocalDragData dragDataOf(const QString& nodeId) const;
    // Clears the selection and runs the drag of a line (Qt's drag loop).
    void startNodeDrag(const QString& nodeId);
    // The line after which a drop at a point of the view lands (none inside: the top), or no
    // place at all.
    std::optional<std::optional<QString>> dropAnchorAt(QPointF inView) const;
    // The 2-pixel line where a drop would land, while a drag that may land is over the editor.
    QWidget* dropIndicator() const { return dropIndicator_; }

    // The action bar the selection asked for after the last edit (the page's action-bar overlay
    // shows none on this desktop; a selection gone hides its bar).
    const ActionBarChoice& actionBarChoice() const { return actionBarChoice_; }
    // On a phone the bar for that choice, handed to the page's overlay with the tap group
    // "ZynDocumentEditor" (editor_action_bars.h); none on the desktop, and none while no selection.
    QWidget* actionBar() const { return actionBar_; }
    // The link-editing flag: a document bar over a link turns it on, the selection's end off.
    bool isInLinkEditingMode() const { return linkEditing_; }

    // The block-type menu of a line beside that line; hidden with Escape, a pick or a press.
    void openBlockTypeMenu(const QString& nodeId);
    void hideBlockTypeMenu();
    // The formatting toolbar over the selection, in link editing when `editLink`.
    void showFormatToolbar(bool editLink);
    // The caret at the end of the last line, the keyboard in the editor: the press on the room
    // below the lines. A last line that takes no text (a divider, a file, a list) gets an empty
    // line after it for the caret. False for an empty document.
    bool placeSelectionAtLastNode();
    // A new empty line between two lines, with the caret in it (the gutter's "+").
    void createNewItem(const std::optional<QString>& previousNodeId, const std::optional<QString>& nextNodeId);
    // Runs the due-date recognition the last keys left waiting for their frame, if any: before
    // what reads the lines' marks and the offer.
    void runHeldRecognition();
    // The line holding the whole selection (its base and extent), if any.
    std::optional<QString> rowHoldingSelection() const;
    // Scrolls that line into view, with a margin of 5 % of the room it leaves, while the editor
    // has the focus; with `mayScrollUp` false only a line hidden below moves. True when it scrolled.
    bool revealRowHoldingSelection(bool mayScrollUp);
    // The page's light switch: the editor gaining the focus turns the nearest switch on with a
    // "Done" that takes the focus away (tinted with the cover's colour), losing it turns the switch
    // off. While a switch is on and the editor does not hold the focus (something else on the
    // page is being edited), the rows fade to what the page's dimming cover leaves of them.
    // The rows' opacity now (1 undimmed).
    double rowsOpacity() const;
    // The key-chain's shortcut delegate (tests run its uses directly).
    EditorViewShortcutsDelegate shortcutsDelegate();

    // The page's bottom bar and drops of a new "Make" line: a prompt at `nodeIndex` (or where the
    // caret is), or its submission; while a generation runs, its stop.
    void insertMakeNode(int nodeIndex);
    // The page's bottom bar: a new line of `type` before the first line (nothing in an empty
    // document), the caret in it when it takes text; make: a prompt at the top.
    void addLineAtTop(BlockType type);
    MenuContext menuContext();
    // The menu a right click shows (Cut, Copy, Paste); the caller owns it. The selection is
    // prepared for `globalPosition` first.
    QMenu* contextMenu(QPointF globalPosition);
    // On a phone (Android, iOS without the system's own menu) the floating text toolbar over this
    // editor: Cut, Copy and Paste in the app's HTML format, and on Android Select all; a command
    // hides it. None on the desktop.
    EditorPhoneToolbar* phoneToolbar(QWidget* parent);
    const EditorClipboard& clipboard() const { return clipboard_; }

    // This view goes while its editor stays and a new view takes it over (a new brightness): a
    // generation of the AI writer that runs goes on into the document rather than going with it.
    void handOverToNextView() { handsOver_ = true; }

    // The dictation at a line, through `openTalk` (nothing without it or for a missing line).
    void openTalkAt(const QString& nodeId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a drop or the bottom bar's new line needs of this editor.
    EditorDropContext dropContext();
    std::vector<kit::editor::KeyboardAction> keyboardActions();
    std::vector<kit::editor::KeyboardAction> clipboardAndMakeKeys();
    void cut();
    void copy();
    void paste();
    void prepareSelectionForMenu(QPointF globalPosition);
    std::optional<kit::editor::DocumentSelection> writingToolsSelection() const;
    std::optional<WritingToolsConfiguration> writingToolsConfiguration();
    AttachmentLookup attachmentLookup() const;
    bool perform(const EditorViewShortcutUse& use);
    void placeFloatingParts();
    std::optional<QRectF> nodeRectInOverlay(const QString& nodeId) const;
    std::optional<QRectF> selectionRectInOverlay() const;
    std::optional<QRectF> handleRectInOverlay(const QString& nodeId) const;
    QWidget* overlay() const;
    void onSelectionChanged();
    std::optional<QString> hoveredNodeAt(QPointF inView) const;
    // A drag's enter, move, leave or drop over the view.
    bool handleDragEvent(QEvent* event);
    void showDropIndicator(std::optional<double> documentY);
    // After the current events: the action bar the selection asks for.
    void chooseActionBarLater();
    void showActionBar(const ActionBarChoice& choice);
    void watchPointer(bool watching);
    void onEditorFocusChanged(bool focused);
    // A press outside the editor's group: the block-type menu closes and the editor loses the focus.
    void onTapOutsideEditor();
    // Takes the focus from the editor (and from its own bars).
    void unfocusEditor();
    void followLightSwitch();
    void revealRowHoldingSelectionLater(bool mayScrollUp);
    // Draws again the lines whose "Make:" look may have changed (the generation's prompt, the
    // caret's lines now and before).
    void refreshMakeLines();
    // A prompt that left the document while its generation ran (deleted with a selection, by
    // another device) takes its generation with it, unapplied.
    void dropMakeSessionWithoutPromptLater();

    Props props_;
    QPointer<kit::editor::Editor> editor_;
    kit::editor::DocumentEditorView* view_ = nullptr;
    std::unique_ptr<DocumentEmbedWatcher> embedWatcher_;
    std::shared_ptr<NewItemDividerLayer> dividers_;
    std::shared_ptr<RowDecorationLayer> rows_;
    // The task the route shows beside the list, and the pending scroll to its line.
    QString routeTaskId_;
    std::shared_ptr<kit::Timer> revealTimer_;
    std::optional<QString> hoveredNodeId_;
    bool watchingPointer_ = false;
    QPointer<QWidget> dropIndicator_;
    ActionBarChoice actionBarChoice_;
    bool actionBarPending_ = false;
    QPointer<QWidget> actionBar_;
    bool linkEditing_ = false;
    // Closes the block-type row open in the bar's place, while one is.
    std::function<void()> closeBlockTypePopover_;
    std::unique_ptr<BlockTypeSelectionMenuController> menuController_;
    QPointer<BlockTypeSelectionMenu> menu_;
    QPointer<EditorFormatOptionsToolbar> toolbar_;
    QPointer<DocumentEditorTagsPopover> tagsPopover_;
    std::optional<QString> menuNodeId_;
    kit::Subscription selectionListening_;
    kit::Subscription documentListening_;
    kit::Subscription makeListening_;
    QStringList makeLines_;
    bool hadFocus_ = false;
    bool handsOver_ = false;
    std::unique_ptr<kit::AnimatedValue<double>> dim_;
    EditorClipboard clipboard_;
};

// What the editor's line components and views reach through the editor around them.
struct ZynDocumentEditorScope {
    kit::editor::Editor* editor = nullptr;
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
    ZynDocumentEditor* view = nullptr;

    // The nearest enclosing editor's scope; a widget outside any editor is a programming error
    // (StateError).
    static ZynDocumentEditorScope of(const QWidget* widget);
};

}  // namespace quillane
