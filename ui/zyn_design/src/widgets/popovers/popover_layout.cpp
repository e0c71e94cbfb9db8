/*
 * Works out the shape and place of popovers and dropdown menus from plain rectangles, without
 * touching a widget. Both placements follow the same path: choose a preferred corner from the
 * anchor or field, split the area around the rectangles to avoid with subScreens(), pick the part
 * nearest the anchor with closestScreen(), and push the box inside that part. Popovers keep a
 * fixed margin from its edges, menus keep the caller's padding.
 */
#include "ui/zyn_design/src/widgets/popovers/popover_layout.h"

#include <cmath>
#include <limits>

namespace zyn {

namespace {
constexpr double kScreenMargin = 8;
constexpr double kAnchorGap = 2;
constexpr double kSmallRadius = 4;
}  // namespace

// Runs clockwise from the end of the top-left arc. arcTo() counts angles counter-clockwise from
// three o'clock, so each corner sweeps -90, and its rectangle is the full circle's, twice the
// radius wide.
QPainterPath cornerRadiiPath(const QRectF& r, const CornerRadii& radii) {
    QPainterPath path;
    path.moveTo(r.left() + radii.topLeft, r.top());
    path.lineTo(r.right() - radii.topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * radii.topRight, r.top(), 2 * radii.topRight, 2 * radii.topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - radii.bottomRight);
    path.arcTo(QRectF(r.right() - 2 * radii.bottomRight, r.bottom() - 2 * radii.bottomRight, 2 * radii.bottomRight,
                      2 * radii.bottomRight),
               0, -90);
    path.lineTo(r.left() + radii.bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radii.bottomLeft, 2 * radii.bottomLeft, 2 * radii.bottomLeft), 270,
               -90);
    path.lineTo(r.left(), r.top() + radii.topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radii.topLeft, 2 * radii.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

// Without a radius all corners get 16; naming topLeft as well gives 4, 16, 16, 16.
CornerRadii resolveBorderRadius(std::optional<double> radius, std::optional<RectCornerType> corner) {
    const double r = radius.value_or(16);
    CornerRadii radii{r, r, r, r};
    if (corner) {
        switch (*corner) {
            case RectCornerType::topLeft: radii.topLeft = kSmallRadius; break;
            case RectCornerType::topRight: radii.topRight = kSmallRadius; break;
            case RectCornerType::bottomLeft: radii.bottomLeft = kSmallRadius; break;
            case RectCornerType::bottomRight: radii.bottomRight = kSmallRadius; break;
        }
    }
    return radii;
}

// Each feature splits the parts left by the features before it. In an area of 1000 by 800, a
// feature from x 480 to 520 over the full height leaves 0 to 480 and 520 to 1000. One from y 300
// to 400 that is less than full height leaves 0 to 300 and 400 to 800, both at full width.
QList<QRectF> subScreens(const QRectF& area, const QList<QRectF>& avoid) {
    QList<QRectF> screens{area};
    for (const QRectF& feature : avoid) {
        QList<QRectF> next;
        for (const QRectF& screen : screens) {
            const QRectF cut = screen.intersected(feature);
            // A feature that misses this part, or has no thickness, leaves it whole.
            if (cut.isEmpty()) {
                next.append(screen);
                continue;
            }
            // A feature across the whole height splits the screen into left and right parts,
            // any other one into the parts above and below it.
            if (cut.height() >= screen.height()) {
                // A side the feature reaches to the edge yields no part, so no empty rectangles
                // get into the list.
                if (cut.left() > screen.left())
                    next.append(QRectF(QPointF(screen.left(), screen.top()), QPointF(cut.left(), screen.bottom())));
                if (cut.right() < screen.right())
                    next.append(QRectF(QPointF(cut.right(), screen.top()), QPointF(screen.right(), screen.bottom())));
            } else {
                if (cut.top() > screen.top())
                    next.append(QRectF(QPointF(screen.left(), screen.top()), QPointF(screen.right(), cut.top())));
                if (cut.bottom() < screen.bottom())
                    next.append(QRectF(QPointF(screen.left(), cut.bottom()), QPointF(screen.right(), screen.bottom())));
            }
        }
        screens = next;
    }
    // Features that cover everything would leave nothing to place in, so the whole area is used.
    if (screens.isEmpty()) screens.append(area);
    return screens;
}

// Measures to the centres of the parts, not their edges. The first of two equally near parts wins,
// and an empty list answers an empty rectangle.
QRectF closestScreen(const QList<QRectF>& screens, QPointF point) {
    QRectF best = screens.value(0);
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const QRectF& screen : screens) {
        const QPointF d = screen.center() - point;
        const double distance = std::hypot(d.x(), d.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return best;
}

QSizeF PopoverLayoutDelegate::maxChildSize() const {
    return {width, maxHeight.value_or(std::numeric_limits<double>::infinity())};
}

// Chooses a corner by the positioning, then corrects it against the nearest part of the screen.
QPointF PopoverLayoutDelegate::positionFor(QSizeF size, double childHeight) const {
    const double W = size.width();
    const double H = size.height();
    const double h = maxHeight ? std::min(childHeight, *maxHeight) : childHeight;
    const QRectF& a = anchorRect;
    double x = 0;
    double y = 0;
    switch (positioning) {
        case PopoverPositioningType::topLeftAligned:
            x = a.left();
            y = a.top();
            break;
        // Below the anchor with left edges aligned, flipping to right-aligned or above on
        // overflow. In 1000 by 800, with an anchor from (900, 700) to (980, 740) and a 320 by 200
        // popover, x goes from 900 to 660 and y from 742 to 498.
        case PopoverPositioningType::leftAligned:
            x = a.left();
            if (x + width > W) x = a.right() - width;
            y = a.bottom() + kAnchorGap;
            if (y + h > H) y = a.top() - kAnchorGap - h;
            // It fits neither below nor above. With H 600, h 500 and the anchor's top at 400, y
            // was -102; 398 lies past the middle at 300, so the popover is centred at 50. For a
            // higher anchor it is centred on the line just above the anchor.
            if (y < 0) y = a.top() - kAnchorGap > H / 2 ? (H - h) / 2 : a.top() - kAnchorGap - h / 2;
            break;
        case PopoverPositioningType::rightAligned:
            x = a.left();
            y = a.top() + kAnchorGap;
            if (y + h > H) y = a.top() - kAnchorGap - h;
            break;
        case PopoverPositioningType::center:
            x = W / 2 - width / 2;
            y = H / 2 - h / 2;
            break;
    }
    // Only the part nearest the anchor's centre counts, so a popover that fits does not straddle
    // an avoided area. With its right edge at 1000, a width of 320 at x 700 would end at 1020, so
    // x becomes 672.
    const QRectF screen = closestScreen(subScreens(QRectF(0, 0, W, H), avoidBounds), a.center());
    if (x < screen.left() + kScreenMargin)
        x = screen.left() + kScreenMargin;
    else if (x + width > screen.right() - kScreenMargin)
        x = screen.right() - width - kScreenMargin;
    if (y < screen.top() + kScreenMargin)
        y = screen.top() + kScreenMargin;
    else if (y + h > screen.bottom() - kScreenMargin)
        y = screen.bottom() - h - kScreenMargin;
    return {x, y};
}

bool PopoverLayoutDelegate::shouldRelayout(const PopoverLayoutDelegate& old) const {
    return anchorRect != old.anchorRect || maxHeight != old.maxHeight || width != old.width;
}

// All four values are distances inward from the overlay's edges: in 1000 by 800, a 300 by 40 field
// at (100, 200) gives 100, 200, 600, 560.
RelativeRect relativeRectOf(const QRectF& field, const QRectF& overlay) {
    return {field.left() - overlay.left(), field.top() - overlay.top(), overlay.right() - field.right(),
            overlay.bottom() - field.bottom()};
}

// Takes the margin and the padding off both sides and stops at zero in a tiny overlay. With
// padding 8 all round, 400 by 300 leaves 368 by 268.
QSizeF dropdownMenuMaxSize(QSizeF overlay, QMarginsF padding) {
    return {std::max(0.0, overlay.width() - 2 * kScreenMargin - padding.left() - padding.right()),
            std::max(0.0, overlay.height() - 2 * kScreenMargin - padding.top() - padding.bottom())};
}

QPointF dropdownMenuPosition(QSizeF overlay, std::optional<RelativeRect> field, QSizeF body, QMarginsF padding,
                             const QList<QRectF>& displayFeatures) {
    const RelativeRect f = field.value_or(RelativeRect{});
    double x = f.left;
    double y = f.top;
    // A field nearer the right edge gets a menu that grows leftwards and ends 2 past the field's
    // right edge. In an overlay 1000 wide, with left 700, right 100 and a body of 250, x is 652
    // and the menu ends at 902.
    if (f.left > f.right) x = overlay.width() - f.right - body.width() + 2;
    // Turns the distances from the edges back into a rectangle, whose centre selects the part of
    // the screen.
    const QRectF fieldRect(QPointF(f.left, f.top), QPointF(overlay.width() - f.right, overlay.height() - f.bottom));
    const QRectF area =
        closestScreen(subScreens(QRectF(QPointF(0, 0), overlay), displayFeatures), fieldRect.center());
    if (x < area.left() + padding.left())
        x = area.left() + padding.left();
    else if (x + body.width() > area.right() - padding.right())
        x = area.right() - body.width() - padding.right();
    // As with x, the top edge is tested first, and the bottom only when the top needed no
    // correction.
    if (y < area.top() + padding.top())
        y = area.top() + padding.top();
    else if (y + body.height() > area.bottom() - padding.bottom())
        y = area.bottom() - body.height() - padding.bottom();
    return {x, y};
}

}  // namespace zyn
