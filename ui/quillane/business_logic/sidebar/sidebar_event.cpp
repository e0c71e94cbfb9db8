/*
 * Translates sidebar events between their typed form, JSON and readable text. Converters for the
 * separate cases handle just the keys of their own case, and one union table ties each case type
 * to the tag it is stored under. Writing puts the fields common to the events down first and then
 * copies in the tagged case. Reading decodes the case first, then the common fields around it. The
 * printed text follows the same field order as the JSON, and the hash is taken from the JSON text.
 */
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"

#include "ui/quillane/utils/text_or_null.h"
#include "kit/json/json_union.h"
#include "ui/quillane/business_logic/event_sourcing/event_json_fields.h"

#include <QHash>
#include <QStringList>

namespace quillane {

namespace {

constexpr std::string_view kClassName = "SidebarEvent";
using Identifier = SidebarGroupIdentifier;

QString text(const kit::Json& json, std::string_view key) { return event_json::requiredText(kClassName, json, key); }
std::optional<QString> optionalText(const kit::Json& json, std::string_view key) { return event_json::optionalText(kClassName, json, key); }

// Returns a reference into `json`, so the caller must keep that object alive while using the
// result. The dereference at the end relies on wrongType leaving by an exception: if it returned,
// a missing key would end in a null pointer read.
const kit::Json& required(const kit::Json& json, std::string_view key, const char* expected) {
    const kit::Json* value = event_json::valueOf(json, key);
    if (!value) event_json::wrongType(kClassName, key, expected);
    return *value;
}
Identifier identifier(const kit::Json& json, std::string_view key) { return Identifier::fromJson(required(json, key, "a group identifier")); }
SidebarItem item(const kit::Json& json, std::string_view key) { return SidebarItem::fromJson(required(json, key, "an item")); }
// An empty afterItem is written as null, so a round trip depends on valueOf giving a null pointer
// for that too, not just for a missing key.
std::optional<SidebarItem> optionalItem(const kit::Json& json, std::string_view key) {
    const kit::Json* value = event_json::valueOf(json, key);
    if (!value) return std::nullopt;
    return SidebarItem::fromJson(*value);
}
std::optional<Identifier> optionalIdentifier(const kit::Json& json, std::string_view key) {
    const kit::Json* value = event_json::valueOf(json, key);
    if (!value) return std::nullopt;
    return Identifier::fromJson(*value);
}
// Takes real JSON booleans only: 1 or "true" fails, with the key and class named, instead of being
// converted.
bool flag(const kit::Json& json, std::string_view key) {
    const kit::Json& value = required(json, key, "a boolean");
    if (!value.is_boolean()) event_json::wrongType(kClassName, key, "a boolean");
    return value.get<bool>();
}
// An empty value becomes an explicit null, so its key still appears in the output. Text fields go
// through event_json::optionalJson instead.
kit::Json optionalJson(const std::optional<SidebarItem>& value) { return value ? value->toJson() : kit::Json(nullptr); }
kit::Json optionalJson(const std::optional<Identifier>& value) { return value ? value->toJson() : kit::Json(nullptr); }

}  // namespace

// The converter pairs stand outside the unnamed namespace, in the namespace of the event types,
// where argument-dependent lookup finds them. SequenceIdChanged has no fields and no pair here.
void to_json(kit::Json& json, const SidebarEvent::Snapshot& c) { json = kit::Json{{"sidebarGroups", sidebarGroupsJson(c.sidebarGroups)}}; }
// The list is required, because applying a snapshot replaces all groups: reading a missing key as
// an empty list would wipe the sidebar.
void from_json(const kit::Json& json, SidebarEvent::Snapshot& c) { c.sidebarGroups = sidebarGroupsFromJson(required(json, "sidebarGroups", "a list of groups")); }
void to_json(kit::Json& json, const SidebarEvent::GroupAdded& c) { json = kit::Json{{"groupId", c.groupId}, {"title", c.title}}; }
void from_json(const kit::Json& json, SidebarEvent::GroupAdded& c) {
    c.groupId = text(json, "groupId");
    // A group may arrive without a title and then gets an empty one, which is written back as text
    // and not as null. A title change, by contrast, must carry its title.
    c.title = optionalText(json, "title").value_or(QString());
}
void to_json(kit::Json& json, const SidebarEvent::GroupRemoved& c) { json = kit::Json{{"groupId", c.groupId}}; }
void from_json(const kit::Json& json, SidebarEvent::GroupRemoved& c) { c.groupId = text(json, "groupId"); }
void to_json(kit::Json& json, const SidebarEvent::GroupMoved& c) {
    json = kit::Json{{"groupId", c.groupId}, {"afterGroupId", event_json::optionalJson(c.afterGroupId)}};
}
void from_json(const kit::Json& json, SidebarEvent::GroupMoved& c) {
    c.groupId = text(json, "groupId");
    // Empty means the group moves to the very front. Otherwise the anchor is looked up after the
    // moved group is taken out: with custom groups A, B, C, moving A after C leaves B, C, finds C
    // at 1 and inserts at 2, giving B, C, A.
    c.afterGroupId = optionalText(json, "afterGroupId");
}
void to_json(kit::Json& json, const SidebarEvent::GroupTitleChanged& c) { json = kit::Json{{"groupId", c.groupId}, {"title", c.title}}; }
void from_json(const kit::Json& json, SidebarEvent::GroupTitleChanged& c) {
    c.groupId = text(json, "groupId");
    c.title = text(json, "title");
}
void to_json(kit::Json& json, const SidebarEvent::GroupExpandedChanged& c) {
    json = kit::Json{{"groupIdentifier", c.groupIdentifier.toJson()}, {"expanded", c.expanded}};
}
void from_json(const kit::Json& json, SidebarEvent::GroupExpandedChanged& c) {
    c.groupIdentifier = identifier(json, "groupIdentifier");
    c.expanded = flag(json, "expanded");
}
void to_json(kit::Json& json, const SidebarEvent::VisibleChanged& c) { json = kit::Json{{"visible", c.visible}}; }
void from_json(const kit::Json& json, SidebarEvent::VisibleChanged& c) { c.visible = flag(json, "visible"); }
void to_json(kit::Json& json, const SidebarEvent::ItemAdded& c) {
    json = kit::Json{{"groupIdentifier", c.groupIdentifier.toJson()}, {"item", c.item.toJson()}, {"afterItem", optionalJson(c.afterItem)}};
}
void from_json(const kit::Json& json, SidebarEvent::ItemAdded& c) {
    c.groupIdentifier = identifier(json, "groupIdentifier");
    c.item = item(json, "item");
    // Empty and unknown anchors differ when applied. Adding x to [a, b] gives [x, a, b] with no
    // anchor, [a, x, b] after a, and [a, b, x] after an item the group lacks.
    c.afterItem = optionalItem(json, "afterItem");
}
void to_json(kit::Json& json, const SidebarEvent::ItemRemoved& c) {
    json = kit::Json{{"groupIdentifier", c.groupIdentifier.toJson()}, {"item", c.item.toJson()}};
}
void from_json(const kit::Json& json, SidebarEvent::ItemRemoved& c) {
    c.groupIdentifier = identifier(json, "groupIdentifier");
    c.item = item(json, "item");
}
void to_json(kit::Json& json, const SidebarEvent::ItemMoved& c) {
    // Both identifiers are written even when they are equal, which is how a reorder inside one
    // group is expressed.
    json = kit::Json{{"fromGroupIdentifier", c.fromGroupIdentifier.toJson()},
                     {"toGroupIdentifier", c.toGroupIdentifier.toJson()},
                     {"item", c.item.toJson()},
                     {"afterItem", optionalJson(c.afterItem)}};
}
void from_json(const kit::Json& json, SidebarEvent::ItemMoved& c) {
    c.fromGroupIdentifier = identifier(json, "fromGroupIdentifier");
    c.toGroupIdentifier = identifier(json, "toGroupIdentifier");
    c.item = item(json, "item");
    c.afterItem = optionalItem(json, "afterItem");
}
void to_json(kit::Json& json, const SidebarEvent::ListSectionCreated& c) {
    json = kit::Json{{"item", c.item.toJson()},
                     {"afterGroupId", event_json::optionalJson(c.afterGroupId)},
                     {"fromGroupIdentifier", optionalJson(c.fromGroupIdentifier)}};
}
void from_json(const kit::Json& json, SidebarEvent::ListSectionCreated& c) {
    c.item = item(json, "item");
    // Applying the event does not fail on an unknown id here, unlike in GroupMoved: the new
    // section then goes to the front, just as with no id. With the anchor found at index 2 it is
    // placed at 3.
    c.afterGroupId = optionalText(json, "afterGroupId");
    c.fromGroupIdentifier = optionalIdentifier(json, "fromGroupIdentifier");
}

namespace {

// Tags pair with types by position, and the types follow the order of SidebarEvent::Case. Two
// swapped tags would still compile but store one case under the other's name. Events are kept as
// JSON in send jobs, so renaming a tag makes those already stored unreadable.
inline constexpr kit::JsonUnion<SidebarEvent::Snapshot, SidebarEvent::SequenceIdChanged, SidebarEvent::GroupAdded, SidebarEvent::GroupRemoved,
                                SidebarEvent::GroupMoved, SidebarEvent::GroupTitleChanged, SidebarEvent::GroupExpandedChanged,
                                SidebarEvent::VisibleChanged, SidebarEvent::ItemAdded, SidebarEvent::ItemRemoved, SidebarEvent::ItemMoved,
                                SidebarEvent::ListSectionCreated>
    kSidebarEventJson{kClassName,
                      {"snapshot", "sequenceIdChanged", "groupAdded", "groupRemoved", "groupMoved", "groupTitleChanged",
                       "groupExpandedChanged", "visibleChanged", "itemAdded", "itemRemoved", "itemMoved", "listSectionCreated"}};

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString itemText(const std::optional<SidebarItem>& value) { return value ? value->toString() : QStringLiteral("null"); }
QString identifierText(const std::optional<Identifier>& value) { return value ? value->toString() : QStringLiteral("null"); }

// The case's own fields in their text forms, in declaration order.
QStringList ownFields(const SidebarEvent::Case& event) {
    // decay_t strips the const reference from the visited type. Without it none of the is_same_v
    // tests would match.
    return std::visit(
        [](const auto& c) -> QStringList {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, SidebarEvent::Snapshot>) {
                QStringList groups;
                for (const auto& group : c.sidebarGroups) groups << group.toString();
                // The groups are joined before the single arg() call, so a percent sign in a title
                // is not taken for a placeholder. No groups print as "sidebarGroups: []".
                return {QStringLiteral("sidebarGroups: [%1]").arg(groups.join(QStringLiteral(", ")))};
            } else if constexpr (std::is_same_v<C, SidebarEvent::SequenceIdChanged>) {
                return {};
            } else if constexpr (std::is_same_v<C, SidebarEvent::GroupAdded> || std::is_same_v<C, SidebarEvent::GroupTitleChanged>) {
                // One branch serves both cases because their fields have the same names; a field
                // added to one of them needs a branch of its own.
                return {QStringLiteral("groupId: ") + c.groupId, QStringLiteral("title: ") + c.title};
            } else if constexpr (std::is_same_v<C, SidebarEvent::GroupRemoved>) {
                return {QStringLiteral("groupId: ") + c.groupId};
            } else if constexpr (std::is_same_v<C, SidebarEvent::GroupMoved>) {
                return {QStringLiteral("groupId: ") + c.groupId, QStringLiteral("afterGroupId: ") + textOrNull(c.afterGroupId)};
            } else if constexpr (std::is_same_v<C, SidebarEvent::GroupExpandedChanged>) {
                return {QStringLiteral("groupIdentifier: ") + c.groupIdentifier.toString(), QStringLiteral("expanded: ") + boolText(c.expanded)};
            } else if constexpr (std::is_same_v<C, SidebarEvent::VisibleChanged>) {
                return {QStringLiteral("visible: ") + boolText(c.visible)};
            } else if constexpr (std::is_same_v<C, SidebarEvent::ItemAdded>) {
                return {QStringLiteral("groupIdentifier: ") + c.groupIdentifier.toString(), QStringLiteral("item: ") + c.item.toString(),
                        QStringLiteral("afterItem: ") + itemText(c.afterItem)};
            } else if constexpr (std::is_same_v<C, SidebarEvent::ItemRemoved>) {
                return {QStringLiteral("groupIdentifier: ") + c.groupIdentifier.toString(), QStringLiteral("item: ") + c.item.toString()};
            } else if constexpr (std::is_same_v<C, SidebarEvent::ItemMoved>) {
                return {QStringLiteral("fromGroupIdentifier: ") + c.fromGroupIdentifier.toString(),
                        QStringLiteral("toGroupIdentifier: ") + c.toGroupIdentifier.toString(), QStringLiteral("item: ") + c.item.toString(),
                        QStringLiteral("afterItem: ") + itemText(c.afterItem)};
            } else {
                // A case added to the variant without a branch above lands here and stops the
                // build.
                static_assert(std::is_same_v<C, SidebarEvent::ListSectionCreated>, "every sidebar case prints");
                return {QStringLiteral("item: ") + c.item.toString(), QStringLiteral("afterGroupId: ") + textOrNull(c.afterGroupId),
                        QStringLiteral("fromGroupIdentifier: ") + identifierText(c.fromGroupIdentifier)};
            }
        },
        event);
}

}  // namespace

// The parameter order differs from the JSON field order. origin and actorId have the same type, so
// swapping them at a call compiles silently.
SidebarEvent::SidebarEvent(Case event, QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                           std::optional<QString> origin, std::optional<QString> actorId)
    : EventCommonFields(std::move(id), sequenceId, std::move(timestamp), std::move(origin), std::move(actorId)), event_(std::move(event)) {}

QString SidebarEvent::caseName() const {
    const std::string_view name = kSidebarEventJson.caseName(event_);
    // The length is passed because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

SidebarEvent SidebarEvent::copyWith(const Changes& changes) const {
    SidebarEvent copy = *this;
    // The case itself cannot be changed this way. To clear an optional field, assign an empty
    // inner optional such as std::optional<QString>(); a plain nullopt empties the outer one and
    // keeps the old value.
    copy.applyCommonChanges(changes);
    return copy;
}

kit::Json SidebarEvent::toJson() const {
    kit::Json json = kit::Json::object();
    // Assignment order matters here, since it is meant to put the snapshot's sequenceId ahead of
    // the id.
    if (std::holds_alternative<Snapshot>(event_)) {
        json["sequenceId"] = sequenceId_ ? kit::Json(*sequenceId_) : kit::Json(nullptr);
        json["id"] = id_;
        json["origin"] = event_json::optionalJson(origin_);
        json["actorId"] = event_json::optionalJson(actorId_);
        json["timestamp"] = timestamp_ ? kit::Json(timestamp_->toIso8601String()) : kit::Json(nullptr);
    } else {
        event_json::writeCommonFields(json, id_, origin_, sequenceId_, actorId_, timestamp_, false);
    }
    // Kept in a named variable because items() refers to the object it is called on, and a
    // temporary could be gone before the loop runs.
    const kit::Json own = kSidebarEventJson.toJson(event_);
    // A case field named like a common one, such as "id" or "origin", would overwrite it here, so
    // case fields must avoid those names. Copying them last also leaves the union's tag behind the
    // common fields.
    for (const auto& [key, value] : own.items()) json[key] = value;
    return json;
}

SidebarEvent SidebarEvent::fromJson(const kit::Json& json) {
    // Decoded in its own statement, so an unknown tag is reported before any trouble in the common
    // fields; the order in which constructor arguments are evaluated is not fixed.
    Case event = kSidebarEventJson.fromJson(json);
    // A missing id becomes empty text instead of failing.
    return SidebarEvent(std::move(event), optionalText(json, "id").value_or(QString()), event_json::optionalSequenceId(kClassName, json),
                        event_json::optionalTimestamp(kClassName, json), optionalText(json, "origin"), optionalText(json, "actorId"));
}

QString SidebarEvent::toString() const {
    const QString sequence = sequenceId_ ? QString::number(*sequenceId_) : QStringLiteral("null");
    QStringList fields;
    // The sequence number is added in one of two places, first for a snapshot and third otherwise.
    // A removed group prints like SidebarEvent.groupRemoved(id: u1, origin: null, sequenceId: 7,
    // actorId: null, timestamp: null, groupId: g1).
    if (std::holds_alternative<Snapshot>(event_)) fields << QStringLiteral("sequenceId: ") + sequence;
    fields << QStringLiteral("id: ") + id_ << QStringLiteral("origin: ") + textOrNull(origin_);
    if (!std::holds_alternative<Snapshot>(event_)) fields << QStringLiteral("sequenceId: ") + sequence;
    fields << QStringLiteral("actorId: ") + textOrNull(actorId_)
           << QStringLiteral("timestamp: ") + (timestamp_ ? timestamp_->toIso8601String() : QStringLiteral("null"));
    fields << ownFields(event_);
    return baseName() + u'.' + caseName() + u'(' + fields.join(QStringLiteral(", ")) + u')';
}

// Builds the whole JSON text on every call, so hashing a snapshot costs more the more groups it
// holds. Different events may share a hash; operator== decides.
std::size_t SidebarEvent::hashCode() const { return qHash(kit::dumpJsonText(toJson())); }

}  // namespace quillane
