#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class TaskItemNodeUpdateHandler;

// What the task commands take from the page: its handler of task-field changes, the creation
// of the task behind a new line and the signed-in user (a new line's author).
struct TaskCommandsSetUp {
    std::shared_ptr<TaskItemNodeUpdateHandler> updateHandler;
    std::function<void(TaskItemNodePtr line)> onTaskCreated;
    std::function<std::optional<QString>()> currentUserId;
};

// An empty task line with a new task, after or before its anchor; the page creates the task.
class AddNewTaskCommand final : public kit::editor::EditCommand {
public:
    AddNewTaskCommand(AddNewTaskRequest request, QString taskId, TaskCommandsSetUp setUp)
        : request_(std::move(request)), taskId_(std::move(taskId)), setUp_(std::move(setUp)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    AddNewTaskRequest request_;
    QString taskId_;
    TaskCommandsSetUp setUp_;
};

// Splits the task line at the caret: the title from the offset on becomes a new task line (a
// new task) right below, and the caret goes to its start.
class SplitExistingTaskItemNodeCommand final : public kit::editor::EditCommand {
public:
    SplitExistingTaskItemNodeCommand(SplitExistingTaskItemNodeRequest request, QString taskId, TaskCommandsSetUp setUp)
        : request_(std::move(request)), taskId_(std::move(taskId)), setUp_(std::move(setUp)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    SplitExistingTaskItemNodeRequest request_;
    QString taskId_;
    TaskCommandsSetUp setUp_;
};

// The line goes, logged as the deletion of its task; the only line of a document becomes an
// empty paragraph instead (a document never ends empty).
class DeleteTaskCommand final : public kit::editor::EditCommand {
public:
    explicit DeleteTaskCommand(DeleteTaskRequest request) : request_(std::move(request)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    DeleteTaskRequest request_;
};

// The line goes and the selection and composing region are cleared; its task stays.
class RemoveTaskItemNodeCommand final : public kit::editor::EditCommand {
public:
    explicit RemoveTaskItemNodeCommand(RemoveTaskItemNodeRequest request) : request_(std::move(request)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    RemoveTaskItemNodeRequest request_;
};

// Logs the move for the task edit reaction; the line leaves with the body update the move makes.
class MoveTaskToAnotherDocumentCommand final : public kit::editor::EditCommand {
public:
    explicit MoveTaskToAnotherDocumentCommand(MoveTaskToAnotherDocumentRequest request) : request_(std::move(request)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    MoveTaskToAnotherDocumentRequest request_;
};

// A change of a task line's shown fields: the line becomes `change(line)`'s copy, `report` (when
// given) tells the page's handler with the line as it was, and one node change is logged,
// tagged `name`.
class TaskLineFieldCommand final : public kit::editor::EditCommand {
public:
    using Change = std::function<TaskItemNodeChanges(const TaskItemNode& line)>;
    using Report = std::function<void(const TaskItemNode& line)>;
    TaskLineFieldCommand(QString nodeId, QString name, Change change, Report report = {})
        : nodeId_(std::move(nodeId)), name_(std::move(name)), change_(std::move(change)), report_(std::move(report)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    QString nodeId_;
    QString name_;
    Change change_;
    Report report_;
};

// The line's fields as a task model gives them (its title, task id, popover flag and node id
// kept; updatedAt the task's own).
TaskItemNodeChanges taskLineChangesFromModel(const TaskItemModel& task);

// The handler-table rows of the sixteen task requests. The new lines' task ids come from the
// editor's id generator when the command is made.
std::vector<kit::editor::EditRequestHandler> taskRequestHandlers(TaskCommandsSetUp setUp);

}  // namespace quillane
