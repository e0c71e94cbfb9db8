#pragma once

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/event_reference.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// What the sync core needs of a domain's event union: the resource's UUID, the server's
// sequence id, the time it happened, the union's name and its JSON with "runtimeType".
template <class T>
concept SyncEvent = requires(const T& event, const kit::Json& json) {
    { event.id() } -> std::convertible_to<QString>;
    { event.sequenceId() } -> std::convertible_to<std::optional<std::int64_t>>;
    { event.timestamp() } -> std::convertible_to<std::optional<zyn::UtcDateTime>>;
    { T::baseName() } -> std::convertible_to<QString>;
    { event.toJson() } -> std::convertible_to<kit::Json>;
    { T::fromJson(json) } -> std::same_as<T>;
    { event.toString() } -> std::convertible_to<QString>;
};

// An event's map for log lines, breadcrumbs and debug-log entries: the union's redacted form
// (secrets such as share-link tokens hidden) where it has one, else its JSON.
template <class T>
kit::Json eventLogJson(const T& event) {
    if constexpr (requires { event.toRedactedJson(); }) {
        return event.toRedactedJson();
    } else {
        return event.toJson();
    }
}

// A domain's operations on its realtime channel.
template <class T>
class EventSourcingService {
public:
    virtual ~EventSourcingService() = default;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    // Incoming events, plus a sequence-id event for every accepted send.
    virtual kit::Stream<T> watchEvents() = 0;
    // Never fails: failures become retry responses. Without timeout the channel's default holds.
    virtual QCoro::Task<EventResponse> sendEvent(T event, QString ulid,
                                                 std::optional<std::chrono::milliseconds> timeout = std::nullopt) = 0;
    // The events after each reference. Fails with RequestEventsFailedChannelNotJoined before a join.
    virtual QCoro::Task<std::vector<T>> requestEvents(std::vector<EventReference> references, bool extend = false) = 0;
};

// Fills actor and time of an outgoing event where they are absent.
template <class T>
using EventDefaultUpdater = std::function<T(const T&)>;

// Applies one event to the local store.
template <class T>
using EventHandler = std::function<QCoro::Task<>(const T&)>;

// Applies a list of events in order in one database batch. The list stays the caller's, who
// awaits the call and keeps it for the regular handler should the batch fail: a first sync's
// list is every event of the domain, too large to copy.
template <class T>
class BatchedEventHandler {
public:
    virtual ~BatchedEventHandler() = default;
    virtual QCoro::Task<> call(const std::vector<T>& events) = 0;
};

// A batched handler only while batched handling is allowed, else nothing.
template <class T>
using BatchedEventHandlerFactory = std::function<QCoro::Task<std::shared_ptr<BatchedEventHandler<T>>>()>;

// The connection test of the realtime socket.
class SocketConnection {
public:
    virtual ~SocketConnection() = default;
    virtual bool isConnectedNow() const = 0;
};

}  // namespace quillane
