#pragma once

// The task pages' services from an engine's container. The Inbox: the inbox box's watch, the task
// and box use cases, the remembered placeholder task, the date recognizers and the hour cycle.
// Search: the watches of all tasks, users and labels, and the same task use cases. A task's
// details: its watches and the engine's title saver.

#include "ui/quillane/ui/inbox/inbox_page.h"
#include "ui/quillane/ui/search/search_page.h"
#include "ui/quillane/ui/task_details/view/task_details_page.h"

namespace kit::router {
class Router;
}

namespace quillane {

class DIContainer;
class EngineContext;

InboxPage::Services inboxPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);
SearchPage::Services searchPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);
TaskDetailsPage::Services taskDetailsPageServices(DIContainer& container, const QString& taskId);

}  // namespace quillane
