/*
 * Converts box events to and from their protobuf messages. Outgoing, the event's case decides
 * which part of the message is filled, and then the box id, the sequence id and the actor are
 * added where they apply. Incoming, the three task changes share one helper that derives the time
 * from the message's ULID, while a snapshot's list order becomes its tasks' positions. Snapshots
 * are only read, never sent.
 */
#include "ui/quillane/business_logic/boxes/box_event_mapper.h"

#include "kit/async/exception.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto/boxes/snapshots.pb.h"

#include <limits>

namespace quillane {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// A list index as the wire's unsigned 32 bits; an index outside them is refused rather than cut.
std::uint32_t wirePosition(std::int64_t position) {
    // Both -1 and 4294967296 throw, while 4294967295 still passes. The exception leaves toProto,
    // so no half-filled message is returned.
    if (position < 0 || position > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        throw kit::ArgumentError(QString::number(position), QStringLiteral("position"), QStringLiteral("Out of the wire's range"));
    }
    return std::uint32_t(position);
}

BoxEvent incoming(BoxEvent::Case event, const boxes::Event& message) {
    const QString ulid = text(message.ulid());
    const auto time = UlidTimestampExtractor::toDateTime(ulid);
    return BoxEvent(std::move(event), text(message.box_id()), std::int64_t(message.sequence_id()), time, std::nullopt,
                    text(message.actor_uuid()));
}

}  // namespace

std::optional<boxes::Event> BoxEventMapper::toProto(const BoxEvent& event) const {
    boxes::Event message;
    const bool sent = event.map([&message](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, BoxEvent::Snapshot>) {
            return false;
        } else if constexpr (std::is_same_v<C, BoxEvent::SequenceIdChanged>) {
            // No part is filled for this case, and that is how fromProto recognises it: none of
            // its three checks matches.
            return true;
        } else if constexpr (std::is_same_v<C, BoxEvent::TaskAdded>) {
            auto* added = message.mutable_task_added();
            added->set_task_uuid(c.taskId.toStdString());
            added->set_reason_in_box(c.reasonInBox.toStdString());
            added->set_position(wirePosition(c.position));
            return true;
        } else if constexpr (std::is_same_v<C, BoxEvent::TaskRemoved>) {
            message.mutable_task_removed()->set_task_uuid(c.taskId.toStdString());
            return true;
        } else {
            // A new event case fails to compile here until it gets a branch of its own.
            static_assert(std::is_same_v<C, BoxEvent::TaskRearranged>, "every box case is mapped");
            auto* moved = message.mutable_task_rearranged();
            moved->set_task_uuid(c.taskId.toStdString());
            moved->set_position(wirePosition(c.position));
            return true;
        }
    });
    if (!sent) return std::nullopt;
    message.set_box_id(event.id().toStdString());
    if (event.sequenceId()) message.set_sequence_id(std::uint32_t(*event.sequenceId()));
    // The sequence note carries no actor.
    if (event.actorId() && !event.as<BoxEvent::SequenceIdChanged>()) message.set_actor_uuid(event.actorId()->toStdString());
    return message;
}

BoxEvent BoxEventMapper::fromProto(const boxes::Event& message) const {
    if (message.has_task_added()) {
        const auto& c = message.task_added();
        return incoming(BoxEvent::TaskAdded{text(c.task_uuid()), text(c.reason_in_box()), std::int64_t(c.position())}, message);
    }
    if (message.has_task_removed()) return incoming(BoxEvent::TaskRemoved{text(message.task_removed().task_uuid())}, message);
    if (message.has_task_rearranged()) {
        const auto& c = message.task_rearranged();
        return incoming(BoxEvent::TaskRearranged{text(c.task_uuid()), std::int64_t(c.position())}, message);
    }
    // Reached when the message holds none of the three task changes. The event is built without a
    // time or an actor, and the message's ULID is not read.
    return BoxEvent(BoxEvent::SequenceIdChanged{}, text(message.box_id()), std::int64_t(message.sequence_id()));
}

BoxEvent BoxEventMapper::fromProtoSnapshot(const boxes::Snapshot& snapshot) const {
    BoxEvent::Snapshot content;
    content.tasks.reserve(std::size_t(snapshot.tasks_size()));
    for (int i = 0; i < snapshot.tasks_size(); ++i) {
        const auto& task = snapshot.tasks(i);
        // The place in the message is the position: three tasks get 0.0, 1.0 and 2.0. These are
        // the whole list indexes that the batched repository can put in place without a sort.
        content.tasks.push_back(TaskInBox{text(task.task_uuid()), text(task.reason_in_box()), double(i)});
    }
    return BoxEvent(std::move(content), text(snapshot.box_id()), std::int64_t(snapshot.sequence_id()));
}

}  // namespace quillane
