#pragma once

#include "devserver/json_limits.h"
#include "kit/json/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <string_view>

namespace devserver {

class ChannelRouter;

// The longest message the realtime socket takes: a change of one resource, and every frame
// other than a request for events.
inline constexpr int kMaxFrameBytes = 4 * 1024 * 1024;
// The longest request for events ("Request<kind>Events"): a full sync names every resource the
// device holds with its sequence id, about 67 bytes a task, so an account's request outgrows
// the bound of a change at some 62,000 tasks. This one takes about a million.
inline constexpr int kMaxEventRequestBytes = 64 * 1024 * 1024;

// One client socket speaking the Phoenix channels protocol 2.0.0: JSON array frames
// [join_ref, ref, topic, event, payload]. It answers heartbeats, joins and leaves itself and
// hands every other push of a joined topic to the router.
class PhoenixSession : public QObject {
    Q_OBJECT
public:
    PhoenixSession(QWebSocket* socket, QString userId, ChannelRouter& router, QObject* parent = nullptr);
    ~PhoenixSession() override;

    const QString& userId() const { return userId_; }
    bool hasJoined(const QString& topic) const { return joins_.contains(topic); }
    QList<QString> joinedTopics() const { return joins_.keys(); }
    // The payload the topic was joined with (an empty object when not joined).
    nlohmann::ordered_json joinPayload(const QString& topic) const {
        return joinPayloads_.value(topic, nlohmann::ordered_json::object());
    }

    // A message the server starts, on a joined topic (carrying that join's reference).
    void push(const QString& topic, const QString& event, const nlohmann::ordered_json& payload);
    // The same with the payload given as its JSON text (which must be one JSON value), written
    // into the frame as it is: a stream of stored events goes out without parsing each again.
    void pushText(const QString& topic, const QString& event, std::string_view payloadJson);
    void reply(const nlohmann::ordered_json& joinRef, const nlohmann::ordered_json& ref, const QString& topic,
               const QString& status, const nlohmann::ordered_json& response);
    // Ends the connection without a closing handshake (a dropped network).
    void abort();
    // The channel of the topic fails as a crashed server channel does: "phx_error" goes out and
    // the topic counts as left (the client rejoins). False when the topic was not joined.
    bool failChannel(const QString& topic);
    void closeWithReason(int code, const QString& reason);

signals:
    void finished();

private:
    void onText(const QString& text);
    void onDisconnected();
    void handleFrame(const nlohmann::ordered_json& frame);
    void leaveTopic(const QString& topic, bool notify);
    void send(const nlohmann::ordered_json& frame);
    void sendText(const QString& frame);

    QPointer<QWebSocket> socket_;
    QString userId_;
    ChannelRouter& router_;
    QHash<QString, std::string> joins_;  // topic -> join_ref
    QHash<QString, nlohmann::ordered_json> joinPayloads_;
    bool finished_ = false;
};

}  // namespace devserver
