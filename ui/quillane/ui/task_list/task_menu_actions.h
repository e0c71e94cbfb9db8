#pragma once

// The entries of a task's context menu in the task lists: each entry's text, image, shown
// shortcut and effect. Every page model composes its menu from them; the model decides which
// appear and in what order. The entries act on the model itself (not through the list's
// controller), so their changes show when the model's data changes.

#include "ui/quillane/ui/task_list/task_list_model.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class TaskMenuActionsFactory {
public:
    // Starts a model operation chosen from the menu, keeping the model alive until it ends (an
    // entry may run after its page is gone); a model that is gone starts nothing.
    using Start = std::function<void(std::function<QCoro::Task<>(TaskListModel& model)> operation)>;

    explicit TaskMenuActionsFactory(Start start) : start_(std::move(start)) {}
    // The entries hold the model until their work is done.
    static TaskMenuActionsFactory holding(std::shared_ptr<TaskListModel> model);

    // The add-or-edit entries open the row's popovers, as its keys do ("Alt+A", "Alt+D", "Alt+L").
    TaskMenuEntry addOrEditAssignee(bool hasAssignee) const;
    TaskMenuEntry removeAssignee(const QString& taskId) const;
    TaskMenuEntry addOrEditDueDate(bool hasDueDate) const;
    // Clears the due date and then, when the task had one, the reminder.
    TaskMenuEntry removeDueDate(bool hasReminder, const QString& taskId) const;
    TaskMenuEntry addOrEditLabels(bool hasLabels) const;
    TaskMenuEntry removeLabels(const QString& taskId) const;
    TaskMenuEntry copyTaskLink(std::function<void()> copy) const;
    TaskMenuEntry deleteTask(const QString& origin, const QString& taskId) const;

    // Every page's first group: assignee, due date and labels, each with its removal when the
    // task (as the model knows it; none: nothing known) has one.
    std::vector<TaskMenuEntry> metadataEntries(const std::optional<TaskItemModel>& task, const QString& taskId) const;

private:
    TaskMenuEntry entry(const QString& message, TaskMenuIcon icon, const QString& shortcut,
                        std::function<QCoro::Task<>(TaskListModel& model)> operation) const;

    Start start_;
};

}  // namespace quillane
