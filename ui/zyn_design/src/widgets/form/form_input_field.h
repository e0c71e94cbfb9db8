#pragma once

#include "ui/zyn_design/src/widgets/input_fields/input_field.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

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

private:
    Props props_;
    InputField* field_ = nullptr;
};

}  // namespace zyn
