#pragma once

#include "ui/zyn_design/src/widgets/input_fields/input_field.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace zyn {
class QuillaneIcon;
}

namespace zyn {

enum class FormInputFieldVariant { normal, error, disabled, success };

// The error red's fill and border by state; the other variants keep the input field's colours.
QColor formFieldBackground(FormInputFieldVariant variant, const QuillaneThemeData& theme, bool isEnabled,
                           bool isHovered, bool hasFocus);
QColor formFieldBorder(FormInputFieldVariant variant, const QuillaneThemeData& theme, bool isEnabled, bool isHovered,
                       bool hasFocus);

// The labelled field of forms: a label above an input field, a message below, and the variant's
// colours and status icon (check in green for success, error in red).
class FormInputField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        AttributedTextEditingController* controller = nullptr;
        bool autofocus = false;
        FormInputFieldVariant variant = FormInputFieldVariant::normal;
        QString hintText;
        QString primaryLabel;
        QString tertiaryLabel;
        std::vector<std::function<QWidget*()>> trailing;
        std::function<void(const QString&)> onChanged;
        TextFieldCallback onSubmitted = unfocusTextField;
        TextFieldCallback onTapOutside = unfocusTextField;
    };
    explicit FormInputField(Props props, QWidget* parent = nullptr);
    InputField& field() const { return *field_; }
    FormInputFieldVariant variant() const { return props_.variant; }
    // Turns the field to another variant and message in place: the text, the caret and the
    // keyboard focus stay (a field turned disabled gives its focus up).
    void setVariant(FormInputFieldVariant variant, const QString& tertiaryLabel);
    QString tertiaryLabel() const { return props_.tertiaryLabel; }
    // The message under the field (hidden while there is none).
    QLabel* messageLabel() const { return message_; }

private:
    InputField::Props fieldProps() const;
    void applyVariant();

    Props props_;
    InputField* field_ = nullptr;
    QLabel* label_ = nullptr;
    QWidget* messageGap_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* status_ = nullptr;  // the status icon with its gap, shown for success and error
    QuillaneIcon* statusIcon_ = nullptr;
};

}  // namespace zyn
