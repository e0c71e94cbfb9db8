/*
 * Bridges the user socket and its channels over IPC, with client proxies on one side and handlers
 * that drive the real objects on the other. A proxy holds no connection state; it sends its topic
 * and params with each channel call, and the handler finds the real channel by topic. The channel
 * handler keeps one real channel per topic, counts joins per client in `joins_`, and leaves the
 * channel when the last client is gone. Streams run through event sinks: `subscriptions_` holds
 * them by sink id, while listens that come before the topic's channel exists wait in `pending_`
 * until a join creates it.
 */
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

using panecraft::ValueMap;

// The part of a call's arguments that names a channel, as IpcQuillaneChannel::arguments writes it.
struct ChannelData {
    QString topic;
    kit::Json params;
};

// Null params become an empty object, so the channel factory gets an object rather than null in
// that case.
ChannelData channelDataOf(const IpcValue& arguments) {
    const auto& data = ipcArgument(arguments, "channelData");
    const auto& params = ipcArgument(data, "params");
    return {ipcTextArgument(data, "topic"), params.is_null() ? kit::Json::object() : ipcValueToJson(params)};
}

// Sent as a JSON array, which watchUserPresences on the client side reads back user by user; no
// users gives an empty array, not null.
IpcValue presencesValue(const std::vector<UserPresenceData>& users) {
    kit::Json list = kit::Json::array();
    for (const auto& user : users) list.push_back(user.toJson());
    return jsonToIpcValue(list);
}

}  // namespace

// ---- client side

IpcQuillaneChannel::IpcQuillaneChannel(std::shared_ptr<ClientMethodChannel> channel, QString topic, kit::Json params)
    : channel_(std::move(channel)), topic_(std::move(topic)), params_(std::move(params)) {}

// Nests topic and params under "channelData", the shape channelDataOf reads, and puts
// call-specific values such as "event" beside it at the top level.
IpcValue IpcQuillaneChannel::arguments(std::vector<std::pair<std::string, IpcValue>> extra) const {
    ValueMap map{{"channelData", ValueMap{{"topic", topic_.toStdString()}, {"params", jsonToIpcValue(params_)}}}};
    for (auto& [key, value] : extra) map.insert(IpcValue(key), std::move(value));
    return map;
}

QCoro::Task<kit::Json> IpcQuillaneChannel::join() {
    co_return ipcValueToJson(co_await channel_->invokeMethod(QStringLiteral("join"), arguments()));
}

QCoro::Task<> IpcQuillaneChannel::leave() { co_await channel_->invokeMethod(QStringLiteral("leave"), arguments()); }

QCoro::Task<QuillaneChannelPushResponse> IpcQuillaneChannel::push(QString event, kit::Json payload,
                                                                  std::optional<std::chrono::milliseconds> timeout) {
    // Built before the call: the coroutine keeps a plain value rather than an initializer list.
    std::vector<std::pair<std::string, IpcValue>> extra;
    extra.emplace_back("event", IpcValue(event.toStdString()));
    extra.emplace_back("payload", jsonToIpcValue(payload));
    // Sent as a count of milliseconds, so two seconds travels as 2000. No timeout travels as null,
    // which the handler's as_i64 check turns back into an empty limit.
    extra.emplace_back("timeout", timeout ? IpcValue(std::int64_t(timeout->count())) : IpcValue());
    IpcValue callArguments = arguments(std::move(extra));
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("push"), std::move(callArguments));
    co_return pushResponseFromJson(ipcValueToJson(result));
}

kit::Stream<kit::Json> IpcQuillaneChannel::watch(const QString& eventName) {
    return kit::map(channel_->receiveBroadcastStream(
                        QStringLiteral("watch"), arguments({{"eventName", IpcValue(eventName.toStdString())}, {"replay", IpcValue(false)}})),
                    [](const IpcValue& value) { return ipcValueToJson(value); });
}

kit::Stream<std::vector<UserPresenceData>> IpcQuillaneChannel::watchUserPresences() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchUserPresences"), arguments()), [](const IpcValue& value) {
        std::vector<UserPresenceData> users;
        for (const auto& user : ipcValueToJson(value)) users.push_back(UserPresenceData::fromJson(user));
        return users;
    });
}

// All channel proxies of this socket share `channels_`; the topic in each call's arguments tells
// them apart.
IpcQuillaneUserSocket::IpcQuillaneUserSocket(EngineContext& context)
    : socketChannel_(std::make_shared<ClientMethodChannel>(context, kQuillaneUserSocketChannel)),
      channels_(std::make_shared<ClientMethodChannel>(context, kQuillaneChannelChannel)) {}

QCoro::Task<> IpcQuillaneUserSocket::connect() { co_await socketChannel_->invokeMethod(QStringLiteral("connect")); }

QCoro::Task<> IpcQuillaneUserSocket::disconnect() { co_await socketChannel_->invokeMethod(QStringLiteral("disconnect")); }

QCoro::Task<bool> IpcQuillaneUserSocket::isConnected() {
    const IpcValue result = co_await socketChannel_->invokeMethod(QStringLiteral("isConnected"));
    const auto* flag = result.as_bool();
    // A null answer, which the handler gives for methods it does not know, raises an error here
    // instead of passing for "not connected".
    if (!flag) throw kit::FormatException(QStringLiteral("isConnected did not answer a bool"), QString::fromStdString(result.debug()));
    co_return *flag;
}

kit::Stream<SocketConnectionStatus> IpcQuillaneUserSocket::connectionStateChanges() {
    return kit::map(socketChannel_->receiveBroadcastStream(QStringLiteral("connectionStateChanges")), [](const IpcValue& value) {
        const auto* name = value.as_string();
        // A value that is not text is looked up by its debug text, so the lookup still receives
        // something that describes what arrived.
        return socketConnectionStatusByName(name ? QString::fromStdString(*name) : QString::fromStdString(value.debug()));
    });
}

kit::Stream<QString> IpcQuillaneUserSocket::refusedChanges() {
    return kit::map(socketChannel_->receiveBroadcastStream(QStringLiteral("refusedChanges")), [](const IpcValue& value) {
        const auto* name = value.as_string();
        return name ? QString::fromStdString(*name) : QString::fromStdString(value.debug());
    });
}

// Makes a new proxy on each call and sends nothing yet. Two proxies of one topic still reach the
// same real channel, because the handler keys channels by topic.
std::shared_ptr<QuillaneChannel> IpcQuillaneUserSocket::channel(const QString& topic, kit::Json params) {
    return std::make_shared<IpcQuillaneChannel>(channels_, topic, std::move(params));
}

// ---- server side

IpcQuillaneUserSocketHandler::IpcQuillaneUserSocketHandler(EngineContext& context, std::shared_ptr<QuillaneUserSocket> socket)
    : socket_(std::move(socket)), channel_(context, kQuillaneUserSocketChannel) {
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
    channel_.setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            if (sink->method() == QLatin1String("refusedChanges")) {
                // Stored under the sink's id so that the cancel handler below can drop exactly
                // this subscription.
                subscriptions_[sink->id()] =
                    serveStream(socket_->refusedChanges(), sink, [](const QString& event) { return IpcValue(event.toStdString()); });
                return;
            }
            if (sink->method() != QLatin1String("connectionStateChanges")) return;
            subscriptions_[sink->id()] = serveStream(socket_->connectionStateChanges(), sink, [](SocketConnectionStatus status) {
                return IpcValue(socketConnectionStatusName(status).toStdString());
            });
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// connect and disconnect answer null too, but only after the socket's own call has finished; an
// exception from it leaves through this coroutine.
QCoro::Task<IpcValue> IpcQuillaneUserSocketHandler::handle(IpcMethodCall call) {
    if (call.method == QLatin1String("connect")) {
        co_await socket_->connect();
    } else if (call.method == QLatin1String("disconnect")) {
        co_await socket_->disconnect();
    } else if (call.method == QLatin1String("isConnected")) {
        co_return IpcValue(co_await socket_->isConnected());
    }
    // Another method is answered with null: an older helper answers a newer window so.
    co_return IpcValue();
}

// The factory lambda holds its own shared pointer, which keeps the socket alive as long as the
// handler's factory exists.
IpcQuillaneChannelHandler::IpcQuillaneChannelHandler(EngineContext& context, std::shared_ptr<QuillaneUserSocket> socket)
    : IpcQuillaneChannelHandler(context, [socket](const QString& topic, const kit::Json& params) { return socket->channel(topic, params); }) {}

IpcQuillaneChannelHandler::IpcQuillaneChannelHandler(EngineContext& context, ChannelFactory factory)
    : factory_(std::move(factory)), channel_(context, kQuillaneChannelChannel) {
    channel_.setMethodCallHandler(
        [this](const QString& clientId, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(clientId, std::move(call)); });
    // A window that went away leaves nothing joined on its behalf.
    channel_.setClientDisconnectedCallback([this](const QString& clientId) {
        // Topics are collected first because releaseJoin erases entries from `joins_`, which would
        // invalidate the iterator of a loop still walking it.
        std::vector<QString> topics;
        for (const auto& [topic, clients] : joins_) {
            if (clients.contains(clientId)) topics.push_back(topic);
        }
        for (const auto& topic : topics) {
            // Passing true drops the client's joins whatever their count, since it can send no
            // more leaves. This callback cannot await, so the leave runs detached and its error is
            // discarded.
            if (releaseJoin(topic, clientId, true)) kit::startDetached(leaveChannel(topic), [](std::exception_ptr) {});
        }
    });
    channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                  [this](const ServerEventSinkPtr& sink) {
                                      subscriptions_.erase(sink->id());
                                      // A listener may cancel before its topic is joined; its
                                      // queued start is removed as well, so the next join does not
                                      // run it.
                                      for (auto& [topic, actions] : pending_) {
                                          std::erase_if(actions, [&](const auto& a) { return a.first == sink->id(); });
                                      }
                                  });
}

// Returns true when no client holds the topic any more, so the caller should leave the channel. If
// window A joined twice and B once, A's first leave lowers its count to 1 and its second removes
// A, both returning false; B's leave then empties the topic and returns true. A client without a
// join changes nothing while others hold the topic, and an unknown topic returns true.
bool IpcQuillaneChannelHandler::releaseJoin(const QString& topic, const QString& clientId, bool all) {
    auto found = joins_.find(topic);
    if (found == joins_.end()) return true;
    auto& clients = found->second;
    auto client = clients.find(clientId);
    if (client != clients.end() && (all || --client->second == 0)) clients.erase(client);
    if (!clients.empty()) return false;
    joins_.erase(found);
    return true;
}

// The channel is moved out of the map before the await, so a join arriving while the leave is
// under way gets a new channel instead of the one being left. A topic without a channel only loses
// its queued listeners.
QCoro::Task<> IpcQuillaneChannelHandler::leaveChannel(QString topic) {
    pending_.erase(topic);
    auto found = channels_.find(topic);
    if (found == channels_.end()) co_return;
    auto channel = std::move(found->second);
    channels_.erase(found);
    co_await channel->leave();
}

QCoro::Task<IpcValue> IpcQuillaneChannelHandler::handle(QString clientId, IpcMethodCall call) {
    if (call.method == QLatin1String("join")) {
        const auto data = channelDataOf(call.arguments);
        // Counted before the join is awaited, so another window's leave in the meantime finds this
        // client and keeps the channel.
        ++joins_[data.topic][clientId];
        auto& slot = channels_[data.topic];
        // Only the first join of a topic creates the channel; while it is held, the params of
        // later joins are not used.
        if (!slot) slot = factory_(data.topic, data.params);
        // A copy, because a leave during the await below can erase the map entry that `slot`
        // refers to.
        auto channel = slot;
        // Queued listeners start before the join is sent, so they are already watching when the
        // first messages come in. The list is taken out of the map before its actions run.
        for (auto& [id, action] : std::exchange(pending_[data.topic], {})) action(*channel);
        pending_.erase(data.topic);
        // Each client's join calls join() on the shared channel, so each gets a reply of its own
        // to return.
        co_return jsonToIpcValue(co_await channel->join());
    }
    if (call.method == QLatin1String("leave")) {
        const auto data = channelDataOf(call.arguments);
        // Another window still showing the topic keeps it joined.
        if (releaseJoin(data.topic, clientId, false)) co_await leaveChannel(data.topic);
        co_return IpcValue();
    }
    if (call.method == QLatin1String("push")) {
        const auto data = channelDataOf(call.arguments);
        auto found = channels_.find(data.topic);
        // Pushing needs an earlier join that put the channel in the map; a push never creates one.
        if (found == channels_.end()) {
            throw kit::StateError(QStringLiteral("No channel of topic ") + data.topic + QStringLiteral(" was joined"));
        }
        // Keeps the channel alive through the push even if a leave removes it from the map
        // meanwhile.
        auto channel = found->second;
        const auto& timeout = ipcArgument(call.arguments, "timeout");
        std::optional<std::chrono::milliseconds> limit;
        if (const auto* ms = timeout.as_i64()) limit = std::chrono::milliseconds(*ms);
        auto response = co_await channel->push(ipcTextArgument(call.arguments, "event"),
                                               ipcValueToJson(ipcArgument(call.arguments, "payload")), limit);
        co_return jsonToIpcValue(pushResponseToJson(response));
    }
    co_return IpcValue();  // another method: null, as above
}

// Starts the stream at once if the topic has a channel, even one whose join is still under way,
// and otherwise queues the start for the join to run. Sinks of other methods are ignored.
void IpcQuillaneChannelHandler::listen(const ServerEventSinkPtr& sink) {
    const bool watch = sink->method() == QLatin1String("watch");
    if (!watch && sink->method() != QLatin1String("watchUserPresences")) return;
    const auto data = channelDataOf(sink->arguments());
    const QString eventName = watch ? ipcTextArgument(sink->arguments(), "eventName") : QString();
    // A queued start must not keep its sink alive. If the sink is gone or closed by the time the
    // topic is joined, the start does nothing.
    std::weak_ptr<ServerMethodChannelEventSink> weak = sink;
    auto start = [this, weak, watch, eventName](QuillaneChannel& channel) {
        auto live = weak.lock();
        if (!live || live->isClosed()) return;
        subscriptions_[live->id()] = watch ? serveStream(channel.watch(eventName), live, [](const kit::Json& v) { return jsonToIpcValue(v); })
                                           : serveStream(channel.watchUserPresences(), live, presencesValue);
    };
    auto found = channels_.find(data.topic);
    if (found != channels_.end()) {
        start(*found->second);
    } else {
        // Queued with the sink's id, by which the cancel handler finds it again.
        pending_[data.topic].emplace_back(sink->id(), std::move(start));
    }
}

// Emits one bool per status and does not merge repeats: two statuses in a row that are both not
// `disconnected` give true twice.
kit::Stream<bool> WatchConnectionStateForUiUseCase::call() {
    return kit::map(socket_->connectionStateChanges(),
                    [](SocketConnectionStatus status) { return status != SocketConnectionStatus::disconnected; });
}

}  // namespace quillane
