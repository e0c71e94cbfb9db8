/*
 * Turns exceptions and warnings into JSON objects and appends them to a local file. Breadcrumbs,
 * contexts and the user are gathered in memory between reports. Both kinds of report go through
 * capture, which asks admit whether this kind may still be written, adds the gathered state and
 * passes the line to append. Breadcrumbs are used up by the report that carries them, while
 * contexts and the user stay for later ones.
 */
#include "ui/quillane/business_logic/error_reporting/remote_error_reporting_service.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/zyn_utils/directory_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace quillane {

namespace {

// The realtime socket's own exceptions and the platform's socket failures.
const QSet<QString>& droppedTypeNames() {
    static const QSet<QString> names = {QStringLiteral("WebSocketChannelException"),
                                        QStringLiteral("PhoenixException"), QStringLiteral("WebSocketException"),
                                        QStringLiteral("SocketException")};
    return names;
}

kit::Json toJsonList(const QStringList& list) {
    auto out = kit::Json::array();
    for (const auto& item : list) out.push_back(item.toStdString());
    return out;
}

std::string nowText() {
    return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros()).toIso8601String().toStdString();
}

}  // namespace

QString RemoteErrorReportingService::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/error-reports.jsonl");
}

RemoteErrorReportingService::RemoteErrorReportingService(QString dsn, QString filePath)
    : dsn_(std::move(dsn)), filePath_(std::move(filePath)) {}

// Rethrowing is how the type behind an exception_ptr is reached. A null pointer, or an exception
// that is not a kit::Exception, counts as not dropped.
bool RemoteErrorReportingService::isDropped(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const kit::Exception& e) {
        return droppedTypeNames().contains(e.typeName());
    } catch (...) {
    }
    return false;
}

QCoro::Task<> RemoteErrorReportingService::init() {
    // Repeated calls change nothing, so initCount_ stays at 1 after the first.
    if (!enabled_) {
        enabled_ = true;
        ++initCount_;
    }
    co_return;
}

QCoro::Task<> RemoteErrorReportingService::setUserIdentifier(QString identifier) {
    user_ = std::move(identifier);
    co_return;
}

QCoro::Task<> RemoteErrorReportingService::clearUserIdentifier() {
    user_.reset();
    co_return;
}

QCoro::Task<> RemoteErrorReportingService::setContext(QString key, kit::Json value) {
    // A later value under the same key replaces the earlier one.
    contexts_[key.toStdString()] = std::move(value);
    co_return;
}

QCoro::Task<> RemoteErrorReportingService::addBreadcrumb(Breadcrumb b) {
    kit::Json crumb = kit::Json::object();
    crumb["timestamp"] = b.timestamp ? b.timestamp->toIso8601String().toStdString() : nowText();
    if (b.message) crumb["message"] = redactSecrets(*b.message).toStdString();
    if (b.category) crumb["category"] = b.category->toStdString();
    if (b.data) crumb["data"] = *b.data;
    if (b.level) crumb["level"] = logLevelName(*b.level).toStdString();
    if (b.type) crumb["type"] = b.type->toStdString();
    // The oldest entries give way: adding the 101st breadcrumb removes the first.
    breadcrumbs_.push_back(std::move(crumb));
    while (breadcrumbs_.size() > maxBreadcrumbs) breadcrumbs_.pop_front();
    co_return;
}

QCoro::Task<> RemoteErrorReportingService::logException(std::exception_ptr error, QString stackTrace,
                                                        QStringList fingerprint) {
    // Leaving before capture keeps the breadcrumbs for the next report and does not touch the
    // counts in kinds_.
    if (isDropped(error)) co_return;
    kit::Json event = kit::Json::object();
    event["kind"] = "exception";
    // Redaction comes before capture because this text also serves as the kind when there is no
    // fingerprint. Two failures that differ only in a redacted token therefore count as one kind.
    event["exception"] = redactSecrets(kit::describeException(error)).toStdString();
    if (!stackTrace.isEmpty()) event["stackTrace"] = stackTrace.toStdString();
    capture(std::move(event), fingerprint);
    co_return;
}

QCoro::Task<> RemoteErrorReportingService::logWarning(QString message, QStringList fingerprint) {
    kit::Json event = kit::Json::object();
    event["kind"] = "message";
    event["message"] = redactSecrets(message).toStdString();
    capture(std::move(event), fingerprint);
    co_return;
}

// Each kind has a window that starts with its first written report, not at fixed clock times. Of
// 15 equal reports within a minute, 10 are written and 5 counted; the first one after the minute
// is written with "suppressed" set to 5 and opens a new window with one report written.
bool RemoteErrorReportingService::admit(const std::string& kind, kit::Json& event) {
    const std::int64_t now = kit::currentClock().nowMicros();
    const std::int64_t window = std::chrono::duration_cast<std::chrono::microseconds>(reportWindow).count();
    // Kinds whose window has passed with nothing left out carry no state worth keeping; a flood
    // of distinct kinds within one window only loses its counts.
    if (kinds_.size() >= maxTrackedKinds) {
        // An expired entry with a suppressed count is kept, since that number still has to go out
        // with the kind's next report.
        std::erase_if(kinds_, [&](const auto& entry) {
            return now - entry.second.startMicros >= window && entry.second.suppressed == 0;
        });
        if (kinds_.size() >= maxTrackedKinds) kinds_.clear();
    }
    // An unknown kind gets a zeroed entry here, and written == 0 then marks it as new.
    KindWindow& seen = kinds_[kind];
    if (seen.written == 0 || now - seen.startMicros >= window) {
        // The count must go into the event before the next line resets it.
        if (seen.suppressed > 0) event["suppressed"] = seen.suppressed;
        seen = KindWindow{now, 1, 0};
        return true;
    }
    if (seen.written < maxReportsPerKind) {
        ++seen.written;
        return true;
    }
    ++seen.suppressed;
    return false;
}

void RemoteErrorReportingService::append(const QByteArray& line) {
    // A report that cannot be written is lost, never thrown back at the reporter.
    zyn::DirectoryUtils::createPrivateFolders(QFileInfo(filePath_).absolutePath());
    const QFileInfo existing(filePath_);
    // The check for a non-empty file keeps a single line longer than the limit from rotating an
    // empty or missing file. Otherwise a file of 4194000 bytes and a line of 500 exceed 4194304,
    // so the file is moved aside first.
    if (existing.size() > 0 && existing.size() + line.size() > maxFileBytes) {
        const QString previous = filePath_ + QStringLiteral(".1");
        // QFile::rename does not overwrite an existing file, so the previous one has to be removed
        // first.
        QFile::remove(previous);
        QFile::rename(filePath_, previous);
    }
    QFile file(filePath_);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    // Access is narrowed to the owner before the line is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line);
}

void RemoteErrorReportingService::capture(kit::Json event, const QStringList& fingerprint) {
    // Without a fingerprint the text itself is the kind. The prefix keeps an exception and a
    // warning with identical text apart, so they do not share one limit.
    const std::string kind = !fingerprint.isEmpty() ? fingerprint.join(QLatin1Char('\n')).toStdString()
                             : event.contains("exception") ? "exception\n" + event["exception"].get<std::string>()
                                                           : "message\n" + event.value("message", std::string());
    // A refused report returns before the breadcrumbs are taken, so they remain for the next
    // report that is written.
    if (!admit(kind, event)) return;
    event["timestamp"] = nowText();
    if (!fingerprint.isEmpty()) event["fingerprint"] = toJsonList(fingerprint);
    event["user"] = user_ ? kit::Json(user_->toStdString()) : kit::Json();
    event["contexts"] = contexts_;
    auto crumbs = kit::Json::array();
    for (auto& crumb : breadcrumbs_) crumbs.push_back(std::move(crumb));
    breadcrumbs_.clear();
    event["breadcrumbs"] = std::move(crumbs);

    append(QByteArray::fromStdString(kit::dumpJson(event)) + '\n');
}

std::shared_ptr<ErrorReportingService> ErrorReportingServiceFactory::create(const QString& logFlag, QString dsn,
                                                                            QString filePath) {
    // The file reporter is made in both cases; the flag only decides whether the logger is placed
    // in front of it.
    auto remote = std::make_shared<RemoteErrorReportingService>(std::move(dsn), std::move(filePath));
    if (logFlag.toLower() != QStringLiteral("true")) return remote;
    return std::make_shared<MultiErrorReportingService>(std::vector<std::shared_ptr<ErrorReportingService>>{
        std::make_shared<LoggerErrorReportingService>(), remote});
}

}  // namespace quillane
