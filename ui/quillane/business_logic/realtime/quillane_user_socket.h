#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/phoenix/phoenix_socket.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include <QStringList>
#include <QUrl>

#include <map>

namespace quillane {

enum class SocketConnectionStatus { unknown, connected, disconnected };
// "unknown", "connected", "disconnected": the form the status crosses the IPC in.
QString socketConnectionStatusName(SocketConnectionStatus status);
// Fails with ArgumentError for a name that is none of them.
SocketConnectionStatus socketConnectionStatusByName(const QString& name);

// The connect parameters, gathered anew for every connection attempt.
struct QuillaneUserSocketParams {
    QString anonymousId;
    QString appVersion;
    QString deviceModel;
    QString osVersion;
    QString platform = QStringLiteral("macOS");
    QString token;
    QStringList activeFeatureFlags;

    // In this order: anonymous_id, app_version, device_model, os_version, platform, token,
    // active_feature_flags (joined with ","; none gives the empty text).
    QList<std::pair<QString, QString>> toMap() const;
    // toMap as a URL query, every value percent-encoded whole (so a "+" or "%" in a value
    // arrives as itself).
    QUrlQuery toQuery() const;
    friend bool operator==(const QuillaneUserSocketParams&, const QuillaneUserSocketParams&) = default;
};

class GetQuillaneUserSocketParamsUseCase;

// The realtime endpoint for a configured address: wss by default; ws only to a loopback host.
// Anything else fails with an ArgumentError, so the token never travels in the clear.
QUrl realtimeEndpoint(const QUrl& configured);

// Builds the Phoenix client of the user socket: reconnects after 0, 1, 2, 4, 8, 16 and then
// every 32 s, replies awaited 10 s by default, a heartbeat every 30 s, JSON array frames, and
// the connect parameters gathered anew for every attempt (`GetQuillaneUserSocketParamsUseCase`
// then `toMap`, "vsn" = "2.0.0" last). Stateless; the client it returns is not connected.
class PhoenixSocketFactory {
public:
    // The endpoint goes through realtimeEndpoint first: wss, or ws to loopback only.
    std::unique_ptr<kit::PhoenixSocket> createSocket(const QUrl& endpoint,
                                                     std::shared_ptr<GetQuillaneUserSocketParamsUseCase> paramsUseCase) const;
};

// The signed-in user's one realtime connection.
class QuillaneUserSocket {
public:
    virtual ~QuillaneUserSocket() = default;
    // Completes once the connection is open (at once when it is); fails when the attempt fails,
    // while the socket goes on trying in the background.
    virtual QCoro::Task<> connect() = 0;
    virtual QCoro::Task<> disconnect() = 0;
    virtual QCoro::Task<bool> isConnected() = 0;
    // The current status first, then each change (equal neighbours dropped).
    virtual kit::Stream<SocketConnectionStatus> connectionStateChanges() = 0;
    // The channel of a topic; the params are its join payload.
    virtual std::shared_ptr<QuillaneChannel> channel(const QString& topic, kit::Json params = kit::Json::object()) = 0;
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

    kit::PhoenixSocket* client() const { return client_.get(); }

private:
    void initialize();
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
};

}  // namespace quillane
