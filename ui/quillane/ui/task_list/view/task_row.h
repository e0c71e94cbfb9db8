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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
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
