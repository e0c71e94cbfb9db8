#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/editor/view/input_method_controller.h"
#include "kit/widgets/focus.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace zyn {

class InputField;

using kit::editor::AttributedTextEditingController;

// (controller, focus node) callbacks of text fields.
using TextFieldCallback = std::function<void(AttributedTextEditingController&, kit::FocusNode&)>;
// The shared default: removes focus from the focus node.
void unfocusTextField(AttributedTextEditingController&, kit::FocusNode& focusNode);

// The look of an input field.
struct InputFieldDecoration {
    double height = 40;  // desktop 40, mobile 44 when the decoration is made
    QString hintText;
    bool isEnabled = true;
    std::function<kit::TextStyle(const QuillaneThemeData&, bool isEnabled)> resolveTextStyle = defaultResolveTextStyle;
    std::function<kit::TextStyle(const QuillaneThemeData&, bool isEnabled)> resolveHintTextStyle =
        defaultResolveHintTextStyle;
    std::function<QColor(const QuillaneThemeData&, bool isEnabled, bool isHovered, bool hasFocus)>
        resolveBackgroundColor = defaultResolveBackgroundColor;
    std::function<QColor(const QuillaneThemeData&, bool isEnabled, bool isHovered, bool hasFocus)> resolveBorderColor =
        defaultResolveBorderColor;

    static InputFieldDecoration make();  // the platform's height
    static kit::TextStyle defaultResolveTextStyle(const QuillaneThemeData& theme, bool isEnabled);
    static kit::TextStyle defaultResolveHintTextStyle(const QuillaneThemeData& theme, bool isEnabled);
    static QColor defaultResolveBackgroundColor(const QuillaneThemeData& theme, bool isEnabled, bool isHovered,
                                                bool hasFocus);
    static QColor defaultResolveBorderColor(const QuillaneThemeData& theme, bool isEnabled, bool isHovered,
                                            bool hasFocus);
};

// Builds the components before or after the text, once; they follow the field's focus, text
// and hover through InputField::changed.
using InputFieldAccessoryBuilder = std::function<QList<QWidget*>(InputField& field)>;

// The design system's single-line input: a pill around the toolkit's single-line field, with
// optional components before and after the text (by default a clear button after it). Enter
// submits, Escape dismisses, and arrows at the ends move focus to the neighbouring control.
class InputField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        AttributedTextEditingController* controller = nullptr;  // none: the field owns one
        InputFieldAccessoryBuilder trailingBuilder = defaultTrailingBuilder;
        InputFieldAccessoryBuilder leadingBuilder = defaultLeadingBuilder;
        bool autofocus = false;
        double caretWidth = 2;
        InputFieldDecoration decoration = InputFieldDecoration::make();
        std::optional<double> lineHeight;
        kit::editor::TextCapitalization mobileTextCapitalization = kit::editor::TextCapitalization::sentences;
        kit::editor::TextInputType mobileTextInputType;
        std::function<void(const QString&)> onChanged;
        TextFieldCallback onDismissed = unfocusTextField;
        std::function<void(AttributedTextEditingController&, kit::editor::TextInputAction)> onMobileTextInputAction;
        TextFieldCallback onSubmitted = unfocusTextField;  // empty: Enter is not handled
        TextFieldCallback onTapOutside = unfocusTextField;
        std::optional<QMarginsF> padding;
    };

    explicit InputField(Props props, QWidget* parent = nullptr);
    ~InputField() override;

    void setProps(Props props);
    const Props& props() const { return props_; }

    AttributedTextEditingController& controller() const { return *controller_; }
    kit::FocusNode& focusNode() const { return *focusNode_; }
    kit::editor::AttributedTextField& textField() const { return *textField_; }
    kit::editor::InputMethodController& inputMethod() const { return *inputMethod_; }
    bool isHovered() const { return hovered_; }
    bool hasFocus() const;
    QColor shownBackground() const;
    QColor shownBorder() const;

    static QList<QWidget*> defaultLeadingBuilder(InputField&) { return {}; }
    // The clear button and a gap of 10.
    static QList<QWidget*> defaultTrailingBuilder(InputField& field);

    QSize sizeHint() const override;

signals:
    // Focus, text or hover changed.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void takeController();
    void applyEnabled();
    void rebuildText();
    std::vector<kit::editor::TextFieldKeyboardHandler> keyboardHandlers();

    Props props_;
    std::unique_ptr<AttributedTextEditingController> ownedController_;
    AttributedTextEditingController* controller_ = nullptr;
    std::unique_ptr<kit::editor::InputMethodController> inputMethod_;
    kit::editor::AttributedTextField* textField_ = nullptr;
    kit::FocusNode* focusNode_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    kit::Subscription subscription_;
    QString lastText_;
    bool hovered_ = false;
};

// The clear button: visible with text and focus or hover; while hidden it keeps its place and
// still clears on a tap. Its focus node is skipped by focus traversal.
class InputFieldClearButton final : public QWidget {
    Q_OBJECT
public:
    InputFieldClearButton(double iconSize, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    QWidget* button() const { return button_; }

private:
    QWidget* button_;
    bool shown_ = true;
};

}  // namespace zyn
