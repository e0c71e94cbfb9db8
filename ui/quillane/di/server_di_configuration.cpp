#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/di/ipc_di_roles.h"

#include "kit/engine/engine_instance.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/app_state/storage_health.h"
#include "ui/quillane/database/database_file_watch.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachments_sync_engine.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_sync_engine.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/teams/ipc_teams_sync_engine.h"
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"
#include "ui/quillane/business_logic/sidebar/ipc_sidebar.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/updates/ipc_updates_sync_engine.h"
#include "ui/quillane/business_logic/updates/updates_repository.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/debug_log/ipc_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/remote_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/get_quillane_user_socket_params_use_case.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/feature_flags/cloud_remote_config_client.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/feature_flags/remote_config_service.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "ui/quillane/business_logic/notifications/desktop_notifications.h"
#include "ui/quillane/business_logic/notifications/ipc_local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/business_logic/notifications/zyn_local_notifications_service.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_service.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/document/event_sourcing/sync_engine/ipc_documents_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository_with_events.h"
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/database/database_error_reporting.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/delta_document_registrations.h"
#include "ui/quillane/di/app_service_configuration.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/secret_service_store.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/utils/package_info_extensions.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"

#include <QFileInfo>
#include <QUrl>

namespace quillane {

namespace {

// The build settings of error reporting: the switch that adds the log reporter and the DSN.
#ifndef QUILLANE_ERROR_REPORTING_LOG
#define QUILLANE_ERROR_REPORTING_LOG ""
#endif
#ifndef QUILLANE_ERROR_REPORTING_DSN
#define QUILLANE_ERROR_REPORTING_DSN ""
#endif

// The database's reports go to the error-reporting service.
class DatabaseReportsToService final : public DatabaseErrorReporting {
public:
    explicit DatabaseReportsToService(std::shared_ptr<ErrorReportingService> service) : service_(std::move(service)) {}
    void addBreadcrumb(const QString& message, const QString& category) override { service_->leaveBreadcrumb(message, category); }
    void logWarning(const QString& message, const QStringList& fingerprint) override {
        kit::startDetached(service_->logWarning(message, fingerprint));
    }
    void logException(std::exception_ptr error, const QString& stackTrace) override {
        service_->report(std::move(error), {}, stackTrace);
    }

private:
    std::shared_ptr<ErrorReportingService> service_;
};

// The database with the reporting it refers to, released together.
struct OpenedDatabase {
    std::shared_ptr<DatabaseReportsToService> reporting;
    std::shared_ptr<ZynDatabase> database;
};

// An object that refers to another one (by reference or pointer), with that one's owner,
// released together: the debug log and the job store refer to the database, the queue's handler
// to the queue.
template <class T, class Kept>
struct Keeping {
    template <class... Args>
    explicit Keeping(std::shared_ptr<Kept> owner, Args&&... args) : kept(std::move(owner)), object(std::forward<Args>(args)...) {}
    std::shared_ptr<Kept> kept;
    T object;
};

template <class T, class Kept, class... Args>
std::shared_ptr<T> makeKeeping(std::shared_ptr<Kept> kept, Args&&... args) {
    auto both = std::make_shared<Keeping<T, Kept>>(std::move(kept), std::forward<Args>(args)...);
    return std::shared_ptr<T>(both, &both->object);
}

}  // namespace

namespace registrations {

QCoro::Task<DIConfiguration> createServerConfiguration(EngineContext& context, QString webApiKey, ServerConfigurationPaths paths) {
    DIConfiguration configuration;
    configuration.isServer = true;
    configuration.webApiKey = std::move(webApiKey);

    const QString databaseFile = paths.databaseFile.isEmpty() ? ZynDatabase::defaultFilePath() : paths.databaseFile;
    const QString dataFolder = QFileInfo(databaseFile).absolutePath();
    const QString reportsFile =
        paths.errorReportsFile.isEmpty() ? dataFolder + QStringLiteral("/error_reports.jsonl") : paths.errorReportsFile;
    const QString preferencesFile =
        paths.preferencesFile.isEmpty() ? dataFolder + QStringLiteral("/preferences.json") : paths.preferencesFile;

    // Error reporting, served to the windows.
    const std::shared_ptr<ErrorReportingService> errorReporting = ErrorReportingServiceFactory::create(
        QStringLiteral(QUILLANE_ERROR_REPORTING_LOG), QStringLiteral(QUILLANE_ERROR_REPORTING_DSN), reportsFile);
    configuration.errorReportingServiceBuilder = [errorReporting] { return errorReporting; };
    configuration.handlers.push_back(std::make_shared<IpcErrorReportingServiceHandler>(context, errorReporting));

    // The installation's one database.
    auto opened = std::make_shared<OpenedDatabase>();
    opened->reporting = std::make_shared<DatabaseReportsToService>(errorReporting);
    opened->database = std::make_shared<ZynDatabase>(databaseFile, opened->reporting.get());
    const std::shared_ptr<ZynDatabase> database(opened, opened->database.get());
    configuration.databaseBuilder = [database] { return database; };
    // Whether the database still holds what the user does (its folder removed, a folder that can
    // only be read), told to the windows.
    const std::shared_ptr<DatabaseFileWatch> fileWatch = makeKeeping<DatabaseFileWatch>(database, *database);
    fileWatch->start();
    configuration.handlers.push_back(serveStorageHealth(context, [fileWatch] {
        return kit::map(fileWatch->problems(), [](const StorageProblem& problem) { return storageProblemName(problem); });
    }));
    configuration.usersRepository = makeKeeping<ZynDatabaseUsersRepository>(database, *database);
    configuration.handlers.push_back(std::make_shared<IpcUsersRepositoryHandler>(context, configuration.usersRepository));
    const std::shared_ptr<CollaboratorTeamsRepository> collaboratorTeams =
        makeKeeping<ZynDatabaseCollaboratorTeamsRepository>(database, *database);
    configuration.collaboratorTeamsRepositoryBuilder = [collaboratorTeams] { return collaboratorTeams; };
    configuration.handlers.push_back(std::make_shared<IpcCollaboratorTeamsRepositoryHandler>(context, collaboratorTeams));
    const std::shared_ptr<TeamsRepository> teams = makeKeeping<ZynTeamsRepository>(database, *database);
    configuration.teamsRepositoryBuilder = [teams] { return teams; };
    configuration.handlers.push_back(std::make_shared<IpcTeamsRepositoryHandler>(context, teams));
    const std::shared_ptr<IntegrationRepository> integrations = makeKeeping<ZynDatabaseIntegrationRepository>(database, database.get());
    configuration.integrationRepository = integrations;
    configuration.handlers.push_back(std::make_shared<IpcIntegrationRepositoryHandler>(context, [integrations] { return integrations; }));
    const std::shared_ptr<FeatureFlagsRepository> featureFlags = makeKeeping<ZynDatabaseFeatureFlagsRepository>(database, database.get());
    configuration.featureFlagsRepository = featureFlags;
    configuration.handlers.push_back(std::make_shared<IpcFeatureFlagsRepositoryHandler>(context, featureFlags));
    const std::shared_ptr<AttachmentsRepository> attachments = makeKeeping<ZynDatabaseAttachmentsRepository>(database, *database);
    configuration.attachmentsRepositoryBuilder = [attachments] { return attachments; };
    configuration.handlers.push_back(std::make_shared<IpcAttachmentsRepositoryHandler>(context, attachments));
    const std::shared_ptr<UpdatesRepository> updates = makeKeeping<ZynDatabaseUpdatesRepository>(database, *database);
    configuration.updatesRepositoryBuilder = [updates] { return updates; };
    configuration.handlers.push_back(std::make_shared<IpcUpdatesRepositoryHandler>(context, updates));

    // The preference-backed repositories, all over the one store of the preferences file.
    const std::shared_ptr<JsonFilePreferencesStore> preferencesFileStore = std::make_shared<JsonFilePreferencesStore>(preferencesFile);
    const std::shared_ptr<PreferencesStore> preferences = preferencesFileStore;
    // A data folder removed under the running helper gets its preferences back with its database.
    fileWatch->onWrittenBack([weak = std::weak_ptr<JsonFilePreferencesStore>(preferencesFileStore)] {
        if (const auto store = weak.lock()) store->writeBack();
    });
    const auto streamingPreferences = std::make_shared<StreamingPreferences>(preferences);
    const auto account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(streamingPreferences));
    account->setUnwrittenCheck([weak = std::weak_ptr<JsonFilePreferencesStore>(preferencesFileStore)] {
        const auto store = weak.lock();
        return store && store->unwritten();
    });
    configuration.accountRepository = account;
    configuration.handlers.push_back(std::make_shared<IpcAccountRepositoryHandler>(context, account));
    const auto settings = std::make_shared<LocalSettingsRepository>(std::make_shared<LocalSettings>(streamingPreferences));
    configuration.settingsRepository = settings;
    configuration.handlers.push_back(std::make_shared<IpcSettingsRepositoryHandler>(context, settings));
    configuration.sidebarPreferences = std::make_shared<SidebarSharedPreferences>(streamingPreferences, errorReporting);
    const auto sidebar = std::make_shared<ZynSidebarRepository>(configuration.sidebarPreferences);
    configuration.sidebarRepository = sidebar;
    configuration.handlers.push_back(std::make_shared<IpcSidebarRepositoryHandler>(context, sidebar));
    const std::shared_ptr<BoxesRepository> boxes = makeKeeping<ZynDatabaseBoxesRepository>(database, *database);
    configuration.boxesRepositoryBuilder = [boxes] { return boxes; };
    configuration.handlers.push_back(std::make_shared<IpcBoxesRepositoryHandler>(context, boxes));
    const auto spaces = std::make_shared<SharedPreferencesSpacesRepository>(streamingPreferences);
    configuration.spacesRepository = spaces;
    configuration.handlers.push_back(serveSpacesRepository(context, spaces));
    const std::shared_ptr<InAppReviewRepository> review = std::make_shared<SharedPreferencesInAppReviewRepository>(preferences);
    configuration.inAppReviewRepository = review;
    configuration.handlers.push_back(std::make_shared<IpcInAppReviewRepositoryHandler>(context, review));
    const auto talk = std::make_shared<talk::ZynTalkRepository>(streamingPreferences);
    configuration.talkRepository = talk;
    configuration.handlers.push_back(std::make_shared<talk::IpcTalkRepositoryHandler>(context, talk));
    const std::shared_ptr<IntercomRepository> intercom = std::make_shared<SharedPreferencesIntercomRepository>(preferences);
    configuration.intercomRepository = intercom;
    configuration.handlers.push_back(serveIntercomRepository(context, intercom));
    const std::shared_ptr<RecentEmojiRepository> recentEmoji = std::make_shared<SharedPreferencesRecentEmojiRepository>(preferences);
    configuration.recentEmojiRepository = recentEmoji;
    configuration.handlers.push_back(serveRecentEmojiRepository(context, recentEmoji));
    configuration.appUpdateService = std::make_shared<NoopAppUpdateService>();
    configuration.systemAudioServiceBuilder = [] { return std::make_shared<NoopSystemAudioService>(); };
    const std::shared_ptr<AppUpdateScheduleRepository> updateSchedule =
        std::make_shared<SharedPreferencesAppUpdateScheduleRepository>(streamingPreferences);
    configuration.appUpdateScheduleRepository = updateSchedule;
    configuration.handlers.push_back(std::make_shared<IpcAppUpdateScheduleRepositoryHandler>(context, updateSchedule));
    const std::shared_ptr<AppVersionRepository> appVersion = std::make_shared<SharedPreferencesAppVersionRepository>(preferences);
    configuration.appVersionRepository = appVersion;
    configuration.handlers.push_back(std::make_shared<IpcAppVersionRepositoryHandler>(context, appVersion));
    const auto analytics = std::make_shared<SharedPreferencesAnalyticsRepository>(preferences);
    configuration.analyticsRepository = analytics;
    configuration.handlers.push_back(std::make_shared<IpcAnalyticsRepositoryHandler>(context, analytics));

    // The debug log, over the database so that it shows the pending jobs.
    const std::shared_ptr<DebugLogRepository> debugLogRepository =
        makeKeeping<ZynDebugLogRepository>(database, database.get(), paths.temporaryDirectory);
    configuration.debugLogRepository = debugLogRepository;
    configuration.handlers.push_back(std::make_shared<IpcDebugLogRepositoryHandler>(context, debugLogRepository));

    // The tasks repository: the database form behind its cache and change events; the windows'
    // calls reach the container's instance.
    configuration.tasksRepositoryBuilder = [database]() -> std::shared_ptr<TasksRepository> {
        return std::make_shared<TaskRepositoryWithEvents>(makeKeeping<ZynDatabaseTasksRepository>(database, database.get()));
    };
    EngineContext* server = &context;
    configuration.handlers.push_back(std::make_shared<IpcTasksRepositoryHandler>(
        context, [server] { return DIContainer::of(*server).get<TasksRepository>(); }));

    // What task views read beside the tasks: the one documents repository (shared with its
    // handler), and the messages, source apps and rich-text documents over the database, served
    // from the container.
    const std::shared_ptr<DocumentsRepository> documents = makeKeeping<ZynDatabaseDocumentsRepository>(database, database.get());
    configuration.documentsRepository = documents;
    configuration.handlers.push_back(std::make_shared<IpcDocumentsRepositoryHandler>(context, [documents] { return documents; }));
    // The meetings' rows the list events write, served to the windows' transcript pages.
    const std::shared_ptr<MeetingsRepository> meetings = makeKeeping<ZynDatabaseMeetingsRepository>(database, database.get());
    configuration.meetingsRepository = meetings;
    configuration.handlers.push_back(std::make_shared<IpcMeetingsRepositoryHandler>(context, meetings));
    configuration.messagesRepositoryBuilder = [database]() -> std::shared_ptr<MessagesRepository> {
        return makeKeeping<ZynDatabaseMessagesRepository>(database, database.get());
    };
    configuration.handlers.push_back(std::make_shared<IpcMessagesRepositoryHandler>(
            context, [server] { return DIContainer::of(*server).get<MessagesRepository>(); }));
    configuration.sourceAppsRepositoryBuilder = [database]() -> std::shared_ptr<SourceAppsRepository> {
        return makeKeeping<ZynDatabaseSourceAppsRepository>(database, database.get());
    };
    configuration.handlers.push_back(
        serveSourceAppsRepository(context, [server] { return DIContainer::of(*server).get<SourceAppsRepository>(); }));
    // The database repository wrapped by the one that announces list-tree changes; the handler
    // serves the wrapper, so that writes over the IPC announce the same batches.
    configuration.deltaDocumentsRepositoryBuilder = [database]() -> std::shared_ptr<DeltaDocumentsRepository> {
        return std::make_shared<DeltaDocumentsRepositoryWithEvents>(makeKeeping<ZynDatabaseDeltaDocumentsRepository>(database, database.get()));
    };
    configuration.handlers.push_back(
        serveDeltaDocumentsRepository(context, [server] { return DIContainer::of(*server).get<DeltaDocumentsRepository>(); }));
    // The rich-text bodies' sync engine, served to the windows from the container when they call.
    configuration.handlers.push_back(
        serveRealtimeDocumentSyncEngine(context, [server] { return DIContainer::of(*server).get<RealtimeDocumentSyncEngine>(); }));

    // The authentication service (its sign-in restored from the secret store beside the
    // database); the quick-command window's relay (the handlers that take their target from the
    // container join it here as their services arrive).
    const auto secretsFile = std::make_shared<FileSecretStore>(dataFolder + QStringLiteral("/secrets.json"));
    const std::shared_ptr<SecretStore> secrets = createSecretStore(secretsFile);
    // And the sign-in kept in the file beside it, when no keyring holds it.
    fileWatch->onWrittenBack([weak = std::weak_ptr<FileSecretStore>(secretsFile)] {
        if (const auto store = weak.lock()) store->writeBack();
    });
    const std::shared_ptr<AuthService> auth = co_await createServerAuthService(context, configuration, errorReporting, secrets);
    configureServerAuthRepository(context, configuration, [database] { database->reset(); }, streamingPreferences, secrets);
    configuration.remoteConfigService = std::make_shared<FirebaseRemoteConfigService>(
        std::make_shared<CloudRemoteConfigClient>(QUrl(EndpointUrlConfig::builtIn().backendUrl), PackageInfoExtensions::versionName()),
        errorReporting);
    // Notifications: the pending ones kept in their own private file, apart from the sign-in.
    const auto notifications = std::make_shared<ZynLocalNotificationsService>(
        std::make_shared<DesktopNotifications>(QDBusConnection::sessionBus()),
        std::make_shared<FileSecretStore>(dataFolder + QStringLiteral("/notifications.json")), errorReporting);
    configuration.localNotificationsService = notifications;
    configuration.handlers.push_back(std::make_shared<IpcLocalNotificationsServiceHandler>(context, [notifications] { return notifications; }));
    // No messaging service on this desktop: push messages have no permission, token or links.
    const auto push = std::make_shared<NoopPushNotificationsService>();
    configuration.pushNotificationsService = push;
    configuration.handlers.push_back(std::make_shared<IpcPushNotificationsServiceHandler>(context, [push] { return push; }));
    const auto quickCommand = std::make_shared<IpcQuickCommandHandler>(context);
    IpcQuickCommandHandler::provide(context, quickCommand);
    configuration.handlers.push_back(quickCommand);

    // The realtime socket, served with its channels. Every connection attempt gathers its
    // connect parameters anew (a fresh ID token among them) from the anonymous id, the cloud
    // sign-in, the device and the active feature flags (the collaborators in the order the use
    // case asks them).
    const GetQuillaneUserSocketParamsUseCase::AuthServiceProvider authService = configuration.authServiceBuilder;
    const std::shared_ptr<DeviceInfoService> deviceInfo = std::make_shared<DeviceInfoPlusService>();
    const GetQuillaneUserSocketParamsUseCase::ActiveFeatureFlagKeysProvider activeFeatureFlagKeys = [server] {
        return GetQuillaneUserSocketParamsUseCase::ActiveFeatureFlagKeys(
            [keys = DIContainer::of(*server).get<GetActiveFeatureFlagKeysUseCase>()] { return keys->call(); });
    };
    const auto socketParams = std::make_shared<GetQuillaneUserSocketParamsUseCase>(
        analytics, authService, deviceInfo, errorReporting, activeFeatureFlagKeys);
    const auto userSocket = std::make_shared<PhoenixQuillaneUserSocket>(
        QUrl(EndpointUrlConfig::builtIn().realtimeSocketUrl), socketParams, errorReporting);
    // Refused even with a fresh token, the sign-in is over: the user signs in again.
    userSocket->setSessionRefusedHandler([authService] {
        if (const auto auth = std::dynamic_pointer_cast<FirebaseAuthService>(authService())) kit::startDetached(auth->endRefusedSession());
    });
    configuration.userSocket = userSocket;
    configuration.handlers.push_back(std::make_shared<IpcQuillaneUserSocketHandler>(context, configuration.userSocket));
    configuration.handlers.push_back(std::make_shared<IpcQuillaneChannelHandler>(context, configuration.userSocket));

    // The job queue: stored jobs revived by name, errors reported with their stack trace, not
    // executing and asleep until woken.
    configuration.sendEventJobReviver = std::make_shared<SendEventJobReviver>();
    // Rich-text push jobs are revived with the container's services, looked up when a stored job
    // is revived (the container is complete by then).
    const auto deltaPushServices = [server] { return registrations::deltaDocumentPushServices(DIContainer::of(*server)); };
    JobReviver reviver({[reviver = configuration.sendEventJobReviver](const QString& name, const kit::Json& arguments) {
                            return reviver->revive(name, arguments);
                        },
                        pushDeltaDocumentChangeJobReviver(deltaPushServices), sendDeltaErrorContextJobReviver(deltaPushServices)});
    const auto jobQueue = std::make_shared<RecoveringPersistentJobQueue>(
        std::move(reviver), makeKeeping<ZynDatabaseJobPersistence>(database, *database),
        [errorReporting](std::exception_ptr error, QString stackTrace) {
            errorReporting->report(std::move(error), {}, std::move(stackTrace));
        });
    configuration.jobQueue = jobQueue;
    configuration.handlers.push_back(makeKeeping<IpcRecoveringPersistentJobQueueHandler>(jobQueue, context, *jobQueue));

    // The account's sync engine, served to the windows from the container when they call.
    EngineContext* engine = &context;
    configuration.handlers.push_back(std::make_shared<IpcAccountSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<AccountEvent>>(); }));
    // The collaborators channel's service, likewise.
    configuration.handlers.push_back(std::make_shared<IpcCollaboratorsServiceHandler>(
        context, [engine] { return DIContainer::of(*engine).get<CollaboratorsService>(); }));
    // The integrations channel's service, likewise.
    configuration.handlers.push_back(
        std::make_shared<IpcIntegrationsServiceHandler>(context, [engine] { return DIContainer::of(*engine).get<IntegrationsService>(); }));
    // The teams' sync engine, likewise.
    configuration.handlers.push_back(std::make_shared<IpcTeamsSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<TeamEvent>>(); }));
    // The sidebar's and the boxes' sync engines, likewise.
    configuration.handlers.push_back(std::make_shared<IpcSidebarSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<SidebarEvent>>(); }));
    configuration.handlers.push_back(std::make_shared<IpcBoxesSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<BoxEvent>>(); }));
    // The attachments' sync engine, likewise.
    configuration.handlers.push_back(std::make_shared<IpcAttachmentsSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<AttachmentEvent>>(); }));
    // The feed's sync engine, likewise.
    configuration.handlers.push_back(std::make_shared<IpcUpdatesSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<UpdateEvent>>(); }));
    // The tasks sync engine the container builds, served on "TasksSyncEngine".
    configuration.handlers.push_back(std::make_shared<IpcTasksSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<TaskEvent>>(); }));
    // The documents sync engine the container builds, served on "DocumentsSyncEngine".
    configuration.handlers.push_back(std::make_shared<IpcDocumentsSyncEngineHandler>(
        context, [engine] { return DIContainer::of(*engine).get<SyncEngine<DocumentEvent>>(); }));

    // The monitor, the signed-in connection's life and the application state.
    configureServerConnection(context, configuration, auth, errorReporting, configuration.userSocket, jobQueue, account);
    // The sign-out turns the state unauthenticated before it clears the account (its pending
    // notifications among it): a reminder a window asks for from then on is refused, or it would
    // stay pending for an account that is gone.
    if (const auto state = std::dynamic_pointer_cast<ZynAppStateService>(configuration.appStateService)) {
        const std::weak_ptr<ZynAppStateService> weak = state;
        notifications->closeSchedulingWhile([weak] {
            const auto live = weak.lock();
            return live && std::holds_alternative<ApplicationUnauthenticated>(live->currentState());
        });
    }

    configuration.navigationService = std::make_shared<NoopNavigationService>();
    co_return configuration;
}

}  // namespace registrations

}  // namespace quillane
