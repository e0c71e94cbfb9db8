/*
 * Runs the server end of the method channels: it decodes what clients send, hands calls and stream
 * listens to the channel they name, and sends results, errors and stream values back. One manager
 * per ServerContext holds the shared state: the channels, the server's own unanswered calls and
 * the open sinks. ServerMethodChannel and the sinks are thin ends on it; a sink holds it weakly
 * and falls silent once it is gone. The manager is made before the Server that delivers to it, and
 * the Server is dropped first.
 */
#include "ui/quillane/ipc/server_method_channel.h"

#include "ui/quillane/ipc/clients_pause.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/platform_exception.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/shared_text_lists.h"
#include "ui/quillane/utils/freed_memory.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace quillane {

namespace detail {

// A channel's handlers, shared between the ServerMethodChannel that sets them and the manager that
// calls them. The manager keeps this state after the channel object is gone, so each handler may
// be empty and is tested before use.
struct ServerChannelState {
    QString name;
    ServerMethodChannel::MethodCallHandler methodCallHandler;
    // By method name. These are looked up before methodCallHandler, so a method listed here does
    // not reach the general handler.
    std::map<QString, ServerMethodChannel::EncodedMethodCallHandler> encodedHandlers;
    ServerMethodChannel::ClientDisconnectedCallback clientDisconnected;
    ServerMethodChannel::EventSinkHandler onListen;
    ServerMethodChannel::EventSinkHandler onCancel;
};

}  // namespace detail

namespace {

using Key = std::pair<QString, std::int64_t>;  // (client id, call or stream id)

// Ids first: they differ from key to key, while the few client ids are long and alike.
struct IdFirst {
    // The key (b, 1) sorts before (a, 2). One client's entries are therefore not adjacent, which
    // is why a disconnection walks the whole map instead of a range.
    bool operator()(const Key& a, const Key& b) const {
        if (a.second != b.second) return a.second < b.second;
        return a.first < b.first;
    }
};

bool isHostRefusal(const kit::PlatformException& e, const char* code) { return e.code() == code; }

// An exception_ptr can be looked into only by throwing it again. Any other failure, including a
// host refusal with another code, gives false.
bool isClientNotFound(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const kit::PlatformException& e) {
        return isHostRefusal(e, "client_not_found");
    } catch (...) {
        return false;
    }
}

}  // namespace

// Dispatches what the server binding receives to the channels, keeps one sink per open client
// stream and the server's pending calls to clients.
class ServerMethodChannelManager final : public ServerDelegate, public std::enable_shared_from_this<ServerMethodChannelManager> {
public:
    explicit ServerMethodChannelManager(EngineContext& context) : context_(context) {}

    // Not owned. Null before the server is made and after it is destroyed; sendEncoded throws a
    // StateError then.
    void setServer(Server* server) { server_ = server; }

    void registerChannel(const std::shared_ptr<detail::ServerChannelState>& channel) {
        // Names stay taken for the manager's life, since nothing removes an entry: a second
        // channel of the same name is refused even after the first has been destroyed.
        if (byName_.contains(channel->name)) {
            throw ChannelAreadyExistsException(QStringLiteral("ServerMethodChannel %1 is already registered").arg(channel->name));
        }
        byName_.insert(channel->name, channel);
        channels_.push_back(channel);
    }

    // The host announces a client as soon as the server engine's first channel exists, while the
    // engine is still making the rest. Until `stopHolding`, calls and listens on channels not made
    // yet wait instead of failing with "not found"; then they go to their channels in arrival order
    // (a channel that still does not exist fails them as usual).
    void holdUnknownChannels() { holding_ = true; }
    void stopHolding() {
        holding_ = false;
        // Holding ends before the replay, or dispatch would put messages for channels that are
        // still missing straight back. The list is moved out first so that nothing run by the
        // replay changes the vector being walked.
        auto held = std::exchange(held_, {});
        for (auto& entry : held) std::visit([&](auto& m) { dispatch(entry.clientId, std::move(m)); }, entry.message);
    }

    // When the last message from a client came (the current clock's microseconds); 0 before any.
    std::int64_t lastReceivedAt() const { return lastReceivedAt_; }

    // Calls a client and waits for its answer. The call is entered in pending_ under a new id;
    // dispatch of the client's result or error later finds it through takePending and completes
    // it, and a disconnection fails it. No time limit is set here, so without any of these the
    // caller goes on waiting.
    QCoro::Task<IpcValue> invokeMethod(QString clientId, QString channelName, IpcMethodCall call) {
        // Keeps the manager alive in the coroutine's frame while the call is suspended.
        auto self = shared_from_this();
        const Key key{clientId, context_.nextCallId()};
        kit::Completer<IpcValue> answer;
        // Entered before sending, because the answer may arrive while the send is still being
        // awaited and would otherwise find no pending call.
        pending_.emplace(key, answer);
        auto answered = answer.future();
        try {
            auto sent = send(clientId, detail::MethodCall{key.second, channelName, call.method, call.arguments});
            co_await std::move(sent);
        } catch (const kit::PlatformException& refusal) {
            // A call that was not sent gets no answer, so its entry has to go here. Only the
            // host's "client_not_found" becomes a ClientNotFoundException; other refusals pass on
            // unchanged.
            pending_.erase(key);
            if (!isHostRefusal(refusal, "client_not_found")) throw;
            throw ClientNotFoundException(refusal.errorMessage() ? ipcText(*refusal.errorMessage())
                                                                 : QStringLiteral("Client \"%1\" not found.").arg(clientId));
        } catch (...) {
            pending_.erase(key);
            throw;
        }
        IpcValue result = co_await std::move(answered);
        co_return result;
    }

    // The sink operations: sent without waiting; a sink of a client that has gone is dropped
    // quietly (its disconnection follows).
    void sendDetached(const QString& clientId, detail::MessageCase message) {
        kit::startDetached(sendIgnoringGoneClient(shared_from_this(), clientId, std::move(message)));
    }

    void forgetSink(ServerMethodChannelEventSink* sink) {
        const auto found = sinks_.find(Key{sink->clientId(), sink->streamId()});
        // The pointer is compared as well as the key: a newer listen with the same client and
        // stream id may have taken the entry, and closing the older sink must not remove it.
        if (found != sinks_.end() && found->second.get() == sink) sinks_.erase(found);
    }

    void onClientConnected(const ClientInfo&) override {}

    // Ends everything that belongs to the client, in this order: held messages, so that
    // stopHolding does not replay them; the channels' own callbacks; the server's unanswered
    // calls, which fail; and the open sinks, which are cancelled.
    void onClientDisconnected(const QString& clientId) override {
        std::erase_if(held_, [&](const Held& entry) { return entry.clientId == clientId; });
        // A copy, since a callback may create a channel and so grow channels_ during the loop.
        const auto channels = channels_;
        for (const auto& channel : channels) {
            if (channel->clientDisconnected) channel->clientDisconnected(clientId);
        }
        // The calls are taken out of the map before any is failed: failing one may resume a caller
        // that starts another call and changes pending_. The sinks below are collected first for
        // the same reason.
        std::vector<kit::Completer<IpcValue>> calls;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->first.first == clientId) {
                calls.push_back(it->second);
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& call : calls) {
            call.completeError(std::make_exception_ptr(UnexpectedDisconnectException(QStringLiteral("Client disconnected"))));
        }
        std::vector<ServerEventSinkPtr> sinks;
        for (auto it = sinks_.begin(); it != sinks_.end();) {
            if (it->first.first == clientId) {
                sinks.push_back(it->second);
                it = sinks_.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& sink : sinks) {
            // Nobody is left to tell: the sink ends without a close message.
            sink->closed_ = true;
            // The sink is already marked closed and out of sinks_, so a handler that calls close()
            // on it returns at once and sends nothing.
            const auto channel = byName_.value(sink->channelName());
            if (channel && channel->onCancel) channel->onCancel(sink);
        }
        // The ended watches' ids go unless another still holds them.
        if (!sinks.empty()) releaseUnheldTextLists();
    }

    void onMessageReceived(const IpcEnvelope& message) override {
        // Noted before decoding, so a message that does not decode also counts as traffic for
        // untilClientsPause.
        lastReceivedAt_ = kit::currentClock().nowMicros();
        if (message.payload.size() >= kLargeMessageBytes) releaseFreedMemorySoon();
        detail::IpcMessage decoded;
        try {
            decoded = detail::decodeMessage(message.payload);
        } catch (...) {
            const auto failure = std::current_exception();
            kit::reportError(failure);
            answerUndecodable(message.clientId, message.payload, failure);
            return;
        }
        // The case held by the variant picks the dispatch overload. Its contents are moved out, so
        // `decoded` is spent afterwards. The client id comes from the envelope, not from the
        // message.
        std::visit([&](auto& c) { dispatch(message.clientId, std::move(c)); }, decoded.value);
    }

private:
    // A call whose id reads is answered with the decoding failure, and an answer whose id reads
    // fails its call with it, so that nobody waits for its time-out; the rest is dropped.
    void answerUndecodable(const QString& clientId, const IpcBytes& payload, const std::exception_ptr& failure) {
        // Gives a head only for calls, results and errors, so a broken stream message ends here.
        // If a result with id 7 holds a value nested too deeply, the pending call 7 of that client
        // fails with the decoding error.
        const auto head = detail::readCallHead(payload);
        if (!head) return;
        if (head->type == detail::MessageType::methodCall) {
            kit::startDetached(sendIgnoringGoneClient(
                shared_from_this(), clientId,
                detail::MethodCallError{head->id, errorMessage(failure), errorTypeName(failure), errorStackTrace(failure)}));
        } else if (auto call = takePending(Key{clientId, head->id})) {
            call->completeError(failure);
        }
    }

    // Only messages for channels that do not exist yet wait. Those for existing channels go
    // through at once, so a later message can overtake a held one.
    bool holds(const QString& channel) const { return holding_ && !byName_.contains(channel); }

    void dispatch(const QString& clientId, detail::MethodCall call) {
        if (holds(call.channel)) {
            held_.push_back(Held{clientId, std::move(call)});
            return;
        }
        // Detached, so a slow handler does not hold up the next message; answers may leave in
        // another order than the calls came.
        kit::startDetached(handleMethodCall(shared_from_this(), clientId, std::move(call)));
    }
    void dispatch(const QString& clientId, detail::MethodCallResult result) {
        if (auto call = takePending(Key{clientId, result.id})) call->complete(std::move(result.result));
    }
    void dispatch(const QString& clientId, detail::MethodCallError error) {
        if (auto call = takePending(Key{clientId, error.id})) {
            call->completeError(std::make_exception_ptr(RemoteException(error.exceptionMessage, error.exceptionType, error.stackTrace)));
        }
    }
    void dispatch(const QString& clientId, detail::StreamListen listen) {
        if (holds(listen.channelName)) {
            held_.push_back(Held{clientId, std::move(listen)});
            return;
        }
        // The sink is in sinks_ before the handler runs, so that a handler may close it at once
        // and close() still finds the entry to remove. A missing channel or handler is told to the
        // client as a stream error followed by a close, which ends the stream on its side.
        auto sink = std::make_shared<ServerMethodChannelEventSink>(weak_from_this(), clientId, listen.streamId,
                                                                   listen.channelName, std::move(listen.arguments), listen.method);
        sinks_[Key{clientId, listen.streamId}] = sink;
        const auto channel = byName_.value(listen.channelName);
        if (!channel) {
            sink->addError(std::make_exception_ptr(
                ChannelNotFoundException(QStringLiteral("Channel %1 not found.").arg(listen.channelName))));
            sink->close();
        } else if (!channel->onListen) {
            sink->addError(std::make_exception_ptr(HandlerNotSetException(
                QStringLiteral("EventSink handler for channel %1 not registered.").arg(listen.channelName))));
            sink->close();
        } else {
            // Called through a copy, so the function stays alive even if it replaces the channel's
            // handlers or destroys the channel while running.
            const auto onListen = channel->onListen;
            onListen(sink);
        }
        // The handler has read what it watches; a list of thousands of ids is not kept for the
        // life of the stream as well.
        sink->arguments_ = IpcValue();
    }
    void dispatch(const QString& clientId, detail::StreamCancel cancel) {
        const auto found = sinks_.find(Key{clientId, cancel.streamId});
        if (found == sinks_.end()) return;
        const ServerEventSinkPtr sink = found->second;
        // Removed before onCancel, so a repeated cancel finds nothing. Unlike on a disconnection,
        // the client is still there: the handler may send last values, and close() follows with
        // the end message unless the handler has already closed the sink.
        sinks_.erase(found);
        const auto channel = byName_.value(sink->channelName());
        if (channel && channel->onCancel) {
            const auto onCancel = channel->onCancel;
            onCancel(sink);
        }
        sink->close();
        // The watch's ids go unless another watch still holds them.
        releaseUnheldTextLists();
    }
    // Stream values, errors and ends go from server to client only.
    void dispatch(const QString&, detail::StreamMessage) {}
    void dispatch(const QString&, detail::StreamError) {}
    void dispatch(const QString&, detail::StreamClose) {}

    // Takes the call out of the map, so it is completed at most once. A second answer to the same
    // call, or one from a client that was not asked, finds no entry; it is reported as a
    // StateError and otherwise ignored.
    std::optional<kit::Completer<IpcValue>> takePending(const Key& key) {
        const auto found = pending_.find(key);
        if (found == pending_.end()) {
            kit::reportError(std::make_exception_ptr(kit::StateError(
                QStringLiteral("No pending call %1 of client %2").arg(QString::number(key.second), key.first))));
            return std::nullopt;
        }
        auto call = found->second;
        pending_.erase(found);
        return call;
    }

    // The host's own sending task, without one of ours around it; a failure to start it throws
    // here, inside the caller's handling.
    QCoro::Task<> send(const QString& clientId, detail::MessageCase message) {
        return sendEncoded(clientId, detail::encodeMessage(detail::IpcMessage{std::move(message)}));
    }
    QCoro::Task<> sendEncoded(const QString& clientId, IpcBytes message) {
        // A handler may still be running when the ServerContext goes; its task keeps the manager
        // alive and arrives here with no server left.
        if (!server_) throw kit::StateError(QStringLiteral("The server engine has shut down"));
        // What was built for a large answer is freed once it is sent.
        if (message.size() >= kLargeMessageBytes) releaseFreedMemorySoon();
        return server_->sendMessage(IpcEnvelope{clientId, std::move(message)});
    }

    // Static, with the manager passed as a shared pointer, because the task may outlive whoever
    // started it: a member coroutine would hold only a bare `this`. A client that has gone is no
    // error here; any other failure is thrown to whoever runs the task.
    static QCoro::Task<> sendIgnoringGoneClient(std::shared_ptr<ServerMethodChannelManager> self, QString clientId,
                                                detail::MessageCase message) {
        std::exception_ptr failure;
        try {
            auto sent = self->send(clientId, std::move(message));
            co_await std::move(sent);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !isClientNotFound(failure)) std::rethrow_exception(failure);
    }

    // Answers one call from a client. A missing channel or handler, an exception from the handler
    // and a failed send all end in `failure` and go back as a MethodCallError with the call's id.
    // If the client itself has gone, that last message is quietly dropped.
    static QCoro::Task<> handleMethodCall(std::shared_ptr<ServerMethodChannelManager> self, QString clientId,
                                          detail::MethodCall call) {
        // Carried out of the catch block because C++ allows no co_await inside a handler, and the
        // error answer has to be awaited.
        std::exception_ptr failure;
        try {
            const auto channel = self->byName_.value(call.channel);
            if (!channel) throw ChannelNotFoundException(QStringLiteral("Channel \"%1\" not found").arg(call.channel));
            if (const auto encoded = channel->encodedHandlers.find(call.methodName); encoded != channel->encodedHandlers.end()) {
                // The copy lives in this frame until the answer is in. A coroutine lambda reads
                // its captures from the function object, which would be destroyed if the channel's
                // handlers were replaced or cleared during the wait.
                const auto handler = encoded->second;
                auto handled = handler(clientId, IpcMethodCall{call.methodName, call.argument});
                const IpcBytes result = co_await std::move(handled);
                // The handler's bytes go into the message without being decoded, so they must meet
                // the conditions stated at encodeMethodCallResult.
                auto sent = self->sendEncoded(clientId, detail::encodeMethodCallResult(call.id, result));
                co_await std::move(sent);
                co_return;
            }
            if (!channel->methodCallHandler) {
                throw HandlerNotSetException(QStringLiteral("Handler not set for ServerMethodChannel %1").arg(channel->name));
            }
            // Copied for the same reason as the encoded handler above.
            const auto handler = channel->methodCallHandler;
            auto handled = handler(clientId, IpcMethodCall{call.methodName, call.argument});
            IpcValue result = co_await std::move(handled);
            auto sent = self->send(clientId, detail::MethodCallResult{call.id, std::move(result)});
            co_await std::move(sent);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) co_return;
        auto answered = sendIgnoringGoneClient(
            self, clientId,
            detail::MethodCallError{call.id, errorMessage(failure), errorTypeName(failure), errorStackTrace(failure)});
        co_await std::move(answered);
    }

    EngineContext& context_;
    Server* server_ = nullptr;
    // In order of registration, the order in which disconnection callbacks run; byName_ holds the
    // same states for lookup.
    std::vector<std::shared_ptr<detail::ServerChannelState>> channels_;
    QHash<QString, std::shared_ptr<detail::ServerChannelState>> byName_;
    // The server's calls that clients have not answered yet.
    std::map<Key, kit::Completer<IpcValue>, IdFirst> pending_;
    // Owns a reference to each open sink, so a stream stays open even if its handler keeps no
    // sink, until it is cancelled or closed or its client disconnects. Stream ids arrive in the
    // clients' messages, so two clients may use the same number; the client id in the key keeps
    // them apart.
    std::map<Key, ServerEventSinkPtr, IdFirst> sinks_;
    struct Held {
        QString clientId;
        std::variant<detail::MethodCall, detail::StreamListen> message;
    };
    bool holding_ = false;
    std::vector<Held> held_;
    std::int64_t lastReceivedAt_ = 0;
};

ServerMethodChannelEventSink::ServerMethodChannelEventSink(std::weak_ptr<ServerMethodChannelManager> manager, QString clientId,
                                                           std::int64_t streamId, QString channelName, IpcValue arguments,
                                                           QString method)
    : manager_(std::move(manager)),
      clientId_(std::move(clientId)),
      streamId_(streamId),
      channelName_(std::move(channelName)),
      arguments_(std::move(arguments)),
      method_(std::move(method)) {}

void ServerMethodChannelEventSink::add(const IpcValue& value) {
    if (auto manager = manager_.lock()) manager->sendDetached(clientId_, detail::StreamMessage{streamId_, value});
}

void ServerMethodChannelEventSink::addError(std::exception_ptr error) {
    if (auto manager = manager_.lock()) {
        const QString stack = errorStackTrace(error);
        // An empty stack trace is sent as none rather than as an empty text.
        manager->sendDetached(clientId_, detail::StreamError{streamId_, errorMessage(error), errorTypeName(error),
                                                             stack.isEmpty() ? std::nullopt : std::optional<QString>(stack)});
    }
}

void ServerMethodChannelEventSink::close() {
    if (closed_) return;
    // Set before anything is sent, so that further calls do nothing and the client gets a single
    // close message from here.
    closed_ = true;
    if (auto manager = manager_.lock()) {
        manager->sendDetached(clientId_, detail::StreamClose{streamId_});
        // Must stay last: the map may hold the only reference to this sink, in which case the sink
        // is destroyed in this call and no member may be touched afterwards.
        manager->forgetSink(this);
    }
}

// For channel "windows", client "c1", stream 4 and method "watch" this gives "windows/c1/4/watch".
QString ServerMethodChannelEventSink::id() const {
    return channelName_ + u'/' + clientId_ + u'/' + QString::number(streamId_) + u'/' + method_;
}

ServerMethodChannel::ServerMethodChannel(EngineContext& context, QString name)
    : state_(std::make_shared<detail::ServerChannelState>()), manager_(context.serverContext().sharedManager()) {
    // The name has to be set first, as registerChannel files the state under it. A name already
    // taken throws out of this constructor.
    state_->name = std::move(name);
    manager_->registerChannel(state_);
}

// The manager still holds the state, so the handlers are emptied here: they often capture the
// channel's owner, as IpcQuickCommandHandler's does. Calls that arrive later are answered with
// HandlerNotSetException.
ServerMethodChannel::~ServerMethodChannel() {
    state_->methodCallHandler = nullptr;
    state_->encodedHandlers.clear();
    state_->clientDisconnected = nullptr;
    state_->onListen = nullptr;
    state_->onCancel = nullptr;
}

const QString& ServerMethodChannel::name() const { return state_->name; }
void ServerMethodChannel::setMethodCallHandler(MethodCallHandler handler) { state_->methodCallHandler = std::move(handler); }
void ServerMethodChannel::setEncodedMethodCallHandler(QString method, EncodedMethodCallHandler handler) {
    state_->encodedHandlers[std::move(method)] = std::move(handler);
}
void ServerMethodChannel::setClientDisconnectedCallback(ClientDisconnectedCallback callback) {
    state_->clientDisconnected = std::move(callback);
}
// Both are replaced together. Without onListen a listen is refused with an error; onCancel may be
// left empty.
void ServerMethodChannel::setEventSinkHandlers(EventSinkHandler onListen, EventSinkHandler onCancel) {
    state_->onListen = std::move(onListen);
    state_->onCancel = std::move(onCancel);
}

QCoro::Task<IpcValue> ServerMethodChannel::invokeMethod(QString clientId, QString method, IpcValue arguments) {
    return manager_->invokeMethod(std::move(clientId), state_->name, IpcMethodCall{std::move(method), std::move(arguments)});
}

// The manager must exist first, because the server is created with it as its delegate; only then
// does the manager learn of the server it sends through.
ServerContext::ServerContext(EngineContext& context) : manager_(std::make_shared<ServerMethodChannelManager>(context)) {
    server_ = Server::create(context, *manager_);
    manager_->setServer(server_.get());
}

void ServerContext::holdUnknownChannels() { manager_->holdUnknownChannels(); }

void ServerContext::stopHolding() { manager_->stopHolding(); }

// Returns once no message has come for `quiet`, or after about `atMost` of waiting. With quiet 200
// and atMost 500, it first waits 200; if a message came at 150, then 150 + 200 - 200 = 150 are
// left, and it waits those. With nothing newer at 350, the rest is 0 and it returns.
QCoro::Task<> untilClientsPause(ServerContext& server, kit::Micros quiet, kit::Micros atMost) {
    // Held by itself, so that the loop does not touch `server` after a wait, when it may be gone.
    const std::shared_ptr<ServerMethodChannelManager> manager = server.sharedManager();
    const std::int64_t start = kit::currentClock().nowMicros();
    // The bound counts the time waited, not the clock's reading, which a change of the system's
    // time can move either way.
    std::int64_t waited = 0;
    for (;;) {
        const std::int64_t now = kit::currentClock().nowMicros();
        const std::int64_t quietLeft = std::max(start, manager->lastReceivedAt()) + quiet.count() - now;
        // Capped at `quiet` because a clock set back puts the last message in the future and would
        // make the remaining time longer than a whole quiet period.
        const std::int64_t wait = std::min({quietLeft, std::int64_t(quiet.count()), std::int64_t(atMost.count()) - waited});
        if (wait <= 0) co_return;
        kit::Completer<void> elapsed;
        kit::currentTimers().startTimer(kit::Micros(wait), [elapsed]() mutable { elapsed.complete(); });
        co_await elapsed.future();
        waited += wait;
    }
}

// Deliveries end with the server. The manager can live on in channels and unfinished tasks, so its
// bare pointer is cleared as well, and later sends throw instead of using a destroyed server.
ServerContext::~ServerContext() {
    server_.reset();
    manager_->setServer(nullptr);
}

}  // namespace quillane
