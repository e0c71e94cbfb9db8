// The team view model's services from the dependency container: one use case each, and the
// engine's rename saver.
#include "ui/quillane/ui/teams/team_view_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/teams/team_name_saver.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {


// Fills each field of Services, so the null checks in the view model all pass for one built this
// way. The functions capture their use cases by value and neither the container nor the engine, so
// they don't refer back to these two parameters later.
TeamViewModel::Services TeamViewModel::fromContainer(DIContainer& container, kit::EngineInstance& engine) {
    Services s;
    auto accountId = container.get<GetAccountIdUseCase>();
    auto member = container.get<WatchIsUserTeamMemberUseCase>();
    auto avatars = container.get<WatchPredefinedAvatarImagesUseCase>();
    auto team = container.get<WatchTeamByIdUseCase>();
    auto avatar = container.get<WatchTeamAvatarByTeamIdUseCase>();
    auto cover = container.get<WatchCoverImageByTeamIdUseCase>();
    auto spaces = container.get<WatchDisabledSpacesUseCase>();
    auto documents = container.get<WatchDocumentsOwnedByTeamUseCase>();
    auto sync = container.get<SyncTeamsWithServerUseCase>();
    auto create = container.get<CreateTeamUseCase>();
    auto rename = container.get<ChangeTeamNameUseCase>();
    auto changeAvatar = container.get<ChangeAvatarUseCase>();
    auto remove = container.get<DeleteTeamUseCase>();
    auto newDocument = container.get<CreateNewDocumentUseCase>();
    auto errors = container.get<ErrorReportingService>();
    // The id is asked for at each call, not stored, so authorship in onTeam is compared with the
    // account the use case reports at that time.
    s.accountId = [accountId] { return accountId->call(); };
    s.watchIsUserTeamMember = [member](QString id) { return member->call(std::move(id)); };
    s.watchPredefinedAvatarImages = [avatars] { return avatars->call(); };
    s.watchTeamById = [team](QString id) { return team->call(std::move(id)); };
    s.watchTeamAvatar = [avatar](QString id) { return avatar->call(std::move(id)); };
    s.watchCoverImage = [cover](QString id) { return cover->call(std::move(id)); };
    s.watchDisabledSpaces = [spaces] { return spaces->call(); };
    s.watchDocumentsOwnedByTeam = [documents](QString id) { return documents->call(std::move(id)); };
    // Each call holds its use case: a synchronisation or a send may outlive the page and its
    // view model (a deleted team's page closes while its synchronisation runs).
    s.syncTeamsWithServer = [sync] { return callHeld(sync); };
    // The strings are taken by value and moved on, so the pending call doesn't refer to the view
    // model's own fields, which can change or disappear while the server is asked.
    s.createTeam = [create](QString id, QString name, QString avatarId, QString coverId, QStringList members) {
        return callHeld(create, std::move(id), std::move(name), std::move(avatarId), std::move(coverId), std::move(members));
    };
    s.changeTeamName = [rename](QString id, QString name) { return callHeld(rename, std::move(id), std::move(name)); };
    s.changeAvatar = [changeAvatar](AvatarUploadDelegate delegate, std::function<void(AttachmentUploadFailure)> onFailed) {
        return callHeld(changeAvatar, std::move(delegate), std::move(onFailed));
    };
    s.deleteTeam = [remove](QString id) { return callHeld(remove, std::move(id)); };
    // Called without callHeld: createNewDocument in the view model keeps a copy of this function
    // in its own frame while it waits, and the captured use case lives with that copy. Another
    // caller would have to do the same.
    s.createNewDocument = [newDocument](DocumentOwner owner) { return newDocument->call(std::nullopt, std::move(owner)); };
    // The field returns void but logging is a task, so it is started detached and the avatar
    // stream's callback doesn't wait for it.
    s.logWarning = [errors](QString message, QStringList fingerprint) { kit::startDetached(errors->logWarning(std::move(message), std::move(fingerprint))); };
    s.logException = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    // Sharing the engine's saver lets a waiting rename outlast the page. If this were left empty,
    // the constructor would make a saver held by that view model, and its lifetime would no longer
    // be the engine's.
    s.nameSaver = TeamNameSaver::of(engine);
    return s;
}

}  // namespace quillane
