#pragma once

#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/batched_task_event_handler.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_service.h"

// The server engine's task sync engine and its send job, compiled once in tasks_sync_engine.cpp.
QUILLANE_EXTERN_SYNC_DOMAIN(quillane::TaskEvent);

namespace quillane {

// The task domain's own parts of its sync engine, named "TaskEvent": the default updater over
// the account, the handler, the references of the stored tasks, the deleter, the tasks service,
// the batched first sync, which falls back to the regular handler when it fails, and the waiting
// changes applied again over incoming events (all but creations and access counts). The caller
// adds the shared ones (debug log, database, error reporting, checker, job queue, socket).
SyncEngineParts<TaskEvent> tasksSyncEngineParts(std::shared_ptr<AccountRepository> account, std::shared_ptr<TasksEventHandler> handler,
                                                std::shared_ptr<TasksRepository> tasks, std::shared_ptr<TaskDeleter> deleter,
                                                std::shared_ptr<TasksService> service,
                                                std::shared_ptr<BatchedTaskEventHandlerFactory> batched);

}  // namespace quillane
