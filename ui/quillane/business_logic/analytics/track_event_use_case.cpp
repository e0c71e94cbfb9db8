/*
 * Gathers the anonymous id, device, version and system name for one event and hands them to the
 * analytics service in a single call. The lookups finish before anything is sent, so one that
 * throws ends the call with nothing tracked.
 */
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"

#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/utils/package_info_extensions.h"

namespace quillane {

// An empty std::function counts as false, so a source left out is replaced here and call() can
// invoke both without a check.
TrackEventUseCase::TrackEventUseCase(std::shared_ptr<AnalyticsRepository> repository, std::shared_ptr<AnalyticsService> service,
                                     std::shared_ptr<DeviceInfoService> deviceInfo, VersionNameSource versionName,
                                     OperatingSystemNameProvider osName)
    : repository_(std::move(repository)),
      service_(std::move(service)),
      deviceInfo_(std::move(deviceInfo)),
      versionName_(versionName ? std::move(versionName) : VersionNameSource(&PackageInfoExtensions::versionName)),
      osName_(osName ? std::move(osName) : OperatingSystemNameProvider([] { return kOperatingSystemName; })) {}

QCoro::Task<> TrackEventUseCase::call(AnalyticsEvent event) {
    const QString anonymousId = co_await repository_->anonymousId();
    const DeviceInfo device = co_await deviceInfo_->deviceInfo();
    AnalyticsContext context;
    context.app = AnalyticsApp{.version = versionName_()};
    context.device = AnalyticsDevice{.model = device.model};
    context.os = AnalyticsOperatingSystem{osName_(), device.osVersion};
    // event is the coroutine's own value, still alive after the awaits above, so its parts can be
    // moved out.
    co_await service_->trackEvent(std::move(event.name), anonymousId, std::move(context), std::move(event.properties));
}

}  // namespace quillane
