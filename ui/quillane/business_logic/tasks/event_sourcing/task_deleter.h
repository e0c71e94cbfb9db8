#pragma once

#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/updates/update_deleter.h"

#include <memory>

namespace quillane {

// Removes a task for good: its row with its messages, links (attachment links stay), access
// entries and memberships, its notes document and its activity-feed entries; then the tasks'
// consistency checker (the task sync engine's own) forgets it, so its next event counts as its
// first. Stops at the first failing step; the steps before it stay done.
class TaskDeleter : public ResourceDeleter {
public:
    TaskDeleter(std::shared_ptr<EventConsistencyChecker> checker, std::shared_ptr<TasksRepository> tasks,
                std::shared_ptr<DeltaDocumentPersistence> documents, std::shared_ptr<UpdateDeleter> updates)
        : ResourceDeleter(std::move(checker)), tasks_(std::move(tasks)), documents_(std::move(documents)), updates_(std::move(updates)) {}

    QCoro::Task<> deletePermanently(QString uuid) override;

private:
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<DeltaDocumentPersistence> documents_;
    std::shared_ptr<UpdateDeleter> updates_;
};

}  // namespace quillane
