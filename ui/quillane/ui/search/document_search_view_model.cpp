/*
 * Holds the latest lists, nesting and starred ids from three streams and answers title searches
 * over them on demand. An emission replaces the stored copy and then notifies, so a listener that
 * reads back from its callback sees the new state; the matches themselves are computed at each
 * call. Nothing arrives before initialize() has subscribed, and dispose() ends the subscriptions.
 * The star and emoji calls pass straight to the services without touching starred_, so a new star
 * shows only when the starred stream emits it.
 */
#include "ui/quillane/ui/search/document_search_view_model.h"

#include "ui/quillane/utils/fuzzy_value.h"

#include <utility>

namespace quillane {

DocumentSearchViewModel::DocumentSearchViewModel(Services services) : services_(std::move(services)) {}

DocumentSearchViewModel::~DocumentSearchViewModel() = default;

void DocumentSearchViewModel::initialize() {
    forestListening_ = services_.watchDocumentsForest().listen([this](const Forest& forest) { forestChanged(forest); });
    documentsListening_ = services_.watchAllShareableDocuments().listen([this](const std::vector<ShareableDocumentModel>& documents) {
        documents_ = documents;
        // Rebuilt from nothing, so a list missing from the new emission has no title in
        // getDocumentTitle() from then on.
        titles_.clear();
        for (const ShareableDocumentModel& document : documents_) titles_.insert(document.id, document.title);
        notifyListeners();
    });
    starredListening_ = services_.watchStarredDocumentIds().listen([this](const QSet<QString>& ids) {
        starred_ = ids;
        notifyListeners();
    });
}

void DocumentSearchViewModel::setSearchTerm(const QString& term) {
    if (term == term_) return;
    term_ = term;
    notifyListeners();
}

void DocumentSearchViewModel::dispose() {
    // The streams stop before the base class is disposed, so their callbacks do not notify through
    // a notifier that is already disposed.
    documentsListening_.cancel();
    forestListening_.cancel();
    starredListening_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

bool DocumentSearchViewModel::titleMatches(const ShareableDocumentModel& document) const {
    // The fuzzy value folds the term as it folds the title, so a term of blanks matches every list.
    return FuzzyValue(document.title).matches(term_);
}

std::vector<ShareableDocumentModel> DocumentSearchViewModel::documents() const {
    std::vector<ShareableDocumentModel> found;
    if (term_.isEmpty()) return found;
    for (const ShareableDocumentModel& document : documents_) {
        if (titleMatches(document)) found.push_back(document);
    }
    return found;
}

bool DocumentSearchViewModel::hasDocuments() const {
    if (term_.isEmpty()) return false;
    for (const ShareableDocumentModel& document : documents_) {
        if (titleMatches(document)) return true;
    }
    return false;
}

std::optional<QString> DocumentSearchViewModel::getDocumentTitle(const QString& documentId) const {
    const auto it = titles_.constFind(documentId);
    // Keeps an unknown id (nullopt) apart from a known list whose title is empty.
    if (it == titles_.cend()) return std::nullopt;
    return *it;
}

QStringList DocumentSearchViewModel::getAncestors(const QString& documentId) const { return ancestors_.value(documentId); }

void DocumentSearchViewModel::forestChanged(const Forest& forest) {
    QHash<QString, QStringList> ancestors;
    for (const QString& node : forest.getNodes()) {
        QStringList chain;
        for (const QString& ancestor : forest.getAncestors(node)) chain << ancestor;
        // A top-level node is stored with an empty chain, which getAncestors() answers just as it
        // does for an unknown id.
        ancestors.insert(node, chain);
    }
    // The nesting is sent again on many changes that leave it as it was; those change nothing here.
    if (ancestors == ancestors_) return;
    ancestors_ = std::move(ancestors);
    notifyListeners();
}

QCoro::Task<> DocumentSearchViewModel::starDocument(QString documentId) const { return services_.starDocument(std::move(documentId)); }

QCoro::Task<> DocumentSearchViewModel::unstarDocument(QString documentId) const { return services_.unstarDocument(std::move(documentId)); }

QCoro::Task<> DocumentSearchViewModel::updateEmoji(QString documentId, QString emoji) const {
    return services_.updateEmoji(std::move(documentId), std::move(emoji));
}

}  // namespace quillane
