#pragma once

#include "kit/json/json.h"
#include "ui/quillane/utils/error_reporter.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// The level of a breadcrumb, in this order (indexes 0 to 4 on the IPC).
enum class LogLevel { debug, info, warning, error, fatal };
QString logLevelName(LogLevel level);

// One entry of the trail of recent happenings that travels with the next report. Every field
// is optional.
struct Breadcrumb {
    std::optional<QString> message;
    std::optional<zyn::UtcDateTime> timestamp;
    std::optional<QString> category;
    std::optional<kit::Json> data;
    std::optional<LogLevel> level;
    std::optional<QString> type;
};

// The one interface through which the program reports exceptions and warnings, leaves
// breadcrumbs and tells who the user is. Every operation's task completes when the report has
// been taken in; callers that only leave a trail start them without waiting (see report()).
class ErrorReportingService {
public:
    virtual ~ErrorReportingService() = default;

    virtual QCoro::Task<> init() = 0;
    virtual QCoro::Task<> setUserIdentifier(QString identifier) = 0;
    virtual QCoro::Task<> clearUserIdentifier() = 0;
    virtual QCoro::Task<> setContext(QString key, kit::Json value) = 0;
    virtual QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) = 0;
    virtual QCoro::Task<> logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint = {}) = 0;
    virtual QCoro::Task<> logWarning(QString message, QStringList fingerprint) = 0;

    // Starts addBreadcrumb without waiting for it; null data is left out.
    void leaveBreadcrumb(QString message, QString category, kit::Json data = nullptr);
    // Starts logException without waiting for it.
    void report(std::exception_ptr error, QStringList fingerprint = {}, QString stackTrace = {});
};

// The utilities' reporter interface over an ErrorReportingService.
class ErrorReportingServiceReporter final : public ErrorReporter {
public:
    explicit ErrorReportingServiceReporter(ErrorReportingService& service) : service_(service) {}
    void logException(std::exception_ptr error, const QString& stackTrace, const QStringList& fingerprint) override {
        service_.report(std::move(error), fingerprint, stackTrace);
    }

private:
    ErrorReportingService& service_;
};

// Fans every operation out to its services in list order, starting all before awaiting any;
// fails after all have finished when any failed.
class MultiErrorReportingService final : public ErrorReportingService {
public:
    explicit MultiErrorReportingService(std::vector<std::shared_ptr<ErrorReportingService>> services)
        : services_(std::move(services)) {}

    QCoro::Task<> init() override;
    QCoro::Task<> setUserIdentifier(QString identifier) override;
    QCoro::Task<> clearUserIdentifier() override;
    QCoro::Task<> setContext(QString key, kit::Json value) override;
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override;
    QCoro::Task<> logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint = {}) override;
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override;

private:
    template <class F>
    QCoro::Task<> fanOut(F call);

    std::vector<std::shared_ptr<ErrorReportingService>> services_;
};

// Everything on the logger "quillane.errorReportingService".
class LoggerErrorReportingService final : public ErrorReportingService {
public:
    QCoro::Task<> init() override;
    QCoro::Task<> setUserIdentifier(QString identifier) override;
    QCoro::Task<> clearUserIdentifier() override;
    QCoro::Task<> setContext(QString key, kit::Json value) override;
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override;
    QCoro::Task<> logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint = {}) override;
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override;
};

}  // namespace quillane
