/*
 * Runs one send from start to result: it logs the payload, awaits the server's answer, and maps
 * that answer to a job result. The derived class supplies the event through the virtual methods,
 * while the log entries share the debug log id given at construction. Success and Ignore both end
 * as success, Retry asks for another run, and what remains deletes the resource and fetches it
 * again.
 */
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"

#include <QScopeGuard>

namespace quillane {

SendEventJobCore::SendEventJobCore(std::optional<QString> debugLogId, QString eventUlid, std::shared_ptr<ResourceDeleter> deleter,
                                   SendEventJobDiagnostics diagnostics)
    : debugLogId_(std::move(debugLogId)),
      eventUlid_(std::move(eventUlid)),
      deleter_(std::move(deleter)),
      diagnostics_(std::move(diagnostics)) {}

QString SendEventJobCore::name() const {
    return kSendEventToServerJobName;
}

// These four keys are what SendEventJobReviver::revive reads back, so a renamed key must change
// there too, or jobs already stored lose that value or fail to revive.
kit::Json SendEventJobCore::argumentsWith(kit::Json event) const {
    kit::Json json = kit::Json::object();
    json["eventUlid"] = eventUlid_;
    json["jobId"] = debugLogId_;
    json["kind"] = kind();
    json["event"] = std::move(event);
    return json;
}

// The three-argument arg() substitutes in a single pass, so a "%2" inside the event's own text
// stays as it is; chained calls would replace it.
QString SendEventJobCore::textWith(const QString& event) const {
    return QStringLiteral("SendEventToServerJob{_event: %1, _debugLogId: %2, _eventUlid: %3}")
        .arg(event, debugLogId_.value_or(QStringLiteral("null")), eventUlid_);
}

QCoro::Task<JobResult> SendEventJobCore::execute(RecoveringPersistentJobQueue&, QString) {
    const auto kind = this->kind();
    const auto payload = this->payload();
    co_await log(QString::fromLatin1("Sending ") + kind, payload, DebugLogEntryCategory::send(), DebugLogEntrySeverity::info);
    awaitingAnswer_ = true;
    // Clears the flag if the send throws; otherwise isAwaitingAnswer() would stay true with no
    // send under way. Once an answer is there, the guard is dismissed and the flag cleared at
    // once, before the logging and cleanup below suspend again.
    auto unanswered = qScopeGuard([this] { awaitingAnswer_ = false; });
    const auto response = co_await sendToServer();
    unanswered.dismiss();
    awaitingAnswer_ = false;
    const auto crumb = [&](const QString& message) {
        diagnostics_.errorReporting->leaveBreadcrumb(message, kSendEventToServerJobName, payload);
    };
    if (std::holds_alternative<EventResponse::Success>(response.value())) {
        crumb(QString::fromLatin1("Sent %1 to server").arg(kind));
        co_await log(QString::fromLatin1("Success ") + kind, nullptr, DebugLogEntryCategory::response(), DebugLogEntrySeverity::info);
        co_return JobResult::success;
    }
    if (std::holds_alternative<EventResponse::Ignore>(response.value())) {
        crumb(QString::fromLatin1("Ignoring event for %1").arg(kind));
        co_await log(QString::fromLatin1("Ignoring ") + kind, nullptr, DebugLogEntryCategory::response(), DebugLogEntrySeverity::info);
        co_return JobResult::success;
    }
    if (auto* retry = std::get_if<EventResponse::Retry>(&response.value())) {
        crumb(QString::fromLatin1("Retrying event for %1").arg(kind));
        kit::Json reason = kit::Json::object();
        reason["error"] = retry->error;
        co_await log(QString::fromLatin1("Retrying ") + kind, std::move(reason), DebugLogEntryCategory::queue(),
                     DebugLogEntrySeverity::warning);
        co_return JobResult::retry;
    }
    // Only the rejecting answer gets here, since the branches above have returned. The deletion
    // must finish before the refetch, or it could remove what the refetch has just put back. If
    // either throws, neither the log entry nor the failure result below is reached.
    crumb(QString::fromLatin1("Discarding event for %1").arg(kind));
    co_await deleter_->deletePermanently(eventId());
    // The server's own version of the resource replaces what was deleted, so the item stays
    // visible instead of vanishing until the next full sync.
    co_await refetch();
    co_await log(QString::fromLatin1("Discarding ") + kind, nullptr, DebugLogEntryCategory::queue(), DebugLogEntrySeverity::warning);
    co_return JobResult::failure;
}

QCoro::Task<> SendEventJobCore::log(QString title, kit::Json payload, DebugLogEntryCategory category, DebugLogEntrySeverity severity) {
    // Logging is optional: without a use case the entry is dropped and the job carries on.
    if (!diagnostics_.debugLog) co_return;
    std::optional<kit::Json> body;
    if (!payload.is_null()) body.emplace(std::move(payload));
    co_await diagnostics_.debugLog->call(debugLogId_, std::move(title), std::move(body), std::move(category), severity);
}

}  // namespace quillane
