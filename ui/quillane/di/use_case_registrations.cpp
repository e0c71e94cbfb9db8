// The two runs of use-case rows. Every row is a factory: each request builds a new use case over
// what the container yields for its collaborators, requested in the order given.
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

void registerFirstUseCaseRows(DIContainer& container, const State& state) {
    registerAccountUseCaseRows(container);
    // Sign-in, connection, settings and app services. The two navigation rows read the role
    // configuration's navigation service instead of the container.
    registerUseCaseOver<JobQueueHasPendingJobsUseCase, PersistentJobQueue>(container);
    // The version name and the operating system's name are the use case's own defaults.
    container.registerFactory<TrackEventUseCase>([](DIContainer& c) {
        auto repository = c.get<AnalyticsRepository>();
        auto service = c.get<AnalyticsService>();
        auto deviceInfo = c.get<DeviceInfoService>();
        return std::make_shared<TrackEventUseCase>(std::move(repository), std::move(service), std::move(deviceInfo));
    });
    container.registerFactory<WatchDeepLinksUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<WatchDeepLinksUseCase>(state->configuration.navigationService);
    });
    container.registerFactory<GetInitialUriUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<GetInitialUriUseCase>(state->configuration.navigationService);
    });
    registerUseCaseOver<WatchConnectionStateForUiUseCase, QuillaneUserSocket>(container);
    registerUseCaseOver<AddDebugLogEntryUseCase, DebugLogRepository>(container);
    registerUseCaseOver<WatchDebugLogEntriesUseCase, DebugLogRepository>(container);
    registerUseCaseOver<WatchPendingJobsUseCase, DebugLogRepository>(container);
}

void registerSecondUseCaseRows(DIContainer& container, const State& state) {
    registerUseCaseOver<FetchDebugLogDirectoryUseCase, DebugLogRepository>(container);
    container.registerFactory<GetInitialPathUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<GetInitialPathUseCase>(state->configuration.navigationService);
    });
}

// No screen's view model exists yet; each screen adds its row here, in the screens' order.
void registerViewModelRows(DIContainer&, const State&) {}

}  // namespace quillane::registrations
