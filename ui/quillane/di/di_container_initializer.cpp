#include "ui/quillane/di/di_container_initializer.h"

#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/endpoint_url_config.h"

namespace quillane {

namespace {

[[noreturn]] void fieldNotSet(const DIContainerState& state, const char* field) {
    throw DependencyException(QStringLiteral("%1 is not set in the %2 configuration")
                                  .arg(QString::fromLatin1(field), state.configuration.isServer ? QStringLiteral("server")
                                                                                                : QStringLiteral("client")));
}

// A row that yields the configuration's object.
template <class T>
DIContainer::Builder<T> fromConfiguration(const std::shared_ptr<const DIContainerState>& state,
                                          std::shared_ptr<T> DIConfiguration::* field, const char* name) {
    return [state, field, name](DIContainer&) {
        if (!(state->configuration.*field)) fieldNotSet(*state, name);
        return state->configuration.*field;
    };
}

// A row that calls the configuration's builder.
template <class T>
DIContainer::Builder<T> fromConfigurationBuilder(const std::shared_ptr<const DIContainerState>& state,
                                                 DIConfiguration::Builder<T> DIConfiguration::* field, const char* name) {
    return [state, field, name](DIContainer&) {
        if (!(state->configuration.*field)) fieldNotSet(*state, name);
        return (state->configuration.*field)();
    };
}

// Infrastructure, in registration order.
void registerInfrastructureRows(DIContainer& container, const std::shared_ptr<const DIContainerState>& state) {
    container.registerLazySingleton<EndpointUrlConfig>(
        [](DIContainer&) { return std::make_shared<EndpointUrlConfig>(EndpointUrlConfig::builtIn()); });
    container.registerLazySingleton<ZynDatabase>(fromConfigurationBuilder(state, &DIConfiguration::databaseBuilder, "databaseBuilder"));
}

// Repositories, one object per engine.
void registerRepositoryRows(DIContainer& container, const std::shared_ptr<const DIContainerState>& state) {
    container.registerLazySingleton<DebugLogRepository>(
        fromConfiguration(state, &DIConfiguration::debugLogRepository, "debugLogRepository"));
}

// Services.
void registerServiceRows(DIContainer& container, const std::shared_ptr<const DIContainerState>& state) {
    container.registerLazySingleton<ErrorReportingService>(
        fromConfigurationBuilder(state, &DIConfiguration::errorReportingServiceBuilder, "errorReportingServiceBuilder"));
    container.registerSingleton<RecoveringPersistentJobQueue>(state->configuration.jobQueue);
}

// Use cases, each a factory (a new object graph per request, owned by the requester).
void registerUseCaseRows(DIContainer& container) {
    container.registerFactory<AddDebugLogEntryUseCase>(
        [](DIContainer& c) { return std::make_shared<AddDebugLogEntryUseCase>(c.get<DebugLogRepository>()); });
}

}  // namespace

void initializeDIContainer(DIContainer& container, DIConfiguration configuration, bool pushMessagingSupported) {
    auto state = std::make_shared<DIContainerState>();
    state->configuration = std::move(configuration);
    state->pushMessagingSupported = pushMessagingSupported;
    for (auto& checker : state->checkers) checker = std::make_shared<EventConsistencyChecker>();
    container.registerSingleton<DIContainerState>(state);
    registerInfrastructureRows(container, state);
    registerRepositoryRows(container, state);
    registerServiceRows(container, state);
    registerUseCaseRows(container);
}

}  // namespace quillane
