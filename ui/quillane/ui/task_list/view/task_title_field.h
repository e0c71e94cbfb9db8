#pragma once

// The editable title of a task row: the tokenizing field ("@" and "#" tokens) with due dates
// recognised while typing. An offered due is taken with Enter (its words leave the title);
// otherwise Enter submits. Backspace in an empty title, Up and Down (without Alt, Ctrl or
// Shift) and the keys the host passes up leave the field for the row to act on.

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kit::editor {
class AttributedTextField;
}

namespace quillane {

class DateTimeRecognizers;
class DueDateZynTextFieldPlugin;
class DueDateZynTextFieldPopover;
class TokenizingAttributedTextEditingController;
class TokenizingZynTextField;

class TaskTitleField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        QString hint;
        QString text;
        // Each change of the text, once (setText reports none).
        std::function<void(const QString& text)> onChanged;
        // An offered due date taken.
        std::function<void(const DueDate& dueDate)> onDueDate;
        // Enter, when no due date is offered.
        std::function<void(const QString& text)> onSubmit;
        std::function<void()> onEscape;
        // Backspace in an empty title; none: Backspace does nothing there.
        std::function<void()> onDeleteEmpty;
        // Up (true) or Down; none: the arrows move the caret.
        std::function<void(bool up)> onMoveFocus;
        // Keys the field leaves to its host (the row's own keys).
        std::function<bool(const QKeyEvent& event)> passesUp;
        std::function<void(bool focused)> onFocusChanged;
    };

    explicit TaskTitleField(Props props, QWidget* parent = nullptr);
    ~TaskTitleField() override;

    void setText(const QString& text);
    QString text() const;
    void clear() { setText(QString()); }
    // Gives the title the keyboard, the caret at the end.
    void focusTitle();
    bool hasTitleFocus() const;

    TokenizingZynTextField* field() const { return field_; }
    kit::editor::AttributedTextField& editor() const;
    DueDateZynTextFieldPopover* dueDatePopover() const { return dueDatePopover_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    std::unique_ptr<DueDateZynTextFieldPlugin> plugin_;
    std::unique_ptr<TokenizingAttributedTextEditingController> controller_;
    DueDateZynTextFieldPopover* dueDatePopover_ = nullptr;
    TokenizingZynTextField* field_ = nullptr;
    kit::Subscription listening_;
    QString lastText_;
    bool settingText_ = false;
};

}  // namespace quillane
