#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"

#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace quillane {

void openSidebarContextMenu(QWidget* context, QPoint globalPosition, const std::vector<SidebarMenuEntry>& entries,
                            std::function<void(std::size_t)> chosen) {
    if (!context || entries.empty()) return;
    // Drawn menus are never registered with the platform: one set of ids serves them all.
    static zyn::MenuIds ids;
    auto hold = std::make_shared<SidebarRowsHold>(context);
    std::vector<zyn::MenuElementPtr> items;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SidebarMenuEntry& entry = entries[i];
        std::optional<zyn::MenuImage> image;
        if (entry.icon) image = appMenuImage(*entry.icon);
        items.push_back(std::make_shared<zyn::MenuAction>(
            ids, [chosen, i] { if (chosen) chosen(i); }, entry.text, std::move(image), std::nullopt, zyn::MenuActionAttributes{false, entry.destructive}));
    }
    // The rows stay until the menu has gone (its chosen entry has run by then).
    openAppContextMenu(context, std::make_shared<zyn::Menu>(ids, std::move(items)), globalPosition, [hold] {});
}

}  // namespace quillane
