/*
 * Carries the task sync engine's operations over one IPC channel: a client half encodes events as
 * JSON and calls the server, and a handler half decodes each call, runs it on the engine it looks
 * up and encodes the answer. Ordinary sends pass through the outbox, while the other calls go
 * straight to the channel; both run through a translator for remote failures. The two halves agree
 * only through method names and argument keys, so a change to either must be made on both sides.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// These two keys are what eventCallOf reads back on the server, for "sendEvent" and
// "sendSynchronousEvent" alike.
kit::Json eventArguments(const TaskEvent& event, const std::optional<QString>& ulid) {
    kit::Json arguments = kit::Json::object();
    arguments["event"] = event.toJson();
    arguments["ulid"] = ulid;
    return arguments;
}

// Each element must be an event's JSON object.
std::vector<TaskEvent> eventsOf(const kit::Json& list, const char* name) {
    // Anything but an array fails here, including the null that handle passes on when a call
    // carries no "events"; an empty array gives an empty vector.
    if (!list.is_array()) {
        throw kit::ArgumentError(kit::dumpJsonText(list), QString::fromLatin1(name), QStringLiteral("Expected a list of events"));
    }
    std::vector<TaskEvent> events;
    events.reserve(list.size());
    for (const auto& json : list) {
        if (!json.is_object()) {
            throw kit::ArgumentError(kit::dumpJsonText(json), QString::fromLatin1(name), QStringLiteral("Expected an event object"));
        }
        events.push_back(TaskEvent::fromJson(json));
    }
    return events;
}

struct EventCall {
    TaskEvent event;
    std::optional<QString> ulid;
};

EventCall eventCallOf(const IpcValue& arguments) {
    const kit::Json json = ipcValueToJson(arguments);
    // A payload that is no object is folded into the not-found case, so one test covers it, a
    // missing key and a value that is no object. The end() check must come first because it guards
    // the dereference.
    const auto event = json.is_object() ? json.find("event") : json.end();
    if (event == json.end() || !event->is_object()) {
        throw kit::ArgumentError(kit::dumpJsonText(json), QStringLiteral("event"), QStringLiteral("Expected an event object"));
    }
    return EventCall{TaskEvent::fromJson(*event), ipcOptionalTextArgument(arguments, "ulid")};
}

}  // namespace

IpcTasksSyncEngine::IpcTasksSyncEngine(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kTasksSyncEngineChannel)),
      translator_(syncSendFailureTranslator()),
      outbox_(HeldEventOutbox::create(channel_)) {}

kit::Stream<SyncingStatus> IpcTasksSyncEngine::syncingStatus() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("syncingStatus")), [](const IpcValue& value) {
        const auto* name = value.as_string();
        if (!name) throw kit::FormatException(QStringLiteral("A syncing status is a name"), QString::fromStdString(value.debug()));
        return syncingStatusFromName(QString::fromStdString(*name));
    });
}

QCoro::Task<> IpcTasksSyncEngine::invoke(QString method, IpcValue arguments) {
    co_await translator_.run(channel_->invokeMethod(std::move(method), std::move(arguments)));
}

// Goes past the outbox even when the method is "sendEvent", since invoke calls the channel
// directly.
QCoro::Task<> IpcTasksSyncEngine::callAsSent(QString method, kit::Json arguments) {
    const IpcValue value = jsonToIpcValue(arguments);
    co_await invoke(std::move(method), value);
}

QCoro::Task<> IpcTasksSyncEngine::sendEvent(TaskEvent event, std::optional<QString> ulid) {
    co_await translator_.run(outbox_->send(eventArguments(event, ulid), event.id()));
}

QCoro::Task<> IpcTasksSyncEngine::sendSynchronousEvent(TaskEvent event, std::optional<QString> ulid) {
    // Awaits the server's answer directly instead of handing the event to the outbox, so a failed
    // send surfaces in this caller.
    co_await invoke(QStringLiteral("sendSynchronousEvent"), jsonToIpcValue(eventArguments(event, ulid)));
}

QCoro::Task<> IpcTasksSyncEngine::join() { co_await invoke(QStringLiteral("join")); }

QCoro::Task<> IpcTasksSyncEngine::leave() { co_await invoke(QStringLiteral("leave")); }

QCoro::Task<std::vector<TaskEvent>> IpcTasksSyncEngine::requestSyncEvents() {
    // Calls the channel itself because invoke drops the result, which is needed here.
    const IpcValue result = co_await translator_.run(channel_->invokeMethod(QStringLiteral("requestSyncEvents")));
    co_return eventsOf(ipcValueToJson(result), "requestSyncEvents");
}

QCoro::Task<> IpcTasksSyncEngine::handleSyncEvents(std::vector<TaskEvent> events) {
    kit::Json arguments = kit::Json::object();
    arguments["events"] = detail::eventsJson(events);
    co_await invoke(QStringLiteral("handleSyncEvents"), jsonToIpcValue(arguments));
}

void IpcTasksSyncEngine::resetSyncingStatus() {
    throw kit::UnsupportedError(QStringLiteral("resetSyncingStatus() is not supported over IPC"));
}

IpcTasksSyncEngineHandler::IpcTasksSyncEngineHandler(EngineContext& context, EngineLookup engine)
    : engine_(std::move(engine)), channel_(context, kTasksSyncEngineChannel) {
    // The callbacks capture this and use engine_ and subscriptions_; channel_ is declared after
    // both, so it is built last and destroyed first.
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
    channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                  [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

QCoro::Task<IpcValue> IpcTasksSyncEngineHandler::handle(IpcMethodCall call) {
    // The call is a parameter and lives in the coroutine frame, which keeps this reference valid
    // across the co_awaits below.
    const auto& method = call.method;
    if (method == QLatin1String("join")) {
        co_await engine_()->join();
    } else if (method == QLatin1String("leave")) {
        co_await engine_()->leave();
    } else if (method == QLatin1String("sendEvent")) {
        auto decoded = eventCallOf(call.arguments);
        // The task is created in one statement and awaited in another, so a named pointer has to
        // keep the engine alive in between. In the one-line branches the temporary from engine_()
        // lives until the awaiting expression ends.
        auto engine = engine_();
        auto sending = engine->sendWindowEvent(std::move(decoded.event), std::move(decoded.ulid), detail::sentAgain(ipcValueToJson(call.arguments)));
        const auto heldAs = co_await std::move(sending);
        co_return detail::sentEventAnswer(heldAs);
    } else if (method == QLatin1String("waitUntilStored")) {
        auto engine = engine_();
        auto waiting = engine->waitUntilStored(detail::waitedUlidsOf(ipcValueToJson(call.arguments)));
        co_await std::move(waiting);
    } else if (method == QLatin1String("sendSynchronousEvent")) {
        auto decoded = eventCallOf(call.arguments);
        co_await engine_()->sendSynchronousEvent(std::move(decoded.event), std::move(decoded.ulid));
    } else if (method == QLatin1String("requestSyncEvents")) {
        const auto events = co_await engine_()->requestSyncEvents();
        co_return jsonToIpcValue(detail::eventsJson(events));
    } else if (method == QLatin1String("handleSyncEvents")) {
        const kit::Json arguments = ipcValueToJson(call.arguments);
        const auto list = arguments.is_object() && arguments.contains("events") ? arguments["events"] : kit::Json();
        co_await engine_()->handleSyncEvents(eventsOf(list, "events"));
    } else {
        throw cannotHandleMethodCall(method);
    }
    co_return IpcValue();
}

void IpcTasksSyncEngineHandler::listen(const ServerEventSinkPtr& sink) {
    // The lookup sits inside the lambda, so the engine is the one current when the lambda runs,
    // not the one from the handler's construction.
    serveSyncingStatus(subscriptions_, sink, [this] { return engine_()->syncingStatus(); });
}

}  // namespace quillane
