#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/completer.h"
#include "kit/async/publish_subject.h"
#include "kit/phoenix/phoenix_socket.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quillane {

class ErrorReportingService;

// What a socket keeps of the backend refusing its credentials at the upgrade (HTTP 401 or 403):
// after a refusal the next attempt asks the identity service for a fresh token; a refusal of an
// attempt that carried a fresh token ends the session. An open forgets it all.
struct RefusedCredentials {
    bool freshTokenNext = false;
    bool freshTokenSent = false;
};

// Builds the Phoenix client of the user socket: reconnects after 0, 1, 2, 4, 8, 16 and then
// every 32 s, replies awaited 10 s by default, a heartbeat every 30 s, JSON array frames, and
// the connect parameters gathered anew for every attempt (`GetQuillaneUserSocketParamsUseCase`
// then `toMap`, "vsn" = "2.0.0" last). Stateless; the client it returns is not connected.
class PhoenixSocketFactory {
public:
    // The endpoint goes through realtimeEndpoint first: wss, or ws to loopback only.
    // With `refusals`, an attempt after a refused one gathers a fresh token.
    std::unique_ptr<kit::PhoenixSocket> createSocket(const QUrl& endpoint,
                                                     std::shared_ptr<GetQuillaneUserSocketParamsUseCase> paramsUseCase,
                                                     std::shared_ptr<RefusedCredentials> refusals = nullptr) const;
};

// The socket itself, in the server engine, over the Phoenix client.
class PhoenixQuillaneUserSocket final : public QuillaneUserSocket, public SocketConnection {
public:
    using ParamsProvider = std::function<QuillaneUserSocketParams()>;

    // Every connection attempt waits for `paramsUseCase` to gather its parameters (a fresh token
    // among them); the use case reports its own failures.
    PhoenixQuillaneUserSocket(QUrl endpoint, std::shared_ptr<GetQuillaneUserSocketParamsUseCase> paramsUseCase,
                              std::shared_ptr<ErrorReportingService> errorReporting, PhoenixSocketFactory factory = {});
    // Parameters from a plain function, asked once per attempt; a failure it throws is reported.
    PhoenixQuillaneUserSocket(QUrl endpoint, ParamsProvider params, std::shared_ptr<ErrorReportingService> errorReporting);
    ~PhoenixQuillaneUserSocket() override;

    QCoro::Task<> connect() override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<bool> isConnected() override;
    bool isConnectedNow() const override;
    kit::Stream<SocketConnectionStatus> connectionStateChanges() override;
    // One channel per topic; asked again, the first params stay.
    std::shared_ptr<QuillaneChannel> channel(const QString& topic, kit::Json params = kit::Json::object()) override;
    kit::Stream<QString> refusedChanges() override { return refused_->stream(); }

    // Called once the backend has refused the socket's credentials even with a fresh token: the
    // session is over (the socket goes on trying until it is disconnected).
    void setSessionRefusedHandler(std::function<void()> handler) { sessionRefused_ = std::move(handler); }

    kit::PhoenixSocket* client() const { return client_.get(); }

private:
    void initialize();
    void onRefusedCredentials(const kit::PhoenixSocketEvent& event);
    void crumb(const QString& message);
    void failOpenWaiters(const kit::PhoenixSocketEvent& event);

    QUrl endpoint_;
    std::shared_ptr<GetQuillaneUserSocketParamsUseCase> paramsUseCase_;
    ParamsProvider params_;
    PhoenixSocketFactory factory_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    kit::BehaviorSubject<SocketConnectionStatus> status_{SocketConnectionStatus::unknown};
    std::unique_ptr<kit::PhoenixSocket> client_;
    kit::Subscription clientEvents_;
    std::map<QString, std::shared_ptr<QuillaneChannel>> channels_;
    std::vector<kit::Completer<void>> openWaiters_;
    std::shared_ptr<RefusedCredentials> refusals_ = std::make_shared<RefusedCredentials>();
    std::function<void()> sessionRefused_;
    // Shared with the channels, which may outlive the socket.
    std::shared_ptr<kit::PublishSubject<QString>> refused_ = std::make_shared<kit::PublishSubject<QString>>();
};

}  // namespace quillane
