#pragma once

#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillane {

// The five fields every event union carries: the aggregate's id, where the event came from, the
// aggregate's sequence number after it, who made it and when.
class EventCommonFields {
public:
    const QString& id() const { return id_; }
    const std::optional<QString>& origin() const { return origin_; }
    std::optional<std::int64_t> sequenceId() const { return sequenceId_; }
    const std::optional<QString>& actorId() const { return actorId_; }
    const std::optional<zyn::UtcDateTime>& timestamp() const { return timestamp_; }

    friend bool operator==(const EventCommonFields&, const EventCommonFields&) = default;

protected:
    EventCommonFields(QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                      std::optional<QString> origin, std::optional<QString> actorId)
        : id_(std::move(id)),
          origin_(std::move(origin)),
          sequenceId_(sequenceId),
          actorId_(std::move(actorId)),
          timestamp_(std::move(timestamp)) {}

    // A union's Changes: a field not given keeps its value; an optional given as nullopt inside
    // the outer optional is cleared.
    template <class Changes>
    void applyCommonChanges(const Changes& changes) {
        if (changes.id) id_ = *changes.id;
        if (changes.origin) origin_ = *changes.origin;
        if (changes.sequenceId) sequenceId_ = *changes.sequenceId;
        if (changes.actorId) actorId_ = *changes.actorId;
        if (changes.timestamp) timestamp_ = *changes.timestamp;
    }

    QString id_;
    std::optional<QString> origin_;
    std::optional<std::int64_t> sequenceId_;
    std::optional<QString> actorId_;
    std::optional<zyn::UtcDateTime> timestamp_;
};

}  // namespace quillane
