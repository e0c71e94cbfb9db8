/*
 * Turns team changes into TeamEvents for the sync engine and builds the streams that screens watch
 * from the repositories. Deleting, inviting and removing wait on a synchronous send, the other
 * events go through sendEvent, and a cover file bypasses the engine for the upload queue. The use
 * cases hold only shared pointers and keep no state between calls. Coroutines take their arguments
 * by value, since a reference could dangle after a suspension, but they reach their members
 * through the use case, which must therefore outlive the task.
 */
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"

namespace quillane {

namespace {

// Counting initial as busy keeps a wait from ending before the first sync has even begun.
bool busy(SyncingStatus status) { return status == SyncingStatus::initial || status == SyncingStatus::syncing; }

}  // namespace

QCoro::Task<QString> CreateTeamUseCase::call(QString teamId, QString name, QString avatarImageId, QString coverImageId,
                                             QStringList memberIds) const {
    const auto existing = co_await teams_->getTeamById(teamId);
    if (existing) throw kit::StateError(QStringLiteral("Attempted to create an existing team"));
    TeamEvent event(TeamEvent::Created{name, memberIds, avatarImageId, coverImageId}, teamId);
    co_await engine_->sendEvent(std::move(event));
    co_return teamId;
}

QCoro::Task<> ChangeTeamNameUseCase::call(QString teamId, QString name) const {
    TeamEvent event(TeamEvent::NameChanged{name}, teamId);
    co_await engine_->sendEvent(std::move(event));
}

void ChangeTeamCoverImageUseCase::call(QString teamId, QString attachmentId) const {
    TeamEvent event(TeamEvent::CoverImageChanged{attachmentId}, teamId);
    // No task is returned, so the caller cannot tell when the event has been queued.
    kit::startDetached(engine_->sendEvent(std::move(event)));
}

QCoro::Task<> UploadTeamCoverImageUseCase::call(QString teamId, std::shared_ptr<AttachmentSource> attachment,
                                                std::function<void(AttachmentUploadFailure)> onFailed) const {
    // A file of exactly kMaxUploadBytes still goes through.
    if (attachment->size() > kMaxUploadBytes) {
        onFailed(AttachmentUploadFailure::fileTooLarge);
        co_return;
    }
    std::optional<AttachmentUploadResponse> response;
    bool failed = false;
    try {
        response = co_await queue_->uploadTeamCoverImage(attachment, teamId);
    } catch (...) {
        // Only noted here, so that onFailed runs outside the try: an exception it throws is not
        // swallowed, and one failure gives one call.
        failed = true;
    }
    // The empty check must precede the status check, which dereferences the response. Success
    // calls nothing, so the caller knows it by the task ending without onFailed.
    if (failed || !response || response->statusCode != 201) onFailed(AttachmentUploadFailure::failed);
}

QCoro::Task<> DeleteTeamUseCase::call(QString teamId) const {
    TeamEvent event(TeamEvent::Deleted{}, teamId);
    co_await engine_->sendSynchronousEvent(std::move(event));
}

QCoro::Task<> InviteTeamMemberUseCase::call(QString teamId, QString accountId) const {
    TeamEvent event(TeamEvent::MemberInvited{accountId}, teamId);
    co_await engine_->sendSynchronousEvent(std::move(event));
}

QCoro::Task<> RemoveTeamMemberUseCase::call(QString teamId, QString accountId) const {
    TeamEvent event(TeamEvent::MemberRemoved{accountId}, teamId);
    co_await engine_->sendSynchronousEvent(std::move(event));
}

QCoro::Task<> AcceptTeamInviteUseCase::call(QString teamId) const {
    // The account id is fixed when the event is built, not when it is later sent.
    TeamEvent event(TeamEvent::InviteAccepted{account_->accountId()}, teamId);
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> SyncTeamsWithServerUseCase::call() const {
    // All three answers are fetched before any is applied. If the documents request throws,
    // nothing has been applied; if applying the documents throws, the collaborators stay applied
    // and the teams do not.
    auto update = co_await collaborators_->requestSyncEvents();
    auto lists = co_await documents_->requestSyncEvents();
    auto teams = co_await teams_->requestSyncEvents();
    co_await collaborators_->handleSyncEvents(std::move(update));
    co_await documents_->handleSyncEvents(std::move(lists));
    co_await teams_->handleSyncEvents(std::move(teams));
    // One busy source is enough: syncing in teams alone gives true, and false needs all three to
    // be done.
    const auto anyBusy = kit::combineLatest(teams_->syncingStatus(), documents_->syncingStatus(), collaborators_->syncingStatus(),
                                            [](SyncingStatus a, SyncingStatus b, SyncingStatus c) { return busy(a) || busy(b) || busy(c); });
    const auto settled = kit::where(anyBusy, [](bool isBusy) { return !isBusy; });
    // There is no time limit, so the call stays pending while any of the three is busy.
    co_await kit::first(settled);
}

kit::Stream<std::vector<TeamModel>> WatchTeamsForCurrentUserUseCase::call() const { return teams_->watchTeamsByMemberId(account_->accountId()); }

kit::Stream<bool> WatchIsUserTeamMemberUseCase::call(QString teamId) const {
    // Copied into the lambda, which runs after this call has returned; the stream stays with this
    // account.
    const QString accountId = account_->accountId();
    return kit::map(teams_->watchMembersByTeamId(std::move(teamId)), [accountId](const std::vector<TeamMember>& members) {
        for (const auto& member : members) {
            // An invited member who has not accepted does not count, and an empty list gives
            // false.
            if (member.id == accountId && member.acceptedInvitation) return true;
        }
        return false;
    });
}

kit::Stream<Attachment> WatchTeamAvatarByTeamIdUseCase::call(QString teamId) const {
    // The lambda below captures this copy of the pointer, not the use case, so the stream may
    // outlive the use case.
    auto attachments = attachments_;
    // Dropping empty teams here is what allows the next step to dereference without a check.
    const auto teams = kit::where(teams_->watchTeamById(std::move(teamId)), [](const std::optional<TeamModel>& team) { return team.has_value(); });
    // A rename emits the team again with the same avatar id; without distinct, switchMap would
    // restart the attachment watch each time.
    const auto avatarIds = kit::distinct(kit::map(teams, [](const std::optional<TeamModel>& team) { return team->avatarImageId; }));
    const auto avatars = kit::switchMap(avatarIds, [attachments](const QString& id) {
        return kit::map(kit::where(attachments->watchAttachmentById(id), [](const std::optional<Attachment>& a) { return a.has_value(); }),
                        [](const std::optional<Attachment>& a) { return *a; });
    });
    return kit::distinct(avatars);
}

kit::Stream<std::optional<CoverImage>> WatchCoverImageByTeamIdUseCase::call(QString teamId) const {
    return kit::map(teams_->watchCoverImageByTeamId(std::move(teamId)), [](const std::optional<Attachment>& cover) -> std::optional<CoverImage> {
        // An unusable cover is passed on as an empty value, not dropped as in the avatar stream,
        // so a screen can clear the old image.
        if (!cover || !cover->url || !std::holds_alternative<AttachmentUploadSuccess>(cover->uploadState)) return std::nullopt;
        return CoverImage{cover->id, *cover->url};
    });
}

QCoro::Task<> UpdateDisabledSpacesWhenDeletingTeamUseCase::call(QString teamId) const {
    const QString accountId = account_->accountId();
    // Must run while the team is still stored. With teams A and B, and A, B and the personal space
    // hidden, deleting A leaves two hidden spaces against two teams, so the personal space is
    // shown again. Were A already gone, 2 would not equal 1 and everything left would stay hidden.
    const auto teams = co_await teams_->getTeamsByMemberId(accountId);
    QStringList spaces = co_await spaces_->getDisabledSpaces();
    const bool removed = spaces.removeOne(teamId);
    // The cast avoids comparing a signed size with an unsigned one.
    if (spaces.size() == qsizetype(teams.size()) && spaces.contains(kPersonalSpace)) {
        spaces.removeOne(kPersonalSpace);
        // Saves even if teamId was not in the list, since the personal space was taken out;
        // returning avoids a second save.
        co_await spaces_->setDisabledSpaces(spaces);
        co_return;
    }
    if (removed) co_await spaces_->setDisabledSpaces(spaces);
}

}  // namespace quillane
