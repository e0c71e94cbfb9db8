/*
 * Shows a checkbox and its label as one pressable row. The mouse handlers only change the hovered
 * and pressed flags, and refresh() carries these and the props to the box and label, so each
 * change must end in a refresh(). The row never flips its own value: it calls onTap, and a new
 * value comes back through setProps().
 */
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/toggles/checkbox_button_base.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace zyn {

FormInputCheckbox::FormInputCheckbox(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    box_ = new ZynCheckboxButtonBase({}, this);
    // Box and label let the mouse through, so that a press on either reaches the row's own
    // handlers.
    box_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(box_, 0, Qt::AlignTop);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label_, 1, Qt::AlignTop);
    QuillaneTheme::depend(this, [this] { refresh(); });
    refresh();
}

void FormInputCheckbox::setProps(Props props) {
    props_ = std::move(props);
    refresh();
}

void FormInputCheckbox::refresh() {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const kit::TextStyle style = theme.textTheme().controlsMulti;
    label_->setText(props_.label);
    label_->setFont(style.toFont());
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText,
                     props_.secondaryLabel ? theme.colorScheme().textSecondary : theme.colorScheme().textPrimary);
    label_->setPalette(palette);
    // The first line centres on the box: box / 2 − font size / 2 − 2 (1 on the desktop).
    const int top = int(ZynCheckboxButtonBase::boxSize() / 2 - style.size / 2 - 2);
    // A font large against the box makes the offset negative, hence the floor of 0.
    label_->setContentsMargins(0, std::max(0, top), 0, 0);
    // The flags are masked here, not reset, so a row enabled under the pointer looks hovered at
    // once.
    box_->setProps({std::nullopt, std::nullopt, std::nullopt, props_.enabled && pressed_, props_.enabled && hovered_,
                    props_.value});
}

void FormInputCheckbox::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    refresh();
}

void FormInputCheckbox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    refresh();
}

void FormInputCheckbox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !props_.enabled) return QWidget::mousePressEvent(event);
    pressed_ = true;
    refresh();
}

void FormInputCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the checks, so a release outside the row drops the pressed look without a
    // tap.
    const bool was = std::exchange(pressed_, false);
    refresh();
    if (was && props_.enabled && rect().contains(event->position().toPoint()) && props_.onTap) {
        // A copy, because the callback may call setProps(), which replaces the stored function
        // while it runs.
        auto onTap = props_.onTap;
        onTap();
    }
}

}  // namespace zyn

#include "moc_form_input_checkbox.cpp"
