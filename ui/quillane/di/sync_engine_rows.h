#pragma once

// What the synchronised domains' rows share: a domain's ZynSyncEngine over the container's
// pieces, and the revival of its stored send jobs. Private to the container's initialisation.
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/event_sourcing/waiting_local_events.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"

#include <functional>
#include <tuple>

namespace quillane::registrations {

// A domain's ZynSyncEngine over the container's shared pieces and the domain's own.
template <class T>
std::shared_ptr<SyncEngine<T>> buildSyncEngine(DIContainer& c, const State& state, SyncDomain domain,
                                               std::function<T(const T&)> defaultUpdater, std::function<QCoro::Task<>(const T&)> handler,
                                               std::shared_ptr<EventReferencesProvider> references, std::shared_ptr<ResourceDeleter> deleter,
                                               std::shared_ptr<EventSourcingService<T>> service,
                                               std::function<void(SyncEngineParts<T>&)> adjust = {}) {
    auto debugLog = c.get<AddDebugLogEntryUseCase>();
    auto database = c.get<ZynDatabase>();
    auto errors = c.get<ErrorReportingService>();
    auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(c.get<PersistentJobQueue>());
    auto socket = std::dynamic_pointer_cast<SocketConnection>(c.get<QuillaneUserSocket>());
    if (!queue || !socket) throw DependencyException(T::baseName() + QStringLiteral("'s sync engine needs the server's job queue and socket"));

    SyncEngineParts<T> parts;
    parts.debugLog = std::move(debugLog);
    parts.database = database.get();
    parts.errorReporting = std::move(errors);
    parts.checker = state->checker(domain);
    parts.defaultUpdater = std::move(defaultUpdater);
    parts.eventHandler = std::move(handler);
    parts.referencesProvider = std::move(references);
    parts.jobQueue = queue.get();
    parts.name = T::baseName();
    parts.deleter = std::move(deleter);
    parts.service = std::move(service);
    parts.socket = std::move(socket);
    // The domain's own parts (a first sync's batch, a per-list scope).
    if (adjust) adjust(parts);
    // The engine refers to the database and the queue; it keeps their owners.
    auto engine = std::make_shared<ZynSyncEngine<T>>(std::move(parts));
    return std::shared_ptr<SyncEngine<T>>(
        std::make_shared<std::tuple<std::shared_ptr<ZynDatabase>, std::shared_ptr<RecoveringPersistentJobQueue>,
                                    std::shared_ptr<ZynSyncEngine<T>>>>(database, queue, engine),
        engine.get());
}

// A domain's changes still waiting in the server's job queue, for its handler to apply again
// over a snapshot; the database and the queue are looked up when a snapshot asks (the handler's
// row needs neither otherwise).
template <class T>
WaitingLocalEvents<T> waitingLocalEventsOf(DIContainer& container) {
    DIContainer* registry = &container;
    return [registry](const QString& aggregateId) {
        auto database = registry->get<ZynDatabase>();
        auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(registry->get<PersistentJobQueue>());
        return waitingLocalEventsInQueue<T>(database.get(), queue.get())(aggregateId);
    };
}

// The send jobs of one domain's kind, revived with the container's deleter and service; events
// fetched again after a refusal are applied as the domain's engine applies its own.
template <class T, class Deleter, class Service>
void registerJobRevival(DIContainer& container, const State& state) {
    const auto& reviver = state->configuration.sendEventJobReviver;
    if (!reviver) return;
    DIContainer* registry = &container;
    reviver->registerKind(T::baseName(), [registry](const kit::Json& event, QString ulid, std::optional<QString> jobId) {
        auto deleter = registry->get<Deleter>();
        auto service = registry->get<Service>();
        auto errors = registry->get<ErrorReportingService>();
        auto debugLog = registry->get<AddDebugLogEntryUseCase>();
        auto job = std::make_shared<SendEventToServerJob<T>>(T::fromJson(event), std::move(jobId), std::move(ulid), std::move(deleter),
                                                             std::move(service), SendEventJobDiagnostics{std::move(errors), std::move(debugLog)});
        job->setRefetchedHandler([registry](std::vector<T> events) -> QCoro::Task<> {
            co_await registry->get<SyncEngine<T>>()->handleSyncEvents(std::move(events));
        });
        return std::shared_ptr<Job>(std::move(job));
    });
}

}  // namespace quillane::registrations
