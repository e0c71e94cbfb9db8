#pragma once

#include <QColor>
#include <QList>
#include <QPair>

namespace zyn {

// A scroll position's metrics as the hints read them.
struct ScrollHintMetrics {
    double pixels = 0;
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
};

struct ScrollFadeState {
    bool canScrollBackward = false;
    bool canScrollForward = false;
    friend bool operator==(const ScrollFadeState&, const ScrollFadeState&) = default;
};
ScrollFadeState scrollFadeState(const ScrollHintMetrics& metrics);

// The destination-out mask along the axis: opaque (the content vanishes) at an edge that can
// still scroll, clear inside, over f = fadeExtent / extent of each end (clamped to 0..0.5: in a view
// narrower than two fades they meet in the middle instead of crossing).
QList<QPair<double, QColor>> scrollFadeStops(const ScrollFadeState& state, double fadeExtent, double extent);

// The two overflow lengths of a scroll position: the distance to each end less the inset,
// between 1 and maxOverflow.
struct ScrollOverflow {
    double left = 1;
    double right = 1;
    friend bool operator==(const ScrollOverflow&, const ScrollOverflow&) = default;
};
ScrollOverflow scrollViewOverflow(const ScrollHintMetrics& metrics, double overflowInset, double maxOverflow);

// The alpha at the edge of a gradient overflow strip `extent` wide.
inline double gradientOverflowAlpha(double extent, double maxExtent) { return maxExtent > 0 ? extent / maxExtent : 0; }

}  // namespace zyn
