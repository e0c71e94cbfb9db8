#pragma once

// A section of a scrolling view that folds away and unfolds: while it animates, its content is
// laid out as if scrolled by the hidden amount, so the top of the content slides under what
// precedes the section while the section's extent shrinks (or grows back). Content taller than
// twice the viewport animates only the first two viewport heights of extent.

#include "kit/widgets/sliver/sliver.h"

#include <functional>
#include <optional>

namespace kit::sliver {

class SliverCollapsibleTransition : public Sliver {
public:
    // The animation as the segment reads it at each layout: the curved value (1 unfolded, 0
    // folded) and whether it rests at either end.
    struct Animation {
        double value = 1;
        bool completed = true;  // resting unfolded
        bool dismissed = false;  // resting folded
    };

    SliverCollapsibleTransition(Sliver* child, std::function<Animation()> animation);
    std::vector<Sliver*> childSlivers() const override;
    Sliver* child() const { return child_; }
    // A new child (none: folded away, nothing built).
    void setChild(Sliver* child);

    // The child's measured scroll extent (none until measured), kept through an animation.
    const std::optional<double>& childScrollExtent() const { return childScrollExtent_; }
    // While animating, painting is clipped to the paint extent.
    bool clipsWhilePainting() const { return clips_; }

protected:
    SliverGeometry performLayout() override;

private:
    SliverGeometry adoptChild(const SliverConstraints& c);

    Sliver* child_;
    std::function<Animation()> animation_;
    std::optional<double> childScrollExtent_;
    std::optional<double> startScrollOffset_;
    bool clips_ = false;
};

}  // namespace kit::sliver
