#pragma once

// The local events that what the server sends must not wipe out: those still waiting in the job
// queue.
#include "kit/json/json.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/zyn_database.h"

#include <QSet>

#include <functional>
#include <vector>

namespace quillane {

// The events made here for one aggregate that the server has not taken yet, oldest first. A
// snapshot, or an older event of the aggregate coming in (the catch-up after a restart brings
// those sent just before it), writes the server's state, which lacks them; they are applied again
// over it, as the server applies them once they go out, so a change made here does not vanish
// before it is acknowledged.
template <class T>
using WaitingLocalEvents = std::function<std::vector<T>(const QString& aggregateId)>;

// Whether the job queue stores any send job: without one, no local event waits.
inline bool anySendJobStored(ZynDatabase* database) {
    return !database->sql().select(QStringLiteral("SELECT 1 FROM jobs WHERE name = ?1 LIMIT 1"), {kSendEventToServerJobName}).empty();
}

// The waiting local events of any of `aggregateIds`, oldest first, read from the send jobs the
// queue keeps in the database's "jobs" table. The job whose attempt is running is left out: its
// event is on its way (what the server sends back may hold it already) or was just refused (what
// is fetched again is the server's answer to it). Only while it is on its way, not yet answered,
// is its event kept when `onItsWay` takes it: one the server cannot have followed with another
// event of the resource (a deletion for good) is right over what comes in whether that holds it
// or not. A row that does not read is passed over here; the queue reports it when it comes to
// revive it.
template <SyncEvent T>
std::vector<T> waitingLocalEventsOfAny(ZynDatabase* database, const RecoveringPersistentJobQueue* queue, const QSet<QString>& aggregateIds,
                                       const std::function<bool(const T&)>& onItsWay = {}) {
    std::vector<T> events;
    if (aggregateIds.isEmpty()) return events;
    const std::optional<QString> running = queue ? queue->jobInFlight() : std::nullopt;
    const auto* sending = queue ? dynamic_cast<const SendEventToServerJob<T>*>(queue->runningJob()) : nullptr;
    const bool keepRunning = onItsWay && sending && sending->isAwaitingAnswer() && onItsWay(sending->event());
    const auto rows = database->sql().select(QStringLiteral("SELECT id, arguments FROM jobs WHERE name = ?1 ORDER BY rowid ASC"),
                                             {kSendEventToServerJobName});
    for (const auto& row : rows) {
        if (running && row.text(QStringLiteral("id")) == *running && !keepRunning) continue;
        try {
            const kit::Json arguments = kit::parseJson(row.text(QStringLiteral("arguments")));
            if (!arguments.contains("kind") || !arguments["kind"].is_string() || arguments["kind"].get<QString>() != T::baseName()) continue;
            const kit::Json& event = arguments.at("event");
            // The resource is read before the whole event, which most rows do not need.
            if (!event.contains("id") || !event["id"].is_string() || !aggregateIds.contains(event["id"].get<QString>())) continue;
            events.push_back(T::fromJson(event));
        } catch (const std::exception&) {
            continue;
        }
    }
    return events;
}

// The same for one aggregate.
template <SyncEvent T>
WaitingLocalEvents<T> waitingLocalEventsInQueue(ZynDatabase* database, const RecoveringPersistentJobQueue* queue) {
    return [database, queue](const QString& aggregateId) { return waitingLocalEventsOfAny<T>(database, queue, QSet<QString>{aggregateId}); };
}

}  // namespace quillane
