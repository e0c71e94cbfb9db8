#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"

#include <QStringList>

namespace quillane {

void EventConsistencyChecker::update(const std::vector<EventReference>& references) {
    last_.clear();
    for (const auto& ref : references) {
        if (ref.sequenceId) last_.insert(ref.uuid, *ref.sequenceId);
    }
}

std::vector<EventReference> EventConsistencyChecker::detectInconsistencies(const std::vector<EventReference>& references) {
    QStringList order;
    QHash<QString, std::optional<std::int64_t>> result;
    auto put = [&](const QString& uuid, std::optional<std::int64_t> value) {
        if (!result.contains(uuid)) order << uuid;
        result.insert(uuid, value);
    };
    for (const auto& [uuid, s] : references) {
        if (!s) continue;
        const auto last = lastSequenceId(uuid);
        if ((last && *last == 0) || *s == 1) {
            last_.insert(uuid, *s);
        } else if (!last) {
            put(uuid, std::nullopt);
        } else if (*s - *last <= 1) {
            last_.insert(uuid, *s);
        } else {
            put(uuid, *last);
        }
    }
    std::vector<EventReference> out;
    out.reserve(order.size());
    for (const auto& uuid : order) out.push_back({uuid, result.value(uuid)});
    return out;
}

std::optional<std::int64_t> EventConsistencyChecker::lastSequenceId(const QString& uuid) const {
    auto it = last_.constFind(uuid);
    if (it == last_.constEnd()) return std::nullopt;
    return *it;
}

void EventConsistencyChecker::setLastSequenceId(const QString& uuid, std::optional<std::int64_t> sequenceId) {
    if (sequenceId) {
        last_.insert(uuid, *sequenceId);
    } else {
        last_.remove(uuid);
    }
}

QCoro::Task<> ResourceDeleter::deletePermanently(QString uuid) {
    checker_->remove(uuid);
    co_return;
}

}  // namespace quillane
