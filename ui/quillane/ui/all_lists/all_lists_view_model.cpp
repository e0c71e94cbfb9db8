/*
 * Keeps the latest value of each watched stream in a member and builds the rows from those members
 * on request, so no row list is stored. Streams come in through initialize(), and the row actions
 * go out to the services without changing the stored lists or stars: their effect can only come
 * back through a stream. Coroutines that use the view model after an await check alive_ first.
 */
#include "ui/quillane/ui/all_lists/all_lists_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/ui/all_lists/list_tree_rows.h"
#include "ui/quillane/ui/all_lists/live_watch.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/ownership/document_owner_selection_utils.h"

#include <QHashFunctions>

namespace quillane {

namespace {

QString optionalText(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

}  // namespace

QString AllListsDocumentModel::toString() const {
    return QStringLiteral("AllListsDocumentModel(id: %1, title: %2, emoji: %3, isShared: %4, owner: %5, author: %6, currentUserIsAuthor: %7, "
                          "expansion: %8, level: %9)")
        .arg(id, title, optionalText(emoji), isShared ? QStringLiteral("true") : QStringLiteral("false"), owner.toString(),
             author ? author->toString() : QStringLiteral("null"), currentUserIsAuthor ? QStringLiteral("true") : QStringLiteral("false"),
             QString::fromLatin1(treeNodeExpansionName(expansion)))
        .arg(level);
}

// Covers the same fields as operator==, so equal rows hash alike. The has_value() flag tells an
// absent emoji from an empty one, since value_or() gives an empty string for both.
std::size_t AllListsDocumentModel::hash() const {
    return qHashMulti(0, id, title, emoji.value_or(QString()), emoji.has_value(), isShared, owner.hash(), author ? qHash(*author) : 0u,
                      author.has_value(), currentUserIsAuthor, int(expansion), level);
}

AllListsViewModel::AllListsViewModel(Services services) : s_(std::move(services)) {}

AllListsViewModel::~AllListsViewModel() { *alive_ = false; }

void AllListsViewModel::detach(QCoro::Task<> task) { detachWhileLive(std::move(task), alive_, s_.reportError); }

// Cancels the slot's old subscription first, so a second initialize() leaves one per slot. An
// empty source leaves the slot cancelled and the last stored value in place.
template <class T, class F>
void AllListsViewModel::watch(kit::Subscription& slot, const Watch<T>& source, F onValue) {
    slot.cancel();
    if (!source) return;
    slot = listenWhileLive(source(), *this, alive_, std::move(onValue), s_.reportError);
}

void AllListsViewModel::initialize() {
    if (s_.accountId) accountId_ = s_.accountId();
    // The forest is followed once for the page's whole life.
    if (!forestWatched_) {
        forestWatched_ = true;
        watch(forestSub_, s_.watchDocumentsForest, [this](const Forest& forest) { forest_ = forest; });
    }
    watch(usersSub_, s_.watchUsers, [this](const std::vector<User>& users) {
        // Each emission replaces the whole map: a user added by fetchUser() is dropped when the
        // stream lacks it, and documents() then asks for it again.
        users_.clear();
        for (const User& user : users) users_.insert(user.id, user);
    });
    watch(documentsSub_, s_.watchDocuments, [this](const std::vector<ShareableDocumentModel>& documents) { documents_ = documents; });
    watch(starredSub_, s_.watchStarredIds, [this](const QSet<QString>& ids) { starred_ = ids; });
    watch(spacesSub_, s_.watchDisabledSpaces, [this](const QSet<QString>& spaces) { disabledSpaces_ = spaces; });
    watch(teamsSub_, s_.watchTeams, [this](const std::vector<TeamModel>& teams) { teams_ = teams; });
    if (s_.makeBannerController) banner_ = s_.makeBannerController();
}

void AllListsViewModel::dispose() {
    for (kit::Subscription* slot : {&forestSub_, &usersSub_, &documentsSub_, &starredSub_, &spacesSub_, &teamsSub_}) slot->cancel();
    banner_.reset();
    DisposeAwareChangeNotifier::dispose();
}

// The set mixes team ids with the personal space's id. With kPersonalSpaceId and "t1" in it, lists
// of team "t2" show, while those of "t1" and of every non-team owner are hidden.
bool AllListsViewModel::showDocument(const ShareableDocumentModel& document) const {
    if (document.owner.type == OwnerType::team) return !disabledSpaces_.contains(document.owner.id);
    return !disabledSpaces_.contains(QString::fromLatin1(kPersonalSpaceId));
}

// Ignores the forest and folding, so it can exceed the number of rows: five shown lists, two of
// them under a folded parent, count as 5 but give 3 rows.
int AllListsViewModel::documentsCount() const {
    return int(std::count_if(documents_.begin(), documents_.end(), [this](const ShareableDocumentModel& d) { return showDocument(d); }));
}

std::vector<AllListsDocumentModel> AllListsViewModel::documents() {
    std::vector<AllListsDocumentModel> rows;
    if (documents_.empty() || !forest_) return rows;
    // Both grow together, so an entry.index from listTreeRows() fits either. The pointers lead
    // into documents_, which must not change until the row loop has ended.
    std::vector<const ShareableDocumentModel*> shown;
    QStringList ids;
    for (const auto& document : documents_) {
        if (!showDocument(document)) continue;
        shown.push_back(&document);
        ids.push_back(document.id);
    }
    QStringList missing;
    for (const ListTreeRow& entry : listTreeRows(ids, &*forest_, collapsed_)) {
        const ShareableDocumentModel& document = *shown[std::size_t(entry.index)];
        AllListsDocumentModel row;
        row.id = document.id;
        row.title = document.title;
        if (!document.emoji.isEmpty()) row.emoji = document.emoji;
        row.isShared = document.isShared;
        row.owner = document.owner;
        row.expansion = entry.expansion;
        row.level = entry.level;
        if (document.authorId == accountId_) {
            row.currentUserIsAuthor = true;
        } else if (auto it = users_.constFind(document.authorId); it != users_.constEnd()) {
            row.author = UserStub::fromUser(&*it);
        } else {
            if (!missing.contains(document.authorId)) missing.push_back(document.authorId);
        }
        rows.push_back(std::move(row));
    }
    // Fetches wait until the rows are built: a lookup that finished at once would change users_
    // and notify in the middle of the loop.
    for (const QString& id : missing) fetchUser(id);
    return rows;
}

void AllListsViewModel::fetchUser(const QString& id) {
    if (!s_.getUserById || id.isEmpty()) return;
    std::weak_ptr<bool> alive = alive_;
    auto get = s_.getUserById;
    // The lambda captures nothing: parameters live in the coroutine, while captures would go with
    // the temporary lambda at the first suspension.
    detach([](AllListsViewModel* self, std::weak_ptr<bool> alive, std::function<QCoro::Task<std::optional<User>>(QString)> get,
              QString id) -> QCoro::Task<> {
        const std::optional<User> user = co_await get(id);
        // The alive test comes before any use of self, which may dangle by now. An unknown user
        // ends here without a notification, so a listener that reads documents() again does not
        // repeat the fetch endlessly.
        if (!user || alive.expired() || self->isDisposed()) co_return;
        self->users_.insert(user->id, *user);
        self->notifyListeners();
    }(this, alive, get, id));
}

// The star's direction is chosen before the await from starred_, which only watchStarredIds
// updates. The service is copied to a local because the view model may go during the await. A
// failed call skips the notification and throws to the awaiter.
QCoro::Task<> AllListsViewModel::toggleDocumentStarState(QString id) {
    std::weak_ptr<bool> alive = alive_;
    if (starred_.contains(id)) {
        auto unstar = s_.unstar;
        co_await unstar(id);
    } else {
        auto star = s_.star;
        co_await star(id);
    }
    if (!alive.expired()) notifyListeners();
}

void AllListsViewModel::setDocumentCollapsed(const QString& id, bool collapsed) {
    const bool changed = collapsed ? !collapsed_.contains(id) : collapsed_.contains(id);
    if (!changed) return;
    if (collapsed) collapsed_.insert(id);
    else collapsed_.remove(id);
    notifyListeners();
}

void AllListsViewModel::updateEmoji(const QString& id, const QString& emoji) {
    if (s_.updateEmoji) detach(s_.updateEmoji(id, emoji));
}

QCoro::Task<> AllListsViewModel::deleteDocument(QString id) {
    auto remove = s_.deleteDocument;
    co_await remove(std::move(id), kDeleteOrigin);
}

QCoro::Task<> AllListsViewModel::leave(QString id) {
    auto leaveDocument = s_.leaveDocument;
    co_await leaveDocument(std::move(id));
}

bool AllListsViewModel::shouldSelectOwnerForNewDocument() const {
    return DocumentOwnerSelectionUtils::shouldExplicitlySelectOwnerForNewDocument(disabledSpaces_, teams_);
}

std::vector<TeamModel> AllListsViewModel::selectableOwners() const {
    return DocumentOwnerSelectionUtils::selectableOwners(disabledSpaces_, teams_);
}

QCoro::Task<QString> AllListsViewModel::createNewDocument(std::optional<QString> ownerId) {
    // The owner is settled before the service is called, so without one nothing is created and the
    // error reaches the awaiter through the task.
    const auto owner = DocumentOwnerSelectionUtils::determineImplicitOwner(accountId_, disabledSpaces_, ownerId, teams_);
    if (!owner) throw kit::StateError(QStringLiteral("A new list needs an owner: choose a space"));
    auto create = s_.createNewDocument;
    const QString id = co_await create(DocumentOwner::effective(*owner));
    co_return id;
}

}  // namespace quillane
