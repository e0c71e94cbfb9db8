/*
 * Builds the entries of a task's context menu, in two kinds. Add-or-edit entries carry only an
 * intent and leave the work to the list, while removal and delete entries carry an action that
 * wraps an operation on the model. Such an action hands its operation to the start function copied
 * from the factory; with holding() that function runs it detached, with the model's shared pointer
 * kept in the coroutine. metadataEntries() chooses among the entries by what the task has set.
 */
#include "ui/quillane/ui/task_list/task_menu_actions.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

namespace {

// Leaves `action` empty, so the entry takes effect only through `intent`; calling the empty
// function would throw std::bad_function_call.
TaskMenuEntry popoverEntry(const QString& message, TaskMenuIcon icon, const QString& shortcut, TaskRowIntent intent) {
    TaskMenuEntry e;
    e.title = AppLocalizations::current().lookup(message);
    e.icon = icon;
    e.shortcut = shortcut;
    e.intent = intent;
    return e;
}

// Takes the id by value because a coroutine does not keep the target of a reference parameter
// alive across a suspension. The model is still a reference, so whoever starts this must hold the
// model until the end, as keeping() does.
QCoro::Task<> clearDueDate(TaskListModel& model, QString taskId, bool hasReminder) {
    auto clearing = model.changeTaskDueDate(taskId, std::nullopt);
    co_await std::move(clearing);
    // Reached only once the due date change has finished; if that change throws, the co_await
    // rethrows here and the reminder is not touched.
    if (hasReminder) {
        auto reminder = model.changeTaskReminder(taskId, std::nullopt);
        co_await std::move(reminder);
    }
}

// Both parameters live in the coroutine's frame, so the model outlasts every suspension of the
// work. If the work throws, reset() is skipped and the model is released with the frame.
QCoro::Task<> keeping(std::shared_ptr<TaskListModel> model, QCoro::Task<> work) {
    co_await std::move(work);
    model.reset();
}

}  // namespace

TaskMenuActionsFactory TaskMenuActionsFactory::holding(std::shared_ptr<TaskListModel> model) {
    // The lambda's copy of the pointer travels with the start function into each entry made by
    // entry(), so a menu still open also keeps the model alive.
    return TaskMenuActionsFactory([model](std::function<QCoro::Task<>(TaskListModel&)> operation) {
        if (model) kit::startDetached(keeping(model, operation(*model)));
    });
}

TaskMenuEntry TaskMenuActionsFactory::entry(const QString& message, TaskMenuIcon icon, const QString& shortcut,
                                            std::function<QCoro::Task<>(TaskListModel& model)> operation) const {
    TaskMenuEntry e;
    e.title = AppLocalizations::current().lookup(message);
    e.icon = icon;
    e.shortcut = shortcut;
    // Captures a copy of the start function, not `this`, so the entry still works after the
    // factory is gone. With an empty start function the action does nothing.
    e.action = [start = start_, operation = std::move(operation)] {
        if (start) start(operation);
    };
    return e;
}

TaskMenuEntry TaskMenuActionsFactory::addOrEditAssignee(bool hasAssignee) const {
    return popoverEntry(hasAssignee ? QStringLiteral("taskOptionEditAssignee") : QStringLiteral("taskOptionAddAssignee"), TaskMenuIcon::user,
                        QStringLiteral("Alt+A"), TaskRowIntent::assignee);
}

TaskMenuEntry TaskMenuActionsFactory::removeAssignee(const QString& taskId) const {
    // The lambda is not a coroutine: it returns the model's own task and passes the id by value,
    // so its captures need not outlive the call.
    return entry(QStringLiteral("taskOptionRemoveAssignee"), TaskMenuIcon::minus, QStringLiteral("Alt+Shift+A"),
                 [taskId](TaskListModel& model) { return model.changeTaskAssignee(taskId, std::nullopt); });
}

TaskMenuEntry TaskMenuActionsFactory::addOrEditDueDate(bool hasDueDate) const {
    return popoverEntry(hasDueDate ? QStringLiteral("taskOptionEditDueDate") : QStringLiteral("taskOptionAddDueDate"), TaskMenuIcon::calendar,
                        QStringLiteral("Alt+D"), TaskRowIntent::dueDate);
}

TaskMenuEntry TaskMenuActionsFactory::removeDueDate(bool hasReminder, const QString& taskId) const {
    return entry(QStringLiteral("taskOptionRemoveDueDate"), TaskMenuIcon::minus, QStringLiteral("Alt+Shift+D"),
                 [taskId, hasReminder](TaskListModel& model) { return clearDueDate(model, taskId, hasReminder); });
}

TaskMenuEntry TaskMenuActionsFactory::addOrEditLabels(bool hasLabels) const {
    return popoverEntry(hasLabels ? QStringLiteral("taskOptionEditLabels") : QStringLiteral("taskOptionAddLabels"), TaskMenuIcon::label,
                        QStringLiteral("Alt+L"), TaskRowIntent::labels);
}

TaskMenuEntry TaskMenuActionsFactory::removeLabels(const QString& taskId) const {
    return entry(QStringLiteral("taskOptionRemoveLabels"), TaskMenuIcon::minus, QStringLiteral("Alt+Shift+L"),
                 [taskId](TaskListModel& model) { return model.clearTasksLabels(taskId); });
}

TaskMenuEntry TaskMenuActionsFactory::copyTaskLink(std::function<void()> copy) const {
    TaskMenuEntry e;
    e.title = AppLocalizations::current().lookup(QStringLiteral("taskOptionCopyLink"));
    e.icon = TaskMenuIcon::link;
    // Runs the callback directly, without the start function, so nothing here keeps alive what the
    // callback refers to.
    e.action = [copy = std::move(copy)] {
        if (copy) copy();
    };
    return e;
}

TaskMenuEntry TaskMenuActionsFactory::deleteTask(const QString& origin, const QString& taskId) const {
    TaskMenuEntry e = entry(QStringLiteral("taskOptionDelete"), TaskMenuIcon::trash, QString(),
                            [taskId, origin](TaskListModel& model) { return model.deleteTask(taskId, origin); });
    e.destructive = true;
    return e;
}

std::vector<TaskMenuEntry> TaskMenuActionsFactory::metadataEntries(const std::optional<TaskItemModel>& task, const QString& taskId) const {
    const bool hasAssignee = task && task->assigneeId.has_value();
    const bool hasDueDate = task && task->due.has_value();
    const bool hasReminder = task && task->reminderOffset.has_value();
    const bool hasLabels = task && !task->labels.isEmpty();
    // A task with an assignee and labels but no due date gets five entries: edit assignee, remove
    // assignee, add due date, edit labels, remove labels. With no task every flag is false and
    // only the three add entries remain. A reminder without a due date adds nothing, since
    // hasReminder is read only inside the due date's removal.
    std::vector<TaskMenuEntry> entries;
    entries.push_back(addOrEditAssignee(hasAssignee));
    if (hasAssignee) entries.push_back(removeAssignee(taskId));
    entries.push_back(addOrEditDueDate(hasDueDate));
    if (hasDueDate) entries.push_back(removeDueDate(hasReminder, taskId));
    entries.push_back(addOrEditLabels(hasLabels));
    if (hasLabels) entries.push_back(removeLabels(taskId));
    return entries;
}

}  // namespace quillane
