#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <vector>

namespace quillane::testing {

// Keeps every report and breadcrumb for the assertions of a test.
class RecordingErrorReporting final : public ErrorReportingService {
public:
    struct Report {
        QString text;
        QStringList fingerprint;
    };
    std::vector<Report> reports;
    std::vector<Breadcrumb> breadcrumbs;
    // Both in the order they came: "breadcrumb <category>" or "report".
    std::vector<QString> trail;
    // Each warning as "<message> [<fingerprint, comma-separated>]".
    std::vector<QString> warnings;

    QCoro::Task<> init() override;
    QCoro::Task<> setUserIdentifier(QString) override;
    QCoro::Task<> clearUserIdentifier() override;
    QCoro::Task<> setContext(QString, kit::Json) override;
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override;
    QCoro::Task<> logException(std::exception_ptr error, QString, QStringList fingerprint) override;
    QCoro::Task<> logWarning(QString, QStringList) override;
};

}  // namespace quillane::testing
