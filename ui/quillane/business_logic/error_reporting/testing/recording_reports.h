/*
 * Declares an error reporting service for tests that keeps one vector of strings per kind of call,
 * each in call order. Stack traces are not kept.
 */
#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <vector>

namespace quillane::testing {

// Keeps the breadcrumbs, reports and warnings of a test, each as text.
class RecordingReports final : public ErrorReportingService {
public:
    std::vector<QString> breadcrumbs;  // "<category>: <message>"
    // The described exception, followed by a space and the fingerprint joined with '|' if it has
    // one.
    std::vector<QString> reports;
    // "<message> <fingerprint joined with '|'>"; an empty fingerprint leaves a trailing space.
    std::vector<QString> warnings;

    QCoro::Task<> init() override;
    QCoro::Task<> setUserIdentifier(QString) override;
    QCoro::Task<> clearUserIdentifier() override;
    QCoro::Task<> setContext(QString, kit::Json) override;
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override;
    QCoro::Task<> logException(std::exception_ptr error, QString, QStringList fingerprint) override;
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override;
};

}  // namespace quillane::testing
