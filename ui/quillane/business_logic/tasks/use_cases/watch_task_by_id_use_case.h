#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/database/task.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>

namespace quillane {

class TasksRepository;

// The task row of one id, as the repository holds it.
class GetTaskByIdUseCase {
public:
    explicit GetTaskByIdUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    QCoro::Task<std::optional<Task>> call(QString taskId) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

// The live row of one task: the stored row first when there is one, the row after every change,
// none once the task is deleted. For a task without a row nothing comes until it is stored.
class WatchTaskByIdUseCase {
public:
    explicit WatchTaskByIdUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    kit::Stream<std::optional<Task>> call(QString taskId) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
