/*
 * Flattens breadcrumbs, exceptions and warnings into single strings that a test can compare whole,
 * and ignores init, user and context calls.
 */
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"

namespace quillane::testing {

QCoro::Task<> RecordingReports::init() { co_return; }

QCoro::Task<> RecordingReports::setUserIdentifier(QString) { co_return; }

QCoro::Task<> RecordingReports::clearUserIdentifier() { co_return; }

QCoro::Task<> RecordingReports::setContext(QString, kit::Json) { co_return; }

QCoro::Task<> RecordingReports::addBreadcrumb(Breadcrumb breadcrumb) {
    breadcrumbs.push_back(breadcrumb.category.value_or(QString()) + QStringLiteral(": ") + breadcrumb.message.value_or(QString()));
    co_return;
}

QCoro::Task<> RecordingReports::logException(std::exception_ptr error, QString, QStringList fingerprint) {
    // The separating space comes only with a fingerprint: "StateError: boom" with {"http", "500"}
    // gives "StateError: boom http|500", and without one stays "StateError: boom".
    reports.push_back(kit::describeException(error) + (fingerprint.isEmpty() ? QString() : QStringLiteral(" ") + fingerprint.join(u'|')));
    co_return;
}

QCoro::Task<> RecordingReports::logWarning(QString message, QStringList fingerprint) {
    // The space is added here even when the fingerprint is empty.
    warnings.push_back(message + QStringLiteral(" ") + fingerprint.join(u'|'));
    co_return;
}

}  // namespace quillane::testing
