/*
 * Hands out scripted faults, refusals and drops, using up one with each successful take, and keeps
 * a bounded record of received pushes. The lists are searched in the order the entries were added,
 * and an entry is erased when its count runs out. The calls change shared state without locking,
 * so they belong on the server's thread.
 */
#include "devserver/control_script.h"

namespace devserver {

std::optional<PushFault> ControlScript::takeFault(const QString& topicKind, const QString& event,
                                                  const QString& userId, const QString& resource) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const auto matches = [](const QString& wanted, const QString& actual) {
            return wanted.isEmpty() || wanted == actual;
        };
        if (!matches(it->topicKind, topicKind) || !matches(it->event, event) || !matches(it->userId, userId) ||
            !matches(it->resource, resource))
            continue;
        // Copied before the erase, which invalidates `it`. With a count of 2, the first match
        // leaves 1 and the second erases the fault.
        PushFault fault = *it;
        if (--it->remaining <= 0) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> ControlScript::takeJoinFault(const QString& topicKind, const QString& userId) {
    for (auto it = joinFaults_.begin(); it != joinFaults_.end(); ++it) {
        // The kind has no wildcard here, unlike in takeFault.
        if (it->topicKind != topicKind || (!it->userId.isEmpty() && it->userId != userId)) continue;
        auto payload = std::move(it->payload);
        joinFaults_.erase(it);
        return payload;
    }
    return std::nullopt;
}

bool ControlScript::takeRefusal() {
    if (refusals_ <= 0) return false;
    --refusals_;
    return true;
}

bool ControlScript::takeJoinRefusal(const QString& topic) {
    const auto found = joinRefusals_.find(topic);
    if (found == joinRefusals_.end()) return false;
    // Erased at zero, so a later join finds no entry and is accepted.
    if (--found->second <= 0) joinRefusals_.erase(found);
    return true;
}

bool ControlScript::takeBroadcastDrop(const QString& topicKind, const QString& userId) {
    for (auto it = broadcastDrops_.begin(); it != broadcastDrops_.end(); ++it) {
        if (it->topicKind != topicKind || (!it->userId.isEmpty() && it->userId != userId)) continue;
        if (--it->remaining <= 0) broadcastDrops_.erase(it);
        return true;
    }
    return false;
}

void ControlScript::recordPush(const QString& topic, const QString& event, const nlohmann::ordered_json& payload) {
    // Making room first keeps the record at 200: push 201 drops the oldest.
    if (pushes_.size() == kPushesKept) pushes_.pop_front();
    pushes_.push_back({topic, event, payload.dump()});
}

nlohmann::ordered_json ControlScript::pushes(const QString& topic, bool clear) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& push : pushes_) {
        if (!topic.isEmpty() && push.topic != topic) continue;
        // The payload stays JSON text inside a string, so a reader has to parse it again.
        list.push_back({{"topic", push.topic.toStdString()}, {"event", push.event.toStdString()}, {"payload", push.payload}});
    }
    if (clear) pushes_.clear();
    return list;
}

}  // namespace devserver
