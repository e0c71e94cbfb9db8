#pragma once

// The row of the task's metadata under the title in the task details: its parents (when it has
// any), its due date, its assignee and its labels, each in the empty state when unset. The parents
// button shows the one parent's emoji and title, or the list icon and "<n> lists"; with exactly
// one parent a press opens it, with several it does nothing.

#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/ui/popovers/metadata/metadata_buttons.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace quillane {

class TaskDetailsSubHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kParentsMaxWidth = 280;

    struct Props {
        std::function<void(const TaskParentModel& parent)> openParent;
        // The values are set by `setTask`; the callbacks and view models stay.
        DueDateMetadataButton::Props dueDate;
        AssigneeMetadataButton::Props assignee;
        LabelsMetadataButton::Props labels;
    };
    explicit TaskDetailsSubHeader(Props props, QWidget* parent = nullptr);

    // The task's values; `assignee` is the user of its assignee id, when known.
    void setTask(const TaskItemModel& task, std::optional<User> assignee);
    void setParents(std::vector<TaskParentModel> parents);

    MetadataButton* parentsButton() const { return parents_; }
    DueDateMetadataButton* dueDateButton() const { return dueDate_; }
    AssigneeMetadataButton* assigneeButton() const { return assignee_; }
    LabelsMetadataButton* labelsButton() const { return labels_; }

private:
    void rebuildParents();

    Props props_;
    std::vector<TaskParentModel> parentList_;
    QHBoxLayout* row_ = nullptr;
    MetadataButton* parents_ = nullptr;
    DueDateMetadataButton* dueDate_ = nullptr;
    AssigneeMetadataButton* assignee_ = nullptr;
    LabelsMetadataButton* labels_ = nullptr;
};

}  // namespace quillane
