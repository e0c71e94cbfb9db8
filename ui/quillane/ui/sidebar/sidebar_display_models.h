#pragma once

// The values the sidebar's view model hands to its views: one displayed group, one displayed
// item, the configuration the sidebar page provides below it, the notification by which a row
// reports the group it was opened from, and why a sublist move is refused.

#include "ui/quillane/business_logic/sidebar/sidebar_model.h"
#include "ui/quillane/ui/sidebar/tree_node_expansion.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace quillane {

struct SidebarItemModel {
    SidebarItem identifier = SidebarItem::page(SidebarPageType::inbox);
    std::optional<QString> title;
    std::optional<QString> emoji;
    bool currentUserIsAuthor = true;
    bool isHidden = false;
    TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable;

    // "SidebarItemModel{identifier: .., title: .., currentUserIsAuthor: .., emoji: .., isHidden: .., expansion: ..}"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SidebarItemModel&, const SidebarItemModel&) = default;
};

struct SidebarGroupModel {
    SidebarGroupIdentifier identifier = SidebarGroupIdentifier::topItems();
    QString title;
    std::vector<SidebarItemModel> items;
    bool isExpanded = true;
    bool isMutable = false;
    bool isHidden = false;

    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SidebarGroupModel&, const SidebarGroupModel&) = default;
};

// One custom section (its id) or standalone list (its list id) that the page builds a view for.
struct CustomSidebarGroupRecord {
    SidebarGroupIdentifier identifier = SidebarGroupIdentifier::standaloneList();
    QString id;
    friend bool operator==(const CustomSidebarGroupRecord&, const CustomSidebarGroupRecord&) = default;
};

struct SidebarConfiguration {
    bool isSidebarHovered = false;
    std::optional<SidebarGroupIdentifier> activeGroupIdentifier;
    std::optional<QString> highlightedItemId;
    friend bool operator==(const SidebarConfiguration&, const SidebarConfiguration&) = default;
};

struct ActiveSidebarGroupNotification {
    SidebarGroupIdentifier groupIdentifier = SidebarGroupIdentifier::topItems();
    // "ActiveSidebarGroupNotification{groupIdentifier: <identifier>}"
    QString toString() const;
    friend bool operator==(const ActiveSidebarGroupNotification&, const ActiveSidebarGroupNotification&) = default;
};

enum class IllegalSublistMoveReason { toItself, toDescendant, tooDeep };

// The error snack bar's text for a refused move.
QString illegalSublistMoveMessage(IllegalSublistMoveReason reason);

}  // namespace quillane
