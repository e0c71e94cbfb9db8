/*
 * Builds a form field as a vertical stack of an optional label, an InputField, and a message with
 * a gap above it. The constructor makes the widgets once and finishes with applyVariant; later
 * changes go through setVariant, which recolours and shows or hides them without replacing the
 * input. props_ holds the current variant and message, and both fieldProps and applyVariant read
 * them from there. The colours inside the box come from the two formField functions, which the
 * InputField calls through its decoration as its hover and focus state changes.
 */
#include "ui/zyn_design/src/widgets/form/form_input_field.h"

#include "kit/widgets/color_math.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace zyn {

QColor formFieldBackground(FormInputFieldVariant variant, const QuillaneThemeData& theme, bool isEnabled,
                           bool isHovered, bool hasFocus) {
    // Only the error variant has its own fill. Focus is tested before hover, so an error field
    // that is both hovered and focused gets 0.16, not 0.12, and one that is neither gets 0.08.
    if (variant != FormInputFieldVariant::error)
        return InputFieldDecoration::defaultResolveBackgroundColor(theme, isEnabled, isHovered, hasFocus);
    return kit::withOpacity(accentRed(), hasFocus ? 0.16 : isHovered ? 0.12 : 0.08);
}

QColor formFieldBorder(FormInputFieldVariant variant, const QuillaneThemeData& theme, bool isEnabled, bool isHovered,
                       bool hasFocus) {
    if (variant != FormInputFieldVariant::error)
        return InputFieldDecoration::defaultResolveBorderColor(theme, isEnabled, isHovered, hasFocus);
    // Hover does not affect the error border: it is the full red with focus and 15 percent of it
    // without.
    return hasFocus ? accentRed() : kit::withOpacity(accentRed(), 0.15);
}

namespace {
QWidget* gap(int width) {
    auto* w = new QWidget;
    w->setFixedWidth(width);
    // Mouse events pass through to the parent, so a press on a gap inside the InputField reaches
    // its mousePressEvent and focuses the text.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}
}  // namespace

FormInputField::FormInputField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!props_.primaryLabel.isEmpty()) {
        label_ = new QLabel(props_.primaryLabel, this);
        label_->setFont(theme.textTheme().controlsSingle.toFont());
        column->addWidget(label_);
        column->addSpacing(10);
    }
    // The status icon is made once and shown by the variant, so a variant change keeps the field.
    status_ = new QWidget(this);
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(0);
    statusIcon_ = new QuillaneIcon({QuillaneIcons::error, 16.0, accentRed()}, status_);
    statusRow->addWidget(statusIcon_);
    statusRow->addWidget(gap(10));
    // field_ is still null here, so fieldProps starts from default props. The controller and the
    // callbacks are added once below and later read back from the live field.
    InputField::Props field = fieldProps();
    field.controller = props_.controller;
    field.autofocus = props_.autofocus;
    auto trailing = props_.trailing;
    QPointer<QWidget> status = status_;
    // Run by the InputField's constructor, so status_ has to exist before field_ does. It captures
    // copies instead of this form. With two trailing widgets the row ends in: clear button, its
    // gap, status, first, second, 2 pixels; with none, the status is followed by 6 pixels.
    field.trailingBuilder = [status, trailing](InputField& f) {
        QList<QWidget*> list = InputField::defaultTrailingBuilder(f);
        if (status) list << status;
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
    // A widget instead of layout spacing, so that applyVariant can hide it together with the
    // message and an empty message takes no height.
    messageGap_ = gap(1);
    messageGap_->setFixedHeight(8);
    column->addWidget(messageGap_);
    message_ = new QLabel(this);
    message_->setFont(theme.textTheme().metadataSingle.toFont());
    column->addWidget(message_);
    applyVariant();
}

InputField::Props FormInputField::fieldProps() const {
    // Starting from the live props carries the controller, callbacks and builders over.
    // InputField::setProps then sees the same controller and leaves text and caret alone. The
    // decoration, by contrast, is rebuilt from make() on each call.
    InputField::Props field = field_ ? field_->props() : InputField::Props{};
    const auto variant = props_.variant;
    field.decoration = InputFieldDecoration::make();
    field.decoration.isEnabled = variant != FormInputFieldVariant::disabled;
    field.decoration.hintText = props_.hintText;
    // The variant is captured by value, so these resolvers stay at the variant they were made for;
    // a new variant needs new resolvers.
    field.decoration.resolveBackgroundColor = [variant](const QuillaneThemeData& t, bool e, bool h, bool f) {
        return formFieldBackground(variant, t, e, h, f);
    };
    field.decoration.resolveBorderColor = [variant](const QuillaneThemeData& t, bool e, bool h, bool f) {
        return formFieldBorder(variant, t, e, h, f);
    };
    return field;
}

void FormInputField::setVariant(FormInputFieldVariant variant, const QString& tertiaryLabel) {
    if (variant == props_.variant && tertiaryLabel == props_.tertiaryLabel) return;
    const bool decorationChanges = variant != props_.variant;
    props_.variant = variant;
    props_.tertiaryLabel = tertiaryLabel;
    // props_.variant must be stored before this, because fieldProps reads it. A change of message
    // alone skips the field.
    if (decorationChanges) field_->setProps(fieldProps());
    applyVariant();
}

void FormInputField::applyVariant() {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const auto variant = props_.variant;
    // There is no label widget when primaryLabel was empty at construction.
    if (label_) {
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, variant == FormInputFieldVariant::disabled ? c.textSecondary : c.textPrimary);
        label_->setPalette(p);
    }
    const bool ok = variant == FormInputFieldVariant::success;
    status_->setVisible(ok || variant == FormInputFieldVariant::error);
    // For the normal and disabled variants this sets the error icon too, which does not show
    // because status_ is hidden.
    statusIcon_->setProps({ok ? QuillaneIcons::check : QuillaneIcons::error, 16.0, ok ? c.green : accentRed()});
    const bool hasMessage = !props_.tertiaryLabel.isEmpty();
    message_->setText(props_.tertiaryLabel);
    QPalette p = message_->palette();
    p.setColor(QPalette::WindowText, variant == FormInputFieldVariant::error ? accentRed() : c.textSecondary);
    message_->setPalette(p);
    messageGap_->setVisible(hasMessage);
    message_->setVisible(hasMessage);
}

}  // namespace zyn

#include "moc_form_input_field.cpp"
