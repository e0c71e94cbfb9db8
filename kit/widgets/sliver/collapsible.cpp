/*
 * Lays out one child sliver either as it is, not at all, or partly folded, depending on the
 * animation read at each layout. A partial fold first needs the child's full scroll extent, then
 * lays the child out again scrolled by the hidden part and reports only the shown part as its own
 * extent. The measured extent and the starting scroll offset persist between layouts, so that
 * every step of one animation works from the same base.
 */
#include "kit/widgets/sliver/collapsible.h"

#include <algorithm>

namespace kit::sliver {

SliverCollapsibleTransition::SliverCollapsibleTransition(Sliver* child, std::function<Animation()> animation)
    : child_(child), animation_(std::move(animation)) {
    if (child_) child_->parent_ = this;
}

std::vector<Sliver*> SliverCollapsibleTransition::childSlivers() const {
    if (!child_) return {};
    return {child_};
}

void SliverCollapsibleTransition::setChild(Sliver* child) {
    child_ = child;
    if (child_) child_->parent_ = this;
    // The old measurement belongs to the previous child; the next layout has to measure anew.
    childScrollExtent_.reset();
    markNeedsLayout();
}

// At rest unfolded: the child as it is.
SliverGeometry SliverCollapsibleTransition::adoptChild(const SliverConstraints& c) {
    clips_ = false;
    child_->layout(c);
    child_->paintOffset_ = paintOffset();
    const SliverGeometry& g = child_->geometry();
    // A geometry that carries a correction isn't a final result, so its extent isn't kept.
    if (g.scrollOffsetCorrection == 0) childScrollExtent_ = g.scrollExtent;
    return g;
}

SliverGeometry SliverCollapsibleTransition::performLayout() {
    const SliverConstraints& c = constraints();
    const Animation a = animation_ ? animation_() : Animation{};
    if (!child_ || a.dismissed) {
        childScrollExtent_.reset();
        startScrollOffset_.reset();
        clips_ = false;
        return {};
    }
    // A start offset still set means an animation was under way; its last layout goes through the
    // folding path once more and is cleaned up at the end.
    if (a.completed && !startScrollOffset_) return adoptChild(c);

    if (!childScrollExtent_) {
        child_->layout(c);
        child_->paintOffset_ = paintOffset();
        const SliverGeometry& measured = child_->geometry();
        if (measured.scrollOffsetCorrection != 0) {
            // Only the correction is passed up. The extent stays unset, so the next layout
            // measures again.
            SliverGeometry g;
            g.scrollOffsetCorrection = measured.scrollOffsetCorrection;
            return g;
        }
        childScrollExtent_ = measured.scrollExtent;
    }
    // With a viewport of 600 and a child of 2000, extent is 1200; at a value of 0.25, 900 is
    // hidden and 300 shown.
    const double extent = std::min(2 * c.viewportMainAxisExtent, *childScrollExtent_);
    const double hidden = (1 - std::clamp(a.value, 0.0, 1.0)) * extent;
    const double shown = extent - hidden;
    // Taken once per animation, so that later scrolling doesn't shift the base the hidden part is
    // added to.
    if (!startScrollOffset_) startScrollOffset_ = a.completed ? 0.0 : c.scrollOffset;

    // The child scrolled by the hidden part; its corrections move where that scrolling starts.
    for (int attempt = 0; attempt < 10; ++attempt) {
        SliverConstraints inner = c;
        inner.scrollOffset = std::max(0.0, *startScrollOffset_ + hidden);
        inner.remainingPaintExtent = std::min(c.remainingPaintExtent, shown);
        // Adding attempt keeps the constraints of each pass distinct, even where the clamp at 0
        // yields the same scroll offset again.
        inner.remainingCacheExtent = inner.remainingPaintExtent + attempt;
        inner.cacheOrigin = 0;
        child_->layout(inner);
        const double correction = child_->geometry().scrollOffsetCorrection;
        if (correction == 0) break;
        *startScrollOffset_ += correction;
    }
    child_->paintOffset_ = paintOffset();
    const SliverGeometry& inner = child_->geometry();
    SliverGeometry g;
    // What follows the section is placed by the shown extent, so it moves up as the section folds.
    g.scrollExtent = shown;
    g.paintExtent = inner.paintExtent;
    g.maxPaintExtent = inner.maxPaintExtent;
    g.layoutExtent = std::min(inner.layoutExtent, shown);
    g.hitTestExtent = inner.paintExtent;
    g.cacheExtent = g.layoutExtent;
    g.visible = g.paintExtent > 0;
    clips_ = true;
    // The animation has just ended: dropping the start offset lets later layouts take the direct
    // path, and the child is laid out now under the real constraints, without clipping.
    if (a.completed) {
        startScrollOffset_.reset();
        return adoptChild(c);
    }
    return g;
}

}  // namespace kit::sliver
