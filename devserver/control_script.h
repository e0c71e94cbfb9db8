#pragma once

#include "kit/json/json.h"

#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace devserver {

// A fault a test asked for: what it matches and what happens to the matching pushes.
struct PushFault {
    enum class Action {
        errorStatus,  // answer with an error reply of `status`
        withhold,     // send no reply at all
        stall,        // (event requests) reply, send `batchesBeforeStall` batches, then nothing
        reject,       // (rich-text "Update") refused with the current content; nothing stored
        applyWithhold,  // handled as usual (stored and passed on) but no reply is sent
    };
    Action action = Action::errorStatus;
    QString topicKind;  // "tasks"; empty matches every topic
    QString event;      // the pushed event name; empty matches every event
    QString userId;     // empty matches every user
    QString resource;   // the pushed payload's "uuid"; empty matches every push
    int status = 500;
    QString title;
    QString detail;
    int remaining = 1;  // pushes it still applies to
    int batchesBeforeStall = 0;
};

// What tests script through the control endpoint. Owned by the server, read on its thread.
class ControlScript {
public:
    void addFault(PushFault fault) { faults_.push_back(std::move(fault)); }
    // The first fault matching the push, used up by one; nothing when none matches.
    std::optional<PushFault> takeFault(const QString& topicKind, const QString& event, const QString& userId,
                                       const QString& resource = QString());

    // The next join of that topic kind (by that user; an empty id matches everyone) is answered
    // with an error reply of `payload` ({"status": 403, "detail": ...}, say).
    void addJoinFault(QString topicKind, QString userId, nlohmann::ordered_json payload) {
        joinFaults_.push_back({std::move(topicKind), std::move(userId), std::move(payload)});
    }
    std::optional<nlohmann::ordered_json> takeJoinFault(const QString& topicKind, const QString& userId);

    void refuseConnects(int count) { refusals_ = count; }
    // True (and one refusal fewer) while refusals are left.
    bool takeRefusal();

    // The next `count` joins of the topic are refused.
    void refuseJoins(const QString& topic, int count) { joinRefusals_[topic] += count; }
    // True (and one refusal fewer) while refusals of the topic are left.
    bool takeJoinRefusal(const QString& topic);

    // The next `count` messages the server sends on its own to the user's sessions on topics of
    // that kind (an empty id matches every user) are dropped, one per session reached.
    void dropBroadcasts(const QString& topicKind, const QString& userId, int count) {
        broadcastDrops_.push_back({topicKind, userId, count});
    }
    // True (and one drop fewer) when a message of that kind to that user is to be dropped.
    bool takeBroadcastDrop(const QString& topicKind, const QString& userId);

    // Every push received on a user topic, the last kPushesKept kept, oldest first.
    static constexpr std::size_t kPushesKept = 200;
    void recordPush(const QString& topic, const QString& event, const nlohmann::ordered_json& payload);
    // {"topic", "event", "payload": <its JSON text>} of the topic's pushes (all when empty);
    // `clear` forgets every recorded push afterwards.
    nlohmann::ordered_json pushes(const QString& topic, bool clear);

    // Faults and refusals; the recorded pushes stay.
    void reset() {
        auto kept = std::move(pushes_);
        *this = ControlScript();
        pushes_ = std::move(kept);
    }

    nlohmann::ordered_json monitorUpdate() const { return monitor_; }
    void setMonitorUpdate(nlohmann::ordered_json update) { monitor_ = std::move(update); }

private:
    std::vector<PushFault> faults_;
    struct JoinFault {
        QString topicKind;
        QString userId;
        nlohmann::ordered_json payload;
    };
    std::vector<JoinFault> joinFaults_;
    int refusals_ = 0;
    std::map<QString, int> joinRefusals_;
    struct BroadcastDrop {
        QString topicKind;
        QString userId;
        int remaining = 0;
    };
    std::vector<BroadcastDrop> broadcastDrops_;
    struct RecordedPush {
        QString topic;
        QString event;
        std::string payload;
    };
    std::deque<RecordedPush> pushes_;
    nlohmann::ordered_json monitor_ = {{"app_required_version", "0.0.0"}, {"maintenance_mode", false}};
};

}  // namespace devserver
