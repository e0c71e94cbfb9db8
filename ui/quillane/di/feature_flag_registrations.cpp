// The feature flags' rows: the refresh (server engine), the reading, watching and overriding
// use cases, and the engine's cache, initialised as it is built.
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/feature_flags/remote_config_service.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

void registerFeatureFlagRows(DIContainer& container) {
    // The table is rewritten in one transaction of the server's database; the remote fetch
    // before it runs outside the write lock.
    container.registerFactory<UpdateFeatureFlagsUseCase>([](DIContainer& c) {
        auto repository = c.get<FeatureFlagsRepository>();
        auto remoteConfig = c.get<RemoteConfigService>();
        auto database = c.get<ZynDatabase>();
        FeatureFlagsTransaction transaction = [database](std::function<QCoro::Task<>()> steps) {
            return database->sql().awaitingTransaction(std::move(steps));
        };
        return std::make_shared<UpdateFeatureFlagsUseCase>(std::move(repository), std::move(remoteConfig), std::move(transaction),
                                                           feature_flags::allDefinitions());
    });
    registerUseCaseOver<GetFeatureFlagValueUseCase, FeatureFlagsRepository>(container);
    container.registerFactory<GetActiveFeatureFlagKeysUseCase>([](DIContainer& c) {
        return std::make_shared<GetActiveFeatureFlagKeysUseCase>(c.get<GetFeatureFlagValueUseCase>(), feature_flags::allDefinitions());
    });
    registerUseCaseOver<WatchFeatureFlagValueUseCase, FeatureFlagsRepository>(container);
    registerUseCaseOver<WatchFeatureFlagsUseCase, FeatureFlagsRepository>(container);
    registerUseCaseOver<OverrideFeatureFlagsNotSetByUserUseCase, FeatureFlagsRepository>(container);
    container.registerLazySingleton<FeatureFlagsCache>([](DIContainer& c) {
        auto cache = std::make_shared<FeatureFlagsCache>(c.get<FeatureFlagsRepository>());
        cache->initialize();
        return cache;
    });
}

}  // namespace quillane::registrations
