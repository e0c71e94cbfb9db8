#pragma once

// The title's floating action bar: while the details' title is edited, the page's action-bar
// overlay is handed the task's bar (its due date, assignee and labels, each a chip opening its
// popover, whose choice changes the task); when a popover closes, the title has the keyboard
// again. The desktop's overlay shows no bar, a phone's shows it.

#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quillane {

class DueDateSelectionViewModel;
class LabelSelectionViewModel;
class TaskActionBar;
class UserSelectionViewModel;

struct TaskDetailsActionBarProps {
    TaskItemModel task;
    std::optional<User> assignee;
    HourCycle hourCycle = HourCycle::twentyFour;
    std::function<std::shared_ptr<DueDateSelectionViewModel>()> makeDueDateViewModel;
    std::function<std::shared_ptr<UserSelectionViewModel>()> makeUsersViewModel;
    std::function<std::shared_ptr<LabelSelectionViewModel>()> makeLabelsViewModel;
    std::function<void(const std::optional<DueDate>&)> onDueDate;
    std::function<void(const std::optional<ReminderOffset>&)> onReminder;
    std::function<void(const std::optional<User>&)> onAssignee;
    std::function<void(const QString&)> onLabelAdded;
    std::function<void(const QString&)> onLabelRemoved;
    // All labels taken off at once; none: the popover offers no clearing.
    std::function<void()> onLabelsCleared;
    // A chip's popover opened, or closed again (the title takes the keyboard back then).
    std::function<void()> onPopoverOpened;
    std::function<void()> onPopoverClosed;
};

TaskActionBar* makeTaskDetailsActionBar(TaskDetailsActionBarProps props, QWidget* parent);

}  // namespace quillane
