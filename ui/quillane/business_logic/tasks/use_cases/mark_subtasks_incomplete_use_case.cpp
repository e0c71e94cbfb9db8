/*
 * Collects the task's descendants through the dependency search, then reopens the completed ones
 * one at a time through the completion use case.
 */
#include "ui/quillane/business_logic/tasks/use_cases/mark_subtasks_incomplete_use_case.h"

#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"

namespace quillane {

MarkSubtasksIncompleteUseCase::MarkSubtasksIncompleteUseCase(std::shared_ptr<ChangeTaskCompletedUseCase> changeCompleted,
                                                             std::shared_ptr<TasksRepository> tasks,
                                                             std::shared_ptr<GetTasksDependenciesUseCase> dependencies)
    : changeCompleted_(std::move(changeCompleted)), tasks_(std::move(tasks)), dependencies_(std::move(dependencies)) {}

QCoro::Task<> MarkSubtasksIncompleteUseCase::call(QString taskId) const {
    const QStringList top{taskId};
    // No deletion time selects the live links. The task itself is not in the result unless its
    // links loop back to it.
    const auto descendants = co_await dependencies_->call(top, std::nullopt);
    for (const auto& id : descendants) {
        // Each row is read just before its own change, after the earlier ones were awaited. A
        // missing row or an open task is skipped.
        const auto row = co_await tasks_->getTaskById(id);
        if (row && row->completedAt) co_await changeCompleted_->call(id, false);
    }
}

}  // namespace quillane
