#pragma once

// The quick command's widget: the entry row (the mark, the one-line tokenizing field, the labels
// indicator) over a divider and the result area, in a rounded 624-pixel frame. It feeds the
// field's token, text and due-date events to a QuickCommandContentController and draws what
// the controller serves; Up, Down, Enter, Tab and Escape reach the controller from inside the
// field's handler chain, after the input method's composing keys.

#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"
#include "ui/quillane/ui/quick_command/quick_command_content_controller.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"

#include <QWidget>

#include <memory>

namespace quillane {

class LinkedAppButton;
class ChosenDueChip;
class ChosenLabelsMark;
class ChosenAssignee;
class QuickCommandResultArea;

class QuickCommandContentView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 624;
    // The radius of the rounded frame the content draws.
    static constexpr int kCornerRadius = 20;

    QuickCommandContentView(QuickCommandContentController::Host host, std::shared_ptr<DateTimeRecognizers> recognizers,
                            HourCycle hourCycle = HourCycle::twentyFour, QWidget* parent = nullptr);
    ~QuickCommandContentView() override;

    QuickCommandContentController& content() const { return *content_; }
    TokenizingZynTextField& field() const { return *field_; }
    TokenizingAttributedTextEditingController& textController() const { return *controller_; }
    // Whether it draws its rounded frame (the window's content) or only the divider over a panel
    // that paints the frame behind it (the dialog's).
    void setFramed(bool framed);
    // The result area's rows as drawn, top to bottom (titles only), for the window's tests.
    QStringList rowTitles() const;
    // The area under the field: the action rows and results.
    QWidget* resultArea() const;
    // Takes the keys while the tutorial points at the action rows, in place of the field (which
    // then shows no caret): Enter, Up and Down, the rest held back.
    QWidget* rowKeys() const { return rowKeys_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    kit::editor::TextFieldKeyboardHandlerResult onKey(const QKeyEvent& event);
    void contentChanged();
    bool tutorialOnRows() const;

    std::unique_ptr<DueDateZynTextFieldPlugin> plugin_;
    std::unique_ptr<TokenizingAttributedTextEditingController> controller_;
    TokenListenerCallbacks tokens_;
    std::unique_ptr<QuickCommandContentController> content_;
    HourCycle hourCycle_;
    bool framed_ = true;
    QWidget* entryRow_ = nullptr;
    TokenizingZynTextField* field_ = nullptr;
    QuickCommandResultArea* results_ = nullptr;
    QWidget* rowKeys_ = nullptr;
    LinkedAppButton* linkedApp_ = nullptr;
    ChosenDueChip* dueChip_ = nullptr;
    ChosenLabelsMark* labelsMark_ = nullptr;
    ChosenAssignee* assignee_ = nullptr;
    kit::Subscription textListening_;
    zyn::ChangeNotifier::ListenerId dueListening_ = 0;
    zyn::ChangeNotifier::ListenerId contentListening_ = 0;
};

}  // namespace quillane
