#pragma once

// The updates page's services from an engine's container: the feed's watch and commands, the
// users, teams and starred lists, the task and list watches, and the router beneath "/updates".

#include "ui/quillane/ui/updates/updates_page.h"

namespace kit::router {
class Router;
}

namespace quillane {

class DIContainer;

UpdatesPage::Services updatesPageServices(DIContainer& container, kit::router::Router* router, const QString& pagePath);

}  // namespace quillane
