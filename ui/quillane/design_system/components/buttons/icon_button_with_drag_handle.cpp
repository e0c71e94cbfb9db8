/*
 * Paints the handle icon beside a filled box with the block's icon, and turns a left click into a
 * call of the tap action. Enter, leave and move events meet in updateHovering, and color() joins
 * that flag with the highlighted property at paint time. A press only sets pressed_; the release
 * decides whether it was a tap.
 */
#include "ui/quillane/design_system/components/buttons/icon_button_with_drag_handle.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillane {

IconButtonWithDragHandle::IconButtonWithDragHandle(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
    setCursor(Qt::PointingHandCursor);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    setFixedSize(kWidth, kHeight);
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

void IconButtonWithDragHandle::setProps(Props props) {
    props_ = std::move(props);
    update();
}

QColor IconButtonWithDragHandle::color() const {
    const auto& scheme = zyn::QuillaneTheme::of(this).colorScheme();
    return hovering_ || props_.highlighted ? scheme.textPrimary : scheme.textSecondary;
}

void IconButtonWithDragHandle::paintEvent(QPaintEvent*) {
    const auto& scheme = zyn::QuillaneTheme::of(this).colorScheme();
    const QColor colour = color();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const zyn::IconThemeData defaults{double(kIconSize), colour, 1};
    // 36 - 20 leaves 16 pixels for the handle icon, so the box starts at x = 16 and fills the full
    // height of 20.
    const double handleWidth = kWidth - kBox;
    zyn::paintQuillaneIcon(painter, QRectF(0, 0, handleWidth, kHeight),
                           {.icon = zyn::QuillaneIcons::handle, .size = double(kIconSize), .color = colour}, defaults);
    const QRectF box(handleWidth, (kHeight - kBox) / 2.0, kBox, kBox);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, colour);
    zyn::paintQuillaneIcon(painter, box,
                           {.icon = props_.blockIcon, .size = double(kIconSize), .color = scheme.background},
                           {double(kIconSize), scheme.background, 1});
}

void IconButtonWithDragHandle::updateHovering(bool hovering) {
    // Moves arrive in quick succession; only a real change causes a repaint.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    update();
}

void IconButtonWithDragHandle::enterEvent(QEnterEvent*) { updateHovering(true); }

void IconButtonWithDragHandle::leaveEvent(QEvent*) { updateHovering(false); }

void IconButtonWithDragHandle::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held, Qt keeps sending moves from outside the widget, so the position has
    // to be tested here.
    updateHovering(rect().contains(event->position().toPoint()));
}

// The latest button counts: a right press while the left one is held clears pressed_, and the left
// release is then no tap.
void IconButtonWithDragHandle::mousePressEvent(QMouseEvent* event) {
    // The whole row takes the press, the gaps between its icons too.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void IconButtonWithDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // The action runs last, with pressed_ already cleared, so code that it calls finds no press
    // pending.
    if (tap && props_.onTap) props_.onTap();
}

}  // namespace quillane

#include "moc_icon_button_with_drag_handle.cpp"
