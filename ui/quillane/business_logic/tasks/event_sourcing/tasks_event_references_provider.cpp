/*
 * Loads the task references from the repository, then drops those without a sequence id in place,
 * keeping the others' order.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_references_provider.h"

namespace quillane {

QCoro::Task<std::vector<EventReference>> TasksEventReferencesProvider::getReferences() {
    auto references = co_await tasks_->getAllTasksReferences();
    std::erase_if(references, [](const EventReference& r) { return !r.sequenceId.has_value(); });
    co_return references;
}

}  // namespace quillane
