#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

inline const QString kSocketParamsNotGathered =
    QStringLiteral("The realtime socket's connect parameters have not been gathered yet");

// The server engine's user socket with its connect parameters gathered asynchronously (the ID
// token, the anonymous id and the device information are all asked for). The inner socket
// reads them synchronously at every connection attempt, so they are gathered before each
// connect() and again whenever the connection drops while wanted (not after disconnect()),
// ready for the inner socket's own reconnects; until the first gathering has finished an
// attempt fails with kSocketParamsNotGathered. A failed gathering fails connect() (the gatherer
// reports it).
class ParamsGatheringUserSocket final : public QuillaneUserSocket {
public:
    using Gather = std::function<QCoro::Task<QuillaneUserSocketParams>()>;
    using SocketFactory = std::function<std::shared_ptr<QuillaneUserSocket>(PhoenixQuillaneUserSocket::ParamsProvider)>;

    ParamsGatheringUserSocket(Gather gather, const SocketFactory& makeSocket);
    ~ParamsGatheringUserSocket() override;
    ParamsGatheringUserSocket(const ParamsGatheringUserSocket&) = delete;
    ParamsGatheringUserSocket& operator=(const ParamsGatheringUserSocket&) = delete;

    QCoro::Task<> connect() override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<bool> isConnected() override { return socket_->isConnected(); }
    kit::Stream<SocketConnectionStatus> connectionStateChanges() override { return socket_->connectionStateChanges(); }
    std::shared_ptr<QuillaneChannel> channel(const QString& topic, kit::Json params = kit::Json::object()) override {
        return socket_->channel(topic, std::move(params));
    }

    const std::shared_ptr<QuillaneUserSocket>& socket() const { return socket_; }
    std::optional<QuillaneUserSocketParams> latestParams() const { return gathered_->latest; }

private:
    struct Gathered {
        std::optional<QuillaneUserSocketParams> latest;
        // Between connect() and disconnect(): the inner socket reconnects by itself.
        bool wanted = false;
    };
    static QCoro::Task<> regather(Gather gather, std::weak_ptr<Gathered> gathered);

    Gather gather_;
    std::shared_ptr<Gathered> gathered_ = std::make_shared<Gathered>();
    std::shared_ptr<QuillaneUserSocket> socket_;
    kit::Subscription statusChanges_;
};

}  // namespace quillane
