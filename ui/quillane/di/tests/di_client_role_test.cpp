// What a window's container resolves: every row its configuration fills with the proxies of
// the server's objects, the captures of a window that knows its engine, no database, and the
// helper's pending deep link as its initial path.
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/di/tests/role_registrations_fixture.h"

#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "kit/engine/engine_instance.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"
#include "ui/quillane/business_logic/sidebar/ipc_sidebar.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/quillane/business_logic/teams/ipc_teams_sync_engine.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_sync_engine.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/debug_log/ipc_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"
#include "ui/quillane/business_logic/account/account_event_handler.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/documents_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/sync_engine/ipc_documents_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_handler.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/ipc_di_configuration.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/updates/ipc_updates_sync_engine.h"
#include "ui/quillane/business_logic/updates/update_sync_parts.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/quillane/di/catch_up_configuration.h"
#include "ui/zyn_image_cache/cache_folder.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <string>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace quillane {
namespace {

// A client resolves the rows its configuration already fills; every other row names what the
// client configuration still lacks or, for the database, refuses as it always will. The
// authentication service's proxy gives the windows their token, so everything that sends
// requests with it resolves.
TEST_F(RoleRegistrationsTest, AClientResolvesEveryRowItsConfigurationFills) {
    // A client's configuration waits for the server's account repository.
    containerOf(*server_);
    EngineContext& client = startClient();
    DIContainer& c = containerOf(client);
    const QString noDatabase = "Client must not create an instance of ZynDatabase";
    const std::map<QString, QString> expected = {
        {"quillane::ZynDatabase", noDatabase},
        // The remote configuration is fetched by the server only.
        {"quillane::RemoteConfigService", "remoteConfigService is not set in the client configuration"},
        {"quillane::UpdateFeatureFlagsUseCase", "remoteConfigService is not set in the client configuration"},
        // The catalogue is refreshed into the server's database; windows watch it through the proxy.
        {"quillane::UpdateIntegrationsUseCase", noDatabase},
        // The task sync's parts live in the server; a window's engine is the proxy. A window's
        // body cache is its own, over the repository's proxy, so it resolves.
        {"quillane::UpdateDeleter", noDatabase},
        {"quillane::UpdateEventHandler", noDatabase},
        {"quillane::UpdatesService", noDatabase},
        {"quillane::MessagesStore", noDatabase},
        {"quillane::TaskDeleter", noDatabase},
        {"quillane::TasksEventHandler", noDatabase},
        {"quillane::TasksService", noDatabase},
        // So do the lists' sync parts.
        {"quillane::DocumentDeleter", noDatabase},
        {"quillane::DocumentsEventHandler", noDatabase},
        {"quillane::DocumentsService", noDatabase},
        // The rich-text bodies' engine and synchronizer run on the server's queue; a window's
        // RealtimeDocumentSyncEngine is the proxy.
        {"quillane::ZynRealtimeDocumentSyncEngine", "ZynRealtimeDocumentSyncEngine needs the server's RecoveringPersistentJobQueue"},
        {"quillane::DeltaDocumentSynchronizer", "DeltaDocumentSynchronizer needs the server's RecoveringPersistentJobQueue"},
        // The captures need the window's engine and its plug-ins; this client has a bare
        // messenger, so its microphone is the no-op one.
        {"quillane::SystemAudioService", "systemAudioServiceBuilder is not set in the client configuration"},
        {"quillane::CheckSystemAudioPermissionUseCase", "systemAudioServiceBuilder is not set in the client configuration"},
        {"quillane::RequestSystemAudioPermissionUseCase", "systemAudioServiceBuilder is not set in the client configuration"},
        {"quillane::OpenSystemAudioAppSettingsUseCase", "systemAudioServiceBuilder is not set in the client configuration"},
        {"quillane::StartSystemAudioUseCase", "systemAudioServiceBuilder is not set in the client configuration"},
        {"quillane::StopSystemAudioUseCase", "systemAudioServiceBuilder is not set in the client configuration"},
        {"quillane::WatchSystemAudioPermissionUseCase", "systemAudioServiceBuilder is not set in the client configuration"},
    };
    EXPECT_EQ(resolveEveryRow(c), expected);
    EXPECT_NE(std::dynamic_pointer_cast<IpcRealtimeDocumentSyncEngine>(c.get<RealtimeDocumentSyncEngine>()), nullptr);
    // Every editor gets a foreground document of its own.
    EXPECT_NE(c.get<ForegroundDeltaDocument>(), c.get<ForegroundDeltaDocument>());
    EXPECT_NE(std::dynamic_pointer_cast<IpcTasksSyncEngine>(c.get<SyncEngine<TaskEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcSidebarRepository>(c.get<SidebarRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<talk::IpcTalkRepository>(c.get<talk::TalkRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcSidebarSyncEngine>(c.get<SyncEngine<SidebarEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcBoxesRepository>(c.get<BoxesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcBoxesSyncEngine>(c.get<SyncEngine<BoxEvent>>()), nullptr);
    EXPECT_NE(c.get<StarDocumentUseCase>(), nullptr);
    EXPECT_NE(c.get<RearrangeTaskInBoxUseCase>(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcDocumentsSyncEngine>(c.get<SyncEngine<DocumentEvent>>()), nullptr);
    // The served interfaces are the proxies of the server's.
    EXPECT_NE(std::dynamic_pointer_cast<IpcErrorReportingService>(c.get<ErrorReportingService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcRecoveringPersistentJobQueue>(c.get<PersistentJobQueue>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcQuillaneUserSocket>(c.get<QuillaneUserSocket>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcDebugLogRepository>(c.get<DebugLogRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcTasksRepository>(c.get<TasksRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAnalyticsRepository>(c.get<AnalyticsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAccountRepository>(c.get<AccountRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAccountSyncEngine>(c.get<SyncEngine<AccountEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcCollaboratorsService>(c.get<CollaboratorsService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcIntegrationRepository>(c.get<IntegrationRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcIntegrationsService>(c.get<IntegrationsService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcTeamsSyncEngine>(c.get<SyncEngine<TeamEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcTeamsRepository>(c.get<TeamsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcMessagesRepository>(c.get<MessagesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcUsersRepository>(c.get<UsersRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcCollaboratorTeamsRepository>(c.get<CollaboratorTeamsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcUpdatesRepository>(c.get<UpdatesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcUpdatesSyncEngine>(c.get<SyncEngine<UpdateEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAuthService>(c.get<AuthService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAuthRepository>(c.get<AuthRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAppStateService>(c.get<AppStateService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAuthenticatedService>(c.get<AuthenticatedService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcMonitorService>(c.get<MonitorService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcSettingsRepository>(c.get<SettingsRepository>()), nullptr);
    EXPECT_EQ(c.get<SettingsRepository>()->todayOrderingOption(), OrderingOption::groupByDueDate);
}

TEST_F(RoleRegistrationsTest, AWindowWhoseEngineStartUpKnowsGetsTheWorkingCaptureServices) {
    containerOf(*server_);
    EngineContext& client = startClient();
    kit::EngineInstance window;
    DIContainer& c = containerOf(client, [&](DIConfiguration& configuration) { configureWindowCaptures(configuration, window); });
    const auto microphone = std::dynamic_pointer_cast<ZynMicrophoneService>(c.get<MicrophoneService>());
    ASSERT_NE(microphone, nullptr);
    EXPECT_EQ(c.get<MicrophoneService>(), c.get<MicrophoneService>());
    EXPECT_EQ(microphone->state(), MicrophoneState::stopped);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSystemAudioService>(c.get<SystemAudioService>()), nullptr);
}

TEST_F(RoleRegistrationsTest, AClientCannotMakeTheDatabase) {
    containerOf(*server_);
    EngineContext& client = startClient();
    DIContainer& c = containerOf(client);
    try {
        c.get<ZynDatabase>();
        ADD_FAILURE();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Client must not create an instance of ZynDatabase");
    }
    EXPECT_EQ(c.maybeGet<ZynDatabase>(), nullptr);
}

// A cold start's link whose host names a route keeps it as the route's first segment, as the
// deep links of a running window do; a host that names none routes by the path alone.
TEST_F(RoleRegistrationsTest, TheInitialPathKeepsAHostThatNamesARoute) {
    setDeepLinkRouteNames([](const QString& host) { return host == QLatin1String("tasks"); });
    struct Reset {
        ~Reset() { setDeepLinkRouteNames({}); }
    } reset;
    HelperInterfaceServer helper(*server_, [](int) {});
    EngineContext& client = startClient();
    containerOf(*server_);
    helper.openDeepLink("quillane://tasks/7");
    pump();
    EXPECT_EQ(await(containerOf(client).get<GetInitialPathUseCase>()->call()), std::optional<QString>("/tasks/7"));

    const std::vector<std::pair<const char*, const char*>> links{
        {"quillane://tasks/7", "/tasks/7"}, {"quillane://app/lists/1?focus=1", "/lists/1"}, {"quillane://sign-in/abc", "/abc"}, {"quillane:///inbox", "/inbox"}};
    for (const auto& [link, path] : links) EXPECT_EQ(deepLinkPath(QUrl(QString::fromLatin1(link)), deepLinkRouteNames()), QString::fromLatin1(path)) << link;
    EXPECT_EQ(deepLinkPath(QUrl("quillane://tasks/7"), {}), "/7");
}

// The server engine has no launch URL; a window's is the helper's pending deep link, opened
// before the window started (a window already open hears it on its deep-link stream instead).
TEST_F(RoleRegistrationsTest, TheInitialPathIsTheHelpersPendingDeepLinkInWindowsOnly) {
    HelperInterfaceServer helper(*server_, [](int) {});
    EngineContext& client = startClient();
    DIContainer& serverContainer = containerOf(*server_);
    helper.openDeepLink("quillane://app/lists/abc?focus=1");
    pump();
    DIContainer& clientContainer = containerOf(client);

    EXPECT_EQ(await(serverContainer.get<GetInitialPathUseCase>()->call()), std::nullopt);
    EXPECT_EQ(await(clientContainer.get<GetInitialPathUseCase>()->call()), std::optional<QString>("/lists/abc"));
    // The helper hands it out once: the window keeps it for every later caller (the router's
    // initial route and the sign-in both ask), another window gets none.
    EXPECT_EQ(await(clientContainer.get<GetInitialUriUseCase>()->call()), std::optional<QUrl>(QUrl("quillane://app/lists/abc?focus=1")));
    EngineContext& another = startClient();
    EXPECT_EQ(await(containerOf(another).get<GetInitialUriUseCase>()->call()), std::nullopt);

    // The URL the window's own process was started with comes first; a host that cannot say
    // leaves the helper's (none left here).
    const QUrl launched(QStringLiteral("quillane://sign-in?mode=signIn&oobCode=c"));
    DesktopNavigationService own(HelperInterfaceClient::instance(client), [launched]() -> QCoro::Task<std::optional<QUrl>> { co_return launched; });
    EXPECT_EQ(await(own.getInitialUri()), std::optional<QUrl>(launched));
    DesktopNavigationService silent(HelperInterfaceClient::instance(client), []() -> QCoro::Task<std::optional<QUrl>> {
        throw kit::StateError(QStringLiteral("No implementation found for method getInitialUrl"));
        co_return std::nullopt;
    });
    EXPECT_EQ(await(silent.getInitialUri()), std::nullopt);
}

}  // namespace
}  // namespace quillane
