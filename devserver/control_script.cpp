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

bool ControlScript::takeRefusal() {
    if (refusals_ <= 0) return false;
    --refusals_;
    return true;
}

}  // namespace devserver
