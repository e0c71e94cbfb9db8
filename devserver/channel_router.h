#pragma once

#include "kit/json/json.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace devserver {

class ControlScript;
class EventChannel;
class PhoenixSession;

// The answer to a join or a push: "ok" or "error" with its response.
struct ChannelReply {
    QString status;
    nlohmann::ordered_json response;

    static ChannelReply ok(nlohmann::ordered_json response = nlohmann::ordered_json::object()) {
        return {QStringLiteral("ok"), std::move(response)};
    }
    static ChannelReply error(nlohmann::ordered_json response) { return {QStringLiteral("error"), std::move(response)}; }
};

// The topics of the realtime socket: who may join which, presence on the document and task
// topics, and delivery of server messages to the sessions that joined a topic.
//
// Topics: "<kind>:<user id>" for the user's own domains (joinable by that user only),
// "monitor", and "document:<id>" / "task:<id>" shared by everyone who may see the resource.
class ChannelRouter {
public:
    explicit ChannelRouter(EventChannel& events) : events_(events) {}
    // Where sendToUser learns which messages a test asked to be dropped.
    void setScript(ControlScript* script) { script_ = script; }

    void addSession(PhoenixSession* session);
    void removeSession(PhoenixSession* session);

    ChannelReply join(PhoenixSession& session, const QString& topic, const nlohmann::ordered_json& payload);
    // After the join's reply went out: presence state and diff.
    void joined(PhoenixSession& session, const QString& topic);
    void left(PhoenixSession& session, const QString& topic);
    // The reply to a push on a joined topic; nothing when the reply is withheld. afterReply, when
    // set, runs once the reply is sent (the stream of an event request).
    std::optional<ChannelReply> push(PhoenixSession& session, const QString& topic, const QString& event,
                                     const nlohmann::ordered_json& payload, std::function<void()>& afterReply);

    // Sends to every session of the user that joined the topic, except `except` and those whose
    // message the script drops; returns how many it reached.
    int sendToUser(const QString& userId, const QString& topic, const QString& event,
                    const nlohmann::ordered_json& payload, const PhoenixSession* except = nullptr);
    // Sends to every session that joined the topic; returns how many it reached.
    int broadcast(const QString& topic, const QString& event, const nlohmann::ordered_json& payload);
    // Fails the topic's channel on the user's sockets (every user's when empty); how many.
    int failChannels(const QString& topic, const QString& userId);
    // Drops the sockets of the user (every socket when userId is empty); returns how many.
    int dropSessions(const QString& userId);
    int sessionCount() const { return static_cast<int>(sessions_.size()); }
    // The joins and pushes received, in arrival order (the last kMaxSocketLog):
    // {"kind": "join" | "push", "user", "topic", "event", "payload"}; a payload above 2 KiB as
    // JSON text is logged as {"truncated": true}.
    nlohmann::ordered_json socketLog(bool clear);
    static constexpr std::size_t kMaxSocketLog = 4096;
    static constexpr std::size_t kMaxLoggedPayload = 2048;

private:
    struct Presence {
        QPointer<PhoenixSession> session;
        QString userId;
        std::string phxRef;
    };
    void sendPresenceDiff(const QString& topic, const Presence& entry, bool joins);
    void log(const char* kind, const PhoenixSession& session, const QString& topic, const QString& event,
             const nlohmann::ordered_json& payload);

    EventChannel& events_;
    ControlScript* script_ = nullptr;
    QList<QPointer<PhoenixSession>> sessions_;
    QHash<QString, QList<Presence>> presence_;
    quint64 nextPhxRef_ = 1;
    std::deque<nlohmann::ordered_json> socketLog_;
};

// The user-owned topic kinds.
const QStringList& userTopicKinds();

}  // namespace devserver
