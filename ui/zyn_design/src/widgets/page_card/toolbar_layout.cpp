/*
 * Computes toolbar geometry and scroll-driven header values as plain arithmetic: toolbarLayout()
 * places the slots in a bar, and the header functions turn a shrink offset into title, cover and
 * collapse values. No widget is touched and no state is kept between calls.
 */
#include "ui/zyn_design/src/widgets/page_card/toolbar_layout.h"

#include "ui/zyn_utils/host_platform.h"

#include <algorithm>

namespace zyn {

ToolbarPlacement toolbarLayout(double width, double height, const ToolbarSlots& parts,
                               std::optional<PageCardToolbarTitleHorizontalAlignment> alignment) {
    ToolbarPlacement out;
    double trailingWidth = 0;
    if (parts.trailing) {
        const double w = std::min(parts.trailing->width(), width);
        const double h = std::min(parts.trailing->height(), height);
        out.trailing = QRectF(width - w, (height - h) / 2, w, h);
        trailingWidth = w;
    }
    double leadingWidth = 0;
    if (parts.leading) {
        // The trailing slot is sized first and wins the space: in a bar 300 wide with 100 of
        // trailing, leading gets at most 192.
        const double limit = std::max(0.0, width - (trailingWidth > 0 ? trailingWidth + 8 : 0));
        leadingWidth = std::min(parts.leading->width(), limit);
        out.leading = QRectF(0, 0, leadingWidth, height);
    }
    // Reserving the wider side twice keeps a centred title clear of both slots: width 400, leading
    // 60 and trailing 100 leave 184, so the title spans 108 to 292 and trailing starts at 300.
    out.middleMaxWidth = std::max(0.0, width - 2 * std::max(leadingWidth, trailingWidth) - 16);
    if (parts.middle) {
        const double w = std::min(parts.middle->width(), out.middleMaxWidth);
        const double h = std::min(parts.middle->height(), height);
        const bool start = alignment == PageCardToolbarTitleHorizontalAlignment::start;
        const double x = start ? leadingWidth + 8 : width / 2 - w / 2;
        out.middle = QRectF(x, (height - h) / 2, w, h);
    }
    return out;
}

double toolbarTopInset(double safeTop) { return std::max(0.0, safeTop - zyn::platformAdaptiveValue(0.0, 16.0)); }

QSizeF sliverToolbarExtents(double inset, bool tall, bool hasLeadingActions) {
    const double min = inset + 80;
    if (!tall) return {min, min};
    return {min, 280.0 + (hasLeadingActions ? 72.0 : 0.0)};
}

PageCardHeaderValues persistentHeaderValues(double s, double min, double max, double t, bool tall) {
    PageCardHeaderValues v;
    // How far the scroll has gone past the point where the header reached its minimum; negative
    // while it still shrinks. With equal extents it is simply s.
    const double e = s - (max - min);
    // Grows from 0.8 to 1, which it reaches at e = 0.4 × (min + t): 56 for min 80 and t 60.
    v.titleScale = std::clamp(e / ((min + t) * 2) + 0.8, 0.8, 1.0);
    v.titleOffset = std::clamp(t - e, 0.0, t);
    v.titleOpacity = std::clamp(e / min, 0.0, 1.0);
    v.collapsed = e > 0;
    if (tall) {
        // std::clamp needs its bounds in order, so min must not exceed 280 here.
        v.coverHeight = std::clamp(280 - s, min, 280.0);
        const double h = max / 2;
        // The cover stays opaque for the first half of max, then fades linearly: with max 280, s =
        // 210 gives 0.5.
        v.coverOpacity = 1 - std::clamp((s - h) / (max - h), 0.0, 1.0);
    }
    return v;
}

FadingHeaderValues fadingHeaderValues(double s, double min, double u) {
    FadingHeaderValues v;
    v.titleOpacity = std::clamp(s / min, 0.0, 1.0);
    v.auxiliaryOpacity = 1 - v.titleOpacity;
    v.titleScale = std::clamp(s / ((min + u) * 2) + 0.8, 0.8, 1.0);
    v.titleOffset = std::clamp(u - s, 0.0, u);
    v.collapsed = s > 0;
    return v;
}

}  // namespace zyn
