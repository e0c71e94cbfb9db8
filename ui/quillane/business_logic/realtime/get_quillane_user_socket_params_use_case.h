#pragma once

#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class AnalyticsRepository;
class AuthTokenSource;
class DeviceInfoService;
class ErrorReportingService;

// Gathers the realtime socket's connect parameters for one connection attempt: the ID token,
// the app's version (without build number), the anonymous id, the device information and the
// keys of the active feature flags, with platform "macOS". The providers are asked on every call.
// A failing step is reported (no fingerprint) and fails the call.
class GetQuillaneUserSocketParamsUseCase {
public:
    using AuthServiceProvider = std::function<std::shared_ptr<AuthTokenSource>()>;
    using ActiveFeatureFlagKeys = std::function<QCoro::Task<QStringList>()>;
    using ActiveFeatureFlagKeysProvider = std::function<ActiveFeatureFlagKeys()>;
    using VersionSource = std::function<QString()>;

    // `version` defaults to the package's version without its build number.
    GetQuillaneUserSocketParamsUseCase(std::shared_ptr<AnalyticsRepository> analytics, AuthServiceProvider authService,
                                       std::shared_ptr<DeviceInfoService> deviceInfo,
                                       std::shared_ptr<ErrorReportingService> errorReporting,
                                       ActiveFeatureFlagKeysProvider activeFeatureFlagKeys, VersionSource version = {});

    // `freshToken`: the token asked anew of the identity service (the backend refused the last).
    QCoro::Task<QuillaneUserSocketParams> call(bool freshToken = false);

private:
    QCoro::Task<QuillaneUserSocketParams> gather(bool freshToken);

    std::shared_ptr<AnalyticsRepository> analytics_;
    AuthServiceProvider authService_;
    std::shared_ptr<DeviceInfoService> deviceInfo_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    ActiveFeatureFlagKeysProvider activeFeatureFlagKeys_;
    VersionSource version_;
};

}  // namespace quillane
