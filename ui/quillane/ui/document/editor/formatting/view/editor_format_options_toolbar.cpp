/*
 * Keeps a floating toolbar in step with the editor's selection and document and turns its buttons
 * into edits. Changes to the selection, the document, the rectangles or the link mode all lead to
 * rebuild(), which either hides the widget or hands fresh props to the inner toolbar and places
 * it. The callbacks in those props lead back to the private methods, which edit through the editor
 * or call the handlers the owner supplied. Nothing shows until an editor, a selection and both
 * rectangles are present.
 */
#include "ui/quillane/ui/document/editor/formatting/view/editor_format_options_toolbar.h"

#include "kit/async/detached.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/editor/formatting/format_options.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/editor_toolbar.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>

#include <utility>

namespace quillane {

using namespace kit::editor;

namespace {

// Translates the placement result into the design library's own enum, so that library need not
// know the editor's types.
zyn::EditorToolbarEdge edgeOf(EditorToolbarPosition position) {
    switch (position) {
    case EditorToolbarPosition::topLeft: return zyn::EditorToolbarEdge::topLeft;
    case EditorToolbarPosition::topRight: return zyn::EditorToolbarEdge::topRight;
    case EditorToolbarPosition::bottomLeft: return zyn::EditorToolbarEdge::bottomLeft;
    case EditorToolbarPosition::bottomRight: return zyn::EditorToolbarEdge::bottomRight;
    }
    // Covers a value that no case names, so that every path returns.
    return zyn::EditorToolbarEdge::topLeft;
}

}  // namespace

// props_ is declared before editor_ and so is initialised first; editor_ must read props_.editor,
// as the parameter has been moved from by then.
EditorFormatOptionsToolbar::EditorFormatOptionsToolbar(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), editor_(props_.editor) {
    setObjectName(QStringLiteral("EditorFormatOptionsToolbar"));
    toolbar_ = new zyn::EditorToolbar({}, this);
    // The toolbar changes size when it switches between its buttons and the URL field.
    toolbar_->installEventFilter(this);
    if (editor_) {
        selectionSubscription_ = editor_->composer().addSelectionListener([this](const auto&) { rebuild(); });
        documentSubscription_ = editor_->document().addListener([this](const auto&) { rebuild(); });
    }
    // Both rectangles are still unset here, so this first call hides the widget.
    rebuild();
}

EditorFormatOptionsToolbar::~EditorFormatOptionsToolbar() = default;

// An empty rectangle hides the toolbar until a new one is set.
void EditorFormatOptionsToolbar::setSelectionRect(std::optional<QRectF> rect) {
    selectionRect_ = rect;
    rebuild();
}

void EditorFormatOptionsToolbar::setDisplayBounds(std::optional<QRectF> rect) {
    displayBounds_ = rect;
    rebuild();
}

void EditorFormatOptionsToolbar::setLinkEditingMode(bool editing) {
    isEditingLink_ = editing;
    // Drops a pending request for the link display, so the next rebuild passes ordinary props.
    linkDisplayNext_ = false;
    rebuild();
}

void EditorFormatOptionsToolbar::showLinkDisplay() {
    isEditingLink_ = true;
    // Holds for one rebuild that gets as far as showing the toolbar. If rebuild() returns early
    // because something is missing, the flag stays set and the display comes once all is there.
    linkDisplayNext_ = true;
    rebuild();
}

void EditorFormatOptionsToolbar::rebuild() {
    const auto selection = editor_ ? editor_->composer().selection() : std::nullopt;
    if (!editor_ || !selection || !selectionRect_ || !displayBounds_) {
        hide();
        return;
    }
    const kit::editor::Document& document = editor_->document();
    const auto links = selectedLinks(document, selection);
    const auto l10n = AppLocalizations::current();
    zyn::EditorToolbar::Props props;
    props.edge = edgeOf(resolveToolbarPosition(*selectionRect_, *displayBounds_));
    // A link can only be edited inside one node, so a selection across two nodes disables the
    // button.
    props.isLinkEnabled = selection->base.nodeId == selection->extent.nodeId;
    props.showUrlToolbar = isEditingLink_;
    // A caret has no text to style, so only the URL side of the toolbar is of use.
    props.forceUrlToolbar = selection->isCollapsed();
    props.url = links.selectedLinkUri;
    props.isLinkActive = links.selectionHasLink;
    for (const auto& id : activeTextEditingAttributions(document, selection)) props.activeAttributions.insert(id);
    props.urlPlaceholder = l10n.documentToolbarUrlPlaceholder();
    props.doneLabel = l10n.documentToolbarDoneButton();
    // The toolbar stores these callbacks. The QPointer reads null once this widget is destroyed,
    // which turns a late call into nothing.
    QPointer<EditorFormatOptionsToolbar> self(this);
    props.onToggleAttribution = [self](const QString& id) { if (self) self->toggleAttribution(id); };
    props.onApplyUrl = [self](const QUrl& url) { if (self) self->applyUrl(url); };
    props.onRemoveUrl = [self] { if (self) self->removeUrl(); };
    props.onLaunchUrl = [self](const QUrl& url) { if (self) self->launchUrl(url); };
    props.onCopyUrl = [self](const QUrl& url) { if (self) self->copyUrl(url); };
    // Reads the flag and clears it in one step, so later rebuilds do not force the display again.
    if (std::exchange(linkDisplayNext_, false))
        toolbar_->showUrlDisplay(std::move(props));
    else
        toolbar_->setProps(std::move(props));
    // Comes after the new props, because the position depends on the size hint of the new content.
    place();
    show();
    raise();
}

// Only places the widget again; the event still goes on to the toolbar, which needs it for its own
// layout.
bool EditorFormatOptionsToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolbar_ && event->type() == QEvent::LayoutRequest && selectionRect_ && displayBounds_) place();
    return QWidget::eventFilter(watched, event);
}

void EditorFormatOptionsToolbar::place() {
    if (!selectionRect_ || !displayBounds_) return;
    const QSize size = toolbar_->sizeHint();
    // The inner toolbar fills this widget from its corner, and the widget itself is what moves
    // within the overlay.
    toolbar_->setGeometry(QRect(QPoint(0, 0), size));
    const QPointF topLeft = editorToolbarPlacement(QSizeF(size), *selectionRect_, *displayBounds_);
    setGeometry(QRect(topLeft.toPoint(), size));
}

// The base and extent are passed on in the order they were selected, so a backwards selection
// gives a backwards range.
void EditorFormatOptionsToolbar::toggleAttribution(const QString& id) {
    if (!editor_) return;
    const auto selection = editor_->composer().selection();
    if (!selection) return;
    EditRequestPtr request =
        std::make_shared<ToggleTextAttributionsRequest>(DocumentRange{selection->base, selection->extent}, AttributionSet{named(id)});
    editor_->execute(EditRequests{request});
    rebuild();
}

void EditorFormatOptionsToolbar::applyUrl(const QUrl& url) {
    if (!editor_) return;
    // The qualified name is needed: inside the class, applyUrl alone finds the member and not the
    // free function.
    const auto result = quillane::applyUrl(*editor_, url);
    // An unchanged link only leaves link editing, without onClose. An applied one calls onClose,
    // and with nothing selected the toolbar stays as it is.
    if (result == ApplyUrlResult::unchanged) {
        setLinkEditingMode(false);
        return;
    }
    if (result == ApplyUrlResult::applied && props_.onClose) props_.onClose();
}

void EditorFormatOptionsToolbar::removeUrl() {
    if (!editor_) return;
    quillane::removeUrl(*editor_);
    rebuild();
    // Runs whether or not a link was removed. It comes last, so no member is used after a handler
    // that may destroy the widget.
    if (props_.onClose) props_.onClose();
}

void EditorFormatOptionsToolbar::launchUrl(const QUrl& url) {
    // Only the handler decides what opens (web and mail addresses); a refusal is reported.
    if (props_.urlHandler) {
        // An exception from the handler must not escape into the event loop; it is reported, and
        // onClose still runs.
        try {
            props_.urlHandler->openUrl(url.toString(), UrlHandlerLaunchMode::externalApplication);
        } catch (...) {
            kit::reportError(std::current_exception());
        }
    }
    if (props_.onClose) props_.onClose();
}

// Unlike opening a link, copying leaves the toolbar open.
void EditorFormatOptionsToolbar::copyUrl(const QUrl& url) {
    QGuiApplication::clipboard()->setText(url.toString());
    if (props_.showSnackbar) props_.showSnackbar(AppLocalizations::current().documentToolbarCopyLink());
}

}  // namespace quillane

#include "moc_editor_format_options_toolbar.cpp"
