#pragma once

// The Inbox page's services from an engine's container: the inbox box's watch, the task and box
// use cases, the remembered placeholder task, the date recognizers and the hour cycle.

#include "ui/quillane/ui/inbox/inbox_page.h"

namespace kit::router {
class Router;
}

namespace quillane {

class DIContainer;
class EngineContext;

InboxPage::Services inboxPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);

}  // namespace quillane
