/*
 * Converts team events to JSON and back and makes changed copies of them. Each case with fields
 * has a pair of functions for its own keys, and the union table picks the pair by the case's tag.
 * Writing puts the common fields and the case's keys into one flat object; reading takes the case
 * from that same object first and the common fields after it. The key and tag names are a stored
 * format, so both directions must keep agreeing on them.
 */
#include "ui/quillane/business_logic/teams/team_event.h"

#include "kit/json/json_union.h"
#include "ui/quillane/business_logic/event_sourcing/event_json_fields.h"

namespace quillane {

namespace {

constexpr std::string_view kTeamEventClass = "TeamEvent";

// Both readers bind the class name, so each case below names only its key.
QString text(const kit::Json& json, std::string_view key) { return event_json::requiredText(kTeamEventClass, json, key); }
QStringList texts(const kit::Json& json, std::string_view key) { return event_json::requiredTextList(kTeamEventClass, json, key); }

}  // namespace

// The cases' own keys, in their order, for the union's tag handling.
void to_json(kit::Json& json, const TeamEvent::Snapshot& c) {
    // Starts from a fresh object, so nothing that json held before is left in the result.
    json = kit::Json::object();
    json["name"] = c.name;
    json["memberIds"] = event_json::textList(c.memberIds);
    json["invitedMemberIds"] = event_json::textList(c.invitedMemberIds);
    json["avatarImageId"] = c.avatarImageId;
    json["coverImageId"] = c.coverImageId;
}
void from_json(const kit::Json& json, TeamEvent::Snapshot& c) {
    c.name = text(json, "name");
    c.memberIds = texts(json, "memberIds");
    c.invitedMemberIds = texts(json, "invitedMemberIds");
    c.avatarImageId = text(json, "avatarImageId");
    c.coverImageId = text(json, "coverImageId");
}
// Unlike a snapshot, a creation has no list of invited members, so a reader must not expect that
// key.
void to_json(kit::Json& json, const TeamEvent::Created& c) {
    json = kit::Json::object();
    json["name"] = c.name;
    json["memberIds"] = event_json::textList(c.memberIds);
    json["avatarImageId"] = c.avatarImageId;
    json["coverImageId"] = c.coverImageId;
}
void from_json(const kit::Json& json, TeamEvent::Created& c) {
    c.name = text(json, "name");
    c.memberIds = texts(json, "memberIds");
    c.avatarImageId = text(json, "avatarImageId");
    c.coverImageId = text(json, "coverImageId");
}
void to_json(kit::Json& json, const TeamEvent::NameChanged& c) { json = kit::Json{{"name", c.name}}; }
void from_json(const kit::Json& json, TeamEvent::NameChanged& c) { c.name = text(json, "name"); }
// The avatar and cover cases write the same single key, so only the tag tells their JSON apart.
void to_json(kit::Json& json, const TeamEvent::AvatarImageChanged& c) { json = kit::Json{{"attachmentId", c.attachmentId}}; }
void from_json(const kit::Json& json, TeamEvent::AvatarImageChanged& c) { c.attachmentId = text(json, "attachmentId"); }
void to_json(kit::Json& json, const TeamEvent::CoverImageChanged& c) { json = kit::Json{{"attachmentId", c.attachmentId}}; }
void from_json(const kit::Json& json, TeamEvent::CoverImageChanged& c) { c.attachmentId = text(json, "attachmentId"); }
// The invited, removed and accepted cases also share one key and differ only by tag.
void to_json(kit::Json& json, const TeamEvent::MemberInvited& c) { json = kit::Json{{"accountId", c.accountId}}; }
void from_json(const kit::Json& json, TeamEvent::MemberInvited& c) { c.accountId = text(json, "accountId"); }
void to_json(kit::Json& json, const TeamEvent::MemberRemoved& c) { json = kit::Json{{"accountId", c.accountId}}; }
void from_json(const kit::Json& json, TeamEvent::MemberRemoved& c) { c.accountId = text(json, "accountId"); }
void to_json(kit::Json& json, const TeamEvent::InviteAccepted& c) { json = kit::Json{{"accountId", c.accountId}}; }
void from_json(const kit::Json& json, TeamEvent::InviteAccepted& c) { c.accountId = text(json, "accountId"); }

namespace {

// Tags belong to types by position: the third type, Created, has the third tag, "created". A new
// case must be put at the same place in both lists. Renaming a tag makes events stored under the
// old name unreadable, because an unknown tag is refused. SequenceIdChanged, Deleted, Undeleted
// and PermanentlyDeleted have no fields and so no key functions above.
inline constexpr kit::JsonUnion<TeamEvent::Snapshot, TeamEvent::SequenceIdChanged, TeamEvent::Created, TeamEvent::Deleted,
                                TeamEvent::Undeleted, TeamEvent::PermanentlyDeleted, TeamEvent::NameChanged,
                                TeamEvent::AvatarImageChanged, TeamEvent::CoverImageChanged, TeamEvent::MemberInvited,
                                TeamEvent::MemberRemoved, TeamEvent::InviteAccepted>
    kTeamEventJson{kTeamEventClass,
                   {"snapshot", "sequenceIdChanged", "created", "deleted", "undeleted", "permanentlyDeleted", "nameChanged",
                    "avatarImageChanged", "coverImageChanged", "memberInvited", "memberRemoved", "inviteAccepted"}};

}  // namespace

TeamEvent::TeamEvent(Case event, QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                     std::optional<QString> origin, std::optional<QString> actorId)
    : EventCommonFields(std::move(id), sequenceId, std::move(timestamp), std::move(origin), std::move(actorId)), event_(std::move(event)) {}

QString TeamEvent::caseName() const {
    const std::string_view name = kTeamEventJson.caseName(event_);
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// A payload of another case is ignored without an error, while the common changes still apply. A
// NameChanged event given a new id and a Deleted payload gets the new id and stays a NameChanged
// with its old name.
TeamEvent TeamEvent::copyWith(const Changes& changes) const {
    TeamEvent copy = *this;
    copy.applyCommonChanges(changes);
    // Only a payload of the same case replaces the own fields.
    if (changes.event && changes.event->index() == event_.index()) copy.event_ = *changes.event;
    return copy;
}

kit::Json TeamEvent::toJson() const {
    kit::Json json = kit::Json::object();
    event_json::writeCommonFields(json, id_, origin_, sequenceId_, actorId_, timestamp_, std::holds_alternative<Snapshot>(event_));
    const kit::Json own = kTeamEventJson.toJson(event_);
    // The case's keys are merged in after the common ones, so a case field named like a common
    // key, such as "id", would overwrite it. New fields need names of their own.
    for (const auto& [key, value] : own.items()) json[key] = value;
    return json;
}

TeamEvent TeamEvent::fromJson(const kit::Json& json) {
    // The union gets the whole object and each case reads just its own keys from it. An unknown
    // tag therefore fails before any common field is looked at.
    Case event = kTeamEventJson.fromJson(json);
    // Only the id is required here; sequence id, timestamp, origin and actor may be absent.
    return TeamEvent(std::move(event), text(json, "id"), event_json::optionalSequenceId(kTeamEventClass, json),
                     event_json::optionalTimestamp(kTeamEventClass, json), event_json::optionalText(kTeamEventClass, json, "origin"),
                     event_json::optionalText(kTeamEventClass, json, "actorId"));
}

// The text is built from toJson(), so a field added there also shows up here.
QString TeamEvent::toString() const { return event_json::eventText(baseName(), caseName(), toJson()); }

}  // namespace quillane
