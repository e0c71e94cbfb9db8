#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"

#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_native_extensions/long_press_handler.h"

#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>

namespace quillane {

namespace {

QCoro::Task<std::shared_ptr<const zyn::Menu>> touchMenuOf(std::shared_ptr<const zyn::Menu> menu) { co_return std::move(menu); }

}  // namespace

zyn::TouchMenuDetector* followSidebarTouchMenu(kit::EngineInstance& engine, QWidget* area, std::function<std::shared_ptr<const zyn::Menu>()> menu,
                                               std::function<bool(QPointF globalPosition)> allow) {
    QPointer<QWidget> at(area);
    auto* touch = new zyn::TouchMenuDetector(engine, area, [at, menu](std::shared_ptr<zyn::MenuRequest> request) {
        std::shared_ptr<const zyn::Menu> shown;
        if (!at) return touchMenuOf(std::move(shown));
        // The rows stay while the finger's interaction lasts (a row built again under it would
        // lose the lifted picture, its menu's target and its drag).
        auto hold = std::make_shared<std::unique_ptr<SidebarRowsHold>>(std::make_unique<SidebarRowsHold>(at));
        request->onTouchEnded.addListener([hold] { hold->reset(); });
        if (menu) shown = menu();
        return touchMenuOf(std::move(shown));
    }, std::move(allow));
    touch->setDark([at] { return at && appMenuLook(at).dark; });
    touch->setMenuImages(appMenuLook(area).paintImage);
    return touch;
}

std::shared_ptr<const zyn::Menu> sidebarContextMenu(const std::vector<SidebarMenuEntry>& entries, std::function<void(std::size_t)> chosen) {
    // Drawn menus are never registered with the platform: one set of ids serves them all.
    static zyn::MenuIds ids;
    std::vector<zyn::MenuElementPtr> items;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SidebarMenuEntry& entry = entries[i];
        std::optional<zyn::MenuImage> image;
        if (entry.icon) image = appMenuImage(*entry.icon);
        items.push_back(std::make_shared<zyn::MenuAction>(
            ids, [chosen, i] { if (chosen) chosen(i); }, entry.text, std::move(image), std::nullopt, zyn::MenuActionAttributes{false, entry.destructive}));
    }
    return std::make_shared<zyn::Menu>(ids, std::move(items));
}

void openSidebarContextMenu(QWidget* context, QPoint globalPosition, const std::vector<SidebarMenuEntry>& entries,
                            std::function<void(std::size_t)> chosen) {
    if (!context || entries.empty()) return;
    auto hold = std::make_shared<SidebarRowsHold>(context);
    // The rows stay until the menu has gone (its chosen entry has run by then).
    openAppContextMenu(context, sidebarContextMenu(entries, std::move(chosen)), globalPosition, [hold] {});
}

}  // namespace quillane
