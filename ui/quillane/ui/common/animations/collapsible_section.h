#pragma once

// The folding of a list section under its header: 140 ms along the caller's curve. Folded, the
// section builds no content; while it runs, the content takes no keyboard focus and fades with
// the run's linear value; a new state during a run turns it back from where it is.

#include "kit/widgets/curves.h"
#include "kit/widgets/sliver/collapsible.h"
#include "ui/quillane/ui/common/animations/timed_animation.h"

#include <functional>

namespace quillane {

class CollapsibleSectionModel {
public:
    static constexpr std::int64_t kDurationMs = 140;

    // `changed`: the section to rebuild (its content appears, stops taking focus or goes).
    CollapsibleSectionModel(bool collapsed, kit::Curve curve, std::function<void()> changed);

    void setCollapsed(bool collapsed);
    // What the section's layout reads: the curved value and whether it rests.
    kit::sliver::SliverCollapsibleTransition::Animation animation() const;
    bool buildsContent() const { return animation_.isAnimating() || animation_.value() > 0; }
    bool contentTakesFocus() const { return !animation_.isAnimating(); }
    double opacity() const { return animation_.value(); }

private:
    kit::Curve curve_;
    std::function<void()> changed_;
    TimedAnimation animation_;
};

}  // namespace quillane
