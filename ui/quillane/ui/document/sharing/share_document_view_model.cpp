/*
 * Drives a share popover from two sides: watched rows flow in and are turned into display items,
 * and the user's actions go out as detached or awaited tasks. `initialize` must come first, since
 * it stores the list's id and opens the watches whose callbacks fill the state and notify
 * listeners. Grants and revokes don't touch that state; a changed subscription shows once its
 * watch delivers it. Tasks may outlive the popover, so code that touches the view model after a
 * wait first checks a weak pointer to `alive_` and `isDisposed()`, while other tasks work on
 * copies taken before waiting.
 */
#include "ui/quillane/ui/document/sharing/share_document_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/page/document_watches.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <QSet>

#include <stdexcept>
#include <utility>

namespace quillane {

// The switch has no default, so a compiler can warn when a new enumerator lacks its string. A
// value outside the enum gives a null string.
QString toString(ShareLinkSetting setting) {
    switch (setting) {
        case ShareLinkSetting::anyoneWithLink: return QStringLiteral("ShareLinkSetting.anyoneWithLink");
        case ShareLinkSetting::collaboratorsOnly: return QStringLiteral("ShareLinkSetting.collaboratorsOnly");
    }
    return {};
}

ShareDocumentViewModel::ShareDocumentViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

// Destroying the view model also releases `alive_`, which is what expires the weak pointers held
// by waiting tasks. An owner that never called `dispose` gets it here, so the watches, whose
// callbacks capture `this`, end before the members go.
ShareDocumentViewModel::~ShareDocumentViewModel() {
    *alive_ = false;
    if (!isDisposed()) dispose();
}

template <class T, class F>
kit::Subscription ShareDocumentViewModel::watch(const kit::Stream<T>& stream, F onData) {
    return document_watches::listenReporting(stream, std::move(onData), c_.reportError);
}

// For work nobody awaits: an exception that leaves the task goes to `reportError` instead of a
// caller.
void ShareDocumentViewModel::run(QCoro::Task<> task) {
    kit::startDetached(std::move(task), c_.reportError);
}

void ShareDocumentViewModel::snackbar(const QString& message, ShareSnackbarType type) const {
    if (showSnackbar_) showSnackbar_(message, type);
}

// Not a coroutine itself, so a second call throws straight at the caller rather than through the
// returned task. The id and link are set before `startWatches` runs, because that reads
// `documentId_`.
QCoro::Task<> ShareDocumentViewModel::initialize(QString documentId, ShowSnackbar showSnackbar) {
    if (std::exchange(initialized_, true)) throw std::logic_error("ShareDocumentViewModel initialised twice");
    documentId_ = std::move(documentId);
    showSnackbar_ = std::move(showSnackbar);
    if (c_.listUrl) listUrl_ = c_.listUrl(documentId_);
    return startWatches();
}

QCoro::Task<> ShareDocumentViewModel::startWatches() {
    const std::weak_ptr<bool> alive = alive_;
    std::optional<QString> account;
    if (c_.accountId) account = co_await c_.accountId();
    // The popover may close during the account lookup. Subscribing after `dispose` has cleared
    // `subscriptions_` would leave callbacks running on a disposed view model. There is no further
    // wait below, so one check covers all the subscriptions.
    if (alive.expired() || isDisposed()) co_return;
    signedInUserId_ = std::move(account);

    const QString id = documentId_;
    // A missing row clears author, title and token together, so the link setting then reads as
    // `collaboratorsOnly` and no author is filtered from the results.
    subscriptions_.push_back(watch(c_.watchDocument(id), [this](const std::optional<Document>& row) {
        authorId_ = row ? std::optional<QString>(row->authorId) : std::nullopt;
        documentTitle_ = row ? row->title : QString();
        shareLinkToken_ = row ? row->shareLinkToken : std::nullopt;
        notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchDirectUserIds(id), [this](const QStringList& ids) {
        subscribedUserIds_ = ids;
        notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchTeamIds(id), [this](const QStringList& ids) {
        subscribedTeamIds_ = ids;
        notifyListeners();
    }));
    // Deleted users never enter the map. An id that is still subscribed but belongs to a deleted
    // user is therefore left out of `subscriberItems`, and a deleted author gives no `authorItem`.
    // The map is built aside and swapped in whole, so users gone from the new list disappear too.
    subscriptions_.push_back(watch(c_.watchAllUsers(), [this](const std::vector<User>& users) {
        QHash<QString, User> byId;
        for (const User& user : users)
            if (user.status != UserStatus::deleted) byId.insert(user.id, user);
        usersById_ = std::move(byId);
        notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchAllTeams(), [this](const std::vector<TeamModel>& teams) {
        teams_ = teams;
        // Must follow the assignment above, since the sync reads `teams_` to decide which avatar
        // watches to keep, end or open.
        syncTeamAvatars();
        notifyListeners();
    }));
    subscriptions_.push_back(watch(document_watches::watchParentDocument(c_.watchParentId(id), c_.watchDocument),
                                   [this](const std::optional<Document>& parent) {
                                       parentDocument_ = parent;
                                       notifyListeners();
                                   }));
}

void ShareDocumentViewModel::syncTeamAvatars() {
    teamAvatars_.sync(teams_, c_.watchTeamAvatarUrl, [this](const QString& teamId, const std::optional<QString>& url) {
        const auto it = teamAvatars_.urls.constFind(teamId);
        // A repeated address is dropped to spare listeners a needless rebuild. A first answer of
        // "no avatar" still counts as news, because having no entry differs from an entry holding
        // nothing.
        if (it != teamAvatars_.urls.constEnd() && *it == url) return;
        teamAvatars_.urls.insert(teamId, url);
        notifyListeners();
    }, c_.reportError);
}

// Ends the watches before the base class is disposed, so no row arrives at a disposed notifier.
// Running tasks are not cancelled; they find out through their own checks after each wait.
void ShareDocumentViewModel::dispose() {
    subscriptions_.clear();
    teamAvatars_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

std::shared_ptr<const SearchTeam> ShareDocumentViewModel::teamItem(const TeamModel& team) const {
    return std::make_shared<const SearchTeam>(team.id, team.name, teamAvatars_.urls.value(team.id), int(team.memberCount));
}

// Stores the trimmed text at once, even though the search itself may wait for the debouncer. That
// makes `searchQuery_` the measure of whether a running search is still current: with "an" in
// flight, typing "ann" makes the "an" results stale immediately. Empty text cancels the pending
// timer and clears the results without searching.
void ShareDocumentViewModel::search(const QString& text) {
    searchQuery_ = text.trimmed();
    if (searchQuery_->isEmpty()) {
        if (c_.searchDebouncer) c_.searchDebouncer->debouncer.cancel();
        searchResults_.clear();
        userInviteCheckResult_.reset();
        notifyListeners();
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    // The debouncer is shared and can outlive this view model, so the callback checks `alive`
    // before it touches `this`.
    auto searchNow = [this, alive] {
        if (alive.expired() || isDisposed()) return;
        run(runSearch());
    };
    if (c_.searchDebouncer) c_.searchDebouncer->debouncer.call(searchNow);
    else searchNow();
}

// Collects users, then teams, and asks about an invitation only if both came up empty. Results and
// verdict are stored together at the end, so the popover keeps its previous list until the whole
// answer is ready. If the user search throws, that list stays and the error goes to `reportError`
// through `run`.
QCoro::Task<> ShareDocumentViewModel::runSearch() {
    const std::weak_ptr<bool> alive = alive_;
    const QString query = searchQuery_.value_or(QString());
    std::vector<User> users;
    if (c_.searchUsers) users = co_await c_.searchUsers(query);
    if (alive.expired() || isDisposed()) co_return;
    // A search overtaken by later typing changes nothing: only the field's current text decides
    // what the popover lists.
    if (searchQuery_ != query) co_return;
    Items results;
    for (const User& user : users) results.push_back(std::make_shared<const SearchUser>(SearchUser::fromUser(user)));
    const FuzzyValue needle(query);
    // Every string contains the empty string, so a query that normalises to nothing would
    // otherwise match all teams.
    if (!needle.value().isEmpty()) {
        for (const TeamModel& team : teams_)
            if (FuzzyValue(team.name).value().contains(needle.value())) results.push_back(teamItem(team));
    }
    std::optional<UserInviteCheckResult> verdict;
    // The author still counts as a result here and is removed only in `searchResultItems`.
    // Searching for the author alone thus shows an empty list but makes no invitation check.
    if (results.empty() && c_.checkEmail) {
        try {
            verdict = co_await c_.checkEmail(query);
        } catch (...) {
            // A failed check is treated like no verdict: `canInviteToQuillane` then says no, and
            // the search still completes.
            verdict.reset();
        }
        if (alive.expired() || isDisposed()) co_return;
        if (searchQuery_ != query) co_return;
    }
    searchResults_ = std::move(results);
    userInviteCheckResult_ = std::move(verdict);
    notifyListeners();
}

ShareDocumentViewModel::Items ShareDocumentViewModel::searchResultItems() const {
    Items items;
    for (const Item& item : searchResults_)
        if (!authorId_ || item->id != *authorId_) items.push_back(item);
    return items;
}

// Joins the subscribed ids with the known users and teams, in the order of the ids. With user ids
// a, b, a and b unknown, the result is a single item for a; b appears once `usersById_` gains it.
ShareDocumentViewModel::Items ShareDocumentViewModel::subscriberItems() const {
    Items items;
    if (searchQuery_ && !searchQuery_->isEmpty()) return items;
    QSet<QString> seen;
    for (const QString& id : subscribedUserIds_) {
        const auto it = usersById_.constFind(id);
        // The "u:" and "t:" prefixes keep the two kinds apart in one set, so a user and a team
        // with the same id are both listed.
        if (it == usersById_.constEnd() || seen.contains(QStringLiteral("u:") + id)) continue;
        seen.insert(QStringLiteral("u:") + id);
        items.push_back(std::make_shared<const SearchUser>(SearchUser::fromUser(*it)));
    }
    for (const QString& id : subscribedTeamIds_) {
        if (seen.contains(QStringLiteral("t:") + id)) continue;
        for (const TeamModel& team : teams_) {
            if (team.id != id) continue;
            seen.insert(QStringLiteral("t:") + id);
            items.push_back(teamItem(team));
            break;
        }
    }
    return items;
}

std::shared_ptr<const SearchUser> ShareDocumentViewModel::authorItem() const {
    if (!authorId_) return nullptr;
    const auto it = usersById_.constFind(*authorId_);
    if (it == usersById_.constEnd()) return nullptr;
    return std::make_shared<const SearchUser>(SearchUser::fromUser(*it));
}

bool ShareDocumentViewModel::isSubscribed(const SearchItem& item) const {
    if (dynamic_cast<const SearchUser*>(&item)) return subscribedUserIds_.contains(item.id);
    if (dynamic_cast<const SearchTeam*>(&item)) return subscribedTeamIds_.contains(item.id);
    return false;
}

bool ShareDocumentViewModel::isCurrentUser(const SearchItem& item) const {
    return dynamic_cast<const SearchUser*>(&item) && signedInUserId_ && item.id == *signedInUserId_;
}

bool ShareDocumentViewModel::canInviteToQuillane() const {
    return userInviteCheckResult_ && userInviteCheckResult_->resultCode == UserInviteCheckResultCode::ok;
}

// The token is appended only while the link is enabled: token "abc" gives the list's address
// followed by "?token=abc".
QString ShareDocumentViewModel::documentLink() const {
    if (!shareLinkToken_) return listUrl_;
    return listUrl_ + QStringLiteral("?token=") + *shareLinkToken_;
}

void ShareDocumentViewModel::changeShareLinkSetting(ShareLinkSetting setting) {
    if (setting == ShareLinkSetting::collaboratorsOnly) {
        if (c_.disableShareLink) run(c_.disableShareLink(documentId_));
    } else if (c_.enableShareLink) {
        run(c_.enableShareLink(documentId_));
    }
}

// The direction comes from the watched ids at the moment of the click, not from what the item
// showed when it was built.
void ShareDocumentViewModel::onSubscriptionToggled(const Item& item) {
    if (!item) return;
    if (isSubscribed(*item)) run(revoke(item));
    else run(grant(item));
}

// The known user, else the one the engine finds (cache, database, then the server). Starts at
// once, so what it reads of the view model is read before any wait.
QCoro::Task<std::optional<User>> ShareDocumentViewModel::resolveUser(QString id) {
    const auto it = usersById_.constFind(id);
    if (it != usersById_.constEnd()) co_return *it;
    const auto getUserById = c_.getUserById;
    if (!getUserById) co_return std::nullopt;
    co_return co_await getUserById(std::move(id));
}

// The calls hold copies of what they use: a popover closed meanwhile frees the view model.
QCoro::Task<> ShareDocumentViewModel::grant(Item item) {
    const auto shareWithUser = c_.shareWithUser;
    const auto shareWithTeam = c_.shareWithTeam;
    const ShowSnackbar show = showSnackbar_;
    const QString documentId = documentId_;
    const QString title = documentTitle_;
    const auto& l10n = AppLocalizations::current();
    try {
        if (dynamic_cast<const SearchUser*>(item.get())) {
            // `resolveUser` is a member and reads `usersById_`, so it has to be called before this
            // coroutine's first wait, while the view model is sure to exist. An unknown user ends
            // the grant without a message.
            std::optional<User> user = co_await resolveUser(item->id);
            if (!user) co_return;
            co_await shareWithUser(documentId, *user);
        } else {
            co_await shareWithTeam(documentId, item->id);
        }
    } catch (const CannotReachServerException&) {
        if (show) show(l10n.shareListShareFailedCannotReachServer(), ShareSnackbarType::error);
        co_return;
    } catch (const ServerRejectedEventException&) {
        if (show) show(l10n.shareListShareFailedServerRejects(), ShareSnackbarType::error);
        co_return;
    }
    if (show) show(l10n.shareListDocumentShared(title, item->name), ShareSnackbarType::success);
}

// Works on copies like `grant`, but needs only the item's id, so a user is not looked up first.
// Success shows no message.
QCoro::Task<> ShareDocumentViewModel::revoke(Item item) {
    const auto unshareWithUser = c_.unshareWithUser;
    const auto unshareWithTeam = c_.unshareWithTeam;
    const ShowSnackbar show = showSnackbar_;
    const QString documentId = documentId_;
    const auto& l10n = AppLocalizations::current();
    try {
        if (dynamic_cast<const SearchUser*>(item.get())) co_await unshareWithUser(documentId, item->id);
        else co_await unshareWithTeam(documentId, item->id);
    } catch (const CannotReachServerException&) {
        if (show) show(l10n.shareListUnshareFailedCannotReachServer(), ShareSnackbarType::error);
    } catch (const ServerRejectedEventException&) {
        if (show) show(l10n.shareListUnshareFailedServerRejects(), ShareSnackbarType::error);
    }
}

// Invites the address, shares the list with the resulting user, then resets the search. A failed
// invitation is reported by snackbar and still resets it, but an exception from the sharing step
// leaves through the returned task and skips the reset.
QCoro::Task<> ShareDocumentViewModel::inviteUser(QString email) {
    const std::weak_ptr<bool> alive = alive_;
    const auto invite = c_.inviteUser;
    const auto getUserById = c_.getUserById;
    const auto shareWithUser = c_.shareWithUser;
    const ShowSnackbar show = showSnackbar_;
    const QString documentId = documentId_;
    const auto& l10n = AppLocalizations::current();
    std::optional<QString> userId;
    try {
        if (invite) userId = co_await invite(email);
    } catch (const CannotReachServerException&) {
        if (show) show(l10n.shareListFailedToInviteCannotReachServer(), ShareSnackbarType::error);
        userId.reset();
    } catch (...) {
        if (show) show(l10n.shareListFailedToInvite(), ShareSnackbarType::error);
        userId.reset();
    }
    if (userId) {
        // The invited user is shared with even when the popover has closed meanwhile.
        std::optional<User> user;
        // With the view model gone, its user cache is gone too, so the copied `getUserById` is
        // asked directly.
        if (!alive.expired()) user = co_await resolveUser(*userId);
        else if (getUserById) user = co_await getUserById(*userId);
        if (user && shareWithUser) co_await shareWithUser(documentId, *user);
        if (show) show(l10n.shareListInviteSent(email), ShareSnackbarType::success);
    }
    // From here on members are written, which the copies above don't cover.
    if (alive.expired() || isDisposed()) co_return;
    userInviteCheckResult_.reset();
    searchResults_.clear();
    searchQuery_.reset();
    notifyListeners();
}

}  // namespace quillane
