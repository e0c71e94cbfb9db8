/*
 * Pure arithmetic from a scroll position to edge flags, fade stops and overflow lengths, with no
 * widget involved.
 */
#include "ui/zyn_design/src/widgets/scroll_fade/scroll_hints.h"

#include <algorithm>

namespace zyn {

ScrollFadeState scrollFadeState(const ScrollHintMetrics& m) {
    // At pixels 0 of 200 this gives false and true.
    return {std::max(0.0, m.pixels - m.minScrollExtent) > 0, std::max(0.0, m.maxScrollExtent - m.pixels) > 0};
}

QList<QPair<double, QColor>> scrollFadeStops(const ScrollFadeState& state, double fadeExtent, double extent) {
    // In a view narrower than two fades the stops would cross; the fades meet in the middle.
    const double f = extent > 0 ? std::clamp(fadeExtent / extent, 0.0, 0.5) : 0.0;
    const QColor black(Qt::black);
    const QColor clear(Qt::transparent);
    return {{0.0, state.canScrollBackward ? black : clear},
            {f, clear},
            {1.0 - f, clear},
            {1.0, state.canScrollForward ? black : clear}};
}

ScrollOverflow scrollViewOverflow(const ScrollHintMetrics& m, double inset, double maxOverflow) {
    // With pixels 30 of 200, inset 10 and maxOverflow 80, left is 20 and right is 160 cut to 80.
    // maxOverflow must be at least 1 for the clamp.
    return {std::clamp(std::max(m.pixels - m.minScrollExtent, 0.0) - inset, 1.0, maxOverflow),
            std::clamp(std::max(m.maxScrollExtent - m.pixels, 0.0) - inset, 1.0, maxOverflow)};
}

}  // namespace zyn
