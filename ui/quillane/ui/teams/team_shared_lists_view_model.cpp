/*
 * Keeps the latest value of each watched stream and computes the tab's rows from them on request.
 * initialize starts the watches, whose handlers only store what arrives; filteredDocuments then
 * joins the team's lists with the forest, the collapsed ids and the filter. Actions go out through
 * the functions in Services and leave the stored lists alone, so a deleted or left row disappears
 * when the documents stream delivers a list without it. Nearly every service may be absent, which
 * skips its watch or action.
 */
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"

#include "ui/quillane/ui/all_lists/list_tree_rows.h"
#include "ui/quillane/ui/all_lists/live_watch.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <utility>

namespace quillane {

// The multi-argument arg takes strings only, so the integer level goes in by a second call.
QString TeamSharedListModel::toString() const {
    return QStringLiteral("TeamSharedListModel(id: %1, emoji: %2, title: %3, authorId: %4, isShared: %5, expansion: %6, level: %7)")
        .arg(id, emoji, title, authorId, isShared ? QStringLiteral("true") : QStringLiteral("false"),
             QString::fromLatin1(treeNodeExpansionName(expansion)))
        .arg(level);
}

// Covers the same fields as the defaulted equality, so equal rows hash alike; a field added to the
// struct belongs here too.
std::size_t TeamSharedListModel::hash() const { return qHashMulti(0, id, authorId, emoji, title, isShared, level, int(expansion)); }

TeamSharedListsViewModel::TeamSharedListsViewModel(Services services) : s_(std::move(services)) {}

TeamSharedListsViewModel::~TeamSharedListsViewModel() { *alive_ = false; }

template <class T, class F>
void TeamSharedListsViewModel::watch(kit::Subscription& slot, kit::Stream<T> stream, F onValue) {
    // Cancelling first means a slot never feeds from two streams, as when initialize runs again
    // for another team.
    slot.cancel();
    slot = listenWhileLive(stream, *this, alive_, std::move(onValue), s_.reportError);
}

void TeamSharedListsViewModel::detach(QCoro::Task<> task) { detachWhileLive(std::move(task), alive_, s_.reportError); }

void TeamSharedListsViewModel::initialize(const QString& teamId) {
    // Read once and kept: who may leave or delete a row and the first of its collaborators depend
    // on it.
    if (s_.accountId) accountId_ = s_.accountId();
    // The forest does not depend on the team, so a running watch is kept when initialize is called
    // again; the other watches are replaced.
    if (s_.watchDocumentsForest && !forestSub_.isActive())
        watch(forestSub_, s_.watchDocumentsForest(), [this](const Forest& forest) { forest_ = forest; });
    if (s_.watchDocumentsOwnedByTeam)
        watch(documentsSub_, s_.watchDocumentsOwnedByTeam(teamId), [this](const std::vector<ShareableDocumentModel>& documents) { onDocuments(documents); });
    if (s_.watchStarredIds) watch(starredSub_, s_.watchStarredIds(), [this](const QSet<QString>& ids) { starred_ = ids; });
    if (s_.watchUsers)
        watch(usersSub_, s_.watchUsers(), [this](const std::vector<User>& users) {
            // Each value is the whole set of users, so clearing first drops those who are no
            // longer in it.
            users_.clear();
            for (const User& user : users) users_.insert(user.id, UserStub::fromUser(user));
        });
}

void TeamSharedListsViewModel::onDocuments(const std::vector<ShareableDocumentModel>& documents) {
    documents_ = documents;
    // Every new set of lists starts the subscriber watches afresh, leaving none for a list that is
    // gone. Until the ids arrive again, a row's people are just the signed-in user and the author.
    subscriberSubs_.clear();
    subscribers_.clear();
    if (!s_.watchSubscriberIds) return;
    for (const ShareableDocumentModel& document : documents) {
        const QString id = document.id;
        watch(subscriberSubs_[id], s_.watchSubscriberIds(id), [this, id](const QStringList& ids) { subscribers_.insert(id, ids); });
    }
}

std::vector<TeamSharedListModel> TeamSharedListsViewModel::filteredDocuments() const {
    std::vector<TeamSharedListModel> rows;
    // Both are needed, even for the flat filtered rows, which do not use the forest; until then
    // there are no rows.
    if (!documents_ || !forest_) return rows;
    const auto row = [](const ShareableDocumentModel& d, int level, TreeNodeExpansion expansion) {
        return TeamSharedListModel{d.id, d.authorId, d.emoji, d.title, d.isShared, level, expansion};
    };
    // An empty term counts as no filter. Filtered rows keep the documents' order, and collapsed
    // lists do not hide their sublists from a match.
    if (filter_ && !filter_->isEmpty()) {
        for (const ShareableDocumentModel& d : *documents_)
            if (FuzzyValue(d.title).matches(filter_)) rows.push_back(row(d, 0, TreeNodeExpansion::nonExpandable));
        return rows;
    }
    // tree.index points into `ids`, which has the order of documents_: for lists a and b, index 1
    // is b in both. Sorting or skipping entries here would pair rows with the wrong lists.
    QStringList ids;
    ids.reserve(qsizetype(documents_->size()));
    for (const ShareableDocumentModel& d : *documents_) ids << d.id;
    for (const ListTreeRow& tree : listTreeRows(ids, &*forest_, collapsed_)) rows.push_back(row((*documents_)[tree.index], tree.level, tree.expansion));
    return rows;
}

std::optional<bool> TeamSharedListsViewModel::hasDocuments() const {
    // Looks at the team's lists before filtering, so a term without matches does not make the team
    // look empty.
    if (!documents_) return std::nullopt;
    return !documents_->empty();
}

void TeamSharedListsViewModel::setFilterTerm(std::optional<QString> term) {
    filter_ = std::move(term);
    notifyListeners();
}

void TeamSharedListsViewModel::setDocumentCollapsed(const QString& id, bool collapsed) {
    // Only a real change notifies: collapsing a list that is already collapsed ends here.
    const bool changed = collapsed ? !collapsed_.contains(id) : collapsed_.contains(id);
    if (!changed) return;
    if (collapsed) collapsed_.insert(id);
    else collapsed_.remove(id);
    notifyListeners();
}

QCoro::Task<> TeamSharedListsViewModel::changeDocumentStarState(QString id, bool starred) {
    // The parameters are values and the flag and function are locals because the coroutine may
    // outlast both caller and view model. After the wait the flag is tested first, as isDisposed
    // reads this object. starred_ is not changed here; it follows its stream.
    std::weak_ptr<bool> alive = alive_;
    auto change = starred ? s_.star : s_.unstar;
    if (change) co_await change(id);
    if (!alive.expired() && !isDisposed()) notifyListeners();
}

void TeamSharedListsViewModel::updateEmoji(const QString& id, const QString& emoji) {
    if (s_.updateEmoji) detach(s_.updateEmoji(id, emoji));
}

void TeamSharedListsViewModel::leave(const QString& id) {
    if (s_.leaveDocument) detach(s_.leaveDocument(id));
}

void TeamSharedListsViewModel::deleteDocument(const QString& id) {
    if (s_.deleteDocument) detach(s_.deleteDocument(id, kDeleteOrigin));
}

std::vector<UserStub> TeamSharedListsViewModel::collaboratorsPerDocumentId(const QString& id) const {
    QStringList ids{accountId_};
    if (documents_)
        for (const ShareableDocumentModel& d : *documents_)
            if (d.id == id) {
                ids << d.authorId;
                break;
            }
    ids << subscribers_.value(id);
    // Keeps the first of equal ids, which fixes the order: account u1, author u2 and subscribers
    // u2, u1, u3 give u1, u2, u3.
    ids.removeDuplicates();
    std::vector<UserStub> people;
    for (const QString& user : ids) {
        const auto it = users_.constFind(user);
        if (it != users_.constEnd()) people.push_back(*it);
    }
    return people;
}

void TeamSharedListsViewModel::dispose() {
    // The watches end before the base class marks the model disposed, so none is left running on a
    // disposed model.
    documentsSub_.cancel();
    starredSub_.cancel();
    usersSub_.cancel();
    subscriberSubs_.clear();
    forestSub_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
