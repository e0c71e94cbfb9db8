#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/input/default_keyboard_actions.h"
#include "kit/editor/input/document_layout.h"
#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/input/text_input_client.h"
#include "kit/editor/model/attribution_set.h"
#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/document_position.h"
#include "kit/editor/view/component_builder.h"
#include "kit/editor/view/stylesheet.h"
#include "kit/widgets/sliver/extent_list.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QScrollBar;

namespace kit {
class Timer;
}

namespace kit::editor {

class Editor;
class DocumentComposer;
class EditorPlugin;
class EditorLayer;
class Clipboard;
class EditorPopover;
class EditorImageLoader;

// Where the view puts its layout, for code that needs it from outside (keyboard actions of the
// application, popovers placed at a text's bounds).
class DocumentLayoutHandle {
public:
    const DocumentLayout* layout() const { return layout_; }

private:
    friend class DocumentEditorView;
    const DocumentLayout* layout_ = nullptr;
};

enum class TapHandlingInstruction { continueHandling, halt };

struct DocumentTapDetails {
    QPointF documentOffset;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1;
};

// Asked first about every tap on content; `halt` keeps the view from placing the caret.
class ContentTapDelegate {
public:
    virtual ~ContentTapDelegate() = default;
    virtual TapHandlingInstruction onTap(const DocumentTapDetails& details) = 0;
    virtual std::optional<Qt::CursorShape> mouseCursorForContentHover(const DocumentPosition&) { return std::nullopt; }
};

// The editor's view: the document's nodes as components in one column. Nodes are laid out
// lazily: off screen a node has an estimated extent; only nodes within the cache extent around
// the visible part (and the caret's and the composition's nodes) have a component, and only
// those a widget, so a keystroke lays out one node. `componentByNodeId` answers for every node
// (stand-ins are laid out on demand). Alone, the view scrolls itself; with `scrollsItself`
// false it takes its whole height and reveals the caret through the scrolling views around it.
//
// Keys: Qt matches shortcuts on ShortcutOverride, before the key press, so the view runs its
// keyboard actions there: a halted key is accepted, as is a printable key or Enter no action
// took (typed, or the input client's newline action). A blocked key is not accepted and never
// typed: the window's shortcuts, then the parents get it. Key releases also run the actions.
class DocumentEditorView final : public QWidget,
                                 private DocumentLayout,
                                 private EditorScroller,
                                 private kit::sliver::SelfScrollingContent {
    Q_OBJECT
signals:
    void editorFocusChanged(bool focused);
    // The scroll offset moved (told after the layout pass that moved it, from the event loop).
    void scrollOffsetChanged(qreal offset);

public:
    using TapDelegateFactory = std::function<std::shared_ptr<ContentTapDelegate>(EditorViewContext&)>;
    using TextInputDecoratorFactory = std::function<std::unique_ptr<TextInputClient>(TextInputClient& toolkitClient)>;

    struct Props {
        Editor* editor = nullptr;            // the editor; required unless a preview
        const Document* document = nullptr;  // a preview's document (read-only)
        std::vector<ComponentBuilderPtr> componentBuilders = defaultComponentBuilders();
        Stylesheet stylesheet = Stylesheet::defaults();
        std::vector<StylePhase> customStylePhases;
        std::vector<KeyboardAction> keyboardActions = DefaultKeyboardActions::defaults();
        std::vector<TapDelegateFactory> tapDelegateFactories;
        TextInputDecoratorFactory textInputDecorator;
        TextInputConfiguration inputConfiguration;
        DocumentLayoutHandle* documentLayoutKey = nullptr;
        std::vector<std::shared_ptr<EditorPlugin>> plugins;
        std::vector<std::shared_ptr<EditorLayer>> layers;
        // With a clipboard, Ctrl+C, X, V and A come first in the keyboard actions.
        std::shared_ptr<Clipboard> clipboard;
        // Brings the pictures of image blocks; without one they show their box and alt text.
        std::shared_ptr<EditorImageLoader> imageLoader;
        bool readOnly = false;
        bool scrollsItself = true;
        // What shows behind the lines where they scroll themselves is one colour (they paint
        // nothing behind their text): a scroll by whole pixels moves their painted pixels and
        // paints only what comes into view.
        bool plainBackground = false;
        bool highlightEmptyBlocksInSelection = true;
        bool showComposingUnderline = true;
        bool blinkCaret = true;
        // Interaction mode (a press on a link opens it rather than placing the caret there)
        // follows the keyboard: on while the editor does not have it, off while it does.
        bool interactionModeWhileUnfocused = false;
        qreal caretWidth = 2;
        qreal cacheExtent = 250;
        // Extra room kept visible around the caret when a user's selection change reveals it.
        qreal revealMargin = 24;
    };

    explicit DocumentEditorView(Props props, QWidget* parent = nullptr);
    ~DocumentEditorView() override;

    const Props& props() const { return props_; }
    const DocumentLayout& documentLayout() const { return *this; }
    CommonEditorOperations* commonOps() const { return ops_.get(); }
    TextInputClient* textInputClient() const;
    EditorViewContext* editorViewContext() const { return context_.get(); }

    // Makes the view a segment of a page's large-list viewport (after the segments already
    // there): the page scrolls it, the view covers only the part that shows and lays out what
    // shows, and a user's selection change reveals the caret through the page. Only for a view
    // that scrolls itself; its own scroll bar goes.
    void placeInPage(kit::sliver::SliverScrollView& page);
    // As placeInPage, for a segment the page already holds (its place among the others fixed
    // before the view was made): the segment's widget is one the view fills (a frame around it)
    // and its content hands on to what this returns, from now until the view goes.
    kit::sliver::SelfScrollingContent& joinPageSegment(kit::sliver::SliverScrollView& page, kit::sliver::Sliver& segment);
    bool isPageSegment() const { return segment_ != nullptr; }

    // Scrolling (the view's own, or the page's for a segment): offset of the column's top above
    // the view's top.
    qreal scrollOffset() const { return scroll_; }
    void setScrollOffset(qreal offset);
    qreal contentHeight() const;
    // How many nodes have a component (built or stand-in) and how many a widget.
    int componentCount() const { return int(entries_.size()); }
    // How many view models of lines the view has built so far: a key builds the typed line's,
    // and those of the lines whose selection changed.
    std::uint64_t viewModelsBuilt() const { return viewModelsBuilt_; }
    int widgetCount() const;
    bool caretShown() const;
    // Whether the editor counts as focused: it has Qt's focus, or the focus is inside one of
    // its EditorPopoverScopes.
    bool isEditorFocused() const;
    // Popovers that take keys before the keyboard actions (the last added first).
    void addPopover(EditorPopover* popover);
    void removePopover(EditorPopover* popover);
    EditorPopover* topPopover() const;
    // Hides the caret layer (a picture of the content without it), or shows it again.
    void setCaretHidden(bool hidden);
    // The caret's rect in the view's coordinates (none without a selection).
    std::optional<QRectF> caretRectInView() const;
    // The document coordinates of a point of the view.
    QPointF toDocument(QPointF viewPoint) const;
    // The widget that shows a node, if built.
    QWidget* widgetForNode(const QString& nodeId) const;
    // The widget the nodes' widgets stand in.
    QWidget* nodesParent() const { return viewport_; }
    // Scrolls (the view's own offset, or the scrolling views around it) by the least movement
    // that shows the node's box grown below by `extraBelow`: a box above the visible part comes
    // to its top, one below to its bottom, one that shows stays. Nothing for an unknown node.
    void revealNode(const QString& nodeId, qreal extraBelow = 0);
    // Lays out now what changed (the view also does it after each change it hears).
    void layoutNow();
    // Builds the view models of these nodes again and draws them: what they show changed
    // outside the document (a picture that arrived, a record the page holds).
    void refreshNodes(const QStringList& nodeIds);
    // The nodes that have a component now.
    QStringList builtNodeIds() const;
    // Whether `widget` is the one a node's component draws in (a line of the document), as
    // opposed to a layer's widget in the same host.
    static bool drawsANode(const QObject* widget);
    // Document coordinates to the coordinates of the layers' host.
    QRectF documentToViewport(const QRectF& rect) const;

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class ComponentHost;
    class CaretLayer;
    struct Entry {
        std::unique_ptr<ComponentViewModel> viewModel;
        std::unique_ptr<NodeComponent> component;
        QPointer<ComponentHost> widget;
        qreal laidOutWidth = -1;
        // The view's inputs the view model was built from (see `inputs_`).
        std::uint64_t builtFor = 0;
    };

    // DocumentLayout
    const Document& document() const override;
    const DocumentComponent* componentByNodeId(const QString& nodeId) const override;
    std::optional<QRectF> componentRect(const QString& nodeId) const override;
    QString nodeIdAtY(qreal y) const override;
    // EditorScroller
    qreal viewportHeight() const override;
    void scrollBy(qreal dy) override;
    // SelfScrollingContent
    double contentExtent() const override { return contentHeight(); }
    void setContentScroll(double offset) override;

    DocumentComposer* composer() const;
    void attach();
    void syncNodes() const;
    qreal columnWidth() const;
    qreal columnLeft() const;
    qreal topOf(int index) const;
    qreal estimateFor(int index) const;
    std::unique_ptr<ComponentViewModel> viewModelFor(const DocumentNode& node) const;
    void applyLoadedImage(ComponentViewModel& viewModel) const;
    void onImageLoaded(const QString& url, const QImage& image);
    // Builds the node's view model and lays its component out as needed; with `keepBuilt`, a
    // line built from the view's inputs now and laid out at the column's width stays as it is.
    Entry* ensureEntry(int index, bool keepBuilt = false) const;
    QRectF visibleDocumentRect() const;
    // What a layout pass follows. `any`: anything the lines show may have changed (the nodes'
    // order, a size, a picture, what the page holds): the lines in view build their view models
    // again. `scroll`: a scroll alone; the lines built since keep theirs. `edit`: only the texts or
    // spans of the nodes the document named (marked by `onDocumentChanged`) and the composer
    // changed: those lines, and the lines the selection or the composing region left or reached,
    // build again, the others keep theirs (a key at the end of a long list builds one line).
    enum class Pass { any, scroll, edit };
    void layoutPass(Pass pass = Pass::any);
    // Marks the lines the selection and the composing region left or reached since the last pass
    // to build again; false when one of them spans more than one node then or now (the lines
    // between show it): the pass then builds every line.
    bool markSelectionLines();
    void placeViewport();
    void placeWidgets(const QRectF& keep, bool scrolledOnly);
    // The whole pixels the lines' painted pixels can move by to show the offset now (0: paint
    // them anew), with what the effects around cut of them.
    int pixelShift(QRegion& cuts) const;
    void updateCaret();
    void restartBlink();
    void revealCaret();
    // `wanted` in the view's coordinates.
    void reveal(const QRectF& wanted);
    void onDocumentChanged(const DocumentChangeLog& changes);
    void onComposerChanged();
    void onFocusChanged();
    // After the event that moved the focus, so that the press that focused the editor first
    // meets the mode of an editor without the keyboard.
    void followFocusWithInteractionModeLater();
    bool runKeyChain(QKeyEvent* event, bool fromOverride);
    void typeOrNewline(const KeyEvent& key);
    std::optional<DocumentPosition> positionAtView(QPointF viewPoint) const;
    void selectAt(QPointF viewPoint, bool expand, int clickCount);
    void reportError(std::exception_ptr error) const;

    Props props_;
    QPointer<Editor> editorGuard_;
    std::unique_ptr<CommonEditorOperations> ops_;
    std::unique_ptr<DocumentTextInputClient> toolkitClient_;
    std::unique_ptr<TextInputClient> decoratedClient_;
    std::unique_ptr<EditorViewContext> context_;
    std::vector<std::shared_ptr<ContentTapDelegate>> tapDelegates_;
    QWidget* viewport_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    CaretLayer* caret_ = nullptr;
    kit::Subscription documentSubscription_;
    kit::Subscription composerSubscription_;

    // The column: the node ids in document order and the list core's extents for them
    // (measured, or estimated until laid out), whose offset index gives the nodes' tops.
    mutable std::vector<QString> ids_;
    mutable kit::sliver::ExtentList extents_;
    mutable bool structureDirty_ = true;
    mutable std::unordered_map<QString, Entry> entries_;
    // The widgets of lines that left the cache, for the lines that come (placeWidgets).
    std::vector<QPointer<ComponentHost>> spareWidgets_;
    mutable qreal laidOutColumnWidth_ = -1;
    // Counts the passes that may follow a change of what the lines show; a line built since the
    // last one keeps its view model through the scrolls and edits that follow (an edit marks the
    // lines it changed: `Entry::builtFor` 0).
    std::uint64_t inputs_ = 1;
    // The selection and composing region the lines were last built with.
    struct BuiltSelection {
        std::optional<DocumentSelection> selection;
        std::optional<DocumentRange> composingRegion;
        bool operator==(const BuiltSelection&) const = default;
    };
    BuiltSelection builtSelection_;
    // How many view models the passes built (the lines they built again), for tests.
    mutable std::uint64_t viewModelsBuilt_ = 0;
    // Pictures of image blocks by URL: loaded, loading, or failed (not asked again by this view).
    mutable std::unordered_map<QString, QImage> images_;
    // With a loader that keeps the pictures itself: those being loaded, those that failed, and
    // the answers not yet taken by the blocks laid out for them.
    mutable std::unordered_set<QString> imagesAsked_;
    mutable std::unordered_set<QString> imagesFailed_;
    mutable std::unordered_map<QString, QImage> imagesArrived_;
    mutable bool askingImage_ = false;

    qreal scroll_ = 0;
    qreal toldScroll_ = 0;
    // The offset and the viewport's size the widgets were last placed at: what the screen shows.
    std::optional<qreal> placedScroll_;
    QSize placedSize_;
    QPointer<kit::sliver::SliverScrollView> page_;
    kit::sliver::Sliver* segment_ = nullptr;
    qreal reportedExtent_ = -1;
    bool inPass_ = false;
    bool barToggled_ = false;
    bool overrideTaken_ = false;
    int overrideKey_ = 0;
    std::optional<ExecutionInstruction> overrideResult_;
    bool hadComposingRegion_ = false;
    bool caretHidden_ = false;
    bool editorFocused_ = false;
    std::vector<QPointer<EditorPopover>> popovers_;
    std::optional<DocumentSelection> lastSelection_;
    // What the composer held when the pass run for a change of the document ended. The composer
    // tells of the same transaction right after the document: when it still holds that, its
    // pass would lay out the same again (the second pass of every key).
    struct ComposerState {
        std::optional<DocumentSelection> selection;
        std::optional<DocumentRange> composingRegion;
        AttributionSet attributions;
        bool interactionMode = false;
        bool operator==(const ComposerState&) const = default;
    };
    static ComposerState composerState(const DocumentComposer& composer);
    std::optional<ComposerState> laidOutForDocument_;
    // Pointer gestures.
    bool dragging_ = false;
    int clickCount_ = 0;
    qint64 lastClickMs_ = 0;
    QPointF lastClickPos_;
};

// A read-only view over any document.
class DocumentPreview final : public QWidget {
    Q_OBJECT
public:
    DocumentPreview(const Document& document, Stylesheet stylesheet = Stylesheet::defaults(),
                    std::vector<ComponentBuilderPtr> builders = defaultComponentBuilders(), QWidget* parent = nullptr);
    DocumentEditorView& view() const { return *view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DocumentEditorView* view_;
};

}  // namespace kit::editor
