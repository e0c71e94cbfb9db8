#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <optional>
#include <utility>

namespace quillane {

// The edits of task lines. Each names the line by its node id; a request naming a line that
// is not a task line changes nothing.
struct TaskLineRequest : kit::editor::EditRequest {
    explicit TaskLineRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString nodeId;
};

// A new empty task line after `afterNodeId`, else before `beforeNodeId`; neither: nothing.
struct AddNewTaskRequest final : TaskLineRequest {
    AddNewTaskRequest(QString nodeId, std::optional<QString> afterNodeId, std::optional<QString> beforeNodeId = std::nullopt)
        : TaskLineRequest(std::move(nodeId)), afterNodeId(std::move(afterNodeId)), beforeNodeId(std::move(beforeNodeId)) {}
    QString describe() const override;
    std::optional<QString> afterNodeId;
    std::optional<QString> beforeNodeId;
};

// The title from `splitOffset` on becomes a new task below the line.
struct SplitExistingTaskItemNodeRequest final : TaskLineRequest {
    SplitExistingTaskItemNodeRequest(QString nodeId, int splitOffset) : TaskLineRequest(std::move(nodeId)), splitOffset(splitOffset) {}
    QString describe() const override;
    int splitOffset;
};

// The line goes and its task is deleted (by the task edit reaction).
struct DeleteTaskRequest final : TaskLineRequest {
    DeleteTaskRequest(QString nodeId, QString origin) : TaskLineRequest(std::move(nodeId)), origin(std::move(origin)) {}
    QString describe() const override;
    QString origin;
};

// The line leaves this list or task; its task stays.
struct RemoveTaskItemNodeRequest final : TaskLineRequest {
    using TaskLineRequest::TaskLineRequest;
    QString describe() const override;
};

struct MoveTaskToAnotherDocumentRequest final : TaskLineRequest {
    MoveTaskToAnotherDocumentRequest(QString nodeId, QString targetListId)
        : TaskLineRequest(std::move(nodeId)), targetListId(std::move(targetListId)) {}
    QString describe() const override;
    QString targetListId;
};

struct ChangeTaskAssigneeRequest final : TaskLineRequest {
    ChangeTaskAssigneeRequest(QString nodeId, std::optional<QString> userId) : TaskLineRequest(std::move(nodeId)), userId(std::move(userId)) {}
    QString describe() const override;
    std::optional<QString> userId;
};

struct ChangeTaskCompletedAtRequest final : TaskLineRequest {
    ChangeTaskCompletedAtRequest(QString nodeId, std::optional<zyn::UtcDateTime> completedAt)
        : TaskLineRequest(std::move(nodeId)), completedAt(std::move(completedAt)) {}
    QString describe() const override;
    std::optional<zyn::UtcDateTime> completedAt;
};

struct ChangeTaskDueDateRequest final : TaskLineRequest {
    ChangeTaskDueDateRequest(QString nodeId, std::optional<DueDate> dueDate) : TaskLineRequest(std::move(nodeId)), dueDate(std::move(dueDate)) {}
    QString describe() const override;
    std::optional<DueDate> dueDate;
};

struct ChangeTaskReminderRequest final : TaskLineRequest {
    ChangeTaskReminderRequest(QString nodeId, std::optional<ReminderOffset> reminderOffset)
        : TaskLineRequest(std::move(nodeId)), reminderOffset(std::move(reminderOffset)) {}
    QString describe() const override;
    std::optional<ReminderOffset> reminderOffset;
};

struct AddLabelToTaskRequest final : TaskLineRequest {
    AddLabelToTaskRequest(QString nodeId, QString label) : TaskLineRequest(std::move(nodeId)), label(std::move(label)) {}
    QString describe() const override;
    QString label;
};

struct RemoveLabelFromTaskRequest final : TaskLineRequest {
    RemoveLabelFromTaskRequest(QString nodeId, QString label) : TaskLineRequest(std::move(nodeId)), label(std::move(label)) {}
    QString describe() const override;
    QString label;
};

struct ClearLabelsFromTaskRequest final : TaskLineRequest {
    using TaskLineRequest::TaskLineRequest;
    QString describe() const override;
};

struct MarkTaskAsSeenRequest final : TaskLineRequest {
    using TaskLineRequest::TaskLineRequest;
    QString describe() const override;
};

// Whether a popover or menu of the line is open (its controls stay shown meanwhile).
struct ChangePopoverOpenRequest final : TaskLineRequest {
    ChangePopoverOpenRequest(QString nodeId, bool isOpen) : TaskLineRequest(std::move(nodeId)), isOpen(isOpen) {}
    QString describe() const override;
    bool isOpen;
};

// Sent as false: the line's task now exists. The command clears the flag whatever it carries.
struct ChangeTaskDraftStateRequest final : TaskLineRequest {
    ChangeTaskDraftStateRequest(QString nodeId, bool draft) : TaskLineRequest(std::move(nodeId)), draft(draft) {}
    QString describe() const override;
    bool draft;
};

// The task changed elsewhere: the line takes its shown fields (not its title) from `task`.
struct BatchTaskUpdateRequest final : TaskLineRequest {
    BatchTaskUpdateRequest(QString nodeId, TaskItemModel task) : TaskLineRequest(std::move(nodeId)), task(std::move(task)) {}
    QString describe() const override;
    TaskItemModel task;
};

}  // namespace quillane
