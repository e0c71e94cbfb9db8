// The teams' sync rows: the deleter (which first takes a deleted team out of the hidden spaces),
// the event handler, the channel service, the sync engine and the revival of stored team jobs.
#include "ui/quillane/business_logic/teams/team_sync_engine.h"
#include "ui/quillane/business_logic/teams/team_sync_parts.h"
#include "ui/quillane/business_logic/teams/teams_service.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/di/sync_engine_rows.h"

namespace quillane::registrations {

namespace {

std::shared_ptr<SyncEngine<TeamEvent>> buildTeamsSyncEngine(DIContainer& c, const State& state) {
    auto account = c.get<AccountRepository>();
    auto teams = c.get<TeamsRepository>();
    auto handler = c.get<TeamEventHandler>();
    auto deleter = c.get<TeamDeleter>();
    auto service = c.get<TeamsService>();
    return buildSyncEngine<TeamEvent>(
        c, state, SyncDomain::team, [updater = TeamEventDefaultUpdater(account)](const TeamEvent& e) { return updater.call(e); },
        [handler](const TeamEvent& e) { return handler->call(e); }, std::make_shared<TeamsEventReferencesProvider>(teams),
        std::move(deleter), std::move(service));
}

// A deleted team taken out of the hidden spaces by the container's use case, which lives as long
// as its call.
QCoro::Task<> updateDisabledSpacesWhenDeletingTeam(DIContainer* container, QString teamId) {
    const auto useCase = container->get<UpdateDisabledSpacesWhenDeletingTeamUseCase>();
    co_await useCase->call(std::move(teamId));
}

}  // namespace

// The deleter (which first takes the team out of the hidden spaces), the event handler, the
// channel service and the sync engine.
void registerTeamServiceRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<TeamDeleter>([state](DIContainer& c) {
        auto teams = c.get<TeamsRepository>();
        DIContainer* owner = &c;
        return std::make_shared<TeamDeleter>(state->checker(SyncDomain::team), std::move(teams),
                                             [owner](QString teamId) { return updateDisabledSpacesWhenDeletingTeam(owner, std::move(teamId)); });
    });
    container.registerLazySingleton<TeamEventHandler>([](DIContainer& c) {
        auto deleter = c.get<TeamDeleter>();
        auto teams = c.get<TeamsRepository>();
        return std::make_shared<TeamEventHandler>(std::move(deleter), std::move(teams));
    });
    container.registerLazySingleton<TeamsService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto deleter = c.get<TeamDeleter>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<TeamsService>(std::move(socket), std::move(deleter), std::move(account), std::move(errors),
                                              std::move(logger));
    });
    container.registerLazySingleton<SyncEngine<TeamEvent>>([state](DIContainer& c) {
        if (state->configuration.teamsSyncEngineBuilder) {
            if (auto engine = state->configuration.teamsSyncEngineBuilder()) return engine;
        }
        return buildTeamsSyncEngine(c, state);
    });
}


void registerTeamJobRevival(DIContainer& container, const State& state) {
    registerJobRevival<TeamEvent, TeamDeleter, TeamsService>(container, state);
}

}  // namespace quillane::registrations
