/*
 * Translates sidebar events between the application's SidebarEvent and the wire messages, in both
 * directions, and turns a wire snapshot into a single Snapshot event. The wire names a group by a
 * text plus an optional section uuid, and an item by a type plus a name or uuid. Small helper
 * pairs hold that translation, so both directions read the same vocabulary: wireGroupOf and
 * identifierOf for groups, setItem and itemOf for items. Outgoing events are matched at compile
 * time by case; incoming ones by which payload the message has. Names outside the page table are
 * tolerated on the way in, while an unknown group name raises an error.
 */
#include "ui/quillane/business_logic/sidebar/sidebar_event_mapper.h"

#include "kit/async/exception.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/sidebars/events.pb.h"
#include "ui/zyn_proto/proto/sidebars/snapshots.pb.h"

#include <array>

namespace quillane {

namespace {

using Identifier = SidebarGroupIdentifier;

// Indexed by the numeric value of SidebarPageType, so the order must follow the enum: allTasks is
// value 3 and maps to "all-tasks". Inserting or reordering an enum value without the same change
// here shifts the names without a build error.
constexpr std::array<std::string_view, 8> kWirePageNames{"inbox", "today", "messages", "all-tasks", "all-lists", "sent", "completed", "updates"};

QString text(const std::string& value) { return QString::fromStdString(value); }

// The wire form of a group identifier. "sections" covers two kinds, and only sectionUuid tells
// them apart: present for a custom section, absent for standalone lists.
struct WireGroup {
    std::string group;
    std::optional<std::string> sectionUuid;
};

// Visits the identifier's variant; each instantiation keeps the one return that fits its
// alternative. The explicit return type is required because a braced list cannot be deduced.
// Custom("S1") gives {"sections", "S1"}, StandaloneList gives {"sections", none}.
WireGroup wireGroupOf(const Identifier& identifier) {
    return std::visit(
        [](const auto& c) -> WireGroup {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Identifier::TopItems>) return {"top_items", std::nullopt};
            if constexpr (std::is_same_v<C, Identifier::More>) return {"more", std::nullopt};
            if constexpr (std::is_same_v<C, Identifier::LastViewed>) return {"last_viewed", std::nullopt};
            if constexpr (std::is_same_v<C, Identifier::StandaloneList>) return {"sections", std::nullopt};
            if constexpr (std::is_same_v<C, Identifier::Custom>) return {"sections", c.id.toStdString()};
        },
        identifier.value());
}

// Inverse of wireGroupOf. The section uuid matters only for "sections" and is ignored for the
// other names.
Identifier identifierOf(const std::string& group, const std::optional<std::string>& sectionUuid) {
    if (group == "top_items") return Identifier::topItems();
    if (group == "more") return Identifier::more();
    if (group == "last_viewed") return Identifier::lastViewed();
    if (group == "sections") return sectionUuid ? Identifier::custom(text(*sectionUuid)) : Identifier::standaloneList();
    throw kit::ArgumentError(text(group), QStringLiteral("group"), QStringLiteral("Unknown sidebar group"));
}

// Type and identity are written together, since itemOf reads uuid for a "list" and name for a
// "page". An item without a document id must be a page, which is why asPage() can be dereferenced
// in the else branch.
void setItem(sidebars::Item& wire, const SidebarItem& item) {
    if (const auto id = item.documentId()) {
        wire.set_type("list");
        wire.set_uuid(id->toStdString());
    } else {
        wire.set_type("page");
        wire.set_name(sidebarWirePageName(item.asPage()->type).toStdString());
    }
}

// None means the item cannot be shown here: an unknown type or a page name outside the table.
// Callers decide what that costs; a snapshot skips the item, an add or remove becomes a sequence
// note. A list without uuid is treated as malformed and throws instead.
std::optional<SidebarItem> itemOf(const sidebars::Item& wire) {
    if (wire.type() == "page") {
        const auto type = sidebarPageTypeOfWireName(text(wire.name()));
        if (!type) return std::nullopt;
        return SidebarItem::page(*type);
    }
    if (wire.type() == "list") {
        if (!wire.has_uuid()) throw kit::ArgumentError(std::nullopt, QStringLiteral("item.uuid"), QStringLiteral("Must not be null"));
        return SidebarItem::document(text(wire.uuid()));
    }
    return std::nullopt;
}

// A template because item_added and item_removed are different message types with the same
// optional field. Presence is kept as an optional so that identifierOf can tell a custom section
// from a standalone list.
template <class Payload>
std::optional<std::string> sectionOf(const Payload& payload) {
    return payload.has_section_uuid() ? std::optional<std::string>(payload.section_uuid()) : std::nullopt;
}

// Keeps the message's uuid and sequence id but drops its content, so the receiver can still
// advance its sequence id past a message it cannot apply. It needs no timestamp and does not read
// the ULID.
SidebarEvent sequenceNote(const sidebars::Event& message) {
    return SidebarEvent(SidebarEvent::SequenceIdChanged{}, text(message.uuid()), std::int64_t(message.sequence_id()));
}

}  // namespace

QString sidebarWirePageName(SidebarPageType type) {
    const auto name = kWirePageNames[std::size_t(type)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Linear search whose index is the enum value: "all-lists" is found at 4 and becomes allLists. An
// unknown name gives none rather than an error, unlike sidebarPageTypeFromName for JSON.
std::optional<SidebarPageType> sidebarPageTypeOfWireName(const QString& name) {
    for (std::size_t i = 0; i < kWirePageNames.size(); ++i) {
        if (name == QLatin1String(kWirePageNames[i].data(), qsizetype(kWirePageNames[i].size()))) return SidebarPageType(i);
    }
    return std::nullopt;
}

std::optional<sidebars::Event> SidebarEventMapper::toProto(const SidebarEvent& event) const {
    sidebars::Event message;
    // The visitor fills the payload as a side effect and returns whether the event travels at all.
    // Every branch must return bool, so that the instantiations agree on one result type.
    const bool sent = event.map([&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, SidebarEvent::Snapshot> || std::is_same_v<C, SidebarEvent::SequenceIdChanged> ||
                      std::is_same_v<C, SidebarEvent::GroupExpandedChanged> || std::is_same_v<C, SidebarEvent::VisibleChanged>) {
            return false;
        } else if constexpr (std::is_same_v<C, SidebarEvent::GroupAdded>) {
            auto* created = message.mutable_section_created();
            created->set_section_uuid(c.groupId.toStdString());
            created->set_title(c.title.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, SidebarEvent::GroupRemoved>) {
            message.mutable_section_removed()->set_section_uuid(c.groupId.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, SidebarEvent::GroupMoved>) {
            auto* moved = message.mutable_section_rearranged();
            moved->set_section_uuid(c.groupId.toStdString());
            // Set only when there is a predecessor. fromProto asks has_after_section_uuid(), so
            // writing an empty value in the none case would come back as a group id.
            if (c.afterGroupId) moved->set_after_section_uuid(c.afterGroupId->toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, SidebarEvent::GroupTitleChanged>) {
            auto* changed = message.mutable_section_title_changed();
            changed->set_section_uuid(c.groupId.toStdString());
            changed->set_title(c.title.toStdString());
            return true;
        } else if constexpr (std::is_same_v<C, SidebarEvent::ItemAdded> || std::is_same_v<C, SidebarEvent::ItemMoved>) {
            // Adding and moving share one wire payload. A move is an item_added that also names
            // the group it came from: moving inbox from more to top items gives from_group "more",
            // group "top_items".
            auto* added = message.mutable_item_added();
            // Placeholder only, as the identifier has no default constructor; both branches below
            // assign the real target.
            Identifier target = Identifier::topItems();
            if constexpr (std::is_same_v<C, SidebarEvent::ItemAdded>) {
                target = c.groupIdentifier;
            } else {
                target = c.toGroupIdentifier;
                const auto from = wireGroupOf(c.fromGroupIdentifier);
                // Written for every move, because fromProto recognises a move by the presence of
                // the origin fields.
                added->set_from_group(from.group);
                if (from.sectionUuid) added->set_from_section_uuid(*from.sectionUuid);
            }
            const auto to = wireGroupOf(target);
            added->set_group(to.group);
            if (to.sectionUuid) added->set_section_uuid(*to.sectionUuid);
            setItem(*added->mutable_item(), c.item);
            if (c.afterItem) setItem(*added->mutable_after_item(), *c.afterItem);
            return true;
        } else if constexpr (std::is_same_v<C, SidebarEvent::ItemRemoved>) {
            auto* removed = message.mutable_item_removed();
            const auto group = wireGroupOf(c.groupIdentifier);
            removed->set_group(group.group);
            if (group.sectionUuid) removed->set_section_uuid(*group.sectionUuid);
            setItem(*removed->mutable_item(), c.item);
            return true;
        } else {
            // Makes the build fail when SidebarEvent gains a case that no branch above handles.
            static_assert(std::is_same_v<C, SidebarEvent::ListSectionCreated>, "every sidebar case is mapped");
            // On the wire the new section carries the list's own uuid, so a page, which has none,
            // cannot be expressed. The check comes before the payload is created.
            const auto id = c.item.documentId();
            if (!id) {
                throw kit::ArgumentError(c.item.toString(), QStringLiteral("item"),
                                         QStringLiteral("Tried to convert a ListSectionCreated event with the item %1").arg(c.item.toString()));
            }
            auto* created = message.mutable_list_section_created();
            created->set_section_uuid(id->toStdString());
            if (c.afterGroupId) created->set_after_section_uuid(c.afterGroupId->toStdString());
            if (c.fromGroupIdentifier) {
                const auto from = wireGroupOf(*c.fromGroupIdentifier);
                created->set_from_group(from.group);
                if (from.sectionUuid) created->set_from_section_uuid(*from.sectionUuid);
            }
            return true;
        }
    });
    if (!sent) return std::nullopt;
    // Common fields are filled once, after the payload. Sequence id and ULID are not written here;
    // fromProto reads both from incoming messages.
    message.set_uuid(event.id().toStdString());
    if (event.actorId()) message.set_actor_uuid(event.actorId()->toStdString());
    return message;
}

SidebarEvent SidebarEventMapper::fromProto(const sidebars::Event& message) const {
    // Wraps a decoded payload with the fields shared by all messages, so each branch supplies only
    // its case and time.
    const auto incoming = [&](SidebarEvent::Case event, const zyn::UtcDateTime& time) {
        return SidebarEvent(std::move(event), text(message.uuid()), std::int64_t(message.sequence_id()), time, std::nullopt,
                            text(message.actor_uuid()));
    };
    // Deferred so that a message with no known payload reaches the final sequence note without its
    // ULID being parsed. Each payload branch calls it first, so a bad ULID fails before any
    // content is decoded.
    const auto time = [&] { return UlidTimestampExtractor::toDateTime(text(message.ulid())); };
    if (message.has_section_created()) {
        const auto when = time();
        const auto& c = message.section_created();
        return incoming(SidebarEvent::GroupAdded{text(c.section_uuid()), text(c.title())}, when);
    }
    if (message.has_section_removed()) {
        const auto when = time();
        return incoming(SidebarEvent::GroupRemoved{text(message.section_removed().section_uuid())}, when);
    }
    if (message.has_section_rearranged()) {
        const auto when = time();
        const auto& c = message.section_rearranged();
        std::optional<QString> after;
        if (c.has_after_section_uuid()) after = text(c.after_section_uuid());
        return incoming(SidebarEvent::GroupMoved{text(c.section_uuid()), after}, when);
    }
    if (message.has_section_title_changed()) {
        const auto when = time();
        const auto& c = message.section_title_changed();
        return incoming(SidebarEvent::GroupTitleChanged{text(c.section_uuid()), text(c.title())}, when);
    }
    if (message.has_item_added()) {
        const auto when = time();
        const auto& c = message.item_added();
        // Resolved before the item is checked, so an unknown group fails even when the item itself
        // would only have led to a sequence note.
        const Identifier target = identifierOf(c.group(), sectionOf(c));
        const auto item = itemOf(c.item());
        std::optional<SidebarItem> after;
        // An anchor that cannot be represented is dropped like an absent one; the event itself is
        // still delivered.
        if (c.has_after_item()) after = itemOf(c.after_item());
        if (!item) return sequenceNote(message);
        // Either origin field marks a move. With from_group "sections" and from_section_uuid "S1",
        // the origin becomes custom("S1"); with neither field set the result is a plain ItemAdded.
        if (c.has_from_group() || c.has_from_section_uuid()) {
            const std::optional<std::string> fromSection =
                c.has_from_section_uuid() ? std::optional<std::string>(c.from_section_uuid()) : std::nullopt;
            const Identifier from = identifierOf(c.from_group(), fromSection);
            return incoming(SidebarEvent::ItemMoved{from, target, *item, after}, when);
        }
        return incoming(SidebarEvent::ItemAdded{target, *item, after}, when);
    }
    if (message.has_item_removed()) {
        const auto when = time();
        const auto& c = message.item_removed();
        const Identifier group = identifierOf(c.group(), sectionOf(c));
        const auto item = itemOf(c.item());
        if (!item) return sequenceNote(message);
        return incoming(SidebarEvent::ItemRemoved{group, *item}, when);
    }
    if (message.has_list_section_created()) {
        const auto when = time();
        const auto& c = message.list_section_created();
        std::optional<QString> after;
        if (c.has_after_section_uuid()) after = text(c.after_section_uuid());
        std::optional<Identifier> from;
        if (c.has_from_group()) {
            const std::optional<std::string> fromSection =
                c.has_from_section_uuid() ? std::optional<std::string>(c.from_section_uuid()) : std::nullopt;
            from = identifierOf(c.from_group(), fromSection);
        }
        // The section uuid is the list's document id, matching what toProto writes for this case.
        return incoming(SidebarEvent::ListSectionCreated{SidebarItem::document(text(c.section_uuid())), after, from}, when);
    }
    return sequenceNote(message);
}

SidebarEvent SidebarEventMapper::fromProtoSnapshot(const sidebars::Snapshot& snapshot) const {
    const auto itemsOf = [](const auto& wires) {
        std::vector<SidebarItem> items;
        for (const auto& wire : wires) {
            // Unrepresentable items are left out and the rest keep their wire order. A list item
            // without uuid still throws and fails the whole snapshot.
            if (auto item = itemOf(wire)) items.push_back(std::move(*item));
        }
        return items;
    };
    SidebarGroups groups;
    // The expanded values of the groups are fixed here, not read from the snapshot: none for top
    // items, false for more, true for last viewed and custom sections.
    groups.push_back(SidebarGroup{Identifier::topItems(), itemsOf(snapshot.top_items()), std::nullopt, std::nullopt});
    groups.push_back(SidebarGroup{Identifier::more(), itemsOf(snapshot.more()), false, std::nullopt});
    groups.push_back(SidebarGroup{Identifier::lastViewed(), itemsOf(snapshot.last_viewed()), true, std::nullopt});
    for (const auto& section : snapshot.sections()) {
        if (section.type() == "list") {
            // A standalone list is a group with exactly one document, whose id is the section
            // uuid. SidebarGroup::groupId() relies on that first item to give the group an id.
            groups.push_back(SidebarGroup{Identifier::standaloneList(), {SidebarItem::document(text(section.uuid()))}, std::nullopt, std::nullopt});
        } else {
            groups.push_back(SidebarGroup{Identifier::custom(text(section.uuid())), itemsOf(section.items()), true, text(section.title())});
        }
    }
    return SidebarEvent(SidebarEvent::Snapshot{std::move(groups)}, QString(), std::int64_t(snapshot.sequence_id()));
}

}  // namespace quillane
