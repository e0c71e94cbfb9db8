/*
 * Decides which channel topics a Phoenix session may join, hands accepted joins and pushes to the
 * event channel, and delivers events to the sessions that joined a topic. join() just answers;
 * joined() has to follow a successful join, because it records presence and announces it, and
 * left() undoes that. Presence is kept per topic and applies to "document:" and "task:" topics.
 * Sessions are held through QPointer, so an entry turns null when its session is destroyed, and
 * the loops test for that.
 */
#include "devserver/channel_router.h"

#include "devserver/control_script.h"
#include "devserver/event_channel.h"
#include "devserver/phoenix_session.h"

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

constexpr char kMonitorTopic[] = "monitor";
constexpr char kPresenceState[] = "presence_state";
constexpr char kPresenceDiff[] = "presence_diff";

// The colon is part of the prefix: "task:42" is a presence topic, "tasks:42" is one of the user
// topics.
bool isPresenceTopic(const QString& topic) {
    return topic.startsWith(QLatin1String("document:")) || topic.startsWith(QLatin1String("task:"));
}

// Gives {"metas": [{"phx_ref": "3", "user_id": "u1"}]} for user u1 and ref 3.
json metasOf(const QString& userId, const std::string& phxRef) {
    return json{{"metas", json::array({json{{"phx_ref", phxRef}, {"user_id", userId.toStdString()}}})}};
}

}  // namespace

const QStringList& userTopicKinds() {
    static const QStringList kinds{"account", "attachments", "boxes",  "collaborators", "delta-documents",
                                   "integrations", "lists",   "sidebar", "tasks",         "teams",
                                   "updates"};
    return kinds;
}

void ChannelRouter::addSession(PhoenixSession* session) { sessions_.append(session); }

void ChannelRouter::removeSession(PhoenixSession* session) {
    // Also sweeps out entries whose session is already gone.
    sessions_.removeIf([session](const QPointer<PhoenixSession>& s) { return !s || s == session; });
}

void ChannelRouter::log(const char* kind, const PhoenixSession& session, const QString& topic, const QString& event, const json& payload) {
    // Makes room before adding, so the log stays within kMaxSocketLog and loses its oldest entry
    // first. The payload limit is measured on the serialised text; a longer payload is replaced
    // whole, not cut.
    if (socketLog_.size() >= kMaxSocketLog) socketLog_.pop_front();
    socketLog_.push_back(json{{"kind", kind},
                              {"user", session.userId().toStdString()},
                              {"topic", topic.toStdString()},
                              {"event", event.toStdString()},
                              {"payload", payload.dump().size() <= kMaxLoggedPayload ? payload : json{{"truncated", true}}}});
}

// Oldest entry first. Clearing comes after the copy, so the caller still gets what is removed.
json ChannelRouter::socketLog(bool clear) {
    json entries = json::array();
    for (const auto& entry : socketLog_) entries.push_back(entry);
    if (clear) socketLog_.clear();
    return entries;
}

ChannelReply ChannelRouter::join(PhoenixSession& session, const QString& topic, const json& payload) {
    // Logged before any check, so refused joins show up in the log too.
    log("join", session, topic, QStringLiteral("phx_join"), payload);
    if (topic == QLatin1String(kMonitorTopic)) return events_.monitorJoin();
    const auto colon = topic.indexOf(u':');
    const QString kind = topic.left(colon);
    const QString subject = colon < 0 ? QString() : topic.mid(colon + 1);
    // Both halves must be present: "lists:42" passes with kind "lists" and subject "42", while
    // "lists", ":42" and "lists:" are refused.
    if (colon <= 0 || subject.isEmpty()) return ChannelReply::error(json{{"reason", "unmatched topic"}});
    // Has to come before the test against userTopicKinds(), which lists neither "document" nor
    // "task" and would refuse them.
    if (isPresenceTopic(topic)) {
        if (!events_.maySee(kind, subject, session.userId()))
            return ChannelReply::error(json{{"reason", "unauthorized"}});
        return ChannelReply::ok();
    }
    if (!userTopicKinds().contains(kind)) return ChannelReply::error(json{{"reason", "unmatched topic"}});
    // The subject of a user topic is a user id, and a session may join its own topics alone.
    if (subject != session.userId()) return ChannelReply::error(json{{"reason", "unauthorized"}});
    return events_.join(session, kind, payload);
}

void ChannelRouter::joined(PhoenixSession& session, const QString& topic) {
    if (!isPresenceTopic(topic)) return;
    // Each join takes a fresh ref, so a user with two sessions on a topic has two entries that can
    // be told apart when one leaves.
    Presence entry{&session, session.userId(), std::to_string(nextPhxRef_++)};
    auto& entries = presence_[topic];
    // Drops entries whose session was destroyed without left() being called, so they do not appear
    // in the state below.
    entries.removeIf([](const Presence& p) { return !p.session; });
    entries.append(entry);
    json state = json::object();
    for (const auto& p : entries) {
        // Groups entries by user: `[]` creates a null value for a new user, which becomes an array
        // first. Two sessions of u1 give one key "u1" with two metas.
        auto& metas = state[p.userId.toStdString()]["metas"];
        if (metas.is_null()) metas = json::array();
        metas.push_back(json{{"phx_ref", p.phxRef}, {"user_id", p.userId.toStdString()}});
    }
    // The newcomer gets the full list, itself included, before the diff goes out to the topic.
    session.push(topic, QString::fromLatin1(kPresenceState), state);
    sendPresenceDiff(topic, entry, true);
}

void ChannelRouter::left(PhoenixSession& session, const QString& topic) {
    auto found = presence_.find(topic);
    if (found == presence_.end()) return;
    for (qsizetype i = 0; i < found->size(); ++i) {
        if (found->at(i).session != &session) continue;
        // Taken out before the broadcast, as a copy, since the diff still needs its user and ref.
        // One call removes one entry; other sessions of the same user stay present.
        const Presence entry = found->takeAt(i);
        sendPresenceDiff(topic, entry, false);
        break;
    }
    if (found->isEmpty()) presence_.erase(found);
}

void ChannelRouter::sendPresenceDiff(const QString& topic, const Presence& entry, bool joins) {
    // Both keys are sent each time; the side that does not apply stays an empty object.
    json diff{{"joins", json::object()}, {"leaves", json::object()}};
    diff[joins ? "joins" : "leaves"][entry.userId.toStdString()] = metasOf(entry.userId, entry.phxRef);
    broadcast(topic, QString::fromLatin1(kPresenceDiff), diff);
}

std::optional<ChannelReply> ChannelRouter::push(PhoenixSession& session, const QString& topic, const QString& event,
                                                const json& payload, std::function<void()>& afterReply) {
    log("push", session, topic, event, payload);
    const QString kind = topic.left(topic.indexOf(u':'));
    // Presence topics and the monitor take no events from clients, so they are answered here
    // without reaching events_.
    if (isPresenceTopic(topic) || topic == QLatin1String(kMonitorTopic))
        return ChannelReply::error(json{{"reason", "unknown event"}});
    return events_.push(session, kind, event, payload, afterReply);
}

int ChannelRouter::sendToUser(const QString& userId, const QString& topic, const QString& event, const json& payload,
                              const PhoenixSession* except) {
    const QString kind = topic.left(topic.indexOf(u':'));
    int reached = 0;
    for (const auto& session : sessions_) {
        if (!session || session == except || session->userId() != userId || !session->hasJoined(topic)) continue;
        // Asked last, so the script is consulted just for a session that would otherwise get the
        // event. A dropped delivery is not counted in the result.
        if (script_ && script_->takeBroadcastDrop(kind, userId)) continue;
        session->push(topic, event, payload);
        ++reached;
    }
    return reached;
}

// Goes to each session on the topic, whichever user it belongs to, and does not consult the
// script's drops.
int ChannelRouter::broadcast(const QString& topic, const QString& event, const json& payload) {
    int reached = 0;
    for (const auto& session : sessions_) {
        if (session && session->hasJoined(topic)) {
            session->push(topic, event, payload);
            ++reached;
        }
    }
    return reached;
}

int ChannelRouter::failChannels(const QString& topic, const QString& userId) {
    int failed = 0;
    // Loops over a copy, so that a removeSession() call during the loop cannot invalidate it. An
    // empty `userId` matches all users.
    const auto sessions = sessions_;
    for (const auto& session : sessions) {
        if (session && (userId.isEmpty() || session->userId() == userId) && session->failChannel(topic)) ++failed;
    }
    return failed;
}

int ChannelRouter::dropSessions(const QString& userId) {
    int dropped = 0;
    const auto sessions = sessions_;
    for (const auto& session : sessions) {
        if (session && (userId.isEmpty() || session->userId() == userId)) {
            // Aborting can end with the session leaving sessions_, hence the copy here as well.
            // The result counts the sessions aborted.
            session->abort();
            ++dropped;
        }
    }
    return dropped;
}

}  // namespace devserver
