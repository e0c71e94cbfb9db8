/*
 * Keeps the fold as one linear value, 1 open and 0 folded, and applies the curve only when the
 * layout reads it, so the opacity stays linear.
 */
#include "ui/quillane/ui/common/animations/collapsible_section.h"

namespace quillane {

CollapsibleSectionModel::CollapsibleSectionModel(bool collapsed, kit::Curve curve, std::function<void()> changed)
    : curve_(std::move(curve)), changed_(std::move(changed)), animation_(collapsed ? 0 : 1, kDurationMs) {}

void CollapsibleSectionModel::setCollapsed(bool collapsed) {
    const double target = collapsed ? 0 : 1;
    // Running towards the other end, or resting there: turn towards this one.
    const bool towards = animation_.isAnimating() ? (animation_.isForward() == !collapsed) : animation_.value() == target;
    if (towards) return;
    // The length -1 scales the 140 ms by the distance left: turned back from 0.5, the run takes 70
    // ms.
    animation_.animateTo(target, -1, {}, [this] {
        if (changed_) changed_();
    });
    if (changed_) changed_();
}

kit::sliver::SliverCollapsibleTransition::Animation CollapsibleSectionModel::animation() const {
    const double raw = animation_.value();
    const bool running = animation_.isAnimating();
    // While a run is on, neither end is reported, even if the raw value is already 0 or 1.
    return {curve_.transform(raw), !running && raw >= 1, !running && raw <= 0};
}

}  // namespace quillane
