/*
 * Keeps the debug log in memory, copies it to files while file logging is on, and offers the jobs
 * table as a live list. Whether fileLogger_ is set is the on/off state: setFileLoggingEnabled()
 * creates or drops it, and log() and getLogDirectoryPath() only test it. The use case at the end
 * stamps an entry and hands it to whichever repository it was given.
 */
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"

#include "kit/async/detached.h"
#include "kit/sql/sql_watch.h"
#include "ui/quillane/database/job.h"
#include "ui/quillane/database/zyn_database.h"

#include <QDir>

namespace quillane {

ZynDebugLogRepository::ZynDebugLogRepository(QString temporaryDirectory)
    : ZynDebugLogRepository(nullptr, std::move(temporaryDirectory)) {}

ZynDebugLogRepository::ZynDebugLogRepository(ZynDatabase* database, QString temporaryDirectory)
    : database_(database),
      temporaryDirectory_(temporaryDirectory.isEmpty() ? QDir::tempPath() : std::move(temporaryDirectory)) {}

kit::Stream<std::vector<PendingJob>> ZynDebugLogRepository::watchPendingJobs() {
    if (!database_) {
        // The failure travels inside the stream, so a caller without a database meets it in its
        // error handler and not as a throw from this call.
        return kit::Stream<std::vector<PendingJob>>::error(
            std::make_exception_ptr(kit::StateError(QStringLiteral("This debug log has no database to watch"))));
    }
    return kit::SqlWatch<std::vector<PendingJob>>(
               database_->sql(), QStringLiteral("SELECT * FROM jobs ORDER BY persisted_at DESC"), {}, {QStringLiteral("jobs")},
               [](const std::vector<kit::SqlRow>& rows) {
                   std::vector<PendingJob> jobs;
                   jobs.reserve(rows.size());
                   for (const auto& row : rows) {
                       auto job = Job::fromRow(row);
                       jobs.push_back({job.id, job.name, job.arguments, job.persistedAt});
                   }
                   return jobs;
               })
        .stream();
}

QCoro::Task<> ZynDebugLogRepository::log(DebugLogEntry entry) {
    entries_.add(entry);
    if (fileLogger_) {
        // The in-memory log has the entry whatever happens to the file.
        try {
            fileLogger_->log(entry);
        } catch (...) {
            // A file error is reported and goes no further, so log() still completes normally for
            // its caller.
            kit::reportError(std::current_exception());
        }
    }
    co_return;
}

QCoro::Task<std::optional<QString>> ZynDebugLogRepository::getLogDirectoryPath() {
    if (!fileLogger_) co_return std::nullopt;
    // Asking for the path creates the directory if no line has been logged yet.
    co_return fileLogger_->logDirectory();
}

QCoro::Task<> ZynDebugLogRepository::setFileLoggingEnabled(bool enabled) {
    if (enabled && !fileLogger_) {
        fileLogger_ = std::make_unique<RotatingFileLogger>(temporaryDirectory_);
    } else if (!enabled && fileLogger_) {
        // Moving the logger out empties fileLogger_ before the await, so entries logged while it
        // closes skip the file, and the local keeps the logger alive until close() is done.
        auto logger = std::move(fileLogger_);
        co_await logger->close();
    }
}

QCoro::Task<> AddDebugLogEntryUseCase::call(std::optional<QString> groupId, QString title,
                                            std::optional<kit::Json> payload, DebugLogEntryCategory category,
                                            DebugLogEntrySeverity severity) {
    DebugLogEntry entry{std::move(groupId), std::move(title), zyn::LocalDateTime::now(), std::move(payload),
                        std::move(category), severity};
    co_await repository_->log(std::move(entry));
}

}  // namespace quillane
