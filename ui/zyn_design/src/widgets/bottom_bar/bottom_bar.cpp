/*
 * Lays out one child widget between rounded insets and paints the strip behind it, and wraps a
 * preset round ZynButton. In the bar, sizeHint(), heightForWidth() and contentRect() share
 * insets(), so the size asked for and the space given to the child agree. The border flag only
 * moves the target of border_, whose ticks repaint the line. The floating button settles its look
 * in the constructor and afterwards just forwards its inner button's size hint and keeps that
 * button as large as itself.
 */
#include "ui/zyn_design/src/widgets/bottom_bar/bottom_bar.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <QPainter>

#include <cmath>

namespace zyn {

ZynBottomNavigationBar::ZynBottomNavigationBar(QWidget* child, bool showTopBorder, QWidget* parent)
    : QWidget(parent),
      child_(child),
      showTopBorder_(showTopBorder),
      border_(this, kDurationMs, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [this] { update(); }) {
    border_.setTarget(showTopBorder ? 1.0 : 0.0);
    if (child_) {
        child_->setParent(this);
        child_->show();
    }
}

void ZynBottomNavigationBar::setShowTopBorder(bool show) {
    if (show == showTopBorder_) return;
    showTopBorder_ = show;
    border_.setTarget(show ? 1.0 : 0.0);
}

void ZynBottomNavigationBar::setSafeArea(QMarginsF safeArea) {
    safeArea_ = safeArea;
    updateGeometry();
    // A new safe area can leave the bar's own size as it was, and then no resize event comes, so
    // the child is placed here as well.
    if (child_) child_->setGeometry(contentRect());
}

// The line takes its one pixel whether it shows or not; the top safe area is not the bar's.
QMargins ZynBottomNavigationBar::insets() const {
    return {static_cast<int>(std::lround(safeArea_.left())), 1, static_cast<int>(std::lround(safeArea_.right())),
            static_cast<int>(std::lround(safeArea_.bottom()))};
}

QRect ZynBottomNavigationBar::contentRect() const { return rect().marginsRemoved(insets()); }

QSize ZynBottomNavigationBar::sizeHint() const {
    const QMargins m = insets();
    // A plain QWidget without a layout hints (-1, -1); raising it to 0 keeps the sum right. A 300
    // x 48 child over a bottom inset of 34 gives 300 x 83.
    const QSize content = child_ ? child_->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    return {content.width() + m.left() + m.right(), content.height() + m.top() + m.bottom()};
}

int ZynBottomNavigationBar::heightForWidth(int width) const {
    const QMargins m = insets();
    int content = 0;
    if (child_) {
        // The child is asked about the width left for it: 390 with side insets of 10 gives 370.
        // The clamp at 0 covers a bar narrower than its insets.
        const int inner = std::max(0, width - m.left() - m.right());
        content = child_->hasHeightForWidth() ? child_->heightForWidth(inner) : child_->sizeHint().height();
    }
    return std::max(0, content) + m.top() + m.bottom();
}

void ZynBottomNavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ColorScheme scheme = QuillaneTheme::of(this).colorScheme();
    painter.fillRect(rect(), scheme.background);
    QColor line = scheme.fill;
    // The fill colour may be translucent itself, so the animated share multiplies its alpha: 0.2
    // at a border value of 0.5 becomes 0.1.
    line.setAlphaF(static_cast<float>(line.alphaF() * border_.value()));
    if (line.alpha() > 0) painter.fillRect(QRect(0, 0, width(), 1), line);
}

void ZynBottomNavigationBar::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(contentRect());
}

ZynFloatingActionButton::ZynFloatingActionButton(Props props, QWidget* parent) : QWidget(parent) {
    ZynButton::Props button;
    button.onPressed = std::move(props.onPressed);
    button.padding = props.padding;
    button.borderRadius = 999;
    button.minSize = button.maxSize = button.fixedSize = QSizeF(48, 48);
    button.hitTargetPadding = props.hitTargetPadding;
    button.animationScale = 0.95;
    ZynButtonStyle::Overrides overrides;
    overrides.backgroundOverride = [](const InteractionState&, QColor) { return QColor::fromRgba(kBackground); };
    button.style = ZynButtonStyle::withOverrides(PlainZynButtonStyle::make(ZynButtonVariant::contained),
                                                 std::move(overrides));
    // button_ is a child of this widget, so Qt deletes it with the wrapper. props.icon can still
    // be read below, as only onPressed was moved out of props.
    button_ = new ZynButton(std::move(button), this);
    button_->setChild(new QuillaneIcon({.icon = props.icon, .size = 24.0, .color = QColor::fromRgba(kForeground)}));
    button_->show();
}

QSize ZynFloatingActionButton::sizeHint() const { return button_->sizeHint(); }

void ZynFloatingActionButton::resizeEvent(QResizeEvent*) { button_->setGeometry(rect()); }

}  // namespace zyn

#include "moc_bottom_bar.cpp"
