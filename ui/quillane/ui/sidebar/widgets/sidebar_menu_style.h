#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_native_extensions/menu.h"

#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QPointF;
class QWidget;

namespace kit {
class EngineInstance;
class Timer;
}

namespace zyn {
class TouchMenuDetector;
}

namespace quillane {

// While one lasts, the sidebar page around `inside` builds no new rows (a row's menu is open, a
// drag runs from a row or over one): the row stays for the menu's action or the drop, and the
// page builds what changed once the last hold ends. Outside a sidebar page it does nothing.
class SidebarRowsHold {
public:
    explicit SidebarRowsHold(QWidget* inside);
    ~SidebarRowsHold();
    SidebarRowsHold(const SidebarRowsHold&) = delete;
    SidebarRowsHold& operator=(const SidebarRowsHold&) = delete;

private:
    QPointer<QWidget> page_;
};

// Holds the rows while a pointer button pressed on one of them stays down: rows built again
// under the press would take the pressed widget with them, and the window then drops every move
// of the drag the press starts (a list synced in from elsewhere at that moment lost the drag).
// Ends at the release, or once no button is down any more (a release the row never heard).
class SidebarPressHold {
public:
    SidebarPressHold() = default;
    ~SidebarPressHold();
    SidebarPressHold(const SidebarPressHold&) = delete;
    SidebarPressHold& operator=(const SidebarPressHold&) = delete;

    void start(QWidget* inside);
    void end();
    bool active() const { return hold_ != nullptr; }

private:
    std::unique_ptr<SidebarRowsHold> hold_;
    std::shared_ptr<kit::Timer> check_;
};

struct SidebarMenuEntry {
    QString text;
    bool destructive = false;
    // Drawn at 16 in the secondary text colour (the accent red for a destructive entry).
    std::optional<zyn::QuillaneIconData> icon;
};

// Opens a sidebar context menu of `entries` at `globalPosition` for `context`: the app's drawn
// menu in its theme, the rows held while it is open. `chosen` runs with the index of the entry
// picked (on the pass after the menu took it, focus back where it was); nothing when dismissed.
// The menu belongs to the window, not to `context`, which may go while the menu is open: `chosen`
// must not rely on it.
void openSidebarContextMenu(QWidget* context, QPoint globalPosition, const std::vector<SidebarMenuEntry>& entries,
                            std::function<void(std::size_t)> chosen);
// The menu of `entries` (its icons, destructive entries red), `chosen` running with the index of
// the entry picked: the one a right click opens and a finger held on the row.
std::shared_ptr<const zyn::Menu> sidebarContextMenu(const std::vector<SidebarMenuEntry>& entries, std::function<void(std::size_t)> chosen);

// A finger held on `area` (where `allow` lets it, everywhere without it) opens the menu `menu`
// gives then as a touch menu beside the lifted area, in the app's theme and icons; the rows stay
// while the finger's interaction lasts. No menu: the area only lifts (to be dragged, when the
// caller gives the detector a drag starter). The menu's preview is the area in a box of the
// theme's secondary background with 8 rounded corners and `previewPadding` around it, the whole
// 50 narrower than the area stands. The detector belongs to `area`.
zyn::TouchMenuDetector* followSidebarTouchMenu(kit::EngineInstance& engine, QWidget* area, std::function<std::shared_ptr<const zyn::Menu>()> menu,
                                               QMargins previewPadding, std::function<bool(QPointF globalPosition)> allow = {});

}  // namespace quillane
