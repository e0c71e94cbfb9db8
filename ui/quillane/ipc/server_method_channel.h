#pragma once

#include "ui/quillane/ipc/ipc_endpoints.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace quillane {

class EngineContext;
class ServerMethodChannelManager;

// One client engine's subscription to one stream of a server channel. add() and addError() send
// at once (they do not wait for the host); close() sends the end once and forgets the sink.
class ServerMethodChannelEventSink {
public:
    ServerMethodChannelEventSink(std::weak_ptr<ServerMethodChannelManager> manager, QString clientId, std::int64_t streamId,
                                 QString channelName, IpcValue arguments, QString method);

    void add(const IpcValue& value);
    void addError(std::exception_ptr error);
    void close();

    // "<channel name>/<clientId>/<streamId>/<method>": handlers key what they start by it.
    QString id() const;
    bool isClosed() const { return closed_; }
    const QString& clientId() const { return clientId_; }
    std::int64_t streamId() const { return streamId_; }
    const QString& channelName() const { return channelName_; }
    // What the listen asked for: the channel's listen handler reads it as the stream starts;
    // once the handler returns the sink lets it go (null from then on).
    const IpcValue& arguments() const { return arguments_; }
    const QString& method() const { return method_; }

private:
    friend class ServerMethodChannelManager;
    std::weak_ptr<ServerMethodChannelManager> manager_;
    bool closed_ = false;
    QString clientId_;
    std::int64_t streamId_;
    QString channelName_;
    IpcValue arguments_;
    QString method_;
};

using ServerEventSinkPtr = std::shared_ptr<ServerMethodChannelEventSink>;

namespace detail {
struct ServerChannelState;
}

// A named channel served by the server engine. Made, it is registered with the engine's server
// context (created, and "register" sent to the host, on first use); a second channel of one name
// throws ChannelAreadyExistsException. Destroying it removes its handlers, the name stays taken.
class ServerMethodChannel {
public:
    using MethodCallHandler = std::function<QCoro::Task<IpcValue>(const QString& clientId, IpcMethodCall call)>;
    using ClientDisconnectedCallback = std::function<void(const QString& clientId)>;
    using EventSinkHandler = std::function<void(const ServerEventSinkPtr& sink)>;

    ServerMethodChannel(EngineContext& context, QString name);
    ~ServerMethodChannel();
    ServerMethodChannel(const ServerMethodChannel&) = delete;
    ServerMethodChannel& operator=(const ServerMethodChannel&) = delete;

    const QString& name() const;
    void setMethodCallHandler(MethodCallHandler handler);
    // Answers calls of `method` with a result already encoded (see detail::encodeMethodCallResult
    // for what it may hold), for a large answer written straight to its bytes. Its failures are
    // answered as the method call handler's are; other methods go to that handler.
    using EncodedMethodCallHandler = std::function<QCoro::Task<IpcBytes>(const QString& clientId, IpcMethodCall call)>;
    void setEncodedMethodCallHandler(QString method, EncodedMethodCallHandler handler);
    void setClientDisconnectedCallback(ClientDisconnectedCallback callback);
    void setEventSinkHandlers(EventSinkHandler onListen, EventSinkHandler onCancel);

    // Calls `method` on the client engine's channel of the same name and waits, without limit,
    // for its answer (a failure arrives as RemoteException), the client's disconnection
    // (UnexpectedDisconnectException "Client disconnected") or the host's refusal
    // (ClientNotFoundException).
    QCoro::Task<IpcValue> invokeMethod(QString clientId, QString method, IpcValue arguments = {});

private:
    std::shared_ptr<detail::ServerChannelState> state_;
    std::shared_ptr<ServerMethodChannelManager> manager_;
};

// The server context of an engine: its host binding and the manager that dispatches every
// message of every client to the channels.
class ServerContext {
public:
    explicit ServerContext(EngineContext& context);
    ~ServerContext();
    ServerMethodChannelManager& manager() { return *manager_; }
    const std::shared_ptr<ServerMethodChannelManager>& sharedManager() const { return manager_; }
    // While the engine starts: client calls and listens on channels it has not made yet wait for
    // `stopHolding` instead of failing (see the manager).
    void holdUnknownChannels();
    void stopHolding();

private:
    std::shared_ptr<ServerMethodChannelManager> manager_;
    std::unique_ptr<Server> server_;
};

}  // namespace quillane
