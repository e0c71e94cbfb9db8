// The rows of the task conversation's and the teams' use cases. Every row is a factory over the
// container's repositories and sync engines (in a window, the helper's over the IPC).
#include "ui/quillane/business_logic/messages/use_cases/message_use_cases.h"

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

// Adding a row runs no builder here, so the repositories and engines named below need their own
// rows only by the time a use case is requested. Calling this twice on one container throws
// DependencyException, since a type can have one row.
void registerMessageUseCaseRows(DIContainer& container) {
    registerUseCaseOver<SendMessageUseCase, SyncEngine<TaskEvent>>(container);
    // The lookups are separate statements because C++ leaves the evaluation order of call
    // arguments open. This way the collaborators are requested, and built on demand, in a fixed
    // order: attachments, tasks, messages. If one fails, its exception leaves the builder before
    // the use case exists.
    container.registerFactory<DeleteMessageUseCase>([](DIContainer& c) {
        auto attachments = c.get<SyncEngine<AttachmentEvent>>();
        auto tasks = c.get<SyncEngine<TaskEvent>>();
        auto messages = c.get<MessagesRepository>();
        // The argument order must match the constructor. Moving hands over this builder's own
        // references, while an object kept by a singleton row stays held there too.
        return std::make_shared<DeleteMessageUseCase>(std::move(attachments), std::move(tasks), std::move(messages));
    });
    registerUseCaseOver<DismissInteractiveMessageUseCase, SyncEngine<TaskEvent>>(container);
    container.registerFactory<MarkAllMessagesForTaskAsReadUseCase>([](DIContainer& c) {
        auto tasks = c.get<SyncEngine<TaskEvent>>();
        auto messages = c.get<MessagesRepository>();
        return std::make_shared<MarkAllMessagesForTaskAsReadUseCase>(std::move(tasks), std::move(messages));
    });
    registerUseCaseOver<WatchMessageByIdUseCase, MessagesRepository>(container);
    // Each request makes a new use case, yet collaborators from singleton rows are the same
    // objects every time.
    container.registerFactory<WatchMessagesForTaskIdUseCase>([](DIContainer& c) {
        auto messages = c.get<MessagesRepository>();
        auto users = c.get<UsersRepository>();
        auto account = c.get<AccountRepository>();
        return std::make_shared<WatchMessagesForTaskIdUseCase>(std::move(messages), std::move(users), std::move(account));
    });
}

namespace {

// A use case over the teams sync engine and one more collaborator, in that order.
template <class UseCase, class Second>
void registerTeamsEngineUseCase(DIContainer& container) {
    // The lambda captures nothing: both types are fixed by the template arguments, so each
    // instantiation has its own builder. With AcceptTeamInviteUseCase and AccountRepository it
    // makes the use case from the teams engine and then the account repository.
    container.registerFactory<UseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<TeamEvent>>();
        auto second = c.get<Second>();
        return std::make_shared<UseCase>(std::move(engine), std::move(second));
    });
}

// A use case over the account repository and the teams repository, in that order.
template <class UseCase>
void registerAccountTeamsUseCase(DIContainer& container) {
    // Fits only use cases whose constructor takes the account first and the teams second.
    container.registerFactory<UseCase>([](DIContainer& c) {
        auto account = c.get<AccountRepository>();
        auto teams = c.get<TeamsRepository>();
        return std::make_shared<UseCase>(std::move(account), std::move(teams));
    });
}

}  // namespace

// The order of the rows sets only the order of registeredTypeNames(); rows may name types
// registered later.
void registerTeamUseCaseRows(DIContainer& container) {
    registerTeamsEngineUseCase<CreateTeamUseCase, TeamsRepository>(container);
    registerUseCaseOver<ChangeTeamNameUseCase, SyncEngine<TeamEvent>>(container);
    registerUseCaseOver<ChangeTeamCoverImageUseCase, SyncEngine<TeamEvent>>(container);
    // Goes over the upload queue, unlike the cover image change above, which goes over the teams
    // sync engine.
    registerUseCaseOver<UploadTeamCoverImageUseCase, AttachmentUploadQueue>(container);
    registerUseCaseOver<DeleteTeamUseCase, SyncEngine<TeamEvent>>(container);
    registerUseCaseOver<InviteTeamMemberUseCase, SyncEngine<TeamEvent>>(container);
    registerUseCaseOver<RemoveTeamMemberUseCase, SyncEngine<TeamEvent>>(container);
    registerTeamsEngineUseCase<AcceptTeamInviteUseCase, AccountRepository>(container);
    // The two sync engines are different template instances and so different keys: each needs a
    // row of its own, or the request throws.
    container.registerFactory<SyncTeamsWithServerUseCase>([](DIContainer& c) {
        auto collaborators = c.get<CollaboratorsService>();
        auto documents = c.get<SyncEngine<DocumentEvent>>();
        auto teams = c.get<SyncEngine<TeamEvent>>();
        return std::make_shared<SyncTeamsWithServerUseCase>(std::move(collaborators), std::move(documents), std::move(teams));
    });
    registerUseCaseOver<WatchAllTeamsUseCase, TeamsRepository>(container);
    registerUseCaseOver<WatchTeamByIdUseCase, TeamsRepository>(container);
    registerAccountTeamsUseCase<WatchTeamsForCurrentUserUseCase>(container);
    registerUseCaseOver<WatchMembersByTeamIdUseCase, TeamsRepository>(container);
    registerAccountTeamsUseCase<WatchIsUserTeamMemberUseCase>(container);
    // Written out because its first collaborator is the attachments repository, which neither
    // helper above passes.
    container.registerFactory<WatchTeamAvatarByTeamIdUseCase>([](DIContainer& c) {
        auto attachments = c.get<AttachmentsRepository>();
        auto teams = c.get<TeamsRepository>();
        return std::make_shared<WatchTeamAvatarByTeamIdUseCase>(std::move(attachments), std::move(teams));
    });
    registerUseCaseOver<WatchCoverImageByTeamIdUseCase, TeamsRepository>(container);
    // Takes three repositories and asks for no sync engine itself.
    container.registerFactory<UpdateDisabledSpacesWhenDeletingTeamUseCase>([](DIContainer& c) {
        auto account = c.get<AccountRepository>();
        auto spaces = c.get<SpacesRepository>();
        auto teams = c.get<TeamsRepository>();
        return std::make_shared<UpdateDisabledSpacesWhenDeletingTeamUseCase>(std::move(account), std::move(spaces), std::move(teams));
    });
}

}  // namespace quillane::registrations
