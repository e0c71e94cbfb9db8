/*
 * Works out the lists on offer from three inputs: all lists, the parents of the moved item and the
 * typed text. Each watch stores its latest value and has the visible lists rebuilt from scratch,
 * so the values may arrive in either order. Listeners are told after each rebuild. initialize()
 * starts the watches; selectDocument() or dispose() ends them.
 */
#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"

#include "kit/async/exception.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <algorithm>

namespace quillane {

// The three-argument arg() fills all places in one pass, so a title that contains "%3" is not
// expanded again.
QString DocumentStub::toString() const {
    return QStringLiteral("DocumentStub{id: %1, title: %2, emoji: %3}").arg(id, title, emoji);
}

DocumentSelectionViewModel::DocumentSelectionViewModel(Services services) : services_(std::move(services)) {}

DocumentSelectionViewModel::~DocumentSelectionViewModel() { *alive_ = false; }

void DocumentSelectionViewModel::initialize(std::optional<DocumentIdentifier> excludeParentsOf) {
    if (initialized_) throw kit::StateError(QStringLiteral("DocumentSelectionViewModel was already initialized"));
    initialized_ = true;
    excluded_ = std::move(excludeParentsOf);
    // alive_ is the last member and so the first to be destroyed; from then on an event returns
    // before it touches the others.
    std::weak_ptr<bool> alive = alive_;
    if (services_.watchDocuments) {
        documentsSubscription_ = services_.watchDocuments().listen([this, alive](const std::vector<Document>& documents) {
            if (alive.expired()) return;
            all_ = documents;
            recompute();
        });
    }
    if (!excluded_) return;
    if (excluded_->isTask() && services_.watchTaskParents) {
        parentsSubscription_ = services_.watchTaskParents(excluded_->id()).listen([this, alive](const std::vector<DocumentIdentifier>& parents) {
            if (alive.expired()) return;
            parents_ = parents;
            recompute();
        });
    } else if (excluded_->isDocument() && services_.watchSublistParent) {
        parentsSubscription_ = services_.watchSublistParent(excluded_->id()).listen([this, alive](const std::optional<QString>& parent) {
            if (alive.expired()) return;
            // The new parent replaces the old one; a sublist that has lost its parent leaves out
            // no list.
            parents_.clear();
            if (parent) parents_.push_back(DocumentIdentifier::document(*parent));
            recompute();
        });
    }
}

// Searches only the visible lists, so a filtered one gives null. The pointer goes into visible_
// and holds until the next recompute().
const Document* DocumentSelectionViewModel::document(const QString& id) const {
    const auto it = std::find_if(visible_.begin(), visible_.end(), [&id](const Document& d) { return d.id == id; });
    return it == visible_.end() ? nullptr : &*it;
}

void DocumentSelectionViewModel::search(const QString& text) {
    if (text == query_) return;
    query_ = text;
    recompute();
}

void DocumentSelectionViewModel::recompute() {
    visible_.clear();
    for (const Document& document : all_) {
        // A parent task never hides a list; only the lists that hold the item do.
        const bool holds = std::any_of(parents_.begin(), parents_.end(),
                                       [&document](const DocumentIdentifier& p) { return p.isDocument() && p.id() == document.id; });
        if (holds) continue;
        if (!query_.isEmpty() && !FuzzyValue(document.title).matches(query_)) continue;
        visible_.push_back(document);
    }
    notifyListeners();
}

// Leaves the visible lists as they are. It runs again from dispose() after a choice, so cancelling
// twice has to work.
void DocumentSelectionViewModel::selectDocument() {
    documentsSubscription_.cancel();
    parentsSubscription_.cancel();
}

void DocumentSelectionViewModel::dispose() {
    // The watches end first, so that no event calls notifyListeners() on a disposed notifier.
    selectDocument();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
