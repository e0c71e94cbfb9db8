/*
 * Turns error-reporting calls into plain strings, kept in call order in three public vectors for a
 * test to compare; the remaining calls complete without storing anything.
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
    std::vector<QString> reports;
    std::vector<QString> warnings;

    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> setUserIdentifier(QString) override { co_return; }
    QCoro::Task<> clearUserIdentifier() override { co_return; }
    QCoro::Task<> setContext(QString, kit::Json) override { co_return; }
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override {
        // A missing category or message counts as empty text, so a breadcrumb with neither is kept
        // as ": ".
        breadcrumbs.push_back(breadcrumb.category.value_or(QString()) + QStringLiteral(": ") + breadcrumb.message.value_or(QString()));
        co_return;
    }
    QCoro::Task<> logException(std::exception_ptr error, QString, QStringList fingerprint) override {
        // Fingerprint parts a and b give "<error> a|b"; an empty fingerprint adds no trailing
        // space. The second argument is dropped.
        reports.push_back(kit::describeException(error) + (fingerprint.isEmpty() ? QString() : QStringLiteral(" ") + fingerprint.join(u'|')));
        co_return;
    }
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override {
        warnings.push_back(message + QStringLiteral(" ") + fingerprint.join(u'|'));
        co_return;
    }
};

}  // namespace quillane::testing
