/*
 * Translates attachment events between the in-memory AttachmentEvent and the protobuf message
 * attachments.Event. Outgoing, toProto() lets the event's case write its payload first, then adds
 * the shared fields (uuid, sequence id, actor), or gives nothing for a case that stays local.
 * Incoming, fromProto() picks the case by which payload is present and lets incoming() fill the
 * shared fields. Sizes and sequence ids are 64-bit signed in the event and are range-checked on
 * the way out.
 */
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event_mapper.h"

#include "kit/async/exception.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"

#include <limits>

namespace quillane {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// A bare cast would wrap: 4294967296 would go out as 0 and -1 as 4294967295. Both throw here
// instead, with `name` telling which field was at fault; 4294967295 itself still passes.
std::uint32_t wireUint32(std::int64_t value, const char* name) {
    if (value < 0 || value > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw kit::ArgumentError(QString::number(value), QString::fromLatin1(name), QStringLiteral("Out of the unsigned 32-bit range"));
    return std::uint32_t(value);
}

// An empty text is the empty map; anything else must be a JSON object.
kit::Json metadataOf(const std::string& text) {
    if (text.empty()) return kit::Json::object();
    kit::Json json = kit::parseJson(std::string_view(text));
    if (!json.is_object()) throw kit::StateError(QStringLiteral("Attachment metadata is not a map"));
    return json;
}

// Shared tail of the payload cases in fromProto(): the time is not a field of its own but is read
// out of the message's ULID.
AttachmentEvent incoming(AttachmentEvent::Case event, const attachments::Event& message) {
    const QString ulid = text(message.ulid());
    return AttachmentEvent(std::move(event), text(message.uuid()), std::int64_t(message.sequence_id()),
                           UlidTimestampExtractor::toDateTime(ulid), std::nullopt, text(message.actor_uuid()));
}

}  // namespace

std::optional<attachments::Event> AttachmentEventMapper::toProto(const AttachmentEvent& event) const {
    attachments::Event message;
    using E = AttachmentEvent;
    // The lambda is instantiated once per case type and `if constexpr` keeps one branch of each. A
    // branch fills `message` by reference and returns whether the event is to be sent at all.
    const bool sent = event.map([&message](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // No payload is written: a message with just uuid and sequence id is what fromProto()
        // reads back as this case.
        if constexpr (std::is_same_v<C, E::SequenceIdChanged>) {
            return true;
        } else if constexpr (std::is_same_v<C, E::Created>) {
            auto* created = message.mutable_created();
            created->set_file_name(c.fileName.toStdString());
            created->set_mime_type(c.mimeType.toStdString());
            created->set_size(wireUint32(c.size, "size"));
            // Empty metadata leaves the field unset; metadataOf() turns the resulting empty text
            // back into an empty object, so the round trip holds.
            if (!c.metadata.empty()) created->set_metadata(kit::dumpJson(c.metadata));
            return true;
        } else if constexpr (std::is_same_v<C, E::OwnershipChanged>) {
            auto* changed = message.mutable_ownership_changed();
            changed->set_owner_uuid(c.owner.id.toStdString());
            changed->set_owner_type(c.owner.type == OwnerType::team ? attachments::OwnershipChanged::TEAM
                                                                     : attachments::OwnershipChanged::ACCOUNT);
            return true;
        } else if constexpr (std::is_same_v<C, E::CreatedByServer> || std::is_same_v<C, E::UploadProgressUpdate> ||
                             std::is_same_v<C, E::UploadSucceeded>) {
            // The message is still untouched here; false makes toProto() return none.
            return false;
        } else if constexpr (std::is_same_v<C, E::UploadFailed>) {
            // The call alone matters: it marks this payload as present, though it has no fields to
            // fill. Without it the receiver would see a sequence-id note.
            message.mutable_upload_failed();
            return true;
        } else if constexpr (std::is_same_v<C, E::Deleted>) {
            message.mutable_deleted();
            return true;
        } else if constexpr (std::is_same_v<C, E::PermanentlyDeleted>) {
            message.mutable_permanently_deleted();
            return true;
        } else {
            // This branch takes whatever is left over, so a case newly added to AttachmentEvent
            // stops the build here instead of going out as an undeletion.
            static_assert(std::is_same_v<C, E::Undeleted>, "every attachment case is mapped");
            message.mutable_undeleted();
            return true;
        }
    });
    if (!sent) return std::nullopt;
    message.set_uuid(event.id().toStdString());
    if (event.sequenceId()) message.set_sequence_id(wireUint32(*event.sequenceId(), "sequenceId"));
    // A sequence-id note goes out without an actor even when the event carries one.
    if (event.actorId() && !event.as<E::SequenceIdChanged>()) message.set_actor_uuid(event.actorId()->toStdString());
    return message;
}

AttachmentEvent AttachmentEventMapper::fromProto(const attachments::Event& message) const {
    using E = AttachmentEvent;
    if (message.has_created()) {
        const auto& c = message.created();
        // The URL tells the two creations apart. With one, the file is already hosted and the
        // event handler stores the row as uploaded; without one, the row starts as uploading at
        // 0.0.
        if (c.has_url()) {
            return incoming(E::CreatedByServer{text(c.file_name()), text(c.mime_type()), text(c.url()), std::int64_t(c.size()),
                                               metadataOf(c.metadata())},
                            message);
        }
        return incoming(E::Created{text(c.file_name()), text(c.mime_type()), std::nullopt, {}, std::int64_t(c.size()), metadataOf(c.metadata())},
                        message);
    }
    if (message.has_ownership_changed()) {
        const auto type = message.ownership_changed().owner_type();
        // An enum field can hold a number this build has no name for; unchecked, the conditional
        // below would take it for an account.
        if (type != attachments::OwnershipChanged::ACCOUNT && type != attachments::OwnershipChanged::TEAM)
            throw kit::ArgumentError(QString::number(int(type)), QStringLiteral("type"), QStringLiteral("Unknown owner type"));
        const OwnerType owner = type == attachments::OwnershipChanged::TEAM ? OwnerType::team : OwnerType::account;
        return incoming(E::OwnershipChanged{Owner{text(message.ownership_changed().owner_uuid()), owner}}, message);
    }
    if (message.has_upload_succeeded()) {
        const auto& c = message.upload_succeeded();
        return incoming(
            E::UploadSucceeded{text(c.file_name()), text(c.mime_type()), text(c.url()), std::int64_t(c.size()), metadataOf(c.metadata())},
            message);
    }
    if (message.has_upload_failed()) return incoming(E::UploadFailed{}, message);
    if (message.has_deleted()) return incoming(E::Deleted{}, message);
    if (message.has_permanently_deleted()) return incoming(E::PermanentlyDeleted{}, message);
    if (message.has_undeleted()) return incoming(E::Undeleted{}, message);
    // Reached when no payload above is present. It is built without incoming(), so the ULID is not
    // read and the event gets neither time nor actor.
    return AttachmentEvent(E::SequenceIdChanged{}, text(message.uuid()), std::int64_t(message.sequence_id()));
}

}  // namespace quillane
