#pragma once

#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <QString>

#include <optional>

namespace quillane {

// The hosting page's handler of task-line edits: each call names the task by its id.
class TaskItemNodeUpdateHandler {
public:
    virtual ~TaskItemNodeUpdateHandler() = default;
    virtual void onAssigneeChanged(const std::optional<QString>& assigneeId, const QString& taskId) = 0;
    virtual void onCompletedChanged(bool completed, const QString& taskId) = 0;
    virtual void onDueDateChanged(const std::optional<DueDate>& dueDate, const QString& taskId) = 0;
    virtual void onReminderChanged(const QString& taskId, const std::optional<ReminderOffset>& reminderOffset) = 0;
    virtual void onLabelAdded(const QString& taskId, const QString& label) = 0;
    virtual void onLabelRemoved(const QString& taskId, const QString& label) = 0;
    virtual void onLabelsCleared(const QString& taskId) = 0;
    virtual void onSeenChanged(const QString& taskId, bool seen) = 0;
    virtual void onTitleChanged(const QString& taskId, const QString& title) = 0;
};

// A handler that lets every change pass unheard (an editor whose page keeps no tasks); a page
// or a test overrides what it takes in.
class IgnoredTaskItemNodeUpdates : public TaskItemNodeUpdateHandler {
public:
    void onAssigneeChanged(const std::optional<QString>&, const QString&) override {}
    void onCompletedChanged(bool, const QString&) override {}
    void onDueDateChanged(const std::optional<DueDate>&, const QString&) override {}
    void onReminderChanged(const QString&, const std::optional<ReminderOffset>&) override {}
    void onLabelAdded(const QString&, const QString&) override {}
    void onLabelRemoved(const QString&, const QString&) override {}
    void onLabelsCleared(const QString&) override {}
    void onSeenChanged(const QString&, bool) override {}
    void onTitleChanged(const QString&, const QString&) override {}
};

}  // namespace quillane
