#pragma once

#include "ui/quillane/business_logic/analytics/analytics_event.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class AnalyticsRepository;
class AnalyticsService;
class DeviceInfoService;

// Tracks one event with the installation's anonymous id and the app, device and operating-system
// context. Fails only when the id, the device information or the version cannot be had; callers
// start it without waiting.
class TrackEventUseCase {
public:
    using VersionNameSource = std::function<QString()>;
    using OperatingSystemNameProvider = std::function<QString()>;

    // The operating system is named "macOS" on the wire, the value the backend knows.
    static inline const QString kOperatingSystemName = QStringLiteral("macOS");

    // `versionName` defaults to the package's "<version>+<build number>"; `osName` to
    // kOperatingSystemName.
    TrackEventUseCase(std::shared_ptr<AnalyticsRepository> repository, std::shared_ptr<AnalyticsService> service,
                      std::shared_ptr<DeviceInfoService> deviceInfo, VersionNameSource versionName = {},
                      OperatingSystemNameProvider osName = {});

    QCoro::Task<> call(AnalyticsEvent event);

private:
    std::shared_ptr<AnalyticsRepository> repository_;
    std::shared_ptr<AnalyticsService> service_;
    std::shared_ptr<DeviceInfoService> deviceInfo_;
    VersionNameSource versionName_;
    OperatingSystemNameProvider osName_;
};

}  // namespace quillane
