/*
 * Keeps the sidebar's state in step with streams supplied by its collaborators and turns it into
 * the group and item models the UI reads. The watchers set up by initialize() store the latest
 * values; those that shape the rows then call changed(), which rebuilds one derived snapshot and
 * notifies listeners. A new forest also restarts the watch on document rows, since those are
 * requested by id. User actions go the other way, to a collaborator and often through detach(),
 * without editing the stored stream values. Callbacks hold a weak reference to alive_, so those
 * arriving after destruction do nothing.
 */
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/ownership/document_owner_selection_utils.h"

#include <algorithm>

namespace quillane {
namespace {

const QString kPersonalSpace = QString::fromLatin1(kPersonalSpaceId);

bool holdsPage(const std::vector<SidebarItem>& items, SidebarPageType type) {
    return std::any_of(items.begin(), items.end(), [type](const SidebarItem& item) { return item.asPage() && item.asPage()->type == type; });
}

// Messages pages read as the updates page (once); sent and completed pages are gone.
std::vector<SidebarItem> handleDeprecatedTypes(const std::vector<SidebarItem>& items) {
    // Looks through the whole list before the loop, so a messages page standing ahead of a real
    // updates page is dropped instead of producing a second one: messages, updates becomes
    // updates. With two messages pages and no updates page, the first is converted and sets the
    // flag, and the second is skipped.
    bool hasUpdates = holdsPage(items, SidebarPageType::updates);
    std::vector<SidebarItem> result;
    for (const auto& item : items) {
        const auto* page = item.asPage();
        if (page && page->type == SidebarPageType::messages) {
            if (hasUpdates) continue;
            hasUpdates = true;
            result.push_back(SidebarItem::page(SidebarPageType::updates));
        } else if (page && (page->type == SidebarPageType::sent || page->type == SidebarPageType::completed)) {
            continue;
        } else {
            result.push_back(item);
        }
    }
    return result;
}

}  // namespace

SidebarViewModel::SidebarViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

SidebarViewModel::~SidebarViewModel() {
    *alive_ = false;
    // Covers an object destroyed without dispose(). After dispose() the stored remover is empty,
    // so it does not run twice.
    if (removeRouteListener_) removeRouteListener_();
}

// Starts a task nobody awaits and sends its failure to reportError. Only the error callback is
// guarded against a destroyed view model; the task itself may outlive it, which is why coroutines
// passed here should own copies of what they use after suspending.
void SidebarViewModel::detach(QCoro::Task<> task) {
    std::weak_ptr<bool> alive = alive_;
    kit::startDetached(std::move(task), [this, alive](std::exception_ptr error) {
        if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
    });
}

// Binds one subscription slot to one stream. Cancelling first means that a repeated call replaces
// the old listener, and a collaborator that was not supplied simply leaves the slot idle.
template <class T, class F>
void SidebarViewModel::watch(kit::Subscription& slot, const Watch<T>& source, F onValue) {
    slot.cancel();
    if (!source) return;
    std::weak_ptr<bool> alive = alive_;
    slot = source().listen(
        [this, alive, onValue](const T& value) {
            // The weak pointer is tested first because isDisposed() reads this, which is valid
            // only while the object exists.
            if (alive.expired() || isDisposed()) return;
            onValue(value);
        },
        [this, alive](std::exception_ptr error) {
            if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
        });
}

void SidebarViewModel::initialize(std::function<void(IllegalSublistMoveReason)> onIllegalSublistMove) {
    // Read once. Without an account id no item counts as written by the current user, and
    // createNewDocument() throws.
    if (c_.getAccountIdOrNull) accountId_ = c_.getAccountIdOrNull();
    onIllegalSublistMove_ = std::move(onIllegalSublistMove);
    // Listeners first see the new tree with the rows already loaded, then the row watch restarts
    // for the new ids. The old rows stay in documents_ until the new watch delivers, so known
    // items do not vanish meanwhile.
    watch(forestSub_, c_.watchDocumentsForest, [this](const Forest& forest) {
        forest_ = forest;
        changed();
        watchRows();
    });
    watch(groupsSub_, c_.watchSidebarGroups, [this](const SidebarGroups& groups) {
        storedGroups_ = groups;
        changed();
    });
    watch(collapsedSub_, c_.watchCollapsedSidebarItems, [this](const std::vector<SidebarItem>& items) {
        collapsed_ = items;
        changed();
    });
    watch(settingsSub_, c_.watchAccountSettings, [this](const std::optional<AccountSettings>& settings) {
        // Missing settings count as enabled, so the recent section is hidden only by an explicit
        // choice.
        lastViewedListsEnabled_ = !settings || settings->lastViewedListsEnabled;
        changed();
    });
    watch(spacesSub_, c_.watchDisabledSpaces, [this](const QSet<QString>& spaces) {
        disabledSpaces_ = spaces;
        changed();
    });
    watch(teamsSub_, c_.watchTeamsForCurrentUser, [this](const std::vector<TeamModel>& teams) {
        teams_ = teams;
        changed();
    });
    watch(userSub_, c_.watchAccountUser, [this](const std::optional<UserStub>& user) {
        accountUser_ = user;
        changed();
    });
    // This flag and the unread one below play no part in derive(), so they notify directly, and
    // only on a real change.
    watch(autoHideSub_, c_.watchAutoHideSidebarEnabled, [this](bool enabled) {
        if (enabled == autoHideSidebarEnabled_) return;
        autoHideSidebarEnabled_ = enabled;
        notifyListeners();
    });
    watch(unreadSub_, c_.watchHasUnreadUpdates, [this](bool unread) {
        if (unread == hasUnreadUpdates_) return;
        hasUnreadUpdates_ = unread;
        notifyListeners();
    });
    if (c_.addRouteListener) {
        std::weak_ptr<bool> alive = alive_;
        removeRouteListener_ = c_.addRouteListener([this, alive](const kit::router::RouteData& route) {
            if (!alive.expired() && !isDisposed()) onRouteChanged(route);
        });
    }
}

// Cancels the sources before the base class is disposed, so none of them can deliver into a
// disposed notifier.
void SidebarViewModel::dispose() {
    for (auto* sub : {&forestSub_, &rowsSub_, &groupsSub_, &collapsedSub_, &settingsSub_, &spacesSub_, &teamsSub_, &userSub_, &autoHideSub_, &unreadSub_})
        sub->cancel();
    // The member is emptied before the remover is called, which keeps the destructor from calling
    // it again.
    if (removeRouteListener_) std::exchange(removeRouteListener_, nullptr)();
    DisposeAwareChangeNotifier::dispose();
}

// Does by hand what watch() does, because this source takes the forest's ids as an argument. It
// has to run again whenever the forest changes, or new documents would never get a row.
void SidebarViewModel::watchRows() {
    rowsSub_.cancel();
    if (!c_.watchDocumentsByIds) return;
    const QStringList ids = forest_.getNodes();
    std::weak_ptr<bool> alive = alive_;
    rowsSub_ = c_.watchDocumentsByIds(ids).listen(
        [this, alive](const std::vector<Document>& rows) {
            if (alive.expired() || isDisposed()) return;
            // Whether only titles and emoji changed: the same lists with the same authors and owners.
            std::optional<QSet<QString>> titles = QSet<QString>();
            // From here on an empty optional means that more than titles and emoji changed, while
            // an engaged set names the retitled documents. If only document 2 of 1 and 2 has a new
            // title the set holds 2; if its owner changed as well, the optional is reset. A
            // differing row count already rules out a title-only change.
            if (std::size_t(documents_.size()) != rows.size()) titles.reset();
            for (std::size_t i = 0; titles && i < rows.size(); ++i) {
                const Document& row = rows[i];
                const auto before = documents_.constFind(row.id);
                // An id not seen before ends the comparison too, which catches one document
                // replaced by another while the count stays equal.
                if (before == documents_.cend() || before->authorId != row.authorId || before->ownerId != row.ownerId ||
                    before->ownerType != row.ownerType) {
                    titles.reset();
                } else if (before->title != row.title || before->emoji != row.emoji) {
                    titles->insert(row.id);
                }
            }
            // The comparison above needs the old rows, so they may be cleared only now.
            documents_.clear();
            for (const auto& row : rows) documents_.insert(row.id, row);
            // Holds a value only while changed() runs. A listener has to read it during the
            // notification; notifications from other sources find it empty.
            titleOnlyChanges_ = std::move(titles);
            changed();
            titleOnlyChanges_.reset();
        },
        [this, alive](std::exception_ptr error) {
            if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
        });
}

// The snapshot is replaced before listeners run, so what they read is already up to date. Call
// this after changing anything derive() uses, and notifyListeners() alone for other state.
void SidebarViewModel::changed() {
    derived_ = derive();
    notifyListeners();
}

// The pointer leads into documents_ and is good only until that map next changes, so use it at
// once rather than store it. Null means that no row is loaded for the id.
const Document* SidebarViewModel::document(const QString& documentId) const {
    auto it = documents_.constFind(documentId);
    return it == documents_.cend() ? nullptr : &*it;
}

// With nothing disabled every document passes, even one without a row. Once a space is disabled, a
// document without a row counts as invisible, because its owner cannot be checked. Team documents
// follow their team's id and all others follow the personal space.
bool SidebarViewModel::isDocumentVisible(const QString& documentId) const {
    if (disabledSpaces_.isEmpty()) return true;
    const Document* row = document(documentId);
    if (!row) return false;
    if (row->ownerType == OwnerType::team) return !disabledSpaces_.contains(row->ownerId);
    return !disabledSpaces_.contains(kPersonalSpace);
}

// Builds the model for one row. Pages carry just their identifier; a document whose row has not
// been loaded yields nothing, and callers leave it out.
std::optional<SidebarItemModel> SidebarViewModel::itemModel(const SidebarItem& item, bool itemExpandable) const {
    SidebarItemModel model;
    if (const auto* page = item.asPage()) {
        model.identifier = page->type == SidebarPageType::messages ? SidebarItem::page(SidebarPageType::updates) : item;
        return model;
    }
    const QString id = *item.documentId();
    const Document* row = document(id);
    if (!row) return std::nullopt;
    model.identifier = item;
    model.title = row->title;
    model.emoji = row->emoji;
    model.currentUserIsAuthor = accountId_ && row->authorId == *accountId_;
    model.isHidden = !isDocumentVisible(id);
    // Children are checked before the collapsed list, so a stale collapsed entry for a document
    // that has lost its sublists has no effect.
    if (!itemExpandable || !forest_.contains(id) || !forest_.hasChildren(id)) model.expansion = TreeNodeExpansion::nonExpandable;
    else if (std::find(collapsed_.begin(), collapsed_.end(), item) != collapsed_.end()) model.expansion = TreeNodeExpansion::collapsed;
    else model.expansion = TreeNodeExpansion::expanded;
    return model;
}

// Computes the whole snapshot from the stored fields without changing them. Stored groups keep
// their order, and the last-viewed group is taken out of the loop and built separately under its
// own rules.
std::shared_ptr<const SidebarViewModel::Derived> SidebarViewModel::derive() const {
    auto derived = std::make_shared<Derived>();
    for (const auto& group : storedGroups_) {
        if (group.identifier.is<SidebarGroupIdentifier::LastViewed>()) continue;
        SidebarGroupModel model;
        model.identifier = group.identifier;
        model.title = group.title.value_or(QString());
        model.isExpanded = group.expanded.value_or(true);
        for (const auto& item : handleDeprecatedTypes(group.items))
            if (auto itemModelValue = itemModel(item, true)) model.items.push_back(std::move(*itemModelValue));
        // The emptiness test matters because all_of is true for an empty range: without it a group
        // with no items would be hidden as if all its items were.
        model.isHidden = !model.items.empty() && std::all_of(model.items.begin(), model.items.end(), [](const SidebarItemModel& m) { return m.isHidden; });
        if (const auto id = group.identifier.customId()) {
            derived->custom.push_back({group.identifier, *id});
        } else if (group.identifier.is<SidebarGroupIdentifier::StandaloneList>() && !model.items.empty()) {
            // A standalone list is addressed by the document it holds, so the id comes from the
            // group's first item. If that item is a page there is no document id and no entry is
            // added.
            if (const auto listId = model.items.front().identifier.documentId()) derived->custom.push_back({group.identifier, *listId});
        }
        derived->groups.push_back(std::move(model));
    }
    if (lastViewedListsEnabled_) {
        auto it = std::find_if(storedGroups_.begin(), storedGroups_.end(),
                               [](const SidebarGroup& g) { return g.identifier.is<SidebarGroupIdentifier::LastViewed>(); });
        if (it != storedGroups_.end()) {
            SidebarGroupModel model;
            model.identifier = SidebarGroupIdentifier::lastViewed();
            model.title = AppLocalizations::current().recentListTitle();
            model.isExpanded = lastViewedExpanded_;
            model.isMutable = true;
            for (const auto& item : it->items) {
                const auto id = item.documentId();
                // Documents in disabled spaces are left out here, whereas ordinary groups keep
                // them and mark them hidden.
                if (!id || !isDocumentVisible(*id)) continue;
                if (auto m = itemModel(item, false)) model.items.push_back(std::move(*m));
                // Counts the rows actually built, not the entries read. If the second of five
                // entries is hidden and the third has no row, the section shows the first, fourth
                // and fifth.
                if (model.items.size() == 3) break;
            }
            // With nothing to show, lastViewed stays unset, so no bare heading is offered.
            if (!model.items.empty()) derived->lastViewed = std::move(model);
        }
    }
    return derived;
}

// Returns a copy from the current snapshot. The last-viewed group is kept in a field of its own
// and is not found here.
std::optional<SidebarGroupModel> SidebarViewModel::groupForIdentifier(const SidebarGroupIdentifier& identifier) const {
    for (const auto& group : derived_->groups)
        if (group.identifier == identifier) return group;
    return std::nullopt;
}

std::optional<SidebarItemModel> SidebarViewModel::itemForStandaloneList(const QString& documentId) const {
    return itemModel(SidebarItem::document(documentId), true);
}

// Children come in forest order, and those whose rows have not arrived are omitted, so the result
// can be shorter than the forest's own list.
QStringList SidebarViewModel::getSublistIds(const QString& documentId) const {
    QStringList ids;
    if (!forest_.contains(documentId)) return ids;
    for (const auto& child : forest_.getChildren(documentId))
        if (documents_.contains(child)) ids << child;
    return ids;
}

std::vector<SettingsButtonSpaceModel> SidebarViewModel::getModelsForSettingsButton() const {
    QStringList ids;
    for (const auto& team : teams_) ids << team.id;
    ids << kPersonalSpace;
    // Enabled spaces come before disabled ones, and the personal space leads whichever half it
    // falls in. The stable sort keeps the teams of each half in their incoming order.
    std::stable_sort(ids.begin(), ids.end(), [this](const QString& a, const QString& b) {
        const bool aOn = !disabledSpaces_.contains(a), bOn = !disabledSpaces_.contains(b);
        if (aOn != bOn) return aOn;
        return a == kPersonalSpace && b != kPersonalSpace;
    });
    // Keeps the personal space among the first four when there are many. With teams A to F on and
    // the personal space off, it is sorted to index 6 and then moved to 3, giving A, B, C,
    // personal, D, E, F.
    if (ids.size() > 5) {
        const auto personal = ids.indexOf(kPersonalSpace);
        if (personal > 3) ids.move(personal, 3);
    }
    std::vector<SettingsButtonSpaceModel> models;
    for (const auto& id : ids) {
        SettingsButtonSpaceModel model{!disabledSpaces_.contains(id), id, {}};
        if (id == kPersonalSpace) {
            model.userStub = accountUser_.value_or(UserStub{});
        } else {
            const auto team = std::find_if(teams_.begin(), teams_.end(), [&](const TeamModel& t) { return t.id == id; });
            // Every id other than the personal one was taken from teams_ above, so the search
            // finds its team and the iterator can be dereferenced unchecked.
            model.userStub = UserStub{.userId = team->id, .displayName = team->name, .photoUrl = team->avatarImageUrl};
        }
        models.push_back(std::move(model));
    }
    return models;
}

void SidebarViewModel::setUserOpenedRecentListId(std::optional<QString> id) {
    if (id == userOpenedRecentListId_) return;
    userOpenedRecentListId_ = std::move(id);
    notifyListeners();
}

bool SidebarViewModel::shouldSelectOwnerForNewDocument() const {
    return DocumentOwnerSelectionUtils::shouldExplicitlySelectOwnerForNewDocument(disabledSpaces_, teams_);
}

std::vector<TeamModel> SidebarViewModel::selectableOwners() const { return DocumentOwnerSelectionUtils::selectableOwners(disabledSpaces_, teams_); }

// Creates a list and returns its id. Without an account, or when no owner can be settled on
// implicitly, it throws before anything is created; shouldSelectOwnerForNewDocument() lets the
// caller ask beforehand whether a choice is needed.
QCoro::Task<QString> SidebarViewModel::createNewDocument(std::optional<QString> groupId, std::optional<QString> teamId) {
    if (!accountId_) throw kit::StateError(QStringLiteral("No signed-in account to own a new list"));
    const auto owner = DocumentOwnerSelectionUtils::determineImplicitOwner(*accountId_, disabledSpaces_, teamId, teams_);
    if (!owner) throw kit::StateError(QStringLiteral("A new list needs an owner: choose a space"));
    // The collaborators are copied out before the co_await, since the view model may be gone when
    // the coroutine resumes.
    std::weak_ptr<bool> alive = alive_;
    auto create = c_.createNewDocument;
    auto star = c_.starDocument;
    const QString id = co_await create(DocumentOwner::effective(*owner));
    const auto group = groupId ? SidebarGroupIdentifier::custom(*groupId) : SidebarGroupIdentifier::standaloneList();
    // Starring is not awaited, so the id comes back at once and a failure there goes to
    // reportError. If the view model has been destroyed meanwhile, the list exists but is not
    // starred.
    if (!alive.expired()) detach(star(id, group));
    co_return id;
}

// The id is made on this side, so the caller can use it while the creation is still running; a
// failed creation is reported but does not take the id back.
QString SidebarViewModel::createGroup() {
    const QString id = c_.newId();
    detach(c_.createSidebarGroup(id));
    return id;
}

QCoro::Task<> SidebarViewModel::deleteGroup(QString groupId) { co_await c_.deleteSidebarGroup(std::move(groupId)); }
QCoro::Task<> SidebarViewModel::renameGroup(QString groupId, QString title) { co_await c_.renameSidebarGroup(std::move(groupId), std::move(title)); }
QCoro::Task<> SidebarViewModel::setGroupIsExpanded(SidebarGroupIdentifier identifier, bool isExpanded) {
    co_await c_.toggleExpandedSidebarGroup(std::move(identifier), isExpanded);
}

void SidebarViewModel::setLastViewedIsExpanded(bool isExpanded) {
    if (isExpanded == lastViewedExpanded_) return;
    lastViewedExpanded_ = isExpanded;
    // The expanded flag is copied into the derived group, so the snapshot must be rebuilt, not
    // just announced.
    changed();
}

// Changes the setting alone. The section goes away once watchAccountSettings reports the new
// value.
void SidebarViewModel::hideLastViewedSection() { detach(c_.changeLastViewedListsEnabled(false)); }
void SidebarViewModel::setItemCollapsed(bool collapsed, SidebarItem item) { c_.toggleSidebarItemCollapsed(std::move(item), collapsed); }
QCoro::Task<> SidebarViewModel::renameList(QString documentId, QString title) { co_await c_.updateDocumentTitle(std::move(documentId), std::move(title)); }
void SidebarViewModel::updateEmoji(QString documentId, QString emoji) { detach(c_.updateDocumentEmoji(std::move(documentId), std::move(emoji))); }

// Removes the document from the sidebar first, with no group named, and then deletes it. If
// unstarring throws, the deletion is not attempted. Both collaborators are copied beforehand
// because this must not be touched after the first co_await.
QCoro::Task<> SidebarViewModel::deleteDocument(QString documentId) {
    auto unstar = c_.unstarDocument;
    auto remove = c_.deleteDocument;
    co_await unstar(documentId, std::nullopt);
    co_await remove(documentId, QStringLiteral("SidebarItemTile/context menu"));
}

QCoro::Task<> SidebarViewModel::leave(QString documentId) {
    auto unstar = c_.unstarDocument;
    auto leaveDocument = c_.leaveDocument;
    co_await unstar(documentId, std::nullopt);
    co_await leaveDocument(documentId);
}

// Names one group, whereas deleteDocument() and leave() pass none.
QCoro::Task<> SidebarViewModel::unstar(QString documentId, SidebarGroupIdentifier groupIdentifier) {
    co_await c_.unstarDocument(std::move(documentId), std::move(groupIdentifier));
}

void SidebarViewModel::toggleSidebarVisibility() {
    if (c_.updateForceHideSidebar) c_.updateForceHideSidebar();
    if (c_.toggleSidebarVisibility) c_.toggleSidebarVisibility();
}

// Records a list as last viewed when the user leaves it, not when it opens; currentDocumentId_
// holds the open list until then. Going from lists/A to lists/B and on to a settings page records
// nothing at first, then A, then B.
void SidebarViewModel::onRouteChanged(const kit::router::RouteData& route) {
    const QString path = route.path;
    // A list opened from Recent is not recorded again; leaving it ends that.
    if (userOpenedRecentListId_ && !path.endsWith(*userOpenedRecentListId_)) setUserOpenedRecentListId(std::nullopt);
    if (userOpenedRecentListId_) {
        currentDocumentId_.reset();
        return;
    }
    const QString normalized = Routing::normalizePath(path);
    if (!normalized.contains(QStringLiteral("lists"))) {
        // Taking the id out while passing it on means that further routes outside the lists do not
        // record it again.
        if (currentDocumentId_) detach(c_.addDocumentToLastViewedGroup(*std::exchange(currentDocumentId_, std::nullopt)));
        return;
    }
    const QStringList segments = normalized.split(QLatin1Char('/'));
    const auto index = segments.indexOf(QStringLiteral("lists"));
    // With no segment after lists there is no id to read, so the list being tracked stays as it
    // is.
    if (index < 0 || index == segments.size() - 1) return;
    const QString opened = segments[index + 1];
    // An id of no list's form (a link's) is not recorded, nor sent as the group's change.
    if (!isWellFormedId(opened)) {
        if (currentDocumentId_) detach(c_.addDocumentToLastViewedGroup(*std::exchange(currentDocumentId_, std::nullopt)));
        return;
    }
    // Moving within the same list, for example to a deeper path under its id, is not leaving it
    // and records nothing.
    if (currentDocumentId_ && *currentDocumentId_ != opened) detach(c_.addDocumentToLastViewedGroup(*currentDocumentId_));
    currentDocumentId_ = opened;
}

}  // namespace quillane
