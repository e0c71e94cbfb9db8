#pragma once

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/animated_value.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace zyn {
class QuillaneThemeData;
}

namespace quillane {

// The pill-shaped search field of the sharing popovers: a search icon, the one-line text with its
// hint, a clear button while there is text, and an optional action button that slides in from
// the right over 200 ms (ease-in-out cubic); without one a 20-pixel gap ends the row. 40 high,
// corner radius 20, a 1-pixel border when asked. The controller is the caller's.
class SimpleFormField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kSlideMs = 200;

    struct Props {
        kit::editor::AttributedTextEditingController* controller = nullptr;  // required
        QString hint;
        bool autofocus = false;
        bool showBorder = false;
        // The button at the right end (the field takes ownership); none: a 20-pixel gap.
        QWidget* action = nullptr;
        std::function<void()> onClear;
        std::vector<kit::editor::TextFieldKeyboardHandler> keyboardHandlers =
            kit::editor::DefaultTextFieldKeyboardHandlers::defaults();
        std::map<QString, kit::editor::TextFieldSelectorHandler> selectorHandlers =
            kit::editor::defaultTextFieldSelectorHandlers();
    };

    explicit SimpleFormField(Props props, QWidget* parent = nullptr);
    ~SimpleFormField() override;

    // A new action slides in; none slides the old one out.
    void setAction(QWidget* action);
    kit::editor::AttributedTextField& field() const { return *field_; }
    bool clearButtonShown() const;
    QWidget* clearButton() const { return clear_; }
    QWidget* action() const { return action_; }
    // 0 when the action is in place, 1 a whole field width to the right.
    double slideOffset() const { return slide_.value(); }
    void clear();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // With `autofocus`, the first showing gives the field the keyboard (a field made before its
    // window shows it has none to take it in yet).
    void showEvent(QShowEvent* event) override;

private:
    bool autofocused_ = false;
    static void applyTheme(kit::editor::AttributedTextField::Props& props, const zyn::QuillaneThemeData& theme);
    void layoutParts();
    void textChanged();

    Props props_;
    kit::editor::AttributedTextField* field_ = nullptr;
    QWidget* clear_ = nullptr;
    QPointer<QWidget> action_;
    QPointer<QWidget> leaving_;
    kit::AnimatedValue<double> slide_;
    kit::Subscription listening_;
};

}  // namespace quillane
