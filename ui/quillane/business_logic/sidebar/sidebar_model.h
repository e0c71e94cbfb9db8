#pragma once

#include "kit/json/json.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

// The fixed pages that can stand in the sidebar; their JSON names are the value names.
enum class SidebarPageType { inbox, today, messages, allTasks, allLists, sent, completed, updates };

QString sidebarPageTypeName(SidebarPageType type);
// Fails with kit::CheckedFromJsonException naming the value and the supported names.
SidebarPageType sidebarPageTypeFromName(const QString& name);

// One entry of a group: a list (by its document id) or a page.
class SidebarItem {
public:
    struct Document {
        QString id;
        friend bool operator==(const Document&, const Document&) = default;
    };
    struct Page {
        SidebarPageType type = SidebarPageType::inbox;
        friend bool operator==(const Page&, const Page&) = default;
    };
    using Case = std::variant<Document, Page>;

    static SidebarItem document(QString id) { return SidebarItem(Document{std::move(id)}); }
    static SidebarItem page(SidebarPageType type) { return SidebarItem(Page{type}); }
    explicit SidebarItem(Case value) : value_(std::move(value)) {}

    const Case& value() const { return value_; }
    // The list's id for a document item, none for a page.
    std::optional<QString> documentId() const;
    const Page* asPage() const { return std::get_if<Page>(&value_); }

    kit::Json toJson() const;
    // "runtimeType" "document" or "page"; anything else fails with class "SidebarItem" and
    // "Invalid union type \"<x>\"!".
    static SidebarItem fromJson(const kit::Json& json);
    // "SidebarItem.document(id: L1)", "SidebarItem.page(type: SidebarPageType.inbox)".
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SidebarItem&, const SidebarItem&) = default;

private:
    Case value_;
};

// What kind of group a group is. All standalone-list identifiers are equal.
class SidebarGroupIdentifier {
public:
    struct TopItems {
        friend bool operator==(const TopItems&, const TopItems&) = default;
    };
    struct More {
        friend bool operator==(const More&, const More&) = default;
    };
    struct LastViewed {
        friend bool operator==(const LastViewed&, const LastViewed&) = default;
    };
    struct StandaloneList {
        friend bool operator==(const StandaloneList&, const StandaloneList&) = default;
    };
    struct Custom {
        QString id;
        friend bool operator==(const Custom&, const Custom&) = default;
    };
    using Case = std::variant<TopItems, More, LastViewed, StandaloneList, Custom>;

    static SidebarGroupIdentifier topItems() { return SidebarGroupIdentifier(TopItems{}); }
    static SidebarGroupIdentifier more() { return SidebarGroupIdentifier(More{}); }
    static SidebarGroupIdentifier lastViewed() { return SidebarGroupIdentifier(LastViewed{}); }
    static SidebarGroupIdentifier standaloneList() { return SidebarGroupIdentifier(StandaloneList{}); }
    static SidebarGroupIdentifier custom(QString id) { return SidebarGroupIdentifier(Custom{std::move(id)}); }
    explicit SidebarGroupIdentifier(Case value) : value_(std::move(value)) {}

    const Case& value() const { return value_; }
    template <class C>
    bool is() const {
        return std::holds_alternative<C>(value_);
    }
    // The custom section's id, none for the other kinds.
    std::optional<QString> customId() const;

    kit::Json toJson() const;
    static SidebarGroupIdentifier fromJson(const kit::Json& json);
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SidebarGroupIdentifier&, const SidebarGroupIdentifier&) = default;

private:
    Case value_;
};

// One group of the sidebar.
struct SidebarGroup {
    SidebarGroupIdentifier identifier = SidebarGroupIdentifier::topItems();
    std::vector<SidebarItem> items;
    std::optional<bool> expanded;
    std::optional<QString> title;

    // A custom section's id, or a standalone list's first document id; none otherwise.
    std::optional<QString> groupId() const;

    // All four keys, nulls included; "items" absent reads as empty.
    kit::Json toJson() const;
    static SidebarGroup fromJson(const kit::Json& json);
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SidebarGroup&, const SidebarGroup&) = default;
};

using SidebarGroups = std::vector<SidebarGroup>;

kit::Json sidebarGroupsJson(const SidebarGroups& groups);
SidebarGroups sidebarGroupsFromJson(const kit::Json& json);
kit::Json sidebarItemsJson(const std::vector<SidebarItem>& items);
std::vector<SidebarItem> sidebarItemsFromJson(const kit::Json& json, std::string_view key, std::string_view className);
QString sidebarItemsText(const std::vector<SidebarItem>& items);

// Lookups over a list of groups; each failure is a kit::StateError with the named message.
namespace SidebarGroupsExtension {
// "Top Items group not found".
const SidebarGroup& getTopGroup(const SidebarGroups& groups);
// "More group not found".
const SidebarGroup& getMoreGroup(const SidebarGroups& groups);
// The first custom section with that id or standalone list whose first item is that document;
// "Custom group with <id> not found".
const SidebarGroup& getCustomGroupById(const SidebarGroups& groups, const QString& id);
// The position of that group, or none.
std::optional<std::size_t> customGroupIndex(const SidebarGroups& groups, const QString& id);
SidebarGroups whereNotInLastViewedGroup(const SidebarGroups& groups);
}  // namespace SidebarGroupsExtension

// Where a dragged list is dropped, as the sidebar's drag and drop reports it.
struct SidebarItemDocumentAnchor {
    SidebarItem::Document anchorDocument;
    bool isParentList = false;
    // "SidebarItemDocumentAnchor{anchorDocument: SidebarItem.document(id: L1), isParentList: false}".
    QString toString() const;
    friend bool operator==(const SidebarItemDocumentAnchor&, const SidebarItemDocumentAnchor&) = default;
};

}  // namespace quillane
