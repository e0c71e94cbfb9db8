#pragma once

// The updates page's services from an engine's container: the feed's watch and commands, the
// users, teams and starred lists, the task and list watches, and the router beneath "/updates".
// The shared-content page's: the shared text, the engine's pending task, the task and inbox use
// cases.

#include "ui/quillane/ui/shared_content/shared_content_page.h"
#include "ui/quillane/ui/updates/updates_page.h"

namespace kit {
class EngineInstance;
}
namespace kit::router {
class Router;
}

namespace quillane {

class DIContainer;
class EngineContext;

UpdatesPage::Services updatesPageServices(DIContainer& container, kit::router::Router* router, const QString& pagePath,
                                          kit::EngineInstance* engine);

// Shared text handed over by the shared-content link: kept for the page when it may be
// imported, else refused with a warning (the text itself is not logged).
void takeSharedText(DIContainer& container, const QString& text);
SharedContentPage::Services sharedContentPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);

}  // namespace quillane
