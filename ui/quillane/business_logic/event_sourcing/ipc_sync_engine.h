#pragma once

// A domain's sync engine across the inter-engine IPC: the server engine's handler serves the
// engine on one channel ("AccountSyncEngine", say); a client engine's proxy forwards every
// operation there. Events cross as their JSON, the status as its name.
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/business_logic/event_sourcing/held_event_outbox.h"
#include "ui/quillane/business_logic/event_sourcing/started_task.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/remote_exception_translator.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <functional>
#include <map>

namespace quillane {

namespace detail {

// Fails with FormatException "Expected a list of events" unless `list` is a JSON list.
void checkEventList(const kit::Json& list);

// Every element of a JSON list read as an event, in order; fails on the first that is none.
template <SyncEvent T>
std::vector<T> eventsOfJson(const kit::Json& list) {
    checkEventList(list);
    std::vector<T> events;
    events.reserve(list.size());
    for (const auto& event : list) events.push_back(T::fromJson(event));
    return events;
}

template <SyncEvent T>
kit::Json eventsJson(const std::vector<T>& events) {
    kit::Json list = kit::Json::array();
    for (const T& event : events) list.push_back(event.toJson());
    return list;
}

// The error code of a rejected event, from its text "ServerRejectedEventException(errorCode: 432)".
int rejectedEventCodeOf(const QString& message);

// A window's "sendEvent" answered: null when the event is stored, {"held": true, "ulid"} when the
// engine holds it in memory only (see SyncEngine::sendWindowEvent).
IpcValue sentEventAnswer(const std::optional<QString>& heldAs);
// Whether a "sendEvent" call's arguments mark an event the window sends again ("again": true).
bool sentAgain(const kit::Json& arguments);
// The ULIDs of a "waitUntilStored" call; fails with ArgumentError "Expected a list of ULIDs".
QStringList waitedUlidsOf(const kit::Json& arguments);

}  // namespace detail

// Raises a synchronous send's failures in a window as the exceptions they were in the server
// engine (CannotReachServerException, ServerRejectedEventException with its code), for domains
// whose callers tell them apart in every engine.
RemoteExceptionTranslator syncSendFailureTranslator();

// A window's end of a domain's engine channel, whatever the domain's events: each operation as
// it crosses, events as their JSON, the status as its name (compiled once, ipc_sync_engine.cpp).
// A synchronous send's failure is raised through `translator`.
class IpcSyncEngineChannel {
public:
    IpcSyncEngineChannel(EngineContext& context, QString channelName, RemoteExceptionTranslator translator);

    kit::Stream<SyncingStatus> syncingStatus();
    // An event of `resource` (its id).
    QCoro::Task<> sendEvent(kit::Json event, std::optional<QString> ulid, QString resource);
    QCoro::Task<> sendSynchronousEvent(kit::Json event, std::optional<QString> ulid);
    QCoro::Task<> join();
    QCoro::Task<> leave();
    // The events' list as it came.
    QCoro::Task<kit::Json> requestSyncEvents();
    QCoro::Task<> handleSyncEvents(kit::Json events);
    QCoro::Task<> callAsSent(QString method, kit::Json arguments);

private:
    std::shared_ptr<ClientMethodChannel> channel_;
    RemoteExceptionTranslator translator_;
    std::shared_ptr<HeldEventOutbox> outbox_;
};

// Serves the stream `status` gives (status names) into a client's "syncingStatus" sink, its
// subscription kept under the sink's id; any other stream fails with "Cannot handle event sink
// method!" and ends.
void serveSyncingStatus(std::map<QString, kit::Subscription>& subscriptions, const ServerEventSinkPtr& sink,
                        const std::function<kit::Stream<SyncingStatus>()>& status);

// A synchronous send's failure is raised through `translator` (by default it stays the IPC's
// RemoteException).
template <SyncEvent T>
class IpcSyncEngine : public SyncEngine<T> {
public:
    IpcSyncEngine(EngineContext& context, QString channelName, RemoteExceptionTranslator translator = {})
        : channel_(context, std::move(channelName), std::move(translator)) {}

    kit::Stream<SyncingStatus> syncingStatus() override;
    QCoro::Task<> sendEvent(T event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> sendSynchronousEvent(T event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::vector<T>> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(std::vector<T> events) override;
    // The status lives in the server engine; a window has nothing to reset.
    void resetSyncingStatus() override {}

    // One call as it crosses the channel, its arguments in their JSON form, unchecked here (for a
    // peer that speaks the wire form itself, like the cross-process probe).
    QCoro::Task<> callAsSent(QString method, kit::Json arguments);

private:
    IpcSyncEngineChannel channel_;
};

// The server engine's end of a domain's engine channel, whatever the domain's events (compiled
// once, ipc_sync_engine.cpp): it answers the methods "join", "leave", "sendEvent" (as
// sentEventAnswer), "sendSynchronousEvent", "requestSyncEvents", "handleSyncEvents" and
// "waitUntilStored" and the stream
// "syncingStatus" (status names), one subscription per client stream, through the served engine's
// operations below. Other methods fail with "Cannot handle method call!", other streams with
// "Cannot handle event sink method!".
class IpcSyncEngineServing {
public:
    virtual ~IpcSyncEngineServing();
    IpcSyncEngineServing(const IpcSyncEngineServing&) = delete;
    IpcSyncEngineServing& operator=(const IpcSyncEngineServing&) = delete;

protected:
    IpcSyncEngineServing(EngineContext& context, QString channelName);

    // The served engine's operations, each on the engine of the time of the call.
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    // The call's arguments: its event's JSON under "event", the ULID (text or null) under "ulid".
    virtual QCoro::Task<> sendEvent(const kit::Json& arguments, bool synchronous) = 0;
    // A window's asynchronous send (sendWindowEvent): the ULID the event is held under, if held.
    virtual QCoro::Task<std::optional<QString>> sendWindowEvent(const kit::Json& arguments) = 0;
    virtual QCoro::Task<> waitUntilStored(QStringList ulids) = 0;
    virtual QCoro::Task<kit::Json> requestSyncEvents() = 0;
    virtual QCoro::Task<> handleSyncEvents(const kit::Json& events) = 0;
    virtual kit::Stream<SyncingStatus> syncingStatus() = 0;

    // The event's JSON of a send's arguments; fails with ArgumentError "Expected an event".
    static const kit::Json& eventJsonOf(const kit::Json& arguments);
    // Fails with ArgumentError "Expected text" for a ULID that is no text.
    static std::optional<QString> ulidOf(const kit::Json& arguments);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);
    void listen(const ServerEventSinkPtr& sink);

    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

namespace detail {

// Where a handler finds the engine it serves; a base of its own, so that it is made before the
// channel and goes after it.
template <SyncEvent T>
struct ServedSyncEngine {
    std::function<std::shared_ptr<SyncEngine<T>>()> engine_;
};

}  // namespace detail

// Serves the engine that `engine` gives at the time of each call. An event that does not read
// fails its call before anything is sent or handled.
template <SyncEvent T>
class IpcSyncEngineHandler : private detail::ServedSyncEngine<T>, public IpcSyncEngineServing {
public:
    using EngineProvider = std::function<std::shared_ptr<SyncEngine<T>>()>;

    IpcSyncEngineHandler(EngineContext& context, QString channelName, EngineProvider engine)
        : detail::ServedSyncEngine<T>{std::move(engine)}, IpcSyncEngineServing(context, std::move(channelName)) {}

private:
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<> sendEvent(const kit::Json& arguments, bool synchronous) override;
    QCoro::Task<std::optional<QString>> sendWindowEvent(const kit::Json& arguments) override;
    QCoro::Task<> waitUntilStored(QStringList ulids) override;
    QCoro::Task<kit::Json> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(const kit::Json& events) override;
    kit::Stream<SyncingStatus> syncingStatus() override;
};

// The members, out of the classes so that a domain's extern template keeps every other file from
// compiling them (coroutines defined in a class body are compiled wherever they are seen).

template <SyncEvent T>
kit::Stream<SyncingStatus> IpcSyncEngine<T>::syncingStatus() {
    return channel_.syncingStatus();
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::sendEvent(T event, std::optional<QString> ulid) {
    return detail::startedTask([&] { return channel_.sendEvent(event.toJson(), std::move(ulid), event.id()); });
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::sendSynchronousEvent(T event, std::optional<QString> ulid) {
    return detail::startedTask([&] { return channel_.sendSynchronousEvent(event.toJson(), std::move(ulid)); });
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::join() {
    return channel_.join();
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::leave() {
    return channel_.leave();
}

template <SyncEvent T>
QCoro::Task<std::vector<T>> IpcSyncEngine<T>::requestSyncEvents() {
    const kit::Json list = co_await channel_.requestSyncEvents();
    co_return detail::eventsOfJson<T>(list);
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::handleSyncEvents(std::vector<T> events) {
    return detail::startedTask([&] { return channel_.handleSyncEvents(detail::eventsJson(events)); });
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::callAsSent(QString method, kit::Json arguments) {
    return channel_.callAsSent(std::move(method), std::move(arguments));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngineHandler<T>::join() {
    auto engine = this->engine_();
    auto joining = engine->join();
    return detail::keepingAlive(std::move(engine), std::move(joining));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngineHandler<T>::leave() {
    auto engine = this->engine_();
    auto leaving = engine->leave();
    return detail::keepingAlive(std::move(engine), std::move(leaving));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngineHandler<T>::sendEvent(const kit::Json& arguments, bool synchronous) {
    T event = T::fromJson(eventJsonOf(arguments));
    auto engine = this->engine_();
    auto ulid = ulidOf(arguments);
    auto sending = synchronous ? engine->sendSynchronousEvent(std::move(event), std::move(ulid))
                               : engine->sendEvent(std::move(event), std::move(ulid));
    return detail::keepingAlive(std::move(engine), std::move(sending));
}

template <SyncEvent T>
QCoro::Task<std::optional<QString>> IpcSyncEngineHandler<T>::sendWindowEvent(const kit::Json& arguments) {
    T event = T::fromJson(eventJsonOf(arguments));
    auto engine = this->engine_();
    auto sending = engine->sendWindowEvent(std::move(event), ulidOf(arguments), detail::sentAgain(arguments));
    co_return co_await std::move(sending);
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngineHandler<T>::waitUntilStored(QStringList ulids) {
    auto engine = this->engine_();
    auto waiting = engine->waitUntilStored(std::move(ulids));
    return detail::keepingAlive(std::move(engine), std::move(waiting));
}

template <SyncEvent T>
QCoro::Task<kit::Json> IpcSyncEngineHandler<T>::requestSyncEvents() {
    const auto events = co_await this->engine_()->requestSyncEvents();
    co_return detail::eventsJson(events);
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngineHandler<T>::handleSyncEvents(const kit::Json& events) {
    auto read = detail::eventsOfJson<T>(events);
    auto engine = this->engine_();
    auto handling = engine->handleSyncEvents(std::move(read));
    return detail::keepingAlive(std::move(engine), std::move(handling));
}

template <SyncEvent T>
kit::Stream<SyncingStatus> IpcSyncEngineHandler<T>::syncingStatus() {
    return this->engine_()->syncingStatus();
}

}  // namespace quillane

// A domain compiles its IPC proxy and handler once, in one .cpp of its own, instead of in every
// file that includes its header (the container's configuration and the tests include all eight):
//   the domain's header:   QUILLANE_EXTERN_IPC_SYNC_DOMAIN(TeamEvent);
//   one .cpp of the domain: QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::TeamEvent);
#define QUILLANE_EXTERN_IPC_SYNC_DOMAIN(Event)                    \
    extern template class ::quillane::IpcSyncEngine<Event>;       \
    extern template class ::quillane::IpcSyncEngineHandler<Event>
#define QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(Event)        \
    template class ::quillane::IpcSyncEngine<Event>;       \
    template class ::quillane::IpcSyncEngineHandler<Event>
