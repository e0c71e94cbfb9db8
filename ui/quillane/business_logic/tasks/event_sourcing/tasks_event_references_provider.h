#pragma once

#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

#include <memory>

namespace quillane {

// The stored tasks that carry a sequence id, each with it, in the store's order: what the task
// sync engine tells the server it has when it asks for missing events.
class TasksEventReferencesProvider final : public EventReferencesProvider {
public:
    explicit TasksEventReferencesProvider(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
