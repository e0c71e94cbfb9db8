#include "ui/quillane/ipc/client_method_channel.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/stream_controller.h"
#include "kit/codec/standard_codec.h"
#include "kit/engine/platform_exception.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/shared_stream_arguments.h"
#include "ui/quillane/utils/freed_memory.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace quillane {

namespace detail {

struct ClientChannelState {
    QString name;
    BaseClientMethodChannel::MethodCallHandler methodCallHandler;
    IpcConnectionStateNotifier notifier;
};

}  // namespace detail

namespace {

const QString kServerDisconnected = QStringLiteral("Server disconnected");

std::exception_ptr serverDisconnected() {
    return std::make_exception_ptr(UnexpectedDisconnectException(kServerDisconnected));
}

// The host's refusal to send, as the channels report it: "not_connected" becomes
// NotConnectedException with the refusal's text; other refusals pass unchanged.
std::exception_ptr translateRefusal(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const kit::PlatformException& refusal) {
        if (refusal.code() == "not_connected") return std::make_exception_ptr(NotConnectedException(errorTextForm(error)));
    } catch (...) {
    }
    return error;
}

template <class E>
bool holds(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Numbers calls and streams, matches answers, and serves the server engine's calls on client
// channels.
class ClientMethodChannelManager final : public ClientDelegate, public std::enable_shared_from_this<ClientMethodChannelManager> {
public:
    using Controller = kit::StreamController<IpcValue>;

    explicit ClientMethodChannelManager(EngineContext& context) : context_(context) {}

    void setClient(Client* client) { client_ = client; }
    IpcConnectionState state() const { return state_; }

    void registerChannel(const std::shared_ptr<detail::ClientChannelState>& channel) {
        if (byName_.contains(channel->name)) {
            throw ChannelAreadyExistsException(QStringLiteral("ClientMethodChannel %1 is already registered").arg(channel->name));
        }
        byName_.insert(channel->name, channel);
        channels_.push_back(channel);
        channel->notifier.setValue(state_);
    }

    QCoro::Task<IpcValue> invokeMethod(QString channelName, IpcMethodCall call,
                                       BaseClientMethodChannel::EncodedResultReader read = {}) {
        auto self = shared_from_this();
        // Without a connection that is up, a call could only go out on one that is ending, and
        // wait there for an answer that never comes.
        if (state_ != IpcConnectionState::connected) std::rethrow_exception(serverDisconnected());
        const std::int64_t id = context_.nextCallId();
        kit::Completer<IpcValue> answer;
        pending_.emplace(id, answer);
        if (read) readers_.emplace(id, std::move(read));
        auto answered = answer.future();
        std::exception_ptr refusal;
        try {
            auto sent = send(detail::MethodCall{id, channelName, call.method, call.arguments});
            co_await std::move(sent);
        } catch (...) {
            refusal = std::current_exception();
        }
        if (refusal) {
            pending_.erase(id);
            readers_.erase(id);
            std::rethrow_exception(translateRefusal(refusal));
        }
        IpcValue result = co_await std::move(answered);
        co_return result;
    }

    kit::Stream<IpcValue> receiveBroadcastStream(QString channelName, IpcMethodCall call) {
        const std::int64_t streamId = context_.nextStreamId();
        Controller controller(kit::StreamKind::Broadcast);
        std::weak_ptr<ClientMethodChannelManager> weak = weak_from_this();
        // A stream is listened to once (a cancel ends it); its arguments go out with the listen
        // instead of staying with the stream for its life.
        controller.setOnListen([weak, streamId, channelName, call]() mutable {
            if (auto self = weak.lock()) {
                kit::startDetached(
                    listen(self, detail::StreamListen{streamId, channelName, call.method, std::exchange(call.arguments, IpcValue())}));
            }
        });
        controller.setOnCancel([weak, streamId] {
            auto self = weak.lock();
            if (!self) return;
            auto removed = self->takeStream(streamId);
            if (!removed) return;
            kit::startDetached(sendQuietly(self, detail::StreamCancel{streamId}));
            removed->close();
        });
        streams_.emplace(streamId, controller);
        return controller.stream();
    }

    void onConnectionStateChanged(IpcConnectionState state) override {
        // What came before the change is delivered before it.
        deliverArrivals(true);
        state_ = state;
        const auto channels = channels_;
        for (const auto& channel : channels) channel->notifier.setValue(state);
        if (state != IpcConnectionState::disconnected) return;
        readers_.clear();
        auto pending = std::exchange(pending_, {});
        for (auto& entry : pending) entry.second.completeError(serverDisconnected());
        auto streams = std::exchange(streams_, {});
        for (auto& entry : streams) {
            entry.second.addError(serverDisconnected());
            entry.second.close();
        }
    }

    void onMessageReceived(const IpcBytes& payload) override {
        // What is built from a large message is freed once its listeners have it.
        if (payload.size() >= kLargeMessageBytes) releaseFreedMemorySoon();
        const bool apart = context_.decodesLargeMessagesApart() && payload.size() >= kLargeMessageBytes;
        if (!apart && arrivals_.empty()) {
            handle(payload);
            return;
        }
        // Behind a message still being decoded apart, or decoded apart itself: delivered in
        // arrival order once the ones before it are. A large result its call reads from the
        // bytes is read there too, with no value built for the whole of it.
        auto arrival = std::make_shared<Arrival>();
        arrival->payload = payload;
        arrival->apart = apart;
        if (apart) arrival->reader = takeReaderFor(payload);
        arrivals_.push_back(arrival);
        if (apart) decodeApart(std::move(arrival));
    }

private:
    // A message that waits for its turn; one decoded apart is handed over under its mutex.
    struct Arrival {
        IpcBytes payload;
        bool apart = false;
        // The call that reads its result from the bytes, and whether its reader took them.
        std::optional<std::pair<std::int64_t, BaseClientMethodChannel::EncodedResultReader>> reader;
        bool read = false;
        std::mutex mutex;
        std::condition_variable decodedCondition;
        bool decoded = false;
        std::optional<detail::IpcMessage> message;
        std::exception_ptr failure;
    };

    void decodeApart(std::shared_ptr<Arrival> arrival) {
        std::weak_ptr<ClientMethodChannelManager> weak = weak_from_this();
        QThreadPool::globalInstance()->start([arrival = std::move(arrival), weak]() mutable {
            std::optional<detail::IpcMessage> message;
            std::exception_ptr failure;
            bool read = false;
            if (arrival->reader) {
                // A reader that fails leaves the message to be decoded as any other.
                try {
                    const auto found = detail::findMethodCallResult(arrival->payload);
                    read = found && arrival->reader->second(found->result);
                } catch (...) {
                    read = false;
                }
                // What the reader holds goes here, not on the GUI thread.
                arrival->reader->second = {};
            }
            try {
                if (!read) message = detail::decodeMessage(arrival->payload);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(arrival->mutex);
                arrival->read = read;
                arrival->message = std::move(message);
                arrival->failure = std::move(failure);
                arrival->decoded = true;
            }
            arrival->decodedCondition.notify_all();
            arrival.reset();
            // The application object lives on the GUI thread, where the channels are.
            if (QCoreApplication* application = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    application,
                    [weak] {
                        if (auto self = weak.lock()) self->deliverArrivals(false);
                    },
                    Qt::QueuedConnection);
            }
        });
    }

    // Hands the waiting messages to their listeners in arrival order, up to the first whose
    // decoding has not ended; with `wait`, waits for each such decoding instead.
    void deliverArrivals(bool wait) {
        if (arrivals_.empty()) return;
        EngineContext::Scope scope(context_);
        while (!arrivals_.empty()) {
            const std::shared_ptr<Arrival> arrival = arrivals_.front();
            if (arrival->apart) {
                std::unique_lock lock(arrival->mutex);
                if (!arrival->decoded && !wait) return;
                arrival->decodedCondition.wait(lock, [&] { return arrival->decoded; });
            }
            arrivals_.pop_front();
            runReporting([&] {
                if (!arrival->apart) {
                    handle(arrival->payload);
                } else if (arrival->read) {
                    if (auto call = takePending(arrival->reader->first)) call->complete(IpcValue());
                } else if (arrival->failure) {
                    kit::reportError(arrival->failure);
                    answerUndecodable(arrival->payload, arrival->failure);
                } else {
                    std::visit([&](auto& c) { dispatch(std::move(c)); }, arrival->message->value);
                }
            });
        }
    }

    // The reader of the call whose result the message is, taken from the calls that wait for
    // one; none when the message is no such result.
    std::optional<std::pair<std::int64_t, BaseClientMethodChannel::EncodedResultReader>> takeReaderFor(const IpcBytes& payload) {
        if (readers_.empty()) return std::nullopt;
        const auto found = detail::findMethodCallResult(payload);
        if (!found || !pending_.contains(found->id)) return std::nullopt;
        const auto reader = readers_.find(found->id);
        if (reader == readers_.end()) return std::nullopt;
        auto taken = std::pair{found->id, std::move(reader->second)};
        readers_.erase(reader);
        return taken;
    }

    void handle(const IpcBytes& payload) {
        if (!readers_.empty() && readEncodedResult(payload)) return;
        detail::IpcMessage decoded;
        try {
            decoded = detail::decodeMessage(payload);
        } catch (...) {
            const auto failure = std::current_exception();
            kit::reportError(failure);
            answerUndecodable(payload, failure);
            return;
        }
        std::visit([&](auto& c) { dispatch(std::move(c)); }, decoded.value);
    }

    // A result its call reads from the bytes: taken, the call answers null.
    bool readEncodedResult(const IpcBytes& payload) {
        const auto found = detail::findMethodCallResult(payload);
        if (!found) return false;
        const auto reader = readers_.find(found->id);
        if (reader == readers_.end() || !pending_.contains(found->id)) return false;
        const BaseClientMethodChannel::EncodedResultReader read = std::move(reader->second);
        readers_.erase(reader);
        if (!read(found->result)) return false;
        if (auto call = takePending(found->id)) call->complete(IpcValue());
        return true;
    }

    // As on the server: a call whose id reads is answered with the decoding failure, an answer
    // whose id reads fails its call with it; the rest is dropped.
    void answerUndecodable(const IpcBytes& payload, const std::exception_ptr& failure) {
        const auto head = detail::readCallHead(payload);
        if (!head) return;
        if (head->type == detail::MessageType::methodCall) {
            kit::startDetached(sendQuietly(
                shared_from_this(),
                detail::MethodCallError{head->id, errorMessage(failure), errorTypeName(failure), errorStackTrace(failure)}));
        } else if (auto call = takePending(head->id)) {
            call->completeError(failure);
        }
    }

    void dispatch(detail::MethodCall call) { kit::startDetached(handleMethodCall(shared_from_this(), std::move(call))); }
    void dispatch(detail::MethodCallResult result) {
        if (auto call = takePending(result.id)) call->complete(std::move(result.result));
    }
    void dispatch(detail::MethodCallError error) {
        if (auto call = takePending(error.id)) {
            call->completeError(std::make_exception_ptr(RemoteException(error.exceptionMessage, error.exceptionType, error.stackTrace)));
        }
    }
    // Listens and cancels go from client to server only.
    void dispatch(detail::StreamListen) {}
    void dispatch(detail::StreamCancel) {}
    void dispatch(detail::StreamMessage message) {
        if (auto found = streams_.find(message.streamId); found != streams_.end()) {
            auto controller = found->second;
            controller.add(std::move(message.message));
        }
    }
    void dispatch(detail::StreamError error) {
        if (auto found = streams_.find(error.streamId); found != streams_.end()) {
            auto controller = found->second;
            controller.addError(std::make_exception_ptr(RemoteException(error.exceptionMessage, error.exceptionType, error.stackTrace)));
        }
    }
    void dispatch(detail::StreamClose close) {
        if (auto removed = takeStream(close.streamId)) removed->close();
    }

    std::optional<Controller> takeStream(std::int64_t streamId) {
        const auto found = streams_.find(streamId);
        if (found == streams_.end()) return std::nullopt;
        Controller controller = found->second;
        streams_.erase(found);
        return controller;
    }

    std::optional<kit::Completer<IpcValue>> takePending(std::int64_t id) {
        readers_.erase(id);
        const auto found = pending_.find(id);
        if (found == pending_.end()) {
            kit::reportError(std::make_exception_ptr(kit::StateError(QStringLiteral("No pending call %1").arg(id))));
            return std::nullopt;
        }
        auto call = found->second;
        pending_.erase(found);
        return call;
    }

    // The host's own sending task, without one of ours around it; a failure to start it throws
    // here, inside the caller's handling.
    QCoro::Task<> send(detail::MessageCase message) {
        if (!client_) throw kit::StateError(QStringLiteral("The client engine has shut down"));
        IpcBytes bytes = detail::encodeMessage(detail::IpcMessage{std::move(message)});
        if (bytes.size() >= kLargeMessageBytes) releaseFreedMemorySoon();
        return client_->sendMessage(std::move(bytes));
    }

    // A refused listen ends the stream with the refusal (NotConnectedException for
    // "not_connected").
    static QCoro::Task<> listen(std::shared_ptr<ClientMethodChannelManager> self, detail::StreamListen listen) {
        const std::int64_t streamId = listen.streamId;
        std::exception_ptr refusal;
        try {
            auto sent = self->send(std::move(listen));
            co_await std::move(sent);
        } catch (...) {
            refusal = std::current_exception();
        }
        if (!refusal) co_return;
        if (auto removed = self->takeStream(streamId)) {
            removed->addError(translateRefusal(refusal));
            removed->close();
        }
    }

    // A cancel nobody can receive any more needs no answer.
    static QCoro::Task<> sendQuietly(std::shared_ptr<ClientMethodChannelManager> self, detail::MessageCase message) {
        try {
            auto sent = self->send(std::move(message));
            co_await std::move(sent);
        } catch (const kit::Exception&) {
        }
    }

    static QCoro::Task<> handleMethodCall(std::shared_ptr<ClientMethodChannelManager> self, detail::MethodCall call) {
        std::exception_ptr failure;
        try {
            const auto channel = self->byName_.value(call.channel);
            if (!channel) throw ChannelNotFoundException(QStringLiteral("Channel \"%1\" not found").arg(call.channel));
            if (!channel->methodCallHandler) {
                throw HandlerNotSetException(QStringLiteral("Handler not set for ClientMethodChannel %1").arg(channel->name));
            }
            const auto handler = channel->methodCallHandler;
            auto handled = handler(IpcMethodCall{call.methodName, call.argument});
            IpcValue result = co_await std::move(handled);
            auto sent = self->send(detail::MethodCallResult{call.id, std::move(result)});
            co_await std::move(sent);
        } catch (const kit::Exception&) {
            failure = std::current_exception();
        }
        if (!failure) co_return;
        auto answered = self->send(
            detail::MethodCallError{call.id, errorMessage(failure), errorTypeName(failure), errorStackTrace(failure)});
        co_await std::move(answered);
    }

    EngineContext& context_;
    Client* client_ = nullptr;
    IpcConnectionState state_ = IpcConnectionState::disconnected;
    std::vector<std::shared_ptr<detail::ClientChannelState>> channels_;
    QHash<QString, std::shared_ptr<detail::ClientChannelState>> byName_;
    std::map<std::int64_t, kit::Completer<IpcValue>> pending_;
    // The pending calls that read their result from its bytes.
    std::map<std::int64_t, BaseClientMethodChannel::EncodedResultReader> readers_;
    std::map<std::int64_t, Controller> streams_;
    // Messages behind one that is decoded apart, oldest first.
    std::deque<std::shared_ptr<Arrival>> arrivals_;
};

BaseClientMethodChannel::BaseClientMethodChannel(EngineContext& context, QString name)
    : state_(std::make_shared<detail::ClientChannelState>()), manager_(context.clientContext().sharedManager()) {
    state_->name = std::move(name);
    manager_->registerChannel(state_);
}

BaseClientMethodChannel::~BaseClientMethodChannel() { state_->methodCallHandler = nullptr; }

const QString& BaseClientMethodChannel::name() const { return state_->name; }

QCoro::Task<IpcValue> BaseClientMethodChannel::invokeMethod(QString method, IpcValue arguments) {
    return manager_->invokeMethod(state_->name, IpcMethodCall{std::move(method), std::move(arguments)});
}

QCoro::Task<IpcValue> BaseClientMethodChannel::invokeMethodReadingResult(QString method, IpcValue arguments, EncodedResultReader read) {
    return manager_->invokeMethod(state_->name, IpcMethodCall{std::move(method), std::move(arguments)}, std::move(read));
}

kit::Stream<IpcValue> BaseClientMethodChannel::receiveBroadcastStream(QString method, IpcValue arguments) {
    return manager_->receiveBroadcastStream(state_->name, IpcMethodCall{std::move(method), std::move(arguments)});
}

void BaseClientMethodChannel::setMethodCallHandler(MethodCallHandler handler) { state_->methodCallHandler = std::move(handler); }

IpcConnectionStateNotifier& BaseClientMethodChannel::connectionState() { return state_->notifier; }

// The calls of a ClientMethodChannel made while not connected, in call order.
struct ClientMethodChannel::Deferred {
    std::vector<std::function<void()>> actions;
};

namespace {

// The stream a ClientMethodChannel hands out: one outer broadcast stream over a succession of
// server streams, each with its own stream id. An inner stream that ends because the helper went
// away, or whose listen the host refused, is replaced by a fresh one once the channel is
// connected again; the generation tells the end of a replaced inner stream from a real end.
class ReconnectingStream : public std::enable_shared_from_this<ReconnectingStream> {
public:
    using Factory = std::function<kit::Stream<IpcValue>()>;

    ReconnectingStream(Factory factory, std::shared_ptr<detail::ClientChannelState> channel)
        : factory_(std::move(factory)), channel_(std::move(channel)) {}

    // The stream handle and each listener's subscription keep this object alive; dropping both
    // releases it. Listeners share one inner server stream, which starts with the first of them
    // and stops when the last goes. A value of the inner stream reaches each listener as it is,
    // not copied on the way (a page of tasks is megabytes of values).
    kit::Stream<IpcValue> stream() {
        return kit::Stream<IpcValue>::create(true, [self = shared_from_this()](const std::shared_ptr<kit::StreamSink<IpcValue>>& sink) {
            if (self->closed_) {
                sink->close();
                return;
            }
            self->sinks_.push_back(sink);
            const kit::StreamSink<IpcValue>* listener = sink.get();
            sink->addResource(kit::Subscription([self, listener] { self->removeListener(listener); }));
            if (self->sinks_.size() == 1) self->listen();
        });
    }

private:
    // The listeners as they are now, each kept alive while it is told something (one may cancel
    // itself or another meanwhile).
    std::vector<std::shared_ptr<kit::StreamSink<IpcValue>>> listeners() const {
        std::vector<std::shared_ptr<kit::StreamSink<IpcValue>>> live;
        for (const auto& weak : sinks_)
            if (auto sink = weak.lock()) live.push_back(std::move(sink));
        return live;
    }

    void removeListener(const kit::StreamSink<IpcValue>* listener) {
        const auto gone = std::erase_if(sinks_, [listener](const std::weak_ptr<kit::StreamSink<IpcValue>>& weak) {
            const auto sink = weak.lock();
            return !sink || sink.get() == listener;
        });
        if (gone > 0 && sinks_.empty()) dispose();
    }

    void closeListeners() {
        closed_ = true;
        const auto live = listeners();
        sinks_.clear();
        for (const auto& sink : live) sink->close();
        dispose();
    }

    void listen() {
        if (!observing_) {
            observing_ = true;
            observer_ = channel_->notifier.addListener([weak = weak_from_this()] {
                if (auto self = weak.lock()) self->connectionStateDidChange();
            });
        }
        if (channel_->notifier.value() == IpcConnectionState::connected) {
            listenAction();
        } else {
            deferListen();
        }
    }

    void deferListen() {
        deferred_.push_back([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->listenAction();
        });
    }

    void connectionStateDidChange() {
        if (channel_->notifier.value() != IpcConnectionState::connected) return;
        auto actions = std::exchange(deferred_, {});
        for (const auto& action : actions) action();
    }

    void listenAction() {
        if (!observing_) return;
        const int generation = ++generation_;
        const std::weak_ptr<ReconnectingStream> weak = weak_from_this();
        kit::Stream<IpcValue> inner = factory_();
        inner_ = inner.listen(
            [weak](const IpcValue& value) {
                if (auto self = weak.lock())
                    for (const auto& sink : self->listeners()) sink->add(value);
            },
            [weak](std::exception_ptr error) {
                if (auto self = weak.lock()) self->innerError(std::move(error));
            },
            [weak, generation] {
                auto self = weak.lock();
                if (!self || self->generation_ != generation) return;
                self->closeListeners();
            });
    }

    void innerError(std::exception_ptr error) {
        if (holds<UnexpectedDisconnectException>(error)) {
            ++generation_;
            // Listen again once the current work is done; while disconnected that waits for the
            // connection.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak = weak_from_this()] {
                    runReporting([&weak] {
                        auto self = weak.lock();
                        if (self && !self->sinks_.empty()) self->listen();
                    });
                },
                Qt::QueuedConnection);
        } else if (holds<NotConnectedException>(error)) {
            // The host would not send the listen: wait for the connection to really come up
            // again instead of retrying against a refusing host.
            ++generation_;
            if (observing_) deferListen();
        } else {
            for (const auto& sink : listeners()) sink->addError(error);
        }
    }

    // The last listener has gone (or the stream has ended): stop the inner stream and stop
    // watching the connection. A later listener starts over.
    void dispose() {
        if (observing_) channel_->notifier.removeListener(observer_);
        observing_ = false;
        deferred_.clear();
        ++generation_;
        inner_.reset();
    }

    Factory factory_;
    std::shared_ptr<detail::ClientChannelState> channel_;
    bool observing_ = false;
    int observer_ = -1;
    std::optional<kit::Subscription> inner_;
    std::vector<std::function<void()>> deferred_;
    int generation_ = 0;
    std::vector<std::weak_ptr<kit::StreamSink<IpcValue>>> sinks_;
    bool closed_ = false;
};

}  // namespace

ClientMethodChannel::ClientMethodChannel(EngineContext& context, QString name)
    : BaseClientMethodChannel(context, std::move(name)), deferred_(std::make_shared<Deferred>()) {
    observer_ = state_->notifier.addListener([deferred = deferred_, state = state_.get()] {
        if (state->notifier.value() != IpcConnectionState::connected) return;
        auto actions = std::exchange(deferred->actions, {});
        for (const auto& action : actions) action();
    });
}

ClientMethodChannel::~ClientMethodChannel() { state_->notifier.removeListener(observer_); }

QCoro::Task<IpcValue> ClientMethodChannel::invokeMethod(QString method, IpcValue arguments) {
    return invokeMethodReadingResult(std::move(method), std::move(arguments), {});
}

QCoro::Task<IpcValue> ClientMethodChannel::invokeMethodReadingResult(QString method, IpcValue arguments, EncodedResultReader read) {
    if (state_->notifier.value() == IpcConnectionState::connected) {
        auto called = BaseClientMethodChannel::invokeMethodReadingResult(std::move(method), std::move(arguments), std::move(read));
        IpcValue result = co_await std::move(called);
        co_return result;
    }
    kit::Completer<IpcValue> pending;
    auto answered = pending.future();
    deferred_->actions.push_back([manager = std::weak_ptr<ClientMethodChannelManager>(manager_), name = state_->name,
                                  call = IpcMethodCall{std::move(method), std::move(arguments)}, read = std::move(read),
                                  pending]() mutable {
        auto self = manager.lock();
        if (!self) return;
        auto forward = [](QCoro::Task<IpcValue> call, kit::Completer<IpcValue> out) -> QCoro::Task<> {
            try {
                IpcValue result = co_await std::move(call);
                out.complete(std::move(result));
            } catch (...) {
                out.completeError(std::current_exception());
            }
        };
        kit::startDetached(forward(self->invokeMethod(name, call, read), pending));
    });
    IpcValue result = co_await std::move(answered);
    co_return result;
}

kit::Stream<IpcValue> ClientMethodChannel::receiveBroadcastStream(QString method, IpcValue arguments) {
    // Kept to listen again after the helper went away, for the stream's life: the arguments as
    // their codec bytes (for a list of 10,000 ids about a quarter of its value tree), one copy for
    // the streams listening with the same ones, read back at each listen.
    auto encoded = sharedStreamArguments(panecraft::StandardMethodCodec::encode_message(arguments));
    arguments = IpcValue();
    auto stream = std::make_shared<ReconnectingStream>(
        [manager = std::weak_ptr<ClientMethodChannelManager>(manager_), name = state_->name, method = std::move(method),
         encoded]() -> kit::Stream<IpcValue> {
            auto self = manager.lock();
            if (!self) return kit::Stream<IpcValue>::never();
            std::optional<IpcValue> read = panecraft::StandardMethodCodec::decode_message(panecraft::ByteView(*encoded));
            return self->receiveBroadcastStream(name, IpcMethodCall{method, read ? std::move(*read) : IpcValue()});
        },
        state_);
    return stream->stream();
}

ClientContext::ClientContext(EngineContext& context) : manager_(std::make_shared<ClientMethodChannelManager>(context)) {
    client_ = Client::create(context, *manager_);
    manager_->setClient(client_.get());
}

ClientContext::~ClientContext() {
    client_.reset();
    manager_->setClient(nullptr);
}

IpcConnectionState ClientContext::state() const { return manager_->state(); }

}  // namespace quillane
