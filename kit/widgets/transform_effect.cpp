#include "kit/widgets/transform_effect.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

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
    unclipped_ = QRegion();
    update();
}

void TransformEffect::setRoundedClip(const QRect& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    setClipPath(path);
    // The corners' squares, whole pixels, hold all the clip takes away inside the rectangle.
    const int corner = std::clamp(int(std::ceil(radius)), 0, std::min(rect.width(), rect.height()) / 2);
    unclipped_ = QRegion(rect.adjusted(corner, 0, -corner, 0)) + QRegion(rect.adjusted(0, corner, 0, -corner));
}

std::optional<QRegion> TransformEffect::regionNotDrawnAsPainted() const {
    if (scale_ != 1.0 || opacity_ != 1.0) return std::nullopt;
    if (!clip_) return QRegion();
    const auto* widget = qobject_cast<const QWidget*>(parent());
    if (!widget || unclipped_.isEmpty()) return std::nullopt;
    return QRegion(widget->rect()) - unclipped_;
}

std::optional<QRegion> regionCutAround(const QWidget* content) {
    QRegion cuts;
    for (const QWidget* at = content; at; at = at->parentWidget()) {
        const QGraphicsEffect* effect = at->graphicsEffect();
        if (effect && effect->isEnabled()) {
            const auto* transform = qobject_cast<const TransformEffect*>(effect);
            const std::optional<QRegion> cut = transform ? transform->regionNotDrawnAsPainted() : std::nullopt;
            if (!cut) return std::nullopt;
            if (!cut->isEmpty()) cuts += cut->translated(-content->mapTo(at, QPoint()));
        }
        if (at->isWindow()) break;
    }
    return cuts;
}

void movePaintedPixels(QWidget* content, int dy, const QRegion& cuts, const QRect& area) {
    // Qt moves the pixels of a widget it knows to be opaque and asks it to paint only the strip
    // that comes in. The widget paints nothing of its own, so it is opaque only for the move:
    // the strip is then painted with what lies behind it.
    const bool opaque = content->testAttribute(Qt::WA_OpaquePaintEvent);
    content->setAttribute(Qt::WA_OpaquePaintEvent, true);
    if (area.isValid()) content->scroll(0, dy, area);
    else content->scroll(0, dy);
    content->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    // Where an effect around cuts the picture (a rounded corner), the pixels moved into the cut
    // were drawn uncut, and those moved out of it were cut.
    const QRect moved = area.isValid() ? area & content->rect() : content->rect();
    if (!cuts.isEmpty()) content->update((cuts + cuts.translated(0, dy)) & moved);
}

bool TransformEffect::drawClippedInParts(QPainter* painter, QWidget* widget) {
    // What Qt exposes of the widget: the engine's system clip, in device pixels.
    const QRegion system = painter->paintEngine() ? painter->paintEngine()->systemClip() : QRegion();
    bool invertible = false;
    const QTransform toWidget = painter->deviceTransform().inverted(&invertible);
    if (system.isEmpty() || !invertible || !toWidget.isAffine() || toWidget.isRotating()) return false;
    const QRegion exposed = toWidget.map(system) & widget->rect();
    if (exposed.isEmpty()) return true;
    if (hasEffectInside(widget)) {
        drawExposedThroughPicture(painter, widget, exposed);
        return true;
    }
    const QRegion straight = exposed & unclipped_;
    // QWidget::render puts the top left of the region it renders at the offset it is given.
    if (!straight.isEmpty()) widget->render(painter, straight.boundingRect().topLeft(), straight, QWidget::DrawChildren);
    const QRegion corners = exposed - unclipped_;
    if (corners.isEmpty()) return true;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // The parts side by side (both corners of the card's top or bottom) go through one picture
    // of their band: one render of the widget and one clip for both.
    std::map<std::pair<int, int>, QRegion> bands;
    for (const QRect& part : corners) bands[{part.top(), part.height()}] += part;
    for (const auto& [band, parts] : bands) {
        const QRect box = parts.boundingRect();
        QPixmap picture(box.size() * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            QPainter into(&picture);
            widget->render(&into, QPoint(), parts, QWidget::DrawChildren);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(*clip_, Qt::IntersectClip);
        painter->drawPixmap(box.topLeft(), picture);
        painter->restore();
    }
    return true;
}

void TransformEffect::drawExposedThroughPicture(QPainter* painter, QWidget* widget, const QRegion& exposed) {
    // Parts of the exposed region go through one picture while the picture of them all is
    // hardly larger than theirs apart; parts far from each other (the strip under a growing row
    // at the top, the corners at the bottom, a scroll bar's column at the side) each through a
    // picture of their own, rather than one picture of the whole card between them.
    constexpr std::int64_t kSlack = 4096;
    const auto area = [](const QRect& box) { return std::int64_t(box.width()) * box.height(); };
    struct Group {
        QRegion parts;
        QRect box;
    };
    std::vector<Group> groups;
    // A region of many parts (rarely seen) goes through one picture, as its grouping would cost
    // more than it spares.
    constexpr int kGroupedParts = 32;
    if (exposed.rectCount() > kGroupedParts) groups.push_back({exposed, exposed.boundingRect()});
    else
        for (const QRect& part : exposed) groups.push_back({QRegion(part), part});
    for (bool merged = true; merged && groups.size() > 1;) {
        merged = false;
        for (std::size_t a = 0; a < groups.size() && !merged; ++a)
            for (std::size_t b = a + 1; b < groups.size() && !merged; ++b) {
                const QRect both = groups[a].box | groups[b].box;
                if (area(both) > area(groups[a].box) + area(groups[b].box) + kSlack) continue;
                groups[a].parts += groups[b].parts;
                groups[a].box = both;
                groups.erase(groups.begin() + std::ptrdiff_t(b));
                merged = true;
            }
    }
    picturedPixels_ = 0;
    for (const Group& group : groups) drawThroughPicture(painter, widget, group.parts);
}

void TransformEffect::drawThroughPicture(QPainter* painter, QWidget* widget, const QRegion& exposed) {
    // Rendered into a picture of its own, a widget below drawn through an effect begins its
    // painter there, not on the window's surface this painter holds. Only the exposed part is
    // rendered: the rest of the card (its toolbar, a banner, the rows that did not change) is
    // not painted again.
    const QRect box = exposed.boundingRect();
    picturedPixels_ += std::int64_t(box.width()) * box.height();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap picture(box.size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), exposed, QWidget::DrawChildren);
    const QRegion straight = exposed & unclipped_;
    if (!straight.isEmpty()) {
        painter->save();
        painter->setClipRegion(straight, Qt::IntersectClip);
        painter->drawPixmap(box.topLeft(), picture);
        painter->restore();
    }
    const QRegion corners = exposed - unclipped_;
    if (corners.isEmpty()) return;
    // Each corner's part of the picture under the clip alone: a clip region beside the path
    // would cost the path's antialiased edge where the exposed region is not a rectangle.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(*clip_, Qt::IntersectClip);
    for (const QRect& part : corners) {
        const QRectF source(QPointF(part.topLeft() - box.topLeft()) * dpr, QSizeF(part.size()) * dpr);
        painter->drawPixmap(QRectF(part), picture, source);
    }
    painter->restore();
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
    QWidget* widget = qobject_cast<QWidget*>(parent());
    if (clip_ && !unclipped_.isEmpty() && scale_ == 1.0 && opacity_ == 1.0 && widget && widget->graphicsEffect() == this &&
        drawClippedInParts(painter, widget)) {
        return;
    }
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
