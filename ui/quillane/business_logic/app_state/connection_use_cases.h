#pragma once

// The use cases the connection's life runs. The monitor's and the socket's are built here; the
// catch-up's steps (joining and leaving every sync engine's channel, the full sync, the user's
// set-up, signing out) are interfaces that the catch-up implements over every domain, and that
// tests fake.
#include "kit/async/stream.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class ErrorReportingService;
class MonitorService;
class QuillaneUserSocket;

// Joins every sync engine's channel, the integrations channel and the rich-text synchroniser,
// one after another; fails with the first join's failure.
class JoinChannelsUseCase {
public:
    virtual ~JoinChannelsUseCase() = default;
    virtual QCoro::Task<> call() = 0;
};

// Leaves what JoinChannelsUseCase joined.
class LeaveChannelsUseCase {
public:
    virtual ~LeaveChannelsUseCase() = default;
    virtual QCoro::Task<> call() = 0;
};

// The full sync with the server; may fail with SyncWithServerTimeoutException.
class SyncWithServerUseCase {
public:
    virtual ~SyncWithServerUseCase() = default;
    virtual QCoro::Task<> call() = 0;
};

// Starts, without waiting, the set-up steps of a signed-in user.
class SetupUserUseCase {
public:
    virtual ~SetupUserUseCase() = default;
    virtual void call() = 0;
};

// Tracks "Logout" and signs out.
class LogoutUseCase {
public:
    virtual ~LogoutUseCase() = default;
    virtual QCoro::Task<> call() = 0;
};

// Refreshes the feature flags (a failure is reported and ignored), then connects the socket.
class ConnectToServerUseCase {
public:
    using UpdateFeatureFlags = std::function<QCoro::Task<>()>;
    ConnectToServerUseCase(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<ErrorReportingService> errorReporting,
                           UpdateFeatureFlags updateFeatureFlags = {});
    QCoro::Task<> call();

private:
    std::shared_ptr<QuillaneUserSocket> socket_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    UpdateFeatureFlags updateFeatureFlags_;
};

class DisconnectFromServerUseCase {
public:
    explicit DisconnectFromServerUseCase(std::shared_ptr<QuillaneUserSocket> socket) : socket_(std::move(socket)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<QuillaneUserSocket> socket_;
};

class JoinMonitorChannelUseCase {
public:
    explicit JoinMonitorChannelUseCase(std::shared_ptr<MonitorService> monitor) : monitor_(std::move(monitor)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<MonitorService> monitor_;
};

class LeaveMonitorChannelUseCase {
public:
    explicit LeaveMonitorChannelUseCase(std::shared_ptr<MonitorService> monitor) : monitor_(std::move(monitor)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<MonitorService> monitor_;
};

class GetMaintenanceModeUseCase {
public:
    explicit GetMaintenanceModeUseCase(std::shared_ptr<MonitorService> monitor) : monitor_(std::move(monitor)) {}
    QCoro::Task<std::optional<bool>> call();

private:
    std::shared_ptr<MonitorService> monitor_;
};

// Repeats dropped.
class WatchMaintenanceModeUseCase {
public:
    explicit WatchMaintenanceModeUseCase(std::shared_ptr<MonitorService> monitor) : monitor_(std::move(monitor)) {}
    kit::Stream<std::optional<bool>> call();

private:
    std::shared_ptr<MonitorService> monitor_;
};

// Whether this application, of version `appVersionName` ("<version>+<build>"), must be
// upgraded for a required version: nothing for none and for "" (no version announced); false
// for a development build ("0.0.0…"); else whether the required version is above this one. A
// text that is no version fails with the FormatException "Could not parse \"<text>\".".
class CheckUpgradeNeededUseCase {
public:
    explicit CheckUpgradeNeededUseCase(QString appVersionName) : appVersionName_(std::move(appVersionName)) {}
    QCoro::Task<std::optional<bool>> call(std::optional<QString> requiredVersion) const;
    // The same answer, at once.
    std::optional<bool> check(const std::optional<QString>& requiredVersion) const;

private:
    QString appVersionName_;
};

// Whether this version must be upgraded (checkUpgradeNeeded of the monitor's required
// version). A required version that is no version is reported (["monitor", "required
// version"]) and read as absent; "" is absent without a report.
class GetUpgradeNeededUseCase {
public:
    GetUpgradeNeededUseCase(std::shared_ptr<MonitorService> monitor, QString appVersionName,
                            std::shared_ptr<ErrorReportingService> errorReporting)
        : monitor_(std::move(monitor)), appVersionName_(std::move(appVersionName)), errorReporting_(std::move(errorReporting)) {}
    QCoro::Task<std::optional<bool>> call();

private:
    std::shared_ptr<MonitorService> monitor_;
    QString appVersionName_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// The same for each required version, repeats dropped.
class WatchUpgradeNeededUseCase {
public:
    WatchUpgradeNeededUseCase(std::shared_ptr<MonitorService> monitor, QString appVersionName,
                              std::shared_ptr<ErrorReportingService> errorReporting)
        : monitor_(std::move(monitor)), appVersionName_(std::move(appVersionName)), errorReporting_(std::move(errorReporting)) {}
    kit::Stream<std::optional<bool>> call();

private:
    std::shared_ptr<MonitorService> monitor_;
    QString appVersionName_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// The upgrade decision of a required version, reporting one that is no version.
std::optional<bool> readUpgradeNeeded(const std::optional<QString>& requiredVersion, const QString& appVersionName,
                                      const std::shared_ptr<ErrorReportingService>& errorReporting);

}  // namespace quillane
