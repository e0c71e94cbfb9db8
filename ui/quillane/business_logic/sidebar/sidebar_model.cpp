/*
 * Implements the sidebar's value types: items, group identifiers and groups, with their JSON form,
 * debug text, hash and lookups. Items and identifiers are variants whose JSON goes through a union
 * table pairing each alternative with a name; groups and lists are built from those. Reading is
 * strict about types and throws a CheckedFromJsonException naming class and key, while optional
 * group fields may be absent or null. Hashes are taken from the JSON text, so a change to the JSON
 * form also changes the hashes. The lookups at the end scan a group list from the front and return
 * the first match.
 */
#include "ui/quillane/business_logic/sidebar/sidebar_model.h"

#include "ui/quillane/utils/text_or_null.h"
#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_union.h"

#include <QHash>
#include <QStringList>

#include <array>

namespace quillane {

namespace {

// Indexed by SidebarPageType, so the order must match the enum: value 3 is allTasks. These names
// are part of the stored JSON and differ from the wire names, so the two tables cannot be merged.
constexpr std::array<std::string_view, 8> kPageNames{"inbox", "today", "messages", "allTasks", "allLists", "sent", "completed", "updates"};

QString latin(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Marked noreturn so that callers can use an iterator or value right after the check without an
// else branch.
[[noreturn]] void fieldError(std::string_view className, std::string_view key, const QString& message) {
    throw kit::CheckedFromJsonException(latin(className), latin(key), message);
}

// Absent, null and non-string values all end in the same error. className only labels that error,
// so items and identifiers can share the check.
QString requiredText(const kit::Json& json, std::string_view key, std::string_view className) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) fieldError(className, key, QStringLiteral("Expected a string"));
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QString sidebarPageTypeName(SidebarPageType type) { return latin(kPageNames[std::size_t(type)]); }

// The index found is the enum value, so "today" at index 1 becomes SidebarPageType::today. The
// list of supported names is built only on failure.
SidebarPageType sidebarPageTypeFromName(const QString& name) {
    for (std::size_t i = 0; i < kPageNames.size(); ++i) {
        if (name == latin(kPageNames[i])) return SidebarPageType(i);
    }
    QStringList names;
    for (const auto& known : kPageNames) names << latin(known);
    fieldError("SidebarItem", "type", QStringLiteral("\"%1\" is not one of the supported values: %2").arg(name, names.join(QStringLiteral(", "))));
}

// Items.
void to_json(kit::Json& json, const SidebarItem::Document& c) { json = kit::Json{{"id", c.id}}; }
void from_json(const kit::Json& json, SidebarItem::Document& c) { c.id = requiredText(json, "id", "SidebarItem"); }
void to_json(kit::Json& json, const SidebarItem::Page& c) { json = kit::Json{{"type", sidebarPageTypeName(c.type)}}; }
// Two checks in a row: a missing or non-string "type" is reported as such, an unknown name with
// the list of supported values.
void from_json(const kit::Json& json, SidebarItem::Page& c) { c.type = sidebarPageTypeFromName(requiredText(json, "type", "SidebarItem")); }

void to_json(kit::Json& json, const SidebarGroupIdentifier::Custom& c) { json = kit::Json{{"id", c.id}}; }
void from_json(const kit::Json& json, SidebarGroupIdentifier::Custom& c) { c.id = requiredText(json, "id", "SidebarGroupIdentifier"); }

namespace {

// Names pair with the variant's alternatives by position, so both lists must stay in the same
// order and length. The names end up in saved state, so renaming one makes older saved text
// unreadable.
inline constexpr kit::JsonUnion<SidebarItem::Document, SidebarItem::Page> kItemJson{"SidebarItem", {"document", "page"}};
// The first four kinds carry no data, which is why only Custom has its own to_json and from_json
// above. toString() also takes its case names from this table.
inline constexpr kit::JsonUnion<SidebarGroupIdentifier::TopItems, SidebarGroupIdentifier::More, SidebarGroupIdentifier::LastViewed,
                                SidebarGroupIdentifier::StandaloneList, SidebarGroupIdentifier::Custom>
    kIdentifierJson{"SidebarGroupIdentifier", {"topItems", "more", "lastViewed", "standaloneList", "custom"}};

}  // namespace

std::optional<QString> SidebarItem::documentId() const {
    if (const auto* document = std::get_if<Document>(&value_)) return document->id;
    return std::nullopt;
}

kit::Json SidebarItem::toJson() const { return kItemJson.toJson(value_); }
SidebarItem SidebarItem::fromJson(const kit::Json& json) { return SidebarItem(kItemJson.fromJson(json)); }

QString SidebarItem::toString() const {
    if (const auto* document = std::get_if<Document>(&value_)) return QStringLiteral("SidebarItem.document(id: %1)").arg(document->id);
    return QStringLiteral("SidebarItem.page(type: SidebarPageType.%1)").arg(sidebarPageTypeName(std::get<Page>(value_).type));
}

// Equal items produce the same JSON text and therefore the same hash, which keeps hash()
// consistent with operator==.
std::size_t SidebarItem::hash() const { return qHash(kit::dumpJsonText(toJson())); }

std::optional<QString> SidebarGroupIdentifier::customId() const {
    if (const auto* custom = std::get_if<Custom>(&value_)) return custom->id;
    return std::nullopt;
}

kit::Json SidebarGroupIdentifier::toJson() const { return kIdentifierJson.toJson(value_); }
SidebarGroupIdentifier SidebarGroupIdentifier::fromJson(const kit::Json& json) { return SidebarGroupIdentifier(kIdentifierJson.fromJson(json)); }

QString SidebarGroupIdentifier::toString() const {
    if (const auto id = customId()) return QStringLiteral("SidebarGroupIdentifier.custom(id: %1)").arg(*id);
    return QStringLiteral("SidebarGroupIdentifier.%1()").arg(latin(kIdentifierJson.caseName(value_)));
}

std::size_t SidebarGroupIdentifier::hash() const { return qHash(kit::dumpJsonText(toJson())); }

// Gives the two kinds of section one id space, which customGroupIndex searches. custom("S1")
// yields "S1"; a standalone list holding document "L1" yields "L1". An empty standalone list, or
// one starting with a page, yields none, as do the top, more and last viewed groups.
std::optional<QString> SidebarGroup::groupId() const {
    if (const auto id = identifier.customId()) return id;
    if (identifier.is<SidebarGroupIdentifier::StandaloneList>() && !items.empty()) return items.front().documentId();
    return std::nullopt;
}

kit::Json sidebarItemsJson(const std::vector<SidebarItem>& items) {
    kit::Json list = kit::Json::array();
    for (const auto& item : items) list.push_back(item.toJson());
    return list;
}

// key and className describe the caller's field, so that a wrong shape is reported against "items"
// of a group or "collapsedSidebarItems" of the state. Entries are not skipped: one unreadable item
// fails the whole list.
std::vector<SidebarItem> sidebarItemsFromJson(const kit::Json& json, std::string_view key, std::string_view className) {
    if (!json.is_array()) fieldError(className, key, QStringLiteral("Expected a list of items"));
    std::vector<SidebarItem> items;
    items.reserve(json.size());
    for (const auto& item : json) items.push_back(SidebarItem::fromJson(item));
    return items;
}

QString sidebarItemsText(const std::vector<SidebarItem>& items) {
    QStringList texts;
    for (const auto& item : items) texts << item.toString();
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

kit::Json SidebarGroup::toJson() const {
    // Both arms of each conditional are wrapped in kit::Json because they need a common type; an
    // unset value is written as null, keeping it distinct from false or an empty title.
    return kit::Json{{"identifier", identifier.toJson()},
                     {"items", sidebarItemsJson(items)},
                     {"expanded", expanded ? kit::Json(*expanded) : kit::Json(nullptr)},
                     {"title", title ? kit::Json(*title) : kit::Json(nullptr)}};
}

// Only the identifier is mandatory. For the other three keys absent and null mean the same and
// leave the field at its default, but a present value of the wrong type throws rather than being
// ignored.
SidebarGroup SidebarGroup::fromJson(const kit::Json& json) {
    constexpr std::string_view kClass = "SidebarGroup";
    if (!json.is_object()) fieldError(kClass, "identifier", QStringLiteral("Expected an object"));
    const auto identifier = json.find("identifier");
    if (identifier == json.end() || identifier->is_null()) fieldError(kClass, "identifier", QStringLiteral("Required"));
    SidebarGroup group;
    group.identifier = SidebarGroupIdentifier::fromJson(*identifier);
    const auto items = json.find("items");
    if (items != json.end() && !items->is_null()) group.items = sidebarItemsFromJson(*items, "items", kClass);
    const auto expanded = json.find("expanded");
    if (expanded != json.end() && !expanded->is_null()) {
        if (!expanded->is_boolean()) fieldError(kClass, "expanded", QStringLiteral("Expected a boolean"));
        group.expanded = expanded->get<bool>();
    }
    const auto title = json.find("title");
    if (title != json.end() && !title->is_null()) {
        if (!title->is_string()) fieldError(kClass, "title", QStringLiteral("Expected a string"));
        group.title = QString::fromStdString(title->get<std::string>());
    }
    return group;
}

QString SidebarGroup::toString() const {
    // expanded has three states, and none prints as "null" rather than "false".
    const QString open = expanded ? (*expanded ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    // All texts go into one arg() call, which substitutes in a single pass. Chained calls would
    // also replace a "%2" that happens to occur inside a title or id.
    return QStringLiteral("SidebarGroup(identifier: %1, items: %2, expanded: %3, title: %4)")
        .arg(identifier.toString(), sidebarItemsText(items), open, textOrNull(title));
}

std::size_t SidebarGroup::hash() const { return qHash(kit::dumpJsonText(toJson())); }

kit::Json sidebarGroupsJson(const SidebarGroups& groups) {
    kit::Json list = kit::Json::array();
    for (const auto& group : groups) list.push_back(group.toJson());
    return list;
}

// Null is not an array and fails too, so a caller that wants to allow missing groups must check
// before calling.
SidebarGroups sidebarGroupsFromJson(const kit::Json& json) {
    if (!json.is_array()) fieldError("SidebarGroup", "sidebarGroups", QStringLiteral("Expected a list of groups"));
    SidebarGroups groups;
    groups.reserve(json.size());
    for (const auto& group : json) groups.push_back(SidebarGroup::fromJson(group));
    return groups;
}

namespace SidebarGroupsExtension {

// The reference points into the caller's vector and is valid only until that vector is changed or
// destroyed. A temporary list must not be passed.
const SidebarGroup& getTopGroup(const SidebarGroups& groups) {
    for (const auto& group : groups) {
        if (group.identifier.is<SidebarGroupIdentifier::TopItems>()) return group;
    }
    throw kit::StateError(QStringLiteral("Top Items group not found"));
}

const SidebarGroup& getMoreGroup(const SidebarGroups& groups) {
    for (const auto& group : groups) {
        if (group.identifier.is<SidebarGroupIdentifier::More>()) return group;
    }
    throw kit::StateError(QStringLiteral("More group not found"));
}

std::optional<std::size_t> customGroupIndex(const SidebarGroups& groups, const QString& id) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Compares an optional with a text: a group without an id never equals any id, not even an
        // empty one, so the fixed groups are passed over.
        if (groups[i].groupId() == id) return i;
    }
    return std::nullopt;
}

// Also finds standalone lists, since it goes through groupId(). The result refers into the given
// vector, as with getTopGroup.
const SidebarGroup& getCustomGroupById(const SidebarGroups& groups, const QString& id) {
    const auto index = customGroupIndex(groups, id);
    if (!index) throw kit::StateError(QStringLiteral("Custom group with %1 not found").arg(id));
    return groups[*index];
}

// Copies the remaining groups in their order; the input stays unchanged.
SidebarGroups whereNotInLastViewedGroup(const SidebarGroups& groups) {
    SidebarGroups kept;
    for (const auto& group : groups) {
        if (!group.identifier.is<SidebarGroupIdentifier::LastViewed>()) kept.push_back(group);
    }
    return kept;
}

}  // namespace SidebarGroupsExtension

QString SidebarItemDocumentAnchor::toString() const {
    // The bare document is wrapped in a SidebarItem only to reuse its text form.
    return QStringLiteral("SidebarItemDocumentAnchor{anchorDocument: %1, isParentList: %2}")
        .arg(SidebarItem(anchorDocument).toString(), isParentList ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace quillane
