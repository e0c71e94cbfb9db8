#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace quillane {

class TasksRepository;

// A task whose reminder is to fire: its id, title, the due it counts from and the instant.
struct ReminderNotifiableTask {
    QString id;
    QString title;
    TaskDue due;
    zyn::UtcDateTime notifyAt;

    // "ReminderNotifiableTask{id: <id>, title: <title>, due: <due>, notifyAt: <notifyAt>}"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const ReminderNotifiableTask&, const ReminderNotifiableTask&) = default;
};
using NotifiableTask = ReminderNotifiableTask;

// The open tasks with a reminder still to come, earliest first (ties in the repository's order),
// at most `limit`, passed on only when the list changed.
class WatchNotifiableTasksUseCase {
public:
    explicit WatchNotifiableTasksUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    kit::Stream<std::vector<NotifiableTask>> call(int limit) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
