#pragma once

// The placeholder row at the top of Today and the Inbox: idle it reads "New task" with its key
// chip; focused it is the task title field, in which "@" assigns, "#" labels and a due date typed
// in words is offered (Enter takes it and the words leave the title). Enter on the title submits.

#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/ui/task_list/task_row_shortcuts.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace quillane {

class DateTimeRecognizers;
class DueDateZynTextFieldPopover;
class TaskTitleField;
class TokenizingZynTextField;
class TokenSearchPopover;

class NewTaskRow final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        // The key chip's text shown while idle.
        QString shortcutText = QStringLiteral("Alt+N");
        std::function<void(const QString& title)> onTitleChanged;
        std::function<void(const DueDate& dueDate)> onDueDate;
        std::function<void(const QString& title)> onSubmit;
        std::function<void(bool focused)> onFocusChanged;
        // A row key pressed in the title (Ctrl+Enter, Alt+T...); answers whether it acted.
        std::function<bool(TaskRowIntent intent)> onIntent;
        // "@" and "#" in the title: the page's searches, and a person or label chosen there.
        TitleTokenSearch tokens;
        std::function<void(const User& user)> onUser;
        std::function<void(const QString& label)> onLabel;
    };

    explicit NewTaskRow(Props props, QWidget* parent = nullptr);
    ~NewTaskRow() override;

    // Empties the title (after a submit, or when the placeholder was reset).
    void clear();
    void setTitle(const QString& title);
    QString title() const;
    void startEditing();
    void stopEditing();
    bool isEditing() const;
    // The title's "@"/"#" popup, or none.
    TokenSearchPopover* tokenPopover() const;
    // The due the row's task holds (shown after the title), or none.
    void setDue(std::optional<TaskDue> due);

    TokenizingZynTextField* field() const;
    DueDateZynTextFieldPopover* dueDatePopover() const;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    Props props_;
    TaskTitleField* title_ = nullptr;
    std::optional<TaskDue> due_;
};

}  // namespace quillane
