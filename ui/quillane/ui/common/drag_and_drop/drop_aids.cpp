/*
 * Turns drag events into timed effects through four independent state machines, each holding its
 * flags and the timer slots that act on them. Scroller events set a step, and a tick that re-arms
 * itself applies it until the pointer leaves the edge zones. The expander and the detector each
 * start a countdown on enter and cancel it on leave. When the expander's countdown ends it marks
 * its scope before asking the owner to expand, and the scope folds only what was marked this way.
 */
#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"

#include "kit/widgets/curves.h"

#include <algorithm>

namespace quillane {

DragScrollerModel::DragScrollerModel(Position position, double topInset, double bottomInset, kit::TimerFactory* timers)
    : position_(std::move(position)), topInset_(topInset), bottomInset_(bottomInset), timer_(timers) {}

// The ratio is capped at 1, so from 90 pixels on the step stays at 50.
double DragScrollerModel::stepFor(double distance) {
    static const kit::Curve easeInCubic = kit::Curve::cubic(0.55, 0.055, 0.675, 0.19);
    return 50 * easeInCubic.transform(std::clamp(distance / 90, 0.0, 1.0));
}

// Leaving sideways stops the scroll, while going past the top or bottom speeds it up: with a top
// edge at 75, y = 30 is 45 pixels past it and y = -15 is 90, the full step upwards. The top is
// tested first, so it wins where a short view makes the zones overlap.
void DragScrollerModel::dragOver(QPointF at, QSizeF size, double topSafeInset, double bottomSafeInset) {
    if (at.x() < 0 || at.x() > size.width()) return stop();
    const double topEdge = topInset_ + topSafeInset;
    const double bottomEdge = size.height() - bottomInset_ - bottomSafeInset;
    if (at.y() < topEdge) return start(-stepFor(topEdge - at.y()));
    if (at.y() > bottomEdge) return start(stepFor(at.y() - bottomEdge));
    stop();
}

void DragScrollerModel::stop() {
    step_ = 0;
    timer_.cancel();
}

void DragScrollerModel::start(double step) {
    // A stream of events with the same step costs nothing: the ticking goes on by itself.
    if (step == step_) return;
    // Must come before the assignment, since stop() zeroes step_.
    stop();
    step_ = step;
    timer_.start(kTick, [this] { tick(); });
}

void DragScrollerModel::tick() {
    if (!position_.attached()) return;
    // Armed before the jump, so that a stop() called from within jumpTo still cancels the next
    // tick.
    timer_.start(kTick, [this] { tick(); });
    position_.jumpTo(std::clamp(position_.pixels() + step_, 0.0, std::max(0.0, position_.maxScrollExtent())));
}

DropExpanderScopeModel::DropExpanderScopeModel(std::function<void()> onCollapse, kit::TimerFactory* timers)
    : onCollapse_(std::move(onCollapse)), collapse_(timers) {}

void DropExpanderScopeModel::setDropSectionIsInside(bool inside) {
    sectionInside_ = inside;
    update();
}

void DropExpanderScopeModel::setOverOwnArea(bool over) {
    overOwnArea_ = over;
    update();
}

void DropExpanderScopeModel::markExpandedDuringDrag() { expandedDuringDrag_ = true; }

void DropExpanderScopeModel::dropped() {
    expandedDuringDrag_ = false;
    collapse_.cancel();
}

// A running countdown is left alone, so repeated reports from outside do not postpone the fold.
void DropExpanderScopeModel::update() {
    if (!expandedDuringDrag_) return;
    if (sectionInside_ || overOwnArea_) {
        collapse_.cancel();
    } else if (!collapse_.isActive()) {
        collapse_.start(kCollapseDelay, [this] {
            // Cleared before the callback, so an update() it causes arms no second countdown.
            expandedDuringDrag_ = false;
            if (onCollapse_) onCollapse_();
        });
    }
}

DelayedDropExpanderModel::DelayedDropExpanderModel(bool expanded, std::chrono::milliseconds delay, std::function<void()> onExpand,
                                                   DropExpanderScopeModel* scope, std::function<void()> changed, kit::TimerFactory* timers)
    : expanded_(expanded),
      shownExpanded_(expanded),
      delay_(delay),
      onExpand_(std::move(onExpand)),
      scope_(scope),
      changed_(std::move(changed)),
      hover_(timers),
      pending_(timers) {}

void DelayedDropExpanderModel::enter() {
    over_ = true;
    if (changed_) changed_();
    hover_.start(delay_, [this] {
        if (scope_) scope_->markExpandedDuringDrag();
        if (onExpand_) onExpand_();
    });
}

void DelayedDropExpanderModel::leave() {
    over_ = false;
    if (changed_) changed_();
    hover_.cancel();
}

void DelayedDropExpanderModel::dropped() {
    hover_.cancel();
    if (scope_) scope_->dropped();
}

void DelayedDropExpanderModel::setExpanded(bool expanded) {
    // Compared before expanded_ is overwritten. Repeating true during the wait keeps the first
    // timer: calls at 0 and 100 ms show the header expanded at 300 ms, not 400.
    const bool turnedTrue = expanded && !expanded_;
    expanded_ = expanded;
    if (!expanded || shownExpanded_) {
        shownExpanded_ = expanded;
        pending_.cancel();
        return;
    }
    if (!turnedTrue) return;
    // Expanded while shown collapsed: the header follows a moment later, so the rows it opens
    // appear under a pointer that is still over it.
    pending_.start(kPendingExpansion, [this] {
        shownExpanded_ = true;
        if (changed_) changed_();
    });
}

DelayedDropDetectorModel::DelayedDropDetectorModel(std::chrono::milliseconds delay, std::function<void()> onDelayedHover,
                                                   std::function<void()> changed, kit::TimerFactory* timers)
    : delay_(delay), onDelayedHover_(std::move(onDelayedHover)), changed_(std::move(changed)), hover_(timers) {}

void DelayedDropDetectorModel::enter() {
    over_ = true;
    if (changed_) changed_();
    // The countdown runs once per enter(), while over_ stays true until leave().
    hover_.start(delay_, [this] {
        if (onDelayedHover_) onDelayedHover_();
    });
}

void DelayedDropDetectorModel::leave() {
    over_ = false;
    if (changed_) changed_();
    hover_.cancel();
}

}  // namespace quillane
