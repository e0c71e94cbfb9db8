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
    // active_feature_flags (joined with ",").
    QUrlQuery toQuery() const;
    friend bool operator==(const QuillaneUserSocketParams&, const QuillaneUserSocketParams&) = default;
};

// The realtime endpoint for a configured address: wss by default; ws only to a loopback host.
// Anything else fails with an ArgumentError, so the token never travels in the clear.
QUrl realtimeEndpoint(const QUrl& configured);

// The signed-in user's one realtime connection.
class PhoenixQuillaneUserSocket final : public SocketConnection {
public:
    using ParamsProvider = std::function<QuillaneUserSocketParams()>;

    PhoenixQuillaneUserSocket(QUrl endpoint, ParamsProvider params, std::shared_ptr<ErrorReportingService> errorReporting);
    ~PhoenixQuillaneUserSocket() override;

    QCoro::Task<> connect();
    QCoro::Task<> disconnect();
    bool isConnected() const override;
    kit::Stream<SocketConnectionStatus> connectionStateChanges();
    // One channel per topic; asked again, the first params stay.
    std::shared_ptr<QuillaneChannel> channel(const QString& topic, kit::Json params = kit::Json::object());

    kit::PhoenixSocket* client() const { return client_.get(); }

private:
    void initialize();
    void crumb(const QString& message);

    QUrl endpoint_;
    ParamsProvider params_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    kit::BehaviorSubject<SocketConnectionStatus> status_{SocketConnectionStatus::unknown};
    std::unique_ptr<kit::PhoenixSocket> client_;
    kit::Subscription clientEvents_;
    std::map<QString, std::shared_ptr<QuillaneChannel>> channels_;
    std::vector<kit::Completer<void>> openWaiters_;
};

}  // namespace quillane
