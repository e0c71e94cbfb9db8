/*
 * Declares an in-memory error reporting service whose public vectors are what a test reads after
 * the overridden calls have filled them. No method empties them or resets the count, so a test
 * that needs a clean start needs a new object.
 */
#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <vector>

namespace quillane::testing {

// Keeps everything it is told, for tests to read back.
class RecordingErrorReportingService final : public ErrorReportingService {
public:
    struct Report {
        QString exception;  // kit::describeException of the error
        QString stackTrace;
        QStringList fingerprint;
    };
    std::vector<Breadcrumb> breadcrumbs;
    std::vector<Report> reports;
    std::vector<std::pair<QString, QStringList>> warnings;
    // One entry per call, not per key: setting the same key twice leaves both values, the later
    // one last.
    std::vector<std::pair<QString, kit::Json>> contexts;
    std::vector<std::optional<QString>> users;  // nullopt for a clear
    int inits = 0;

    QCoro::Task<> init() override;
    QCoro::Task<> setUserIdentifier(QString identifier) override;
    QCoro::Task<> clearUserIdentifier() override;
    QCoro::Task<> setContext(QString key, kit::Json value) override;
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override;
    QCoro::Task<> logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint) override;
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override;
};

}  // namespace quillane::testing
