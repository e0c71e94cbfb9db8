/*
 * Asks the task and document repositories in turn for whatever contains the task, then merges both
 * answers into one list of identifiers.
 */
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"

#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

#include <algorithm>

namespace quillane {

QCoro::Task<std::vector<DocumentIdentifier>> GetTaskParentsUseCase::call(QString taskId) const {
    // These copies live in the coroutine frame, so both repositories outlast the suspensions below
    // even if the use case is destroyed meanwhile.
    auto tasks = tasks_;
    auto documents = documents_;
    const QStringList parentTaskIds = co_await tasks->getTaskIdsThatContainSubtask(taskId);
    const QStringList listIds = co_await documents->getDocumentIdsThatContainTask(taskId);
    std::vector<DocumentIdentifier> parents;
    const auto add = [&parents](DocumentIdentifier parent) {
        // A repeat is dropped and the first position kept.
        if (std::find(parents.begin(), parents.end(), parent) == parents.end()) parents.push_back(std::move(parent));
    };
    for (const auto& id : parentTaskIds) add(DocumentIdentifier::task(id));
    for (const auto& id : listIds) add(DocumentIdentifier::document(id));
    co_return parents;
}

}  // namespace quillane
