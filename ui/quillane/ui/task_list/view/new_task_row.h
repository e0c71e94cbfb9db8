#pragma once

// The placeholder row at the top of Today and the Inbox: idle it reads "New task" with its key
// chip; focused it is the task title field, in which "@" assigns, "#" labels and a due date typed
// in words is offered (Enter takes it and the words leave the title). Enter on the title submits.
// Open, it shows under the title the draft's due and labels chips (empty ones without), which
// open their popovers; idle in a list without section headers it keeps that line's room empty,
// so opening it moves nothing below.

#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/ui/task_list/task_row_shortcuts.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
template <class T>
class AnimatedValue;
}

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
        // Escape in the title: the row has emptied itself, the list drops the draft.
        std::function<void()> onEscape;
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
    // The due the row's task holds (in its chip while open; while idle after a typed title), or
    // none; its labels.
    void setDue(std::optional<TaskDue> due);
    // Idle and empty, the row ends with the new-task key's chip ("New task" then Alt+N), also on
    // a page whose new tasks are due today.
    bool showsShortcutChip() const;
    void setLabels(QStringList labels);
    // Whether the list shows section headers: idle, the row then keeps no room for its line.
    void setSectionHeaders(bool headers);
    // A popover opened from the row is open: the row stays open with its chips meanwhile.
    void setPopoverOpen(bool open);
    // The open row's chips (empty while idle), and where a popover for `intent` is anchored.
    QRect dueChipRect() const;
    QRect labelsChipRect() const;
    // The open row's return button at the end of its title's line (empty while idle): a click
    // creates the task as Enter does.
    QRect returnButtonRect() const;
    QRect anchorFor(TaskRowIntent intent) const;

    TokenizingZynTextField* field() const;
    DueDateZynTextFieldPopover* dueDatePopover() const;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    // Open: editing, or a popover of the row open.
    bool isOpen() const { return isEditing() || popoverOpen_; }
    // The height for the row's state; told to the layout when it changes.
    int wantedHeight() const;
    // What the title's lines past the first add (a long title wraps onto up to three), and where
    // the chips' line starts under them.
    int extraTitleHeight() const;
    int lineTop() const;
    // Grows or shrinks to the wanted height over 180 ms, linearly, once shown (at once before).
    void updateHeight();
    std::unique_ptr<kit::AnimatedValue<double>> height_;
    QString dueText() const;

    Props props_;
    TaskTitleField* title_ = nullptr;
    std::optional<TaskDue> due_;
    QStringList labels_;
    bool headers_ = false;
    bool popoverOpen_ = false;
    std::optional<QPoint> pointer_;
};

}  // namespace quillane
