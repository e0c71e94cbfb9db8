#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/analytics/analytics_context.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class DIContainer;
class ErrorReportingService;
class ZynBackend;

// Sends one analytics event; never fails.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual QCoro::Task<> trackEvent(QString name, QString anonymousId, AnalyticsContext context,
                                     std::optional<kit::Json> properties) = 0;
};

// Posts each event to the configured backend's "/analytics/track", one by one, without queue or
// retry. A network failure drops the event silently; any other failure is reported once as
// "Failed to track event: <error>" and dropped. The reply is not looked at.
class ZynBackendAnalyticsService final : public AnalyticsService {
public:
    ZynBackendAnalyticsService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<ErrorReportingService> errorReporting)
        : backend_(std::move(backend)), errorReporting_(std::move(errorReporting)) {}

    QCoro::Task<> trackEvent(QString name, QString anonymousId, AnalyticsContext context,
                             std::optional<kit::Json> properties) override;

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

struct AnalyticsServiceFactory {
    // Over the engine's ZynBackend and ErrorReportingService.
    static std::shared_ptr<AnalyticsService> create(DIContainer& container);
    static std::shared_ptr<AnalyticsService> create(std::shared_ptr<ZynBackend> backend,
                                                    std::shared_ptr<ErrorReportingService> errorReporting);
};

}  // namespace quillane
