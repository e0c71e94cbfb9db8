#include "ui/zyn_design/src/widgets/form/form_input_field.h"

#include "kit/widgets/color_math.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zyn {

QColor formFieldBackground(FormInputFieldVariant variant, const QuillaneThemeData& theme, bool isEnabled,
                           bool isHovered, bool hasFocus) {
    if (variant != FormInputFieldVariant::error)
        return InputFieldDecoration::defaultResolveBackgroundColor(theme, isEnabled, isHovered, hasFocus);
    return kit::withOpacity(accentRed(), hasFocus ? 0.16 : isHovered ? 0.12 : 0.08);
}

QColor formFieldBorder(FormInputFieldVariant variant, const QuillaneThemeData& theme, bool isEnabled, bool isHovered,
                       bool hasFocus) {
    if (variant != FormInputFieldVariant::error)
        return InputFieldDecoration::defaultResolveBorderColor(theme, isEnabled, isHovered, hasFocus);
    return hasFocus ? accentRed() : kit::withOpacity(accentRed(), 0.15);
}

namespace {
QWidget* gap(int width) {
    auto* w = new QWidget;
    w->setFixedWidth(width);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}
}  // namespace

FormInputField::FormInputField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent);
    const auto& c = theme.colorScheme();
    const auto variant = props_.variant;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!props_.primaryLabel.isEmpty()) {
        auto* label = new QLabel(props_.primaryLabel, this);
        label->setFont(theme.textTheme().controlsSingle.toFont());
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, variant == FormInputFieldVariant::disabled ? c.textSecondary : c.textPrimary);
        label->setPalette(p);
        column->addWidget(label);
        column->addSpacing(10);
    }
    InputField::Props field;
    field.controller = props_.controller;
    field.autofocus = props_.autofocus;
    field.decoration = InputFieldDecoration::make();
    field.decoration.isEnabled = variant != FormInputFieldVariant::disabled;
    field.decoration.hintText = props_.hintText;
    field.decoration.resolveBackgroundColor = [variant](const QuillaneThemeData& t, bool e, bool h, bool f) {
        return formFieldBackground(variant, t, e, h, f);
    };
    field.decoration.resolveBorderColor = [variant](const QuillaneThemeData& t, bool e, bool h, bool f) {
        return formFieldBorder(variant, t, e, h, f);
    };
    auto trailing = props_.trailing;
    field.trailingBuilder = [variant, trailing](InputField& f) {
        QList<QWidget*> list = InputField::defaultTrailingBuilder(f);
        if (variant == FormInputFieldVariant::success || variant == FormInputFieldVariant::error) {
            const bool ok = variant == FormInputFieldVariant::success;
            auto* icon = new QuillaneIcon({ok ? QuillaneIcons::check : QuillaneIcons::error, 16.0,
                                           ok ? QuillaneTheme::of(&f).colorScheme().green : accentRed()});
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            list << icon << gap(10);
        }
        if (!trailing.empty()) {
            for (const auto& t : trailing) list << t();
            list << gap(2);  // 2.5, on whole pixels
        } else {
            list << gap(6);
        }
        return list;
    };
    field.onChanged = props_.onChanged;
    field.onSubmitted = props_.onSubmitted;
    field.onTapOutside = props_.onTapOutside;
    field_ = new InputField(std::move(field), this);
    column->addWidget(field_);
    if (!props_.tertiaryLabel.isEmpty()) {
        column->addSpacing(8);
        auto* message = new QLabel(props_.tertiaryLabel, this);
        message->setFont(theme.textTheme().metadataSingle.toFont());
        QPalette p = message->palette();
        p.setColor(QPalette::WindowText, variant == FormInputFieldVariant::error ? accentRed() : c.textSecondary);
        message->setPalette(p);
        column->addWidget(message);
    }
}

}  // namespace zyn
