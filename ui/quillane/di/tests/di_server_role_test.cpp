#include "ui/quillane/business_logic/meetings/meeting_api.h"
#include "ui/quillane/business_logic/meetings/meeting_session.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/di/tests/role_registrations_fixture.h"

#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_session.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/quillane/utils/package_info_extensions.h"

#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"
#include "ui/quillane/business_logic/app_services/foreground_app_service.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/app_services/wakelock_service.h"
#include "kit/engine/engine_instance.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_sync_engine.h"
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"
#include "ui/quillane/business_logic/sidebar/ipc_sidebar.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/sidebar/sidebar_sync_engine.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/quillane/business_logic/teams/ipc_teams_sync_engine.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_sync_engine.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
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
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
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

TEST_F(RoleRegistrationsTest, TheServerResolvesEveryRegisteredRow) {
    DIContainer& c = containerOf(*server_);
    EXPECT_EQ(resolveEveryRow(c), (std::map<QString, QString>{}));

    EXPECT_EQ(*c.get<EndpointUrlConfig>(), EndpointUrlConfig::builtIn());
    EXPECT_EQ(c.get<ZynDatabase>()->filePath(), dir.filePath("db.sqlite"));
    const auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(c.get<PersistentJobQueue>());
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->isSleeping());
    EXPECT_EQ(c.get<PersistentJobQueue>(), c.get<DIContainerState>()->configuration.jobQueue);
    EXPECT_EQ(c.get<DIContainerState>()->configuration.webApiKey, "web-api-key");
    // Lazy singletons are one object per engine, factories a new one per request.
    EXPECT_EQ(c.get<ZynDatabase>(), c.get<ZynDatabase>());
    EXPECT_EQ(c.get<ErrorReportingService>(), c.get<ErrorReportingService>());
    EXPECT_EQ(c.get<ai_voice::ZynPowers>(), c.get<ai_voice::ZynPowers>());
    EXPECT_NE(c.get<AddDebugLogEntryUseCase>(), c.get<AddDebugLogEntryUseCase>());
    EXPECT_NE(c.get<integrations::IntegrationsHttpService>(), c.get<integrations::IntegrationsHttpService>());
    EXPECT_NE(c.get<WatchPendingJobsUseCase>(), c.get<WatchPendingJobsUseCase>());
    EXPECT_NE(c.get<DeviceInfoService>(), c.get<DeviceInfoService>());
    // The server reports itself; it serves the same service to the windows.
    EXPECT_EQ(std::dynamic_pointer_cast<IpcErrorReportingService>(c.get<ErrorReportingService>()), nullptr);
    // The server's own objects, never proxies: the realtime socket over the Phoenix client, the
    // anonymous id in its preferences file, the debug log.
    EXPECT_NE(std::dynamic_pointer_cast<PhoenixQuillaneUserSocket>(c.get<QuillaneUserSocket>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SharedPreferencesAnalyticsRepository>(c.get<AnalyticsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynAccountRepository>(c.get<AccountRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<AccountEvent>>(c.get<SyncEngine<AccountEvent>>()), nullptr);
    EXPECT_EQ(c.get<SyncEngine<AccountEvent>>(), c.get<SyncEngine<AccountEvent>>());
    EXPECT_NE(std::dynamic_pointer_cast<ZynCollaboratorsService>(c.get<CollaboratorsService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseIntegrationRepository>(c.get<IntegrationRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynIntegrationsService>(c.get<IntegrationsService>()), nullptr);
    EXPECT_EQ(c.get<IntegrationsService>(), c.get<IntegrationsService>());
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<TeamEvent>>(c.get<SyncEngine<TeamEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<UpdateEvent>>(c.get<SyncEngine<UpdateEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseUpdatesRepository>(c.get<UpdatesRepository>()), nullptr);
    EXPECT_EQ(c.get<TaskReminderUpdateWatcher>(), c.get<TaskReminderUpdateWatcher>());
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseCollaboratorTeamsRepository>(c.get<CollaboratorTeamsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDebugLogRepository>(c.get<DebugLogRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TaskRepositoryWithEvents>(c.get<TasksRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSidebarRepository>(c.get<SidebarRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<talk::ZynTalkRepository>(c.get<talk::TalkRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<SidebarEvent>>(c.get<SyncEngine<SidebarEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseBoxesRepository>(c.get<BoxesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<BoxEvent>>(c.get<SyncEngine<BoxEvent>>()), nullptr);
    EXPECT_NE(c.get<MaybeMigrateItemsFromMoreToTopItemsUseCase>(), nullptr);
    EXPECT_NE(c.get<AddTaskToBoxUseCase>(), nullptr);
    EXPECT_EQ(c.get<SidebarItemHighlightService>(), c.get<SidebarItemHighlightService>());
    EXPECT_EQ(c.get<TasksRepository>(), c.get<TasksRepository>());
    // Nothing to capture in the server: the no-op microphone and system audio.
    EXPECT_NE(std::dynamic_pointer_cast<NoopMicrophoneService>(c.get<MicrophoneService>()), nullptr);
    EXPECT_EQ(c.get<MicrophoneService>(), c.get<MicrophoneService>());
    EXPECT_EQ(await(c.get<MicrophoneService>()->permissionStatus()), zyn::MicrophonePermissionStatus::denied);
    EXPECT_NE(std::dynamic_pointer_cast<NoopSystemAudioService>(c.get<SystemAudioService>()), nullptr);
    bool watchDone = false;
    c.get<WatchSystemAudioPermissionUseCase>()->call().listen([](zyn::SystemAudioPermissionStatus) {}, {}, [&] { watchDone = true; });
    EXPECT_TRUE(watchDone) << "the server's system-audio permission watch is empty";
    bool recordingDone = false;
    await(c.get<StartMicrophoneStreamUseCase>()->call()).listen([](const QByteArray&) {}, {}, [&] { recordingDone = true; });
    EXPECT_TRUE(recordingDone) << "the server records nothing";
    // The wake lock does nothing here; the application in front is one object for the engine.
    EXPECT_NE(std::dynamic_pointer_cast<NoopWakelockService>(c.get<WakelockService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<UrlHandlerImpl>(c.get<UrlHandler>()), nullptr);
    EXPECT_EQ(c.get<ForegroundAppService>(), c.get<ForegroundAppService>());
    EXPECT_FALSE(c.get<ForegroundAppService>()->foregroundApp());
    const QString anonymousId = await(c.get<AnalyticsRepository>()->anonymousId());
    EXPECT_EQ(JsonFilePreferencesStore(dir.filePath("preferences.json")).getString(kAnalyticsAnonymousIdKey), anonymousId);
}

// The server's socket gathers its connect parameters for every connection attempt, through the
// configuration's own collaborators. Nobody is signed in through the cloud sign-in here, so each
// gathering fails on the ID token and is reported to the server's reports file, and the next
// attempt waits for its reconnect delay; after disconnect() nothing is gathered any more.
TEST_F(RoleRegistrationsTest, TheServersSocketGathersItsParametersForEveryAttempt) {
    using namespace std::chrono_literals;
    DIContainer& c = containerOf(*server_);
    const auto socket = std::dynamic_pointer_cast<PhoenixQuillaneUserSocket>(c.get<QuillaneUserSocket>());
    ASSERT_NE(socket, nullptr);
    // The reports of the ID token the gathering could not get (one JSON line per report).
    const auto failedGatherings = [&] {
        pump();
        QFile reports(dir.filePath("reports.jsonl"));
        if (!reports.open(QIODevice::ReadOnly)) return 0;
        int count = 0;
        for (const QByteArray& line : reports.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const kit::Json report = kit::parseJson(line.toStdString());
            if (report.value("exception", std::string()) == "UserUnauthenticatedException: No user is signed in") ++count;
        }
        return count;
    };

    EXPECT_THROW(await(socket->connect()), kit::PhoenixException);
    EXPECT_EQ(failedGatherings(), 1);
    ASSERT_NE(socket->client(), nullptr);
    for (const auto delay : {0ms, 1000ms, 2000ms}) {
        SCOPED_TRACE(delay.count());
        const int before = failedGatherings();
        if (delay > 0ms) {
            clock_.elapse(delay - 1ms);
            EXPECT_EQ(failedGatherings(), before);
            clock_.elapse(1ms);
        } else {
            clock_.flush();
        }
        EXPECT_EQ(failedGatherings(), before + 1);
        EXPECT_FALSE(socket->isConnectedNow());
    }

    await(socket->disconnect());
    EXPECT_EQ(socket->client(), nullptr);
    clock_.elapse(64s);
    EXPECT_EQ(failedGatherings(), 4);
    EXPECT_FALSE(socket->isConnectedNow());
}

// The server configuration serves its error reporting and the quick-command relay; a window's
// reports reach the server's service, which writes them to its file.
TEST_F(RoleRegistrationsTest, TheServerServesItsChannelsToTheWindows) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);
    await(windowContainer.get<ErrorReportingService>()->logException(
        std::make_exception_ptr(kit::StateError("a window's failure")), QStringLiteral("#0 somewhere")));
    pump();
    QFile reports(dir.filePath("reports.jsonl"));
    ASSERT_TRUE(reports.open(QIODevice::ReadOnly));
    EXPECT_TRUE(reports.readAll().contains("a window's failure"));

    ClientMethodChannel quickCommand(window, kQuickCommandChannel);
    EXPECT_EQ(await(quickCommand.invokeMethod("register")), IpcValue());
    // Error reporting, the account, users and analytics repositories, the debug log, the tasks repository and the
    // four repositories of the task views, the meetings' transcripts, the quick-command relay, the user socket with its
    // channels, the job queue, the account's sync engine, the collaborators' service and teams, the
    // teams repository, the tasks', teams', documents', attachments' and feed's sync engines, the
    // attachments and feed repositories, the
    // authentication service and repository, the monitor, the connection's life, the application
    // state, the settings, the sidebar's and the boxes' repositories and sync engines, the push
    // notifications, the rich-text bodies' sync engine, the desktop notifications, the push
    // service, the integrations repository, the integrations channel's service, the talk settings,
    // the recent emoji and the database's health.
    EXPECT_EQ(serverContainer.get<DIContainerState>()->configuration.handlers.size(), 50u);
    // A window's talk opt-in is the server's.
    await(windowContainer.get<talk::TalkRepository>()->setRecordingEnabled(true));
    EXPECT_TRUE(await(serverContainer.get<talk::TalkRepository>()->getRecordingEnabled()));
    // The dictation's rows: the window's use case reads it there too; a session and an API are
    // new on each request, the breadcrumbs the engine's one.
    EXPECT_TRUE(await(windowContainer.get<talk::GetTalkRecordingEnabledUseCase>()->call()));
    EXPECT_NE(windowContainer.get<talk::TalkSession>(), windowContainer.get<talk::TalkSession>());
    EXPECT_NE(windowContainer.get<talk::TalkApi>(), windowContainer.get<talk::TalkApi>());
    // Each meeting session gets its own connection.
    const auto meeting = windowContainer.get<meetings::MeetingWriter>();
    EXPECT_NE(dynamic_cast<meetings::MeetingApi*>(meeting.get()), nullptr);
    EXPECT_NE(meeting, windowContainer.get<meetings::MeetingWriter>());
    // And each recording its own session.
    EXPECT_NE(windowContainer.get<meetings::MeetingSession>(), windowContainer.get<meetings::MeetingSession>());
    EXPECT_EQ(windowContainer.get<talk::TalkBreadcrumbLogger>(), windowContainer.get<talk::TalkBreadcrumbLogger>());
    EXPECT_EQ(await(windowContainer.get<talk::GetTalkDeviceInfoUseCase>()->call()).appVersion, PackageInfoExtensions::versionName());
    // A window's notification services reach the server's.
    await(windowContainer.get<LocalNotificationsService>()->requestPermissions());
    EXPECT_EQ(await(windowContainer.get<LocalNotificationsService>()->getAppLaunchNotificationLink()), std::nullopt);
    EXPECT_EQ(await(windowContainer.get<PushNotificationsService>()->getDeviceToken()), std::nullopt);
    // A window asks the server's authentication service and application state.
    EXPECT_FALSE(await(windowContainer.get<AuthService>()->isAuthenticated()));
    EXPECT_EQ(serialize(await(windowContainer.get<AppStateService>()->getState())), "initializing");
    // A window's tasks repository answers with the server's rows.
    Task task;
    task.id = "t";
    task.ownerId = "alice";
    task.authorId = "alice";
    task.title = "Served";
    await(serverContainer.get<TasksRepository>()->upsertTask(task));
    const auto seen = await(windowContainer.get<TasksRepository>()->getTaskById("t"));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, QStringLiteral("Served"));
    // A user a window stores is the server's row, and the window reads it back.
    User ada;
    ada.id = "ada";
    ada.email = "ada@example.com";
    ada.firstName = "Ada";
    ada.lastName = "Lovelace";
    ada.serviceAccount = false;
    await(windowContainer.get<UsersRepository>()->upsert(ada));
    EXPECT_EQ(await(serverContainer.get<UsersRepository>()->getUserById("ada")), ada);
    EXPECT_EQ(await(windowContainer.get<UsersRepository>()->getUsersByIds({"ada", "nobody"})), std::vector<User>{ada});
}

// The server says the account was deleted: the helper's account handler signs out through the
// connection's sign-out use case (it used to fail for want of one).
TEST_F(RoleRegistrationsTest, ADeletedAccountSignsTheHelperOut) {
    DIContainer& serverContainer = containerOf(*server_);
    ASSERT_NE(serverContainer.get<DIContainerState>()->configuration.logoutUseCase, nullptr);
    await(serverContainer.get<AccountEventHandler>()->call(AccountEvent(AccountEvent::Deleted{}, "acc", 6)));
    EXPECT_FALSE(await(serverContainer.get<AuthService>()->isAuthenticated()));
}

// The signed-out user's clean-up, as the application state service runs it, empties the image
// cache folder every engine shares through the container's ImageCacheService, also what another
// process stored there (no engine's index knows of it), beside the database.
TEST_F(RoleRegistrationsTest, TheSignedOutUsersCleanUpEmptiesTheSharedImageCache) {
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath("xdg-data").toUtf8());
    struct Restore {
        bool had;
        QByteArray value;
        ~Restore() { had ? qputenv("XDG_DATA_HOME", value) : qunsetenv("XDG_DATA_HOME"); }
    } restore{hadDataHome, previousDataHome};

    DIContainer& serverContainer = containerOf(*server_);
    auto images = serverContainer.get<zyn::ImageCacheService>();
    ASSERT_TRUE(images->config().folder.startsWith(dir.filePath("xdg-data")));
    const zyn::CacheFolder folder(images->config().folder);
    const QStringList urls{"http://127.0.0.1:1/avatar.png", "http://127.0.0.1:1/cover.jpg"};
    for (const QString& url : urls) ASSERT_TRUE(folder.write(zyn::CacheRecord{url, 1, 1, 4}, QByteArray("\x89PNG")));
    images->fillIndex();
    ASSERT_TRUE(folder.write(zyn::CacheRecord{"http://127.0.0.1:1/other-process.png", 2, 2, 4}, QByteArray("\x89PNG")));
    await(serverContainer.get<AuthRepository>()->setLoginEmail("leaving@example.com"));
    await(serverContainer.get<InAppReviewRepository>()->setLastReviewRequestedTime(zyn::LocalDateTime::now()));
    await(serverContainer.get<IntercomRepository>()->setUserHash("hash-of-leaving"));

    auto clearAccount = makeClearAccount(*server_, serverContainer.get<ErrorReportingService>());
    await(clearAccount());
    EXPECT_EQ(await(serverContainer.get<InAppReviewRepository>()->getLastReviewRequestedTime()), std::nullopt);
    EXPECT_EQ(await(serverContainer.get<IntercomRepository>()->getUserHash()), std::nullopt);
    for (const QString& url : urls + QStringList{"http://127.0.0.1:1/other-process.png"}) {
        EXPECT_FALSE(folder.readRecord(url).has_value()) << url.toStdString();
        EXPECT_FALSE(folder.readData(url).has_value()) << url.toStdString();
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(await(serverContainer.get<AuthRepository>()->getLoginEmail()), std::nullopt);
}

}  // namespace
}  // namespace quillane
