/*
 * Sets the contract for writing, watching and file-switching the debug log, and wraps it in small
 * use cases. Each use case shares ownership of one DebugLogRepository and knows only the
 * interface, so the same caller works with the in-process log or with one reached over IPC.
 * Entries and job lists come back as streams, while the other operations are awaited tasks.
 */
#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/debug_log/debug_log_entry.h"
#include "ui/quillane/business_logic/debug_log/pending_job.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class DebugLogRepository {
public:
    virtual ~DebugLogRepository() = default;
    virtual QCoro::Task<> log(DebugLogEntry entry) = 0;
    virtual kit::Stream<DebugLogEntry> watchLogEntries() = 0;
    // Each event is a complete list that replaces the one before it, not a change to apply to it.
    virtual kit::Stream<std::vector<PendingJob>> watchPendingJobs() = 0;
    // Empty while file logging is off, which is a normal answer and not a failure.
    virtual QCoro::Task<std::optional<QString>> getLogDirectoryPath() = 0;
    virtual QCoro::Task<> setFileLoggingEnabled(bool enabled) = 0;
};

// Makes an entry stamped with the current local time and logs it.
class AddDebugLogEntryUseCase {
public:
    explicit AddDebugLogEntryUseCase(std::shared_ptr<DebugLogRepository> repository)
        : repository_(std::move(repository)) {}

    // The caller passes no time: the entry gets its timestamp when call() builds it, not when the
    // repository stores it.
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
