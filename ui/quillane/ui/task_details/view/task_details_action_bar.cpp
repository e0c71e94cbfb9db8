/*
 * Turns the details page's props into a TaskActionBar with three popover factories, for due date,
 * labels and assignee. The task's current values become each popover's starting selection, and the
 * page's callbacks are passed on unchanged, so a choice goes from the popover straight to the
 * page. Nothing is kept here once the bar is returned.
 */
#include "ui/quillane/ui/task_details/view/task_details_action_bar.h"

#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"

namespace quillane {

TaskActionBar* makeTaskDetailsActionBar(TaskDetailsActionBarProps props, QWidget* parent) {
    TaskActionBar::Props bar;
    bar.task = props.task;
    // Without an assignee the bar's name keeps its default value.
    if (props.assignee) bar.assigneeName = displayName(*props.assignee);
    DueDateSelectionPopover::Props due;
    due.dueDate = DueDate::fromTaskItemModel(props.task);
    due.reminderOffset = props.task.reminderOffset;
    due.hourCycle = props.hourCycle;
    due.makeViewModel = props.makeDueDateViewModel;
    due.onDueDateChanged = props.onDueDate;
    due.onReminderChanged = props.onReminder;
    LabelsSelectionPopover::Props labels;
    labels.selectedLabels = props.task.labels;
    labels.makeViewModel = props.makeLabelsViewModel;
    labels.onLabelSelected = props.onLabelAdded;
    labels.onLabelDeselected = props.onLabelRemoved;
    labels.onLabelsCleared = props.onLabelsCleared;
    UsersSelectionPopover::Props users;
    users.selectedUserId = props.task.assigneeId;
    users.makeViewModel = props.makeUsersViewModel;
    users.onSelectionChanged = props.onAssignee;
    // Each factory holds its own copy of the popover's props, as the locals are gone by the time a
    // chip is pressed. Every opening therefore builds a new popover from the values the task had
    // when the bar was made; a task changed since then needs a new bar to show up as the
    // selection.
    bar.dueDatePopover = [due]() -> QWidget* { return new DueDateSelectionPopover(due); };
    bar.labelsPopover = [labels]() -> QWidget* { return new LabelsSelectionPopover(labels); };
    bar.assigneePopover = [users]() -> QWidget* { return new UsersSelectionPopover(users); };
    bar.dueDatePopoverWidth = DueDateSelectionPopover::popoverWidth;
    bar.labelsPopoverWidth = LabelsSelectionPopover::popoverWidth;
    bar.assigneePopoverWidth = UsersSelectionPopover::popoverWidth;
    bar.onPopoverOpened = props.onPopoverOpened;
    bar.onPopoverClosed = props.onPopoverClosed;
    return new TaskActionBar(std::move(bar), parent);
}

}  // namespace quillane
