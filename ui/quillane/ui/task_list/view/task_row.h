#pragma once

// One task of a task list as a row: the round checkbox, the title (struck through once done)
// and the due text, coloured by whether the task is overdue, due today or later.

#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QWidget>

#include <functional>

namespace quillane {

class TaskRow final : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool completed)> onCheckboxToggled;
        std::function<void()> onOpen;
        // A right click: the menu opens at the global point.
        std::function<void(const QPoint& global)> onContextMenu;
        // A click on the due text or Alt+D: the due-date popover opens at the rectangle (row
        // coordinates).
        std::function<void(const QRect& anchor)> onDueDate;
    };

    TaskRow(TaskItemModel task, Callbacks callbacks, QWidget* parent = nullptr);

    void setTask(TaskItemModel task);
    const TaskItemModel& task() const { return task_; }
    bool isChecked() const { return task_.completedAt.has_value(); }
    // The texts and places the row shows, for probes and tests.
    QString dueText() const;
    QRect checkboxRect() const;
    // The title's place as last painted.
    QRect titleRect() const;
    // Where the due text was last painted; where a due would show when there is none.
    QRect dueRect() const;
    // The due text's place; empty without a due.
    QRect dueTextRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TaskItemModel task_;
    Callbacks callbacks_;
    bool hovered_ = false;
    // Where the last paint put the title.
    QRect titleRect_;
};

}  // namespace quillane
