#include "kit/editor/view/document_editor_view.h"

#include "kit/async/clock.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/view/caret_blink.h"
#include "kit/editor/view/clipboard.h"
#include "kit/editor/view/editor_plugin.h"
#include "kit/editor/view/editor_popover.h"
#include "kit/editor/view/image_loader.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QToolTip>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_set>

namespace kit::editor {

namespace {

// Extents go into the column on a grid of 1/64 px, the text layout's own unit: their sums in
// the offset index are then exact in any order, so a node's top is where the one above ends and
// does not depend on the order the nodes were measured in. Only heights off the grid (a picture
// scaled to the column) move, by less than 1/128 px.
qreal onExtentGrid(qreal extent) { return std::round(extent * 64) / 64; }
}

// Shows one component; presses, menus and tooltips it does not use go on to the view. The
// component hears whether the pointer is over it (also a new component under a resting pointer).
class DocumentEditorView::ComponentHost final : public QWidget {
public:
    ComponentHost(NodeComponent* component, const DocumentEditorView& view, QWidget* parent)
        : QWidget(parent), component_(component), view_(&view) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setAttribute(Qt::WA_Hover);
    }
    void setComponent(NodeComponent* component) {
        component_ = component;
        if (component_) component_->setHovered(underMouse());
    }
    bool hasComponent() const { return component_ != nullptr; }

protected:
    bool event(QEvent* event) override {
        // Between its line leaving the cache and the line that comes taking it, no component.
        if (!component_) return QWidget::event(event);
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            if (component_->setHovered(event->type() == QEvent::HoverEnter)) update();
            break;
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = component_->toolTipAt(help->pos());
            if (text.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), text, this);
            }
            return true;
        }
        default: break;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (!component_) return;
        QPainter painter(this);
        // The exposed rect as the painter's clip: a long paragraph paints only its lines in it.
        painter.setClipRect(event->rect());
        component_->paint(painter);
    }
    // A component's own press or menu runs edits and opens popovers: an error there is reported,
    // never let out of the event handler.
    void mousePressEvent(QMouseEvent* event) override {
        if (!component_) return event->ignore();
        try {
            if (event->button() == Qt::LeftButton && component_->handlePressIn(event->position(), this)) {
                event->accept();
                update();
                return;
            }
        } catch (...) {
            view_->reportError(std::current_exception());
            event->accept();
            return;
        }
        event->ignore();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!component_) return event->ignore();
        try {
            if (component_->handleContextMenu(event->pos(), event->globalPos(), this)) {
                event->accept();
                return;
            }
        } catch (...) {
            view_->reportError(std::current_exception());
            event->accept();
            return;
        }
        event->ignore();
    }

private:
    NodeComponent* component_;
    const DocumentEditorView* view_;
};

// The caret: a bar at the selection's extent, blinking on the window context's timers.
class DocumentEditorView::CaretLayer final : public QWidget {
public:
    explicit CaretLayer(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QColor color;
    bool on = true;

    void stop() {
        if (timer) timer->cancel();
        timer.reset();
    }
    std::shared_ptr<kit::Timer> timer;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!on) return;
        QPainter(this).fillRect(rect(), color);
    }
};

DocumentEditorView::DocumentEditorView(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    if (!props_.editor && !props_.document) throw std::invalid_argument("DocumentEditorView needs an editor or a document");
    if (!props_.editor) props_.readOnly = true;
    editorGuard_ = props_.editor;
    setFocusPolicy(props_.readOnly ? Qt::NoFocus : Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, !props_.readOnly);
    setCursor(Qt::IBeamCursor);
    // Listening from the start: the lines placed under a resting pointer know where it is.
    kit::listenToThePointer();
    viewport_ = new QWidget(this);
    viewport_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    viewport_->setFocusPolicy(Qt::NoFocus);
    caret_ = new CaretLayer(viewport_);
    caret_->color = props_.stylesheet.caretColor;
    caret_->hide();
    if (props_.scrollsItself) {
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        // In the stylesheet's colours (a dark page gets no light platform bar).
        if (const QColor thumb = props_.stylesheet.scrollBarThumbColor; thumb.isValid()) kit::styleThinScrollBar(*scrollBar_, thumb);
        connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
            if (!inPass_) setScrollOffset(value);
        });
    }
    if (props_.clipboard) {
        auto actions = clipboardKeyboardActions(props_.clipboard);
        props_.keyboardActions.insert(props_.keyboardActions.begin(), actions.begin(), actions.end());
    }
    for (const auto& plugin : props_.plugins) {
        auto actions = plugin->keyActions();
        props_.keyboardActions.insert(props_.keyboardActions.begin(), actions.begin(), actions.end());
        auto builders = plugin->builders();
        props_.componentBuilders.insert(props_.componentBuilders.begin(), builders.begin(), builders.end());
        for (auto& layer : plugin->layers()) props_.layers.push_back(std::move(layer));
        if (props_.editor) plugin->attach(*props_.editor);
    }
    if (props_.editor) {
        ops_ = std::make_unique<CommonEditorOperations>(*props_.editor, [this]() -> const DocumentLayout& { return *this; });
        toolkitClient_ = std::make_unique<DocumentTextInputClient>(*ops_);
        if (props_.textInputDecorator) decoratedClient_ = props_.textInputDecorator(*toolkitClient_);
        context_ = std::make_unique<EditorViewContext>(EditorViewContext{*props_.editor, props_.editor->document(),
                                                                         props_.editor->composer(),
                                                                         [this]() -> const DocumentLayout& { return *this; },
                                                                         *ops_, this});
        for (const auto& factory : props_.tapDelegateFactories)
            if (auto delegate = factory(*context_)) tapDelegates_.push_back(std::move(delegate));
    }
    if (props_.documentLayoutKey) props_.documentLayoutKey->layout_ = this;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { onFocusChanged(); });
    if (props_.interactionModeWhileUnfocused && !props_.readOnly) followFocusWithInteractionModeLater();
    attach();
}

DocumentEditorView::~DocumentEditorView() {
    // Popovers inside the view go with its children, after its members: they let go of it now.
    const std::vector<QPointer<EditorPopover>> popovers = popovers_;
    for (const auto& popover : popovers)
        if (popover) popover->close();
    caret_->stop();
    if (editorGuard_)
        for (const auto& plugin : props_.plugins) plugin->detach(*editorGuard_);
    if (props_.documentLayoutKey && props_.documentLayoutKey->layout_ == this) props_.documentLayoutKey->layout_ = nullptr;
}

TextInputClient* DocumentEditorView::textInputClient() const {
    return decoratedClient_ ? decoratedClient_.get() : static_cast<TextInputClient*>(toolkitClient_.get());
}

const Document& DocumentEditorView::document() const {
    return props_.editor ? static_cast<const Document&>(props_.editor->document()) : *props_.document;
}

DocumentComposer* DocumentEditorView::composer() const { return editorGuard_ ? &editorGuard_->composer() : nullptr; }

void DocumentEditorView::reportError(std::exception_ptr error) const {
    if (auto* context = kit::WindowContext::find(this)) context->reportError(error);
}

void DocumentEditorView::attach() {
    QPointer<DocumentEditorView> self(this);
    documentSubscription_ = const_cast<Document&>(document()).addListener([self](const DocumentChangeLog& changes) {
        if (self) self->onDocumentChanged(changes);
    });
    if (auto* c = composer()) {
        lastSelection_ = c->selection();
        composerSubscription_ = c->addListener([self] {
            if (self) self->onComposerChanged();
        });
    }
}

void DocumentEditorView::onDocumentChanged(const DocumentChangeLog& changes) {
    // Changes of the texts and spans of nodes leave what every other line shows as it was (a
    // custom style phase may read any node: with one, every line in view builds again).
    bool textsOnly = props_.customStylePhases.empty() && !structureDirty_;
    for (const auto& change : changes) {
        const auto* c = change.get();
        if (dynamic_cast<const NodeInsertedEvent*>(c) || dynamic_cast<const NodeRemovedEvent*>(c) ||
            dynamic_cast<const NodeMovedEvent*>(c)) {
            structureDirty_ = true;
            textsOnly = false;
        } else {
            if (!dynamic_cast<const TextInsertionEvent*>(c) && !dynamic_cast<const TextDeletedEvent*>(c) &&
                !dynamic_cast<const AttributionChangeEvent*>(c))
                textsOnly = false;
            // The node is laid out again when it shows; until then its old extent stands in.
            const int index = document().indexOfNode(c->nodeId());
            if (!structureDirty_ && index >= 0 && index < extents_.length()) extents_.markDirty(index);
            if (auto it = entries_.find(c->nodeId()); it != entries_.end()) {
                it->second.laidOutWidth = -1;
                it->second.builtFor = 0;
            }
        }
    }
    if (structureDirty_) {
        // Removed nodes lose their components.
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (document().indexOfNode(it->first) < 0) {
                delete it->second.widget.data();
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    const bool passes = !inPass_;
    layoutPass(textsOnly ? Pass::edit : Pass::any);
    if (const auto* c = composer(); c && passes) laidOutForDocument_ = composerState(*c);
}

DocumentEditorView::ComposerState DocumentEditorView::composerState(const DocumentComposer& composer) {
    return ComposerState{composer.selection(), composer.composingRegion(), composer.currentAttributions(), composer.isInInteractionMode()};
}

void DocumentEditorView::onComposerChanged() {
    auto* c = composer();
    const bool composing = c->composingRegion().has_value();
    if (hadComposingRegion_ && !composing && toolkitClient_ && !toolkitClient_->isChangingComposition()) {
        // A command ended the composition: the input method must forget its preedit.
        QGuiApplication::inputMethod()->reset();
    }
    hadComposingRegion_ = composing;
    const bool selectionChanged = c->selection() != lastSelection_;
    lastSelection_ = c->selection();
    const std::optional<ComposerState> laidOut = std::exchange(laidOutForDocument_, std::nullopt);
    // The composer alone changes only the lines its selection and composing region touch.
    if (!laidOut || *laidOut != composerState(*c)) layoutPass(props_.customStylePhases.empty() ? Pass::edit : Pass::any);
    if (selectionChanged) {
        restartBlink();
        if (c->latestSelectionChangeReason() == SelectionReason::userInteraction) revealCaret();
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    }
}

// --- extents ---

void DocumentEditorView::syncNodes() const {
    if (!structureDirty_) return;
    const Document& doc = document();
    const int n = doc.nodeCount();
    // Nodes that stay keep their extents (measured or not); new ones start from an estimate.
    std::unordered_map<QString, int> old;
    old.reserve(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) old.emplace(ids_[i], int(i));
    std::vector<QString> ids(n);
    for (int i = 0; i < n; ++i) ids[i] = doc.nodeAt(i)->id();
    std::vector<int> from(n, -1);
    for (int i = 0; i < n; ++i)
        if (const auto it = old.find(ids[i]); it != old.end()) from[i] = it->second;
    kit::sliver::ExtentList extents;
    // No common estimate: each node is asked for its own.
    extents.resize(n, [&](std::optional<int> i) -> double {
        if (!i) return 0;
        return from[*i] >= 0 ? extents_[from[*i]] : estimateFor(*i);
    });
    for (int i = 0; i < n; ++i)
        if (from[i] >= 0 && !extents_.isDirty(from[i])) extents.setExtent(i, extents_[from[i]]);
    ids_ = std::move(ids);
    extents_ = std::move(extents);
    structureDirty_ = false;
}

qreal DocumentEditorView::estimateFor(int index) const {
    const auto& s = props_.stylesheet;
    const auto node = document().nodeAt(index);
    if (dynamic_cast<const ImageNode*>(node.get())) return onExtentGrid(160 + s.padding.top() + s.padding.bottom());
    return onExtentGrid(std::ceil(s.textStyle.lineHeight()) + s.padding.top() + s.padding.bottom());
}

qreal DocumentEditorView::topOf(int index) const {
    syncNodes();
    return extents_.offsetForIndex(std::clamp(index, 0, extents_.length()));
}

qreal DocumentEditorView::contentHeight() const {
    syncNodes();
    const auto& pad = props_.stylesheet.documentPadding;
    return pad.top() + topOf(extents_.length()) + pad.bottom();
}

qreal DocumentEditorView::columnWidth() const {
    const auto& pad = props_.stylesheet.documentPadding;
    const qreal available = std::max<qreal>(1, viewport_->width() - pad.left() - pad.right());
    return std::min(available, props_.stylesheet.maxWidth);
}

qreal DocumentEditorView::columnLeft() const {
    const auto& pad = props_.stylesheet.documentPadding;
    const qreal available = std::max<qreal>(1, viewport_->width() - pad.left() - pad.right());
    return pad.left() + (available - columnWidth()) / 2;
}

std::unique_ptr<ComponentViewModel> DocumentEditorView::viewModelFor(const DocumentNode& node) const {
    const Document& doc = document();
    std::unique_ptr<ComponentViewModel> vm;
    for (const auto& builder : props_.componentBuilders)
        if ((vm = builder->createViewModel(doc, node))) break;
    if (!vm) return nullptr;
    applyStylesheet(props_.stylesheet, node, *vm);
    applyLoadedImage(*vm);
    for (const auto& phase : props_.customStylePhases) phase(doc, node, *vm);
    if (auto* c = composer()) {
        if (!props_.readOnly) {
            applySelection(doc, c->selection(), props_.stylesheet.selectionColor, props_.highlightEmptyBlocksInSelection, *vm);
            applyComposingRegion(c->composingRegion(), props_.showComposingUnderline, *vm);
        }
    }
    return vm;
}

// An image block gets its picture once loaded; the first block of a URL to be built asks the
// loader for it. A URL that failed is not asked again by this view. A loader that keeps its
// pictures within a budget is asked for the held one at each build instead, and again to load
// one it let go.
void DocumentEditorView::applyLoadedImage(ComponentViewModel& viewModel) const {
    auto* image = dynamic_cast<ImageComponentViewModel*>(&viewModel);
    if (!image || !props_.imageLoader || image->imageUrl.isEmpty()) return;
    if (const auto it = images_.find(image->imageUrl); it != images_.end()) {
        image->image = it->second;
        return;
    }
    if (props_.imageLoader->keepsImages()) {
        if (QImage held = props_.imageLoader->heldImage(image->imageUrl); !held.isNull()) {
            image->image = std::move(held);
            return;
        }
        // Let go by the loader while this block is built: the block on screen keeps drawing the
        // picture it has, and one shown again later loads it again.
        if (const auto it = entries_.find(image->nodeId); it != entries_.end()) {
            if (const auto* shown = dynamic_cast<const ImageComponentViewModel*>(it->second.viewModel.get());
                shown && shown->imageUrl == image->imageUrl && !shown->image.isNull()) {
                image->image = shown->image;
                return;
            }
        }
        if (const auto arrived = imagesArrived_.find(image->imageUrl); arrived != imagesArrived_.end()) {
            image->image = arrived->second;
            return;
        }
        if (imagesFailed_.count(image->imageUrl)) return;
    }
    if (!imagesAsked_.insert(image->imageUrl).second) return;
    QPointer<const DocumentEditorView> self(this);
    askingImage_ = true;
    props_.imageLoader->load(image->imageUrl, [self, url = image->imageUrl](QImage loaded) {
        if (self) const_cast<DocumentEditorView*>(self.data())->onImageLoaded(url, loaded);
    });
    askingImage_ = false;
    if (const auto it = images_.find(image->imageUrl); it != images_.end()) image->image = it->second;
    else if (const auto arrived = imagesArrived_.find(image->imageUrl); arrived != imagesArrived_.end()) image->image = arrived->second;
    imagesArrived_.erase(image->imageUrl);
}

void DocumentEditorView::onImageLoaded(const QString& url, const QImage& image) {
    const bool keptByLoader = props_.imageLoader && props_.imageLoader->keepsImages();
    if (keptByLoader) imagesAsked_.erase(url);
    if (image.isNull()) {
        if (keptByLoader) imagesFailed_.insert(url);
        return;
    }
    // The blocks built for this answer take it even when the loader did not keep it.
    if (keptByLoader) imagesArrived_[url] = image;
    else images_[url] = image;
    // An answer during the call is taken by the block that asked; a later one lays out again.
    if (askingImage_ || inPass_) return;
    // The blocks showing the URL take their new height and paint the picture.
    for (const auto& [id, entry] : entries_) {
        const auto* vm = dynamic_cast<const ImageComponentViewModel*>(entry.viewModel.get());
        if (!vm || vm->imageUrl != url) continue;
        const int index = document().indexOfNode(id);
        if (index >= 0 && index < extents_.length()) extents_.markDirty(index);
    }
    layoutPass();
    imagesArrived_.erase(url);
}

void DocumentEditorView::refreshNodes(const QStringList& nodeIds) {
    syncNodes();
    for (const QString& id : nodeIds) {
        const int index = document().indexOfNode(id);
        if (index >= 0 && index < extents_.length()) extents_.markDirty(index);
    }
    layoutPass();
}

DocumentEditorView::Entry* DocumentEditorView::ensureEntry(int index, bool keepBuilt) const {
    syncNodes();
    if (index < 0 || index >= int(ids_.size())) return nullptr;
    if (keepBuilt) {
        // Nothing a view model is made of changed since this line's was built: it stands.
        const auto built = entries_.find(ids_[index]);
        if (built != entries_.end() && built->second.builtFor == inputs_ && built->second.component && built->second.viewModel &&
            built->second.laidOutWidth == columnWidth() && !extents_.isDirty(index))
            return &built->second;
    }
    const auto node = document().nodeAt(index);
    auto vm = viewModelFor(*node);
    if (!vm) return nullptr;
    ++viewModelsBuilt_;
    Entry& entry = entries_[ids_[index]];
    const qreal width = columnWidth();
    bool relayout = entry.laidOutWidth != width;
    if (!entry.viewModel || !entry.viewModel->equals(*vm)) {
        if (entry.component && typeid(*entry.viewModel) == typeid(*vm)) {
            entry.component->setViewModel(*vm);
        } else {
            std::unique_ptr<NodeComponent> component;
            const ComponentContext context{document(), props_.editor};
            for (const auto& builder : props_.componentBuilders)
                if ((component = builder->createComponent(context, *vm))) break;
            if (!component) {
                entries_.erase(ids_[index]);
                return nullptr;
            }
            entry.component = std::move(component);
            if (entry.widget) entry.widget->setComponent(entry.component.get());
        }
        entry.viewModel = std::move(vm);
        relayout = true;
        if (entry.widget) entry.widget->update();
    }
    if (relayout) {
        const qreal limited = entry.viewModel->maxWidth ? std::min(width, *entry.viewModel->maxWidth) : width;
        entry.component->layout(limited);
        entry.laidOutWidth = width;
        if (entry.widget) entry.widget->update();
    }
    entry.builtFor = inputs_;
    const qreal h = onExtentGrid(entry.component->size().height());
    if (extents_[index] != h || extents_.isDirty(index)) extents_.setExtent(index, h);
    return &entry;
}

// --- DocumentLayout ---

const DocumentComponent* DocumentEditorView::componentByNodeId(const QString& nodeId) const {
    const int index = document().indexOfNode(nodeId);
    if (index < 0) return nullptr;
    if (auto it = entries_.find(nodeId); it != entries_.end() && it->second.laidOutWidth == columnWidth())
        return it->second.component.get();
    // A stand-in: laid out now, kept until the next pass lets it go.
    Entry* entry = ensureEntry(index);
    return entry ? entry->component.get() : nullptr;
}

std::optional<QRectF> DocumentEditorView::componentRect(const QString& nodeId) const {
    const int index = document().indexOfNode(nodeId);
    if (index < 0) return std::nullopt;
    syncNodes();
    if (extents_.isDirty(index)) ensureEntry(index);
    const auto& pad = props_.stylesheet.documentPadding;
    return QRectF(columnLeft(), pad.top() + topOf(index), columnWidth(), extents_[index]);
}

QString DocumentEditorView::nodeIdAtY(qreal y) const {
    syncNodes();
    if (ids_.empty()) return {};
    // Above the column the first node, past its end the last.
    const auto index = extents_.indexForOffset(y - props_.stylesheet.documentPadding.top());
    return ids_[index ? *index : extents_.length() - 1];
}

// --- passes ---

QRectF DocumentEditorView::visibleDocumentRect() const {
    if (props_.scrollsItself) return QRectF(0, scroll_, viewport_->width(), viewport_->height());
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty()) return QRectF(0, 0, width(), 0);
    return QRectF(visible);
}

bool DocumentEditorView::markSelectionLines() {
    BuiltSelection now;
    if (const auto* c = composer()) now = BuiltSelection{c->selection(), c->composingRegion()};
    if (now == builtSelection_) return true;
    bool oneNodeEach = true;
    std::vector<QString> touched;
    const auto add = [&](const QString& from, const QString& to) {
        if (from != to) oneNodeEach = false;
        touched.push_back(from);
    };
    for (const BuiltSelection* built : {&builtSelection_, &now}) {
        if (built->selection) add(built->selection->base.nodeId, built->selection->extent.nodeId);
        if (built->composingRegion) add(built->composingRegion->start.nodeId, built->composingRegion->end.nodeId);
    }
    builtSelection_ = std::move(now);
    if (!oneNodeEach) return false;
    for (const QString& id : touched)
        if (const auto it = entries_.find(id); it != entries_.end()) it->second.builtFor = 0;
    return true;
}

void DocumentEditorView::layoutPass(Pass pass) {
    // Any pass but a scroll's or an edit's may follow a change of what the lines show (the
    // document's nodes, a size, what the page holds): the lines in view build their view models
    // again. A scroll changes none of it, and the lines built since keep theirs; an edit marked
    // the lines it changed. A pass asked for during a pass leaves the rest of it to build anew.
    const bool scrolledOnly = pass == Pass::scroll;
    if (pass == Pass::any || (pass == Pass::edit && inPass_)) ++inputs_;
    if (inPass_) return;
    inPass_ = true;
    laidOutForDocument_.reset();
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{inPass_};
    // The lines are built with the composer as it is now: where its selection moved, the lines
    // it left and reached build again (all of them when it spans lines).
    if (!markSelectionLines()) ++inputs_;
    syncNodes();
    const qreal width = columnWidth();
    if (width != laidOutColumnWidth_) {
        // A new width: every extent is an estimate again until laid out.
        extents_.markAllDirty();
        laidOutColumnWidth_ = width;
    }
    const auto& pad = props_.stylesheet.documentPadding;
    const int n = extents_.length();

    // The first visible node stays where it is while nodes above it are measured.
    const QRectF visible = visibleDocumentRect();
    QString anchorId;
    qreal anchorOffset = 0;
    if (props_.scrollsItself && n > 0 && scroll_ > 0) {
        anchorId = nodeIdAtY(visible.top());
        anchorOffset = pad.top() + topOf(document().indexOfNode(anchorId)) - scroll_;
    }

    const qreal from = visible.top() - props_.cacheExtent - pad.top();
    const qreal to = visible.bottom() + props_.cacheExtent - pad.top();
    std::unordered_set<QString> keep;
    if (n > 0) {
        int index = document().indexOfNode(nodeIdAtY(std::max<qreal>(0, from) + pad.top()));
        for (; index >= 0 && index < n && topOf(index) < to; ++index) {
            ensureEntry(index, true);
            keep.insert(ids_[index]);
        }
    }
    if (auto* c = composer()) {
        if (c->selection()) {
            const int i = document().indexOfNode(c->selection()->extent.nodeId);
            if (i >= 0 && ensureEntry(i, true)) keep.insert(ids_[i]);
        }
        if (c->composingRegion()) {
            const int i = document().indexOfNode(c->composingRegion()->start.nodeId);
            if (i >= 0 && ensureEntry(i, true)) keep.insert(ids_[i]);
        }
    }
    qreal anchorCorrection = 0;
    if (!anchorId.isEmpty()) {
        const qreal now = pad.top() + topOf(document().indexOfNode(anchorId)) - scroll_;
        anchorCorrection = now - anchorOffset;
        scroll_ += anchorCorrection;
    }
    // Past the cache a node keeps its extent only. Its widget goes to a line that comes, if any
    // (placeWidgets): showing a widget makes Qt ask the window system where the pointer is.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!keep.count(it->first)) {
            if (ComponentHost* widget = it->second.widget.data()) {
                widget->setComponent(nullptr);
                // The widget the pointer is over leaves it (Qt tells the one under it now).
                if (widget->testAttribute(Qt::WA_UnderMouse)) delete widget;
                else spareWidgets_.emplace_back(widget);
            }
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    qreal total = contentHeight();
    if (scrollBar_ && (total > viewport_->height()) == scrollBar_->isHidden() && !barToggled_ && height() > 0) {
        // Showing or hiding the bar changes the column's width: lay out once more (at most once
        // per pass, so content near the limit cannot make it flicker).
        scrollBar_->setHidden(!scrollBar_->isHidden());
        placeViewport();
        barToggled_ = true;
        inPass_ = false;
        layoutPass();
        barToggled_ = false;
        return;
    }
    if (segment_) {
        // The page holds the scroll position: it hears of a new extent and of the measured
        // nodes above what shows, so that what shows stays still.
        if (total != reportedExtent_) {
            reportedExtent_ = total;
            segment_->markNeedsLayout();
        }
        if (anchorCorrection != 0 && page_) {
            const QPointer<kit::sliver::SliverScrollView> page = page_;
            QMetaObject::invokeMethod(page, [page, anchorCorrection] { if (page) page->scrollBy(anchorCorrection); }, Qt::QueuedConnection);
        }
    } else if (props_.scrollsItself) {
        scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, total - viewport_->height()));
        scrollBar_->setRange(0, int(std::ceil(std::max(0.0, total - viewport_->height()))));
        scrollBar_->setPageStep(std::max(1, viewport_->height()));
        scrollBar_->setSingleStep(24);
        scrollBar_->setValue(int(std::round(scroll_)));
    } else if (std::abs(height() - total) >= 1) {
        updateGeometry();
    }
    placeWidgets(visible, scrolledOnly);
    updateCaret();
    for (const auto& layer : props_.layers) {
        try {
            layer->update(*this, *viewport_);
        } catch (...) {
            reportError(std::current_exception());
        }
    }
    caret_->raise();
    if (scroll_ != toldScroll_) {
        // Told from the event loop: a listener that changes the views around must not run
        // inside this pass (a pass started meanwhile would be skipped).
        toldScroll_ = scroll_;
        QMetaObject::invokeMethod(this, [this] { emit scrollOffsetChanged(scroll_); }, Qt::QueuedConnection);
    }
}

bool DocumentEditorView::drawsANode(const QObject* widget) {
    const auto* host = dynamic_cast<const ComponentHost*>(widget);
    return host && host->hasComponent();
}

QStringList DocumentEditorView::builtNodeIds() const {
    QStringList ids;
    for (const auto& [id, entry] : entries_) ids << id;
    return ids;
}

QRectF DocumentEditorView::documentToViewport(const QRectF& rect) const {
    return props_.scrollsItself ? rect.translated(0, -scroll_) : rect;
}

int DocumentEditorView::pixelShift(QRegion& cuts) const {
    if (!props_.plainBackground || !props_.scrollsItself || segment_ || !placedScroll_ || placedSize_ != viewport_->size() ||
        !viewport_->isVisible() || !viewport_->updatesEnabled())
        return 0;
    const qreal moved = *placedScroll_ - scroll_;
    if (moved == 0 || std::floor(moved) != moved || std::abs(moved) >= viewport_->height()) return 0;
    // A widget of the view's own over the lines would not move with them.
    for (QObject* object : children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child && child != viewport_ && child != scrollBar_ && child->isVisible() && child->geometry().intersects(viewport_->geometry()))
            return 0;
    }
    // What is drawn around the view through an effect reaches the screen as painted only where
    // the effect says so; a scaled or faded picture moves no pixels.
    const std::optional<QRegion> cut = kit::regionCutAround(viewport_);
    if (!cut) return 0;
    cuts = *cut;
    return static_cast<int>(moved);
}

void DocumentEditorView::placeWidgets(const QRectF&, bool scrolledOnly) {
    const auto& pad = props_.stylesheet.documentPadding;
    const qreal shift = props_.scrollsItself ? scroll_ : 0;
    // The lines already built follow the pixels' move, so those where the layout has them now
    // are not painted again; those that come into view paint the strip.
    QRegion cuts;
    if (const int dy = pixelShift(cuts); dy != 0) kit::movePaintedPixels(viewport_, dy, cuts);
    placedScroll_ = scroll_;
    placedSize_ = viewport_->size();
    // Where the pointer rests over the lines, as last heard; where that is not known, a line
    // may be under it wherever it stands.
    const bool pointerOver = viewport_->underMouse();
    std::optional<QPoint> pointer;
    if (pointerOver)
        if (const std::optional<QPoint> heard = kit::lastHeardPointerPosition()) pointer = viewport_->mapFromGlobal(*heard);
    const auto underPointer = [&](const QRect& r) { return pointerOver && (!pointer || r.contains(*pointer)); };
    int above = 0;
    int below = 0;
    for (auto& [id, entry] : entries_) {
        const int index = document().indexOfNode(id);
        if (index < 0) continue;
        const QRectF rect(columnLeft(), pad.top() + topOf(index) - shift, entry.component->size().width(), extents_[index]);
        const QRect r = rect.toAlignedRect();
        if (r.bottom() < 0) ++above;
        else if (r.top() >= viewport_->height()) ++below;
        if (!entry.widget) {
            // A spare the pointer came over since (Qt tells the widget under a deleted one that
            // the pointer is over it) leaves it as it goes.
            while (!spareWidgets_.empty() && (!spareWidgets_.back() || spareWidgets_.back()->testAttribute(Qt::WA_UnderMouse))) {
                delete spareWidgets_.back().data();
                spareWidgets_.pop_back();
            }
            if (!spareWidgets_.empty() && !underPointer(r)) {
                // A line that left the cache hands its widget over, shown, and out of the
                // pointer's way (it would hear no enter where the pointer rests).
                entry.widget = spareWidgets_.back().data();
                spareWidgets_.pop_back();
                entry.widget->setGeometry(r);
                entry.widget->setComponent(entry.component.get());
                entry.widget->stackUnder(caret_);
                entry.widget->update();
            } else {
                // Shown where it stands (shown first, it would paint its first place too), under
                // the caret, which stays above the lines (raising the caret would paint it again).
                // Under the pointer, Qt's enter gives it the hover.
                entry.widget = new ComponentHost(entry.component.get(), *this, viewport_);
                entry.widget->setGeometry(r);
                entry.widget->stackUnder(caret_);
                entry.widget->show();
            }
        }
        if (entry.widget->geometry() != r) entry.widget->setGeometry(r);
    }
    // More lines left than came: a few widgets wait for the lines of the next passes (as many
    // come as leave over a scroll, but not at each notch), shown, left of the lines where the
    // view shows nothing of them. Where the document's start or end cuts the cache on one side,
    // a scroll fills it with about as many lines as the other side holds: a pass that is not a
    // scroll's makes their widgets ahead.
    constexpr int kSpareWidgets = 8;
    constexpr int kMostSpareWidgets = 64;
    const auto wanted = static_cast<std::size_t>(std::clamp(std::abs(below - above), kSpareWidgets, kMostSpareWidgets));
    while (spareWidgets_.size() > wanted) {
        delete spareWidgets_.back().data();
        spareWidgets_.pop_back();
    }
    for (const QPointer<ComponentHost>& spare : spareWidgets_) {
        if (!spare) continue;
        const QPoint aside(-spare->width() - 1000, 0);
        if (spare->pos() != aside) spare->move(aside);
    }
    while (!scrolledOnly && spareWidgets_.size() < wanted) {
        auto* spare = new ComponentHost(nullptr, *this, viewport_);
        spare->move(-spare->width() - 1000, 0);
        spare->stackUnder(caret_);
        spare->show();
        spareWidgets_.emplace_back(spare);
    }
}

void DocumentEditorView::layoutNow() { layoutPass(); }

int DocumentEditorView::widgetCount() const {
    int count = 0;
    for (const auto& [id, entry] : entries_) count += entry.widget ? 1 : 0;
    return count;
}

QWidget* DocumentEditorView::widgetForNode(const QString& nodeId) const {
    const auto it = entries_.find(nodeId);
    return it == entries_.end() ? nullptr : it->second.widget.data();
}

void DocumentEditorView::placeInPage(kit::sliver::SliverScrollView& page) {
    if (!props_.scrollsItself || segment_) throw std::logic_error("placeInPage needs a view that scrolls itself, once");
    joinPageSegment(page, page.addSelfScrollingRow(this, this));
}

kit::sliver::SelfScrollingContent& DocumentEditorView::joinPageSegment(kit::sliver::SliverScrollView& page, kit::sliver::Sliver& segment) {
    if (!props_.scrollsItself || segment_) throw std::logic_error("placeInPage needs a view that scrolls itself, once");
    delete scrollBar_;
    scrollBar_ = nullptr;
    page_ = &page;
    segment_ = &segment;
    placeViewport();
    // The segment measured the content before this view was there.
    reportedExtent_ = contentHeight();
    segment.markNeedsLayout();
    return *this;
}

void DocumentEditorView::setContentScroll(double offset) {
    if (offset == scroll_) return;
    scroll_ = offset;
    layoutPass(Pass::scroll);
}

void DocumentEditorView::setScrollOffset(qreal offset) {
    if (!props_.scrollsItself) return;
    if (segment_) {
        // The page scrolls: the view hears its new offset when the page lays out.
        if (page_) {
            page_->scrollBy(offset - scroll_);
            page_->layoutNow();
        }
        return;
    }
    const qreal clamped = std::clamp(offset, 0.0, std::max(0.0, contentHeight() - viewport_->height()));
    if (clamped == scroll_) return;
    scroll_ = clamped;
    layoutPass(Pass::scroll);
}

qreal DocumentEditorView::viewportHeight() const {
    return props_.scrollsItself ? viewport_->height() : visibleDocumentRect().height();
}

void DocumentEditorView::scrollBy(qreal dy) {
    if (props_.scrollsItself) setScrollOffset(scroll_ + dy);
}

QPointF DocumentEditorView::toDocument(QPointF viewPoint) const {
    return props_.scrollsItself ? viewPoint + QPointF(0, scroll_) : viewPoint;
}

std::optional<QRectF> DocumentEditorView::caretRectInView() const {
    auto* c = composer();
    if (!c || !c->selection()) return std::nullopt;
    const auto rect = rectForPosition(c->selection()->extent);
    if (!rect) return std::nullopt;
    QRectF caret(rect->left(), rect->top(), props_.caretWidth, rect->height());
    return props_.scrollsItself ? caret.translated(0, -scroll_) : caret;
}

bool DocumentEditorView::caretShown() const { return caret_->isVisible() && caret_->on; }

void DocumentEditorView::setCaretHidden(bool hidden) {
    caretHidden_ = hidden;
    updateCaret();
}

void DocumentEditorView::updateCaret() {
    const auto rect = (!props_.readOnly && !caretHidden_ && hasFocus()) ? caretRectInView() : std::nullopt;
    if (!rect) {
        caret_->hide();
        return;
    }
    QRectF r = *rect;
    r.moveLeft(std::round(r.left()));
    // The input method's candidate window follows the caret when the view scrolls.
    if (caret_->geometry() != r.toAlignedRect()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    caret_->setGeometry(r.toAlignedRect());
    caret_->show();
    caret_->raise();
}

void DocumentEditorView::restartBlink() {
    caret_->stop();
    caret_->on = true;
    caret_->update();
    if (!hasFocus() || !props_.blinkCaret) return;
    QPointer<CaretLayer> caret(caret_);
    caret_->timer = kit::WindowContext::of(this).timers().startPeriodic(kCaretBlinkPeriod, [caret] {
        if (!caret) return;
        caret->on = !caret->on;
        caret->update();
    });
}

void DocumentEditorView::revealCaret() {
    if (!isVisible() || viewport_->height() <= 0) return;
    const auto rect = caretRectInView();
    if (!rect) return;
    reveal(rect->adjusted(0, -props_.revealMargin, 0, props_.revealMargin));
}

void DocumentEditorView::revealNode(const QString& nodeId, qreal extraBelow) {
    if (!isVisible() || viewport_->height() <= 0) return;
    const std::optional<QRectF> box = componentRect(nodeId);
    if (!box) return;
    reveal(documentToViewport(box->adjusted(0, 0, 0, extraBelow)));
}

void DocumentEditorView::reveal(const QRectF& wanted) {
    if (props_.scrollsItself && !segment_) {
        qreal target = scroll_;
        if (wanted.top() < 0) target += wanted.top();
        else if (wanted.bottom() > viewport_->height()) target += wanted.bottom() - viewport_->height();
        setScrollOffset(target);
    } else {
        kit::revealInAncestors(this, wanted);
    }
}

QSize DocumentEditorView::sizeHint() const {
    if (props_.scrollsItself) return QSize(800, 600);
    return QSize(800, int(std::ceil(contentHeight())));
}

void DocumentEditorView::placeViewport() {
    // The scroll bar shows only while the content is taller than the view.
    const int bar = scrollBar_ && !scrollBar_->isHidden() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    viewport_->setGeometry(0, 0, width() - bar, height());
    if (scrollBar_) scrollBar_->setGeometry(width() - bar, 0, bar, height());
}

void DocumentEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeViewport();
    layoutPass();
}

void DocumentEditorView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Inside a scrolling page the visible part changes as the page moves the view.
    if (!props_.scrollsItself) layoutPass(Pass::scroll);
}

void DocumentEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutPass();
}

void DocumentEditorView::paintEvent(QPaintEvent*) {}

void DocumentEditorView::wheelEvent(QWheelEvent* event) {
    if (!props_.scrollsItself || segment_) return event->ignore();
    const qreal dy = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * 48;
    const qreal before = scroll_;
    scrollBy(-dy);
    if (scroll_ == before) event->ignore();
    else event->accept();
}

void DocumentEditorView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);

    restartBlink();
    updateCaret();
}

void DocumentEditorView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    caret_->stop();
    updateCaret();
}

void DocumentEditorView::followFocusWithInteractionModeLater() {
    QMetaObject::invokeMethod(this, [this] {
        auto* c = composer();
        const bool on = !isEditorFocused();
        if (!editorGuard_ || !c || c->isInInteractionMode() == on) return;
        try {
            editorGuard_->execute(std::make_shared<const ChangeInteractionModeRequest>(on));
        } catch (...) {
            reportError(std::current_exception());
        }
    }, Qt::QueuedConnection);
}

void DocumentEditorView::onFocusChanged() {
    const bool focused = isEditorFocused();
    if (focused == editorFocused_) return;
    editorFocused_ = focused;
    if (props_.interactionModeWhileUnfocused) followFocusWithInteractionModeLater();
    emit editorFocusChanged(focused);
    if (focused) return;
    // Losing focus commits the composition: its text stays, the region ends. Focus inside the
    // editor's own bars and popovers keeps it focused and changes nothing.
    if (auto* c = composer(); c && c->composingRegion()) {
        QGuiApplication::inputMethod()->commit();
        if (c->composingRegion()) {
            try {
                props_.editor->execute(std::make_shared<const ClearComposingRegionRequest>());
            } catch (...) {
                reportError(std::current_exception());
            }
        }
    }
}

// --- preview ---

DocumentPreview::DocumentPreview(const Document& document, Stylesheet stylesheet, std::vector<ComponentBuilderPtr> builders,
                                 QWidget* parent)
    : QWidget(parent) {
    DocumentEditorView::Props props;
    props.document = &document;
    props.stylesheet = std::move(stylesheet);
    props.componentBuilders = std::move(builders);
    props.readOnly = true;
    view_ = new DocumentEditorView(std::move(props), this);
}

void DocumentPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
}

}  // namespace kit::editor

#include "moc_document_editor_view.cpp"
