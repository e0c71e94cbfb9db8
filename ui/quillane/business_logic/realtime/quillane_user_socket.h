#pragma once

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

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
    // Each push the backend could never take (too large), given up for good, as its event's
    // name: the user is told that the change could not be saved. A socket that refuses nothing
    // itself says nothing.
    virtual kit::Stream<QString> refusedChanges() { return kit::Stream<QString>::never(); }
};

}  // namespace quillane
