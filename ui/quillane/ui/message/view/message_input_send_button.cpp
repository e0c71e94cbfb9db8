/*
 * Draws a circular button that calls one stored callback when clicked or when Space or Enter is
 * pressed on it. Hover events set the target, duration and curve of a single animated value; each
 * of its changes repaints, and painting turns the value into a scale about the centre. Press and
 * focus feed the same painting, which picks the colours anew each time.
 */
#include "ui/quillane/ui/message/view/message_input_send_button.h"

#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/interaction.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillane {

namespace {

constexpr std::int64_t kGrowMs = 60, kShrinkMs = 10;
constexpr double kGrowth = 0.1;

}  // namespace

MessageInputSendButton::MessageInputSendButton(std::function<void()> onSend, QWidget* parent)
    : QWidget(parent), onSend_(std::move(onSend)) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the button but a click doesn't focus it, so clicking leaves the keyboard where
    // it was.
    setFocusPolicy(Qt::TabFocus);
    growth_ = std::make_unique<kit::AnimatedValue<double>>(this, kGrowMs, kit::Curve::cubic(0.24, 0.22, 0.13, 1.0), [this] { update(); });
    growth_->jumpTo(0);
}

MessageInputSendButton::~MessageInputSendButton() = default;

// The animated value runs from 0 to 1, so halfway through the growth gives 1 + 0.1 * 0.5 = 1.05.
double MessageInputSendButton::shownScale() const { return 1.0 + kGrowth * growth_->value(); }

bool MessageInputSendButton::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter) {
        growth_->setDurationMs(kGrowMs);
        growth_->setCurve(kit::Curve::cubic(0.24, 0.22, 0.13, 1.0));
        growth_->setTarget(1);
    } else if (event->type() == QEvent::HoverLeave) {
        growth_->setDurationMs(kShrinkMs);
        growth_->setCurve(kit::curves::easeInOut());
        growth_->setTarget(0);
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        update();
    }
    return QWidget::event(event);
}

void MessageInputSendButton::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QColor background = theme.colorScheme().blue, foreground = QColor::fromRgba(0xFFF7F7FF);
    if (pressed_ || hasFocus()) {
        kit::InteractionState state;
        state.pressed = pressed_;
        state.focused = hasFocus();
        const zyn::ZynButtonStylePtr bright = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::bright);
        background = bright->resolveBackground(theme, state);
        foreground = bright->resolveForeground(theme, state);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = shownScale();
    // Moving the origin to the centre before scaling, and back after it, keeps the circle centred;
    // scaling alone would push it right and down.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    painter.translate(-width() / 2.0, -height() / 2.0);
    // Drawn inside its box at rest, so the growth stays within the widget's margin of the box.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawEllipse(circle);
    zyn::paintQuillaneIcon(painter, QRectF(circle.center() - QPointF(8, 8), QSizeF(16, 16)), {zyn::QuillaneIcons::arrow_up, 16, foreground},
                           zyn::iconDefaultsAt(this));
}

void MessageInputSendButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void MessageInputSendButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the button counts, so dragging off before letting go cancels the
    // press.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    if (click && onSend_) onSend_();
}

void MessageInputSendButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onSend_) onSend_();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that the parent can still
    // handle them.
    QWidget::keyPressEvent(event);
}

}  // namespace quillane

#include "moc_message_input_send_button.cpp"
