/*
 * Draws the shown coachmark over a host widget: a scrim with a hole and a card placed by it, or a
 * centred card over a full fill. On each notification from the conductor's state,
 * CoachmarkStage::refresh reads the colour, hole and card builder, passes the first two to
 * CoachmarkBarrier, rebuilds the card if its builder changed, then places and raises the layers.
 * The state uses the coordinates of the conductor's root, so holes are shifted into the host's. An
 * event filter on the host and its child widgets keeps the layers sized and on top without
 * consuming events.
 */
#include "ui/quillane/ui/tutorial/coachmark_stage.h"

#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"

#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

QPainterPath holePath(const CoachmarkShape& shape) { return zyn::cornerRadiiPath(shape.rect, shape.radii); }

// The rectangle a hole's drawing touches, its soft edge included.
QRect touched(const std::optional<CoachmarkShape>& shape) {
    // The alignment rounds outwards and the extra pixel holds the antialiased edge: a hole at (92,
    // 492) of 56 by 56 gives (91, 491) of 58 by 58. No shape gives an empty rectangle, which adds
    // nothing to a repaint region.
    return shape ? shape->rect.toAlignedRect().adjusted(-1, -1, 1, 1) : QRect();
}

// What covers a stage for a full-screen coachmark: the scrim colour everywhere, taking every
// press.
class FullscreenFill final : public QWidget {
public:
    FullscreenFill(QWidget* parent, QColor color) : QWidget(parent), color_(color) {
        setObjectName(QStringLiteral("coachmarkFullscreenFill"));
    }
    void setColor(QColor color) {
        if (color == color_) return;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), color_); }
    // An accepted press stops here; an ignored one would travel on to the parent widget.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    QColor color_;
};

}  // namespace

CoachmarkBarrier::CoachmarkBarrier(QWidget* stage) : QWidget(stage) {
    setObjectName(QStringLiteral("coachmarkBarrier"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void CoachmarkBarrier::setColor(QColor color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void CoachmarkBarrier::setHole(std::optional<CoachmarkShape> hole) {
    if (hole == hole_) return;
    const QRect before = touched(hole_);
    const bool wasShown = hole_.has_value();
    hole_ = std::move(hole);
    if (!hole_) {
        hide();
        return;
    }
    // Set before show, so the barrier does not reappear with the mask of an earlier hole.
    applyMask();
    if (!wasShown) {
        show();
        update();
        return;
    }
    // The scrim outside both holes is as it was.
    update(QRegion(before) + QRegion(touched(hole_)));
}

namespace {

// The pixels of a rounded rectangle, row by row through its corners: cheaper than the region of
// its polygon, which the mask needs every frame of the hole's animation.
QRegion roundedRegion(const CoachmarkShape& shape) {
    const QRect r = shape.rect.toRect();
    if (r.isEmpty()) return {};
    const double top = std::max(shape.radii.topLeft, shape.radii.topRight);
    const double bottom = std::max(shape.radii.bottomLeft, shape.radii.bottomRight);
    // The inset of a corner of radius `radius` at `row` rows from its edge.
    const auto inset = [](double radius, int row) {
        // Measured at the middle of the pixel row. With radius 8, row 0 gives dy 7.5 and an inset
        // of 8 - sqrt(7.75), rounded to 5; row 7 gives 0. A row beyond the corner's own radius has
        // no inset, which matters where the other corner on that edge is larger.
        const double dy = radius - (row + 0.5);
        return dy <= 0 ? 0 : int(std::lround(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
    };
    // The top and bottom rows may not overlap: with height 10 and radii of 8 both are cut to 5 and
    // the middle band is empty.
    const int topRows = std::min(int(std::ceil(top)), r.height() / 2);
    const int bottomRows = std::min(int(std::ceil(bottom)), r.height() - topRows);
    QRegion region(r.adjusted(0, topRows, 0, -bottomRows));
    for (int row = 0; row < topRows; ++row)
        region += QRect(r.left() + inset(shape.radii.topLeft, row), r.top() + row,
                        r.width() - inset(shape.radii.topLeft, row) - inset(shape.radii.topRight, row), 1);
    for (int row = 0; row < bottomRows; ++row)
        region += QRect(r.left() + inset(shape.radii.bottomLeft, row), r.bottom() - row,
                        r.width() - inset(shape.radii.bottomLeft, row) - inset(shape.radii.bottomRight, row), 1);
    return region;
}

}  // namespace

// Reads hole_ unchecked, so the callers make sure there is one.
void CoachmarkBarrier::applyMask() { setMask(QRegion(rect()) - roundedRegion(*hole_)); }

void CoachmarkBarrier::resizeEvent(QResizeEvent*) {
    if (hole_) applyMask();
}

void CoachmarkBarrier::paintEvent(QPaintEvent* event) {
    if (!hole_) return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(rect());
    path.addPath(holePath(*hole_));
    painter.fillPath(path, color_);
}

CoachmarkStage::CoachmarkStage(QWidget* host, std::function<bool()> active)
    : QObject(host), host_(host), active_(std::move(active)), conductor_(CoachmarkConductor::of(host)) {
    setObjectName(QStringLiteral("coachmarkStage"));
    // Without a conductor barrier_ stays null and no filter is installed; refresh returns on the
    // same condition before it touches barrier_.
    if (!conductor_) return;
    barrier_ = new CoachmarkBarrier(host);
    barrier_->setGeometry(host->rect());
    host->installEventFilter(this);
    for (QObject* child : host->children())
        if (child->isWidgetType() && child != barrier_) child->installEventFilter(this);
    QPointer<CoachmarkStage> self(this);
    listener_ = conductor_->state().barrier().addListener([self] {
        if (self) self->refresh();
    });
    refresh();
}

CoachmarkStage::~CoachmarkStage() {
    if (conductor_ && listener_) conductor_->state().barrier().removeListener(listener_);
}

void CoachmarkStage::refresh() {
    if (!conductor_) return;
    CoachmarkOverlayState& state = conductor_->state();
    const bool active = !active_ || active_();
    const bool enabled = active && state.barrierEnabled();
    // The root's origin seen from the host: for a host at (200, 50) in the root this is (-200,
    // -50), so a hole at x 300 is drawn at x 100.
    const QPoint offset = host_->mapFrom(conductor_->root(), QPoint(0, 0));
    barrier_->setColor(state.barrierColor());
    std::optional<CoachmarkShape> hole = enabled ? state.drawnHole() : std::nullopt;
    if (hole) hole->rect.translate(offset);
    barrier_->setHole(hole);

    // While a key waits for its target the scrim can keep the previous hole, but there is no
    // active hole and so no card.
    const CoachmarkCardBuilderPtr holeCard = enabled && state.activeHole() ? state.cardBuilder() : nullptr;
    const CoachmarkCardBuilderPtr fullscreen = enabled ? state.fullscreenBuilder() : nullptr;
    if (fullscreen) {
        if (!fill_) {
            fill_ = new FullscreenFill(host_, state.barrierColor());
            fill_->setGeometry(host_->rect());
            fill_->show();
        }
        static_cast<FullscreenFill*>(fill_.data())->setColor(state.barrierColor());
    } else if (fill_) {
        delete fill_;
    }
    const CoachmarkCardBuilderPtr builder = fullscreen ? fullscreen : holeCard;
    // The pointers are compared, so a new shared pointer rebuilds the card even if it builds the
    // same thing. placedFor_ is reset so that the new card is laid out although the hole may be
    // unchanged.
    if (builder != cardBuilder_) {
        delete card_;
        cardBuilder_ = builder;
        placedFor_.reset();
        if (builder && *builder) {
            card_ = (*builder)(host_);
            if (card_) card_->show();
        }
    }
    placeCard();
    raiseLayers();
}

void CoachmarkStage::placeCard() {
    if (!card_ || !conductor_) return;
    const QSize size = card_->sizeHint().boundedTo(host_->size());
    if (fill_) {
        // On an 800 by 600 host a card of 322 by 90 lands at (239, 255).
        card_->setGeometry(QRect(QPoint((host_->width() - size.width()) / 2, (host_->height() - size.height()) / 2), size));
        return;
    }
    const std::optional<CoachmarkHole>& hole = conductor_->state().activeHole();
    if (!hole) return;
    // Laid out again only when the hole, its configuration or the card's size changed.
    if (placedFor_ == hole && placedCardSize_ == size && card_->size() == size) return;
    placedFor_ = hole;
    placedCardSize_ = size;
    const QRectF rect = hole->rect.translated(host_->mapFrom(conductor_->root(), QPoint(0, 0)));
    const QPointF at = placeCoachmarkCard(QSizeF(host_->size()), rect, QSizeF(size), hole->configuration);
    card_->setGeometry(QRect(at.toPoint(), size));
}

void CoachmarkStage::raiseLayers() {
    // raise() can send ZOrderChange before it returns, and the flag makes raiseLaterOnTop ignore
    // requests that arise meanwhile. The order of the calls is the stacking: barrier lowest, then
    // the fill, the card's shadow and the card.
    raising_ = true;
    barrier_->raise();
    if (fill_) fill_->raise();
    if (auto* bubble = qobject_cast<zyn::Coachmark*>(card_.data()); bubble && bubble->shadow()) bubble->shadow()->raise();
    if (card_) card_->raise();
    raising_ = false;
}

void CoachmarkStage::raiseLaterOnTop() {
    // Requests made while a call is queued are merged into it. Queuing also lets a child that is
    // still being constructed finish before the stacking changes.
    if (raising_ || raiseQueued_) return;
    raiseQueued_ = true;
    QPointer<CoachmarkStage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->raiseQueued_ = false;
            self->raiseLayers();
        },
        Qt::QueuedConnection);
}

// The fill reaches ChildAdded from its own constructor, before fill_ is assigned, and so gets the
// event filter like a sibling; on later z-order changes this test recognises it.
bool CoachmarkStage::isLayer(const QObject* object) const {
    if (object == barrier_ || object == fill_.data() || object == card_.data()) return true;
    auto* bubble = qobject_cast<zyn::Coachmark*>(card_.data());
    return bubble && object == bubble->shadow();
}

bool CoachmarkStage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != host_) {
        // A sibling that raised itself (the window's overlay does on every route) goes back
        // under the layers.
        if (event->type() == QEvent::ZOrderChange && !isLayer(watched)) raiseLaterOnTop();
        return false;
    }
    switch (event->type()) {
    case QEvent::Resize:
        barrier_->setGeometry(host_->rect());
        if (fill_) fill_->setGeometry(host_->rect());
        // Without the reset an unchanged hole and card size would make placeCard return early,
        // though the placement depends on the host's size.
        placedFor_.reset();
        placeCard();
        break;
    case QEvent::ChildAdded: {
        // A child added later (a popover, a page) would cover the layers: they go back on top
        // once it is in place, and again whenever it raises itself.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && !isLayer(child)) child->installEventFilter(this);
        raiseLaterOnTop();
        break;
    }
    case QEvent::LayoutRequest:
        placeCard();
        break;
    default: break;
    }
    return false;
}

}  // namespace quillane

#include "moc_coachmark_stage.cpp"
