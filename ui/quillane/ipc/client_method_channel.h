#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/ipc/ipc_endpoints.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class EngineContext;
class ClientMethodChannelManager;

namespace detail {
struct ClientChannelState;
}

// A client engine's channel to the server channel of the same name, without queueing or
// re-subscription: a call fails with NotConnectedException when the host will not send, and a
// call or stream open when the helper goes away fails with UnexpectedDisconnectException
// "Server disconnected". Made, it is registered with the engine's client context (created, with
// the connection to the helper, on first use); a second channel of one name throws
// ChannelAreadyExistsException. Destroying it removes its handler and observers.
class BaseClientMethodChannel {
public:
    using MethodCallHandler = std::function<QCoro::Task<IpcValue>(IpcMethodCall call)>;

    BaseClientMethodChannel(EngineContext& context, QString name);
    ~BaseClientMethodChannel();
    BaseClientMethodChannel(const BaseClientMethodChannel&) = delete;
    BaseClientMethodChannel& operator=(const BaseClientMethodChannel&) = delete;

    const QString& name() const;
    // The server handler's result; a server-side failure arrives as RemoteException.
    QCoro::Task<IpcValue> invokeMethod(QString method, IpcValue arguments = {});
    // As invokeMethod, for a caller that reads a large result into its own form: a result in
    // the message form the channels write reaches `read` first as the bytes of its encoded value
    // (see detail::findMethodCallResult), before any value is built from them. When `read`
    // takes them (returns true) the call answers null; when it declines, and for any other
    // message, the call answers as invokeMethod does.
    using EncodedResultReader = std::function<bool(panecraft::ByteView result)>;
    QCoro::Task<IpcValue> invokeMethodReadingResult(QString method, IpcValue arguments, EncodedResultReader read);
    // The server stream's values; a server-side error arrives as RemoteException and the stream
    // goes on; the server's end ends it. Listening sends the listen; the last cancel sends the
    // cancel.
    kit::Stream<IpcValue> receiveBroadcastStream(QString method, IpcValue arguments = {});
    // Serves the calls the server engine makes on this channel.
    void setMethodCallHandler(MethodCallHandler handler);
    IpcConnectionStateNotifier& connectionState();

protected:
    std::shared_ptr<detail::ClientChannelState> state_;
    std::shared_ptr<ClientMethodChannelManager> manager_;
};

// The channel the proxies use: calls made while not connected wait (without limit) and go out,
// in order, once the connection is up; streams re-subscribe by themselves after the helper went
// away (their subscriber sees neither the disconnect nor an end, and gets the values of a fresh
// server stream) and after a listen the host refused, once the connection really comes up again.
class ClientMethodChannel : public BaseClientMethodChannel {
public:
    ClientMethodChannel(EngineContext& context, QString name);
    ~ClientMethodChannel();

    QCoro::Task<IpcValue> invokeMethod(QString method, IpcValue arguments = {});
    QCoro::Task<IpcValue> invokeMethodReadingResult(QString method, IpcValue arguments, EncodedResultReader read);
    kit::Stream<IpcValue> receiveBroadcastStream(QString method, IpcValue arguments = {});

private:
    struct Deferred;
    std::shared_ptr<Deferred> deferred_;
    int observer_;
};

// The client context of an engine: its host binding and the manager of its channels.
class ClientContext {
public:
    explicit ClientContext(EngineContext& context);
    ~ClientContext();
    ClientMethodChannelManager& manager() { return *manager_; }
    const std::shared_ptr<ClientMethodChannelManager>& sharedManager() const { return manager_; }
    Client& client() { return *client_; }
    IpcConnectionState state() const;

private:
    std::shared_ptr<ClientMethodChannelManager> manager_;
    std::unique_ptr<Client> client_;
};

}  // namespace quillane
