#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "kit/json/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ErrorReportingService;
class QuillaneChannel;
class QuillaneUserSocket;

inline const QString kMonitorServiceChannel = QStringLiteral("MonitorService");

// The backend's two facts about itself from the realtime topic "monitor": whether it is in
// maintenance and the oldest application version it still serves. None until the first update.
class MonitorService {
public:
    virtual ~MonitorService() = default;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    virtual QCoro::Task<std::optional<QString>> getAppRequiredVersion() = 0;
    virtual kit::Stream<std::optional<QString>> watchAppRequiredVersion() = 0;
    virtual QCoro::Task<std::optional<bool>> getMaintenanceMode() = 0;
    virtual kit::Stream<std::optional<bool>> watchMaintenanceMode() = 0;
};

class ZynMonitorService final : public MonitorService {
public:
    ZynMonitorService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<ErrorReportingService> errorReporting);

    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::optional<QString>> getAppRequiredVersion() override { co_return std::optional<QString>(requiredVersion_); }
    kit::Stream<std::optional<QString>> watchAppRequiredVersion() override;
    QCoro::Task<std::optional<bool>> getMaintenanceMode() override { co_return std::optional<bool>(maintenanceMode_); }
    kit::Stream<std::optional<bool>> watchMaintenanceMode() override;

private:
    void handleUpdate(const kit::Json& payload);

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<QuillaneChannel> channel_;
    std::optional<QString> requiredVersion_;
    std::optional<bool> maintenanceMode_;
    kit::BehaviorSubject<std::optional<QString>> versionSubject_{std::nullopt};
    kit::BehaviorSubject<std::optional<bool>> maintenanceSubject_{std::nullopt};
    kit::Subscription updates_;
};

class IpcMonitorService final : public MonitorService {
public:
    explicit IpcMonitorService(EngineContext& context);
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::optional<QString>> getAppRequiredVersion() override;
    kit::Stream<std::optional<QString>> watchAppRequiredVersion() override;
    QCoro::Task<std::optional<bool>> getMaintenanceMode() override;
    kit::Stream<std::optional<bool>> watchMaintenanceMode() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's monitor service on "MonitorService"; another method fails with
// "Cannot handle method call!", another stream with "Cannot handle event sink method!".
class IpcMonitorServiceHandler {
public:
    IpcMonitorServiceHandler(EngineContext& context, std::function<std::shared_ptr<MonitorService>()> service);
    IpcMonitorServiceHandler(const IpcMonitorServiceHandler&) = delete;
    IpcMonitorServiceHandler& operator=(const IpcMonitorServiceHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

// Whether the application must be upgraded for a required version: none for none (and for ""
// or a text that is no version, which the reading use cases report); false for a development
// build ("0.0.0…"); else whether the required version is above the application's.
std::optional<bool> checkUpgradeNeeded(const std::optional<QString>& requiredVersion, const QString& appVersionName);

}  // namespace quillane
