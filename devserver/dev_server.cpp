/*
 * Serves HTTP and WebSocket clients on one loopback port. A connection starts as plain HTTP:
 * onReadable() peeks at the buffered bytes until a request can be classified, then answers it
 * through respond(), passes a streamed body to the upload API, or has upgrade() check a WebSocket
 * request. An accepted upgrade hands the socket with its unread handshake to webSockets_, and
 * onWebSocket() later chooses the handler from the URL again. The constructor links the parts that
 * need one another; listen() then opens the port.
 */
#include "devserver/dev_server.h"

#include "devserver/common.h"
#include "devserver/phoenix_session.h"
#include "devserver/store_schema.h"
#include "kit/json/json_parse.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace devserver {
namespace {

constexpr char kProtocolVersion[] = "2.0.0";
constexpr int kSecretBytes = 32;

// disconnectFromHost() lets the pending bytes go out before it closes, so the response is still
// delivered.
void answer(QTcpSocket* socket, const HttpResponse& response, bool keepAlive) {
    socket->write(response.serialize(keepAlive));
    if (!keepAlive) socket->disconnectFromHost();
}

}  // namespace

// The comma expression for dir_ creates the folder before anything uses it, as the store and the
// secrets are opened inside it. Members are initialized in the order the class declares them, not
// the order written here, so dir_, db_ and the parts built on them must be declared in that
// sequence.
DevServer::DevServer(const QString& dataDir, QObject* parent)
    : QObject(parent),
      dir_((DataDir(dataDir).ensure(), dataDir)),
      db_(openStore(dir_.file(QString::fromLatin1(kStoreFileName)))),
      accounts_(*db_),
      events_(*db_),
      tokens_(dir_.secret(QString::fromLatin1(kTokenSecretFile), kSecretBytes)),
      deltas_(*db_, events_),
      channel_(events_, accounts_, script_),
      router_(channel_),
      rest_(dir_, accounts_, events_, tokens_),
      uploads_(dir_, events_, router_, rest_),
      makeWriter_([this](const QString& token) {
          // A valid token is not enough: the account it names must still exist.
          const auto claims = tokens_.verify(token, nowSeconds());
          return claims && accounts_.byId(claims->userId);
      }),
      meetings_(*db_, events_),
      control_(dir_.secret(QString::fromLatin1(kControlKeyFile), kSecretBytes).toHex(), script_, router_, channel_,
               accounts_, rest_),
      webSockets_(QStringLiteral("quillane-devserver"), QWebSocketServer::NonSecureMode) {
    // router_ is built from channel_, which in turn needs router_, so one direction has to be set
    // afterwards. The other setters pass on parts in the same way, as pointers to members of this
    // object.
    channel_.setRouter(&router_);
    router_.setScript(&script_);
    control_.setUploads(&uploads_);
    control_.setMakeWriter(&makeWriter_);
    control_.setTalk(&talk_);
    control_.setMeetings(&meetings_);
    rest_.setMeetings(&meetings_);
    control_.setDeltaDocuments(&deltas_);
    channel_.setDeltaDocuments(&deltas_);
    deltas_.setRouter(&router_);
    // The backend tells the user's clients on "integrations:<user id>" that their list changed.
    rest_.setIntegrationsChanged([this](const QString& userId) {
        router_.broadcast(QStringLiteral("integrations:") + userId, QStringLiteral("Update"), nlohmann::ordered_json::object());
    });
    // An event a REST call stored goes to every socket of everyone who may see its resource,
    // the caller's own included: no socket pushed it.
    const auto sendStored = [this](const Domain& domain, const StoreOutcome& outcome) {
        // Parsed once and then sent to each recipient on their own topic, made of the domain's
        // kind and the user id.
        const auto stored = kit::parseJson(outcome.event.payload);
        for (const auto& user : outcome.recipients)
            router_.sendToUser(user, domain.kind + u':' + user, QString::fromStdString(domain.eventName()), stored);
    };
    rest_.setEventStored(sendStored);
    // So do the events of the meetings' lists and transcripts.
    meetings_.setEventStored(sendStored);
    connect(&tcp_, &QTcpServer::newConnection, this, &DevServer::onConnection);
    connect(&webSockets_, &QWebSocketServer::newConnection, this, &DevServer::onWebSocket);
}

// Has to happen while router_ still exists: sessions use it and are children of this object, and
// ~QObject deletes children only after the members are gone.
DevServer::~DevServer() { router_.dropSessions(QString()); }

std::expected<quint16, QString> DevServer::listen(const ListenAddress& address) {
    if (!address.host.isLoopback())
        return std::unexpected(QStringLiteral("refusing to listen on %1: not a loopback address").arg(address.host.toString()));
    if (!tcp_.listen(address.host, address.port))
        return std::unexpected(QStringLiteral("cannot listen on %1:%2: %3")
                                   .arg(address.host.toString())
                                   .arg(address.port)
                                   .arg(tcp_.errorString()));
    // Has to wait for listen(): with port 0 the system picks the port, and the real number is
    // known only now.
    rest_.setBaseUrl(baseUrl());
    return tcp_.serverPort();
}

QString DevServer::baseUrl() const {
    const QHostAddress host = tcp_.serverAddress();
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + host.toString() + u']' : host.toString();
    return QStringLiteral("http://%1:%2").arg(name).arg(tcp_.serverPort());
}

void DevServer::onConnection() {
    while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
        if (!socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // The socket deletes itself when the peer leaves. upgrade() has to undo this connection
        // and the one above before it passes the socket on.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DevServer::onReadable(QTcpSocket* socket) {
    // Loops because a client may send several requests without waiting for answers. The state
    // check ends the loop once an answer has started to close the connection.
    while (socket->bytesAvailable() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
        // Peeks instead of reading: an incomplete request stays buffered and is parsed again from
        // its start when more arrives, and an upgrade needs its handshake unread.
        const HttpParse parse = parseHttpRequest(socket->peek(socket->bytesAvailable()), &UploadApi::isUploadRoute);
        if (parse.state == HttpParse::State::incomplete) return;
        if (parse.state == HttpParse::State::invalid) {
            // Where an invalid request ends is unknown, so the rest of the buffer is dropped and
            // the connection closed.
            socket->readAll();
            answer(socket, parse.rejection, false);
            return;
        }
        if (parse.state == HttpParse::State::streamed) {
            socket->read(parse.consumed);
            // Whatever has already arrived after the consumed part is the beginning of the body
            // and goes along with the socket. The loop must not go on here, or it would parse body
            // bytes as a new request.
            const QByteArray start = socket->readAll();
            try {
                uploads_.receive(socket, parse.request, start);
            } catch (const std::exception& error) {
                answer(socket, HttpResponse::error(500, QStringLiteral("internal error: %1").arg(QString::fromUtf8(error.what()))), false);
            }
            return;
        }
        if (parse.request.isWebSocketUpgrade()) {
            upgrade(socket, parse.request);
            return;
        }
        // Removes just this request, so a following one in the buffer is handled in the next
        // round.
        socket->read(parse.consumed);
        HttpResponse response;
        try {
            response = respond(parse.request);
        } catch (const std::exception& error) {
            response = HttpResponse::error(500, QStringLiteral("internal error: %1").arg(QString::fromUtf8(error.what())));
        }
        answer(socket, response, parse.request.keepAlive());
    }
}

// The first handler that returns a response wins, so the control endpoint comes before the REST
// calls and those before stored files; 404 is left when none of them answers.
HttpResponse DevServer::respond(const HttpRequest& request) {
    if (auto response = control_.handle(request)) return *response;
    if (auto response = rest_.handle(request)) return *response;
    if (auto response = uploads_.serveFile(request)) return *response;
    return HttpResponse::error(404, QStringLiteral("no endpoint %1 %2").arg(QString::fromLatin1(request.method), request.path));
}

void DevServer::upgrade(QTcpSocket* socket, const HttpRequest& request) {
    // Discards the handshake, which was only peeked at, and closes the connection after the error.
    const auto refuse = [&](int status, const QString& message) {
        socket->readAll();
        answer(socket, HttpResponse::error(status, message), false);
    };
    if (request.path == QLatin1String(kMakeSocketPath)) {
        // The writer's socket authenticates in its first frame, never by a token in the URL.
        if (script_.takeRefusal()) return refuse(503, QStringLiteral("connection refused by the test script"));
        // From here the socket belongs to webSockets_. Left connected, onReadable() would parse
        // WebSocket frames as HTTP, and the socket would be deleted on disconnect behind its new
        // owner's back.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        disconnect(socket, &QTcpSocket::disconnected, socket, nullptr);
        webSockets_.handleConnection(socket);
        return;
    }
    if (TalkStandIn::isTalkPath(request.path)) {
        // The dictation's socket carries the ID token in its query, as the realtime socket does.
        if (talk_.takeRefusal() || script_.takeRefusal()) return refuse(503, QStringLiteral("connection refused by the test script"));
        const auto claims = tokens_.verify(request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), nowSeconds());
        if (!claims || !accounts_.byId(claims->userId)) return refuse(403, QStringLiteral("invalid or expired ID token"));
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        disconnect(socket, &QTcpSocket::disconnected, socket, nullptr);
        webSockets_.handleConnection(socket);
        return;
    }
    if (const auto meeting = MeetingStandIn::streamMeeting(request.path)) {
        // The meeting's audio socket carries the ID token in its query too; only the meeting's
        // owner streams, while it runs.
        if (script_.takeRefusal()) return refuse(503, QStringLiteral("connection refused by the test script"));
        const auto claims = tokens_.verify(request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), nowSeconds());
        if (!claims || !accounts_.byId(claims->userId)) return refuse(403, QStringLiteral("invalid or expired ID token"));
        // One answer for whatever reason mayStream() says no, so the client is not told which it
        // was.
        if (!meetings_.mayStream(claims->userId, *meeting)) return refuse(404, QStringLiteral("no running meeting with this id"));
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        disconnect(socket, &QTcpSocket::disconnected, socket, nullptr);
        webSockets_.handleConnection(socket);
        return;
    }
    // Checked before the scripted refusal, so a request for an unknown path does not take one.
    if (request.path != QLatin1String(kSocketPath)) return refuse(404, QStringLiteral("no socket at %1").arg(request.path));
    if (script_.takeRefusal()) return refuse(503, QStringLiteral("connection refused by the test script"));
    const QString version = request.query.queryItemValue(QStringLiteral("vsn"));
    // A client that sends no version is accepted; one that names a version must name this one.
    if (!version.isEmpty() && version != QLatin1String(kProtocolVersion))
        return refuse(400, QStringLiteral("unsupported protocol version \"%1\"; this server speaks 2.0.0").arg(version));
    // The default decoding of queryItemValue can leave percent escapes in place, which would make
    // the token differ from the one issued.
    const auto claims = tokens_.verify(request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), nowSeconds());
    if (!claims || !accounts_.byId(claims->userId)) return refuse(403, QStringLiteral("invalid or expired ID token"));
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    disconnect(socket, &QTcpSocket::disconnected, socket, nullptr);
    webSockets_.handleConnection(socket);
}

// Runs once the handshake is done. The request upgrade() checked is gone, so path and token are
// read from the socket's URL again. The path tests must match those in upgrade(): a kind of socket
// accepted there but not recognized here would be treated as a realtime session.
void DevServer::onWebSocket() {
    while (QWebSocket* socket = webSockets_.nextPendingConnection()) {
        if (socket->requestUrl().path() == QLatin1String(kMakeSocketPath)) {
            socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
            socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
            makeWriter_.accept(socket);
            continue;
        }
        if (TalkStandIn::isTalkPath(socket->requestUrl().path())) {
            socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
            socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
            talk_.accept(socket, QUrlQuery(socket->requestUrl()));
            continue;
        }
        if (const auto meeting = MeetingStandIn::streamMeeting(socket->requestUrl().path())) {
            // Verified again to learn the user id, since upgrade() passes on nothing but the
            // socket.
            const auto owner = tokens_.verify(QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), nowSeconds());
            socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
            socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
            meetings_.accept(socket, owner ? owner->userId : QString(), *meeting);
            continue;
        }
        const QUrlQuery query(socket->requestUrl());
        const auto claims = tokens_.verify(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), nowSeconds());
        // The token can expire between the check in upgrade() and this one, and the session below
        // needs the claims.
        if (!claims) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("invalid or expired ID token"));
            socket->deleteLater();
            continue;
        }
        // A session refuses any message longer than kMaxFrameBytes except a request for events.
        socket->setMaxAllowedIncomingFrameSize(kMaxEventRequestBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxEventRequestBytes);
        auto* session = new PhoenixSession(socket, claims->userId, router_, this);
        router_.addSession(session);
        // Taken out of the router first, so no more messages are routed to it. Deletion is
        // deferred because this runs inside a signal of the session itself.
        connect(session, &PhoenixSession::finished, this, [this, session] {
            router_.removeSession(session);
            session->deleteLater();
        });
    }
}

}  // namespace devserver

#include "moc_dev_server.cpp"
