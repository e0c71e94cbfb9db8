#pragma once

// The editable title of a task row: the tokenizing field ("@" and "#" tokens) with due dates
// recognised while typing. An offered due is taken with Enter (its words leave the title);
// otherwise Enter submits. Backspace in an empty title, Up and Down (without Alt, Ctrl or
// Shift) and the keys the host passes up leave the field for the row to act on.

#include "kit/async/subscription.h"
#include "kit/widgets/text_style.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace kit::editor {
class AttributedTextField;
}
namespace zyn {
class QuillaneThemeData;
}

namespace quillane {

class DateTimeRecognizers;
class DueDateZynTextFieldPlugin;
class DueDateZynTextFieldPopover;
class TokenizingAttributedTextEditingController;
class TokenizingZynTextField;
class TokenSearchPopover;

// Where a title's "@" finds people and its "#" labels (the page's searches); none: no popup.
struct TitleTokenSearch {
    std::function<QCoro::Task<std::vector<User>>(QString query)> searchUsers;
    std::function<QCoro::Task<std::vector<QString>>(QString query)> searchLabels;
    explicit operator bool() const { return searchUsers || searchLabels; }
};

class TaskTitleField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        QString hint;
        QString text;
        // The text's look; none: the rows' content text.
        std::function<kit::TextStyle(const zyn::QuillaneThemeData& theme)> textStyle;
        // More than one: a long text wraps onto up to this many lines (then scrolls).
        int maxLines = 1;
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
        // "@" and "#" open a popup of the people or labels found for what follows; a choice
        // leaves the title without the typed token and goes to these.
        TitleTokenSearch tokens;
        std::function<void(const User& user)> onUserChosen;
        std::function<void(const QString& label)> onLabelChosen;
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
    // The "@"/"#" popup's owner, or none without searches.
    TokenSearchPopover* tokenPopover() const { return tokenPopover_; }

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
    TokenSearchPopover* tokenPopover_ = nullptr;
    TokenizingZynTextField* field_ = nullptr;
    kit::Subscription listening_;
    QString lastText_;
    bool settingText_ = false;
};

}  // namespace quillane
