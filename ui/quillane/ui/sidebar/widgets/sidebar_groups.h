#pragma once

// The views of the sidebar's groups, built afresh from the view model's snapshots: the fixed
// pages, Recent, the "Favorites" header, the sections and the standalone favourites, each list
// followed by its sublists while expanded.

#include "ui/quillane/ui/sidebar/widgets/sidebar_item_tile.h"

#include <QList>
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
    // Widgets shown only while the pointer is over the sidebar (or marked "keepShown").
    QList<QPointer<QWidget>>* hoverOnly = nullptr;

    QWidget* topGroup() const;
    QWidget* lastViewedGroup() const;
    QWidget* listsHeader() const;
    QList<QWidget*> customGroups() const;

    // Creates a list (in a section, or standalone), asking for the owner first when it must be
    // chosen, then opens it.
    void createList(QWidget* anchor, std::optional<QString> groupId) const;

private:
    // Adds the row and, while expanded, its sublists; `previous` is what a drop above the next
    // row lands after, carried along the rows in the order they stand.
    void addListRows(QWidget* host, const SidebarItemModel& item, const SidebarGroupIdentifier& group, int level, int basePadding,
                     SidebarDropAfter& previous) const;
    QWidget* customGroup(const QString& groupId) const;
    // `previous`: what stands before the standalone list among the groups.
    QWidget* standaloneList(const QString& documentId, SidebarDropAfter previous) const;
};

}  // namespace quillane
