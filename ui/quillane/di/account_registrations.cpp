// The account domain's rows: its users, its channel service, event handler, deleter and sync
// engine, the revival of its stored send jobs, and the collaborators (people and teams).
#include "ui/quillane/business_logic/account/account_event_handler.h"
#include "ui/quillane/business_logic/account/account_service.h"
#include "ui/quillane/business_logic/account/account_sync_parts.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <tuple>

namespace quillane::registrations {

namespace {

// Until the sign-in's use cases arrive in this engine: no e-mail address is known, and a
// deleted account cannot sign the user out yet, which fails (and so is reported) rather than
// pass in silence.
AccountEventHandler::GetAccountEmail noAccountEmail() {
    return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
}
AccountEventHandler::Logout logoutNotAvailable() {
    return []() -> QCoro::Task<> {
        throw kit::StateError(QStringLiteral("The account was deleted, and signing out is not available in this engine yet"));
        co_return;
    };
}

std::shared_ptr<SyncEngine<AccountEvent>> buildAccountSyncEngine(DIContainer& c, const State& state) {
    auto debugLog = c.get<AddDebugLogEntryUseCase>();
    auto database = c.get<ZynDatabase>();
    auto errors = c.get<ErrorReportingService>();
    auto repository = c.get<AccountRepository>();
    auto handler = c.get<AccountEventHandler>();
    auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(c.get<PersistentJobQueue>());
    auto deleter = c.get<AccountDeleter>();
    auto service = c.get<AccountService>();
    auto socket = std::dynamic_pointer_cast<SocketConnection>(c.get<QuillaneUserSocket>());
    if (!queue || !socket) throw DependencyException(QStringLiteral("The account's sync engine needs the server's job queue and socket"));

    SyncEngineParts<AccountEvent> parts;
    parts.debugLog = std::move(debugLog);
    parts.database = database.get();
    parts.errorReporting = std::move(errors);
    parts.checker = state->checker(SyncDomain::account);
    parts.defaultUpdater = [updater = AccountEventDefaultUpdater(repository)](const AccountEvent& e) { return updater.call(e); };
    parts.eventHandler = [handler](const AccountEvent& e) { return handler->call(e); };
    parts.referencesProvider = std::make_shared<AccountEventReferencesProvider>(repository);
    parts.jobQueue = queue.get();
    parts.name = AccountEvent::baseName();
    parts.deleter = std::move(deleter);
    parts.service = std::move(service);
    parts.socket = std::move(socket);
    // The engine refers to the database and the queue; it keeps their owners.
    auto engine = std::make_shared<ZynSyncEngine<AccountEvent>>(std::move(parts));
    return std::shared_ptr<SyncEngine<AccountEvent>>(std::make_shared<std::tuple<std::shared_ptr<ZynDatabase>,
                                                                                 std::shared_ptr<RecoveringPersistentJobQueue>,
                                                                                 std::shared_ptr<ZynSyncEngine<AccountEvent>>>>(
                                                         database, queue, engine),
                                                     engine.get());
}

}  // namespace

void registerAccountRepositoryRows(DIContainer& container, const State& state) {
    registerConfigurationSingleton(container, state, &DIConfiguration::usersRepository, "usersRepository");
    container.registerLazySingleton<CollaboratorTeamsRepository>(fromConfigurationBuilder(
        state, &DIConfiguration::collaboratorTeamsRepositoryBuilder, "collaboratorTeamsRepositoryBuilder"));
}

void registerAccountServiceRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<AccountEventHandler>([](DIContainer& c) {
        auto repository = c.get<AccountRepository>();
        auto users = c.get<UsersRepository>();
        auto images = c.get<zyn::ImageCacheService>();
        // A changed avatar is evicted from the engine's image cache, so the picture loads anew.
        return std::make_shared<AccountEventHandler>(std::move(repository), std::move(users), noAccountEmail(), logoutNotAvailable(),
                                                     [images](const QString& url) { images->evictFromCache(url); });
    });
    container.registerLazySingleton<SyncEngine<AccountEvent>>([state](DIContainer& c) {
        if (state->configuration.accountSyncEngineBuilder) {
            if (auto engine = state->configuration.accountSyncEngineBuilder()) return engine;
        }
        return buildAccountSyncEngine(c, state);
    });
    container.registerLazySingleton<AccountService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto repository = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<AccountService>(std::move(socket), std::move(repository), std::move(errors), std::move(logger));
    });
    container.registerLazySingleton<CollaboratorsService>([state](DIContainer& c) -> std::shared_ptr<CollaboratorsService> {
        if (state->configuration.collaboratorsServiceBuilder) {
            if (auto service = state->configuration.collaboratorsServiceBuilder()) return service;
        }
        auto socket = c.get<QuillaneUserSocket>();
        auto account = c.get<AccountRepository>();
        auto teams = c.get<CollaboratorTeamsRepository>();
        auto users = c.get<UsersRepository>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<ZynCollaboratorsService>(std::move(socket), std::move(account), std::move(teams), std::move(users),
                                                         std::move(errors));
    });
    container.registerFactory<AccountDeleter>([state](DIContainer& c) {
        auto repository = c.get<AccountRepository>();
        return std::make_shared<AccountDeleter>(state->checker(SyncDomain::account), std::move(repository));
    });

    // Stored account jobs revive through the container, so they find the service and deleter
    // whenever the queue starts.
    if (const auto& reviver = state->configuration.sendEventJobReviver) {
        DIContainer* registry = &container;
        reviver->registerKind(AccountEvent::baseName(), [registry](const kit::Json& event, QString ulid, std::optional<QString> jobId) {
            auto deleter = registry->get<AccountDeleter>();
            auto service = registry->get<AccountService>();
            auto errors = registry->get<ErrorReportingService>();
            auto debugLog = registry->get<AddDebugLogEntryUseCase>();
            auto job = std::make_shared<SendEventToServerJob<AccountEvent>>(
                AccountEvent::fromJson(event), std::move(jobId), std::move(ulid), std::move(deleter), std::move(service),
                SendEventJobDiagnostics{std::move(errors), std::move(debugLog)});
            // Events fetched again after a refusal are applied as the engine applies its own.
            job->setRefetchedHandler([registry](std::vector<AccountEvent> events) -> QCoro::Task<> {
                co_await registry->get<SyncEngine<AccountEvent>>()->handleSyncEvents(std::move(events));
            });
            return std::shared_ptr<Job>(std::move(job));
        });
    }
}

void registerAccountUseCaseRows(DIContainer& container) {
    registerUseCaseOver<GetAccountIdUseCase, AccountRepository>(container);
    registerUseCaseOver<GetAccountIdOrNullUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchAccountIdUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchAccountExistsUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchAccountSettingsUseCase, AccountRepository>(container);
    registerUseCaseOver<GetInitialSyncDoneUseCase, AccountRepository>(container);
    registerUseCaseOver<MarkInitialSyncAsDoneUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchInitialSyncDoneUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchBannerIsDismissedUseCase, AccountRepository>(container);
    registerUseCaseOver<DismissBannerUseCase, SyncEngine<AccountEvent>>(container);
    registerUseCaseOver<ChangeAccountProfileUseCase, SyncEngine<AccountEvent>>(container);
    container.registerFactory<ChangeAccountSettingsUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<AccountEvent>>();
        auto repository = c.get<AccountRepository>();
        return std::make_shared<ChangeAccountSettingsUseCase>(std::move(engine), std::move(repository));
    });
    registerUseCaseOver<DeleteAccountUseCase, SyncEngine<AccountEvent>>(container);
    registerUseCaseOver<WatchCollaboratorTeamsUseCase, CollaboratorTeamsRepository>(container);
    // Without push on this platform the device has no token, so nothing is registered.
    container.registerFactory<GetAccountDeviceUseCase>([](DIContainer&) {
        return std::make_shared<GetAccountDeviceUseCase>([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    });
    container.registerFactory<AddDeviceToAccountUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<AccountEvent>>();
        auto device = c.get<GetAccountDeviceUseCase>();
        return std::make_shared<AddDeviceToAccountUseCase>(std::move(engine), std::move(device));
    });
}

}  // namespace quillane::registrations
