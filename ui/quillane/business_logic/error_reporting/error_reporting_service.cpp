/*
 * Passes errors, warnings, breadcrumbs and user context to reporting services through awaitable
 * calls. Callers that cannot wait use leaveBreadcrumb and report, which build the arguments and
 * start addBreadcrumb or logException detached. The multi service repeats a call on each service
 * it holds and waits for them all, while the logger service writes to a log and finishes at once.
 */
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/utils/loggers.h"

#include <array>

namespace quillane {

// The level's numeric value is the index, so the names must stay in the order of the enum. A value
// outside 0 to 4 makes at() throw std::out_of_range.
QString logLevelName(LogLevel level) {
    static constexpr std::array<const char*, 5> names = {"debug", "info", "warning", "error", "fatal"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(level)));
}

void ErrorReportingService::leaveBreadcrumb(QString message, QString category, kit::Json data) {
    Breadcrumb crumb;
    crumb.message = std::move(message);
    crumb.category = std::move(category);
    // A JSON null means no data: the optional stays empty, and the logger service then leaves out
    // the data line.
    if (!data.is_null()) crumb.data.emplace(std::move(data));
    kit::startDetached(addBreadcrumb(std::move(crumb)));
}

void ErrorReportingService::report(std::exception_ptr error, QStringList fingerprint, QString stackTrace) {
    // The fingerprint and the stack trace change places between report and logException.
    kit::startDetached(logException(std::move(error), std::move(stackTrace), std::move(fingerprint)));
}

template <class F>
QCoro::Task<> MultiErrorReportingService::fanOut(F call) {
    // QCoro tasks start running when they are created, so every service has been called before the
    // first one is awaited. After that services_ is not read again.
    std::vector<QCoro::Task<>> running;
    running.reserve(services_.size());
    for (auto& service : services_) running.push_back(call(*service));
    std::exception_ptr firstFailure;
    for (auto& task : running) {
        try {
            co_await std::move(task);
        } catch (...) {
            // One failing service must not stop the wait for the others. If the second and third
            // of three fail, the third is still awaited, the second's exception is rethrown at the
            // end and the third's is dropped. First means first in list order, not in time.
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}

QCoro::Task<> MultiErrorReportingService::init() {
    return fanOut([](ErrorReportingService& s) { return s.init(); });
}
QCoro::Task<> MultiErrorReportingService::setUserIdentifier(QString identifier) {
    return fanOut([identifier](ErrorReportingService& s) { return s.setUserIdentifier(identifier); });
}
QCoro::Task<> MultiErrorReportingService::clearUserIdentifier() {
    return fanOut([](ErrorReportingService& s) { return s.clearUserIdentifier(); });
}
QCoro::Task<> MultiErrorReportingService::setContext(QString key, kit::Json value) {
    return fanOut([key, value](ErrorReportingService& s) { return s.setContext(key, value); });
}
QCoro::Task<> MultiErrorReportingService::addBreadcrumb(Breadcrumb breadcrumb) {
    return fanOut([breadcrumb](ErrorReportingService& s) { return s.addBreadcrumb(breadcrumb); });
}
QCoro::Task<> MultiErrorReportingService::logException(std::exception_ptr error, QString stackTrace,
                                                       QStringList fingerprint) {
    // The arguments are captured by value and not moved on, because the lambda runs once per
    // service.
    return fanOut([=](ErrorReportingService& s) { return s.logException(error, stackTrace, fingerprint); });
}
QCoro::Task<> MultiErrorReportingService::logWarning(QString message, QStringList fingerprint) {
    return fanOut([=](ErrorReportingService& s) { return s.logWarning(message, fingerprint); });
}

QCoro::Task<> LoggerErrorReportingService::init() { co_return; }

QCoro::Task<> LoggerErrorReportingService::setUserIdentifier(QString identifier) {
    errorReportingServiceLogger().fine(QStringLiteral("ErrorReportingService.setUserIdentifier\nidentifier: ") + identifier);
    co_return;
}

QCoro::Task<> LoggerErrorReportingService::clearUserIdentifier() {
    errorReportingServiceLogger().fine(QStringLiteral("ErrorReportingService.clearUserIdentifier"));
    co_return;
}

QCoro::Task<> LoggerErrorReportingService::setContext(QString key, kit::Json value) {
    // Both values go into one arg() call, so a "%2" inside the key is not taken for a placeholder.
    errorReportingServiceLogger().fine(QStringLiteral("ErrorReportingService.setContext\nkey: %1\nvalue: %2")
                                           .arg(key, QString::fromStdString(kit::dumpJson(value))));
    co_return;
}

QCoro::Task<> LoggerErrorReportingService::addBreadcrumb(Breadcrumb b) {
    // Just the fields that are set add a line, and the lines are joined into one log entry. A
    // breadcrumb with only a message gives two lines.
    QStringList lines{QStringLiteral("ErrorReportingService.addBreadcrumb")};
    if (b.message) lines << QStringLiteral("message: ") + *b.message;
    if (b.timestamp) lines << QStringLiteral("timestamp: ") + b.timestamp->toIso8601String();
    if (b.category) lines << QStringLiteral("category: ") + *b.category;
    if (b.data) lines << QStringLiteral("data: ") + QString::fromStdString(kit::dumpJson(*b.data));
    if (b.level) lines << QStringLiteral("level: LogLevel.") + logLevelName(*b.level);
    if (b.type) lines << QStringLiteral("type: ") + *b.type;
    errorReportingServiceLogger().fine(lines.join(QLatin1Char('\n')));
    co_return;
}

QCoro::Task<> LoggerErrorReportingService::logException(std::exception_ptr error, QString stackTrace, QStringList) {
    // An empty stack trace is passed as no value. The fingerprint is not logged.
    errorReportingServiceLogger().severe(QStringLiteral("logException"), kit::describeException(error),
                                         stackTrace.isEmpty() ? std::nullopt : std::optional<QString>(stackTrace));
    co_return;
}

QCoro::Task<> LoggerErrorReportingService::logWarning(QString message, QStringList) {
    errorReportingServiceLogger().warning(message);
    co_return;
}

}  // namespace quillane
