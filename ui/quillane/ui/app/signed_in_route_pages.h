#pragma once

// The pages of the signed-in routes that the engine's domains fill: a team, a list, the settings
// and an integration's page, All lists; and where the spaces menu's entries lead. The home page's
// route table asks for them through the shell's services.

#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_items.h"

#include <QWidget>

#include <memory>

namespace kit {
class AppLifecycle;
class Debouncer;
class EngineInstance;
}  // namespace kit
namespace kit::router {
class Router;
struct Page;
}  // namespace kit::router

namespace quillane {

class DIContainer;
class InAppTutorialViewModel;
class PendingTitleSends;

// The spaces menu's entries: the window's router, the URL handler, the help centre.
SidebarMenuActions sidebarMenuActions(DIContainer& container, kit::router::Router* router);
// A "teams/:teamId" route's page, or the draft page with "?draft".
QWidget* makeTeamRoutePage(DIContainer& container, kit::EngineInstance* engine, kit::router::Router* router, const kit::router::Page& page,
                           QWidget* parent);
// A "lists/:listId" route's list page.
QWidget* makeDocumentRoutePage(DIContainer& container, kit::EngineInstance* engine, kit::router::Router* router, kit::AppLifecycle* lifecycle,
                               const std::shared_ptr<PendingTitleSends>& titleSends, const kit::router::Page& page, QWidget* parent);
// One integration's page ("settings/integrations/<id>") in its card.
QWidget* makeIntegrationRoutePage(DIContainer& c, kit::router::Router* router, const kit::router::Page& page, QWidget* parent);
// The settings page in its card, its tabs by the route.
QWidget* makeSettingsRoutePage(DIContainer& c, kit::EngineInstance* engine, kit::router::Router* router,
                               const std::shared_ptr<kit::Debouncer>& namesDebouncer, std::weak_ptr<InAppTutorialViewModel> tutorial,
                               const kit::router::Page& page, QWidget* parent);
// The All lists page of the "all-lists" route.
QWidget* makeAllListsRoutePage(DIContainer& container, kit::EngineInstance* engine, kit::router::Router* router, const kit::router::Page& page,
                               QWidget* parent);

}  // namespace quillane
