/*
 * Swaps one child widget for another, fading between them when the key changes. setChild() keeps a
 * picture of the outgoing child and restarts progress_; each tick then reaches onProgress(), which
 * sets the new child's opacity and repaints, while paintEvent() draws the picture at the remaining
 * opacity.
 */
#include "ui/zyn_design/src/widgets/loaders/state_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace zyn {

namespace {
const kit::Curve& switchCurve() {
    static const kit::Curve curve = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93);
    return curve;
}
}  // namespace

StateSwitcher::StateSwitcher(QWidget* parent, std::int64_t durationMs)
    : QWidget(parent), progress_(this, durationMs, switchCurve(), [this] { onProgress(); }) {
    progress_.setTarget(1);
}

void StateSwitcher::setChild(QWidget* child, const QString& key) {
    const bool animate = child_ && key != key_ && isVisible();
    if (child_) {
        // The outgoing state fades as a picture of itself.
        if (animate) previous_ = child_->grab();
        child_->hide();
        child_->deleteLater();
    }
    child_ = child;
    key_ = key;
    child->setParent(this);
    child->setGeometry(rect());
    if (animate) {
        auto* effect = new QGraphicsOpacityEffect(child);
        // Starts transparent so that show() below does not flash the new child at full strength.
        effect->setOpacity(0);
        child->setGraphicsEffect(effect);
        progress_.jumpTo(0);
        progress_.setTarget(1);
    }
    child->show();
    updateGeometry();
    update();
}

void StateSwitcher::onProgress() {
    const double t = progress_.value();
    if (child_) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child_->graphicsEffect())) {
            // Removing the effect deletes it, so the settled child paints directly again.
            if (t >= 1 && !progress_.isAnimating()) child_->setGraphicsEffect(nullptr);
            else effect->setOpacity(t);
        }
    }
    if (t >= 1 && !progress_.isAnimating()) previous_ = QPixmap();
    update();
}

QSize StateSwitcher::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void StateSwitcher::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

void StateSwitcher::paintEvent(QPaintEvent*) {
    if (previous_.isNull()) return;
    QPainter painter(this);
    // At progress 0.25 the old picture is drawn at 0.75 and the new child at 0.25.
    painter.setOpacity(1 - progress_.value());
    painter.drawPixmap(0, 0, previous_);
}

}  // namespace zyn

#include "moc_state_switcher.cpp"
