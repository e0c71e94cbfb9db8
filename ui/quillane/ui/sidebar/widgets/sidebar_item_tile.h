#pragma once

// One row of the sidebar: a fixed page or a list, wherever it stands (the top group, Recent, a
// section, a standalone favourite and the sublists below them). It opens its item on a click,
// renames a list in place, offers a list's menu and shows a list's chevron while hovered.

#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/ui/sidebar/sidebar_display_models.h"
#include "ui/quillane/ui/sidebar/sidebar_drop_rules.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QPixmap>
#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"
#include "ui/zyn_native_extensions/widget_snapshot.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMimeData;

namespace kit {
class EngineInstance;
class Timer;
template <class T>
class AnimatedValue;
}

namespace quillane {

class EditableLabel;
class SidebarRowsHold;
class SidebarTile;

// The route path a row opens ("lists/<id>", "inbox", ...); empty for retired page types.
QString sidebarItemPath(const SidebarItem& item);
// The fixed pages' titles.
QString sidebarPageTitle(SidebarPageType type);
// The in-app drag data a drag carries, none for another program's (or version's) payload.
std::optional<LocalDragData> sidebarLocalDragData(const QMimeData* mime);
// Where a dragged list comes from, as the sidebar's moves take it.
SidebarDocumentSource sidebarDocumentSource(const DocumentLocation& location);
// The group a dragged section lands after, for `moveGroup`: a section's id, a standalone
// favourite's list id, none for the front.
std::optional<QString> sidebarGroupTarget(const SidebarDropAfter& after);
// Shows the insertion line at a row's top or bottom edge, or hides it.
void showSidebarInsertionLine(QWidget* row, std::optional<SidebarRowDropZone> edge);
// A row's picture for a drag, on the theme's surface.
QPixmap sidebarDragPicture(QWidget* row);
// Fades and collapses `row` out over 300 ms (ease-in-out, on the window's frames), or grows it
// back in from nothing, `height` tall at full; `changed` runs at each step. Fully in, the row
// draws without the effect, and with `releaseHeightWhenIn` it gets its free height back. The
// run goes when the answer does.
std::unique_ptr<kit::AnimatedValue<double>> startSidebarRowFade(QWidget* row, int height, bool out, std::function<void()> changed,
                                                                 bool releaseHeightWhenIn);
// Starts dragging a section from its header (the rows held while the drag runs).
void startSidebarSectionDrag(QWidget* header, const QString& groupId, QPoint hotSpot);

struct SidebarItemTileContext {
    SidebarViewModel* viewModel = nullptr;
    // The router's current path.
    std::function<QString()> currentPath;
    // Opens a row's path (a push, or a replace for the bottom bar's roots).
    std::function<void(const QString& path)> open;
    // Before a list disappears from the route's reach (deleted or left).
    std::function<void(const QString& documentId)> onRemoved;
    SidebarConfiguration configuration;
    // After a title edit ended: the rows held back while it ran are built.
    std::function<void()> onEditingDone;
    // The engine of the rows' touch menus and drags (a finger held on a row); none: no touch.
    kit::EngineInstance* engine = nullptr;
};

class SidebarItemTile final : public QWidget {
public:
    SidebarItemTile(SidebarItemTileContext context, SidebarItemModel item, SidebarGroupIdentifier group, int level, int leftPadding,
                    QWidget* parent = nullptr);
    ~SidebarItemTile() override;

    const SidebarItemModel& item() const { return item_; }
    const SidebarGroupIdentifier& group() const { return group_; }
    // A list's new title and emoji, drawn in place (the rest of the row stays as built).
    void updateTitle(const QString& title, const QString& emoji);
    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    SidebarTile* tile() const { return tile_; }
    EditableLabel* titleLabel() const { return title_; }
    QWidget* chevron() const { return chevron_; }
    QWidget* trailingDot() const { return dot_; }
    // The entries of the list's menu (none for a page), for the menu and for tests.
    QStringList contextMenuEntries() const;
    void triggerContextMenuEntry(const QString& entry);
    // The click: records where the list was opened from, tells the sidebar the active group,
    // opens the row's path.
    void open();

    // What the row drags: the list with where it stands, or the page.
    LocalDragData dragData() const;
    // The anchor a drop right after this row lands after.
    SidebarItemDocumentAnchor anchor() const;
    // Whether the row takes the dragged data at `zone` (lists only in a list row's middle;
    // tasks anywhere), and what a drop there does.
    bool canDrop(const LocalDragData& data, SidebarRowDropZone zone) const;
    // The zone a drag at `y` stands in: the 4-pixel edges, or for a dragged section the halves.
    SidebarRowDropZone groupDropZone(const std::optional<LocalDragData>& data, double y) const;
    void drop(const LocalDragData& data, SidebarRowDropZone zone);
    // What a drop at the row's top edge lands after: the drop value of the row shown above it
    // in the same drop region (none when the row stands first). The group that lays the rows
    // out sets it, from the order it builds them in.
    void setDropAfterAbove(SidebarDropAfter after) { afterAbove_ = std::move(after); }
    const SidebarDropAfter& dropAfterAbove() const { return afterAbove_; }
    // What a drop right after this row lands after: the list's anchor, or the page itself.
    SidebarDropAfter dropAfter() const;
    // Where a dragged section lands when dropped on this row of a section or standalone
    // favourite: after `before` (the group above) on the top half of the group's first row, else
    // after the row's own group (`after`).
    struct GroupPlace {
        QString groupId;
        SidebarDropAfter before, after;
        bool firstOfGroup = false;
    };
    void setGroupPlace(GroupPlace place) { groupPlace_ = std::move(place); }
    const std::optional<GroupPlace>& groupPlace() const { return groupPlace_; }
    // Fades and collapses the row out (or grows and fades it in) over 300 ms, ease-in-out:
    // its list's space was switched off (or on). `changed` after each step (the row's height).
    void fadeCollapse(bool out, std::function<void()> changed);
    // How much of the row shows: 1 at rest, 0 once faded out.
    double shownFraction() const;
    // A drag is held over the row's middle (drawn as the drop highlight).
    bool isDropTarget() const { return dropTarget_; }
    // Where a drag near an edge would land, drawn as the insertion line: the top or bottom edge,
    // none while no drag stands there.
    std::optional<SidebarRowDropZone> insertionEdge() const { return insertionEdge_; }
    // Where a drag held over the row stands, and whether the row takes it there: what a drop now
    // would do. None while no drag is over the row.
    struct DragOver {
        SidebarRowDropZone zone;
        bool takes;
    };
    const std::optional<DragOver>& dragOver() const { return dragOver_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirmDeletion();
    void startDrag();
    // The list's menu entries with their icons.
    std::vector<SidebarMenuEntry> menuEntries(const QStringList& entries) const;
    // A finger held on the row: its menu (none for a page), and once pulled away its drag.
    void followTouch();
    bool startTouchDrag(QPointF globalPosition, int pointer, const std::optional<zyn::TargetedWidgetSnapshot>& picture,
                        std::function<void()> started);
    QPixmap dragPicture() const;
    // The picture a finger carries: the row's content without its padding or look.
    std::optional<zyn::TargetedWidgetSnapshot> touchDragPicture();
    void setDropTarget(bool target);
    void setInsertionEdge(std::optional<SidebarRowDropZone> edge);
    void reorder(const QString& documentId, const SidebarDocumentSource& source, SidebarRowDropZone zone);

    SidebarItemTileContext context_;
    SidebarItemModel item_;
    SidebarGroupIdentifier group_;
    std::optional<GroupPlace> groupPlace_;
    int level_;
    bool selected_ = false;
    bool highlighted_ = false;
    SidebarTile* tile_ = nullptr;
    EditableLabel* title_ = nullptr;
    QLabel* emoji_ = nullptr;
    QWidget* chevron_ = nullptr;
    QWidget* dot_ = nullptr;
    std::shared_ptr<SimpleNotifier> editRequest_ = std::make_shared<SimpleNotifier>();
    QPoint pressPosition_;
    bool pressed_ = false;
    bool dropTarget_ = false;
    std::optional<SidebarRowDropZone> insertionEdge_;
    std::optional<DragOver> dragOver_;
    std::shared_ptr<kit::Timer> expandTimer_;
    std::unique_ptr<kit::AnimatedValue<double>> fade_;
    SidebarDropAfter afterAbove_;
    // Held while a drag is over the row: built again under the pointer, it would lose the drop.
    std::unique_ptr<SidebarRowsHold> dropHold_;
    SidebarPressHold pressHold_;
};

}  // namespace quillane
