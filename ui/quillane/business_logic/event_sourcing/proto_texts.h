#pragma once

#include "ui/zyn_proto/checked_int.h"

#include <QString>
#include <QStringList>
#include <google/protobuf/repeated_ptr_field.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quillane {

// A wire message's repeated text field as texts, in order.
inline QStringList textList(const google::protobuf::RepeatedPtrField<std::string>& items) {
    QStringList list;
    list.reserve(items.size());
    for (const auto& item : items) list.push_back(QString::fromStdString(item));
    return list;
}

// What the wire mappings of the event unions whose cases carry their own common fields (the
// tasks' and the lists' events) share: texts both ways, the envelope of an outgoing event and
// the common fields of an incoming one.
namespace wire {

inline std::string text(const QString& value) { return value.toStdString(); }
inline QString text(const std::string& value) { return QString::fromStdString(value); }

// The wire event M of a case: its aggregate's uuid, its sequence number (refused beyond 32 bits)
// and its actor; the caller sets the payload.
template <class M>
M envelope(const QString& id, const std::optional<std::int64_t>& sequenceId, const std::optional<QString>& actorId) {
    M message;
    message.set_uuid(text(id));
    if (sequenceId) message.set_sequence_id(zyn::checkedUint32(*sequenceId, "sequenceId"));
    if (actorId) message.set_actor_uuid(text(*actorId));
    return message;
}
template <class M, class Case>
M envelope(const Case& event) {
    return envelope<M>(event.id, event.sequenceId, event.actorId);
}

// The envelope with an empty payload of the kind `mutablePayload` sets.
template <class M, class Case, class Payload>
M withEmptyPayload(const Case& event, Payload* (M::*mutablePayload)()) {
    M message = envelope<M>(event);
    (message.*mutablePayload)();
    return message;
}

// The common fields of an incoming event with a payload, given to its case.
template <class Timestamp>
struct CommonFields {
    QString id;
    std::int64_t sequenceId;
    QString actorId;
    Timestamp timestamp;
};

template <class Case, class Timestamp>
Case withCommon(const CommonFields<Timestamp>& common, Case c) {
    c.id = common.id;
    c.sequenceId = common.sequenceId;
    c.actorId = common.actorId;
    c.timestamp = common.timestamp;
    return c;
}

}  // namespace wire

}  // namespace quillane
