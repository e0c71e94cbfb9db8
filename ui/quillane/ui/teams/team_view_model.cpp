/*
 * Turns watched streams and user actions into the fields a team page reads, and notifies listeners
 * when they change. A page begins with initialize or initializeDraft; once a draft's team is
 * created, it goes through initialize with the same id and carries on as an existing team. Streams
 * come in through watch, which ties each to a subscription slot. A missing team row or membership
 * starts a synchronisation, and teamState weighs the combined facts. The actions are coroutines
 * that may resume after the view model is gone, so they copy what they need before waiting.
 */
#include "ui/quillane/ui/teams/team_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/random.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/teams/team_name_saver.h"

#include <utility>

namespace quillane {

TeamViewModel::TeamViewModel(Services services) : s_(std::move(services)) {
    // onTeam and changeName use the saver without a null check, so it has to exist from
    // construction on.
    if (!s_.nameSaver) s_.nameSaver = std::make_shared<TeamNameSaver>();
}

TeamViewModel::~TeamViewModel() { *alive_ = false; }

// Callers name T explicitly because it can't be deduced from a lambda passed as std::function.
// Their callbacks capture a raw this and rely on the check made here before each value is handed
// on.
template <class T>
void TeamViewModel::watch(kit::Subscription& slot, kit::Stream<T> stream, std::function<void(const T&)> onValue) {
    // Cancelling first lets a slot be reused: when a draft becomes a real team, the avatar stream
    // is watched a second time and replaces the first subscription.
    slot.cancel();
    std::weak_ptr<bool> alive = alive_;
    slot = stream.listen([this, alive, onValue = std::move(onValue)](const T& value) {
        // The order matters: isDisposed() reads the object, so expiry is tested first.
        if (alive.expired() || isDisposed()) return;
        onValue(value);
    });
}

void TeamViewModel::watchPredefinedAvatars() {
    if (!s_.watchPredefinedAvatarImages) return;
    watch<std::vector<PredefinedAvatarImage>>(avatarsSub_, s_.watchPredefinedAvatarImages(), [this](const std::vector<PredefinedAvatarImage>& images) {
        if (images.empty() && s_.logWarning)
            s_.logWarning(QStringLiteral("Retrieved empty list of predefined avatar images, team creation will be impossible"),
                          {QStringLiteral("team"), QStringLiteral("predefined avatars"), QStringLiteral("empty")});
        predefinedAvatars_ = images;
        notifyListeners();
    });
}

// Can run on a fresh view model or on one that was a draft. Streams whose service is empty are
// skipped, and the facts they would give stay unknown; without the membership, team or spaces
// stream, teamState can't reach ok.
void TeamViewModel::initialize(ShowSnackbar showSnackbar, QString teamId) {
    teamId_ = teamId;
    isDraft_ = false;
    showSnackbar_ = std::move(showSnackbar);
    if (s_.watchIsUserTeamMember)
        watch<bool>(membershipSub_, s_.watchIsUserTeamMember(teamId), [this](const bool& member) {
            isUserMember_ = member;
            if (!member) startSync();
            notifyListeners();
        });
    watchPredefinedAvatars();
    if (s_.watchTeamById)
        watch<std::optional<TeamModel>>(teamSub_, s_.watchTeamById(teamId), [this](const std::optional<TeamModel>& team) { onTeam(team); });
    if (s_.watchTeamAvatar)
        watch<Attachment>(avatarSub_, s_.watchTeamAvatar(teamId), [this](const Attachment& avatar) {
            if (avatar.url == avatarImageUrl_) return;
            avatarImageUrl_ = avatar.url;
            notifyListeners();
        });
    if (s_.watchCoverImage)
        watch<std::optional<CoverImage>>(coverSub_, s_.watchCoverImage(teamId), [this](const std::optional<CoverImage>& cover) {
            // Both sides start as nullopt, so a team without a cover causes no notification here,
            // while a first real cover does.
            if (cover == coverImage_) return;
            coverImage_ = cover;
            notifyListeners();
        });
    if (s_.watchDisabledSpaces)
        watch<QSet<QString>>(spacesSub_, s_.watchDisabledSpaces(), [this, teamId](const QSet<QString>& hidden) {
            const bool enabled = !hidden.contains(teamId);
            // isSpaceEnabled_ starts as nullopt, which equals neither true nor false, so the first
            // set is taken even if the team isn't hidden.
            if (isSpaceEnabled_ == enabled) return;
            isSpaceEnabled_ = enabled;
            notifyListeners();
        });
    if (s_.watchDocumentsOwnedByTeam) {
        // The first value is always taken (the initial false is no value seen yet).
        auto seen = std::make_shared<bool>(false);
        watch<std::vector<ShareableDocumentModel>>(documentsSub_, s_.watchDocumentsOwnedByTeam(teamId),
                                                   [this, seen](const std::vector<ShareableDocumentModel>& documents) {
                                                       const bool any = !documents.empty();
                                                       // With an empty first list, exchange returns false
                                                       // and the value is taken; a second empty list finds
                                                       // seen true and false == false, and returns without
                                                       // notifying.
                                                       if (std::exchange(*seen, true) && any == hasDocuments_) return;
                                                       hasDocuments_ = any;
                                                       notifyListeners();
                                                   });
    }
}

// Watches just the built-in avatars, as there is no team row yet. The id given here is the one
// createTeam later sends.
void TeamViewModel::initializeDraft(QString teamId, std::function<void(const QString&)> onTeamCreated, ShowSnackbar showSnackbar) {
    teamId_ = std::move(teamId);
    isDraft_ = true;
    showSnackbar_ = std::move(showSnackbar);
    onTeamCreated_ = std::move(onTeamCreated);
    watchPredefinedAvatars();
}

// An absent row starts a synchronisation, since the team may exist on the server but not here yet.
// Without a row there is also no author, so deletion becomes unavailable.
void TeamViewModel::onTeam(const std::optional<TeamModel>& team) {
    teamExists_ = team.has_value();
    if (!team) startSync();
    // A rename still waiting keeps what the user typed.
    if (!(teamId_ && s_.nameSaver->isPending(*teamId_))) name_ = team ? team->name : QString();
    isTeamAuthor_ = team && s_.accountId && team->authorId == s_.accountId();
    notifyListeners();
}

void TeamViewModel::startSync() {
    // Membership false and a missing row often arrive together; the first call sets isSyncing_
    // before anything is awaited, so the second returns here. After a success no further
    // synchronisation starts, while after a failure the next missing value may try again.
    if (hasSynced_ || isSyncing_ || !s_.syncTeamsWithServer) return;
    kit::startDetached(sync());
}

QCoro::Task<> TeamViewModel::sync() {
    std::weak_ptr<bool> alive = alive_;
    isSyncing_ = true;
    auto running = s_.syncTeamsWithServer();
    try {
        co_await std::move(running);
    } catch (...) {
        // Members are out of reach once the view model is destroyed, so the exception then passes
        // on untouched. Otherwise isSyncing_ is cleared first, or startSync would refuse from then
        // on.
        if (alive.expired()) throw;
        isSyncing_ = false;
        notifyListeners();
        throw;
    }
    if (alive.expired()) co_return;
    hasSynced_ = true;
    isSyncing_ = false;
    notifyListeners();
}

TeamState TeamViewModel::teamState() const {
    // An unknown fact (nullopt) equals neither true nor false. A missing team or membership counts
    // as final only after a synchronisation: with teamExists_ false and hasSynced_ false the page
    // shows loading, unless the space is known to be disabled, which needs no synchronisation.
    if (teamExists_ == true && isUserMember_ == true && isSpaceEnabled_ == true) return TeamState::ok;
    if (teamExists_ == false && hasSynced_) return TeamState::teamNotFound;
    if (isUserMember_ == false && hasSynced_) return TeamState::userNotMember;
    if (isSpaceEnabled_ == false) return TeamState::spaceDisabled;
    return TeamState::loading;
}

bool TeamViewModel::canCreateTeam() const {
    return isDraft_ && !isCreatingTeam_ && !name_.trimmed().isEmpty() && !predefinedAvatars_.empty() && draftCoverImage_.has_value();
}

void TeamViewModel::changeName(const QString& text) {
    const QString trimmed = text.trimmed();
    // Blank text is ignored, so clearing the field keeps the last name: from "Acme", both "" and "
    // Acme " change nothing.
    if (trimmed.isEmpty() || trimmed == name_) return;
    name_ = trimmed;
    notifyListeners();
    // A draft's name is only kept here; createTeam sends it.
    if (isDraft_ || !teamId_) return;
    s_.nameSaver->rename(*teamId_, trimmed, s_.changeTeamName);
}

void TeamViewModel::setDraftCoverImage(std::optional<CoverImage> cover) {
    if (cover == draftCoverImage_) return;
    draftCoverImage_ = std::move(cover);
    notifyListeners();
}

void TeamViewModel::show(zyn::SnackbarType type, const QString& message) const {
    if (showSnackbar_) showSnackbar_(type, message, kSnackbarDuration, zyn::SnackbarPlacement::bottomLeft);
}

QCoro::Task<> TeamViewModel::createTeam() {
    if (!isDraft_ || !teamId_ || name_.trimmed().isEmpty() || predefinedAvatars_.empty() || !draftCoverImage_) co_return;
    std::weak_ptr<bool> alive = alive_;
    // The emptiness check above keeps the bound at 1 or more. The chosen values are copied before
    // notifyListeners and the wait, so later changes to the draft don't alter the team being
    // created.
    const auto index = static_cast<std::size_t>(kit::currentRandom().nextInt(static_cast<std::int64_t>(predefinedAvatars_.size())));
    const QString teamId = *teamId_;
    const QString name = name_.trimmed();
    const QString avatarId = predefinedAvatars_[index].attachmentId;
    const QString coverId = draftCoverImage_->attachmentId;
    isCreatingTeam_ = true;
    notifyListeners();
    std::exception_ptr failure;
    try {
        const QStringList members{s_.accountId ? s_.accountId() : QString()};
        auto creating = s_.createTeam(teamId, name, avatarId, coverId, members);
        co_await std::move(creating);
        if (!alive.expired()) {
            // Runs before onTeamCreated_, so that callback already finds isDraft() false. The
            // callback may destroy the view model, which is why alive is tested again after the
            // try block.
            initialize(showSnackbar_, teamId);
            if (onTeamCreated_) onTeamCreated_(teamId);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) co_return;
    // The failure ends here instead of reaching the caller. The view model is normally still a
    // draft with its name and cover, so the user can try again.
    if (failure) {
        show(zyn::SnackbarType::error, AppLocalizations::current().teamCreateFailed());
        if (s_.logException) s_.logException(failure);
    }
    isCreatingTeam_ = false;
    notifyListeners();
}

QCoro::Task<> TeamViewModel::changeAvatar() {
    if (isDraft_ || !teamId_ || !s_.changeAvatar) co_return;
    std::weak_ptr<bool> alive = alive_;
    isChangingAvatar_ = true;
    notifyListeners();
    ShowSnackbar showSnackbar = showSnackbar_;
    // The upload may report a failure after the page has gone, so this captures the expiry check
    // and a copy of the showing function, not this. The snackbar's actions are dropped, as the
    // page's function has no parameter for them.
    std::function<void(AttachmentUploadFailure)> onFailed = [alive, showSnackbar](AttachmentUploadFailure failure) {
        if (alive.expired() || !showSnackbar) return;
        ShowAttachmentUploadFailedSnackbar::ShowSnackbar show = [showSnackbar](zyn::SnackbarType type, const QString& message,
                                                                               std::vector<zyn::ZynSnackbarAction>) {
            showSnackbar(type, message, kSnackbarDuration, zyn::SnackbarPlacement::bottomLeft);
        };
        ShowAttachmentUploadFailedSnackbar{}(show, failure);
    };
    std::exception_ptr failure;
    try {
        auto changing = s_.changeAvatar(AvatarUploadDelegate::team(*teamId_), onFailed);
        co_await std::move(changing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The busy flag is cleared on success and failure alike before the exception goes on to the
    // caller.
    if (!alive.expired()) {
        isChangingAvatar_ = false;
        notifyListeners();
    }
    if (failure) std::rethrow_exception(failure);
}

void TeamViewModel::setDeletionConfirmed(bool confirmed) {
    if (isDeletionConfirmed_ == confirmed) return;
    isDeletionConfirmed_ = confirmed;
    notifyListeners();
}

QCoro::Task<> TeamViewModel::deleteTeam() {
    if (!isDeletionConfirmed_ || !teamId_ || isDraft_ || !isTeamAuthor_ || !s_.deleteTeam) co_return;
    std::weak_ptr<bool> alive = alive_;
    // Copied before the wait because the deleted team's row may vanish meanwhile, and onTeam would
    // then empty name_. Nothing after the wait touches a member, so the outcome is told even if
    // the page has closed. Exceptions other than the two caught below reach the caller.
    const QString name = name_;
    const ShowSnackbar showSnackbar = showSnackbar_;
    auto say = [showSnackbar](zyn::SnackbarType type, const QString& message) {
        if (showSnackbar) showSnackbar(type, message, kSnackbarDuration, zyn::SnackbarPlacement::bottomLeft);
    };
    const AppLocalizations& t = AppLocalizations::current();
    try {
        auto deleting = s_.deleteTeam(*teamId_);
        co_await std::move(deleting);
    } catch (const CannotReachServerException&) {
        say(zyn::SnackbarType::error, t.teamDeleteFailedCannotReachServer());
        co_return;
    } catch (const ServerRejectedEventException&) {
        say(zyn::SnackbarType::error, t.teamDeleteFailedServerRejects());
        co_return;
    }
    say(zyn::SnackbarType::success, t.teamDeletedSnackbar(name));
}

QCoro::Task<QString> TeamViewModel::createNewDocument() {
    if (!teamId_) throw kit::StateError(QStringLiteral("TeamViewModel has no team"));
    // The copy lives in the coroutine's frame and keeps the function and its captures alive until
    // the document exists, even if the view model goes first.
    auto create = s_.createNewDocument;
    const Owner team{*teamId_, OwnerType::team};
    const DocumentOwner owner = DocumentOwner::effective(team);
    const QString id = co_await create(owner);
    co_return id;
}

void TeamViewModel::dispose() {
    // A rename still waiting stays in the saver and is still sent.
    for (kit::Subscription* slot : {&membershipSub_, &avatarsSub_, &teamSub_, &avatarSub_, &coverSub_, &spacesSub_, &documentsSub_}) slot->cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
