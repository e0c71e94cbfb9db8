#pragma once

// A domain's sync engine across the inter-engine IPC: the server engine's handler serves the
// engine on one channel ("AccountSyncEngine", say); a client engine's proxy forwards every
// operation there. Events cross as their JSON, the status as its name.
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/remote_exception_translator.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QRegularExpression>

#include <functional>
#include <map>

namespace quillane {

namespace detail {

inline IpcValue ipcEventCall(const kit::Json& event, const std::optional<QString>& ulid) {
    return jsonToIpcValue(kit::Json{{"event", event}, {"ulid", ulid ? kit::Json(*ulid) : kit::Json(nullptr)}});
}

// Every element of a JSON list read as an event, in order; fails on the first that is none.
template <SyncEvent T>
std::vector<T> eventsOfJson(const kit::Json& list) {
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of events"), kit::dumpJsonText(list));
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
inline int rejectedEventCodeOf(const QString& message) {
    static const QRegularExpression code(QStringLiteral("errorCode: (-?\\d+)"));
    const auto match = code.match(message);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace detail

// Raises a synchronous send's failures in a window as the exceptions they were in the server
// engine (CannotReachServerException, ServerRejectedEventException with its code), for domains
// whose callers tell them apart in every engine.
inline RemoteExceptionTranslator syncSendFailureTranslator() {
    RemoteExceptionTranslator translator;
    translator.on(QStringLiteral("CannotReachServerException"),
                  [](const RemoteException&) { return std::make_exception_ptr(CannotReachServerException()); });
    translator.on(QStringLiteral("ServerRejectedEventException"), [](const RemoteException& remote) {
        return std::make_exception_ptr(ServerRejectedEventException(detail::rejectedEventCodeOf(remote.message())));
    });
    return translator;
}

// A synchronous send's failure is raised through `translator` (by default it stays the IPC's
// RemoteException).
template <SyncEvent T>
class IpcSyncEngine : public SyncEngine<T> {
public:
    IpcSyncEngine(EngineContext& context, QString channelName, RemoteExceptionTranslator translator = {})
        : channel_(std::make_shared<ClientMethodChannel>(context, std::move(channelName))), translator_(std::move(translator)) {}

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
    std::shared_ptr<ClientMethodChannel> channel_;
    RemoteExceptionTranslator translator_;
};

// Serves the engine that `engine` gives at the time of each call. An event that does not read
// fails its call before anything is sent or handled.
template <SyncEvent T>
class IpcSyncEngineHandler {
public:
    using EngineProvider = std::function<std::shared_ptr<SyncEngine<T>>()>;

    IpcSyncEngineHandler(EngineContext& context, QString channelName, EngineProvider engine)
        : engine_(std::move(engine)), channel_(context, std::move(channelName)) {
        channel_.setMethodCallHandler(
            [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
        channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                      [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
    }
    virtual ~IpcSyncEngineHandler() = default;
    IpcSyncEngineHandler(const IpcSyncEngineHandler&) = delete;
    IpcSyncEngineHandler& operator=(const IpcSyncEngineHandler&) = delete;

private:
    static std::optional<QString> ulidOf(const kit::Json& arguments) {
        const auto it = arguments.find("ulid");
        if (it == arguments.end() || it->is_null()) return std::nullopt;
        if (!it->is_string()) throw kit::ArgumentError(kit::dumpJsonText(*it), QStringLiteral("ulid"), QStringLiteral("Expected text"));
        return QString::fromStdString(it->template get<std::string>());
    }
    static T eventOf(const kit::Json& arguments) {
        if (!arguments.is_object() || !arguments.contains("event")) {
            throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("event"), QStringLiteral("Expected an event"));
        }
        return T::fromJson(arguments.at("event"));
    }

    QCoro::Task<IpcValue> handle(IpcMethodCall call);
    void listen(const ServerEventSinkPtr& sink);

    EngineProvider engine_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

// The members, out of the classes so that a domain's extern template keeps every other file from
// compiling them (coroutines defined in a class body are compiled wherever they are seen).

template <SyncEvent T>
kit::Stream<SyncingStatus> IpcSyncEngine<T>::syncingStatus() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("syncingStatus")), [](const IpcValue& value) {
        const auto* name = value.as_string();
        if (!name) throw kit::FormatException(QStringLiteral("Expected a status name"), QString::fromStdString(value.debug()));
        return syncingStatusFromName(QString::fromStdString(*name));
    });
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::sendEvent(T event, std::optional<QString> ulid) {
    co_await channel_->invokeMethod(QStringLiteral("sendEvent"), detail::ipcEventCall(event.toJson(), ulid));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::sendSynchronousEvent(T event, std::optional<QString> ulid) {
    co_await translator_.run(channel_->invokeMethod(QStringLiteral("sendSynchronousEvent"), detail::ipcEventCall(event.toJson(), ulid)));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::join() {
    co_await channel_->invokeMethod(QStringLiteral("join"));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::leave() {
    co_await channel_->invokeMethod(QStringLiteral("leave"));
}

template <SyncEvent T>
QCoro::Task<std::vector<T>> IpcSyncEngine<T>::requestSyncEvents() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("requestSyncEvents"));
    co_return detail::eventsOfJson<T>(ipcValueToJson(answer));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::handleSyncEvents(std::vector<T> events) {
    kit::Json arguments = kit::Json::object();
    arguments["events"] = detail::eventsJson(events);
    co_await channel_->invokeMethod(QStringLiteral("handleSyncEvents"), jsonToIpcValue(arguments));
}

template <SyncEvent T>
QCoro::Task<> IpcSyncEngine<T>::callAsSent(QString method, kit::Json arguments) {
    co_await channel_->invokeMethod(std::move(method), jsonToIpcValue(arguments));
}

template <SyncEvent T>
QCoro::Task<IpcValue> IpcSyncEngineHandler<T>::handle(IpcMethodCall call) {
    const QString& method = call.method;
    const kit::Json arguments = ipcValueToJson(call.arguments);
    if (method == QLatin1String("join")) {
        co_await engine_()->join();
    } else if (method == QLatin1String("leave")) {
        co_await engine_()->leave();
    } else if (method == QLatin1String("sendEvent")) {
        T event = eventOf(arguments);
        co_await engine_()->sendEvent(std::move(event), ulidOf(arguments));
    } else if (method == QLatin1String("sendSynchronousEvent")) {
        T event = eventOf(arguments);
        co_await engine_()->sendSynchronousEvent(std::move(event), ulidOf(arguments));
    } else if (method == QLatin1String("requestSyncEvents")) {
        const auto events = co_await engine_()->requestSyncEvents();
        co_return jsonToIpcValue(detail::eventsJson(events));
    } else if (method == QLatin1String("handleSyncEvents")) {
        auto events = detail::eventsOfJson<T>(arguments.is_object() ? arguments.value("events", kit::Json()) : kit::Json());
        co_await engine_()->handleSyncEvents(std::move(events));
    } else {
        throw cannotHandleMethodCall(method);
    }
    co_return IpcValue();
}

template <SyncEvent T>
void IpcSyncEngineHandler<T>::listen(const ServerEventSinkPtr& sink) {
    if (sink->method() != QLatin1String("syncingStatus")) {
        sink->addError(std::make_exception_ptr(
            kit::ArgumentError(sink->method(), QStringLiteral("sink.method"), QStringLiteral("Cannot handle event sink method!"))));
        sink->close();
        return;
    }
    subscriptions_[sink->id()] = serveStream(engine_()->syncingStatus(), sink, [](SyncingStatus status) {
        return IpcValue(syncingStatusName(status).toStdString());
    });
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
