#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/di/ipc_di_roles.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/isolate_info.h"
#include "ui/quillane/ipc/ipc_message.h"

#include "kit/async/exception.h"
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
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/debug_log/ipc_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/remote_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/get_quillane_user_socket_params_use_case.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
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
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/secret_service_store.h"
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

namespace registrations {

QCoro::Task<DIConfiguration> createClientConfiguration(EngineContext& context, QString webApiKey) {
    DIConfiguration configuration;
    // The settings' proxy first: a window starts once the server has answered its seven watches.
    const auto settings = std::make_shared<IpcSettingsRepository>(context);
    co_await settings->initialize();
    configuration.settingsRepository = settings;
    configuration.featureFlagsRepository = std::make_shared<IpcFeatureFlagsRepository>(context);
    configuration.localNotificationsService = std::make_shared<IpcLocalNotificationsService>(context);
    configuration.pushNotificationsService = std::make_shared<IpcPushNotificationsService>(context);
    configuration.spacesRepository = std::make_shared<IpcSpacesRepository>(context);
    configuration.inAppReviewRepository = std::make_shared<IpcInAppReviewRepository>(context);
    configuration.talkRepository = std::make_shared<talk::IpcTalkRepository>(context);
    configuration.intercomRepository = std::make_shared<IpcIntercomRepository>(context);
    configuration.recentEmojiRepository = std::make_shared<IpcRecentEmojiRepository>(context);
    configuration.appUpdateService = std::make_shared<SparkleAppUpdateService>(context.messenger());
    configuration.appUpdateScheduleRepository = std::make_shared<IpcAppUpdateScheduleRepository>(context);
    configuration.appVersionRepository = std::make_shared<IpcAppVersionRepository>(context);
    // The account repository's proxy, its cache filled before anything reads it.
    const auto account = std::make_shared<IpcAccountRepository>(context);
    co_await account->initialize();
    configuration.accountRepository = account;
    EngineContext* engine = &context;
    configuration.usersRepository = std::make_shared<IpcUsersRepository>(context);
    configuration.accountSyncEngineBuilder = [engine] { return std::make_shared<IpcAccountSyncEngine>(*engine); };
    configuration.collaboratorTeamsRepositoryBuilder = [engine]() -> std::shared_ptr<CollaboratorTeamsRepository> {
        return std::make_shared<IpcCollaboratorTeamsRepository>(*engine);
    };
    configuration.collaboratorsServiceBuilder = [engine]() -> std::shared_ptr<CollaboratorsService> {
        return std::make_shared<IpcCollaboratorsService>(*engine);
    };
    configuration.integrationRepository = std::make_shared<IpcIntegrationRepository>(context);
    configuration.integrationsServiceBuilder = [engine]() -> std::shared_ptr<IntegrationsService> {
        return std::make_shared<IpcIntegrationsService>(*engine);
    };
    configuration.teamsSyncEngineBuilder = [engine]() -> std::shared_ptr<SyncEngine<TeamEvent>> {
        return std::make_shared<IpcTeamsSyncEngine>(*engine);
    };
    configuration.teamsRepositoryBuilder = [engine]() -> std::shared_ptr<TeamsRepository> { return std::make_shared<IpcTeamsRepository>(*engine); };
    // The sidebar's proxy, its copies filled before anything reads them; the boxes' proxies.
    const auto sidebar = std::make_shared<IpcSidebarRepository>(context);
    co_await sidebar->initialize();
    configuration.sidebarRepository = sidebar;
    configuration.sidebarSyncEngineBuilder = [engine]() -> std::shared_ptr<SyncEngine<SidebarEvent>> {
        return std::make_shared<IpcSidebarSyncEngine>(*engine);
    };
    configuration.boxesRepositoryBuilder = [engine]() -> std::shared_ptr<BoxesRepository> { return std::make_shared<IpcBoxesRepository>(*engine); };
    configuration.boxesSyncEngineBuilder = [engine]() -> std::shared_ptr<SyncEngine<BoxEvent>> {
        return std::make_shared<IpcBoxesSyncEngine>(*engine);
    };
    configuration.attachmentsRepositoryBuilder = [engine]() -> std::shared_ptr<AttachmentsRepository> {
        return std::make_shared<IpcAttachmentsRepository>(*engine);
    };
    configuration.attachmentsSyncEngineBuilder = [engine]() -> std::shared_ptr<SyncEngine<AttachmentEvent>> {
        return std::make_shared<IpcAttachmentsSyncEngine>(*engine);
    };
    configuration.updatesRepositoryBuilder = [engine]() -> std::shared_ptr<UpdatesRepository> {
        return std::make_shared<IpcUpdatesRepository>(*engine);
    };
    configuration.updatesSyncEngineBuilder = [engine]() -> std::shared_ptr<SyncEngine<UpdateEvent>> {
        return std::make_shared<IpcUpdatesSyncEngine>(*engine);
    };
    // The job queue's proxy.
    configuration.jobQueue = std::make_shared<IpcRecoveringPersistentJobQueue>(context);
    // The user socket's and the debug log's proxies.
    configuration.userSocket = std::make_shared<IpcQuillaneUserSocket>(context);
    configuration.debugLogRepository = std::make_shared<IpcDebugLogRepository>(context);
    // The analytics repository's proxy.
    configuration.analyticsRepository = std::make_shared<IpcAnalyticsRepository>(context);
    // The builders.
    configuration.tasksRepositoryBuilder = [engine]() -> std::shared_ptr<TasksRepository> {
        return std::make_shared<IpcTasksRepository>(*engine);
    };
    configuration.documentsRepository = std::make_shared<IpcDocumentsRepository>(context);
    configuration.meetingsRepository = std::make_shared<IpcMeetingsRepository>(context);
    configuration.messagesRepositoryBuilder = [engine]() -> std::shared_ptr<MessagesRepository> {
        return std::make_shared<IpcMessagesRepository>(*engine);
    };
    configuration.sourceAppsRepositoryBuilder = [engine]() -> std::shared_ptr<SourceAppsRepository> {
        return std::make_shared<IpcSourceAppsRepository>(*engine);
    };
    configuration.deltaDocumentsRepositoryBuilder = [engine]() -> std::shared_ptr<DeltaDocumentsRepository> {
        return std::make_shared<IpcDeltaDocumentsRepository>(*engine);
    };
    configuration.realtimeDocumentSyncEngineBuilder = [engine]() -> std::shared_ptr<RealtimeDocumentSyncEngine> {
        return std::make_shared<IpcRealtimeDocumentSyncEngine>(*engine);
    };
    configuration.tasksSyncEngineBuilder = [engine]() -> std::shared_ptr<SyncEngine<TaskEvent>> {
        return std::make_shared<IpcTasksSyncEngine>(*engine);
    };
    configuration.documentsSyncEngineBuilder = [engine]() -> std::shared_ptr<SyncEngine<DocumentEvent>> {
        return std::make_shared<IpcDocumentsSyncEngine>(*engine);
    };
    configuration.databaseBuilder = []() -> std::shared_ptr<ZynDatabase> { throw kit::StateError(kClientMustNotCreateDatabase); };
    configuration.errorReportingServiceBuilder = [engine] { return std::make_shared<IpcErrorReportingService>(*engine); };
    configuration.webApiKey = std::move(webApiKey);
    const kit::MethodChannel appState(context.messenger(), kAppStateChannel);
    DesktopNavigationService::HostInitialUrl hostInitialUrl = [appState]() -> QCoro::Task<std::optional<QUrl>> {
        auto asked = appState.invokeMethod("getInitialUrl");
        const panecraft::Value url = co_await std::move(asked);
        const std::string* text = url.as_string();
        if (!text) co_return std::nullopt;
        co_return QUrl(ipcText(*text));
    };
    configuration.navigationService =
        std::make_shared<DesktopNavigationService>(HelperInterfaceClient::instance(context), std::move(hostInitialUrl));
    // The authentication service, the monitor, the connection and the application state.
    configureClientAppServices(context, configuration);
    co_return configuration;
}

}  // namespace registrations

void configureWindowCaptures(DIConfiguration& configuration, kit::EngineInstance& engine) {
    kit::EngineInstance* window = &engine;
    configuration.microphoneServiceBuilder = [window] {
        return std::make_shared<ZynMicrophoneService>(std::make_unique<zyn::AudioRecorder>(*window), zyn::MicrophonePermission(*window));
    };
    configuration.systemAudioServiceBuilder = [window] {
        return std::make_shared<ZynSystemAudioService>(zyn::ZynSystemAudio(*window), zyn::SystemAudioPermission(*window));
    };
}

}  // namespace quillane
