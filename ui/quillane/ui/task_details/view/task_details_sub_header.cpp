/*
 * Lays out a task's metadata as one row of buttons: due date, assignee and labels live as long as
 * the widget, while the parents button is thrown away and made again. `setTask` overwrites the
 * values of the three fixed buttons and `setParents` alone decides the fourth, so the two can be
 * called in either order. A press on a single parent reaches the owner through the callback kept
 * in `props_`.
 */
#include "ui/quillane/ui/task_details/view/task_details_sub_header.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>

#include <utility>

namespace quillane {

TaskDetailsSubHeader::TaskDetailsSubHeader(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskDetailsSubHeader"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    dueDate_ = new DueDateMetadataButton(props_.dueDate, this);
    assignee_ = new AssigneeMetadataButton(props_.assignee, this);
    labels_ = new LabelsMetadataButton(props_.labels, this);
    row_->addWidget(dueDate_);
    row_->addWidget(assignee_);
    row_->addWidget(labels_);
    row_->addStretch(1);
}

void TaskDetailsSubHeader::setTask(const TaskItemModel& task, std::optional<User> assignee) {
    dueDate_->setValue(DueDate::fromTaskItemModel(task), task.reminderOffset);
    assignee_->setValue(std::move(assignee));
    labels_->setValue(task.labels);
}

void TaskDetailsSubHeader::setParents(std::vector<TaskParentModel> parents) {
    // The same list delivered again keeps the standing button.
    if (parents == parentList_) return;
    parentList_ = std::move(parents);
    rebuildParents();
}

void TaskDetailsSubHeader::rebuildParents() {
    // Deleting the button also takes it out of the row. The pointer is cleared so that with an
    // empty list `parentsButton()` returns null and the next rebuild deletes nothing.
    delete parents_;
    parents_ = nullptr;
    if (parentList_.empty()) return;
    MetadataButton::Props p;
    const bool one = parentList_.size() == 1;
    // An emoji that is unset or an empty string falls through to the list icon.
    if (one && parentList_.front().emoji && !parentList_.front().emoji->isEmpty()) {
        auto* emoji = new QLabel(*parentList_.front().emoji);
        emoji->setAlignment(Qt::AlignCenter);
        QFont font = emoji->font();
        font.setPixelSize(15);
        emoji->setFont(font);
        p.leading = emoji;
    } else {
        p.icon = zyn::QuillaneIcons::list;
    }
    p.label = one ? parentList_.front().title : AppLocalizations::current().taskDetailsParentsCount(int(parentList_.size()));
    p.maxWidth = kParentsMaxWidth;
    if (one) {
        const TaskParentModel parent = parentList_.front();
        p.onPressed = [this, parent] {
            if (props_.openParent) props_.openParent(parent);
        };
    } else {
        // Several parents: shown, but a press has nowhere to go.
        p.onPressed = [] {};
    }
    parents_ = new MetadataButton(std::move(p), this);
    parents_->setObjectName(QStringLiteral("taskParentsMetadataButton"));
    // Index 0 puts each new button back in front of the due date.
    row_->insertWidget(0, parents_);
}

}  // namespace quillane

#include "moc_task_details_sub_header.cpp"
