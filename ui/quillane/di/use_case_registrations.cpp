// The two runs of use-case rows. Every row is a factory: each request builds a new use case over
// what the container yields for its collaborators, requested in the order given.
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

void registerFirstUseCaseRows(DIContainer& container, const State& state) {
    // Sign-in, connection, settings and app services. The two navigation rows read the role
    // configuration's navigation service instead of the container.
    container.registerFactory<WatchDeepLinksUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<WatchDeepLinksUseCase>(state->configuration.navigationService);
    });
    container.registerFactory<GetInitialUriUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<GetInitialUriUseCase>(state->configuration.navigationService);
    });
    container.registerFactory<AddDebugLogEntryUseCase>(
        [](DIContainer& c) { return std::make_shared<AddDebugLogEntryUseCase>(c.get<DebugLogRepository>()); });
}

void registerSecondUseCaseRows(DIContainer& container, const State& state) {
    container.registerFactory<GetInitialPathUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<GetInitialPathUseCase>(state->configuration.navigationService);
    });
}

// No screen's view model exists yet; each screen adds its row here, in the screens' order.
void registerViewModelRows(DIContainer&, const State&) {}

}  // namespace quillane::registrations
