#pragma once

#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/zyn_logger/log_record.h"

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Timer;
}

namespace quillane {

// Turns the application's log records into debug-log entries of category auxiliary (the
// logger's name). Records one logger emits in one uninterrupted burst share a group id; each
// entry is logged once, the last as soon as the engine's current work is done (a zero timer).
class AccumulatingDebugLogReporter {
public:
    using IdGenerator = std::function<QString()>;

    // `newId` makes group ids (version 4 UUIDs when empty).
    explicit AccumulatingDebugLogReporter(std::shared_ptr<DebugLogRepository> repository, IdGenerator newId = {});
    ~AccumulatingDebugLogReporter();
    AccumulatingDebugLogReporter(const AccumulatingDebugLogReporter&) = delete;
    AccumulatingDebugLogReporter& operator=(const AccumulatingDebugLogReporter&) = delete;

    void call(const zyn::LogRecord& record);

    // Below 800 debug, below 900 info, below 1000 warning, else error.
    static DebugLogEntrySeverity severityOf(int levelValue);

private:
    void logEntry(DebugLogEntry entry);

    std::shared_ptr<DebugLogRepository> repository_;
    IdGenerator newId_;
    std::optional<DebugLogEntry> pending_;
    std::shared_ptr<kit::Timer> timer_;
};

}  // namespace quillane
