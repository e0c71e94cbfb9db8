// The activity feed's rows: its repository among the repositories; its event handler, channel
// service and sync engine (with the revival of its stored send jobs) among the services; the
// reminder watcher and the feed's use cases in the first run of use cases.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/updates/update_sync_parts.h"
#include "ui/quillane/business_logic/updates/update_sync_engine.h"
#include "ui/quillane/business_logic/updates/updates_service.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/di/sync_engine_rows.h"

namespace quillane::registrations {

// The role configuration's builder supplies the repository, so the configuration decides which
// implementation the handler, the engine and the use cases below work on.
void registerUpdatesRepositoryRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<UpdatesRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::updatesRepositoryBuilder, "updatesRepositoryBuilder"));
}

// The lambdas ask the container only when they run, so these rows may refer to one another
// whatever the order they are registered in.
void registerUpdatesServiceRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<UpdateEventHandler>([](DIContainer& c) {
        // Fetched in statements of their own, here and in the rows below: C++ leaves the order in
        // which arguments are evaluated open, so calls to get() inside make_shared could run in
        // any order.
        auto updates = c.get<UpdatesRepository>();
        auto deleter = c.get<UpdateDeleter>();
        return std::make_shared<UpdateEventHandler>(std::move(updates), std::move(deleter));
    });
    container.registerLazySingleton<UpdatesService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto deleter = c.get<UpdateDeleter>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<UpdatesService>(std::move(socket), std::move(deleter), std::move(account), std::move(errors),
                                                std::move(logger));
    });
    // Captures state by value because the configuration is read when the engine is first
    // requested, after this function has returned.
    container.registerLazySingleton<SyncEngine<UpdateEvent>>([state](DIContainer& c) {
        // A configuration may bring its own engine. Both an unset builder and a builder that
        // returns null fall through to the engine assembled below.
        if (state->configuration.updatesSyncEngineBuilder) {
            if (auto engine = state->configuration.updatesSyncEngineBuilder()) return engine;
        }
        auto updates = c.get<UpdatesRepository>();
        auto handler = c.get<UpdateEventHandler>();
        auto deleter = c.get<UpdateDeleter>();
        auto service = c.get<UpdatesService>();
        // The lambda captures handler by value, and so keeps the event handler alive for as long
        // as the engine holds the function.
        return buildSyncEngine<UpdateEvent>(
            c, state, SyncDomain::update, [updater = UpdateEventDefaultUpdater()](const UpdateEvent& e) { return updater.call(e); },
            [handler](const UpdateEvent& e) { return handler->call(e); }, std::make_shared<UpdateEventReferencesProvider>(updates),
            std::move(deleter), std::move(service),
            [](SyncEngineParts<UpdateEvent>& parts) {
                // These two rules are not among buildSyncEngine's other arguments, so they are set
                // on the parts through this last function.
                parts.reappliedWhileWaiting = updateEventReappliedWhileWaiting;
                parts.reappliedWhileOnItsWay = updateEventReappliedWhileOnItsWay;
            });
    });
    // Names the same event, deleter and service types as the engine row above; change them
    // together.
    registerJobRevival<UpdateEvent, UpdateDeleter, UpdatesService>(container, state);
}

void registerUpdatesUseCaseRows(DIContainer& container) {
    // One per engine; the home page initialises and disposes it.
    container.registerLazySingleton<TaskReminderUpdateWatcher>(
        [](DIContainer& c) { return std::make_shared<TaskReminderUpdateWatcher>(c.get<TasksRepository>()); });
    // Each request builds a new use case, but the repository and the watcher are singletons, so
    // all of them share one watcher.
    container.registerFactory<WatchUpdatesUseCase>([](DIContainer& c) {
        auto updates = c.get<UpdatesRepository>();
        auto reminders = c.get<TaskReminderUpdateWatcher>();
        return std::make_shared<WatchUpdatesUseCase>(std::move(updates), std::move(reminders));
    });
    registerUseCaseOver<MarkUpdateReadUseCase, SyncEngine<UpdateEvent>>(container);
    registerUseCaseOver<MarkUpdateUnreadUseCase, SyncEngine<UpdateEvent>>(container);
    // Marking several builds on marking one: get() runs the factory row above, so each instance
    // receives a MarkUpdateReadUseCase of its own.
    container.registerFactory<MarkUpdatesReadUseCase>([](DIContainer& c) {
        auto updates = c.get<UpdatesRepository>();
        auto markRead = c.get<MarkUpdateReadUseCase>();
        return std::make_shared<MarkUpdatesReadUseCase>(std::move(updates), std::move(markRead));
    });
    // Goes straight to the repository, whereas marking read or unread and deleting go through the
    // sync engine.
    registerUseCaseOver<MarkUpdateQuickActionDoneUseCase, UpdatesRepository>(container);
    registerUseCaseOver<DeleteUpdatesUseCase, SyncEngine<UpdateEvent>>(container);
}

}  // namespace quillane::registrations
