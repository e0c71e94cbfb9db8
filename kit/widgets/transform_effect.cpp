#include "kit/widgets/transform_effect.h"

#include <QPainter>

#include <algorithm>

namespace kit {

namespace {

// Whether a shown widget inside `widget` is drawn through a graphics effect.
bool hasEffectInside(const QWidget* widget) {
    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden()) continue;
        if ((child->graphicsEffect() && child->graphicsEffect()->isEnabled()) || hasEffectInside(child)) return true;
    }
    return false;
}

}  // namespace

TransformEffect::TransformEffect(QObject* parent) : QGraphicsEffect(parent) {}

bool TransformEffect::drawsAnEffectBelow(const QWidget* widget) const {
    return widget && widget->graphicsEffect() == this && hasEffectInside(widget);
}

void TransformEffect::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    update();
}

void TransformEffect::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void TransformEffect::setClipPath(std::optional<QPainterPath> clip) {
    clip_ = std::move(clip);
    update();
}

void TransformEffect::renderWithout(QWidget* widget, QPainter* painter, QPoint offset, QWidget::RenderFlags flags) {
    if (widget->graphicsEffect() != this || !isEnabled()) {
        widget->render(painter, offset, QRegion(), flags);
        return;
    }
    without_ = Without{widget, flags};
    widget->render(painter, offset, QRegion(), flags);
    without_.reset();
}

void TransformEffect::draw(QPainter* painter) {
    if (without_) {
        // Inside the effect's drawing Qt renders the widget as itself. The region is given: the
        // render under way leaves an empty one empty.
        QWidget* widget = without_->widget;
        widget->render(painter, QPoint(), QRegion(widget->rect()), without_->flags);
        return;
    }
    if (isIdentity() && !drawsAnEffectBelow(qobject_cast<const QWidget*>(parent()))) {
        drawSource(painter);
        return;
    }
    if (opacity_ <= 0) return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (picture.isNull()) return;
    if (isIdentity()) {
        // What it holds is drawn through a picture: drawn on the screen straight, a widget
        // below drawn through an effect of its own began a second painter on the window's
        // surface while this one held it, and painted nothing.
        painter->drawPixmap(offset, picture);
        return;
    }
    const QRectF bounds = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates));
    const QPointF centre = bounds.center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(painter->opacity() * opacity_);
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    if (clip_) {
        // The clip is in the widget's coordinates; the source's logical origin is its origin.
        painter->setClipPath(*clip_, Qt::IntersectClip);
    }
    painter->drawPixmap(offset, picture);
    painter->restore();
}

void setOffstage(QWidget* widget, bool offstage) { widget->setVisible(!offstage); }

void setFadeOpacity(QWidget* widget, double opacity) {
    auto* effect = qobject_cast<TransformEffect*>(widget->graphicsEffect());
    if (opacity < 1.0 && !effect) {
        effect = new TransformEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    if (!effect) return;
    effect->setOpacity(std::min(opacity, 1.0));
    if (effect->isIdentity()) widget->setGraphicsEffect(nullptr);
}

void setPaintsNothing(QWidget* widget, bool nothing) {
    auto* effect = qobject_cast<TransformEffect*>(widget->graphicsEffect());
    if (nothing && !effect) {
        effect = new TransformEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    if (!effect) return;
    effect->setOpacity(nothing ? 0.0 : 1.0);
    if (!nothing && effect->isIdentity()) widget->setGraphicsEffect(nullptr);
}

bool paintsNothing(const QWidget* widget) {
    auto* effect = qobject_cast<TransformEffect*>(widget->graphicsEffect());
    return effect && effect->opacity() == 0.0;
}

}  // namespace kit

#include "moc_transform_effect.cpp"
