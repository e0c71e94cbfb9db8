/*
 * Turns the text messages of one client socket into channel traffic and back. A message enters at
 * onText, which limits its size and nesting, parses it and checks its shape; handleFrame then
 * answers it or asks the router. joins_ decides what a topic may do: without an entry, a client's
 * push is refused and a server's push is dropped. Every way out of a joined topic ends in
 * leaveTopic, and the end of the connection in onDisconnected, which does its work once.
 */
#include "devserver/phoenix_session.h"

#include "devserver/channel_router.h"

namespace devserver {
namespace {

constexpr char kPhoenixTopic[] = "phoenix";
constexpr char kHeartbeat[] = "heartbeat";
constexpr char kJoin[] = "phx_join";
constexpr char kLeave[] = "phx_leave";
constexpr char kReply[] = "phx_reply";
constexpr char kClose[] = "phx_close";
constexpr char kError[] = "phx_error";
constexpr char kMalformed[] = "malformed frame: ";

using json = nlohmann::ordered_json;

// Whether the frame pushes a request for the events of resources on a domain topic.
bool requestsEvents(const json& frame) {
    // Runs before onText has checked the frame's shape, so it must test the array, its size and
    // both strings itself before it reads them.
    if (!frame.is_array() || frame.size() != 5 || !frame[2].is_string() || !frame[3].is_string()) return false;
    const std::string& event = frame[3].get_ref<const std::string&>();
    // "Request" and "Events" take 13 characters, so a longer name has at least one between them:
    // "RequestTaskEvents" (17) passes, "RequestEvents" (13) does not.
    return frame[2].get_ref<const std::string&>() != kPhoenixTopic && event.size() > 13 && event.rfind("Request", 0) == 0 &&
           event.compare(event.size() - 6, 6, "Events") == 0;
}

}  // namespace

PhoenixSession::PhoenixSession(QWebSocket* socket, QString userId, ChannelRouter& router, QObject* parent)
    : QObject(parent), socket_(socket), userId_(std::move(userId)), router_(router) {
    // As a child the socket is destroyed with the session; should it go earlier, the QPointer
    // turns null, which is why later uses test it.
    socket->setParent(this);
    connect(socket, &QWebSocket::textMessageReceived, this, &PhoenixSession::onText);
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this] { closeWithReason(QWebSocketProtocol::CloseCodeDatatypeNotSupported,
                                     QStringLiteral("binary frames are not supported")); });
    connect(socket, &QWebSocket::disconnected, this, &PhoenixSession::onDisconnected);
}

PhoenixSession::~PhoenixSession() = default;

void PhoenixSession::send(const json& frame) { sendText(QString::fromStdString(frame.dump())); }

void PhoenixSession::sendText(const QString& frame) {
    // A frame for a socket that is closing or gone is dropped silently, so callers need not check
    // the connection first.
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->sendTextMessage(frame);
        // Out at once, not when control returns to the event loop: a long stream built in one go
        // (a first sync of many tasks) reaches the client batch by batch while the rest is made.
        socket_->flush();
    }
}

void PhoenixSession::push(const QString& topic, const QString& event, const json& payload) {
    const auto join = joins_.constFind(topic);
    if (join == joins_.constEnd()) return;
    // The second element, ref, is null because this frame answers no request of the client.
    send(json::array({*join, nullptr, topic.toStdString(), event.toStdString(), payload}));
}

void PhoenixSession::pushText(const QString& topic, const QString& event, std::string_view payloadJson) {
    const auto join = joins_.constFind(topic);
    if (join == joins_.constEnd()) return;
    // dump() quotes and escapes the three strings, while the payload is appended unparsed. Join
    // "3", topic "t", event "e" and payload {"a":1} give ["3",null,"t","e",{"a":1}].
    std::string frame = "[" + json(*join).dump() + ",null," + json(topic.toStdString()).dump() + "," + json(event.toStdString()).dump() + ",";
    frame.append(payloadJson);
    frame += ']';
    sendText(QString::fromStdString(frame));
}

void PhoenixSession::reply(const json& joinRef, const json& ref, const QString& topic, const QString& status,
                           const json& response) {
    // joinRef and ref are echoed from the request, so the client can match the answer to it.
    send(json::array({joinRef, ref, topic.toStdString(), kReply,
                      json{{"status", status.toStdString()}, {"response", response}}}));
}

void PhoenixSession::abort() {
    if (socket_) socket_->abort();
    // Called directly as well, so the topics are left whether or not the socket signals its
    // disconnection; finished_ absorbs the second call.
    onDisconnected();
}

void PhoenixSession::closeWithReason(int code, const QString& reason) {
    if (socket_) socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

// Leaves the topics without phx_close, as the socket can no longer carry it, and emits finished()
// last, when the router has been told of each. keys() returns a copy, which the loop needs because
// leaveTopic removes entries from joins_.
void PhoenixSession::onDisconnected() {
    if (finished_) return;
    finished_ = true;
    for (const auto& topic : joins_.keys()) leaveTopic(topic, false);
    emit finished();
}


void PhoenixSession::onText(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Measured in UTF-8 bytes, not QString units: 2,000,000 characters of three bytes are
    // 6,000,000 bytes and exceed the 4,194,304 allowed. A message of exactly that size still
    // passes.
    const bool beyondChangeBound = bytes.size() > kMaxFrameBytes;
    const auto tooLong = [this] {
        closeWithReason(QWebSocketProtocol::CloseCodeTooMuchData,
                        QStringLiteral("message too long: only a request for events may exceed %1 bytes").arg(kMaxFrameBytes));
    };
    // Text past the bound that does not even start as a frame is not parsed at all.
    if (beyondChangeBound && !bytes.startsWith('[')) return tooLong();
    // Checked on the raw bytes before parsing, so that deeply nested input does not reach the
    // parser.
    if (!jsonDepthWithin(bytes, kMaxJsonDepth)) {
        closeWithReason(QWebSocketProtocol::CloseCodePolicyViolated,
                        QString::fromLatin1(kMalformed) + QStringLiteral("nested too deeply"));
        return;
    }
    const json frame = parseBoundedJson(bytes);
    if (frame.is_discarded()) {
        closeWithReason(QWebSocketProtocol::CloseCodeWrongDatatype,
                        QString::fromLatin1(kMalformed) + QStringLiteral("not JSON"));
        return;
    }
    // Whether a long message is a request for events shows only in its parsed event name, so this
    // half of the size check has to wait until here.
    if (beyondChangeBound && !requestsEvents(frame)) return tooLong();
    const auto isRef = [](const json& value) { return value.is_null() || value.is_string(); };
    if (!frame.is_array() || frame.size() != 5 || !isRef(frame[0]) || !isRef(frame[1]) || !frame[2].is_string() ||
        !frame[3].is_string()) {
        closeWithReason(QWebSocketProtocol::CloseCodePolicyViolated,
                        QString::fromLatin1(kMalformed) +
                            QStringLiteral("expected [join_ref, ref, topic, event, payload]"));
        return;
    }
    // If the router throws in join, the topic has no entry yet and the client gets an error reply.
    // If it throws in joined, the entry exists, so phx_error follows the "ok" already sent.
    try {
        handleFrame(frame);
    } catch (const std::exception& error) {
        // A fault of ours must not end the server: the topic's channel fails instead, and a push
        // outside a joined topic gets an error reply.
        const QString topic = QString::fromStdString(frame[2].get<std::string>());
        if (!failChannel(topic))
            reply(frame[0], frame[1], topic, QStringLiteral("error"),
                  json{{"reason", std::string("internal error: ") + error.what()}});
    }
}

// Relies on onText for five elements, string topic and event, and refs that are strings or null.
// The order of the checks matters: the phoenix topic comes first, so it can't be joined, and a
// join comes before the test for a joined topic.
void PhoenixSession::handleFrame(const json& frame) {
    const json& joinRef = frame[0];
    const json& ref = frame[1];
    const QString topic = QString::fromStdString(frame[2].get<std::string>());
    const std::string event = frame[3].get<std::string>();
    const json& payload = frame[4];
    const auto error = [&](const char* reason) {
        reply(joinRef, ref, topic, QStringLiteral("error"), json{{"reason", reason}});
    };

    if (topic == QLatin1String(kPhoenixTopic)) {
        if (event == kHeartbeat) reply(joinRef, ref, topic, QStringLiteral("ok"), json::object());
        else error("unmatched topic");
        return;
    }
    if (!payload.is_object()) {
        error("payload must be a JSON object");
        return;
    }
    if (event == kJoin) {
        // A null join_ref passes onText but not here, since joins_ keeps it as a string for later
        // frames.
        if (!joinRef.is_string()) {
            error("join without join_ref");
            return;
        }
        // A second join replaces the first: the old one is closed under its old join_ref, and the
        // router hears of the leave before the new join.
        if (joins_.contains(topic)) leaveTopic(topic, true);
        const ChannelReply answer = router_.join(*this, topic, payload);
        if (answer.status == QLatin1String("ok")) {
            joins_.insert(topic, joinRef.get<std::string>());
            joinPayloads_.insert(topic, payload);
        }
        reply(joinRef, ref, topic, answer.status, answer.response);
        // Called after the entry is stored and the reply sent, so what the router pushes from here
        // is delivered and follows the "ok".
        if (answer.status == QLatin1String("ok")) router_.joined(*this, topic);
        return;
    }
    if (!joins_.contains(topic)) {
        error("unmatched topic");
        return;
    }
    if (event == kLeave) {
        reply(joinRef, ref, topic, QStringLiteral("ok"), json::object());
        leaveTopic(topic, true);
        return;
    }
    // The router may set this to work that must follow the reply, and may return no answer, in
    // which case no reply is sent.
    std::function<void()> afterReply;
    const auto answer = router_.push(*this, topic, QString::fromStdString(event), payload, afterReply);
    if (answer) reply(joinRef, ref, topic, answer->status, answer->response);
    if (afterReply) afterReply();
}

bool PhoenixSession::failChannel(const QString& topic) {
    const auto join = joins_.constFind(topic);
    if (join == joins_.constEnd()) return false;
    send(json::array({*join, *join, topic.toStdString(), kError, json::object()}));
    // No phx_close here, as phx_error has already told the client that the channel ended.
    leaveTopic(topic, false);
    return true;
}

void PhoenixSession::leaveTopic(const QString& topic, bool notify) {
    const auto join = joins_.constFind(topic);
    if (join == joins_.constEnd()) return;
    const std::string joinRef = *join;
    if (notify) send(json::array({joinRef, joinRef, topic.toStdString(), kClose, json::object()}));
    // Both entries go before the router is told, so a push to this topic from within left() is
    // dropped and a nested leaveTopic returns at once.
    joins_.remove(topic);
    joinPayloads_.remove(topic);
    router_.left(*this, topic);
}

}  // namespace devserver

#include "moc_phoenix_session.cpp"
