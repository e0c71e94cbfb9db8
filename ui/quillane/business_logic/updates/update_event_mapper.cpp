/*
 * Translates feed events between UpdateEvent and the protobuf updates::Event. Going out, toProto()
 * knows three cases and answers with nothing for the rest. Coming in, fromProto() tests the
 * payloads from top to bottom, and the first one present decides the case. Payloads that make a
 * new entry go through created(), which adds the id, the sequence number and the time read from
 * the message's ULID.
 */
#include "ui/quillane/business_logic/updates/update_event_mapper.h"

#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/updates/events.pb.h"

namespace quillane {

namespace {

std::string text(const QString& value) { return value.toStdString(); }

UpdateEvent created(const updates::Event& message, UpdateType type) {
    const QString ulid = QString::fromStdString(message.ulid());
    return UpdateEvent(UpdateEvent::Created{std::move(type)}, QString::fromStdString(message.uuid()), std::int64_t(message.sequence_id()),
                       UlidTimestampExtractor::toDateTime(ulid));
}

QString wireText(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

std::optional<updates::Event> UpdateEventMapper::toProto(const UpdateEvent& event) const {
    updates::Event message;
    message.set_uuid(text(event.id()));
    if (event.as<UpdateEvent::Read>()) {
        // Called for its side effect: it marks the empty submessage as present. Without it the
        // message would name no case, and fromProto() would read such a message as a mere change
        // of sequence number.
        message.mutable_read();
    } else if (event.as<UpdateEvent::Unread>()) {
        message.mutable_unread();
    } else if (event.as<UpdateEvent::DeletedPermanently>()) {
        message.mutable_deleted();
    } else {
        // UpdatesService::sendEvent() takes the empty result as a sign to ignore the event, so
        // nothing is pushed for it.
        return std::nullopt;
    }
    return message;
}

UpdateEvent UpdateEventMapper::fromProto(const updates::Event& m) const {
    const QString id = QString::fromStdString(m.uuid());
    const std::int64_t sequenceId = m.sequence_id();
    if (m.has_new_message()) {
        const auto& n = m.new_message();
        return created(m, UpdateType(UpdateNewMessage{wireText(n.task_uuid()), wireText(n.actor_uuid()), wireText(n.text()), wireText(n.message_uuid())}));
    }
    if (m.has_new_mention()) {
        const auto& n = m.new_mention();
        // The fields are filled by position, and here the text comes before the actor, while
        // UpdateNewMessage above has the actor first. Each value is a QString, so a swap would
        // still compile.
        return created(m, UpdateType(UpdateNewMention{wireText(n.task_uuid()), wireText(n.text()), wireText(n.actor_uuid()), wireText(n.message_uuid())}));
    }
    if (m.has_new_assignment()) {
        return created(m, UpdateType(UpdateNewAssignment{wireText(m.new_assignment().task_uuid()), wireText(m.new_assignment().actor_uuid())}));
    }
    if (m.has_task_completed()) {
        return created(m, UpdateType(UpdateTaskCompleted{wireText(m.task_completed().task_uuid()), wireText(m.task_completed().actor_uuid())}));
    }
    if (m.has_task_reminder_changed()) {
        const auto offset = ReminderOffset::fromMinutes(m.task_reminder_changed().offset_in_minutes());
        return created(m, UpdateType(UpdateTaskReminderChanged{wireText(m.task_reminder_changed().task_uuid()), offset.toJson()}));
    }
    if (m.has_new_list_invite()) {
        return created(m, UpdateType(UpdateNewListInvite{wireText(m.new_list_invite().list_uuid()), wireText(m.new_list_invite().actor_uuid())}));
    }
    if (m.has_joined_list()) {
        return created(m, UpdateType(UpdateJoinedList{wireText(m.joined_list().list_uuid()), wireText(m.joined_list().actor_uuid())}));
    }
    if (m.has_invited_to_team()) {
        return created(m, UpdateType(UpdateInvitedToTeam{wireText(m.invited_to_team().team_uuid()), wireText(m.invited_to_team().actor_uuid())}));
    }
    if (m.has_read() || m.has_unread()) {
        // The ULID is read only inside this branch, so the deletion and the sequence number cases
        // below do not depend on it.
        const auto time = UlidTimestampExtractor::toDateTime(QString::fromStdString(m.ulid()));
        if (m.has_read()) return UpdateEvent(UpdateEvent::Read{}, id, sequenceId, time);
        return UpdateEvent(UpdateEvent::Unread{}, id, sequenceId, time);
    }
    // No sequence number goes along; UpdateEventHandler deletes by id alone.
    if (m.has_deleted()) return UpdateEvent(UpdateEvent::DeletedPermanently{}, id);
    return UpdateEvent(UpdateEvent::SequenceIdChanged{}, id, sequenceId);
}

}  // namespace quillane
