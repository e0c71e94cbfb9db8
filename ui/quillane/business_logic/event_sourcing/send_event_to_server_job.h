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

// What every domain's send job does whatever its event, compiled once
// (send_event_to_server_job.cpp): the debug log, the breadcrumbs and what each answer of the
// server means for the job and the resource.
class SendEventJobCore : public Job {
public:
    QString name() const override;
    QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue& queue, QString jobId) override;

    const std::optional<QString>& debugLogId() const { return debugLogId_; }
    const QString& eventUlid() const { return eventUlid_; }
    // Sent, the server's answer not come yet: the server may or may not hold the event by now.
    bool isAwaitingAnswer() const { return awaitingAnswer_; }

protected:
    SendEventJobCore(std::optional<QString> debugLogId, QString eventUlid, std::shared_ptr<ResourceDeleter> deleter,
                     SendEventJobDiagnostics diagnostics);

    // The event's union name, its resource, its map for the log and the debug log.
    virtual QString kind() const = 0;
    virtual QString eventId() const = 0;
    virtual kit::Json payload() const = 0;
    virtual QCoro::Task<EventResponse> sendToServer() = 0;
    // The server's own version of the resource, fetched from its start and handed to where
    // refetched events go.
    virtual QCoro::Task<> refetch() = 0;

    // The stored arguments around the event's JSON.
    kit::Json argumentsWith(kit::Json event) const;
    QString textWith(const QString& event) const;

private:
    // A null payload is left out.
    QCoro::Task<> log(QString title, kit::Json payload, DebugLogEntryCategory category, DebugLogEntrySeverity severity);

    std::optional<QString> debugLogId_;
    QString eventUlid_;
    bool awaitingAnswer_ = false;
    std::shared_ptr<ResourceDeleter> deleter_;
    SendEventJobDiagnostics diagnostics_;
};

// Carries one event to the server; its result decides whether the event was accepted, is
// already known, must be sent again, or was rejected (the resource is then rebuilt). Members
// below the class, as ZynSyncEngine's (QUILLANE_EXTERN_SYNC_DOMAIN).
template <SyncEvent T>
class SendEventToServerJob final : public SendEventJobCore {
public:
    SendEventToServerJob(T event, std::optional<QString> debugLogId, QString eventUlid,
                         std::shared_ptr<ResourceDeleter> deleter, std::shared_ptr<EventSourcingService<T>> service,
                         SendEventJobDiagnostics diagnostics);

    kit::Json serializedArguments() const override;
    QString toString() const override;

    const T& event() const { return event_; }

    // Where the events refetched after a discard go (the domain's sync engine).
    using RefetchedHandler = std::function<QCoro::Task<>(std::vector<T>)>;
    void setRefetchedHandler(RefetchedHandler handler) { applyRefetched_ = std::move(handler); }

    friend bool operator==(const SendEventToServerJob& a, const SendEventToServerJob& b) {
        return a.event_ == b.event_ && a.debugLogId() == b.debugLogId() && a.eventUlid() == b.eventUlid();
    }

private:
    QString kind() const override;
    QString eventId() const override;
    kit::Json payload() const override;
    QCoro::Task<EventResponse> sendToServer() override;
    QCoro::Task<> refetch() override;

    T event_;
    std::shared_ptr<EventSourcingService<T>> service_;
    RefetchedHandler applyRefetched_;
};

template <SyncEvent T>
SendEventToServerJob<T>::SendEventToServerJob(T event, std::optional<QString> debugLogId, QString eventUlid,
                                              std::shared_ptr<ResourceDeleter> deleter,
                                              std::shared_ptr<EventSourcingService<T>> service, SendEventJobDiagnostics diagnostics)
    : SendEventJobCore(std::move(debugLogId), std::move(eventUlid), std::move(deleter), std::move(diagnostics)),
      event_(std::move(event)),
      service_(std::move(service)) {}

template <SyncEvent T>
kit::Json SendEventToServerJob<T>::serializedArguments() const {
    return argumentsWith(event_.toJson());
}

template <SyncEvent T>
QString SendEventToServerJob<T>::toString() const {
    return textWith(event_.toString());
}

template <SyncEvent T>
QString SendEventToServerJob<T>::kind() const {
    return T::baseName();
}

template <SyncEvent T>
QString SendEventToServerJob<T>::eventId() const {
    return event_.id();
}

template <SyncEvent T>
kit::Json SendEventToServerJob<T>::payload() const {
    return eventLogJson(event_);
}

template <SyncEvent T>
QCoro::Task<EventResponse> SendEventToServerJob<T>::sendToServer() {
    return service_->sendEvent(event_, eventUlid());
}

template <SyncEvent T>
QCoro::Task<> SendEventToServerJob<T>::refetch() {
    std::vector<EventReference> fromStart;
    fromStart.push_back(EventReference{event_.id(), std::nullopt});
    auto events = co_await service_->requestEvents(std::move(fromStart), false);
    if (applyRefetched_) co_await applyRefetched_(std::move(events));
}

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
