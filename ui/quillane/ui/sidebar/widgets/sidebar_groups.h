#pragma once

// The views of the sidebar's groups, built afresh from the view model's snapshots: the fixed
// pages, Recent, the "Favorites" header, the sections and the standalone favourites, each list
// followed by its sublists while expanded.

#include "ui/quillane/ui/sidebar/widgets/sidebar_item_tile.h"

#include <QList>
#include <QSet>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace quillane {

struct SidebarGroupsBuilder {
    SidebarViewModel* viewModel = nullptr;
    SidebarConfiguration configuration;
    SidebarItemTileContext tileContext;
    std::optional<QString> editingGroupId;
    QWidget* parent = nullptr;
    std::function<void()> createSection;
    std::function<void(const QString& groupId)> editingDone;
    std::function<void()> rebuild;
    // Lists whose space was just switched off: their rows are built still, to fade out.
    const QSet<QString>* fadingOut = nullptr;
    // Plans take every list, shown or not (to tell which are hidden).
    bool everyListStands = false;
    // The Recent rows to show (the page's snapshot); none: the group's own.
    const std::vector<SidebarItemModel>* recentItems = nullptr;
    // Widgets shown only while the pointer is over the sidebar (or marked "keepShown").
    QList<QPointer<QWidget>>* hoverOnly = nullptr;

    QWidget* topGroup() const;
    QWidget* lastViewedGroup() const;
    QWidget* listsHeader() const;

    // A section or standalone favourite of the column, before its rows are built: how tall they
    // will stand (every row is one tile high) and the lists they show. `build` makes its view.
    struct GroupPlan {
        CustomSidebarGroupRecord record;
        int height = 0;
        QStringList documentIds;
        // What stands before it among the groups (where a drop above a standalone list lands).
        SidebarDropAfter previous;
    };
    std::vector<GroupPlan> customGroupPlans() const;
    QWidget* build(const GroupPlan& plan) const;

    // Creates a list (in a section, or standalone), asking for the owner first when it must be
    // chosen, then opens it.
    void createList(QWidget* anchor, std::optional<QString> groupId) const;

private:
    // Adds the row and, while expanded, its sublists; `previous` is what a drop above the next
    // row lands after, carried along the rows in the order they stand.
    void addListRows(QWidget* host, const SidebarItemModel& item, const SidebarGroupIdentifier& group, int level, int basePadding,
                     SidebarDropAfter& previous) const;
    // `previous`: what stands before the section among the groups.
    QWidget* customGroup(const QString& groupId, SidebarDropAfter previous) const;
    // The rows `addListRows` adds for the item: their count, and the lists among them.
    int listRowCount(const SidebarItemModel& item, QStringList& documentIds) const;
    // A hidden list's row stands nowhere, unless it is fading out.
    bool stands(const SidebarItemModel& item) const;
    // `previous`: what stands before the standalone list among the groups.
    QWidget* standaloneList(const QString& documentId, SidebarDropAfter previous) const;
};

}  // namespace quillane
