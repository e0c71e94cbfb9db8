/*
 * Translates list events to protobuf messages for the wire and back again. Outbound, the event
 * dispatches itself to a stateless visitor whose handlers start from a shared envelope and then
 * fill one payload. Inbound, messages without a usable payload become bare sequence notes at once;
 * the rest have their time parsed from the ULID and their common fields gathered, and then a
 * switch on the payload case builds the matching event. The two directions are not exact mirrors:
 * some fields are written but not read back, and others are supplied on reading. A new event case
 * therefore needs both a visitor handler and a switch case.
 */
#include "ui/quillane/business_logic/document/event_sourcing/document_event_mapper.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/event_sourcing/proto_texts.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/checked_int.h"
#include "ui/zyn_proto/proto/lists/events.pb.h"

namespace quillane {

namespace {

using E = DocumentEvent;
using M = lists::Event;

using wire::text;

// Starts an outgoing message from the fields the event cases share: id, sequence id and actor. The
// handlers below add their payload to the result, so a handler that stops here would send a
// message that reads back as a sequence note.
template <class C>
M envelope(const C& e) {
    return wire::envelope<M>(e);
}

// For events that carry nothing beyond the envelope. The pointer to a mutable accessor picks the
// payload: in protobuf, calling such an accessor selects that oneof member even though no field is
// set in it, and this is how the reader tells an archive from a delete.
template <class C, class Payload>
M withEmpty(const C& e, Payload* (M::*mutablePayload)()) {
    return wire::withEmptyPayload(e, mutablePayload);
}

// When documentOwner is present it decides alone, and the older owner field is not consulted. For
// example, a team documentOwner that is not effective gives no team, even if owner also names one.
std::optional<QString> teamUuidOf(const E::Created& e) {
    if (e.documentOwner) {
        const auto& owner = e.documentOwner->owner();
        if (e.documentOwner->isEffective() && owner.type == OwnerType::team) return owner.id;
        return std::nullopt;
    }
    if (e.owner && e.owner->type == OwnerType::team) return e.owner->id;
    return std::nullopt;
}

// One handler per event case, reached through DocumentEvent::map. Payloads share a oneof, so
// touching a second mutable payload accessor in the same handler would discard the first one.
class ToProto final : public DocumentEventMap<M> {
public:
    // Passes no actor explicitly instead of going through the envelope helper, and sets no
    // payload. The missing payload is what makes the receiving side treat the message as a
    // sequence note.
    M sequenceIdChanged(const E::SequenceIdChanged& e) const override {
        return wire::envelope<M>(e.id, e.sequenceId, std::nullopt);
    }
    M created(const E::Created& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_created();
        p->set_title(text(e.title));
        if (e.emoji) p->set_emoji(text(*e.emoji));
        // Only a team owner goes on the wire. An account owner is left out, and the reader then
        // takes the actor as owner, so a created event needs its actor to come back with an owner
        // id.
        if (const auto team = teamUuidOf(e)) p->set_team_uuid(text(*team));
        return m;
    }
    M ownershipChanged(const E::OwnershipChanged& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_ownership_changed();
        p->set_owner_uuid(text(e.owner.id));
        // The wire has two owner types here: whatever is not a team is written as ACCOUNT.
        p->set_owner_type(e.owner.type == OwnerType::team ? lists::OwnershipChanged::TEAM : lists::OwnershipChanged::ACCOUNT);
        return m;
    }
    M accessGranted(const E::AccessGranted& e) const override {
        auto m = envelope(e);
        m.mutable_access_granted()->set_user_uuid(text(e.subscriberId));
        return m;
    }
    M accessRevoked(const E::AccessRevoked& e) const override {
        auto m = envelope(e);
        m.mutable_access_revoked()->set_user_uuid(text(e.subscriberId));
        return m;
    }
    M shareLinkEnabled(const E::ShareLinkEnabled& e) const override {
        auto m = envelope(e);
        m.mutable_share_link_enabled()->set_token(text(e.token));
        return m;
    }
    M shareLinkDisabled(const E::ShareLinkDisabled& e) const override { return withEmpty(e, &M::mutable_share_link_disabled); }
    // One-way: the token travels out in the token_access_granted payload, but fromProto reads that
    // payload as a sequence note, so the request never comes back as this event.
    M requestAccessWithToken(const E::RequestAccessWithToken& e) const override {
        auto m = envelope(e);
        m.mutable_token_access_granted()->set_token(text(e.token));
        return m;
    }
    M teamAccessGranted(const E::TeamAccessGranted& e) const override {
        auto m = envelope(e);
        m.mutable_team_access_granted()->set_team_uuid(text(e.teamId));
        return m;
    }
    M teamAccessRevoked(const E::TeamAccessRevoked& e) const override {
        auto m = envelope(e);
        m.mutable_team_access_revoked()->set_team_uuid(text(e.teamId));
        return m;
    }
    M archived(const E::Archived& e) const override { return withEmpty(e, &M::mutable_archived); }
    M unarchived(const E::Unarchived& e) const override { return withEmpty(e, &M::mutable_unarchived); }
    M deleted(const E::Deleted& e) const override { return withEmpty(e, &M::mutable_deleted); }
    M permanentlyDeleted(const E::PermanentlyDeleted& e) const override { return withEmpty(e, &M::mutable_permanently_deleted); }
    M undeleted(const E::Undeleted& e) const override { return withEmpty(e, &M::mutable_undeleted); }
    M titleChanged(const E::TitleChanged& e) const override {
        auto m = envelope(e);
        m.mutable_title_changed()->set_title(text(e.title));
        return m;
    }
    M emojiChanged(const E::EmojiChanged& e) const override {
        auto m = envelope(e);
        m.mutable_emoji_changed()->set_emoji(text(e.emoji));
        return m;
    }
    M coverImageChanged(const E::CoverImageChanged& e) const override {
        auto m = envelope(e);
        m.mutable_cover_image_changed()->set_attachment_uuid(text(e.attachmentId));
        return m;
    }
    // Tasks are called subtasks on the wire; the reader maps subtask payloads back to TaskAdded
    // and TaskRemoved.
    M taskAdded(const E::TaskAdded& e) const override {
        auto m = envelope(e);
        m.mutable_subtask_added()->set_subtask_uuid(text(e.taskId));
        return m;
    }
    // The removeRelationLocally flag is not sent. The reader sets it itself for incoming removals.
    M taskRemoved(const E::TaskRemoved& e) const override {
        auto m = envelope(e);
        m.mutable_subtask_removed()->set_subtask_uuid(text(e.taskId));
        return m;
    }
    M seen(const E::Seen& e) const override { return withEmpty(e, &M::mutable_seen); }
    M showCompletedTasksChanged(const E::ShowCompletedTasksChanged& e) const override {
        auto m = envelope(e);
        m.mutable_show_completed_tasks_changed()->set_show_completed_tasks(e.showCompletedTasks);
        return m;
    }
    M attachmentAdded(const E::AttachmentAdded& e) const override {
        auto m = envelope(e);
        m.mutable_attachment_added()->set_attachment_uuid(text(e.attachmentId));
        return m;
    }
    M attachmentRemoved(const E::AttachmentRemoved& e) const override {
        auto m = envelope(e);
        m.mutable_attachment_removed()->set_attachment_uuid(text(e.attachmentId));
        return m;
    }
    M sublistAdded(const E::SublistAdded& e) const override {
        auto m = envelope(e);
        m.mutable_sublist_added()->set_sublist_uuid(text(e.sublistId));
        // followed_by belongs to the message itself, not to the sublist payload, so setting it
        // leaves the chosen payload intact. It is not read back by fromPayload.
        if (e.followedBy) m.set_followed_by(text(*e.followedBy));
        return m;
    }
    M sublistRemoved(const E::SublistRemoved& e) const override {
        auto m = envelope(e);
        m.mutable_sublist_removed()->set_sublist_uuid(text(e.sublistId));
        return m;
    }
    M meetingTranscriptCreated(const E::MeetingTranscriptCreated& e) const override {
        auto m = envelope(e);
        m.mutable_meeting_transcript_created()->set_uuid(text(e.meetingId));
        return m;
    }
    M meetingUtteranceAdded(const E::MeetingUtteranceAdded& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_meeting_utterance_added();
        p->set_uuid(text(e.utteranceId));
        // These three numbers are signed 64-bit in the event and unsigned 32-bit on the wire. A
        // value such as -1 or 4294967296 throws instead of wrapping, and the name passed along
        // identifies the field in the error.
        p->set_speaker_id(zyn::checkedUint32(e.speakerId, "speakerId"));
        p->set_start_time(zyn::checkedUint32(e.startTime, "startTime"));
        p->set_end_time(zyn::checkedUint32(e.endTime, "endTime"));
        p->set_transcript(text(e.transcript));
        p->set_meeting_uuid(text(e.meetingId));
        return m;
    }
    M meetingTranscriptEnded(const E::MeetingTranscriptEnded& e) const override {
        auto m = envelope(e);
        m.mutable_meeting_transcript_ended()->set_uuid(text(e.meetingId));
        return m;
    }
};

// Takes a plain int so that a number outside the known owner types can still be reported in the
// error. Falling back to account instead would silently assign the list to a wrong kind of owner.
OwnerType ownerTypeOf(int type) {
    if (type == lists::OwnershipChanged::ACCOUNT) return OwnerType::account;
    if (type == lists::OwnershipChanged::TEAM) return OwnerType::team;
    throw kit::ArgumentError(QString::number(type), QStringLiteral("type"), QStringLiteral("Unknown owner type"));
}

using Common = wire::CommonFields<zyn::UtcDateTime>;

// Fills the common fields into a case built with only its own payload, then wraps it as a
// DocumentEvent. This lets the switch below name just the fields that differ from case to case.
template <class C>
E with(const Common& common, C c) {
    return E(wire::withCommon(common, std::move(c)));
}

// Expects a message that passed hasEventPayload, with the common fields already parsed. Designated
// initializers must follow the declaration order of the event's fields, so reordering them here
// does not compile.
E fromPayload(const M& m, const Common& k) {
    switch (m.payload_case()) {
        case M::kCreated: {
            const auto& p = m.created();
            // An emoji that is present but empty counts as missing, so both forms end up with the
            // default one.
            const QString emoji = p.has_emoji() && !p.emoji().empty() ? text(p.emoji()) : defaultDocumentEmoji();
            // Without a team the creator owns the list: actor "u1" and no team_uuid gives an
            // account owner "u1". If the actor is missing too, the owner id is empty. The owner is
            // marked effective, so a team read here is written out again by teamUuidOf.
            const Owner owner = p.has_team_uuid() ? Owner{text(p.team_uuid()), OwnerType::team} : Owner{k.actorId, OwnerType::account};
            return with(k, E::Created{.documentOwner = DocumentOwner::effective(owner), .title = text(p.title()), .emoji = emoji});
        }
        case M::kOwnershipChanged: {
            const auto& p = m.ownership_changed();
            return with(k, E::OwnershipChanged{.owner = Owner{text(p.owner_uuid()), ownerTypeOf(p.owner_type())}});
        }
        case M::kAccessGranted:
            return with(k, E::AccessGranted{.subscriberId = text(m.access_granted().user_uuid())});
        case M::kAccessRevoked:
            return with(k, E::AccessRevoked{.subscriberId = text(m.access_revoked().user_uuid())});
        case M::kShareLinkEnabled:
            return with(k, E::ShareLinkEnabled{.token = text(m.share_link_enabled().token())});
        case M::kShareLinkDisabled:
            return with(k, E::ShareLinkDisabled{});
        case M::kTeamAccessGranted:
            return with(k, E::TeamAccessGranted{.teamId = text(m.team_access_granted().team_uuid())});
        case M::kTeamAccessRevoked:
            return with(k, E::TeamAccessRevoked{.teamId = text(m.team_access_revoked().team_uuid())});
        case M::kArchived:
            return with(k, E::Archived{});
        case M::kUnarchived:
            return with(k, E::Unarchived{});
        case M::kDeleted:
            return with(k, E::Deleted{});
        case M::kPermanentlyDeleted:
            return with(k, E::PermanentlyDeleted{});
        case M::kUndeleted:
            return with(k, E::Undeleted{});
        case M::kSeen:
            return with(k, E::Seen{});
        case M::kTitleChanged:
            return with(k, E::TitleChanged{.title = text(m.title_changed().title())});
        case M::kEmojiChanged:
            return with(k, E::EmojiChanged{.emoji = text(m.emoji_changed().emoji())});
        case M::kCoverImageChanged:
            return with(k, E::CoverImageChanged{.attachmentId = text(m.cover_image_changed().attachment_uuid())});
        case M::kSubtaskAdded:
            return with(k, E::TaskAdded{.taskId = text(m.subtask_added().subtask_uuid())});
        case M::kSubtaskRemoved:
            // The flag is fixed to true for a removal that arrives by wire, because the message
            // has no field for it. Sublist removal below does the same, and the event handler
            // passes the flag on to the repository.
            return with(k, E::TaskRemoved{.taskId = text(m.subtask_removed().subtask_uuid()), .removeRelationLocally = true});
        case M::kShowCompletedTasksChanged:
            return with(k, E::ShowCompletedTasksChanged{.showCompletedTasks = m.show_completed_tasks_changed().show_completed_tasks()});
        case M::kAttachmentAdded:
            return with(k, E::AttachmentAdded{.attachmentId = text(m.attachment_added().attachment_uuid())});
        case M::kAttachmentRemoved:
            return with(k, E::AttachmentRemoved{.attachmentId = text(m.attachment_removed().attachment_uuid())});
        case M::kSublistAdded:
            return with(k, E::SublistAdded{.sublistId = text(m.sublist_added().sublist_uuid())});
        case M::kSublistRemoved:
            return with(k, E::SublistRemoved{.sublistId = text(m.sublist_removed().sublist_uuid()), .removeRelationLocally = true});
        case M::kMeetingTranscriptCreated:
            return with(k, E::MeetingTranscriptCreated{.meetingId = text(m.meeting_transcript_created().uuid())});
        case M::kMeetingUtteranceAdded: {
            const auto& p = m.meeting_utterance_added();
            // Widening from unsigned 32-bit to signed 64-bit loses nothing, so unlike the outgoing
            // direction no range check is needed.
            return with(k, E::MeetingUtteranceAdded{.utteranceId = text(p.uuid()),
                                                    .speakerId = std::int64_t(p.speaker_id()),
                                                    .transcript = text(p.transcript()),
                                                    .startTime = std::int64_t(p.start_time()),
                                                    .endTime = std::int64_t(p.end_time()),
                                                    .meetingId = text(p.meeting_uuid())});
        }
        case M::kMeetingTranscriptEnded:
            return with(k, E::MeetingTranscriptEnded{.meetingId = text(m.meeting_transcript_ended().uuid())});
        // fromProto filters out both of these cases beforehand. The return after the switch gives
        // the same result as that early exit, and also covers a payload case that has no branch
        // here.
        case M::kTokenAccessGranted:
        case M::PAYLOAD_NOT_SET:
            break;
    }
    return E::sequenceIdChanged({.id = text(m.uuid()), .sequenceId = std::int64_t(m.sequence_id())});
}

// Must agree with the two cases that break out of the switch in fromPayload. A payload accepted
// here goes on to have its ULID parsed; one rejected here does not need a valid ULID at all.
bool hasEventPayload(const M& m) { return m.payload_case() != M::PAYLOAD_NOT_SET && m.payload_case() != M::kTokenAccessGranted; }

}  // namespace

// The temporary visitor is enough because the handlers keep no state between events and return the
// message by value.
lists::Event DocumentEventMapper::toProto(const DocumentEvent& event) { return event.map(ToProto{}); }

// Sequence notes leave before the ULID is touched, so a note with an empty or malformed ULID is
// still accepted.
DocumentEvent DocumentEventMapper::fromProto(const lists::Event& message) {
    if (!hasEventPayload(message)) {
        return E::sequenceIdChanged({.id = text(message.uuid()), .sequenceId = std::int64_t(message.sequence_id())});
    }
    // The ULID first: a message whose ULID does not parse fails before its payload is read.
    const auto at = UlidTimestampExtractor::toDateTime(text(message.ulid()));
    // Filled by position: id, sequence id, actor, time. The id and the actor are both strings, so
    // swapping them would compile and mix them up.
    const Common common{text(message.uuid()), std::int64_t(message.sequence_id()), text(message.actor_uuid()), at};
    return fromPayload(message, common);
}

}  // namespace quillane
