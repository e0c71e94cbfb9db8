#pragma once

#include "kit/async/replay_subject.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/debug_log/rotating_file_logger.h"

#include <QString>

#include <memory>

namespace quillane {

class ZynDatabase;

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

}  // namespace quillane
