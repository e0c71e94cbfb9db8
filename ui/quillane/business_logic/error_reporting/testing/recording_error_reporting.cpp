/*
 * Stands in for an error reporting service in a test and appends what it is given to public
 * vectors, without awaiting anything. The trail shows how breadcrumbs and reports interleave;
 * warnings stay out of it, and init, user and context calls leave no trace.
 */
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

namespace quillane::testing {

QCoro::Task<> RecordingErrorReporting::init() { co_return; }

QCoro::Task<> RecordingErrorReporting::setUserIdentifier(QString) { co_return; }

QCoro::Task<> RecordingErrorReporting::clearUserIdentifier() { co_return; }

QCoro::Task<> RecordingErrorReporting::setContext(QString, kit::Json) { co_return; }

QCoro::Task<> RecordingErrorReporting::addBreadcrumb(Breadcrumb breadcrumb) {
    // The category is read before the breadcrumb is moved away below; without a category the entry
    // is "breadcrumb " with its trailing space.
    trail.push_back(QStringLiteral("breadcrumb ") + breadcrumb.category.value_or(QString()));
    breadcrumbs.push_back(std::move(breadcrumb));
    co_return;
}

QCoro::Task<> RecordingErrorReporting::logException(std::exception_ptr error, QString, QStringList fingerprint) {
    trail.push_back(QStringLiteral("report"));
    reports.push_back({kit::describeException(error), std::move(fingerprint)});
    co_return;
}

QCoro::Task<> RecordingErrorReporting::logWarning(QString message, QStringList fingerprint) {
    warnings.push_back(message + QStringLiteral(" [") + fingerprint.join(QLatin1Char(',')) + QLatin1Char(']'));
    co_return;
}

}  // namespace quillane::testing
