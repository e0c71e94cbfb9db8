#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillane {

class TasksRepository;

// Who can reach a task: an empty list until the task's row says its access information is
// complete, then the live access list.
class WatchTaskAccessUseCase {
public:
    explicit WatchTaskAccessUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    kit::Stream<std::vector<TaskAccess>> call(QString taskId) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
