/*
 * Draws a lifted item, its menu preview, the menu and the drag images in a layer over a window,
 * and routes fingers on that layer to the menu or to a drag of it. Changes of state, size or
 * content go through changed(), which recomputes geometry_ from state_, hideProgress_ and the
 * view's size and asks for a repaint; painting and hit tests then read geometry_. A session ends
 * through hide(), which fades the layer and calls finish_, through remove(), which tears it down
 * at once, or through viewGone() when the window takes the view with it. finished_ is shared by
 * these paths so that finish_ runs at most once.
 */
#include "ui/zyn_native_extensions/overlay_widget.h"

#include "ui/zyn_native_extensions/image_shadow.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/touch_router.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace zyn::drag_interaction {
namespace {

constexpr auto kAnimationFrame = std::chrono::milliseconds(16);
constexpr std::int64_t kHideMs = 300;
constexpr std::int64_t kSnapMs = 150;
constexpr std::int64_t kExpandMs = 200;
constexpr std::int64_t kPreviewFadeMs = 250;
constexpr double kFlick = 1000;
constexpr double kBoundsInset = 20;
// How far a finger on a menu that cannot scroll moves before it drags the menu.
constexpr double kMenuSlop = 20;
// The drawn shadow's margin over the picture's own size (the shadow bitmap has 14).
constexpr double kShadowImageMargin = 12;

double previewCurve(double t) {
    static const kit::Curve curve = kit::Curve::cubic(0.16, 0.7, 0.41, 0.88);
    return curve.transform(std::clamp(t, 0.0, 1.0));
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }
QPointF lerp(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

QRectF centredAt(QSizeF size, QPointF centre) {
    QRectF r(QPointF(), size);
    r.moveCenter(centre);
    return r;
}

// Stops an exception at the edge of a callback and sends it to the error hook, because Qt does not
// support exceptions passing through its event dispatch.
template <class F>
void reportingFailures(F&& f) {
    try {
        f();
    } catch (...) {
        kit::reportError(std::current_exception());
    }
}

}  // namespace

double overlayEaseOut(double t) {
    static const kit::Curve curve = kit::Curve::cubic(0.1, 0.48, 0.31, 0.57);
    return curve.transform(std::clamp(t, 0.0, 1.0));
}

// ---- SimpleAnimation ----

void SimpleAnimation::animate(std::int64_t durationMs, std::function<void(double)> onValue, std::function<void()> onEnd) {
    // Starting again replaces a run in progress without calling that run's end callback.
    cancel();
    durationMs_ = durationMs;
    onValue_ = std::move(onValue);
    onEnd_ = std::move(onEnd);
    // Progress is worked out from this start time and not by counting ticks, so a late tick jumps
    // ahead and the animation does not last longer.
    startMicros_ = kit::currentClock().nowMicros();
    ticker_ = kit::currentTimers().startPeriodic(kAnimationFrame, [this] { frame(); });
}

// Stops the ticks without delivering a last value or the end callback; finish() is the path that
// delivers both.
void SimpleAnimation::cancel() {
    if (ticker_) ticker_->cancel();
    ticker_.reset();
}

void SimpleAnimation::frame() {
    const std::int64_t elapsed = (kit::currentClock().nowMicros() - startMicros_) / 1000;
    // A 300 ms run ticking every 16 ms reports 288 / 300 = 0.96 and then, at 304, finishes with 1.
    // A duration below 1 finishes on the first tick, which also keeps zero out of the division.
    if (durationMs_ >= 1 && elapsed <= durationMs_) {
        if (onValue_) onValue_(double(elapsed) / double(durationMs_));
        return;
    }
    finish();
}

void SimpleAnimation::finish() {
    if (!running()) return;
    // Last step: the callbacks may end the animation's owner.
    auto onValue = std::move(onValue_);
    auto onEnd = std::move(onEnd_);
    // The ticker stops before the callbacks run, so a callback may start a new run on this object
    // without having it cancelled here.
    cancel();
    if (onValue) onValue(1.0);
    if (onEnd) onEnd();
}

// ---- the view ----

namespace {
// Every overlay view alive, the oldest first: shownIn is asked many times a second (a probe), and
// walking a window's whole widget tree for them cost the window a good part of a scroll's time.
std::vector<QWidget*>& aliveViews() {
    static std::vector<QWidget*> views;
    return views;
}
}  // namespace

// A thin widget that forwards size changes, painting and input to its overlay. The reference back
// is weak because either side can go first: the window may destroy the view, or the overlay may
// delete it.
class OverlayWidget::View final : public QWidget {
public:
    View(std::weak_ptr<OverlayWidget> owner, QWidget* parent) : QWidget(parent), owner_(std::move(owner)) {
        aliveViews().push_back(this);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("liftOverlay"));
        setFocusPolicy(Qt::NoFocus);
        // A view inside an OverlayHost is constructed without a parent, and show() does these two
        // steps for it instead.
        if (parent) {
            setGeometry(parent->rect());
            parent->installEventFilter(this);
        }
    }
    ~View() override {
        std::erase(aliveViews(), this);
        recognizer_.reset();
        // When the overlay's own destructor deletes the view, this lock fails, so viewGone() is
        // not called on an object that is being destroyed.
        if (auto o = owner_.lock()) o->viewGone();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // The event is only observed; returning false lets the parent go on to handle its own
        // resize.
        return false;
    }
    void resizeEvent(QResizeEvent*) override {
        if (auto o = owner_.lock()) o->sizeChanged();
    }
    void paintEvent(QPaintEvent*) override {
        auto o = owner_.lock();
        if (!o) return;
        QPainter painter(this);
        o->paint(painter);
    }
    // The touch router hands the fingers over; the mouse Qt makes of the first one stops here.
    // A real mouse on the layer counts as a finger.
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        if (e->source() != Qt::MouseEventNotSynthesized) return;
        if (auto o = owner_.lock()) o->fingerDown(kMouseFinger, e->globalPosition());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        e->accept();
        if (e->source() != Qt::MouseEventNotSynthesized) return;
        if (auto o = owner_.lock()) o->fingerMove(kMouseFinger, e->globalPosition());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (e->source() != Qt::MouseEventNotSynthesized) return;
        if (auto o = owner_.lock()) o->fingerUp(kMouseFinger, e->globalPosition());
    }

public:
    std::shared_ptr<OverlayWidget> owner() const { return owner_.lock(); }

    // Takes the points that go down on it, once it is in its window.
    void followTouches() {
        recognizer_ = kit::TouchRouter::of(this).addRecognizer(this, [this](const kit::TouchPointEvent& e) {
            // The strong reference lasts for the whole dispatch, so the overlay outlives a handler
            // that drops its other owners.
            auto o = owner_.lock();
            if (!o) return;
            reportingFailures([&] {
                switch (e.kind) {
                case kit::TouchPointEvent::Kind::down:
                    o->fingerDown(e.id, e.globalPosition);
                    break;
                case kit::TouchPointEvent::Kind::move:
                    o->fingerMove(e.id, e.globalPosition);
                    break;
                case kit::TouchPointEvent::Kind::up:
                    o->fingerUp(e.id, e.globalPosition);
                    break;
                case kit::TouchPointEvent::Kind::cancel:
                    o->fingerCancel(e.id);
                    break;
                }
            });
        });
    }

private:
    // Shares the fingers_ map with touch ids, so it must be a value no touch point uses;
    // fingerDown ignores an id that is already down.
    static constexpr int kMouseFinger = -1;
    std::weak_ptr<OverlayWidget> owner_;
    std::shared_ptr<void> recognizer_;
};

// ---- OverlayWidget ----

OverlayWidget::OverlayWidget(OverlayContent content, CreateDragForMenu createDragForMenu, std::function<void()> finish)
    : content_(std::move(content)), createDragForMenu_(std::move(createDragForMenu)), finish_(std::move(finish)) {
    // Shadows are made once per picture here, since the same pictures are drawn again on every
    // frame.
    primaryLift_ = shadowed(content_.primary.lift);
    primaryDrag_ = shadowed(content_.primary.drag);
    // The two vectors run parallel to content_.secondary, and paintLayers uses the same index for
    // a picture and its layer in geometry_.
    for (const OverlayItem& item : content_.secondary) {
        secondaryLift_.push_back(shadowed(item.lift));
        secondaryDrag_.push_back(shadowed(item.drag));
    }
    if (content_.preview) preview_ = shadowed(*content_.preview);
}

std::shared_ptr<OverlayWidget> OverlayWidget::show(QWidget* host, OverlayContent content, CreateDragForMenu createDragForMenu,
                                                   std::function<void()> finish) {
    std::shared_ptr<OverlayWidget> self(new OverlayWidget(std::move(content), std::move(createDragForMenu), std::move(finish)));
    // The menu delegate is stored in stack_, which the overlay owns; a strong capture would form a
    // cycle and keep the overlay alive for good.
    std::weak_ptr<OverlayWidget> weak = self;
    if (self->content_.menu) {
        mobile_menu::MenuStack::Delegate delegate;
        delegate.hideMenu = [weak] {
            if (auto s = weak.lock()) s->hideMenu();
        };
        delegate.didPushSubmenu = [weak] {
            if (auto s = weak.lock()) s->didPushSubmenu();
        };
        delegate.changed = [weak] {
            if (auto s = weak.lock()) s->changed();
        };
        self->stack_ = std::make_unique<mobile_menu::MenuStack>(self->content_.menu, self->content_.dark, false, std::move(delegate));
        if (self->content_.paintImage) self->stack_->setImagePainter(self->content_.paintImage);
    }
    auto* overlayHost = qobject_cast<kit::OverlayHost*>(host);
    auto* view = new View(weak, overlayHost ? nullptr : host);
    self->view_ = view;
    // The view was created without a parent in this case, so its initial size and the event filter
    // that tracks the host's resizes are set here.
    if (overlayHost) {
        view->setGeometry(overlayHost->rect());
        overlayHost->insertEntry(view, true);
        overlayHost->installEventFilter(view);
    }
    // Recorded before the view is shown, so a first resize event with the same size is not taken
    // for a window change, which would close the menu.
    self->lastSize_ = view->size();
    // Must come before the first paint: paintLayers indexes the secondary layers of geometry_, and
    // they are empty until a layout has run.
    self->relayout();
    view->followTouches();
    view->show();
    view->raise();
    if (overlayHost) overlayHost->entriesChanged();
    return self;
}

std::shared_ptr<OverlayWidget> OverlayWidget::shownIn(const QWidget* window) {
    if (!window) return nullptr;
    for (QWidget* widget : aliveViews()) {
        bool inside = false;
        for (const QObject* up = widget->parent(); up && !inside; up = up->parent()) inside = up == window;
        if (!inside) continue;
        auto* view = static_cast<View*>(widget);
        // A removed view stays registered until its deferred deletion, but its overlay's view_ has
        // been cleared by then, so comparing the two skips it. Views that are not visible are
        // skipped as well.
        if (auto owner = view->owner(); owner && owner->view_ == view && view->isVisible()) return owner;
    }
    return nullptr;
}

OverlayWidget::~OverlayWidget() {
    hide_.cancel();
    snap_.cancel();
    expand_.cancel();
    fade_.cancel();
    finished_ = true;
    if (view_) delete view_.data();
}

OverlayWidget::ShadowImage OverlayWidget::shadowed(const TargetedWidgetSnapshot& snapshot) {
    ShadowImage result{snapshot, {}};
    // Without a picture there is nothing to cast a shadow; the null shadow image makes
    // paintShadowImage leave that step out.
    if (!snapshot.snapshot || snapshot.snapshot->image().isNull()) return result;
    const QImage& image = snapshot.snapshot->image();
    const double r = image.devicePixelRatio();
    // Sizes are given in logical points: an image 300 pixels wide at ratio 3 is passed on as 100
    // wide.
    TargetedImageData data{ImageData::fromImage(image, r), QRectF(0, 0, image.width() / r, image.height() / r)};
    result.shadow = imageDataToImage(ImageDataShadow::withShadowOnly(data).imageData);
    return result;
}

QWidget* OverlayWidget::widget() const { return view_.data(); }

QPointF OverlayWidget::toLocal(QPointF globalPosition) const {
    return view_ ? view_->mapFromGlobal(globalPosition) : globalPosition;
}

QRectF OverlayWidget::fromWindow(const QRectF& rect) const {
    if (!view_) return rect;
    // Subtracts the layer's offset within the window. With the layer 40 below the window's top, a
    // rectangle at y = 100 in the window is at y = 60 in the layer.
    return rect.translated(-QPointF(view_->mapTo(view_->window(), QPoint(0, 0))));
}

void OverlayWidget::update(const DragState& state) {
    // A state from outside takes over from a snap still running, which would otherwise overwrite
    // the menu offset and overdrag on its next tick.
    snap_.cancel();
    state_ = state;
    // Lift and menu factors are eased once, here, so relayout() and hide() work with eased values;
    // the drag factor is taken as it comes.
    state_.liftFactor = overlayEaseOut(state.liftFactor);
    state_.menuFactor = overlayEaseOut(state.menuFactor);
    changed();
}

void OverlayWidget::changed() {
    relayout();
    if (view_) view_->update();
}

void OverlayWidget::sizeChanged() {
    if (!view_) return;
    const QSize size = view_->size();
    // A window that changes size while a menu shows closes it.
    if (content_.menu && lastSize_ && *lastSize_ != size) hide();
    lastSize_ = size;
    changed();
}

// Rebuilds geometry_ as a whole from the current state without drawing anything. It also leaves
// the menu's constraints, scrolling and anchor side set on stack_, so painting and hit tests
// depend on the latest call.
void OverlayWidget::relayout() {
    Geometry g;
    const QSizeF size = view_ ? QSizeF(view_->size()) : QSizeF();
    const QRectF bounds = QRectF(QPointF(), size).adjusted(kBoundsInset, kBoundsInset, -kBoundsInset, -kBoundsInset);
    const double m = state_.menuFactor, gf = state_.dragFactor, l = state_.liftFactor, h = hideProgress_;
    const QPointF finger = toLocal(state_.globalPosition);
    const QRectF itemRect = fromWindow(content_.primary.lift.rect);

    PrimaryRectInput in;
    in.itemRect = itemRect;
    in.overlaySize = size;
    in.bounds = bounds;
    in.liftFactor = l;
    in.menuFactor = m;
    in.dragFactor = gf;
    in.menuOverdrag = state_.menuOverdrag;
    in.globalPosition = finger;
    in.dragSize = content_.primary.drag.snapshot ? content_.primary.drag.snapshot->pointSize() : itemRect.size();
    in.hasCustomPreview = content_.preview.has_value();

    std::optional<MenuLayout> layout;
    if (stack_ && !size.isEmpty()) {
        MenuLayoutInput mi;
        // Measuring changes the menu: the constraint set here stays in force. Each layout strategy
        // calls this once, so what remains is the maximum the chosen arrangement was computed
        // with.
        mi.measureMenu = [this](QSizeF maximum) {
            stack_->setConstraints(maximum);
            return stack_->rootSize();
        };
        mi.bounds = bounds;
        mi.itemRect = itemRect;
        mi.previewSize = content_.preview && content_.preview->snapshot ? content_.preview->snapshot->pointSize() : itemRect.size();
        mi.menuDragOffset = state_.menuDragOffset;
        // The name chosen last time goes back in and is replaced by the result below, so the menu
        // keeps its side of the preview while it is dragged or changes size.
        mi.previousName = placement_;
        layout = layoutMenu(size, mi);
        menuDragExtent_ = layout->menuDragExtent;
        menuScrollable_ = layout->menuScrollable;
        menuAlignment_ = layout->alignment;
        placement_ = layout->name;
        stack_->setScrollable(menuScrollable_);
        stack_->setAnchorRight(menuAlignment_ == MenuAlignment::topRight || menuAlignment_ == MenuAlignment::bottomRight);
        in.previewRect = layout->previewRect;
    }
    const PrimaryRect primary = primaryItemRect(in);

    // The dimming follows the menu and clears as a drag or the hiding progresses: with the menu
    // fully open and a drag factor of 0.5 it is 0.5. In the next line a full drag lowers the
    // layer's opacity to 0.7.
    g.dim = m * (1 - gf) * (1 - h);
    g.opacity = (1 - 0.3 * gf) * (1 - h);
    // The lifted picture gives way to whichever is further along, the preview or the drag image.
    // All three are drawn in the same rectangle, so the change looks like a cross-fade.
    g.primaryLift = {primary.rect, 1 - std::max(m, gf)};
    g.primaryDrag = {primary.rect, gf};
    const double c = previewCurve(m) * (1 - gf);
    if (layout && m > 0) {
        g.preview = Layer{primary.rect, c};
        // With the menu fully open, primary.rect already includes the rubber-band shift and
        // menuPosition carries it over to the menu. Subtracting it keeps the menu still while only
        // the preview gives under the pull.
        const QPointF topLeft = layout->menuPosition(primary.rect) - rubberBand(state_.menuOverdrag);
        // The arrangement is chosen from rootSize(), whereas the drawn box takes the stack's
        // current size().
        const QRectF box(topLeft, stack_->size());
        g.menu = Layer{box, c};
        // The menu shrinks towards its origin corner while hiding, as well as scaling with its
        // opacity.
        g.menuScale = overlayEaseOut(1 - h) * c;
        switch (menuAlignment_) {
        case MenuAlignment::topLeft:
            g.menuScaleOrigin = box.topLeft();
            break;
        case MenuAlignment::topRight:
            g.menuScaleOrigin = box.topRight();
            break;
        case MenuAlignment::bottomLeft:
            g.menuScaleOrigin = box.bottomLeft();
            break;
        case MenuAlignment::bottomRight:
            g.menuScaleOrigin = box.bottomRight();
            break;
        }
    }
    const int n = int(content_.secondary.size());
    for (int i = 0; i < n; ++i) {
        const OverlayItem& item = content_.secondary[std::size_t(i)];
        const QRectF lift = fromWindow(item.lift.rect);
        const QSizeF dragSize = item.drag.snapshot ? item.drag.snapshot->pointSize() : lift.size();
        // At drag factor 0 a secondary item stays at its place in the window; as the factor grows
        // it travels to the finger, reaching the size of its drag image at 1.
        const QRectF rect = gf > 0 ? lerpRect(lift, centredAt(dragSize, finger), gf) : lift;
        const double s = i % 2 == 0 ? 1.0 : -1.0;
        // Hidden until a drag starts, nearly full after a tenth of the way (0.9 at 0.1), then
        // fading as the drag picture below takes over.
        g.secondaryLift.push_back({rect, std::clamp(10 * gf, 0.0, 1.0) * (1 - gf)});
        // Angles are in radians, alternate in sign and get smaller, so the items fan out. For four
        // items at full drag they are 0.2, -0.15, 0.1 and -0.05; the first is 0.2 for any count.
        g.secondaryDrag.push_back({rect, gf, 0.2 / (n / 2.0) * s * (n - i) / 2.0 * gf});
    }
    geometry_ = std::move(g);
}

OverlayWidget::Geometry OverlayWidget::geometry() const { return geometry_; }

void OverlayWidget::setDark(bool dark) {
    if (content_.dark == dark) return;
    content_.dark = dark;
    if (stack_) stack_->setDark(dark);
    changed();
}

const std::shared_ptr<WidgetSnapshot>& OverlayWidget::shownPreview() const {
    return preview_ ? preview_->snapshot.snapshot : primaryLift_.snapshot.snapshot;
}

void OverlayWidget::setPreview(std::optional<TargetedWidgetSnapshot> preview) {
    // Copied because shownPreview() returns a reference into preview_ or primaryLift_, and
    // preview_ is replaced just below.
    std::shared_ptr<WidgetSnapshot> before = shownPreview();
    content_.preview = std::move(preview);
    if (content_.preview) preview_ = shadowed(*content_.preview);
    else preview_.reset();
    // The comparison is by snapshot object: the same one needs no fade, and a fade already running
    // simply goes on.
    if (shownPreview() == before) {
        changed();
        return;
    }
    // A change in the middle of a cross-fade fades out from the picture that was fading in.
    outgoingPreview_ = std::move(before);
    previewFade_ = 0;
    // Restarting drops the earlier fade's end callback, so it cannot clear the outgoing picture
    // that was stored just now.
    fade_.animate(
        kPreviewFadeMs,
        [this](double t) {
            previewFade_ = t;
            changed();
        },
        [this] { outgoingPreview_.reset(); });
    changed();
}

// ---- painting ----

void OverlayWidget::paintShadowImage(QPainter& painter, const ShadowImage& image, const Layer& layer, double shadowOpacity) {
    if (layer.opacity <= 0 || !image.snapshot.snapshot || layer.rect.isEmpty()) return;
    const QImage& bitmap = image.snapshot.snapshot->image();
    if (bitmap.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * layer.opacity);
    const QRectF box = layer.rect;
    // Layer rotations are in radians and QPainter expects degrees. The translations make the turn
    // go about the centre of the box instead of the layer's corner.
    if (layer.rotation != 0) {
        painter.translate(box.center());
        painter.rotate(qRadiansToDegrees(layer.rotation));
        painter.translate(-box.center());
    }
    if (!image.shadow.isNull() && shadowOpacity > 0) {
        const QSizeF points = image.snapshot.snapshot->pointSize();
        // The margin scales with the picture, separately on each axis: a picture 100 points wide
        // drawn 120 wide gets a margin of 12 * 1.2 = 14.4 on each side.
        const double dx = kShadowImageMargin * box.width() / points.width();
        const double dy = kShadowImageMargin * box.height() / points.height();
        painter.save();
        painter.setOpacity(painter.opacity() * shadowOpacity);
        painter.drawImage(box.adjusted(-dx, -dy, dx, dy), image.shadow);
        painter.restore();
    }
    painter.drawImage(box, bitmap);
    painter.restore();
}

void OverlayWidget::paintPreview(QPainter& painter, const Layer& layer) const {
    if (layer.opacity <= 0 || layer.rect.isEmpty()) return;
    const mobile_menu::Theme theme = mobile_menu::themeFor(content_.dark);
    const ShadowImage& picture = preview_ ? *preview_ : primaryLift_;
    if (!picture.snapshot.snapshot) return;
    const QRectF box = layer.rect;
    // The container (its soft shadow, rounded background and the picture) is drawn once per size
    // and shown from that picture while it only moves, as in a pull of the open menu.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int steps = int(std::ceil(theme.previewShadowBlur / 2));
    // Makes room for the widest shadow rectangle. With a blur of 20 there are 10 steps; the
    // outermost grows by 20 and sits 2 lower, so it reaches 22 below the box, and the margin is
    // 23.
    const double margin = 2.0 * steps + 3;
    const bool fading = outgoingPreview_ && previewFade_ < 1;
    // Holds what changes the rendered container apart from the picture, which is compared by
    // address below. Position and opacity are left out because they are applied when the result is
    // drawn. During a cross-fade the progress is part of the key, so each step renders anew, and
    // the return to 1 renders once more without the outgoing picture.
    const std::vector<double> key{box.width(), box.height(), content_.dark ? 1.0 : 0.0, ratio, fading ? previewFade_ : 1.0};
    const WidgetSnapshot* shown = picture.snapshot.snapshot.get();
    if (previewKey_ != key || previewSnapshot_ != shown || previewPicture_.isNull()) {
        QImage image(QSize(int(std::ceil((box.width() + 2 * margin) * ratio)), int(std::ceil((box.height() + 2 * margin) * ratio))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF at(QPointF(margin, margin), box.size());
            // The container's soft shadow: layered rounded rectangles fading out over the blur.
            p.setPen(Qt::NoPen);
            // Goes from the widest and faintest rectangle to the narrowest and strongest. With 4
            // steps the weights are 1/4, 2/4, 3/4 and 1, and because the layers overlap, the
            // shadow is darkest next to the container.
            for (int i = steps; i >= 1; --i) {
                const double grow = 2.0 * i;
                QColor shade(0, 0, 0);
                shade.setAlphaF(float(theme.previewShadowOpacity / steps * (1 - double(i - 1) / steps)));
                p.setBrush(shade);
                p.drawRoundedRect(at.adjusted(-grow, -grow + 2, grow, grow + 2), theme.previewRadius + grow, theme.previewRadius + grow);
            }
            QPainterPath clip;
            clip.addRoundedRect(at, theme.previewRadius, theme.previewRadius);
            p.setClipPath(clip);
            p.fillRect(at, theme.previewBackground);
            // Cross-fading: the outgoing picture fades out under the incoming one.
            if (fading) {
                p.setOpacity(1 - previewFade_);
                p.drawImage(at, outgoingPreview_->image());
                p.setOpacity(previewFade_);
            }
            p.drawImage(at, picture.snapshot.snapshot->image());
        }
        previewPicture_ = std::move(image);
        previewKey_ = key;
        previewSnapshot_ = shown;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * layer.opacity);
    // The stored picture includes the margin on each side, so it starts that much above and left
    // of the box.
    painter.drawImage(box.topLeft() - QPointF(margin, margin), previewPicture_);
    painter.restore();
}

// Draws from back to front: secondary items, the lifted item, the preview, the menu, and the drag
// image on top. snapshot() passes false to leave out the dimming and the overall opacity, so its
// picture is not tinted or faded by them.
void OverlayWidget::paintLayers(QPainter& painter, bool withBackground) const {
    const Geometry& g = geometry_;
    if (withBackground && g.dim > 0) {
        const mobile_menu::Theme theme = mobile_menu::themeFor(content_.dark);
        painter.save();
        painter.setOpacity(g.dim);
        painter.fillRect(QRectF(QPointF(), view_ ? QSizeF(view_->size()) : QSizeF()), theme.overlayBackground);
        painter.restore();
    }
    painter.save();
    if (withBackground) painter.setOpacity(g.opacity);
    for (std::size_t i = 0; i < secondaryLift_.size(); ++i) paintShadowImage(painter, secondaryLift_[i], g.secondaryLift[i], 1);
    for (std::size_t i = 0; i < secondaryDrag_.size(); ++i) paintShadowImage(painter, secondaryDrag_[i], g.secondaryDrag[i], 1);
    // The shadow comes in with the lift; an item not yet lifted shows none.
    paintShadowImage(painter, primaryLift_, g.primaryLift, state_.liftFactor);
    if (g.preview) paintPreview(painter, *g.preview);
    if (g.menu && stack_ && g.menu->opacity > 0 && g.menuScale > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * g.menu->opacity);
        // Maps a menu point p to origin + scale * (p + topLeft - origin). stackPoint() is the
        // inverse of this, so a change to one needs the same change in the other.
        painter.translate(g.menuScaleOrigin);
        painter.scale(g.menuScale, g.menuScale);
        painter.translate(-g.menuScaleOrigin + g.menu->rect.topLeft());
        stack_->paint(painter);
        painter.restore();
    }
    paintShadowImage(painter, primaryDrag_, g.primaryDrag, 1);
    painter.restore();
}

void OverlayWidget::paint(QPainter& painter) const { paintLayers(painter, true); }

std::optional<TargetedWidgetSnapshot> OverlayWidget::snapshot() {
    if (!view_ || !content_.primary.drag.snapshot) return std::nullopt;
    // Brings geometry_ up to date with the present state, as the rectangles below are read from
    // it.
    relayout();
    const QSizeF dragSize = content_.primary.drag.snapshot->pointSize();
    // Adds 12 on each side, as much as kShadowImageMargin takes around a picture drawn at its own
    // size.
    double width = dragSize.width() + 24, height = dragSize.height() + 24;
    for (const Layer& layer : geometry_.secondaryDrag) {
        // The rotated box, grown by the shadow.
        QTransform t;
        t.translate(layer.rect.center().x(), layer.rect.center().y());
        t.rotateRadians(layer.rotation);
        t.translate(-layer.rect.center().x(), -layer.rect.center().y());
        const QRectF box = t.mapRect(layer.rect).adjusted(-14, -14, 14, 14);
        width = std::max(width, box.width());
        height = std::max(height, box.height());
    }
    const QPointF finger = toLocal(state_.globalPosition);
    // At drag factor 1 the primary and secondary items are all centred on the finger, so one area
    // with the largest width and height covers them.
    const QRectF area = centredAt(QSizeF(width, height), finger);
    const double ratio = view_->devicePixelRatioF();
    QImage image(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        paintLayers(painter, false);
    }
    const QPointF windowOffset = view_->mapTo(view_->window(), QPoint(0, 0));
    // Goes back to window coordinates, the opposite of fromWindow().
    return TargetedWidgetSnapshot{std::make_shared<WidgetSnapshot>(std::move(image)), area.translated(windowOffset)};
}

// ---- animations ----

void OverlayWidget::hide() {
    // A second call during the fade is ignored, so the animation does not restart and finish_ is
    // not delayed.
    if (!view_ || hide_.running() || finished_) return;
    // Starting values are kept aside because each step below overwrites the fields they come from.
    const double m0 = state_.menuFactor;
    const QPointF o0 = state_.menuOverdrag;
    for (auto& [id, finger] : fingers_)
        if (finger.onMenu && stack_) stack_->cancelPress();
    // While it fades the layer takes no new press: a finger or a click then reaches what lies
    // below it (another row's hold opens that row's menu). Fingers already down on it stay its
    // own until they lift.
    if (auto* host = qobject_cast<kit::OverlayHost*>(view_->parentWidget())) host->setEntryHitTestable(view_, false);
    else view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The end callback locks its own reference, since finish_ may release the last other one while
    // it is running.
    std::weak_ptr<OverlayWidget> weak = weak_from_this();
    hide_.animate(
        kHideMs,
        [this, m0, o0](double t) {
            if (!view_) return;
            const double e = overlayEaseOut(t);
            // Stored without easing: relayout() uses it directly for dimming and opacity and eases
            // it itself for the menu's scale.
            hideProgress_ = t;
            state_.menuFactor = m0 * (1 - e);
            state_.menuOverdrag = lerp(o0, QPointF(), e);
            changed();
        },
        [weak] {
            auto self = weak.lock();
            if (!self || self->finished_) return;
            // Set before the call, so if finish_ leads to the view's destruction, viewGone() does
            // not end the session a second time.
            self->finished_ = true;
            if (self->finish_) self->finish_();
        });
}

void OverlayWidget::menuDragEnded(double velocityY) {
    const double offset = state_.menuDragOffset;
    // Nothing to settle: no overdrag is left and the menu already rests at one end.
    if (state_.menuOverdrag == QPointF() && (offset == 0 || offset == 1)) return;
    // A flick faster than kFlick decides by direction: -1500 sends the menu fully up, whatever its
    // offset. A slower release goes to the nearer end, so 0.6 ends at 1 and 0.4 at 0.
    const double target = velocityY < -kFlick ? 1.0 : velocityY > kFlick ? 0.0 : (offset >= 0.5 ? 1.0 : 0.0);
    const QPointF o0 = state_.menuOverdrag;
    snap_.animate(kSnapMs, [this, o0, offset, target](double t) {
        const double e = overlayEaseOut(t);
        state_.menuOverdrag = lerp(o0, QPointF(), e);
        state_.menuDragOffset = lerp(offset, target, e);
        changed();
    });
}

void OverlayWidget::didPushSubmenu() {
    const double from = state_.menuDragOffset;
    // A menu that is already fully up has no further to go; otherwise opening a submenu moves it
    // there.
    if (from >= 1) return;
    expand_.animate(kExpandMs, [this, from](double t) {
        state_.menuDragOffset = lerp(from, 1.0, overlayEaseOut(t));
        changed();
    });
}

bool OverlayWidget::isMenuPreviewAtPosition(QPointF globalPosition) const {
    if (!geometry_.preview) return false;
    const QRectF& box = geometry_.preview->rect;
    const QPointF p = toLocal(globalPosition) - box.topLeft();
    // The right and bottom edges count as outside, unlike QRectF::contains, which includes them.
    return p.x() >= 0 && p.y() >= 0 && p.x() < box.width() && p.y() < box.height();
}

// ---- fingers ----

QPointF OverlayWidget::stackPoint(QPointF local) const {
    // Undoes the menu's paint transform, so hits match what is seen while the menu is still
    // scaling. With the origin at the menu's top-left corner and a scale of 0.5, a point 50 right
    // of and below the corner becomes (100, 100) in the menu. Without a menu, or at scale 0, the
    // point comes back unchanged, which avoids dividing by zero.
    if (!geometry_.menu || geometry_.menuScale <= 0) return local;
    const QPointF o = geometry_.menuScaleOrigin;
    return (local - o) / geometry_.menuScale + o - geometry_.menu->rect.topLeft();
}

void OverlayWidget::fingerDown(int id, QPointF globalPosition) {
    // Without a menu shown, or while hiding, a new finger does nothing.
    if (!view_ || state_.menuFactor <= 0 || hide_.running() || fingers_.count(id)) return;
    // Keeps the overlay alive to the end of the call, since a press or the drag callback may lead
    // its owner to let go of it. The other finger handlers do the same.
    const auto self = shared_from_this();
    Finger finger;
    finger.downAt = finger.last = globalPosition;
    finger.lastMicros = kit::currentClock().nowMicros();
    const QPointF local = stackPoint(toLocal(globalPosition));
    if (stack_ && geometry_.menu && stack_->contains(local)) {
        finger.onMenu = true;
        stack_->press(local);
    } else if (createDragForMenu_) {
        // May be null when no drag is wanted; the finger is still recorded, and the other handlers
        // check before using it.
        finger.drag = createDragForMenu_(globalPosition, id);
    }
    fingers_[id] = std::move(finger);
}

void OverlayWidget::fingerMove(int id, QPointF globalPosition) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    const auto self = shared_from_this();
    Finger& f = it->second;
    const std::int64_t now = kit::currentClock().nowMicros();
    // Points per second over the latest move: 5 points in 10 ms give 500. Two moves with the same
    // timestamp keep the earlier velocity instead of dividing by zero.
    if (now > f.lastMicros) f.velocity = (globalPosition - f.last) * (1e6 / double(now - f.lastMicros));
    f.last = globalPosition;
    f.lastMicros = now;
    if (f.onMenu) {
        const QPointF d = globalPosition - f.downAt;
        if (stack_ && !stack_->scrollable() && std::hypot(d.x(), d.y()) > kMenuSlop && createDragForMenu_) {
            // A menu that cannot scroll is pulled by the finger instead.
            stack_->cancelPress();
            f.onMenu = false;
            // The drag starts from where the finger went down and is then updated to where it is
            // now, so the distance used to cross the slop still counts. The finger no longer
            // belongs to the menu after this, even if it moves back.
            f.drag = createDragForMenu_(f.downAt, id);
            if (f.drag) f.drag->update({globalPosition});
        } else if (stack_) {
            stack_->move(stackPoint(toLocal(globalPosition)));
        }
        return;
    }
    if (f.drag) f.drag->update({globalPosition});
}

void OverlayWidget::fingerUp(int id, QPointF globalPosition) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    const auto self = shared_from_this();
    // Taken out of the map before any callback, because a release may end in remove(), which
    // clears fingers_ and would invalidate the iterator.
    Finger f = std::move(it->second);
    fingers_.erase(it);
    if (f.onMenu) {
        // During hiding the press has already been cancelled, so lifting the finger must not
        // choose an item.
        if (stack_ && !hide_.running()) stack_->release(stackPoint(toLocal(globalPosition)));
        return;
    }
    if (f.drag) {
        // Covers a finger lifted at a position that no move reported; the velocity passed on is
        // the one from the last move.
        if (globalPosition != f.last) f.drag->update({globalPosition});
        f.drag->end({f.velocity});
    }
}

void OverlayWidget::fingerCancel(int id) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    const auto self = shared_from_this();
    Finger f = std::move(it->second);
    fingers_.erase(it);
    if (f.onMenu && stack_) stack_->cancelPress();
    if (f.drag) f.drag->cancel();
}

// ---- leaving ----

void OverlayWidget::remove() {
    hide_.cancel();
    snap_.cancel();
    expand_.cancel();
    // Marks the session as over, so finish_ is not called: neither by the cancelled hide nor by
    // viewGone() when the view is destroyed later.
    finished_ = true;
    for (auto& [id, finger] : fingers_)
        if (finger.drag) finger.drag->cancel();
    fingers_.clear();
    if (view_) {
        QWidget* view = view_.data();
        // Cleared first, so from here on the methods that check view_ treat the layer as gone.
        view_ = nullptr;
        view->hide();
        // Deferred because this may run inside one of the view's own event handlers, and deleting
        // a widget there would pull it from under the code still using it.
        view->deleteLater();
    }
}

void OverlayWidget::viewGone() {
    view_ = nullptr;
    hide_.cancel();
    snap_.cancel();
    expand_.cancel();
    if (finished_) return;
    // The window went with the layer open: the session ends (from the event loop, not inside
    // the window's destruction).
    finished_ = true;
    // The holder is captured by the callback it keeps pending, so the timer stays alive after this
    // function returns; the reset inside the callback breaks that cycle. finish_ is copied, so the
    // call still works if the overlay is gone by then.
    auto timer = std::make_shared<std::shared_ptr<kit::Timer>>();
    *timer = kit::currentTimers().startTimer(kit::Micros(0), [finish = finish_, timer] {
        timer->reset();
        if (finish) reportingFailures([&] { finish(); });
    });
}

}  // namespace zyn::drag_interaction
