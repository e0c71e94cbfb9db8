#pragma once

#include <QColor>
#include <QList>
#include <QPair>

#include <optional>

namespace zyn {

struct OverflowMaskWidths {
    double start = 0;
    double end = 0;
    friend bool operator==(const OverflowMaskWidths&, const OverflowMaskWidths&) = default;
};

// The widths of the action bar's fading masks at offset `pixels` of `maxExtent`: each grows
// from nothing to 72 over the first 24 of scrolling away from its edge. Before the row is
// attached (no offset yet): start 0, end 72.
OverflowMaskWidths dynamicOverflowMaskWidths(std::optional<double> pixels, double maxExtent);

// The seven gradient stops of a mask strip over `background`: opaque at the bar's edge, clear
// where it meets the items.
QList<QPair<double, QColor>> overflowMaskStops(QColor background);

}  // namespace zyn
