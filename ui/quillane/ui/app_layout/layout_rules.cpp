/*
 * Turns window widths, scroll offsets and wheel deltas into layout decisions. dimensionsFor picks
 * a set of fractions, resolveItemWidthFraction takes one of them for a card, and
 * calculateActualWidth makes it a width; spineStateFor and snapOffsets work on such widths, and
 * snapTarget chooses among the snap offsets. These functions keep no state, while SidebarWidthRule
 * and ScrollingDirectionManager remember earlier calls, so their results depend on call order.
 */
#include "ui/quillane/ui/app_layout/layout_rules.h"

#include <algorithm>
#include <cmath>

namespace quillane {

double sidebarWidthOf(double sidebarOffset, double contentLeftMargin) { return (1 + sidebarOffset) * contentLeftMargin; }

bool SidebarWidthRule::shouldToggle(bool autoHide, bool forceHide, double width) {
    if (autoHide && forceHide) return false;
    const std::optional<double> old = last_;
    // Stored before the early return so that the first width becomes the baseline for the next
    // call.
    last_ = width;
    if (!old || *old == width) return false;
    const bool crossedDown = *old >= kAutoHideBreakpoint && width < kAutoHideBreakpoint;
    const bool crossedUp = *old < kAutoHideBreakpoint && width >= kAutoHideBreakpoint;
    // A crossing counts only if the flag disagrees with the new side: 1200 to 800 with autoHide
    // already set gives false.
    return (crossedDown && !autoHide) || (crossedUp && autoHide);
}

// Each pair that shares a row adds up to 1: 626 + 404 (single card and hero) and 562 + 468 (first
// and secondary card) are both 1030.
const CardLayoutDimensions twoColumnDimensions{626.0 / 1030.0, 562.0 / 1030.0, 404.0 / 1030.0, 468.0 / 1030.0};
const CardLayoutDimensions oneColumnDimensions{1, 1, 0.88, 1};

const CardLayoutDimensions& dimensionsFor(std::size_t childCount, bool heroFlag, double windowWidth) {
    const bool wantsOneColumn = childCount <= 1 && !heroFlag;
    return !wantsOneColumn && windowWidth >= kTwoColumnBreakpoint ? twoColumnDimensions : oneColumnDimensions;
}

double calculateActualWidth(double fraction, bool isFirst, const CardWidthInput& input) {
    const int k = (input.singleColumn ? 1 : 2) + (input.trailingMargin ? 1 : 0);
    const double spine = input.singleColumn && !isFirst ? kSpineAllowance : 0;
    return fraction * (input.windowWidth - (input.paddingLeft + k * input.marginWidth) - spine);
}

double heroImageWidthFraction(double windowWidth, double paddingLeft, double paddingRight, const CardLayoutDimensions& dimensions) {
    const double room = windowWidth - paddingLeft - paddingRight - 30;
    // Without this a zero room would divide by zero, and a negative one would give a negative
    // fraction that std::min picks.
    if (room <= 0) return dimensions.hero;
    return std::min(400 / room, dimensions.hero);
}

double resolveItemWidthFraction(std::size_t index, std::size_t count, const CardLayoutDimensions& dimensions) {
    if (index > 0) return dimensions.secondary;
    return dimensions.isSingleColumn() || count >= 2 ? dimensions.firstItem : dimensions.singleItem;
}

QString toString(SpineState state) {
    switch (state) {
    case SpineState::gone: return QStringLiteral("SpineState.gone");
    case SpineState::hiding: return QStringLiteral("SpineState.hiding");
    case SpineState::peeking: return QStringLiteral("SpineState.peeking");
    }
    return {};
}

SpineState spineStateFor(std::size_t cardCount, bool singleColumn, double scrollOffset, double firstWidth, double secondaryWidth) {
    if (cardCount <= 1) return SpineState::gone;
    if (!singleColumn && cardCount == 2) return SpineState::hiding;
    // The threshold equals secondaryWidth: with widths 500 and 400 the spine peeks from offset
    // 400.
    return scrollOffset >= firstWidth - (firstWidth - secondaryWidth) ? SpineState::peeking : SpineState::hiding;
}

std::vector<double> snapOffsets(std::size_t count, double firstWidth, double secondaryWidth, double leadingPadding, double margin,
                                double viewportWidth) {
    std::vector<double> offsets;
    if (count < 2) return offsets;
    double edge = firstWidth + leadingPadding + 2 * margin;
    // A negative offset would lie before the row's start. Widths 500 and 400, margin 10, no
    // padding, viewport 800: edges 520, 930 and 1340 give only 130 and 540.
    if (edge - viewportWidth >= 0) offsets.push_back(edge - viewportWidth);
    for (std::size_t i = 1; i < count; ++i) {
        edge += secondaryWidth + margin;
        if (edge - viewportWidth >= 0) offsets.push_back(edge - viewportWidth);
    }
    return offsets;
}

double snapTarget(double offset, double velocity, double toleranceVelocity, std::size_t count, double firstWidth, double secondaryWidth,
                  double leadingPadding, double margin, double viewportWidth) {
    const std::vector<double> offsets = snapOffsets(count, firstWidth, secondaryWidth, leadingPadding, margin, viewportWidth);
    if (offsets.empty()) return offset;
    double aim = offset;
    if (velocity < -toleranceVelocity) aim -= secondaryWidth / 2;
    if (velocity > toleranceVelocity) aim += secondaryWidth / 2;
    double best = offsets.front();
    // The offsets ascend, so <= lets the later of two equally near ones win: aim 335 is 205 from
    // both 130 and 540 and gives 540.
    for (double candidate : offsets)
        if (std::abs(candidate - aim) <= std::abs(best - aim)) best = candidate;
    return best;
}

QPointF ScrollingDirectionManager::handleScrollDelta(QPointF delta, std::chrono::microseconds now) {
    // Must run before last_ is overwritten; a gap of exactly 30 ms still continues the gesture.
    if (last_ && now - *last_ > kGesturePause) deltas_.clear();
    last_ = now;
    deltas_.push_back(delta);
    while (deltas_.size() > 10) deltas_.pop_front();
    double sx = 0, sy = 0;
    for (const QPointF& d : deltas_) {
        // Magnitudes keep back-and-forth steps from cancelling out: x steps 5, 5, -1 sum to 11.
        sx += std::abs(d.x());
        sy += std::abs(d.y());
    }
    return sx > sy ? QPointF(delta.x(), 0) : QPointF(0, delta.y());
}

}  // namespace quillane
