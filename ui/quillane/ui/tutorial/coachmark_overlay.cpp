/*
 * Tracks which tutorial step is current separately from the targets registered for each step, and
 * derives from the two what is active and drawn. A step can therefore be pending before its target
 * exists. Operations that change state note the active and pending keys, make their change,
 * rebuild the active entry and then notify, so listeners see a consistent result. The hole is
 * drawn by reading a tween at the animation's present value, so moving the tween's end redirects a
 * running animation without restarting it.
 */
#include "ui/quillane/ui/tutorial/coachmark_overlay.h"

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"

#include <QSizeF>

#include <algorithm>

namespace quillane {

namespace {

double mix(double a, double b, double t) { return a + (b - a) * t; }

const kit::Curve& standardCurve() {
    static const kit::Curve curve = kit::Curve::cubic(0.4, 0.0, 0.2, 1.0);
    return curve;
}

}  // namespace

// The edges move independently, so the hole travels and resizes at once: a left edge going from
// 100 to 200 is at 125 when t is 0.25.
CoachmarkShape CoachmarkShape::lerp(const CoachmarkShape& a, const CoachmarkShape& b, double t) {
    const QRectF r(QPointF(mix(a.rect.left(), b.rect.left(), t), mix(a.rect.top(), b.rect.top(), t)),
                   QPointF(mix(a.rect.right(), b.rect.right(), t), mix(a.rect.bottom(), b.rect.bottom(), t)));
    return {r,
            {mix(a.radii.topLeft, b.radii.topLeft, t), mix(a.radii.topRight, b.radii.topRight, t),
             mix(a.radii.bottomLeft, b.radii.bottomLeft, t), mix(a.radii.bottomRight, b.radii.bottomRight, t)}};
}

// Position shrinks along with size: a rect from (100, 50) to (300, 90) at 0.5 runs from (50, 25)
// to (150, 45).
CoachmarkShape CoachmarkShape::scaled(double t) const {
    return {QRectF(rect.topLeft() * t, rect.bottomRight() * t), {radii.topLeft * t, radii.topRight * t, radii.bottomLeft * t, radii.bottomRight * t}};
}

// With only an end the hole grows out of the window's origin, with only a begin it shrinks back
// into it, and with neither there is no hole.
std::optional<CoachmarkShape> CoachmarkTween::at(double t) const {
    if (begin && end) return CoachmarkShape::lerp(*begin, *end, t);
    if (end) return end->scaled(t);
    if (begin) return begin->scaled(1 - t);
    return std::nullopt;
}

// An alignment of -1 is the hole's left or top edge, 0 its centre, 1 its right or bottom edge. On
// a stage 400 wide with margins of 12, a card 300 wide can start no further right than 88, so a
// wanted x of 200 becomes 88. A card 390 wide gives a limit of -2, and the left margin lifts it to
// 12.
QPointF placeCoachmarkCard(const QSizeF& stage, const QRectF& hole, const QSizeF& card, const CoachmarkTargetConfiguration& c) {
    const QPointF anchor(hole.center().x() + c.alignment.x() * hole.width() / 2, hole.center().y() + c.alignment.y() * hole.height() / 2);
    double x = anchor.x() + c.fractionalOffset.x() * card.width() + c.offset.x();
    double y = anchor.y() + c.fractionalOffset.y() * card.height() + c.offset.y();
    // min first, then max: the left and top margins win when the card does not fit.
    x = std::max(c.margin.left(), std::min(x, stage.width() - card.width() - c.margin.right()));
    y = std::max(c.margin.top(), std::min(y, stage.height() - card.height() - c.margin.bottom()));
    return {x, y};
}

CoachmarkOverlayState::CoachmarkOverlayState(QWidget* owner, Params params) : params_(std::move(params)) {
    // The first step is current even while disabled, so it is already pending when the overlay is
    // turned on.
    current_ = params_.initialCoachmark;
    controller_ = std::make_unique<kit::AnimationDriver>(owner, kit::AnimationDriver::Options{params_.durationMs});
    controller_->addListener([this] { barrier_.notify(); });
    controller_->addStatusListener([this](kit::AnimationStatus status) {
        if (status != kit::AnimationStatus::completed) return;
        // The next animation starts where this one ended.
        tween_.begin = activeHole_ ? std::optional<CoachmarkShape>(activeHole_->shape) : std::nullopt;
        barrier_.notify();
    });
}

CoachmarkOverlayState::~CoachmarkOverlayState() {
    disposed_ = true;
    // Members are destroyed in reverse order, so barrier_ would go before the driver whose
    // listeners use it. Resetting the driver first prevents a notification into a dead notifier.
    controller_.reset();
}

void CoachmarkOverlayState::dispose() {
    disposed_ = true;
    // The driver is stopped but kept, because drawnHole() and isAnimating() still read through it.
    controller_->stop();
}

void CoachmarkOverlayState::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // Taken before the flag flips, since activeCoachmark() answers none while disabled and the
    // change would otherwise go unnoticed.
    const auto active = activeCoachmark();
    const auto pending = current_;
    enabled_ = enabled;
    if (enabled_ && current_ == params_.initialCoachmark && params_.onStarted) params_.onStarted();
    updateActiveEntry();
    changed(active, pending);
}

void CoachmarkOverlayState::setBarrierColor(QColor color) {
    if (color == params_.barrierColor) return;
    params_.barrierColor = color;
    barrier_.notify();
}

std::optional<CoachmarkKey> CoachmarkOverlayState::activeCoachmark() const {
    if (!enabled_) return std::nullopt;
    // A hole takes precedence when the current key has both a hole and a full-screen target.
    if (activeHoleKey_) return activeHoleKey_;
    return activeFullscreenKey_;
}

// A key outside the order gets -1, which is never greater than another position, so show() refuses
// it while some key is current.
int CoachmarkOverlayState::positionOf(const CoachmarkKey& key) const {
    const auto found = std::find(params_.marchingOrder.begin(), params_.marchingOrder.end(), key);
    return found == params_.marchingOrder.end() ? -1 : int(found - params_.marchingOrder.begin());
}

std::optional<CoachmarkShape> CoachmarkOverlayState::shapeOf(const CoachmarkKey& key) const {
    const auto found = holes_.find(key);
    return found == holes_.end() ? std::nullopt : std::optional<CoachmarkShape>(found->second.shape);
}

void CoachmarkOverlayState::show(const CoachmarkKey& key, const std::function<void()>& fn) {
    if (!enabled_ || key == current_) return;
    // The order is checked only while a key is current; after hide() there is nothing to compare
    // with.
    if (current_ && !(positionOf(key) > positionOf(*current_))) return;
    if (fn) fn();
    const auto active = activeCoachmark();
    const auto pending = current_;
    // Both shapes are copied before the target callbacks run, so the animation's ends do not
    // depend on what those callbacks do to the targets.
    const std::optional<CoachmarkShape> oldShape = current_ ? shapeOf(*current_) : std::nullopt;
    const std::optional<CoachmarkShape> newShape = shapeOf(key);
    if (current_) {
        if (const auto old = holes_.find(*current_); old != holes_.end() && old->second.configuration.onHide) {
            // Copied out of the map, because the callback may remove or remeasure its own target
            // and so destroy the stored function while it runs. The same goes for onShow below.
            const auto onHide = old->second.configuration.onHide;
            onHide(key);
        }
    }
    if (const auto next = holes_.find(key); next != holes_.end() && next->second.configuration.onShow) {
        const auto onShow = next->second.configuration.onShow;
        onShow();
    }
    current_ = key;
    updateActiveEntry();
    // If the new key has no measured target yet, the tween is left alone and addTarget() starts
    // the move when one arrives.
    if (newShape) {
        tween_.end = newShape;
        if (oldShape) {
            tween_.begin = oldShape;
        } else {
            // With no old hole to travel from, the new one opens from its own centre: a hole
            // centred at (200, 100) starts as an empty rect at that point. One corner's radius
            // serves all four.
            const double r = newShape->radii.bottomLeft;
            tween_.begin = CoachmarkShape{QRectF(newShape->rect.center(), QSizeF(0, 0)), {r, r, r, r}};
        }
    }
    // A full-screen card needs no hole, so the tween ends in an empty shape and the value jumps to
    // 1 to show that end at once. This replaces an end set just above.
    if (activeFullscreenKey_) {
        tween_.end = CoachmarkShape{};
        controller_->setValue(1);
    } else if (newShape) {
        runForwardUnlessRunning();
    }
    changed(active, pending);
}

void CoachmarkOverlayState::goBackFrom(const CoachmarkKey& key, const std::function<void()>& fn) {
    if (!enabled_ || key != current_) return;
    if (fn) fn();
    const int i = positionOf(key);
    // Covers both the first key (0) and a key outside the order (-1), which have no step before
    // them. Position 3 goes back to position 2.
    if (i < 1) return;
    const auto active = activeCoachmark();
    const auto pending = current_;
    current_ = params_.marchingOrder[std::size_t(i - 1)];
    updateActiveEntry();
    changed(active, pending);
}

void CoachmarkOverlayState::hide(const CoachmarkKey& key, const std::function<void()>& fn) {
    if (!enabled_ || key != current_) return;
    if (fn) fn();
    const auto active = activeCoachmark();
    const auto pending = current_;
    // Targets stay registered; only the current key goes, which switches the barrier off.
    current_.reset();
    updateActiveEntry();
    changed(active, pending);
}

void CoachmarkOverlayState::complete(const CoachmarkKey& key) {
    // Checked here as well as in hide(), which does not report whether it acted, so onCompleted
    // follows only a real hide.
    if (!enabled_ || key != current_) return;
    hide(key);
    if (params_.onCompleted) params_.onCompleted();
}

void CoachmarkOverlayState::runForwardUnlessRunning() {
    // A run in progress is not restarted: drawnHole() reads the tween afresh, so the hole heads
    // for the new end from the present value.
    if (controller_->isAnimating()) return;
    // Linear here: the curve applies where the hole is drawn.
    controller_->setValue(0);
    controller_->animateTo(1, params_.durationMs);
}

void CoachmarkOverlayState::measure(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                                    std::optional<QRectF> elementRect) {
    // Without a box an earlier measurement is kept, and a new target gets an owner and builder but
    // no hole.
    if (!elementRect) return;
    // An element at (100, 50) sized 100 by 20 with padding 4 gives a hole at (96, 46) sized 108 by
    // 28.
    const QRectF rect = elementRect->marginsAdded(configuration.padding);
    holes_[key] = CoachmarkHole{contentKey, rect, configuration, CoachmarkShape{rect, configuration.borderRadius}};
}

bool CoachmarkOverlayState::addTarget(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                                      CoachmarkCardBuilderPtr builder, std::optional<QRectF> elementRect) {
    // Owners are checked too, since a target registered without a box has no entry in holes_.
    if (disposed_ || holes_.count(key) || owners_.count(key)) return false;
    const auto active = activeCoachmark();
    const auto pending = current_;
    measure(key, contentKey, configuration, elementRect);
    builders_[key] = std::move(builder);
    owners_[key] = contentKey;
    updateActiveEntry();
    // The hole starts from where the last completed animation left it, or grows from the window's
    // origin if the tween has no begin.
    if (key == current_ && holes_.count(key)) {
        tween_.end = holes_[key].shape;
        runForwardUnlessRunning();
    }
    changed(active, pending);
    return true;
}

const void* CoachmarkOverlayState::ownerOf(const CoachmarkKey& key) const {
    const auto found = owners_.find(key);
    return found == owners_.end() ? nullptr : found->second;
}

// Unlike addTarget(), this overwrites the key's owner, which lets another element take the key
// over without a removal. The builder and owner are stored first, so the notification that follows
// already finds them.
void CoachmarkOverlayState::updateTarget(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                                         CoachmarkCardBuilderPtr builder, std::optional<QRectF> elementRect) {
    if (disposed_) return;
    builders_[key] = std::move(builder);
    owners_[key] = contentKey;
    targetMetricsChanged(key, contentKey, configuration, elementRect);
}

void CoachmarkOverlayState::targetMetricsChanged(const CoachmarkKey& key, const void* contentKey, const CoachmarkTargetConfiguration& configuration,
                                                 std::optional<QRectF> elementRect) {
    if (disposed_) return;
    const auto active = activeCoachmark();
    const auto pending = current_;
    measure(key, contentKey, configuration, elementRect);
    updateActiveEntry();
    // Only the end moves and no animation starts: after a finished run the value is 1, so the hole
    // follows its element at once.
    if (key == current_ && elementRect) tween_.end = holes_[key].shape;
    changed(active, pending);
}

void CoachmarkOverlayState::removeTarget(const CoachmarkKey& key) {
    if (disposed_) return;
    const auto active = activeCoachmark();
    const auto pending = current_;
    // The key is cleared before the callback, so onCanceled sees nothing current. While disabled
    // the key stays, and the tutorial can resume at that step.
    if (key == current_ && enabled_) {
        current_.reset();
        if (params_.onCanceled) params_.onCanceled(key);
    }
    holes_.erase(key);
    builders_.erase(key);
    owners_.erase(key);
    updateActiveEntry();
    changed(active, pending);
}

void CoachmarkOverlayState::addFullscreenTarget(const CoachmarkKey& key, std::function<void()> onEnter, CoachmarkCardBuilderPtr builder,
                                                const void* owner) {
    if (disposed_) return;
    const auto active = activeCoachmark();
    const auto pending = current_;
    // A later registration replaces the earlier one, unlike addTarget(), which refuses it.
    fullscreenTargets_[key] = Fullscreen{std::move(onEnter), std::move(builder), owner};
    updateActiveEntry();
    changed(active, pending);
}

void CoachmarkOverlayState::removeFullscreenTarget(const CoachmarkKey& key, const void* owner) {
    if (disposed_) return;
    // If view B registered after view A, A's late removal names the wrong owner and is ignored. A
    // null owner removes the target whoever holds it.
    if (const auto found = fullscreenTargets_.find(key); owner && found != fullscreenTargets_.end() && found->second.owner != owner) return;
    const auto active = activeCoachmark();
    const auto pending = current_;
    fullscreenTargets_.erase(key);
    updateActiveEntry();
    changed(active, pending);
}

// Must run after a change to current_, holes_ or fullscreenTargets_, because the active entry is a
// copy and would go stale. It ignores enabled_ except for the back switch; the readers check that
// flag themselves.
void CoachmarkOverlayState::updateActiveEntry() {
    activeHole_.reset();
    activeHoleKey_.reset();
    activeFullscreenKey_.reset();
    if (current_) {
        if (const auto hole = holes_.find(*current_); hole != holes_.end()) {
            activeHole_ = hole->second;
            activeHoleKey_ = current_;
        }
        if (fullscreenTargets_.count(*current_)) activeFullscreenKey_ = current_;
    }
    // Called on every rebuild, even when the answer is unchanged, so the receiver has to accept
    // repeats.
    if (params_.setBackDisabled) params_.setBackDisabled(enabled_ && (activeHoleKey_ || activeFullscreenKey_));
}

void CoachmarkOverlayState::changed(const std::optional<CoachmarkKey>& activeBefore, const std::optional<CoachmarkKey>& pendingBefore) {
    if (activeBefore != activeCoachmark() || pendingBefore != current_) keys_.notify();
    barrier_.notify();
}

// A current key without a target keeps the barrier on, so the scrim does not drop out between
// steps.
bool CoachmarkOverlayState::barrierEnabled() const { return enabled_ && (activeHole_.has_value() || current_.has_value()); }

std::optional<CoachmarkShape> CoachmarkOverlayState::drawnHole() const {
    if (!barrierEnabled()) return std::nullopt;
    return tween_.at(standardCurve().transform(controller_->value()));
}

bool CoachmarkOverlayState::isAnimating() const { return controller_->isAnimating(); }

CoachmarkCardBuilderPtr CoachmarkOverlayState::cardBuilder() const {
    if (!activeHoleKey_) return nullptr;
    const auto found = builders_.find(*activeHoleKey_);
    return found == builders_.end() ? nullptr : found->second;
}

CoachmarkCardBuilderPtr CoachmarkOverlayState::fullscreenBuilder() const {
    if (!activeFullscreenKey_) return nullptr;
    // The lookup cannot fail: the key is set only when the map holds it, and both methods that
    // alter the map rebuild the entry.
    return fullscreenTargets_.at(*activeFullscreenKey_).builder;
}

std::function<void()> CoachmarkOverlayState::enterAction() const {
    if (!enabled_) return {};
    // An active hole decides alone; if it has no Enter action the result is empty, even if the key
    // also has a full-screen target.
    if (activeHole_) return activeHole_->configuration.onEnter;
    if (activeFullscreenKey_) return fullscreenTargets_.at(*activeFullscreenKey_).onEnter;
    return {};
}

}  // namespace quillane
