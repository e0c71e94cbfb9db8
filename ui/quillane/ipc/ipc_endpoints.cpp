#include "ui/quillane/ipc/ipc_endpoints.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/engine_context.h"

#include <algorithm>

namespace quillane {

using panecraft::Value;
using panecraft::ValueMap;

namespace {

constexpr auto kFirstRetryDelay = std::chrono::milliseconds(100);
constexpr auto kLongestRetryDelay = std::chrono::milliseconds(1000);

// Waits on the timers of the current context. The waiting coroutine resumes only while the
// binding is alive; a dead binding's wait never resumes.
QCoro::Task<> waitFor(std::chrono::milliseconds delay, const EngineContext* context, std::weak_ptr<bool> alive) {
    kit::Completer<void> elapsed;
    kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(delay), [elapsed, context, alive]() mutable {
        if (alive.expired()) return;
        EngineContext::Scope scope(*context);
        runReporting([&elapsed] { elapsed.complete(); });
    });
    co_await elapsed.future();
}

const QString* textArgument(const Value& value, QString& storage) {
    const std::string* text = value.as_string();
    if (!text) return nullptr;
    storage = ipcText(*text);
    return &storage;
}

class HostClient final : public Client {
public:
    HostClient(EngineContext& context, ClientDelegate& delegate)
        : context_(context), delegate_(delegate), channel_(context.messenger(), kIpcClientChannel) {
        channel_.setMethodCallHandler([this, alive = std::weak_ptr<bool>(alive_)](panecraft::MethodCall call) {
            return handleMethod(alive, std::move(call));
        });
        kit::startDetached(init());
        delegate_.onConnectionStateChanged(IpcConnectionState::disconnected);
    }
    ~HostClient() override { channel_.setMethodCallHandler({}); }

    const QString& clientId() const override { return clientId_; }

    QCoro::Task<> sendMessage(IpcBytes payload) override {
        // Inserted one by one: a braced list of entries would copy the payload.
        ValueMap arguments;
        arguments.reserve(2);
        arguments.insert("payload", Value(std::move(payload)));
        arguments.insert("clientId", Value(ipcUtf8(clientId_)));
        auto sent = channel_.invokeMethod("sendMessage", std::move(arguments));
        co_await std::move(sent);
    }

private:
    QCoro::Task<> init() {
        std::weak_ptr<bool> alive = alive_;
        auto asked = channel_.invokeMethod("init");
        const Value answer = co_await std::move(asked);
        if (alive.expired()) co_return;
        const ValueMap* map = answer.as_map();
        const Value* id = map ? map->find_key("clientId") : nullptr;
        if (id && id->as_string()) clientId_ = ipcText(*id->as_string());
        co_await reconnect();
    }

    // Only the latest connect loop may report `connected`. The host reports the end of a
    // connection only after making it, so "onServerDisconnected" arriving while a "connect" is
    // under way means that the connection this loop is making is already gone (a reconnect that
    // reached the helper while it was going away): its answer is stale, and the loop started by
    // that report connects instead. Reporting it would let calls go out on a connection that no
    // longer exists, or on one the later loop's connection then replaces without a word, where
    // they would wait for an answer that never comes.
    QCoro::Task<> reconnect() {
        std::weak_ptr<bool> alive = alive_;
        const std::uint64_t loop = ++connectLoops_;
        const auto superseded = [this, &alive, loop] { return alive.expired() || connectLoops_ != loop; };
        delegate_.onConnectionStateChanged(IpcConnectionState::connecting);
        auto delay = kFirstRetryDelay;
        while (true) {
            bool failed = false;
            try {
                auto connected = channel_.invokeMethod("connect", clientId_.isNull() ? Value() : Value(ipcUtf8(clientId_)));
                co_await std::move(connected);
            } catch (const kit::Exception&) {
                failed = true;
            }
            if (superseded()) co_return;
            if (!failed) {
                delegate_.onConnectionStateChanged(IpcConnectionState::connected);
                co_return;
            }
            auto waited = waitFor(delay, &context_, alive);
            co_await std::move(waited);
            if (superseded()) co_return;
            delay = std::min(delay * 2, kLongestRetryDelay);
        }
    }

    QCoro::Task<Value> handleMethod(std::weak_ptr<bool> alive, panecraft::MethodCall call) {
        if (alive.expired()) co_return Value();
        EngineContext::Scope scope(context_);
        try {
            const ValueMap* map = call.arguments.as_map();
            const Value* id = map ? map->find_key("clientId") : nullptr;
            if (!id || !id->as_string() || ipcText(*id->as_string()) != clientId_) co_return Value();
            if (call.method == "onServerDisconnected") {
                delegate_.onConnectionStateChanged(IpcConnectionState::disconnected);
                kit::startDetached(reconnect());
            } else if (call.method == "onMessage") {
                const Value* payload = map->find_key("payload");
                if (payload && payload->as_u8_list()) delegate_.onMessageReceived(*payload->as_u8_list());
            }
        } catch (...) {
            kit::reportError(std::current_exception());
        }
        co_return Value();
    }

    EngineContext& context_;
    ClientDelegate& delegate_;
    kit::MethodChannel channel_;
    QString clientId_;
    std::uint64_t connectLoops_ = 0;  // the number of the latest connect loop
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class HostServer final : public Server {
public:
    HostServer(EngineContext& context, ServerDelegate& delegate)
        : context_(context), delegate_(delegate), channel_(context.messenger(), kIpcServerChannel) {
        channel_.setMethodCallHandler([this, alive = std::weak_ptr<bool>(alive_)](panecraft::MethodCall call) {
            return handleMethod(alive, std::move(call));
        });
        kit::startDetached(channel_.invokeMethod("register"));
    }
    ~HostServer() override { channel_.setMethodCallHandler({}); }

    QCoro::Task<> sendMessage(IpcEnvelope message) override {
        auto sent = channel_.invokeMethod("sendMessage", std::move(message).serialize());
        co_await std::move(sent);
    }

private:
    QCoro::Task<Value> handleMethod(std::weak_ptr<bool> alive, panecraft::MethodCall call) {
        if (alive.expired()) co_return Value();
        EngineContext::Scope scope(context_);
        try {
            QString clientId;
            if (call.method == "onClientConnected") {
                delegate_.onClientConnected(ClientInfo::deserialize(call.arguments));
            } else if (call.method == "onClientDisconnected") {
                if (textArgument(call.arguments, clientId)) delegate_.onClientDisconnected(clientId);
            } else if (call.method == "onMessageReceived") {
                delegate_.onMessageReceived(IpcEnvelope::deserialize(std::move(call.arguments)));
            }
        } catch (...) {
            kit::reportError(std::current_exception());
        }
        co_return Value();
    }

    EngineContext& context_;
    ServerDelegate& delegate_;
    kit::MethodChannel channel_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<Client> Client::create(EngineContext& context, ClientDelegate& delegate) {
    return std::make_unique<HostClient>(context, delegate);
}

std::unique_ptr<Server> Server::create(EngineContext& context, ServerDelegate& delegate) {
    return std::make_unique<HostServer>(context, delegate);
}

}  // namespace quillane
