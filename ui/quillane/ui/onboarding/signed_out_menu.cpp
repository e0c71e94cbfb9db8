#include "ui/quillane/ui/onboarding/signed_out_menu.h"

#include "ui/panecraft/menu.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

std::shared_ptr<panecraft::client::Menu> makeSignedOutMenu(kit::EngineInstance& engine, SignedOutMenuActions actions) {
    using panecraft::client::MenuItem;
    using panecraft::client::MenuItemRole;
    kit::EngineInstance* owner = &engine;
    return panecraft::client::Menu::create(engine, [owner, actions] {
        if (actions.pageShown && !actions.pageShown()) return std::vector<MenuItem>{};
        const auto& l = AppLocalizations::current();
        std::vector<MenuItem> app{
            MenuItem::withRole(MenuItemRole::about, l.appMenuAboutQuillane()),
            MenuItem::item(l.appMenuCheckForUpdates(), actions.checkForUpdates),
            MenuItem::separatorItem(),
            MenuItem::withRole(MenuItemRole::hide),
            MenuItem::withRole(MenuItemRole::hideOtherApplications),
            MenuItem::withRole(MenuItemRole::showAll),
            MenuItem::separatorItem(),
            MenuItem::withRole(MenuItemRole::quitApplication),
        };
        std::vector<MenuItem> file{MenuItem::item(l.appMenuCloseWindow(), actions.requestClose, panecraft::client::cmdOrCtrl + QStringLiteral("w"))};
        std::vector<MenuItem> window{MenuItem::withRole(MenuItemRole::minimizeWindow), MenuItem::withRole(MenuItemRole::zoomWindow)};
        return std::vector<MenuItem>{
            MenuItem::children(*owner, l.appMenuApp(), std::move(app)),
            MenuItem::children(*owner, l.appMenuFile(), std::move(file)),
            MenuItem::children(*owner, l.appMenuWindow(), std::move(window), panecraft::client::MenuRole::window),
        };
    });
}

}  // namespace quillane
