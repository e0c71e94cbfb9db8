#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace zyn {

enum class PageCardToolbarTitleHorizontalAlignment { start, center };

// The parts of a toolbar laid out in its box of width W and height H: the trailing slot at the
// right edge, centred vertically; the leading slot at (0, 0), exactly H high, up to the width the
// trailing slot leaves (less 8); the title within W − 2 × max(leading, trailing) − 16, at
// leading + 8 for `start`, centred on the bar otherwise.
struct ToolbarSlots {
    std::optional<QSizeF> leading;   // the natural size of the leading actions, if any
    std::optional<QSizeF> middle;    // the title's natural size
    std::optional<QSizeF> trailing;  // the trailing component's natural size, if any
};

struct ToolbarPlacement {
    std::optional<QRectF> leading, middle, trailing;
    double middleMaxWidth = 0;
};

ToolbarPlacement toolbarLayout(double width, double height, const ToolbarSlots& parts,
                               std::optional<PageCardToolbarTitleHorizontalAlignment> alignment);

// The values a pinned page-card header shows for a shrink offset s.
struct PageCardHeaderValues {
    double titleScale = 1;
    double titleOffset = 0;  // downwards
    double titleOpacity = 0;
    bool collapsed = false;
    // The tall cover header only.
    double coverHeight = 0;
    double coverOpacity = 1;
};

// The top inset of the pinned forms: the window's top safe-area padding minus (desktop 0,
// mobile 16), at least 0.
double toolbarTopInset(double safeTop);
// Minimum and maximum extent of the pinned toolbar (`tall`: a cover on mobile; 72 more with
// leading actions).
QSizeF sliverToolbarExtents(double inset, bool tall, bool hasLeadingActions);

// `travel` is h3's font size × line height × 2.5.
PageCardHeaderValues persistentHeaderValues(double shrinkOffset, double minExtent, double maxExtent, double travel,
                                            bool tall);
// The form with auxiliary content: `travel` is h3's font size × line height × 2.
struct FadingHeaderValues {
    double titleOpacity = 0;
    double auxiliaryOpacity = 1;
    double titleScale = 0.8;
    double titleOffset = 0;
    bool collapsed = false;
};
FadingHeaderValues fadingHeaderValues(double shrinkOffset, double minExtent, double travel);

}  // namespace zyn
