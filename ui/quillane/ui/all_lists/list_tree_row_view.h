#pragma once

// One row of a tree of lists as the All lists page and a team's lists tab show it: the list row
// (emoji, title, star, chevron, indent) opening its list on a tap, with "Delete list" or "Leave
// shared list" in its context menu, inside a copy-only drag source.

#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/ui/sidebar/tree_node_expansion.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace kit {
class EngineInstance;
}

namespace quillane {

class DocumentListTile;
class EmojiCatalogue;
class RecentEmoji;

struct ListTreeRowView {
    QString id;
    QString title;
    QString emoji;
    QWidget* subtitle = nullptr;  // under the title
    QWidget* trailing = nullptr;  // before the star
    bool starred = false;
    TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable;
    int level = 0;
    std::function<void(bool starred)> onStarChanged;
    // The chevron: true to fold an unfolded row, false to unfold a folded one.
    std::function<void(bool collapse)> onCollapse;
    // A tap pushes "/lists/<id>".
    std::function<void(const QString& path)> push;
    // A picked emoji; the picker opens only with a catalogue.
    std::function<void(const QString& emoji)> onEmojiPicked;
    std::shared_ptr<const EmojiCatalogue> emojiCatalogue;
    std::shared_ptr<RecentEmoji> recentEmoji;
    // The menu offers "Delete list" (`onDelete`, which should ask first) when `offersDelete`,
    // else "Leave shared list" (`onLeave`).
    bool offersDelete = false;
    std::function<void()> onDelete;
    std::function<void()> onLeave;
    // Where a drag of the row comes from.
    DocumentLocation dragSource = DocumentLocation::allLists();
    QString objectName;  // the tile's
    // None: a bare tile, without menu and drag.
    kit::EngineInstance* engine = nullptr;
};

// The row's view: the drag source around the tile (or the tile alone without an engine).
QWidget* makeListTreeRow(ListTreeRowView row);

// The tile named `objectName` below `host`, or null.
const DocumentListTile* listTreeTile(const QWidget* host, const QString& objectName);

// Shows a new favourite state on a row made by `makeListTreeRow`: its star stays and fades to it.
void setListTreeRowStarred(QWidget* view, bool starred);

// Lays the row views into `layout` anew: row i keeps the view it had when `keeps(i, view)` (it
// shows what it showed there, or `keeps` brought it up to date in place), the others get
// `make(i)`'s; the views left over go, hidden and unnamed at once and deleted later (their own
// handler may be running).
void relayRowViews(QVBoxLayout* layout, std::vector<QWidget*>& views, std::size_t count, const std::function<bool(std::size_t, QWidget*)>& keeps,
                   const std::function<QWidget*(std::size_t)>& make);

}  // namespace quillane
