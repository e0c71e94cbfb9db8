#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QMenu;
class QWidget;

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

struct SidebarMenuEntry {
    QString text;
    bool destructive = false;
    // Drawn at 16 in the secondary text colour (the accent red for a destructive entry).
    std::optional<zyn::QuillaneIconData> icon;
};

// Shows a sidebar context menu of `entries` at `globalPosition` for `context` (in its theme, the
// rows held while it is open) and answers the index of the entry chosen, none when dismissed.
// The menu belongs to the window, not to `context`, which may go while the menu is open; the
// caller checks that it still exists before acting.
std::optional<std::size_t> execSidebarContextMenu(QWidget* context, QPoint globalPosition, const std::vector<SidebarMenuEntry>& entries,
                                                  const QString& objectName);

}  // namespace quillane
