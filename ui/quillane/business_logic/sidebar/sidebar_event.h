#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/event_common_fields.h"
#include "ui/quillane/business_logic/sidebar/sidebar_model.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace quillane {

// One change of the user's sidebar (`id` is the account id), the server's whole sidebar
// (snapshot) or the note of its new sequence number. Stored in send jobs and crossing the IPC as
// its JSON ("SidebarEvent"): every key written, empty fields as null, "runtimeType" last; the
// snapshot writes "sequenceId" first.
class SidebarEvent : public EventCommonFields {
public:
    using Identifier = SidebarGroupIdentifier;
    struct Snapshot {
        SidebarGroups sidebarGroups;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    struct SequenceIdChanged {
        friend bool operator==(const SequenceIdChanged&, const SequenceIdChanged&) = default;
    };
    struct GroupAdded {
        QString groupId;
        QString title;
        friend bool operator==(const GroupAdded&, const GroupAdded&) = default;
    };
    struct GroupRemoved {
        QString groupId;
        friend bool operator==(const GroupRemoved&, const GroupRemoved&) = default;
    };
    struct GroupMoved {
        QString groupId;
        std::optional<QString> afterGroupId;
        friend bool operator==(const GroupMoved&, const GroupMoved&) = default;
    };
    struct GroupTitleChanged {
        QString groupId;
        QString title;
        friend bool operator==(const GroupTitleChanged&, const GroupTitleChanged&) = default;
    };
    struct GroupExpandedChanged {
        Identifier groupIdentifier = Identifier::topItems();
        bool expanded = false;
        friend bool operator==(const GroupExpandedChanged&, const GroupExpandedChanged&) = default;
    };
    struct VisibleChanged {
        bool visible = true;
        friend bool operator==(const VisibleChanged&, const VisibleChanged&) = default;
    };
    struct ItemAdded {
        Identifier groupIdentifier = Identifier::topItems();
        SidebarItem item = SidebarItem::page(SidebarPageType::inbox);
        std::optional<SidebarItem> afterItem;
        friend bool operator==(const ItemAdded&, const ItemAdded&) = default;
    };
    struct ItemRemoved {
        Identifier groupIdentifier = Identifier::topItems();
        SidebarItem item = SidebarItem::page(SidebarPageType::inbox);
        friend bool operator==(const ItemRemoved&, const ItemRemoved&) = default;
    };
    struct ItemMoved {
        Identifier fromGroupIdentifier = Identifier::topItems();
        Identifier toGroupIdentifier = Identifier::topItems();
        SidebarItem item = SidebarItem::page(SidebarPageType::inbox);
        std::optional<SidebarItem> afterItem;
        friend bool operator==(const ItemMoved&, const ItemMoved&) = default;
    };
    struct ListSectionCreated {
        SidebarItem item = SidebarItem::page(SidebarPageType::inbox);
        std::optional<QString> afterGroupId;
        std::optional<Identifier> fromGroupIdentifier;
        friend bool operator==(const ListSectionCreated&, const ListSectionCreated&) = default;
    };
    using Case = std::variant<Snapshot, SequenceIdChanged, GroupAdded, GroupRemoved, GroupMoved, GroupTitleChanged, GroupExpandedChanged,
                              VisibleChanged, ItemAdded, ItemRemoved, ItemMoved, ListSectionCreated>;

    // The fields a copy replaces: a field not given keeps its value; an optional given as
    // nullopt inside the outer optional is cleared.
    struct Changes {
        std::optional<QString> id;
        std::optional<std::optional<QString>> origin;
        std::optional<std::optional<std::int64_t>> sequenceId;
        std::optional<std::optional<QString>> actorId;
        std::optional<std::optional<zyn::UtcDateTime>> timestamp;
    };

    explicit SidebarEvent(Case event, QString id = {}, std::optional<std::int64_t> sequenceId = std::nullopt,
                          std::optional<zyn::UtcDateTime> timestamp = std::nullopt, std::optional<QString> origin = std::nullopt,
                          std::optional<QString> actorId = std::nullopt);

    const Case& event() const { return event_; }
    template <class C>
    const C* as() const {
        return std::get_if<C>(&event_);
    }
    template <class Visitor>
    decltype(auto) map(Visitor&& visitor) const {
        return std::visit(std::forward<Visitor>(visitor), event_);
    }
    QString caseName() const;

    static QString baseName() { return QStringLiteral("SidebarEvent"); }
    SidebarEvent copyWith(const Changes& changes) const;

    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException "Invalid union type \"<x>\"!" (class
    // "SidebarEvent") for a tag naming no case, and for a missing or mistyped field.
    static SidebarEvent fromJson(const kit::Json& json);
    // "SidebarEvent.<case>(id: ..., ...)", nested values in their own text forms.
    QString toString() const;
    std::size_t hashCode() const;

    friend bool operator==(const SidebarEvent&, const SidebarEvent&) = default;

private:
    Case event_;
};

}  // namespace quillane
