#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/task.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>

namespace quillane {

// What changed in the tasks repository, as the task views patch their models with it.
struct TaskRepositoryEventAddLabels {
    QString taskId;
    QStringList labels;
};
struct TaskRepositoryEventClearLabels {
    QString taskId;
};
struct TaskRepositoryEventRemoveLabels {
    QString taskId;
    QStringList labels;
};
// The subtask counts of a parent task.
struct TaskRepositoryEventUpdateSubtaskCount {
    QString taskId;
    std::int64_t subtaskCount = 0;
    std::int64_t completedSubtaskCount = 0;
};
struct TaskRepositoryEventUpsertTask {
    Task task;
};
struct TaskRepositoryEventDeleteTask {
    QString taskId;
};
// `task` is the parent's row.
struct TaskRepositoryEventAddSubtask {
    Task task;
    QString subtaskId;
};
struct TaskRepositoryEventRemoveSubtask {
    QString taskId;
    QString subtaskId;
};

using TaskRepositoryEvent =
    std::variant<TaskRepositoryEventAddLabels, TaskRepositoryEventClearLabels, TaskRepositoryEventRemoveLabels,
                 TaskRepositoryEventUpdateSubtaskCount, TaskRepositoryEventUpsertTask, TaskRepositoryEventDeleteTask,
                 TaskRepositoryEventAddSubtask, TaskRepositoryEventRemoveSubtask>;

// {"type": "addLabels" | "clearLabels" | "removeLabels" | "subtaskCount" | "upsertTask" | "deleteTask"
//  | "addSubtask" | "removeSubtask", ...the kind's keys}; another "type" fails with
// FormatException "Unknown type: <type>".
kit::Json taskRepositoryEventToJson(const TaskRepositoryEvent& event);
TaskRepositoryEvent taskRepositoryEventFromJson(const kit::Json& json);
// The id of the task the event is about (the parent for subtask and count events).
QString taskIdOf(const TaskRepositoryEvent& event);

}  // namespace quillane
