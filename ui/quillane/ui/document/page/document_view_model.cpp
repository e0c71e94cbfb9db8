/*
 * Keeps the state a document page shows and carries out the user's actions on that document.
 * initialize() subscribes to the collaborators' streams; their handlers store the latest values
 * and notify listeners, and getters such as state() and documentCollaborators() derive their
 * answers from those fields on each call. Actions mostly start detached tasks whose errors go to
 * reportError, and the stored rows catch up through the streams. initialize() may run once, and
 * dispose() drops the subscriptions before the notifier itself is disposed.
 */
#include "ui/quillane/ui/document/page/document_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/page/document_watches.h"
#include "ui/quillane/ui/document/page/pending_title_sends.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quillane {

QString toString(DocumentViewModelState state) {
    switch (state) {
        case DocumentViewModelState::loading: return QStringLiteral("DocumentViewModelState.loading");
        case DocumentViewModelState::notFound: return QStringLiteral("DocumentViewModelState.notFound");
        case DocumentViewModelState::spaceDisabled: return QStringLiteral("DocumentViewModelState.spaceDisabled");
        case DocumentViewModelState::filteredTasksLoaded: return QStringLiteral("DocumentViewModelState.filteredTasksLoaded");
    }
    return {};
}

QString DocumentAncestor::toString() const {
    // The three values go in with one arg() call, so a title that itself contains "%3" is not
    // substituted again.
    return QStringLiteral("DocumentAncestor{id: %1, title: %2, emoji: %3}")
        .arg(id, title, emoji.value_or(QStringLiteral("null")));
}

DocumentViewModel::DocumentViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

DocumentViewModel::~DocumentViewModel() {
    *alive_ = false;
    // Covers an owner that destroys the model without disposing it, so the subscriptions and the
    // empty-title step are still dealt with.
    if (!isDisposed()) dispose();
}

// Handlers capture a bare `this`, so the returned subscription has to be kept in a member that
// dispose() clears.
template <class T, class F>
kit::Subscription DocumentViewModel::watch(const kit::Stream<T>& stream, F onData) {
    return document_watches::listenReporting(stream, std::move(onData), c_.reportError);
}

void DocumentViewModel::run(QCoro::Task<> task) {
    kit::startDetached(std::move(task), c_.reportError);
}

void DocumentViewModel::snackbar(DocumentSnackbarKind kind, const QString& message) const {
    if (showSnackbar_) showSnackbar_(kind, message);
}

QCoro::Task<> DocumentViewModel::initialize(QString documentId, std::function<void()> onSublistNestingLimitReached,
                                            std::optional<QString> token, ShowSnackbar showSnackbar) {
    // Being a coroutine, this hands the logic_error to whoever awaits the task and does not throw
    // at the call itself.
    if (std::exchange(initialized_, true)) throw std::logic_error("DocumentViewModel initialised twice");
    documentId_ = std::move(documentId);
    onNestingLimitReached_ = std::move(onSublistNestingLimitReached);
    showSnackbar_ = std::move(showSnackbar);
    // Started before the first await, so a page opened with a token reports loading from the
    // beginning. The request itself waits for the loading stream subscribed below.
    run(maybeRequestDocumentAccess(std::move(token)));
    const std::weak_ptr<bool> alive = alive_;
    std::optional<QString> account;
    if (c_.accountId) account = co_await c_.accountId();
    // The model may have been destroyed during the await. The weak pointer must be tested first,
    // because isDisposed() already reads the object.
    if (alive.expired() || isDisposed()) co_return;
    currentUserId_ = std::move(account);

    const QString id = documentId_;
    subscriptions_.push_back(watch(c_.watchDocument(id), [this](const std::optional<Document>& row) { onDocumentRow(row); }));
    subscriptions_.push_back(watch(c_.watchStarState(id), [this](DocumentStarState s) {
        isStarred_ = s == DocumentStarState::starred;
        notifyListeners();
    }));
    // Each new list goes to the active filter, but listeners are told only of the first one, since
    // only its arrival can change state().
    subscriptions_.push_back(watch(c_.watchFilteredTaskIds(id), [this](const QStringList& ids) {
        if (c_.setActiveFilter) c_.setActiveFilter(ids);
        if (!std::exchange(filteredTaskIdsLoaded_, true)) notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchAllUsers(), [this](const std::vector<User>& users) {
        QHash<QString, User> byId;
        for (const User& user : users) byId.insert(user.id, user);
        usersById_ = std::move(byId);
        notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchSubscriberIds(id), [this](const QStringList& ids) {
        subscriberIds_ = ids;
        notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchDisabledSpaces(), [this](const QSet<QString>& ids) {
        disabledSpaceIds_ = ids;
        notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchLoading(), [this](bool loading) {
        isLoading_ = loading;
        // The first "not loading" completes the signal that maybeRequestDocumentAccess() waits
        // for. Later ones skip it, as it is completed once.
        if (!loading && !loadedSignal_.isCompleted()) loadedSignal_.complete();
        notifyListeners();
    }));
    subscriptions_.push_back(watch(document_watches::watchParentDocument(c_.watchParentId(id), c_.watchDocument),
                                   [this](const std::optional<Document>& parent) {
                                       parentDocument_ = parent;
                                       notifyListeners();
                                   }));
    subscriptions_.push_back(watch(c_.watchTeams(), [this](const std::vector<TeamModel>& teams) {
        teams_ = teams;
        notifyListeners();
    }));
    subscriptions_.push_back(watch(c_.watchForest(), [this](const Forest& forest) { onForest(forest); }));
    if (c_.watchMeeting) {
        subscriptions_.push_back(watch(c_.watchMeeting(id), [this](const std::optional<MeetingStub>& meeting) {
            if (meeting_ == meeting) return;
            meeting_ = meeting;
            notifyListeners();
        }));
    }
}

void DocumentViewModel::onDocumentRow(const std::optional<Document>& row) {
    // Stays set even if a later row is no longer deleted; dispose() reads it to avoid writing a
    // title to a document that was deleted.
    if (row && row->deletedAt && !wasDeleted_) wasDeleted_ = true;
    // A missing, deleted or archived row only marks the document unavailable. Title, owner and the
    // other fields keep their last values.
    if (!row || row->deletedAt || row->archivedAt) {
        documentAvailable_ = false;
        notifyListeners();
        return;
    }
    documentAvailable_ = true;
    documentLoaded_ = true;
    title_ = row->title;
    // A row without a stored choice shows its completed tasks.
    completedTasksAreShown_ = row->showCompletedTasks.value_or(true);
    authorId_ = row->authorId;
    hasShareLink_ = row->shareLinkToken.has_value();
    const Owner owner{row->ownerId, row->ownerType};
    if (owner_ != owner) owner_ = owner;
    // An available row ends the wait for access, which is how the page leaves the loading state
    // after access was granted.
    isRequestingAccess_ = false;
    notifyListeners();
}

void DocumentViewModel::onForest(const Forest& forest) {
    forest_ = forest;
    QStringList ids;
    // Prepending reverses the order in which getAncestors() lists them.
    for (const QString& ancestor : forest.getAncestors(documentId_)) ids.prepend(ancestor);
    // The flag lets the first forest through even when the document has no ancestors, as the empty
    // list would otherwise look unchanged. After that, a forest change elsewhere does not restart
    // the subscription.
    if (ancestorsStarted_ && QSet<QString>(ids.begin(), ids.end()) == QSet<QString>(ancestorIds_.begin(), ancestorIds_.end()))
        return;
    ancestorsStarted_ = true;
    ancestorIds_ = ids;
    // Replaces the subscription for the former ancestors. The handler has its own copy of the ids,
    // so its rows are put in the order of the list they were requested with.
    ancestorsSubscription_ = watch(c_.watchDocumentsByIds(ids), [this, ids](const std::vector<Document>& rows) {
        std::vector<DocumentAncestor> next;
        for (const QString& id : ids) {
            const auto it = std::find_if(rows.begin(), rows.end(), [&](const Document& row) { return row.id == id; });
            // An ancestor whose row is not there is left out, and the rest keep their order.
            if (it == rows.end()) continue;
            next.push_back({it->id, it->title, it->emoji.isEmpty() ? std::nullopt : std::optional<QString>(it->emoji)});
        }
        if (next == ancestors_) return;
        ancestors_ = std::move(next);
        notifyListeners();
    });
}

// The pointer goes into teams_ and is valid only until the teams stream delivers a new list, so it
// must not be stored.
const TeamModel* DocumentViewModel::teamOf(const QString& id) const {
    const auto it = std::find_if(teams_.begin(), teams_.end(), [&](const TeamModel& team) { return team.id == id; });
    return it == teams_.end() ? nullptr : &*it;
}

bool DocumentViewModel::spaceDisabled() const {
    // Until both the disabled spaces and the owner are known, the space counts as enabled. A
    // document owned by an account is looked up under personalSpaceId.
    if (!disabledSpaceIds_ || !owner_) return false;
    return disabledSpaceIds_->contains(owner_->type == OwnerType::team ? owner_->id : personalSpaceId);
}

// The order of the checks matters. A pending access request hides everything else, and a disabled
// space wins over a loaded filter. An available document whose filter ids have not arrived is
// still loading; an unavailable one is notFound only once loading has ended.
DocumentViewModelState DocumentViewModel::state() const {
    if (isRequestingAccess_) return DocumentViewModelState::loading;
    if (documentAvailable_ && spaceDisabled()) return DocumentViewModelState::spaceDisabled;
    if (documentAvailable_ && filteredTaskIdsLoaded_) return DocumentViewModelState::filteredTasksLoaded;
    if (!isLoading_ && !documentAvailable_) return DocumentViewModelState::notFound;
    return DocumentViewModelState::loading;
}

std::optional<DocumentSpaceModel> DocumentViewModel::documentSpaceModel() const {
    if (!owner_) return std::nullopt;
    if (owner_->type == OwnerType::account) return DocumentPersonalSpaceModel{};
    const TeamModel* team = teamOf(owner_->id);
    // A team that is not in teams_ still gives a model, with an empty name, no avatar and false as
    // its last value, so the caller can tell it from a known team.
    return DocumentTeamSpaceModel{owner_->id, team ? team->name : QString(), team ? team->avatarImageUrl : std::nullopt,
                                  team != nullptr};
}

std::optional<DocumentOwner> DocumentViewModel::determineOwner() const {
    if (!owner_) return std::nullopt;
    if (owner_->type == OwnerType::account || teamOf(owner_->id)) return DocumentOwner::effective(*owner_);
    // The owner is a team not found in teams_; the answer turns effective once the teams stream
    // delivers it.
    return DocumentOwner::provisional(*owner_);
}

// Gathers the current user, the author and the subscribers in that order, each id once. An id
// without a loaded user is skipped and appears after the users stream delivers it.
std::vector<DocumentCollaborator> DocumentViewModel::documentCollaborators() const {
    QStringList ids;
    const auto add = [&ids](const std::optional<QString>& id) {
        if (id && !ids.contains(*id)) ids.append(*id);
    };
    add(currentUserId_);
    add(authorId_);
    for (const QString& id : subscriberIds_) add(id);
    std::vector<DocumentCollaborator> result;
    for (const QString& id : ids) {
        const auto it = usersById_.constFind(id);
        if (it == usersById_.constEnd()) continue;
        result.push_back({UserStub::fromUser(*it), presentUserIds_.contains(id)});
    }
    // The stable sort moves present people forward and otherwise keeps the order: A absent, B
    // present, C present becomes B, C, A.
    std::stable_sort(result.begin(), result.end(),
                     [](const DocumentCollaborator& a, const DocumentCollaborator& b) { return a.isPresent && !b.isPresent; });
    return result;
}

std::optional<User> DocumentViewModel::getUserById(const QString& userId) const {
    const auto it = usersById_.constFind(userId);
    if (it == usersById_.constEnd()) return std::nullopt;
    return *it;
}

void DocumentViewModel::handlePresentUsersChanged(const QStringList& userIds) {
    presentUserIds_ = userIds;
    notifyListeners();
}

bool DocumentViewModel::validateAddingSublist(const std::optional<QString>& sublistId) {
    // Without a forest the depth cannot be judged, so the answer is no, and the limit callback is
    // not called.
    if (!forest_) return false;
    int depth = 1;
    if (sublistId) {
        int deepest = 0;
        for (const Forest::TreeEntry& entry : forest_->getTreeDepthFirst(*sublistId)) deepest = std::max(deepest, entry.level);
        depth += deepest;
    }
    // Adds the levels being inserted, the ancestors and this document itself. A sublist whose
    // deepest entry is at level 2 counts 3; with one ancestor the sum is 3 + 1 + 1 = 5, which may
    // equal maxNestingDepth but not exceed it.
    if (depth + static_cast<int>(ancestors_.size()) + 1 > maxNestingDepth) {
        if (onNestingLimitReached_) onNestingLimitReached_();
        return false;
    }
    return true;
}

void DocumentViewModel::updateEmoji(const QString& emoji) {
    if (c_.updateEmoji) run(c_.updateEmoji(documentId_, emoji));
}

void DocumentViewModel::updateTitle(const QString& title) {
    if (title_ == title) return;
    // Stored at once, so repeating the same title sends nothing. Listeners are not notified here.
    title_ = title;
    auto send = c_.updateTitle;
    auto report = c_.reportError;
    const QString id = documentId_;
    // Captures copies and not `this`, so a send that titleSends holds back can still run after the
    // model is gone.
    const auto action = [send, report, id, title] { kit::startDetached(send(id, title), report); };
    if (c_.titleSends) c_.titleSends->schedule(id, action);
    else action();
}

void DocumentViewModel::toggleDocumentStarState() {
    // isStarred_ is not changed here; it follows when the star stream delivers the new state.
    if (isStarred_) {
        run(c_.unstar(documentId_));
        return;
    }
    run(c_.star(documentId_));
    snackbar(DocumentSnackbarKind::success,
             title_.value_or(QString()) + QLatin1Char(' ') + AppLocalizations::current().documentStarDesktopMessage());
}

void DocumentViewModel::setCompletedTasksAreShown(bool shown) {
    // Shown at once without waiting for the write; the next document row sets the value again from
    // what is stored.
    completedTasksAreShown_ = shown;
    run(c_.updateShowCompletedTasks(documentId_, shown));
    notifyListeners();
}

void DocumentViewModel::markTasksInDocumentIncomplete() {
    run(c_.markTasksIncomplete(documentId_));
    if (c_.track) c_.track(markAllIncompleteEvent);
}

void DocumentViewModel::printDocument() {
    const std::weak_ptr<bool> alive = alive_;
    run(c_.print(documentId_, [this, alive](const QString& message) {
        // Printing can report after the model is gone, so the check comes before the member call.
        if (!alive.expired()) snackbar(DocumentSnackbarKind::error, message);
    }));
}

void DocumentViewModel::deleteDocument() { run(c_.deleteDocument(documentId_, deleteOrigin)); }

// Hands the task to the caller instead of detaching it, so the caller can wait for it and receives
// its failure.
QCoro::Task<> DocumentViewModel::leave() { return c_.leave(documentId_); }

QCoro::Task<> DocumentViewModel::maybeRequestDocumentAccess(std::optional<QString> token) {
    if (!token) co_return;
    isRequestingAccess_ = true;
    notifyListeners();
    const std::weak_ptr<bool> alive = alive_;
    // Passes straight through if loading has already ended; otherwise the request waits for the
    // first "not loading".
    co_await loadedSignal_.future();
    if (alive.expired() || isDisposed()) co_return;
    const QString id = documentId_;
    const RequestDocumentAccessResult result = co_await c_.requestAccess(id, *token);
    if (alive.expired() || isDisposed()) co_return;
    const AppLocalizations& t = AppLocalizations::current();
    QString message;
    switch (result) {
        case RequestDocumentAccessResult::errorUnknown: message = t.documentAccessFailed(); break;
        case RequestDocumentAccessResult::deniedInvalidToken: message = t.documentAccessFailedInvalidToken(); break;
        case RequestDocumentAccessResult::deniedOnlyCollaborators: message = t.documentAccessFailedOnlyCollaborators(); break;
        case RequestDocumentAccessResult::cannotReachServer: message = t.documentAccessFailedCannotReachServer(); break;
        // The requesting flag stays set here, so the page goes on loading until onDocumentRow()
        // receives the row and clears it.
        case RequestDocumentAccessResult::granted: snackbar(DocumentSnackbarKind::success, t.documentAccessGranted()); co_return;
        case RequestDocumentAccessResult::alreadyHasAccess: co_return;
    }
    // After a refusal or failure state() stops reporting loading on account of the request and can
    // reach notFound.
    isRequestingAccess_ = false;
    snackbar(DocumentSnackbarKind::error, message);
    notifyListeners();
}

void DocumentViewModel::dispose() {
    if (isDisposed()) return;
    // Dropped first, so no stream handler runs on a model that is being taken down.
    subscriptions_.clear();
    ancestorsSubscription_ = {};
    // A document left with no title, or with only spaces, is given the localised placeholder. One
    // that was deleted, or whose row never arrived, is left alone: for the latter an empty title_
    // says nothing about the stored title.
    if (!wasDeleted_ && documentLoaded_ && (!title_ || title_->trimmed().isEmpty()))
        run(c_.updateTitle(documentId_, AppLocalizations::current().documentEmptyTitlePlaceholder()));
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
