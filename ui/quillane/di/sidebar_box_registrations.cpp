// The sidebar's and the boxes' rows: their repositories (the configuration's), handlers,
// deleters, channel services and sync engines, the revival of their stored send jobs, and their
// use cases, with the task use cases that keep the inbox in step. A client engine's
// repositories and engines are the configuration's proxies; the other rows need the server's
// socket and database and are never asked for there.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/boxes/box_event_handler.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_sync_engine.h"
#include "ui/quillane/business_logic/boxes/boxes_service.h"
#include "ui/quillane/business_logic/boxes/task_inbox_use_cases.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event_handler.h"
#include "ui/quillane/business_logic/sidebar/sidebar_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/sidebar/sidebar_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/di/sync_engine_rows.h"

namespace quillane::registrations {

namespace {

template <class UseCase>
void registerSidebarUseCase(DIContainer& container) {
    container.registerFactory<UseCase>([](DIContainer& c) {
        auto repository = c.get<SidebarRepository>();
        auto engine = c.get<SyncEngine<SidebarEvent>>();
        return std::make_shared<UseCase>(std::move(repository), std::move(engine));
    });
}

template <class UseCase>
void registerBoxUseCaseWithReporting(DIContainer& container) {
    container.registerFactory<UseCase>([](DIContainer& c) {
        auto boxes = c.get<BoxesRepository>();
        auto engine = c.get<SyncEngine<BoxEvent>>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<UseCase>(std::move(boxes), std::move(engine), std::move(errors));
    });
}

std::shared_ptr<SyncEngine<SidebarEvent>> buildSidebarSyncEngine(DIContainer& c, const State& state) {
    auto account = c.get<AccountRepository>();
    auto repository = c.get<SidebarRepository>();
    auto handler = c.get<SidebarEventHandler>();
    auto deleter = c.get<SidebarDeleter>();
    auto service = c.get<SidebarService>();
    const auto preferences = state->configuration.sidebarPreferences;
    if (!preferences) fieldNotSet(*state, "sidebarPreferences");
    return buildSyncEngine<SidebarEvent>(
        c, state, SyncDomain::sidebar, [updater = SidebarEventDefaultUpdater(account)](const SidebarEvent& e) { return updater.call(e); },
        [handler](const SidebarEvent& e) { return handler->call(e); }, std::make_shared<SidebarEventReferencesProvider>(repository, account),
        std::move(deleter), std::move(service), [preferences](SyncEngineParts<SidebarEvent>& parts) {
            // Each list the engine applies is one write of the record.
            parts.listScope = [store = preferences->streamingPreferences()] { return store->deferFlush(); };
        });
}

std::shared_ptr<SyncEngine<BoxEvent>> buildBoxesSyncEngine(DIContainer& c, const State& state) {
    auto account = c.get<AccountRepository>();
    auto boxes = c.get<BoxesRepository>();
    auto handler = c.get<BoxEventHandler>();
    auto deleter = c.get<BoxDeleter>();
    auto service = c.get<BoxesService>();
    auto database = c.get<ZynDatabase>();
    return buildSyncEngine<BoxEvent>(
        c, state, SyncDomain::box, [updater = BoxEventDefaultUpdater(account)](const BoxEvent& e) { return updater.call(e); },
        [handler](const BoxEvent& e) { return handler->call(e); }, std::make_shared<BoxEventReferencesProvider>(boxes), std::move(deleter),
        std::move(service), [database, &c](SyncEngineParts<BoxEvent>& parts) {
            // While every stored box is at 0, a list is applied in memory and written once.
            parts.batchedHandlerFactory = batchedBoxEventHandlerFactory(database.get(), waitingLocalEventsOf<BoxEvent>(c));
        });
}

void registerSidebarRows(DIContainer& container, const State& state) {
    registerConfigurationSingleton(container, state, &DIConfiguration::sidebarRepository, "sidebarRepository");
    container.registerLazySingleton<SidebarEventHandler>([](DIContainer& c) {
        auto repository = c.get<SidebarRepository>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<SidebarEventHandler>(std::move(repository), std::move(errors), waitingLocalEventsOf<SidebarEvent>(c));
    });
    container.registerLazySingleton<SidebarDeleter>([state](DIContainer& c) {
        auto repository = c.get<SidebarRepository>();
        return std::make_shared<SidebarDeleter>(std::move(repository), state->checker(SyncDomain::sidebar));
    });
    container.registerLazySingleton<SidebarService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<SidebarService>(std::move(socket), std::move(account), std::move(errors), std::move(logger));
    });
    container.registerLazySingleton<SyncEngine<SidebarEvent>>([state](DIContainer& c) {
        if (state->configuration.sidebarSyncEngineBuilder) {
            if (auto engine = state->configuration.sidebarSyncEngineBuilder()) return engine;
        }
        return buildSidebarSyncEngine(c, state);
    });
    registerJobRevival<SidebarEvent, SidebarDeleter, SidebarService>(container, state);

    registerSidebarUseCase<WatchSidebarGroupsUseCase>(container);
    registerSidebarUseCase<WatchStarredDocumentIdsUseCase>(container);
    registerSidebarUseCase<WatchCollapsedSidebarItemsUseCase>(container);
    registerSidebarUseCase<WatchForceHideSidebarUseCase>(container);
    registerSidebarUseCase<WatchAutoHideSidebarEnabledUseCase>(container);
    registerSidebarUseCase<ToggleSidebarItemCollapsedUseCase>(container);
    registerSidebarUseCase<ToggleSidebarVisibilityUseCase>(container);
    registerSidebarUseCase<UpdateForceHideSidebarUseCase>(container);
    registerSidebarUseCase<CreateSidebarGroupUseCase>(container);
    registerSidebarUseCase<RenameSidebarGroupUseCase>(container);
    registerSidebarUseCase<MoveSidebarGroupUseCase>(container);
    registerSidebarUseCase<ToggleExpandedSidebarGroupUseCase>(container);
    registerSidebarUseCase<AddDocumentToLastViewedGroupUseCase>(container);
    registerSidebarUseCase<StarDocumentUseCase>(container);
    registerSidebarUseCase<UnstarDocumentUseCase>(container);
    registerSidebarUseCase<MoveOrCopySidebarItemUseCase>(container);
    registerSidebarUseCase<MoveSidebarPageUseCase>(container);
    registerSidebarUseCase<DeleteSidebarGroupUseCase>(container);
    registerSidebarUseCase<MaybeMigrateItemsFromMoreToTopItemsUseCase>(container);
    container.registerLazySingleton<SidebarItemHighlightService>([](DIContainer&) { return std::make_shared<SidebarItemHighlightService>(); });
}

void registerBoxRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<BoxesRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::boxesRepositoryBuilder, "boxesRepositoryBuilder"));
    container.registerLazySingleton<BoxEventHandler>([](DIContainer& c) {
        auto boxes = c.get<BoxesRepository>();
        return std::make_shared<BoxEventHandler>(std::move(boxes), waitingLocalEventsOf<BoxEvent>(c));
    });
    container.registerLazySingleton<BoxDeleter>([state](DIContainer& c) {
        auto boxes = c.get<BoxesRepository>();
        return std::make_shared<BoxDeleter>(state->checker(SyncDomain::box), std::move(boxes));
    });
    container.registerLazySingleton<BoxesService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<BoxesService>(std::move(socket), std::move(account), std::move(errors), std::move(logger));
    });
    container.registerLazySingleton<SyncEngine<BoxEvent>>([state](DIContainer& c) {
        if (state->configuration.boxesSyncEngineBuilder) {
            if (auto engine = state->configuration.boxesSyncEngineBuilder()) return engine;
        }
        return buildBoxesSyncEngine(c, state);
    });
    registerJobRevival<BoxEvent, BoxDeleter, BoxesService>(container, state);

    registerBoxUseCaseWithReporting<AddTaskToBoxUseCase>(container);
    registerBoxUseCaseWithReporting<RearrangeTaskInBoxUseCase>(container);
    container.registerFactory<MaybeAddTaskToBoxUseCase>([](DIContainer& c) {
        auto boxes = c.get<BoxesRepository>();
        auto engine = c.get<SyncEngine<BoxEvent>>();
        return std::make_shared<MaybeAddTaskToBoxUseCase>(std::move(boxes), std::move(engine));
    });
    registerUseCaseOver<RemoveTaskFromBoxUseCase, SyncEngine<BoxEvent>>(container);
    container.registerFactory<WatchTasksInBoxUseCase>([](DIContainer& c) {
        auto boxes = c.get<BoxesRepository>();
        auto models = c.get<WatchTaskItemModelsByIdsUseCase>();
        return std::make_shared<WatchTasksInBoxUseCase>(std::move(boxes), std::move(models));
    });

    // The task use cases that keep the inbox in step with creation and assignment.
    container.registerFactory<UpdateInboxPostTaskCreationUseCase>([](DIContainer& c) {
        auto account = c.get<AccountRepository>();
        auto add = c.get<AddTaskToBoxUseCase>();
        return std::make_shared<UpdateInboxPostTaskCreationUseCase>(std::move(account), std::move(add));
    });
    container.registerFactory<CreateTaskAndUpdateInboxUseCase>([](DIContainer& c) {
        auto create = c.get<CreateTaskUseCase>();
        auto updateInbox = c.get<UpdateInboxPostTaskCreationUseCase>();
        return std::make_shared<CreateTaskAndUpdateInboxUseCase>(std::move(create), std::move(updateInbox));
    });
    container.registerFactory<ChangeTaskAssigneeUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<TaskEvent>>();
        auto users = c.get<UsersRepository>();
        auto account = c.get<AccountRepository>();
        auto boxes = c.get<BoxesRepository>();
        auto remove = c.get<RemoveTaskFromBoxUseCase>();
        return std::make_shared<ChangeTaskAssigneeUseCase>(std::move(engine), std::move(users), std::move(account), std::move(boxes),
                                                           std::move(remove));
    });
}

}  // namespace

void registerSidebarAndBoxRows(DIContainer& container, const State& state) {
    registerSidebarRows(container, state);
    registerBoxRows(container, state);
}

}  // namespace quillane::registrations
