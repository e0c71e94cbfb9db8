/*
 * Collects the socket's connect parameters one awaited step after another, so the first failing
 * step ends the collection. The public call wraps that private coroutine, reports an exception and
 * raises it again.
 */
#include "ui/quillane/business_logic/realtime/get_quillane_user_socket_params_use_case.h"

#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/utils/package_info_extensions.h"

namespace quillane {

// An empty `version` is replaced by a source that keeps the text before the first plus sign:
// "1.4.2+87" gives "1.4.2", and a name without a plus stays whole.
GetQuillaneUserSocketParamsUseCase::GetQuillaneUserSocketParamsUseCase(
    std::shared_ptr<AnalyticsRepository> analytics, AuthServiceProvider authService, std::shared_ptr<DeviceInfoService> deviceInfo,
    std::shared_ptr<ErrorReportingService> errorReporting, ActiveFeatureFlagKeysProvider activeFeatureFlagKeys, VersionSource version)
    : analytics_(std::move(analytics)),
      authService_(std::move(authService)),
      deviceInfo_(std::move(deviceInfo)),
      errorReporting_(std::move(errorReporting)),
      activeFeatureFlagKeys_(std::move(activeFeatureFlagKeys)),
      version_(version ? std::move(version)
                       : VersionSource([] { return PackageInfoExtensions::versionName().section(QLatin1Char('+'), 0, 0); })) {}

QCoro::Task<QuillaneUserSocketParams> GetQuillaneUserSocketParamsUseCase::gather(bool freshToken) {
    QuillaneUserSocketParams params;
    const auto auth = authService_();
    if (freshToken) {
        params.token = co_await auth->getFreshToken();
    } else {
        params.token = co_await auth->getToken();
    }
    params.appVersion = version_();
    params.anonymousId = co_await analytics_->anonymousId();
    const DeviceInfo device = co_await deviceInfo_->deviceInfo();
    params.deviceModel = device.model;
    params.osVersion = device.osVersion;
    // Two calls: the provider returns the current key function, and that function returns the task
    // awaited here.
    params.activeFeatureFlags = co_await activeFeatureFlagKeys_()();
    params.platform = QStringLiteral("macOS");
    co_return params;
}

QCoro::Task<QuillaneUserSocketParams> GetQuillaneUserSocketParamsUseCase::call(bool freshToken) {
    // co_await is not allowed in a catch handler, so the exception is kept here and reported after
    // it. The caller sees the failure only once the report has finished; if the report itself
    // throws, that exception reaches the caller instead.
    std::exception_ptr failure;
    try {
        co_return co_await gather(freshToken);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await errorReporting_->logException(failure, QString());
    std::rethrow_exception(failure);
}

}  // namespace quillane
