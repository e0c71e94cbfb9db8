/*
 * Declares the use case that undoes completion below a task, built from a descendant search, row
 * lookups and the single-task completion change.
 */
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>

namespace quillane {

// Forward declarations are enough because the class holds these only through shared pointers.
class ChangeTaskCompletedUseCase;
class GetTasksDependenciesUseCase;
class TasksRepository;

// Reopens every completed live descendant of a task, deepest first.
class MarkSubtasksIncompleteUseCase {
public:
    MarkSubtasksIncompleteUseCase(std::shared_ptr<ChangeTaskCompletedUseCase> changeCompleted, std::shared_ptr<TasksRepository> tasks,
                                  std::shared_ptr<GetTasksDependenciesUseCase> dependencies);
    QCoro::Task<> call(QString taskId) const;

private:
    std::shared_ptr<ChangeTaskCompletedUseCase> changeCompleted_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<GetTasksDependenciesUseCase> dependencies_;
};

}  // namespace quillane
