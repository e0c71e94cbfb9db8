/*
 * Translates team events to and from the protobuf messages of the teams service. Outgoing events
 * go through a compile-time dispatch over the cases that fills the matching payload, and the
 * shared fields are added afterwards. Incoming events are recognised by which payload is present,
 * and a message with none of them becomes a SequenceIdChanged. Snapshots have a message of their
 * own and are mapped separately.
 */
#include "ui/quillane/business_logic/teams/team_event_mapper.h"

#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/teams/events.pb.h"
#include "ui/zyn_proto/proto/teams/snapshots.pb.h"

namespace quillane {

namespace {

QString wireText(const std::string& value) { return QString::fromStdString(value); }

// A template, so that it takes whatever container type the generated code uses for a repeated
// field. Order is kept and an empty field gives an empty list.
template <class Repeated>
QStringList texts(const Repeated& values) {
    QStringList list;
    for (const auto& value : values) list.push_back(wireText(value));
    return list;
}

// The common fields of a mapped incoming event.
TeamEvent incoming(TeamEvent::Case event, const teams::Event& message) {
    // The time of the event is derived from this ULID rather than from a field of its own.
    const QString ulid = wireText(message.ulid());
    // Neither the sequence id nor the actor is checked for presence, so an actor missing on the
    // wire becomes an empty text and not an absent one. The origin is left empty.
    return TeamEvent(std::move(event), wireText(message.uuid()), std::int64_t(message.sequence_id()), UlidTimestampExtractor::toDateTime(ulid),
                     std::nullopt, wireText(message.actor_uuid()));
}

}  // namespace

std::optional<teams::Event> TeamEventMapper::toProto(const TeamEvent& event) const {
    teams::Event message;
    // The visitor fills the message as a side effect and returns whether the case has a wire form
    // at all.
    const bool sent = event.map([&message](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // These two describe what the server reports, so they are not sent back to it.
        if constexpr (std::is_same_v<C, TeamEvent::Snapshot> || std::is_same_v<C, TeamEvent::SequenceIdChanged>) {
            return false;
        } else if constexpr (std::is_same_v<C, TeamEvent::Created>) {
            // Asking for the mutable payload also marks it as present, even if every field set
            // below is empty.
            auto* created = message.mutable_created();
            created->set_name(c.name.toStdString());
            created->set_avatar_image_uuid(c.avatarImageId.toStdString());
            created->set_cover_image_uuid(c.coverImageId.toStdString());
            for (const QString& id : c.memberIds) created->add_member_uuids(id.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::Deleted>) {
            // The call is made for its side effect of marking the payload present. Without it the
            // message would carry no payload, and fromProto() would read it as a
            // SequenceIdChanged. The two branches after this one rely on the same effect.
            message.mutable_deleted();
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::Undeleted>) {
            message.mutable_undeleted();
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::PermanentlyDeleted>) {
            message.mutable_permanently_deleted();
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::NameChanged>) {
            message.mutable_name_changed()->set_name(c.name.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::AvatarImageChanged>) {
            message.mutable_avatar_changed()->set_avatar_image_uuid(c.attachmentId.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::CoverImageChanged>) {
            message.mutable_cover_image_changed()->set_cover_image_uuid(c.attachmentId.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::MemberInvited>) {
            message.mutable_member_invited()->set_account_uuid(c.accountId.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, TeamEvent::MemberRemoved>) {
            message.mutable_member_removed()->set_account_uuid(c.accountId.toStdString());
            return true;
        } else {
            // A case added to the variant without a branch above stops the build here instead of
            // being sent as an accepted invitation.
            static_assert(std::is_same_v<C, TeamEvent::InviteAccepted>, "every team case is mapped");
            message.mutable_invite_accepted()->set_account_uuid(c.accountId.toStdString());
            return true;
        }
    });
    if (!sent) return std::nullopt;
    message.set_uuid(event.id().toStdString());
    // Written only when the event has one. It is narrowed from 64 to 32 bits, so the value must
    // lie between 0 and 4294967295.
    if (event.sequenceId()) message.set_sequence_id(std::uint32_t(*event.sequenceId()));
    if (event.actorId()) message.set_actor_uuid(event.actorId()->toStdString());
    return message;
}

TeamEvent TeamEventMapper::fromProto(const teams::Event& message) const {
    // The payloads are tested in turn and the first one present decides the case.
    if (message.has_created()) {
        const auto& c = message.created();
        return incoming(TeamEvent::Created{wireText(c.name()), texts(c.member_uuids()), wireText(c.avatar_image_uuid()), wireText(c.cover_image_uuid())},
                        message);
    }
    if (message.has_deleted()) return incoming(TeamEvent::Deleted{}, message);
    if (message.has_undeleted()) return incoming(TeamEvent::Undeleted{}, message);
    if (message.has_permanently_deleted()) return incoming(TeamEvent::PermanentlyDeleted{}, message);
    if (message.has_name_changed()) return incoming(TeamEvent::NameChanged{wireText(message.name_changed().name())}, message);
    if (message.has_avatar_changed())
        return incoming(TeamEvent::AvatarImageChanged{wireText(message.avatar_changed().avatar_image_uuid())}, message);
    if (message.has_cover_image_changed())
        return incoming(TeamEvent::CoverImageChanged{wireText(message.cover_image_changed().cover_image_uuid())}, message);
    if (message.has_member_invited()) return incoming(TeamEvent::MemberInvited{wireText(message.member_invited().account_uuid())}, message);
    if (message.has_member_removed()) return incoming(TeamEvent::MemberRemoved{wireText(message.member_removed().account_uuid())}, message);
    if (message.has_invite_accepted())
        return incoming(TeamEvent::InviteAccepted{wireText(message.invite_accepted().account_uuid())}, message);
    // This path does not go through incoming(): the ULID is not read, so its text cannot make the
    // mapping fail, and the event has no timestamp or actor.
    return TeamEvent(TeamEvent::SequenceIdChanged{}, wireText(message.uuid()), std::int64_t(message.sequence_id()));
}

TeamEvent TeamEventMapper::fromProtoSnapshot(const teams::Snapshot& snapshot) const {
    TeamEvent::Snapshot state;
    state.name = wireText(snapshot.name());
    state.avatarImageId = wireText(snapshot.avatar_image_uuid());
    state.coverImageId = wireText(snapshot.cover_image_uuid());
    // Only the ACTIVE status counts as membership; every other status goes to the invited list.
    // Members a (ACTIVE), b (another status) and c (ACTIVE) give members a, c and invited b.
    for (const auto& member : snapshot.members()) {
        (member.status() == teams::Snapshot::Member::ACTIVE ? state.memberIds : state.invitedMemberIds).push_back(wireText(member.account_uuid()));
    }
    // A snapshot gets no timestamp. The author travels as the actor id, which the event handler
    // stores as the author of the team row.
    return TeamEvent(std::move(state), wireText(snapshot.uuid()), std::int64_t(snapshot.sequence_id()), std::nullopt, std::nullopt,
                     wireText(snapshot.author_uuid()));
}

}  // namespace quillane
