/*
 * Converts log records into debug-log entries, holding the newest in pending_ until the next
 * record or a zero timer releases it. The delay lets call() give the held entry a group id once a
 * second record from the same logger follows. Both ways out empty pending_ as they log, so an
 * entry is not sent twice.
 */
#include "ui/quillane/business_logic/debug_log/accumulating_debug_log_reporter.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"

#include <QUuid>

namespace quillane {

AccumulatingDebugLogReporter::AccumulatingDebugLogReporter(std::shared_ptr<DebugLogRepository> repository, IdGenerator newId)
    : repository_(std::move(repository)),
      newId_(newId ? std::move(newId) : IdGenerator([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); })) {}

AccumulatingDebugLogReporter::~AccumulatingDebugLogReporter() {
    // The timer's callback captures this, so it must not fire after destruction.
    if (timer_) timer_->cancel();
}

DebugLogEntrySeverity AccumulatingDebugLogReporter::severityOf(int levelValue) {
    if (levelValue < 800) return DebugLogEntrySeverity::debug;
    if (levelValue < 900) return DebugLogEntrySeverity::info;
    if (levelValue < 1000) return DebugLogEntrySeverity::warning;
    return DebugLogEntrySeverity::error;
}

void AccumulatingDebugLogReporter::logEntry(DebugLogEntry entry) { kit::startDetached(repository_->log(std::move(entry))); }

void AccumulatingDebugLogReporter::call(const zyn::LogRecord& record) {
    std::optional<kit::Json> payload;
    if (record.error || record.stackTrace) {
        payload = kit::Json::object();
        if (record.error) (*payload)["error"] = *record.error;
        if (record.stackTrace) (*payload)["stackTrace"] = *record.stackTrace;
    }
    // The time is read in whole milliseconds and scaled to microseconds, so the last three digits
    // are zero.
    DebugLogEntry entry{std::nullopt,
                        record.message,
                        zyn::LocalDateTime::fromMicrosecondsSinceEpoch(record.time.toMSecsSinceEpoch() * 1000),
                        std::move(payload),
                        DebugLogEntryCategory::auxiliary(record.loggerName),
                        severityOf(record.level.value)};
    if (pending_) {
        if (pending_->category == entry.category) {
            // For three records from one logger, the second creates the id and puts it on the
            // first and itself; the third finds it there and reuses it. This must happen before
            // the held entry is moved out below. A record from another logger starts without an
            // id.
            if (!pending_->groupId) pending_->groupId = newId_();
            entry.groupId = pending_->groupId;
        }
        logEntry(*std::exchange(pending_, std::nullopt));
    }
    pending_ = std::move(entry);
    if (timer_) timer_->cancel();
    timer_ = kit::currentTimers().startTimer(kit::Micros(0), [this] {
        timer_.reset();
        if (pending_) logEntry(*std::exchange(pending_, std::nullopt));
    });
}

}  // namespace quillane
