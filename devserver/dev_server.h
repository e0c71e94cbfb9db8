#pragma once

#include "devserver/account_store.h"
#include "devserver/channel_router.h"
#include "devserver/control_api.h"
#include "devserver/control_script.h"
#include "devserver/data_dir.h"
#include "devserver/delta_document_channel.h"
#include "devserver/event_channel.h"
#include "devserver/event_store.h"
#include "devserver/loopback_address.h"
#include "devserver/make_writer.h"
#include "devserver/rest_api.h"
#include "devserver/meeting_stand_in.h"
#include "devserver/talk_stand_in.h"
#include "devserver/token_service.h"
#include "devserver/upload_api.h"

#include <QObject>
#include <QTcpServer>
#include <QWebSocketServer>

#include <memory>

class QTcpSocket;

namespace devserver {

inline constexpr char kSocketPath[] = "/socket/websocket";
inline constexpr char kTokenSecretFile[] = "token-secret";

// The stand-in backend: one loopback port for the REST endpoints, the control endpoint and the
// realtime socket at /socket/websocket. A small HTTP/1.1 reader in front decides, per request,
// whether it is an upgrade (handed to the WebSocket server, which reads the handshake itself) or
// a REST call.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(const QString& dataDir, QObject* parent = nullptr);
    ~DevServer() override;

    // Starts listening; the error message when the address cannot be used.
    std::expected<quint16, QString> listen(const ListenAddress& address);
    QString baseUrl() const;
    // The lifetime of the ID tokens the sign-in endpoints issue.
    void setTokenLifetime(std::chrono::seconds lifetime) { rest_.setTokenLifetime(lifetime); }

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void upgrade(QTcpSocket* socket, const HttpRequest& request);
    void onWebSocket();
    HttpResponse respond(const HttpRequest& request);

    DataDir dir_;
    std::unique_ptr<kit::SqlDatabase> db_;
    AccountStore accounts_;
    EventStore events_;
    TokenService tokens_;
    ControlScript script_;
    DeltaDocumentChannel deltas_;
    EventChannel channel_;
    ChannelRouter router_;
    RestApi rest_;
    UploadApi uploads_;
    MakeWriter makeWriter_;
    TalkStandIn talk_;
    MeetingStandIn meetings_;
    ControlApi control_;
    QTcpServer tcp_;
    QWebSocketServer webSockets_;
};

}  // namespace devserver
