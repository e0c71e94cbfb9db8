/*
 * Appends the arguments of each call to the vector for its kind, so a test makes its calls first
 * and then reads each vector in call order. The order between kinds is not kept: whether a
 * breadcrumb came before a report cannot be read back.
 */
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"

namespace quillane::testing {

QCoro::Task<> RecordingErrorReportingService::init() {
    ++inits;
    co_return;
}

QCoro::Task<> RecordingErrorReportingService::setUserIdentifier(QString identifier) {
    users.emplace_back(std::move(identifier));
    co_return;
}

QCoro::Task<> RecordingErrorReportingService::clearUserIdentifier() {
    // A clear is an entry of its own: setting "user-1" and then clearing leaves "user-1" followed
    // by nullopt.
    users.emplace_back(std::nullopt);
    co_return;
}

QCoro::Task<> RecordingErrorReportingService::setContext(QString key, kit::Json value) {
    contexts.emplace_back(std::move(key), std::move(value));
    co_return;
}

QCoro::Task<> RecordingErrorReportingService::addBreadcrumb(Breadcrumb breadcrumb) {
    breadcrumbs.push_back(std::move(breadcrumb));
    co_return;
}

QCoro::Task<> RecordingErrorReportingService::logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint) {
    reports.push_back({kit::describeException(error), std::move(stackTrace), std::move(fingerprint)});
    co_return;
}

QCoro::Task<> RecordingErrorReportingService::logWarning(QString message, QStringList fingerprint) {
    warnings.emplace_back(std::move(message), std::move(fingerprint));
    co_return;
}

}  // namespace quillane::testing
