// What a window's proxies reach in the server engine: its job queue, preferences, debug log,
// account, teams, feed, bodies and integrations, its small settings, and the task and list sync
// engines that apply and queue its events.
#include "ui/quillane/di/tests/role_registrations_fixture.h"

#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "kit/engine/engine_instance.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"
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

// A window's proxies reach the server's real objects through both containers: the job it sees
// pending is the one stored in the server's database, the anonymous id is the server's, and
// its debug-log entries land in the server's log.
TEST_F(RoleRegistrationsTest, AWindowsProxiesReachTheServersObjects) {
    // Server and window each have their own container, so the same get<T>() call can yield
    // different objects on the two sides. The checks below act through one container and look
    // through the other.
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);

    // Keeps every list the window is sent, in order: front() is the state at subscription and
    // back() the latest. Later steps of this test go on reading it. It is declared before the
    // subscription whose callback writes to it, so it is destroyed after it.
    std::vector<std::vector<PendingJob>> seen;
    const kit::Subscription pending = windowContainer.get<WatchPendingJobsUseCase>()->call().listen(
        [&](const std::vector<PendingJob>& jobs) { seen.push_back(jobs); });
    // Lets the subscription deliver its first list while no job is stored yet; the check that
    // seen.front() is empty relies on this.
    pump();
    EXPECT_FALSE(await(windowContainer.get<JobQueueHasPendingJobsUseCase>()->call()));
    // isSleeping() is read from the concrete queue, so the interface pointer is cast down. The
    // assertion stops the test before a null pointer could be used.
    const auto serverQueue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(serverContainer.get<PersistentJobQueue>());
    ASSERT_NE(serverQueue, nullptr);
    // Nothing is awaited for wakeUp() or putToSleep(), so each is followed by pump() before the
    // server's state is read. Both directions are tried, so a queue that merely started out in one
    // of the states can't pass. The queue is left asleep, and the test does not wake it again.
    windowContainer.get<PersistentJobQueue>()->wakeUp();
    pump();
    EXPECT_FALSE(serverQueue->isSleeping());
    windowContainer.get<PersistentJobQueue>()->putToSleep();
    pump();
    EXPECT_TRUE(serverQueue->isSleeping());

    // Writes the job straight into the server's database, passing by the queue and the window. The
    // window can list it only by following the stored rows. Its arguments are an empty object,
    // which matters for the searches further down.
    ZynDatabaseJobPersistence(*serverContainer.get<ZynDatabase>())
        .persist(PersistedJob{"job-1", "SendEventToServerJob", kit::Json::object(), JobRetryOptions{}});
    pump();
    EXPECT_TRUE(await(windowContainer.get<JobQueueHasPendingJobsUseCase>()->call()));
    // Guards front() and back(), which are undefined on an empty vector. The first list predates
    // the job and the last one holds just "job-1".
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().empty());
    ASSERT_EQ(seen.back().size(), 1u);
    EXPECT_EQ(seen.back()[0].id, "job-1");

    EXPECT_EQ(await(windowContainer.get<AnalyticsRepository>()->anonymousId()),
              await(serverContainer.get<AnalyticsRepository>()->anonymousId()));


    // The account id a window sets is the server's, stored beside the anonymous id in the one
    // preferences file.
    windowContainer.get<AccountRepository>()->setAccountId("account-1");
    // setAccountId() on the window is not awaited, so the server's value is read after pumping.
    pump();
    EXPECT_EQ(serverContainer.get<AccountRepository>()->accountId(), "account-1");
    // A second store opened on the same path reads what has reached the file, not what the
    // server's repository holds in memory.
    JsonFilePreferencesStore stored(dir.filePath("preferences.json"));
    EXPECT_TRUE(stored.getString(kAnalyticsAnonymousIdKey).has_value());
    // A missing key becomes an empty string and fails the check without throwing. Searching for
    // the id leaves the rest of the stored text open.
    EXPECT_TRUE(stored.getString(kAccountPreferenceKey).value_or(QString()).contains("account-1"));

    // Listens in the server's container, while the entry is added through the window's.
    std::vector<QString> logged;
    const kit::Subscription entries = serverContainer.get<WatchDebugLogEntriesUseCase>()->call().listen(
        [&](const DebugLogEntry& entry) { logged.push_back(entry.title); });
    await(windowContainer.get<AddDebugLogEntryUseCase>()->call(std::nullopt, "From a window", std::nullopt,
                                                               DebugLogEntryCategory::auxiliary("test")));
    pump();
    // Compares the whole vector, so an entry that arrived twice, or a further one from elsewhere,
    // would fail as well.
    EXPECT_EQ(logged, std::vector<QString>{"From a window"});

    // A window's profile change goes through the server's account sync engine, which stores
    // its send job beside the other.
    await(windowContainer.get<ChangeAccountProfileUseCase>()->call("Ada", "Lovelace"));
    // The await above covers the call itself; the window's list of pending jobs arrives separately
    // and needs this pump.
    pump();
    // Two jobs: "job-1" from before and the one for the profile change.
    ASSERT_EQ(seen.back().size(), 2u);
    // Searches without relying on the order of the jobs. The defaults given to value() let other
    // jobs pass through harmlessly: "job-1" has empty arguments, so its kind reads as "" and it
    // does not match.
    EXPECT_TRUE(std::any_of(seen.back().begin(), seen.back().end(), [](const PendingJob& job) {
        return job.arguments.value("kind", std::string()) == "AccountEvent" &&
               job.arguments.value("event", kit::Json::object()).value("firstName", std::string()) == "Ada";
    }));

    // A window's new team goes through the server's teams sync engine: applied to the server's
    // rows at once, with the signed-in account as its author.
    await(windowContainer.get<SyncEngine<TeamEvent>>()->sendEvent(TeamEvent(TeamEvent::Created{"Team", {}, "", ""}, "team-1")));
    // Lets remaining work finish before the row is read from the server's repository, not through
    // the window.
    pump();
    const auto team = await(serverContainer.get<TeamsRepository>()->getTeamById("team-1"));
    ASSERT_TRUE(team.has_value());
    // The event itself does not mention "account-1"; it is the id the window set earlier in this
    // test, so that step has to stay ahead of this one.
    EXPECT_EQ(team->authorId, "account-1");
    EXPECT_EQ(team->memberCount, 1);

    // A window's feed is the server's rows; marking an entry read there goes through the server's
    // feed engine, which applies it and keeps its send job.
    const UpdateType invited = UpdateType::fromJson(kit::Json{{"runtimeType", "UpdateInvitedToTeam"}, {"teamId", "team-1"}, {"actorId", "bob"}});
    // The entry is created by calling the server's event handler directly, as if setting up a row,
    // so that the window's only feed event in this test is the one that marks it read.
    await(serverContainer.get<UpdateEventHandler>()->call(
        UpdateEvent(UpdateEvent::Created{invited}, "entry-1", 1, zyn::UtcDateTime::now())));
    // Holds just the latest list, since each delivery overwrites it, unlike the job lists, which
    // are all kept.
    std::vector<UpdateModel> feed;
    const kit::Subscription shown =
        windowContainer.get<WatchUpdatesUseCase>()->call().listen([&](const std::vector<UpdateModel>& list) { feed = list; });
    pump();
    // Fatal, because the next line indexes the first entry. The unread state is checked first so
    // that the later read state is known to come from the window's call.
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_FALSE(feed[0].read);
    await(windowContainer.get<MarkUpdatesReadUseCase>()->call({"entry-1"}));
    pump();
    // The list may have been replaced since the last check, so its size is asserted again before
    // indexing.
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_TRUE(feed[0].read);
    // Looks at the event's runtimeType as well as the job's kind, so a job for some other feed
    // event, such as the creation above, would not satisfy it.
    EXPECT_TRUE(std::any_of(seen.back().begin(), seen.back().end(), [](const PendingJob& job) {
        return job.arguments.value("kind", std::string()) == "UpdateEvent" &&
               job.arguments.value("event", kit::Json::object()).value("runtimeType", std::string()) == "read";
    }));
    // A body a window starts is made by the server's own engine, which queues its first push.
    EXPECT_EQ(serverContainer.get<RealtimeDocumentSyncEngine>(), serverContainer.get<ZynRealtimeDocumentSyncEngine>());
    const auto notes = DocumentIdentifier::task("task-77");
    windowContainer.get<RealtimeDocumentSyncEngine>()->createInitialDocument(notes, {"test"});
    // createInitialDocument() is not awaited, so the server's work is pumped through before its
    // stored body is examined.
    pump();
    const auto bodies = serverContainer.get<DeltaDocumentPersistence>();
    // get() is used without awaiting and may be asked only once the body is loaded, so preload()
    // is awaited first.
    await(bodies->preload(notes));
    ASSERT_TRUE(bodies->get(notes));
    // A newly started body has version 0 on the server.
    EXPECT_EQ(bodies->get(notes)->version, 0);
    // Selects by name because the jobs table also holds the jobs stored by the earlier steps.
    // Exactly one row means that starting the body queued a single push.
    const auto pushes =
        serverContainer.get<ZynDatabase>()->sql().select("SELECT name FROM jobs WHERE name = 'PushDeltaDocumentChangeToServerJob'");
    EXPECT_EQ(pushes.size(), 1u);
    // A window's integrations list follows the server's table.
    std::vector<std::vector<IntegrationModel>> integrations;
    // Subscribes before the row is written, and the pump that follows settles the subscription, so
    // the upsert below has to reach the window as a change.
    const kit::Subscription catalogue = windowContainer.get<WatchIntegrationsUseCase>()->call().listen(
        [&](const std::vector<IntegrationModel>& models) { integrations.push_back(models); });
    pump();
    // Written on the server's side only; the window takes no part in the change it is expected to
    // show.
    await(serverContainer.get<IntegrationRepository>()->upsert(Integration{"linear", "Linear", "issues", "icon", "D", 1, "https://i/linear"}));
    pump();
    // Both guards are needed: the first for back(), the second for the element read after it.
    ASSERT_FALSE(integrations.empty());
    ASSERT_EQ(integrations.back().size(), 1u);
    EXPECT_EQ(integrations.back()[0].id, "linear");
}

// Changes two settings through the window's use cases, then reads them through the server's
// container and, for the dialogs, from the preferences file too. Each step is pumped so that its
// deliveries have arrived before the next one starts.
TEST_F(RoleRegistrationsTest, AWindowsSmallSettingsAreTheServersStoredOnes) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);

    // Records each delivery, so the test can tell how many times the window was notified and not
    // just the final value.
    std::vector<QSet<QString>> spaces;
    const kit::Subscription watching = windowContainer.get<WatchDisabledSpacesUseCase>()->call().listen(
        [&](const QSet<QString>& ids) { spaces.push_back(ids); });
    // Brings in the initial empty set, the first of the two deliveries expected below.
    pump();
    await(windowContainer.get<SetDisabledSpacesUseCase>()->call(QStringList{"team-1", "personal_space"}));
    pump();
    // The same two ids in the other order. As sets they are equal to the previous value, so the
    // watcher should hear nothing new.
    await(windowContainer.get<SetDisabledSpacesUseCase>()->call(QStringList{"personal_space", "team-1"}));
    pump();
    // Three steps, two deliveries: {} on subscribing, both ids after the first call, and none
    // after the reordered call.
    EXPECT_EQ(spaces, (std::vector<QSet<QString>>{{}, {"personal_space", "team-1"}}));
    // A QStringList compares in order, unlike the sets above, and the expected order here is also
    // that of the last call.
    EXPECT_EQ(await(serverContainer.get<SpacesRepository>()->getDisabledSpaces()), (QStringList{"personal_space", "team-1"}));

    await(windowContainer.get<AddDoNotShowAgainDialogUseCase>()->call(DoNotShowAgainDialogType::convertTaskConfirmation));
    pump();
    // The server's use case is asked first, then the window's, so the value is seen to be stored
    // on one side and readable from the other.
    EXPECT_EQ(await(serverContainer.get<GetDoNotShowAgainDialogsUseCase>()->call()), DialogSet{DoNotShowAgainDialogType::convertTaskConfirmation});
    EXPECT_EQ(await(windowContainer.get<GetDoNotShowAgainDialogsUseCase>()->call()), DialogSet{DoNotShowAgainDialogType::convertTaskConfirmation});
    // Reads the file through a separate store. The comparison is with the exact text, a JSON array
    // of names without spaces, so a change in how the set is written shows up here.
    JsonFilePreferencesStore stored(dir.filePath("preferences.json"));
    EXPECT_EQ(stored.getString("do_not_show_again_dialogs"), QStringLiteral(R"(["convertTaskConfirmation"])"));
}

// A window's task event reaches the server's task sync engine through the proxy on
// "TasksSyncEngine": the server applies it to its database at once and stores its send job,
// which a restarted queue revives as a task event job.
TEST_F(RoleRegistrationsTest, AWindowsTaskEventIsAppliedAndQueuedByTheServersEngine) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);
    // The interface should resolve to the real engine on the server, and to the same instance on
    // each request.
    const auto engine = serverContainer.get<SyncEngine<TaskEvent>>();
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<TaskEvent>>(engine), nullptr);
    EXPECT_EQ(engine, serverContainer.get<SyncEngine<TaskEvent>>());
    // Unlike the engine, the deleter is made anew for each request. Both results live until the
    // end of the statement, so their addresses can't coincide by reuse.
    EXPECT_NE(serverContainer.get<TaskDeleter>(), serverContainer.get<TaskDeleter>());
    // Matches the owner and author of the task set up below.
    serverContainer.get<AccountRepository>()->setAccountId("alice");

    Task task;
    task.id = "t";
    task.ownerId = "alice";
    task.authorId = "alice";
    task.title = "Open";
    // Puts the task in place through the repository, not as an event, so it adds nothing to the
    // jobs counted at the end.
    await(serverContainer.get<TasksRepository>()->upsertTask(task));
    // Awaiting the event is enough: the row is read straight afterwards with no pump, so the
    // server must have applied the event by the time the call completes.
    await(windowContainer.get<SyncEngine<TaskEvent>>()->sendEvent(TaskEvent::completed({.id = "t"})));
    const auto stored = await(serverContainer.get<TasksRepository>()->getTaskById("t"));
    ASSERT_TRUE(stored.has_value());
    // The task was stored without a completion time, so a value here comes from the window's
    // event.
    EXPECT_TRUE(stored->completedAt.has_value());
    const auto jobs = serverContainer.get<ZynDatabase>()->sql().select("SELECT name, arguments FROM jobs");
    // One row for one event. The assertion is fatal since the first row is read next.
    ASSERT_EQ(jobs.size(), 1u);
    // Feeds the reviver the stored name and the parsed arguments, as read from the table. A null
    // result would mean that the job can't be rebuilt from what was saved.
    const auto revived = serverContainer.get<DIContainerState>()->configuration.sendEventJobReviver->revive(
        jobs[0].text("name"), kit::parseJson(jobs[0].text("arguments").toStdString()));
    EXPECT_NE(revived, nullptr);
}

// A window's list event crosses "DocumentsSyncEngine": the server engine writes the list row at
// once and stores a "DocumentEvent" job that the reviver brings back.
TEST_F(RoleRegistrationsTest, AWindowsListEventIsAppliedAndQueuedByTheServersEngine) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);
    // Same check as for tasks: the server resolves the interface to the real engine, not to a
    // proxy.
    const auto engine = serverContainer.get<SyncEngine<DocumentEvent>>();
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<DocumentEvent>>(engine), nullptr);
    // The document deleter is shared between requests, whereas the task deleter is a new object
    // each time.
    EXPECT_EQ(serverContainer.get<DocumentDeleter>(), serverContainer.get<DocumentDeleter>());
    // Set before the event is sent, because the owner checked below is taken from it.
    serverContainer.get<AccountRepository>()->setAccountId("alice");

    // The event gives just an id and a title. The owner "alice" and the seen flag found on the row
    // are filled in on the server's side.
    await(windowContainer.get<SyncEngine<DocumentEvent>>()->sendEvent(DocumentEvent::created({.id = "l", .title = "Plans"})));
    const auto stored = await(serverContainer.get<DocumentsRepository>()->getDocumentById("l"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->title, QStringLiteral("Plans"));
    EXPECT_EQ(stored->ownerId, QStringLiteral("alice"));
    EXPECT_EQ(stored->isSeen, true);
    // The window reads the row back through its own repository proxy.
    const auto read = await(windowContainer.get<DocumentsRepository>()->getDocumentById("l"));
    // Compares whole rows, so a field lost on the way to the window would show. The stored row was
    // asserted present above, so two missing rows can't count as equal.
    EXPECT_EQ(read, stored);
    const auto jobs = serverContainer.get<ZynDatabase>()->sql().select("SELECT name, arguments FROM jobs");
    // The one event leaves one job, and reading through the proxy adds none.
    ASSERT_EQ(jobs.size(), 1u);
    const auto arguments = kit::parseJson(jobs[0].text("arguments").toStdString());
    // The kind written into the arguments says which type of event the job carries.
    EXPECT_EQ(arguments["kind"], "DocumentEvent");
    // Uses the same name and arguments that were stored, so the check covers the saved form of the
    // job.
    EXPECT_NE(serverContainer.get<DIContainerState>()->configuration.sendEventJobReviver->revive(jobs[0].text("name"), arguments), nullptr);
}

}  // namespace
}  // namespace quillane
