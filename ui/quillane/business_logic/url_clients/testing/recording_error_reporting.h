/*
 * Stands in for the error reporting service in tests by storing reports and breadcrumbs in public
 * vectors. Each recording call adds to its own list and to the shared trail, which shows how the
 * two kinds interleave. No method suspends, and a QCoro task starts when called, so an entry is
 * there once the call returns.
 */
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

    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> setUserIdentifier(QString) override { co_return; }
    QCoro::Task<> clearUserIdentifier() override { co_return; }
    QCoro::Task<> setContext(QString, kit::Json) override { co_return; }
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override {
        // Read before the breadcrumb is moved away below. Without a category the entry is
        // "breadcrumb " with nothing after the space.
        trail.push_back(QStringLiteral("breadcrumb ") + breadcrumb.category.value_or(QString()));
        breadcrumbs.push_back(std::move(breadcrumb));
        co_return;
    }
    QCoro::Task<> logException(std::exception_ptr error, QString, QStringList fingerprint) override {
        trail.push_back(QStringLiteral("report"));
        reports.push_back({kit::describeException(error), std::move(fingerprint)});
        co_return;
    }
    // Leaves no trace, so a test can't see warnings here.
    QCoro::Task<> logWarning(QString, QStringList) override { co_return; }
};

}  // namespace quillane::testing
