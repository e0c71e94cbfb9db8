#pragma once

#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/offline/job.h"

#include <map>

namespace quillane {

inline const QString kSendEventToServerJobName = QStringLiteral("SendEventToServerJob");

// The collaborators every send-event job needs besides its domain's deleter and service.
struct SendEventJobDiagnostics {
    std::shared_ptr<ErrorReportingService> errorReporting;
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog;
};

// Carries one event to the server; its result decides whether the event was accepted, is
// already known, must be sent again, or was rejected (the resource is then rebuilt).
template <SyncEvent T>
class SendEventToServerJob final : public Job {
public:
    SendEventToServerJob(T event, std::optional<QString> debugLogId, QString eventUlid,
                         std::shared_ptr<ResourceDeleter> deleter, std::shared_ptr<EventSourcingService<T>> service,
                         SendEventJobDiagnostics diagnostics)
        : event_(std::move(event)),
          debugLogId_(std::move(debugLogId)),
          eventUlid_(std::move(eventUlid)),
          deleter_(std::move(deleter)),
          service_(std::move(service)),
          diagnostics_(std::move(diagnostics)) {}

    QString name() const override { return kSendEventToServerJobName; }

    kit::Json serializedArguments() const override {
        kit::Json json = kit::Json::object();
        json["eventUlid"] = eventUlid_;
        json["jobId"] = debugLogId_;
        json["kind"] = T::baseName();
        json["event"] = event_.toJson();
        return json;
    }

    QString toString() const override {
        return QStringLiteral("SendEventToServerJob{_event: %1, _debugLogId: %2, _eventUlid: %3}")
            .arg(event_.toString(), debugLogId_.value_or(QStringLiteral("null")), eventUlid_);
    }

    const T& event() const { return event_; }
    const std::optional<QString>& debugLogId() const { return debugLogId_; }
    const QString& eventUlid() const { return eventUlid_; }

    QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue&, QString) override {
        const auto kind = T::baseName();
        const auto payload = eventLogJson(event_);
        co_await log(QString::fromLatin1("Sending ") + kind, payload, DebugLogEntryCategory::send(), DebugLogEntrySeverity::info);
        const auto response = co_await service_->sendEvent(event_, eventUlid_);
        const auto crumb = [&](const QString& message) {
            diagnostics_.errorReporting->leaveBreadcrumb(message, kSendEventToServerJobName, payload);
        };
        if (std::holds_alternative<EventResponse::Success>(response.value())) {
            crumb(QString::fromLatin1("Sent %1 to server").arg(kind));
            co_await log(QString::fromLatin1("Success ") + kind, nullptr, DebugLogEntryCategory::response(),
                         DebugLogEntrySeverity::info);
            co_return JobResult::success;
        }
        if (std::holds_alternative<EventResponse::Ignore>(response.value())) {
            crumb(QString::fromLatin1("Ignoring event for %1").arg(kind));
            co_await log(QString::fromLatin1("Ignoring ") + kind, nullptr, DebugLogEntryCategory::response(),
                         DebugLogEntrySeverity::info);
            co_return JobResult::success;
        }
        if (auto* retry = std::get_if<EventResponse::Retry>(&response.value())) {
            crumb(QString::fromLatin1("Retrying event for %1").arg(kind));
            kit::Json reason = kit::Json::object();
            reason["error"] = retry->error;
            co_await log(QString::fromLatin1("Retrying ") + kind, std::move(reason),
                         DebugLogEntryCategory::queue(), DebugLogEntrySeverity::warning);
            co_return JobResult::retry;
        }
        crumb(QString::fromLatin1("Discarding event for %1").arg(kind));
        co_await deleter_->deletePermanently(event_.id());
        // The server's own version of the resource replaces what was deleted, so the item stays
        // visible instead of vanishing until the next full sync.
        std::vector<EventReference> fromStart;
        fromStart.push_back(EventReference{event_.id(), std::nullopt});
        auto events = co_await service_->requestEvents(std::move(fromStart), false);
        if (applyRefetched_) co_await applyRefetched_(std::move(events));
        co_await log(QString::fromLatin1("Discarding ") + kind, nullptr, DebugLogEntryCategory::queue(),
                     DebugLogEntrySeverity::warning);
        co_return JobResult::failure;
    }

    // Where the events refetched after a discard go (the domain's sync engine).
    using RefetchedHandler = std::function<QCoro::Task<>(std::vector<T>)>;
    void setRefetchedHandler(RefetchedHandler handler) { applyRefetched_ = std::move(handler); }

    friend bool operator==(const SendEventToServerJob& a, const SendEventToServerJob& b) {
        return a.event_ == b.event_ && a.debugLogId_ == b.debugLogId_ && a.eventUlid_ == b.eventUlid_;
    }

private:
    // A null payload is left out.
    QCoro::Task<> log(QString title, kit::Json payload, DebugLogEntryCategory category, DebugLogEntrySeverity severity) {
        if (!diagnostics_.debugLog) co_return;
        std::optional<kit::Json> body;
        if (!payload.is_null()) body.emplace(std::move(payload));
        co_await diagnostics_.debugLog->call(debugLogId_, std::move(title), std::move(body), std::move(category), severity);
    }

    T event_;
    std::optional<QString> debugLogId_;
    QString eventUlid_;
    std::shared_ptr<ResourceDeleter> deleter_;
    std::shared_ptr<EventSourcingService<T>> service_;
    SendEventJobDiagnostics diagnostics_;
    RefetchedHandler applyRefetched_;
};

// Rebuilds stored send-event jobs by the "kind" of their arguments.
class SendEventJobReviver {
public:
    using KindFactory = std::function<std::shared_ptr<Job>(const kit::Json& event, QString ulid, std::optional<QString> jobId)>;

    void registerKind(QString kind, KindFactory factory) { kinds_[std::move(kind)] = std::move(factory); }

    template <SyncEvent T>
    void registerKind(std::shared_ptr<ResourceDeleter> deleter, std::shared_ptr<EventSourcingService<T>> service,
                      SendEventJobDiagnostics diagnostics,
                      typename SendEventToServerJob<T>::RefetchedHandler onRefetched = {}) {
        registerKind(T::baseName(), [=](const kit::Json& event, QString ulid, std::optional<QString> jobId) {
            auto job = std::make_shared<SendEventToServerJob<T>>(T::fromJson(event), std::move(jobId), std::move(ulid),
                                                                 deleter, service, diagnostics);
            job->setRefetchedHandler(onRefetched);
            return std::shared_ptr<Job>(job);
        });
    }

    // Nothing for another name; "Cannot revive event. Kind: <kind>." for an unknown kind.
    std::shared_ptr<Job> revive(const QString& name, const kit::Json& arguments) const;

    JobReviver::Function asFunction() const {
        return [this](const QString& name, const kit::Json& arguments) { return revive(name, arguments); };
    }

private:
    std::map<QString, KindFactory> kinds_;
};

}  // namespace quillane
