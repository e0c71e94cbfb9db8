#pragma once

#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quillane {

inline const QString kQuillaneUserSocketChannel = QStringLiteral("QuillaneUserSocket");
inline const QString kQuillaneChannelChannel = QStringLiteral("QuillaneChannel");

// A client engine's channel of one topic: every call goes to the server engine's channel of that
// topic over "QuillaneChannel", carrying {"channelData": {"topic", "params"}}.
class IpcQuillaneChannel final : public QuillaneChannel {
public:
    IpcQuillaneChannel(std::shared_ptr<ClientMethodChannel> channel, QString topic, kit::Json params);

    const QString& topic() const override { return topic_; }
    QCoro::Task<kit::Json> join() override;
    QCoro::Task<> leave() override;
    // The timeout travels in whole milliseconds.
    QCoro::Task<QuillaneChannelPushResponse> push(QString event, kit::Json payload,
                                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    kit::Stream<kit::Json> watch(const QString& eventName) override;
    kit::Stream<std::vector<UserPresenceData>> watchUserPresences() override;

private:
    IpcValue arguments(std::vector<std::pair<std::string, IpcValue>> extra = {}) const;

    std::shared_ptr<ClientMethodChannel> channel_;
    QString topic_;
    kit::Json params_;
};

// A client engine's user socket: the socket's operations over "QuillaneUserSocket", its channels
// over "QuillaneChannel" (nothing crosses until a channel is used).
class IpcQuillaneUserSocket final : public QuillaneUserSocket {
public:
    explicit IpcQuillaneUserSocket(EngineContext& context);

    QCoro::Task<> connect() override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<bool> isConnected() override;
    // A status name the engine does not know fails the stream with an ArgumentError.
    kit::Stream<SocketConnectionStatus> connectionStateChanges() override;
    std::shared_ptr<QuillaneChannel> channel(const QString& topic, kit::Json params = kit::Json::object()) override;
    kit::Stream<QString> refusedChanges() override;

private:
    std::shared_ptr<ClientMethodChannel> socketChannel_;
    std::shared_ptr<ClientMethodChannel> channels_;
};

// Serves the server engine's socket: "connect", "disconnect", "isConnected" (other methods are
// answered with null), the stream "connectionStateChanges" as status names and the stream
// "refusedChanges" as event names.
class IpcQuillaneUserSocketHandler {
public:
    IpcQuillaneUserSocketHandler(EngineContext& context, std::shared_ptr<QuillaneUserSocket> socket);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

// Keeps the real channels for every client engine, one per topic from its first "join" until
// every join of it has been matched by a "leave" or its client engine has gone away (two windows
// showing one list share the topic: the first to close leaves it for neither). "push" sends on a
// joined one; other methods are answered with null. Streams asked for before the
// topic's channel exists start inside its next join, before the channel is joined, so nothing
// after the join is missed.
class IpcQuillaneChannelHandler {
public:
    using ChannelFactory = std::function<std::shared_ptr<QuillaneChannel>(const QString& topic, const kit::Json& params)>;

    IpcQuillaneChannelHandler(EngineContext& context, ChannelFactory factory);
    // Channels from the socket's channel().
    IpcQuillaneChannelHandler(EngineContext& context, std::shared_ptr<QuillaneUserSocket> socket);

private:
    QCoro::Task<IpcValue> handle(QString clientId, IpcMethodCall call);
    void listen(const ServerEventSinkPtr& sink);
    // Forgets one join of the topic by the client (every one when `all`); true when none is left.
    bool releaseJoin(const QString& topic, const QString& clientId, bool all);
    QCoro::Task<> leaveChannel(QString topic);

    ChannelFactory factory_;
    std::map<QString, std::shared_ptr<QuillaneChannel>> channels_;
    // Per topic, the joins of each client engine not yet matched by a leave.
    std::map<QString, std::map<QString, int>> joins_;
    // Stream starts waiting for their topic's channel, with the id of their sink.
    std::map<QString, std::vector<std::pair<QString, std::function<void(QuillaneChannel&)>>>> pending_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

// Whether the app shows itself online: connected and unknown give true, disconnected false.
class WatchConnectionStateForUiUseCase {
public:
    explicit WatchConnectionStateForUiUseCase(std::shared_ptr<QuillaneUserSocket> socket) : socket_(std::move(socket)) {}
    kit::Stream<bool> call();

private:
    std::shared_ptr<QuillaneUserSocket> socket_;
};

}  // namespace quillane
