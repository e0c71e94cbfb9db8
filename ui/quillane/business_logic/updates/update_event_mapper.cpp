#include "ui/quillane/business_logic/updates/update_event_mapper.h"

#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/updates/events.pb.h"

namespace quillane {

namespace {

std::string text(const QString& value) { return value.toStdString(); }

UpdateEvent created(const updates::Event& message, kit::Json type) {
    const QString ulid = QString::fromStdString(message.ulid());
    return UpdateEvent(UpdateEvent::Created{UpdateType::fromJson(type)}, QString::fromStdString(message.uuid()),
                       std::int64_t(message.sequence_id()), UlidTimestampExtractor::toDateTime(ulid));
}

template <class Message>
kit::Json messageType(const char* kind, const Message& m, bool mention) {
    kit::Json json{{"runtimeType", kind}, {"taskId", m.task_uuid()}};
    // The two kinds keep their keys in different orders.
    if (mention) {
        json["text"] = m.text();
        json["actorId"] = m.actor_uuid();
    } else {
        json["actorId"] = m.actor_uuid();
        json["text"] = m.text();
    }
    json["messageId"] = m.message_uuid();
    return json;
}

kit::Json pair(const char* kind, const char* key, const std::string& id, const std::string& actor) {
    return kit::Json{{"runtimeType", kind}, {key, id}, {"actorId", actor}};
}

}  // namespace

std::optional<updates::Event> UpdateEventMapper::toProto(const UpdateEvent& event) const {
    updates::Event message;
    message.set_uuid(text(event.id()));
    if (event.as<UpdateEvent::Read>()) {
        message.mutable_read();
    } else if (event.as<UpdateEvent::Unread>()) {
        message.mutable_unread();
    } else if (event.as<UpdateEvent::DeletedPermanently>()) {
        message.mutable_deleted();
    } else {
        return std::nullopt;
    }
    return message;
}

UpdateEvent UpdateEventMapper::fromProto(const updates::Event& m) const {
    const QString id = QString::fromStdString(m.uuid());
    const std::int64_t sequenceId = m.sequence_id();
    if (m.has_new_message()) return created(m, messageType("UpdateNewMessage", m.new_message(), false));
    if (m.has_new_mention()) return created(m, messageType("UpdateNewMention", m.new_mention(), true));
    if (m.has_new_assignment()) {
        return created(m, pair("UpdateNewAssignment", "taskId", m.new_assignment().task_uuid(), m.new_assignment().actor_uuid()));
    }
    if (m.has_task_completed()) {
        return created(m, pair("UpdateTaskCompleted", "taskId", m.task_completed().task_uuid(), m.task_completed().actor_uuid()));
    }
    if (m.has_task_reminder_changed()) {
        const auto offset = ReminderOffset::fromMinutes(m.task_reminder_changed().offset_in_minutes());
        return created(m, kit::Json{{"runtimeType", "UpdateTaskReminderChanged"},
                                    {"taskId", m.task_reminder_changed().task_uuid()},
                                    {"reminderOffset", offset.toJson()}});
    }
    if (m.has_new_list_invite()) {
        return created(m, pair("UpdateNewListInvite", "listId", m.new_list_invite().list_uuid(), m.new_list_invite().actor_uuid()));
    }
    if (m.has_joined_list()) return created(m, pair("UpdateJoinedList", "listId", m.joined_list().list_uuid(), m.joined_list().actor_uuid()));
    if (m.has_invited_to_team()) {
        return created(m, pair("UpdateInvitedToTeam", "teamId", m.invited_to_team().team_uuid(), m.invited_to_team().actor_uuid()));
    }
    if (m.has_read() || m.has_unread()) {
        const auto time = UlidTimestampExtractor::toDateTime(QString::fromStdString(m.ulid()));
        if (m.has_read()) return UpdateEvent(UpdateEvent::Read{}, id, sequenceId, time);
        return UpdateEvent(UpdateEvent::Unread{}, id, sequenceId, time);
    }
    if (m.has_deleted()) return UpdateEvent(UpdateEvent::DeletedPermanently{}, id);
    return UpdateEvent(UpdateEvent::SequenceIdChanged{}, id, sequenceId);
}

}  // namespace quillane
