#pragma once

// What screens call to change and read teams. Changes are team events on the teams sync engine,
// reads go to the teams repository; in a window both are the helper's over the IPC. None of them
// catches an error: a failure reaches the caller.
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/models/cover_image.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/teams/team_event.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class AccountRepository;
class AttachmentSource;
class AttachmentUploadQueue;
class AttachmentsRepository;
class CollaboratorsService;
class SpacesRepository;

using TeamsSyncEngine = SyncEngine<TeamEvent>;

// Creates a team with the caller's id and images; the members become invitations and the
// creator an accepted member. An id of a live stored team fails with kit::StateError "Attempted
// to create an existing team", nothing sent.
class CreateTeamUseCase {
public:
    CreateTeamUseCase(std::shared_ptr<TeamsSyncEngine> engine, std::shared_ptr<TeamsRepository> teams)
        : engine_(std::move(engine)), teams_(std::move(teams)) {}
    QCoro::Task<QString> call(QString teamId, QString name, QString avatarImageId, QString coverImageId, QStringList memberIds) const;

private:
    std::shared_ptr<TeamsSyncEngine> engine_;
    std::shared_ptr<TeamsRepository> teams_;
};

// Completes when the new name is queued.
class ChangeTeamNameUseCase {
public:
    explicit ChangeTeamNameUseCase(std::shared_ptr<TeamsSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString teamId, QString name) const;

private:
    std::shared_ptr<TeamsSyncEngine> engine_;
};

// Starts sending the picked cover image and returns at once (a failed send goes to the engine's
// error hook).
class ChangeTeamCoverImageUseCase {
public:
    explicit ChangeTeamCoverImageUseCase(std::shared_ptr<TeamsSyncEngine> engine) : engine_(std::move(engine)) {}
    void call(QString teamId, QString attachmentId) const;

private:
    std::shared_ptr<TeamsSyncEngine> engine_;
};

// Uploads a new cover image file; the server records it and changes the team's cover itself.
// Reports only through onFailed: fileTooLarge above kMaxUploadBytes (nothing sent), failed for
// a failed upload or any answer but 201.
class UploadTeamCoverImageUseCase {
public:
    explicit UploadTeamCoverImageUseCase(std::shared_ptr<AttachmentUploadQueue> queue) : queue_(std::move(queue)) {}
    QCoro::Task<> call(QString teamId, std::shared_ptr<AttachmentSource> attachment, std::function<void(AttachmentUploadFailure)> onFailed) const;

private:
    std::shared_ptr<AttachmentUploadQueue> queue_;
};

// The three changes the server must accept at once: each is a synchronous send, failing with
// CannotReachServerException or ServerRejectedEventException and then changing nothing here.
class DeleteTeamUseCase {
public:
    explicit DeleteTeamUseCase(std::shared_ptr<TeamsSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString teamId) const;

private:
    std::shared_ptr<TeamsSyncEngine> engine_;
};

class InviteTeamMemberUseCase {
public:
    explicit InviteTeamMemberUseCase(std::shared_ptr<TeamsSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString teamId, QString accountId) const;

private:
    std::shared_ptr<TeamsSyncEngine> engine_;
};

// Removing one's own account is leaving the team.
class RemoveTeamMemberUseCase {
public:
    explicit RemoveTeamMemberUseCase(std::shared_ptr<TeamsSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString teamId, QString accountId) const;

private:
    std::shared_ptr<TeamsSyncEngine> engine_;
};

// Accepts the signed-in account's invitation; completes when queued.
class AcceptTeamInviteUseCase {
public:
    AcceptTeamInviteUseCase(std::shared_ptr<TeamsSyncEngine> engine, std::shared_ptr<AccountRepository> account)
        : engine_(std::move(engine)), account_(std::move(account)) {}
    QCoro::Task<> call(QString teamId) const;

private:
    std::shared_ptr<TeamsSyncEngine> engine_;
    std::shared_ptr<AccountRepository> account_;
};

// Brings collaborators, lists and teams up to date together: requests each in turn, applies each
// in the same order, then waits until none of the three is initial or syncing. The first failing
// step ends the call.
class SyncTeamsWithServerUseCase {
public:
    SyncTeamsWithServerUseCase(std::shared_ptr<CollaboratorsService> collaborators, std::shared_ptr<SyncEngine<DocumentEvent>> documents,
                               std::shared_ptr<TeamsSyncEngine> teams)
        : collaborators_(std::move(collaborators)), documents_(std::move(documents)), teams_(std::move(teams)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<CollaboratorsService> collaborators_;
    std::shared_ptr<SyncEngine<DocumentEvent>> documents_;
    std::shared_ptr<TeamsSyncEngine> teams_;
};

class WatchAllTeamsUseCase {
public:
    explicit WatchAllTeamsUseCase(std::shared_ptr<TeamsRepository> teams) : teams_(std::move(teams)) {}
    kit::Stream<std::vector<TeamModel>> call() const { return teams_->watchAllTeams(); }

private:
    std::shared_ptr<TeamsRepository> teams_;
};

class WatchTeamByIdUseCase {
public:
    explicit WatchTeamByIdUseCase(std::shared_ptr<TeamsRepository> teams) : teams_(std::move(teams)) {}
    kit::Stream<std::optional<TeamModel>> call(QString teamId) const { return teams_->watchTeamById(std::move(teamId)); }

private:
    std::shared_ptr<TeamsRepository> teams_;
};

class WatchMembersByTeamIdUseCase {
public:
    explicit WatchMembersByTeamIdUseCase(std::shared_ptr<TeamsRepository> teams) : teams_(std::move(teams)) {}
    kit::Stream<std::vector<TeamMember>> call(QString teamId) const { return teams_->watchMembersByTeamId(std::move(teamId)); }

private:
    std::shared_ptr<TeamsRepository> teams_;
};

// The teams the signed-in account (read when `call` runs) is an accepted member of.
class WatchTeamsForCurrentUserUseCase {
public:
    WatchTeamsForCurrentUserUseCase(std::shared_ptr<AccountRepository> account, std::shared_ptr<TeamsRepository> teams)
        : account_(std::move(account)), teams_(std::move(teams)) {}
    kit::Stream<std::vector<TeamModel>> call() const;

private:
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<TeamsRepository> teams_;
};

// Whether the signed-in account (read when `call` runs) has accepted its membership.
class WatchIsUserTeamMemberUseCase {
public:
    WatchIsUserTeamMemberUseCase(std::shared_ptr<AccountRepository> account, std::shared_ptr<TeamsRepository> teams)
        : account_(std::move(account)), teams_(std::move(teams)) {}
    kit::Stream<bool> call(QString teamId) const;

private:
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<TeamsRepository> teams_;
};

// The team's avatar attachment: follows the team's avatar id, switching to the new id's
// attachment when it changes; a missing attachment and repeated values show nothing.
class WatchTeamAvatarByTeamIdUseCase {
public:
    WatchTeamAvatarByTeamIdUseCase(std::shared_ptr<AttachmentsRepository> attachments, std::shared_ptr<TeamsRepository> teams)
        : attachments_(std::move(attachments)), teams_(std::move(teams)) {}
    kit::Stream<Attachment> call(QString teamId) const;

private:
    std::shared_ptr<AttachmentsRepository> attachments_;
    std::shared_ptr<TeamsRepository> teams_;
};

// The team's cover once its upload has succeeded and it has a URL; else nothing.
class WatchCoverImageByTeamIdUseCase {
public:
    explicit WatchCoverImageByTeamIdUseCase(std::shared_ptr<TeamsRepository> teams) : teams_(std::move(teams)) {}
    kit::Stream<std::optional<CoverImage>> call(QString teamId) const;

private:
    std::shared_ptr<TeamsRepository> teams_;
};

// Takes a team that goes out of the user's hidden spaces; when that leaves as many hidden spaces
// as the user has teams (the deleted one still counted) and the personal space among them, the
// personal space goes too. Saves only what changed.
class UpdateDisabledSpacesWhenDeletingTeamUseCase {
public:
    static inline const QString kPersonalSpace = QStringLiteral("personal_space");
    UpdateDisabledSpacesWhenDeletingTeamUseCase(std::shared_ptr<AccountRepository> account, std::shared_ptr<SpacesRepository> spaces,
                                                std::shared_ptr<TeamsRepository> teams)
        : account_(std::move(account)), spaces_(std::move(spaces)), teams_(std::move(teams)) {}
    QCoro::Task<> call(QString teamId) const;

private:
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<SpacesRepository> spaces_;
    std::shared_ptr<TeamsRepository> teams_;
};

}  // namespace quillane
