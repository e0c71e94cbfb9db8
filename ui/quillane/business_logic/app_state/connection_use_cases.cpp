/*
 * Connects and disconnects the socket, joins and leaves the monitor channel, and turns the
 * monitor's values into maintenance and upgrade answers. The one-off and the watched upgrade
 * answers both pass through readUpgradeNeeded, which wraps CheckUpgradeNeededUseCase::check and
 * turns an unreadable version into no answer.
 */
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/utils/semantic_version.h"

namespace quillane {

ConnectToServerUseCase::ConnectToServerUseCase(std::shared_ptr<QuillaneUserSocket> socket,
                                               std::shared_ptr<ErrorReportingService> errorReporting, UpdateFeatureFlags updateFeatureFlags)
    : socket_(std::move(socket)), errorReporting_(std::move(errorReporting)), updateFeatureFlags_(std::move(updateFeatureFlags)) {}

QCoro::Task<> ConnectToServerUseCase::call() {
    if (updateFeatureFlags_) {
        std::exception_ptr failure;
        try {
            co_await updateFeatureFlags_();
        } catch (...) {
            failure = std::current_exception();
        }
        // Awaited here because a catch handler cannot contain co_await. `errorReporting_` is used
        // unchecked, so it must be set whenever a flag update is.
        if (failure) co_await errorReporting_->logException(failure, QString());
    }
    co_await socket_->connect();
}

QCoro::Task<> DisconnectFromServerUseCase::call() { co_await socket_->disconnect(); }
QCoro::Task<> JoinMonitorChannelUseCase::call() { co_await monitor_->join(); }
QCoro::Task<> LeaveMonitorChannelUseCase::call() { co_await monitor_->leave(); }
QCoro::Task<std::optional<bool>> GetMaintenanceModeUseCase::call() { co_return co_await monitor_->getMaintenanceMode(); }
kit::Stream<std::optional<bool>> WatchMaintenanceModeUseCase::call() { return kit::distinct(monitor_->watchMaintenanceMode()); }

std::optional<bool> CheckUpgradeNeededUseCase::check(const std::optional<QString>& requiredVersion) const {
    // Tested before the development build, so even such a build answers nothing, not false, when
    // no version is announced.
    if (!requiredVersion || requiredVersion->isEmpty()) return std::nullopt;
    // Returns before any parsing, so a development build such as "0.0.0+1" never fails on a
    // malformed required version.
    if (appVersionName_.startsWith(QLatin1String("0.0.0"))) return false;
    // The required version is read first: a failure names it, else this app's own.
    const SemanticVersion required = SemanticVersion::parse(*requiredVersion);
    // Strictly above: required 2.1.0 against 2.0.3 gives true, while an equal version gives false.
    return required > SemanticVersion::parse(appVersionName_);
}

QCoro::Task<std::optional<bool>> CheckUpgradeNeededUseCase::call(std::optional<QString> requiredVersion) const {
    co_return check(requiredVersion);
}

std::optional<bool> readUpgradeNeeded(const std::optional<QString>& requiredVersion, const QString& appVersionName,
                                      const std::shared_ptr<ErrorReportingService>& errorReporting) {
    try {
        // Either version can fail to parse, so an unreadable version of this app is also reported
        // and read as absent. Exceptions other than FormatException pass through to the caller.
        return CheckUpgradeNeededUseCase(appVersionName).check(requiredVersion);
    } catch (const kit::FormatException&) {
        if (errorReporting) errorReporting->report(std::current_exception(), {QStringLiteral("monitor"), QStringLiteral("required version")});
    }
    return std::nullopt;
}

QCoro::Task<std::optional<bool>> GetUpgradeNeededUseCase::call() {
    const auto required = co_await monitor_->getAppRequiredVersion();
    co_return readUpgradeNeeded(required, appVersionName_, errorReporting_);
}

kit::Stream<std::optional<bool>> WatchUpgradeNeededUseCase::call() {
    // Copied into the lambda so that the stream does not depend on this use case staying alive.
    const QString version = appVersionName_;
    const auto reporting = errorReporting_;
    // Repeats are dropped after the mapping, so decisions are compared, not versions: for an app
    // at 2.0.0, required 2.1.0 followed by 2.2.0 yields a single true. An unreadable version is
    // still reported each time it arrives, as reporting happens before the drop.
    return kit::distinct(kit::map(monitor_->watchAppRequiredVersion(), [version, reporting](const std::optional<QString>& required) {
        return readUpgradeNeeded(required, version, reporting);
    }));
}

}  // namespace quillane
