/*
 * Sizes the two fading masks at the ends of a scrolling row and builds their gradient stops.
 */
#include "ui/zyn_design/src/widgets/action_bar/action_bar_overflow_mask.h"

#include "kit/widgets/color_math.h"

#include <algorithm>

namespace zyn {

namespace {
constexpr double kMaxMask = 72;
constexpr double kRamp = 24;
}  // namespace

OverflowMaskWidths dynamicOverflowMaskWidths(std::optional<double> pixels, double maxExtent) {
    if (!pixels) return {0, kMaxMask};
    const double p = *pixels;
    // The clamps hold each width within 0 to 72 when overscrolled: offset 6 of 100 gives start 18
    // and end 72, and offset -5 gives start 0.
    return {kMaxMask * std::clamp(p / kRamp, 0.0, 1.0), kMaxMask * std::clamp((maxExtent - p) / kRamp, 0.0, 1.0)};
}

QList<QPair<double, QColor>> overflowMaskStops(QColor c) {
    const double alphas[] = {0.98, 0.9, 0.75, 0.5, 0.25, 0.0};
    const double stops[] = {0.1, 0.25, 0.5, 0.75, 0.9, 1.0};
    QList<QPair<double, QColor>> result{{0.0, c}};
    for (int i = 0; i < 6; ++i) result.append({stops[i], kit::withOpacity(c, alphas[i])});
    return result;
}

}  // namespace zyn
