#pragma once

#include "kit/async/replay_subject.h"
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/debug_log/debug_log_entry.h"
#include "ui/quillane/business_logic/debug_log/pending_job.h"
#include "ui/quillane/business_logic/debug_log/rotating_file_logger.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class ZynDatabase;

class DebugLogRepository {
public:
    virtual ~DebugLogRepository() = default;
    virtual QCoro::Task<> log(DebugLogEntry entry) = 0;
    virtual kit::Stream<DebugLogEntry> watchLogEntries() = 0;
    virtual kit::Stream<std::vector<PendingJob>> watchPendingJobs() = 0;
    virtual QCoro::Task<std::optional<QString>> getLogDirectoryPath() = 0;
    virtual QCoro::Task<> setFileLoggingEnabled(bool enabled) = 0;
};

// The server engine's debug log: the last 1000 entries in memory for every watcher, the jobs of
// the database's "jobs" table (newest first, again after every change), and, while file logging
// is on, the files of a RotatingFileLogger in the temporary directory.
class ZynDebugLogRepository final : public DebugLogRepository {
public:
    static constexpr std::size_t keptEntries = 1000;

    // `temporaryDirectory` is the parent of log directories (the system's temporary directory
    // when empty).
    explicit ZynDebugLogRepository(QString temporaryDirectory = {});
    // With the database whose pending jobs watchPendingJobs shows; without one, that stream fails.
    explicit ZynDebugLogRepository(ZynDatabase* database, QString temporaryDirectory = {});

    QCoro::Task<> log(DebugLogEntry entry) override;
    kit::Stream<DebugLogEntry> watchLogEntries() override { return entries_.stream(); }
    kit::Stream<std::vector<PendingJob>> watchPendingJobs() override;
    QCoro::Task<std::optional<QString>> getLogDirectoryPath() override;
    QCoro::Task<> setFileLoggingEnabled(bool enabled) override;

    RotatingFileLogger* fileLogger() const { return fileLogger_.get(); }

private:
    ZynDatabase* database_ = nullptr;
    QString temporaryDirectory_;
    kit::ReplaySubject<DebugLogEntry> entries_{keptEntries};
    std::unique_ptr<RotatingFileLogger> fileLogger_;
};

// Makes an entry stamped with the current local time and logs it.
class AddDebugLogEntryUseCase {
public:
    explicit AddDebugLogEntryUseCase(std::shared_ptr<DebugLogRepository> repository)
        : repository_(std::move(repository)) {}

    QCoro::Task<> call(std::optional<QString> groupId, QString title, std::optional<kit::Json> payload,
                       DebugLogEntryCategory category, DebugLogEntrySeverity severity = DebugLogEntrySeverity::info);

private:
    std::shared_ptr<DebugLogRepository> repository_;
};

// The developer tools' views of the debug log, one call each.
class WatchDebugLogEntriesUseCase {
public:
    explicit WatchDebugLogEntriesUseCase(std::shared_ptr<DebugLogRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<DebugLogEntry> call() { return repository_->watchLogEntries(); }

private:
    std::shared_ptr<DebugLogRepository> repository_;
};

class WatchPendingJobsUseCase {
public:
    explicit WatchPendingJobsUseCase(std::shared_ptr<DebugLogRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<std::vector<PendingJob>> call() { return repository_->watchPendingJobs(); }

private:
    std::shared_ptr<DebugLogRepository> repository_;
};

class FetchDebugLogDirectoryUseCase {
public:
    explicit FetchDebugLogDirectoryUseCase(std::shared_ptr<DebugLogRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<std::optional<QString>> call() { return repository_->getLogDirectoryPath(); }

private:
    std::shared_ptr<DebugLogRepository> repository_;
};

}  // namespace quillane
