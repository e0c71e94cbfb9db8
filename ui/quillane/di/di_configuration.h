#pragma once

#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/teams/team_event.h"
#include "ui/quillane/business_logic/updates/update_event.h"

#include "ui/quillane/business_logic/app_services/foreground_app.h"

#include "kit/async/stream.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class AccountRepository;
class MeetingsRepository;
class AnalyticsRepository;
class AttachmentsRepository;
class AuthTokenSource;
class AuthService;
class SettingsRepository;
class FeatureFlagsRepository;
class RemoteConfigService;
class LocalNotificationsService;
class PushNotificationsService;
class LogoutUseCase;
class SpacesRepository;
class InAppReviewRepository;
class IntercomRepository;
class RecentEmojiRepository;
class AppUpdateService;
class MicrophoneService;
class SystemAudioService;
class AppUpdateScheduleRepository;
class AppVersionRepository;
class AuthRepository;
class AuthenticatedService;
class AppStateService;
class MonitorService;
class CollaboratorsService;
class IntegrationRepository;
class IntegrationsService;
class CollaboratorTeamsRepository;
class TeamsRepository;
class UpdatesRepository;
class BoxesRepository;
class SidebarRepository;
class SidebarSharedPreferences;
class DebugLogRepository;
class ErrorReportingService;
class NavigationService;
class PersistentJobQueue;
class QuillaneUserSocket;
class SendEventJobReviver;
class TasksRepository;
class DocumentsRepository;
class MessagesRepository;
class SourceAppsRepository;
class DeltaDocumentsRepository;
class RealtimeDocumentSyncEngine;
template <SyncEvent T>
class SyncEngine;
class UsersRepository;
class ZynDatabase;
namespace talk {
class TalkRepository;
}

// What differs between the server engine and the client engines, gathered once per engine
// before its container is filled. A field is an object or a builder (called when the container
// first needs the type); an empty one leaves the container's default, or, where a row has none,
// makes the row fail on request naming the field. The domains add their fields (repositories,
// services, sync engines and their IPC proxies) here, in the order of the role table.
struct DIConfiguration {
    template <class T>
    using Builder = std::function<std::shared_ptr<T>()>;

    // The server: the job queue itself (a RecoveringPersistentJobQueue, asleep). Clients: its
    // proxy on "RecoveringPersistentJobQueue".
    std::shared_ptr<PersistentJobQueue> jobQueue;
    // The server: the realtime socket over the Phoenix client. Clients: the proxy on
    // "QuillaneUserSocket" and "QuillaneChannel".
    std::shared_ptr<QuillaneUserSocket> userSocket;
    // The server: the opened database. Clients: fails with "Client must not create an instance
    // of ZynDatabase".
    Builder<ZynDatabase> databaseBuilder;
    // The signed-in user's ID token for the REST clients' headers: the authentication service
    // below, in both roles.
    Builder<AuthTokenSource> authServiceBuilder;
    // The server: FirebaseAuthService over the backend's identity service (its sign-in kept in
    // the secret store), served on "AuthService". Clients: the proxy.
    std::shared_ptr<AuthService> authService;
    // The server: ZynAuthRepository (the login address in the preferences, the link in the
    // secret store), served on "AuthRepository". Clients: the proxy.
    std::shared_ptr<AuthRepository> authRepository;
    // The server: ZynMonitorService, ZynAuthenticatedService and ZynAppStateService, served on
    // "MonitorService", "AuthenticatedService" and "AppStateService". Clients: their proxies.
    std::shared_ptr<MonitorService> monitorService;
    std::shared_ptr<AuthenticatedService> authenticatedService;
    std::shared_ptr<AppStateService> appStateService;
    // The server: signing out through the connection's catch-up (the account handler signs out
    // when the server says the account was deleted). Clients: none.
    std::shared_ptr<LogoutUseCase> logoutUseCase;
    // The server: LocalSettingsRepository over the one preferences store, served on
    // "SettingsRepository". Clients: the proxy, its copy filled before the rest is made.
    std::shared_ptr<SettingsRepository> settingsRepository;
    // The server: the table feature_flags, served on "FeatureFlagsRepository"; the remote
    // configuration of the backend (server only). Clients: the repository's proxy.
    std::shared_ptr<FeatureFlagsRepository> featureFlagsRepository;
    std::shared_ptr<RemoteConfigService> remoteConfigService;
    // The server: ZynLocalNotificationsService over the session bus's notification server, its
    // pending reminders in a private file beside the database. Clients: the proxy on
    // "LocalNotificationsService".
    std::shared_ptr<LocalNotificationsService> localNotificationsService;
    // The server: the no-op push service (no messaging on this desktop), served on
    // "PushNotificationsService". Clients: its proxy.
    std::shared_ptr<PushNotificationsService> pushNotificationsService;
    // The server: the spaces, in-app review and support-messenger repositories over the one
    // preferences store, served on their channels. Clients: their proxies.
    std::shared_ptr<SpacesRepository> spacesRepository;
    std::shared_ptr<InAppReviewRepository> inAppReviewRepository;
    std::shared_ptr<IntercomRepository> intercomRepository;
    std::shared_ptr<RecentEmojiRepository> recentEmojiRepository;
    // The server: the dictation's opt-in and languages over the streaming preferences, served on
    // "TalkRepository". Clients: its proxy.
    std::shared_ptr<talk::TalkRepository> talkRepository;
    // The server: no updater; the update schedule and the last seen version over the
    // preferences, served on "AppUpdateSchedule" and "AppVersionRepository". Clients: the host's
    // updater on "zynshell/sparkle" and the two proxies.
    std::shared_ptr<AppUpdateService> appUpdateService;
    // The server: none (the container takes NoopMicrophoneService) and NoopSystemAudioService.
    // Clients: ZynMicrophoneService over a new audio recorder of the window's engine, and
    // ZynSystemAudioService (configureWindowCaptures). The container initialises the microphone
    // service it builds.
    Builder<MicrophoneService> microphoneServiceBuilder;
    Builder<SystemAudioService> systemAudioServiceBuilder;
    // Every engine: the window shell's applications as each comes to the front, from the
    // engine's application notifications (set by the start-up); none leaves ForegroundAppService
    // with nothing to follow.
    std::function<kit::Stream<ForegroundApp>()> frontmostApplications;
    std::shared_ptr<AppUpdateScheduleRepository> appUpdateScheduleRepository;
    std::shared_ptr<AppVersionRepository> appVersionRepository;
    // The server: the debug log over the database (its pending jobs) and the temporary
    // directory. Clients: the proxy on "DebugLogRepository".
    std::shared_ptr<DebugLogRepository> debugLogRepository;
    Builder<ErrorReportingService> errorReportingServiceBuilder;
    // The server: the account state in the preference "account" (ZynAccountRepository).
    // Clients: the proxy on "AccountRepository", initialised before the configuration is done.
    std::shared_ptr<AccountRepository> accountRepository;
    // The server: none (the container builds the account's sync engine). Clients: the proxy on
    // "AccountSyncEngine".
    Builder<SyncEngine<AccountEvent>> accountSyncEngineBuilder;
    // The server: the users table. Clients: none yet (the users' proxy arrives with the app
    // services).
    std::shared_ptr<UsersRepository> usersRepository;
    // The server: the collaborator teams over the database (served on
    // "CollaboratorTeamsRepository"). Clients: the proxy on "CollaboratorTeamsRepository".
    Builder<CollaboratorTeamsRepository> collaboratorTeamsRepositoryBuilder;
    // The server: none (the container builds the collaborators channel's service). Clients:
    // the proxy on "CollaboratorsService".
    Builder<CollaboratorsService> collaboratorsServiceBuilder;
    // The server: the table integrations (served on "IntegrationRepository"); none for the
    // channel's service (the container builds it, served on "IntegrationsService"). Clients: the
    // two proxies.
    std::shared_ptr<IntegrationRepository> integrationRepository;
    Builder<IntegrationsService> integrationsServiceBuilder;
    // The server: the teams and memberships over the database (served on "TeamsRepository").
    // Clients: the proxy on "TeamsRepository".
    Builder<TeamsRepository> teamsRepositoryBuilder;
    // The server: none (the container builds the teams' sync engine). Clients: the proxy on
    // "TeamsSyncEngine".
    Builder<SyncEngine<TeamEvent>> teamsSyncEngineBuilder;
    // The server: the attachments table over the database (served on "AttachmentsRepository").
    // Clients: the proxy on "AttachmentsRepository".
    Builder<AttachmentsRepository> attachmentsRepositoryBuilder;
    // The server: none (the container builds the attachments' sync engine). Clients: the proxy
    // on "AttachmentsSyncEngine".
    Builder<SyncEngine<AttachmentEvent>> attachmentsSyncEngineBuilder;
    // The server: the activity feed over the database (served on "UpdatesRepository"). Clients:
    // the proxy on "UpdatesRepository".
    Builder<UpdatesRepository> updatesRepositoryBuilder;
    // The server: none (the container builds the feed's sync engine). Clients: the proxy on
    // "SyncEngine<UpdateEvent>".
    Builder<SyncEngine<UpdateEvent>> updatesSyncEngineBuilder;
    // The server: the anonymous id in the preferences. Clients: the proxy on "AnalyticsRepository".
    std::shared_ptr<AnalyticsRepository> analyticsRepository;
    // The server: TaskRepositoryWithEvents over the database form (served on "TasksRepository").
    // Clients: the proxy on "TasksRepository".
    Builder<TasksRepository> tasksRepositoryBuilder;
    // The reads task views need of the lists, messages, source apps and rich-text documents. The
    // server: the database forms, served on "DocumentsRepository", "MessagesRepository",
    // "SourceAppsRepository" and "DeltaDocumentsRepository". Clients: their proxies.
    std::shared_ptr<DocumentsRepository> documentsRepository;
    // The meetings' transcripts. The server: the database form, served on "MeetingsRepository".
    // Clients: the proxy. None: the database form.
    std::shared_ptr<MeetingsRepository> meetingsRepository;
    Builder<MessagesRepository> messagesRepositoryBuilder;
    Builder<SourceAppsRepository> sourceAppsRepositoryBuilder;
    Builder<DeltaDocumentsRepository> deltaDocumentsRepositoryBuilder;
    // The cloud back-end project's web API key (a build setting).
    QString webApiKey;
    // The server: none (NoopNavigationService). Clients: the helper's pending deep link and its
    // deep links (DesktopNavigationService).
    std::shared_ptr<NavigationService> navigationService;

    // Clients: the proxy on "TasksSyncEngine". The server leaves it empty: the container builds
    // the task sync engine from its rows.
    Builder<SyncEngine<TaskEvent>> tasksSyncEngineBuilder;
    // Clients: the proxy on "DocumentsSyncEngine". The server leaves it empty: the container
    // builds the documents sync engine from its rows.
    Builder<SyncEngine<DocumentEvent>> documentsSyncEngineBuilder;
    // Clients: the proxy on "RealtimeDocumentSyncEngine". The server leaves it empty: the
    // container builds the rich-text bodies' sync engine from its rows.
    Builder<RealtimeDocumentSyncEngine> realtimeDocumentSyncEngineBuilder;

    // The server: the record "sidebar" over the one streaming preferences store (its flush scope
    // held around each list the sidebar's engine applies) and ZynSidebarRepository over it, served
    // on "SidebarRepository". Clients: the proxy on "SidebarRepository", initialised before the
    // configuration is done (no preferences).
    std::shared_ptr<SidebarSharedPreferences> sidebarPreferences;
    std::shared_ptr<SidebarRepository> sidebarRepository;
    // Clients: the proxy on "SidebarSyncEngine". The server leaves it empty.
    Builder<SyncEngine<SidebarEvent>> sidebarSyncEngineBuilder;
    // The server: the boxes over the database, served on "BoxesRepository". Clients: the proxy.
    Builder<BoxesRepository> boxesRepositoryBuilder;
    // Clients: the proxy on "SyncEngine<BoxEvent>". The server leaves it empty.
    Builder<SyncEngine<BoxEvent>> boxesSyncEngineBuilder;

    // The server's reviver of stored send-event jobs; each domain registers its event kind.
    std::shared_ptr<SendEventJobReviver> sendEventJobReviver;
    // The server's IPC handlers, each registered on its channel while the configuration is
    // built; kept here, so for the engine's life.
    std::vector<std::shared_ptr<void>> handlers;
    // The role the configuration was made for.
    bool isServer = false;
};

}  // namespace quillane
