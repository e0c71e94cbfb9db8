/*
 * Marks the hidden ends of a scroll view in two ways. ScrollFade paints the view's whole subtree
 * into an image and erases the ends, while ScrollViewOverflow and GradientOverflow lay coloured
 * strips over them. Both start from the view's changed and metricsChanged signals, turn the
 * position into metrics and leave the arithmetic to the scroll_hints functions.
 * makeGradientOverflowRow joins view, ScrollViewOverflow and GradientOverflow, so that a change in
 * the overflow lengths ends in setExtents.
 */
#include "ui/zyn_design/src/widgets/scroll_fade/scroll_fade.h"

#include <QChildEvent>
#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace zyn {

namespace {

ScrollHintMetrics metricsOf(kit::BoxScrollView& view) {
    return {view.position().pixels(), 0, view.position().maxExtent()};
}

}  // namespace

ScrollFade::ScrollFade(kit::BoxScrollView* child, double fadeExtent, QWidget* parent)
    : QWidget(parent), child_(child), fadeExtent_(fadeExtent) {
    child->setParent(this);
    child->show();
    watch(child);
    // Both notifications keep going to whoever else listens: these are plain connections.
    connect(&child->position(), &kit::ScrollPosition::changed, this, [this] { readMetrics(); });
    connect(&child->position(), &kit::ScrollPosition::metricsChanged, this, [this] { readMetrics(); });
}

void ScrollFade::readMetrics() {
    if (!child_) return;
    axis_ = child_->axis();
    setMetrics(metricsOf(*child_));
}

void ScrollFade::setMetrics(const ScrollHintMetrics& metrics) {
    state_ = scrollFadeState(metrics);
    // Repaints even when the state is the same, since the offset may have moved the content held
    // in the layer.
    QWidget::update();
}

QSize ScrollFade::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }
QSize ScrollFade::minimumSizeHint() const { return child_ ? child_->minimumSizeHint() : QSize(); }

void ScrollFade::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

// Recurses through the widgets below; layouts and other plain objects do not paint and are left
// out. Installing the same filter on a widget again leaves just one in place.
void ScrollFade::watch(QObject* object) {
    if (!object->isWidgetType()) return;
    object->installEventFilter(this);
    for (QObject* c : object->children()) watch(c);
}

bool ScrollFade::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
        // On screen the subtree is drawn only through this widget's layer. A descendant painted
        // on its own (an opaque one, without the stack beneath it) asks for the layer again.
        if (rendering_) break;
        // While the flag is set, the layer already holds the watched widget. Without the check
        // each swallowed paint would ask for another, and the repaints would never end.
        if (!paintedThisPass_) QWidget::update();
        return true;
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::ChildRemoved:
        static_cast<QChildEvent*>(event)->child()->removeEventFilter(this);
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollFade::paintEvent(QPaintEvent* event) {
    if (!child_ || child_->width() <= 0 || child_->height() <= 0) return;
    const double dpr = devicePixelRatioF();
    const QRect area = child_->geometry();
    // Sized in device pixels: a 300 by 200 view at a ratio of 1.5 gets a 450 by 300 image, and the
    // ratio set next lets painters keep using logical units.
    QImage layer((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    // Lets the paint events that render() sends pass the filter; with the flag false, the layer
    // would stay empty.
    rendering_ = true;
    child_->render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
    rendering_ = false;
    // The subtree's own paint events of this pass follow; they need no second layer.
    paintedThisPass_ = true;
    // Queued, so the flag falls only after control returns to the event loop, past the child
    // paints of this pass.
    QMetaObject::invokeMethod(this, [this] { paintedThisPass_ = false; }, Qt::QueuedConnection);
    if (state_.canScrollBackward || state_.canScrollForward) {
        QPainter mask(&layer);
        const bool horizontal = axis_ == kit::ScrollAxis::horizontal;
        const double extent = horizontal ? area.width() : area.height();
        QLinearGradient gradient(QPointF(0, 0), horizontal ? QPointF(area.width(), 0) : QPointF(0, area.height()));
        const auto stops = scrollFadeStops(state_, fadeExtent_, extent);
        gradient.setStops(QGradientStops(stops.begin(), stops.end()));
        // Destination-out removes content by the gradient's alpha: black erases, transparent
        // keeps, and the colour itself is never drawn.
        mask.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        mask.fillRect(QRectF(QPointF(0, 0), QSizeF(area.size())), gradient);
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(area.topLeft(), layer);
}

// Parented to the view, so it needs no other owner and dies with it.
ScrollViewOverflow::ScrollViewOverflow(kit::BoxScrollView* view, Props props)
    : QObject(view), view_(view), props_(props), overflow_{1, props.initialRightOverflow} {
    connect(&view->position(), &kit::ScrollPosition::changed, this, [this] { read(); });
    connect(&view->position(), &kit::ScrollPosition::metricsChanged, this, [this] { read(); });
}

void ScrollViewOverflow::read() {
    if (!view_) return;
    const ScrollOverflow next = scrollViewOverflow(metricsOf(*view_), props_.overflowInset, props_.maxOverflow);
    if (next == overflow_) return;  // notifies only on a change
    overflow_ = next;
    emit overflowChanged(next.left, next.right);
}

// A separate widget raised above the child, because the owner's own painting would lie beneath it.
class GradientOverflow::Strips final : public QWidget {
public:
    explicit Strips(GradientOverflow* owner) : QWidget(owner), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintStrip(painter, owner_->leftStrip(), owner_->left_, true);
        paintStrip(painter, owner_->rightStrip(), owner_->right_, false);
    }

private:
    void paintStrip(QPainter& painter, const QRectF& strip, double extent, bool atLeft) const {
        if (strip.width() <= 0) return;
        QColor edge = owner_->color_;
        // An extent of 40 with a maximum of 80 gives half of the colour's own alpha; the clamp
        // keeps larger extents within range.
        edge.setAlphaF(float(std::clamp(gradientOverflowAlpha(extent, owner_->maxExtent_), 0.0, 1.0) * owner_->color_.alphaF()));
        QColor inside = owner_->color_;
        inside.setAlpha(0);
        // Runs from the outer edge inwards, so the right strip is mirrored.
        QLinearGradient gradient(atLeft ? strip.topLeft() : strip.topRight(), atLeft ? strip.topRight() : strip.topLeft());
        gradient.setColorAt(0, edge);
        gradient.setColorAt(1, inside);
        painter.fillRect(strip, gradient);
    }

    GradientOverflow* owner_;
};

GradientOverflow::GradientOverflow(QWidget* child, double maxExtent, QColor color, QWidget* parent)
    : QWidget(parent), child_(child), strips_(nullptr), maxExtent_(maxExtent), color_(color) {
    child->setParent(this);
    child->show();
    strips_ = new Strips(this);
    strips_->raise();
}

void GradientOverflow::setExtents(double left, double right) {
    if (left == left_ && right == right_) return;
    left_ = left;
    right_ = right;
    strips_->update();
}

QRectF GradientOverflow::leftStrip() const { return {0, 0, std::min(left_, double(width())), double(height())}; }

QRectF GradientOverflow::rightStrip() const {
    // Capped at the widget's width: an extent of 80 in a widget 50 wide gives a strip of 50 from x
    // = 0.
    const double w = std::min(right_, double(width()));
    return {width() - w, 0, w, double(height())};
}

QSize GradientOverflow::sizeHint() const { return child_->sizeHint(); }
QSize GradientOverflow::minimumSizeHint() const { return child_->minimumSizeHint(); }

void GradientOverflow::resizeEvent(QResizeEvent*) {
    child_->setGeometry(rect());
    // Same rectangle as this widget, so leftStrip() and rightStrip() fit the painter of the strips
    // without conversion.
    strips_->setGeometry(rect());
}

GradientOverflow* makeGradientOverflowRow(QWidget* content, ScrollViewOverflow::Props props, QColor color,
                                          QWidget* parent) {
    auto* view = new kit::BoxScrollView(kit::ScrollAxis::horizontal);
    view->setContent(content);
    // The row is as high as its content; its width is what it is given.
    view->setMinimumHeight(content->sizeHint().expandedTo(content->minimumSize()).height());
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* overflow = new ScrollViewOverflow(view, props);
    // Sharing maxOverflow makes the tint reach full strength just where the overflow is capped.
    auto* row = new GradientOverflow(view, props.maxOverflow, color, parent);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setFixedHeight(content->sizeHint().expandedTo(content->minimumSize()).height());
    // Seeds the strips by hand, as overflowChanged is emitted only on a later change.
    row->setExtents(overflow->overflow().left, overflow->overflow().right);
    QObject::connect(overflow, &ScrollViewOverflow::overflowChanged, row,
                     [row](double left, double right) { row->setExtents(left, right); });
    return row;
}

}  // namespace zyn

#include "moc_scroll_fade.cpp"
