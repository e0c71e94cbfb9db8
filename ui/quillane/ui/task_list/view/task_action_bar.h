#pragma once

// The bar of a selected task's metadata at the foot of its list: the due date, the assignee and
// the labels, each a chip that opens its popover ("Due date", "Assignee" and "Label" while the
// task has none), and "Open" where the list opens tasks.

#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace zyn {
class ActionBar;
}

namespace quillane {

class TaskActionBar final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        TaskItemModel task;
        // The assignee's display name, when known.
        std::optional<QString> assigneeName;
        std::function<void()> onOpen;
        std::function<QWidget*()> dueDatePopover, assigneePopover, labelsPopover;
        double dueDatePopoverWidth = 290, assigneePopoverWidth = 220, labelsPopoverWidth = 220;
        // One of the chips' popovers opened, or closed again.
        std::function<void()> onPopoverOpened, onPopoverClosed;
        // A leading button (a list editor's task line: its block type) and the content that
        // replaces the bar while it is pressed; none: no leading button.
        std::function<QWidget*()> leading;
        std::function<QWidget*(std::function<void()> close)> leadingContentBuilder;
        std::function<void()> onLeadingContentOpened, onLeadingContentClosed;
    };

    explicit TaskActionBar(Props props, QWidget* parent = nullptr);

    // The chips' texts as shown ("Due date" or "Tomorrow", "Assignee" or the name, "Label" or
    // the labels joined by ", ").
    QString dueText() const;
    QString assigneeText() const;
    QString labelsText() const;
    zyn::ActionBar* bar() const { return bar_; }
    // The chip that opens `name`'s popover: "due", "assignee", "labels".
    QWidget* chip(const QString& name) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    zyn::ActionBar* bar_ = nullptr;
};

}  // namespace quillane
