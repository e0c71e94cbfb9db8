#pragma once

// The task details toolbar's more-options button (the "more" icon) and its popover: one row per
// option, in the order given, each with its icon, a destructive row in the error red. A row's
// action runs after the popover has closed when it opens something of its own (a dialog, the
// browser, a closing page), else before it closes.

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace zyn {
class PopoverButton;
}

namespace quillane {

struct TaskDetailsOption {
    QString id;  // the row's object name is "taskDetailsOption:<id>"
    QString text;
    zyn::QuillaneIconData icon;
    bool destructive = false;
    bool closeFirst = false;
    std::function<void()> action;
};

class TaskDetailsMoreOptionsButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPopoverWidth = 220;
    static constexpr double kPopoverMaxHeight = 219;

    // `options`: the rows as they stand when the popover opens.
    explicit TaskDetailsMoreOptionsButton(std::function<std::vector<TaskDetailsOption>()> options, QWidget* parent = nullptr);

    bool isOpen() const;
    void open();
    // The toolbar button that opens the popover.
    QWidget* button() const { return button_; }
    // The open popover's rows, top to bottom; empty while closed.
    std::vector<QWidget*> rows() const;
    QSize sizeHint() const override;

private:
    std::function<std::vector<TaskDetailsOption>()> options_;
    zyn::PopoverButton* popover_ = nullptr;
    QPointer<QWidget> button_;
    QPointer<QWidget> content_;
};

}  // namespace quillane
