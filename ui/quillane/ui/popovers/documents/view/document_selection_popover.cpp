/*
 * Connects the view model of the lists to a generic selection popover. A change in the model
 * requests a rebuild, which turns the visible lists into a fresh config; typing goes back to the
 * model as a search. Click and Enter both end in choose(), which stops the watches, reports the
 * list and closes.
 */
#include "ui/quillane/ui/popovers/documents/view/document_selection_popover.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QLabel>
#include <QPointer>

namespace quillane {

// Leaves onClear and selectedIds unset, so the picker has no Clear and marks no list.
// makeViewModel is unset too: the caller adds it to supply the lists.
DocumentSelectionPopover::Props DocumentSelectionPopover::moveToList(QString taskId, std::function<void(const DocumentStub& list)> onSelected) {
    const AppLocalizations& l10n = AppLocalizations::current();
    Props props;
    props.title = l10n.moveToListTitle();
    props.searchHint = l10n.relocateTaskSearchHint();
    props.excludeParentsOf = DocumentIdentifier::task(std::move(taskId));
    props.onSelected = std::move(onSelected);
    return props;
}

DocumentSelectionPopover::DocumentSelectionPopover(Props props, QWidget* parent) : SelectionPopoverHost(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("documentSelectionPopover"));
    model_ = props_.makeViewModel ? props_.makeViewModel() : nullptr;
    // Without a factory, or when it returns null, the model has no services and offers no lists.
    if (!model_) model_ = std::make_shared<DocumentSelectionViewModel>(DocumentSelectionViewModel::Services{});
    // The factory must hand over a model that is not yet initialized, or this call throws
    // StateError.
    model_->initialize(props_.excludeParentsOf);
    QPointer<DocumentSelectionPopover> self(this);
    // Added after initialize(), so values that arrive during that call do not request a rebuild;
    // the direct rebuild() below picks them up.
    listener_ = model_->addListener([self] {
        if (self) self->requestRebuild();
    });
    rebuild();
}

DocumentSelectionPopover::~DocumentSelectionPopover() {
    // The list goes before its view model.
    deleteSelection();
    model_->removeListener(listener_);
    // The config's callbacks share the model and may keep it alive, so it is disposed here and not
    // left to its destructor.
    model_->dispose();
}

void DocumentSelectionPopover::choose(const QString& id) {
    const Document* document = model_->document(id);
    if (!document) return;
    // Copied before anything else runs: document points into the model's visible lists, which a
    // rebuild of them would invalidate. The id may refer into them too and is not used after the
    // lookup.
    const DocumentStub stub{document->id, document->title, document->emoji};
    model_->selectDocument();
    if (props_.onSelected) props_.onSelected(stub);
    closer()();
}

void DocumentSelectionPopover::rebuild() {
    std::shared_ptr<DocumentSelectionViewModel> model = model_;
    QPointer<DocumentSelectionPopover> self(this);
    zyn::SelectionPopoverConfig config;
    for (const Document& document : model->visibleDocuments()) {
        zyn::PopoverItemValue item;
        item.id = document.id;
        item.title = document.title;
        item.isSelected = props_.selectedIds.contains(document.id);
        config.items.push_back(std::move(item));
    }
    config.selectionType = zyn::PopoverSelectionType::single;
    config.searchHint = props_.searchHint;
    // The list's emoji after a thin space, in a small square it may overflow.
    config.leadingViewBuilder = [model](const QString& id, QWidget* parent) -> QWidget* {
        // A list that is no longer visible gives null; the label then holds just the thin space.
        const Document* document = model->document(id);
        auto* emoji = new QLabel(QStringLiteral("\u2009") + (document ? document->emoji : QString()), parent);
        emoji->setAlignment(Qt::AlignCenter);
        QFont font(QStringLiteral("Noto Color Emoji"));
        font.setPixelSize(15);
        emoji->setFont(font);
        return emoji;
    };
    config.onSearchChanged = [model](const QString& text) { model->search(text); };
    config.onSelect = [self](const QString& id) {
        if (self) self->choose(id);
    };
    config.onSubmit = [self, model](const QString& text) {
        // With "gar" typed and "Gärten" the first match, Enter picks it; an empty field or a
        // search without matches does nothing.
        if (!self || text.isEmpty() || model->visibleDocuments().empty()) return;
        self->choose(model->visibleDocuments().front().id);
    };
    if (props_.onClear) {
        config.canClear = true;
        std::function<void()> onClear = props_.onClear;
        const std::function<void()> close = closer();
        // Holds its own copies of the callback and the closer, so it does not reach through the
        // popover. The query is dropped before the caller is told.
        config.onClear = [model, onClear, close] {
            model->clear();
            onClear();
            close();
        };
    }
    setConfig(std::move(config));
}

QCoro::Task<> openDocumentSelectionPopover(QWidget* opener, DocumentSelectionPopover::Props props, std::optional<QRectF> anchor) {
    // Each call of build copies these props into a new popover without a parent; sharing them
    // keeps copies of the function itself cheap.
    auto shared = std::make_shared<DocumentSelectionPopover::Props>(std::move(props));
    std::function<QWidget*()> build = [shared]() -> QWidget* { return new DocumentSelectionPopover(*shared); };
    co_await openHostedPopover(opener, DocumentSelectionPopover::popoverWidth, anchor, std::move(build));
}

}  // namespace quillane

#include "moc_document_selection_popover.cpp"
