#include "devserver/control_script.h"

namespace devserver {

std::optional<PushFault> ControlScript::takeFault(const QString& topicKind, const QString& event,
                                                  const QString& userId) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const auto matches = [](const QString& wanted, const QString& actual) {
            return wanted.isEmpty() || wanted == actual;
        };
        if (!matches(it->topicKind, topicKind) || !matches(it->event, event) || !matches(it->userId, userId))
            continue;
        PushFault fault = *it;
        if (--it->remaining <= 0) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> ControlScript::takeJoinFault(const QString& topicKind, const QString& userId) {
    for (auto it = joinFaults_.begin(); it != joinFaults_.end(); ++it) {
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

}  // namespace devserver
