/*
 * Carries a domain's sync engine operations over a method channel, with events as JSON. On the
 * window's end, IpcSyncEngineChannel turns each operation into a named call: asynchronous sends go
 * through the outbox, which works on the same channel, and synchronous ones through the translator
 * that rebuilds their exceptions. On the server engine's end, IpcSyncEngineServing picks the
 * operation by method name in handle(), runs the subclass's override and packs the result. Method
 * names and argument keys are plain strings on both ends, so a change to one needs the same change
 * to the other.
 */
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"

#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

#include <QRegularExpression>

namespace quillane {

namespace detail {

void checkEventList(const kit::Json& list) {
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of events"), kit::dumpJsonText(list));
}

// Takes the first number after "errorCode: ", so "errorCode: -7" gives -7. A text without one
// gives 0, and so does a number too large for int, because toInt() returns 0 when it fails.
int rejectedEventCodeOf(const QString& message) {
    static const QRegularExpression code(QStringLiteral("errorCode: (-?\\d+)"));
    const auto match = code.match(message);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

IpcValue sentEventAnswer(const std::optional<QString>& heldAs) {
    if (!heldAs) return IpcValue();
    kit::Json held = kit::Json::object();
    held["held"] = true;
    held["ulid"] = heldAs->toStdString();
    return jsonToIpcValue(held);
}

// A call without the mark counts as a first send.
bool sentAgain(const kit::Json& arguments) {
    return arguments.is_object() && arguments.value("again", false);
}

QStringList waitedUlidsOf(const kit::Json& arguments) {
    // For arguments that are no object, end() stands for "not found", so the one test below covers
    // both a wrong shape and a missing key.
    const auto list = arguments.is_object() ? arguments.find("ulids") : arguments.end();
    if (list == arguments.end() || !list->is_array()) {
        throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("ulids"), QStringLiteral("Expected a list of ULIDs"));
    }
    QStringList ulids;
    for (const auto& ulid : *list) {
        if (!ulid.is_string()) throw kit::ArgumentError(kit::dumpJsonText(ulid), QStringLiteral("ulids"), QStringLiteral("Expected a list of ULIDs"));
        ulids << QString::fromStdString(ulid.get<std::string>());
    }
    return ulids;
}

namespace {

// Without a ULID the key is still sent, as null, which ulidOf() reads as none at the other end.
IpcValue ipcEventCall(const kit::Json& event, const std::optional<QString>& ulid) {
    return jsonToIpcValue(kit::Json{{"event", event}, {"ulid", ulid ? kit::Json(*ulid) : kit::Json(nullptr)}});
}

}  // namespace

}  // namespace detail

// The rejection's code is recovered from the remote message's text, so other wording than
// "errorCode: " there would turn every code into 0.
RemoteExceptionTranslator syncSendFailureTranslator() {
    RemoteExceptionTranslator translator;
    translator.on(QStringLiteral("CannotReachServerException"),
                  [](const RemoteException&) { return std::make_exception_ptr(CannotReachServerException()); });
    translator.on(QStringLiteral("ServerRejectedEventException"), [](const RemoteException& remote) {
        return std::make_exception_ptr(ServerRejectedEventException(detail::rejectedEventCodeOf(remote.message())));
    });
    return translator;
}

// Members are initialised in the order the class declares them, so channel_ must stay declared
// before outbox_, which is created from it.
IpcSyncEngineChannel::IpcSyncEngineChannel(EngineContext& context, QString channelName, RemoteExceptionTranslator translator)
    : channel_(std::make_shared<ClientMethodChannel>(context, std::move(channelName))),
      translator_(std::move(translator)),
      outbox_(HeldEventOutbox::create(channel_)) {}

kit::Stream<SyncingStatus> IpcSyncEngineChannel::syncingStatus() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("syncingStatus")), [](const IpcValue& value) {
        const auto* name = value.as_string();
        if (!name) throw kit::FormatException(QStringLiteral("Expected a status name"), QString::fromStdString(value.debug()));
        return syncingStatusFromName(QString::fromStdString(*name));
    });
}

// Sent through the outbox, so that an event the helper only holds in memory is kept and can go
// again to the next helper. The answer is dropped: a caller sees the same success for a stored
// event and a held one.
QCoro::Task<> IpcSyncEngineChannel::sendEvent(kit::Json event, std::optional<QString> ulid, QString resource) {
    kit::Json arguments = kit::Json::object();
    arguments["event"] = std::move(event);
    arguments["ulid"] = ulid ? kit::Json(*ulid) : kit::Json(nullptr);
    auto sending = outbox_->send(std::move(arguments), std::move(resource));
    co_await std::move(sending);
}

// Bypasses the outbox, so a failed send is not kept here; the failure reaches the caller as
// translator_ maps it.
QCoro::Task<> IpcSyncEngineChannel::sendSynchronousEvent(kit::Json event, std::optional<QString> ulid) {
    co_await translator_.run(channel_->invokeMethod(QStringLiteral("sendSynchronousEvent"), detail::ipcEventCall(event, ulid)));
}

QCoro::Task<> IpcSyncEngineChannel::join() {
    co_await channel_->invokeMethod(QStringLiteral("join"));
}

QCoro::Task<> IpcSyncEngineChannel::leave() {
    co_await channel_->invokeMethod(QStringLiteral("leave"));
}

// The answer is converted but not checked; IpcSyncEngine<T> rejects one that is no list when it
// reads the events.
QCoro::Task<kit::Json> IpcSyncEngineChannel::requestSyncEvents() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("requestSyncEvents"));
    co_return ipcValueToJson(answer);
}

QCoro::Task<> IpcSyncEngineChannel::handleSyncEvents(kit::Json events) {
    kit::Json arguments = kit::Json::object();
    arguments["events"] = std::move(events);
    co_await channel_->invokeMethod(QStringLiteral("handleSyncEvents"), jsonToIpcValue(arguments));
}

// A "sendEvent" made this way does not pass through the outbox, so an answer saying the event is
// held is ignored.
QCoro::Task<> IpcSyncEngineChannel::callAsSent(QString method, kit::Json arguments) {
    co_await channel_->invokeMethod(std::move(method), jsonToIpcValue(arguments));
}

IpcSyncEngineServing::IpcSyncEngineServing(EngineContext& context, QString channelName) : channel_(context, std::move(channelName)) {
    // The handlers end in the subclass's virtual operations, so no call may be delivered before
    // the subclass is constructed. handle() takes the call by value: its coroutine frame then owns
    // the data that it still refers to after a suspension.
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
    channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                  [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// channel_ is declared after subscriptions_ and is therefore destroyed first, while the map its
// sink handlers use still exists.
IpcSyncEngineServing::~IpcSyncEngineServing() = default;

// The result refers into `arguments`, which must outlive its use.
const kit::Json& IpcSyncEngineServing::eventJsonOf(const kit::Json& arguments) {
    if (!arguments.is_object() || !arguments.contains("event")) {
        throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("event"), QStringLiteral("Expected an event"));
    }
    return arguments.at("event");
}

// Expects an object: the handler's sends call eventJsonOf() first, which rejects anything else. A
// missing key and an explicit null both mean no ULID.
std::optional<QString> IpcSyncEngineServing::ulidOf(const kit::Json& arguments) {
    const auto it = arguments.find("ulid");
    if (it == arguments.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw kit::ArgumentError(kit::dumpJsonText(*it), QStringLiteral("ulid"), QStringLiteral("Expected text"));
    return QString::fromStdString(it->template get<std::string>());
}

QCoro::Task<IpcValue> IpcSyncEngineServing::handle(IpcMethodCall call) {
    const QString& method = call.method;
    // Kept in the coroutine frame until the end, because the send operations take it by reference
    // and may suspend.
    const kit::Json arguments = ipcValueToJson(call.arguments);
    if (method == QLatin1String("join")) {
        co_await join();
    } else if (method == QLatin1String("leave")) {
        co_await leave();
    } else if (method == QLatin1String("sendEvent")) {
        // The wire's "sendEvent" runs sendWindowEvent(), whose result tells a stored event from a
        // held one; the answer must carry that for the window's outbox to know what to keep.
        const auto heldAs = co_await sendWindowEvent(arguments);
        co_return detail::sentEventAnswer(heldAs);
    } else if (method == QLatin1String("waitUntilStored")) {
        // The null answer goes out only once the wait is over, so the window's call stays open
        // until then.
        co_await waitUntilStored(detail::waitedUlidsOf(arguments));
    } else if (method == QLatin1String("sendSynchronousEvent")) {
        co_await sendEvent(arguments, true);
    } else if (method == QLatin1String("requestSyncEvents")) {
        const auto events = co_await requestSyncEvents();
        co_return jsonToIpcValue(events);
    } else if (method == QLatin1String("handleSyncEvents")) {
        // A local, not a temporary of the awaited call: g++ 12 loses a conditional's temporary
        // inside a co_await expression.
        const kit::Json events = arguments.is_object() ? arguments.value("events", kit::Json()) : kit::Json();
        // A call without "events" passes null on, which eventsOfJson() rejects as no list, so it
        // fails instead of passing for an empty list.
        co_await handleSyncEvents(events);
    } else {
        throw cannotHandleMethodCall(method);
    }
    co_return IpcValue();
}

void serveSyncingStatus(std::map<QString, kit::Subscription>& subscriptions, const ServerEventSinkPtr& sink,
                        const std::function<kit::Stream<SyncingStatus>()>& status) {
    if (sink->method() != QLatin1String("syncingStatus")) {
        // The error goes in before the close, so that the client learns why its stream ended.
        sink->addError(std::make_exception_ptr(
            kit::ArgumentError(sink->method(), QStringLiteral("sink.method"), QStringLiteral("Cannot handle event sink method!"))));
        sink->close();
        return;
    }
    // status() is called only for an accepted sink. The key must be the sink's id, by which the
    // serving class erases the entry later; an entry already under that id is replaced.
    subscriptions[sink->id()] = serveStream(status(), sink, [](SyncingStatus value) {
        return IpcValue(syncingStatusName(value).toStdString());
    });
}

void IpcSyncEngineServing::listen(const ServerEventSinkPtr& sink) {
    serveSyncingStatus(subscriptions_, sink, [this] { return syncingStatus(); });
}

}  // namespace quillane
