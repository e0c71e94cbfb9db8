/*
 * Implements scrolling around one ScrollPosition per view, which holds the clamped offset. Wheel
 * input, reveals and animations change the position, its changed signal runs relayout(), and
 * relayout() moves the content widget by the negative offset. Layout in turn feeds the extents
 * back into the position, silently, so the two don't call each other in a loop. Free functions
 * style the scroll bar and walk the parents to find or drive the views around a widget.
 */
#include "kit/widgets/scroll_view.h"

#include "kit/widgets/scroll_behavior.h"

#include <QColor>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace kit {

QColor thinScrollBarThumb(bool dark) { return dark ? QColor(255, 255, 255, 72) : QColor(0, 0, 0, 64); }

void styleThinScrollBar(QScrollBar& bar, const QColor& thumb) {
    // Hovering multiplies the opacity by 1.6, capped at opaque: an alpha of 64 becomes about 102.
    const QColor hovered = QColor::fromRgbF(thumb.redF(), thumb.greenF(), thumb.blueF(), std::min(1.0f, thumb.alphaF() * 1.6f));
    const auto rgba = [](const QColor& c) { return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()); };
    bar.setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; border: none; margin: 0; }"
                                     "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; margin: 2px 4px; }"
                                     "QScrollBar::handle:vertical:hover { background: %2; }"
                                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
                                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                          .arg(rgba(thumb), rgba(hovered)));
}

ScrollPosition::ScrollPosition(QWidget* owner)
    : QObject(owner), driver_(std::make_unique<AnimationDriver>(owner, AnimationDriver::Options{1})) {
    // The driver's value is the fraction of the way from from_ to to_: between 100 and 300, a
    // value of 0.25 sets 150.
    driver_->addListener([this] { set(from_ + (to_ - from_) * driver_->value(), true); });
}

void ScrollPosition::setExtents(double maxExtent, double viewportExtent) {
    const double before = max_, viewportBefore = viewport_;
    max_ = std::max(0.0, maxExtent);
    viewport_ = std::max(0.0, viewportExtent);
    // max_ is already updated, since set() clamps against it: an offset of 400 becomes 300 when
    // the maximum drops to 300. It must stay silent because BoxScrollView::relayout() calls this,
    // and changed would enter relayout() again.
    if (pixels_ > max_) set(max_, false);
    if (max_ != before || viewport_ != viewportBefore) emit metricsChanged();
}

void ScrollPosition::set(double pixels, bool notify) {
    const double clamped = std::clamp(pixels, 0.0, max_);
    if (clamped == pixels_) return;
    pixels_ = clamped;
    if (notify) emit changed();
}

void ScrollPosition::jumpTo(double pixels) {
    // A running animation would otherwise overwrite the jump at its next tick.
    driver_->stop();
    set(pixels, true);
}

void ScrollPosition::animateTo(double pixels, std::int64_t durationMs, Curve curve) {
    // Both ends are set before the driver is reset, so a listener call at value 0 yields the
    // current offset and moves nothing.
    from_ = pixels_;
    to_ = std::clamp(pixels, 0.0, max_);
    driver_->setValue(0);
    driver_->animateTo(1, durationMs, std::move(curve));
}

void ScrollPosition::correctBy(double delta) {
    // Shifting the ends as well keeps a running animation in step with the content: halfway from
    // 100 to 200, a delta of 30 gives 130 to 230 and an offset of 180.
    from_ += delta;
    to_ += delta;
    set(pixels_ + delta, false);
}

void revealInAncestors(QWidget* widget, QRectF rect, std::int64_t durationMs) {
    QWidget* current = widget;
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* revealer = dynamic_cast<Revealer*>(w)) {
            // rect is in the coordinates of current, which is the widget itself at first and then
            // the last view that revealed it. Ancestors that aren't revealers are passed over
            // without changing either.
            revealer->reveal(current, rect, durationMs);
            // From here on the rectangle is the part of the view that showed it.
            rect = QRectF(current->mapTo(w, rect.topLeft().toPoint()), rect.size()).intersected(QRectF(w->rect()));
            current = w;
        }
    }
}

ScrollableView* ScrollableView::nearest(const QWidget* widget) {
    // The search starts at the parent, so a scrolling view is never its own nearest.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* view = dynamic_cast<ScrollableView*>(w)) return view;
    }
    return nullptr;
}

BoxScrollView::BoxScrollView(ScrollAxis axis, QWidget* parent)
    : QWidget(parent), axis_(axis), position_(new ScrollPosition(this)) {
    connect(position_, &ScrollPosition::changed, this, [this] { relayout(); });
}

void BoxScrollView::setContent(QWidget* content) {
    if (content_) content_->removeEventFilter(this);
    content_ = content;
    content->setParent(this);
    content->installEventFilter(this);
    // setParent() hides a widget, so the content has to be shown again.
    content->show();
    relayout();
}

bool BoxScrollView::eventFilter(QObject* watched, QEvent* event) {
    // The content sits in no layout of this view, so a change of its size hint only becomes known
    // through its LayoutRequest.
    if (watched == content_ && event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::eventFilter(watched, event);
}

void BoxScrollView::resizeEvent(QResizeEvent*) { relayout(); }

void BoxScrollView::relayout() {
    if (!content_) return;
    // A content without a size hint (no layout) counts by its fixed, minimum size.
    const QSize hint = content_->sizeHint().expandedTo(content_->minimumSize());
    const bool vertical = axis_ == ScrollAxis::vertical;
    // The content is never shorter than the view. In a view 300 high, a hint of 1000 gives a
    // maximum offset of 700, while a hint of 200 is stretched to 300 and gives 0.
    const int extent = vertical ? std::max(hint.height(), height()) : std::max(hint.width(), width());
    const int viewport = vertical ? height() : width();
    position_->setExtents(extent - viewport, viewport);
    // Read after setExtents(), which may have clamped it. Only the geometry is rounded to whole
    // pixels; the position keeps its fraction, so slow animations don't lose movement.
    const int offset = static_cast<int>(std::lround(position_->pixels()));
    if (vertical) content_->setGeometry(0, -offset, width(), extent);
    else content_->setGeometry(-offset, 0, extent, height());
}

void BoxScrollView::wheelEvent(QWheelEvent* event) {
    // Angle deltas are in eighths of a degree; at 2 pixels per degree, a usual notch of 120
    // scrolls 30 pixels. Devices that report pixels are followed exactly.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 8 * 2 : event->pixelDelta();
    // A horizontal view also follows a plain vertical wheel when there is no sideways movement.
    const int along = axis_ == ScrollAxis::vertical ? delta.y() : (delta.x() != 0 ? delta.x() : delta.y());
    const double before = position_->pixels();
    switch (ScrollBehavior::of(this).physics) {
    case ScrollPhysics::clamping: position_->jumpTo(before - along); break;  // the position clamps
    }
    // At an end the wheel goes on to an outer view.
    event->setAccepted(position_->pixels() != before);
}

void BoxScrollView::reveal(QWidget* descendant, const QRectF& rect, std::int64_t durationMs) {
    if (!content_ || !(descendant == content_ || content_->isAncestorOf(descendant))) return;
    // Content coordinates don't depend on the current scrolling, so they compare directly with
    // offsets.
    const QRectF inContent(descendant->mapTo(content_, rect.topLeft().toPoint()), rect.size());
    const bool vertical = axis_ == ScrollAxis::vertical;
    const double lead = vertical ? inContent.top() : inContent.left();
    const double trail = vertical ? inContent.bottom() : inContent.right();
    const double view = vertical ? height() : width();
    const double now = position_->pixels();
    double target = now;
    if (lead < now) target = lead;
    else if (trail > now + view) target = std::min(lead, trail - view);
    if (target == now) return;
    if (durationMs > 0) position_->animateTo(target, durationMs);
    else position_->jumpTo(target);
}

std::optional<double> BoxScrollView::offsetToReveal(const QWidget* descendant, const QRectF& rect,
                                                    double alignment) const {
    if (!content_ || !(descendant == content_ || content_->isAncestorOf(descendant))) return std::nullopt;
    const QRectF inContent(descendant->mapTo(content_, rect.topLeft().toPoint()), rect.size());
    const bool vertical = axis_ == ScrollAxis::vertical;
    const double lead = vertical ? inContent.top() : inContent.left();
    const double extent = vertical ? inContent.height() : inContent.width();
    const double view = vertical ? height() : width();
    // For a rectangle of 100 at 500 in a view of 300, alignment 0 gives 500, 0.5 gives 400 and 1
    // gives 300.
    return lead - (view - extent) * alignment;
}

}  // namespace kit

#include "moc_scroll_view.cpp"
