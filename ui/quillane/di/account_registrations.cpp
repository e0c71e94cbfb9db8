// The account domain's rows: its users, its channel service, event handler, deleter and sync
// engine, the revival of its stored send jobs, and the collaborators (people and teams); the
// teams' and the attachments' sync rows, which it registers among its own, are in
// team_sync_registrations.cpp and attachment_sync_registrations.cpp.
#include "ui/quillane/business_logic/account/account_event_handler.h"
#include "ui/quillane/business_logic/account/account_service.h"
#include "ui/quillane/business_logic/account/account_sync_engine.h"
#include "ui/quillane/business_logic/account/account_sync_parts.h"
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/watch_account_user_use_case.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/di/sync_engine_rows.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <tuple>

namespace quillane::registrations {

namespace {

// The signed-in user's address for the account's own user row, from the sign-in.
AccountEventHandler::GetAccountEmail accountEmailThrough(DIContainer& c) {
    // The use case is fetched once, when the handler is built, and the closure keeps it; the
    // address itself is asked for anew at each call. The container reference is not captured, so
    // the closure does not depend on its lifetime.
    return [email = c.get<GetAccountEmailUseCase>()] { return email->call(); };
}
// Signs out through the server's sign-out use case; an engine without one (a window's) fails
// loudly rather than keep a deleted account signed in.
AccountEventHandler::Logout logoutThrough(const State& state) {
    // Captures the state and not the use case, so the configuration is read when the account is
    // actually deleted and a use case set after the handler was built is still found.
    return [state]() -> QCoro::Task<> {
        // A local copy lives in the coroutine's frame, whereas captures live in the closure. It
        // keeps the use case alive across the await even if the configuration changes or the
        // closure is destroyed meanwhile.
        const std::shared_ptr<LogoutUseCase> logout = state->configuration.logoutUseCase;
        // Thrown inside a coroutine, the error reaches whoever awaits the task, not the code that
        // created the function.
        if (!logout) throw kit::StateError(QStringLiteral("The account was deleted, and signing out is not available in this engine"));
        co_await logout->call();
    };
}

// Joins the account's parts into one engine: the updater and the references provider work on the
// same repository instance, and the handler, deleter and service come from the container. The
// closures hold shared pointers, so these parts live as long as the engine's functions do.
std::shared_ptr<SyncEngine<AccountEvent>> buildAccountSyncEngine(DIContainer& c, const State& state) {
    auto repository = c.get<AccountRepository>();
    auto handler = c.get<AccountEventHandler>();
    auto deleter = c.get<AccountDeleter>();
    auto service = c.get<AccountService>();
    return buildSyncEngine<AccountEvent>(
        c, state, SyncDomain::account, [updater = AccountEventDefaultUpdater(repository)](const AccountEvent& e) { return updater.call(e); },
        [handler](const AccountEvent& e) { return handler->call(e); }, std::make_shared<AccountEventReferencesProvider>(repository),
        std::move(deleter), std::move(service),
        [stored = std::dynamic_pointer_cast<ZynAccountRepository>(repository)](SyncEngineParts<AccountEvent>& parts) {
            // The callback adjusts the parts for accounts only. The stored pointer comes from a
            // dynamic cast and is null when the repository is of another type than
            // ZynAccountRepository; unwrittenElsewhere is then left as it came.
            parts.reappliedWhileWaiting = accountEventReappliedWhileWaiting;
            // Settings the preferences file refused are held until it takes them.
            if (stored) parts.unwrittenElsewhere = [stored] { return stored->unwritten(); };
        });
}

}  // namespace

// These rows take their repositories from the configuration, so an engine chooses its
// implementations there and not here. The service and use case rows below also need an
// AccountRepository in the container by the time they are resolved.
void registerAccountRepositoryRows(DIContainer& container, const State& state) {
    registerConfigurationSingleton(container, state, &DIConfiguration::usersRepository, "usersRepository");
    container.registerLazySingleton<CollaboratorTeamsRepository>(fromConfigurationBuilder(
        state, &DIConfiguration::collaboratorTeamsRepositoryBuilder, "collaboratorTeamsRepositoryBuilder"));
    container.registerLazySingleton<TeamsRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::teamsRepositoryBuilder, "teamsRepositoryBuilder"));
    container.registerLazySingleton<AttachmentsRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::attachmentsRepositoryBuilder, "attachmentsRepositoryBuilder"));
    // The updates rows are split over the same three stages as the account's, with repositories
    // here and services and use cases at the end of the two functions below, so calling only some
    // of the three leaves the updates domain incomplete.
    registerUpdatesRepositoryRows(container, state);
}

// The builders fetch what they need only when they run, so the order of the rows does not matter:
// the engine's builder asks for AccountService and AccountDeleter, both registered after it. The
// engine depends on the handler, service and deleter, and none of their builders asks for the
// engine; making one do so would close a circle.
void registerAccountServiceRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<AccountEventHandler>([state](DIContainer& c) {
        auto repository = c.get<AccountRepository>();
        auto users = c.get<UsersRepository>();
        auto images = c.get<zyn::ImageCacheService>();
        // A changed avatar is evicted from the engine's image cache, so the picture loads anew.
        return std::make_shared<AccountEventHandler>(std::move(repository), std::move(users), accountEmailThrough(c), logoutThrough(state),
                                                     [images](const QString& url) { images->evictFromCache(url); });
    });
    // The lambda has no written return type, so both returns must have exactly the same one. The
    // configured builder therefore has to give a shared pointer to SyncEngine<AccountEvent>, not
    // to a derived class.
    container.registerLazySingleton<SyncEngine<AccountEvent>>([state](DIContainer& c) {
        // A configured builder may be unset, or be set and return null; either way the standard
        // engine is built.
        if (state->configuration.accountSyncEngineBuilder) {
            if (auto engine = state->configuration.accountSyncEngineBuilder()) return engine;
        }
        return buildAccountSyncEngine(c, state);
    });
    container.registerLazySingleton<AccountService>([](DIContainer& c) {
        // Fetched into locals because C++ does not fix the order in which arguments are evaluated;
        // separate statements make the container resolve them in a known order.
        auto socket = c.get<QuillaneUserSocket>();
        auto repository = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<AccountService>(std::move(socket), std::move(repository), std::move(errors), std::move(logger));
    });
    // The return type is written out because the two branches differ: the configured builder's
    // service is returned as it is, while the fallback is a shared pointer to the derived
    // ZynCollaboratorsService, which could not be deduced together with the base type.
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
    registerTeamServiceRows(container, state);
    registerAttachmentServiceRows(container, state);
    // Registered as a factory, unlike the singletons above, so the deleter the engine holds is not
    // shared with others who ask for one. The checker is taken from the state when a deleter is
    // built, not at registration.
    container.registerFactory<AccountDeleter>([state](DIContainer& c) {
        auto repository = c.get<AccountRepository>();
        return std::make_shared<AccountDeleter>(state->checker(SyncDomain::account), std::move(repository));
    });

    // Stored account and team jobs revive through the container, so they find the service and
    // deleter whenever the queue starts.
    registerJobRevival<AccountEvent, AccountDeleter, AccountService>(container, state);
    registerTeamJobRevival(container, state);
    registerAttachmentJobRevival(container, state);
    registerUpdatesServiceRows(container, state);
}

// Takes no state, since these rows rest on the container alone. Which collaborator a use case gets
// decides its path: dismissing a banner, changing the profile and deleting the account go through
// the sync engine, while the watching ones, and marking the initial sync as done, work on a
// repository directly.
void registerAccountUseCaseRows(DIContainer& container) {
    registerUseCaseOver<GetAccountIdUseCase, AccountRepository>(container);
    registerUseCaseOver<GetAccountIdOrNullUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchAccountIdUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchAccountExistsUseCase, AccountRepository>(container);
    // Written out because registerUseCaseOver is given a single collaborator type, and this use
    // case needs two; the same holds for the settings and device rows below.
    container.registerFactory<WatchAccountUserUseCase>([](DIContainer& c) {
        auto users = c.get<UsersRepository>();
        auto repository = c.get<AccountRepository>();
        return std::make_shared<WatchAccountUserUseCase>(std::move(users), std::move(repository));
    });
    registerUseCaseOver<WatchAccountSettingsUseCase, AccountRepository>(container);
    registerUseCaseOver<GetInitialSyncDoneUseCase, AccountRepository>(container);
    registerUseCaseOver<MarkInitialSyncAsDoneUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchInitialSyncDoneUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchBannerIsDismissedUseCase, AccountRepository>(container);
    registerUseCaseOver<DismissBannerUseCase, SyncEngine<AccountEvent>>(container);
    registerUseCaseOver<ChangeAccountProfileUseCase, SyncEngine<AccountEvent>>(container);
    // Needs the engine as well as the repository, so resolving it also builds the account's sync
    // engine if nothing has done so yet.
    container.registerFactory<ChangeAccountSettingsUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<AccountEvent>>();
        auto repository = c.get<AccountRepository>();
        return std::make_shared<ChangeAccountSettingsUseCase>(std::move(engine), std::move(repository));
    });
    registerUseCaseOver<DeleteAccountUseCase, SyncEngine<AccountEvent>>(container);
    registerUseCaseOver<WatchCollaboratorTeamsUseCase, CollaboratorTeamsRepository>(container);
    // Without push on this platform the device has no token, so nothing is registered.
    container.registerFactory<GetAccountDeviceUseCase>([](DIContainer&) {
        // The coroutine captures nothing, so it depends on no object that might be gone by the
        // time it runs.
        return std::make_shared<GetAccountDeviceUseCase>([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    });
    container.registerFactory<AddDeviceToAccountUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<AccountEvent>>();
        // The device use case is injected here too, so the absent token above is also what adding
        // a device sees.
        auto device = c.get<GetAccountDeviceUseCase>();
        return std::make_shared<AddDeviceToAccountUseCase>(std::move(engine), std::move(device));
    });
    registerUpdatesUseCaseRows(container);
}

}  // namespace quillane::registrations
