#pragma once

#include "kit/json/json.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillane {

// The last known event of one resource; an absent sequence id asks for everything.
struct EventReference {
    QString uuid;
    std::optional<std::int64_t> sequenceId;

    kit::Json toJson() const;
    // Any JSON number is truncated to an integer; missing or null "sequenceId" is absent; a
    // missing "uuid" fails.
    static EventReference fromJson(const kit::Json& json);
    QString toString() const;
    friend bool operator==(const EventReference&, const EventReference&) = default;
};

inline size_t qHash(const EventReference& ref, size_t seed = 0) {
    return qHashMulti(seed, ref.uuid, ref.sequenceId.value_or(-1), ref.sequenceId.has_value());
}

}  // namespace quillane
