// The integrations' rows: the stored catalogue, the realtime channel that keeps it fresh (joined
// with the connection's other channels), the catalogue's refresh and watch and the settings
// pages' use cases.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

// One refresh through the container's use case, resolved when it runs.
QCoro::Task<> updateIntegrationsOf(DIContainer* container) {
    auto useCase = container->get<UpdateIntegrationsUseCase>();
    co_await useCase->call();
}

}  // namespace

void registerIntegrationRows(DIContainer& container, const State& state) {
    registerConfigurationSingleton(container, state, &DIConfiguration::integrationRepository, "integrationRepository");
    // The server's channel refreshes through the container's use case at each join and Update; a
    // window's is the proxy on "IntegrationsService".
    container.registerLazySingleton<IntegrationsService>([state](DIContainer& c) -> std::shared_ptr<IntegrationsService> {
        if (state->configuration.integrationsServiceBuilder) {
            if (auto service = state->configuration.integrationsServiceBuilder()) return service;
        }
        auto socket = c.get<QuillaneUserSocket>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        DIContainer* container = &c;
        auto update = [container] { return updateIntegrationsOf(container); };
        return std::make_shared<ZynIntegrationsService>(std::move(socket), std::move(account), std::move(update), std::move(errors));
    });
    // The refresh writes the server's database in one transaction.
    container.registerFactory<UpdateIntegrationsUseCase>([](DIContainer& c) {
        auto repository = c.get<IntegrationRepository>();
        auto http = c.get<integrations::IntegrationsHttpService>();
        auto activeFlags = c.get<GetActiveFeatureFlagKeysUseCase>();
        auto database = c.get<ZynDatabase>();
        IntegrationsTransaction transaction = [database](std::function<QCoro::Task<>()> steps) {
            return database->sql().awaitingTransaction(std::move(steps));
        };
        return std::make_shared<UpdateIntegrationsUseCase>(std::move(repository), std::move(http), std::move(activeFlags),
                                                           std::move(transaction));
    });
    registerUseCaseOver<WatchIntegrationsUseCase, IntegrationRepository>(container);
    container.registerFactory<GetIntegrationDetailsUseCase>([](DIContainer& c) {
        auto http = c.get<integrations::IntegrationsHttpService>();
        auto activeFlags = c.get<GetActiveFeatureFlagKeysUseCase>();
        return std::make_shared<GetIntegrationDetailsUseCase>(std::move(http), std::move(activeFlags));
    });
    registerUseCaseOver<IntegrationActionUseCase, integrations::IntegrationsHttpService>(container);
    registerUseCaseOver<UpdateIntegrationSettingUseCase, integrations::IntegrationsHttpService>(container);
}

}  // namespace quillane::registrations
