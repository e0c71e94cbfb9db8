#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_sync_engine.h"

#include "ui/quillane/business_logic/tasks/event_sourcing/task_event_default_updater.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_references_provider.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::TaskEvent);

namespace quillane {

namespace {

// A waiting change is applied again over what the server sends unless applying it twice would
// count it twice (the access grants and revocations count their grants) or it is the task's
// creation, which is the first event the server keeps of the task and so already among what it
// sends.
bool reappliedWhileWaiting(const TaskEvent& event) {
    using Case = TaskEvent::Case;
    switch (event.kind()) {
    case Case::sequenceIdChanged:
    case Case::created:
    case Case::individualAccessGranted:
    case Case::individualAccessRevoked:
    case Case::teamAccessGranted:
    case Case::teamAccessRevoked:
        return false;
    default:
        return true;
    }
}

}  // namespace

SyncEngineParts<TaskEvent> tasksSyncEngineParts(std::shared_ptr<AccountRepository> account, std::shared_ptr<TasksEventHandler> handler,
                                                std::shared_ptr<TasksRepository> tasks, std::shared_ptr<TaskDeleter> deleter,
                                                std::shared_ptr<TasksService> service,
                                                std::shared_ptr<BatchedTaskEventHandlerFactory> batched) {
    SyncEngineParts<TaskEvent> parts;
    parts.defaultUpdater = TaskEventDefaultUpdater([account] { return account->accountId(); });
    parts.eventHandler = [handler](const TaskEvent& event) { return handler->call(event); };
    parts.referencesProvider = std::make_shared<TasksEventReferencesProvider>(std::move(tasks));
    parts.name = TaskEvent::baseName();
    parts.deleter = std::move(deleter);
    parts.service = std::move(service);
    parts.batchedHandlerFactory = BatchedTaskEventHandlerFactory::asFactory(std::move(batched));
    parts.regularHandlerFallback = true;
    parts.reappliedWhileWaiting = reappliedWhileWaiting;
    return parts;
}

}  // namespace quillane
