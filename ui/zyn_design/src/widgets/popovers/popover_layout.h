#pragma once

#include <QList>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace zyn {

// How a popover is placed against its anchor.
enum class PopoverPositioningType { topLeftAligned, leftAligned, rightAligned, center };

// The panel corner drawn with the small radius (the one meant to meet the anchor).
enum class RectCornerType { topLeft, topRight, bottomLeft, bottomRight };

struct CornerRadii {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// The outline of a rectangle with these corner radii.
QPainterPath cornerRadiiPath(const QRectF& rect, const CornerRadii& radii);

// All four corners `radius` (16 when absent), the named corner 4.
CornerRadii resolveBorderRadius(std::optional<double> radius, std::optional<RectCornerType> corner);

// Splits `area` into the parts left between the rectangles of `avoid` (display features such as
// hinges); without any, the one part is the whole area.
QList<QRectF> subScreens(const QRectF& area, const QList<QRectF>& avoid);
// The part whose centre is nearest to `point`; the first wins a tie.
QRectF closestScreen(const QList<QRectF>& screens, QPointF point);

// Placement of a popover in the window. The horizontal arithmetic always uses `width`, not the
// child's measured width, so a narrower child flipped to right alignment ends short of the
// anchor's right edge.
struct PopoverLayoutDelegate {
    QRectF anchorRect;
    double width = 320;
    std::optional<double> maxHeight;
    QList<QRectF> avoidBounds;
    PopoverPositioningType positioning = PopoverPositioningType::leftAligned;

    // The child's maximum size (its minimum is 0 × 0); an absent maxHeight is unbounded.
    QSizeF maxChildSize() const;
    // The child's top-left corner in a window of `size` for a child `childHeight` high.
    QPointF positionFor(QSizeF size, double childHeight) const;
    // A new layout is asked only when the anchor, maxHeight or width changed (not for a change
    // of positioning or avoidBounds alone).
    bool shouldRelayout(const PopoverLayoutDelegate& old) const;
};

// The distances of a box's edges from the corresponding edges of its overlay.
struct RelativeRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const RelativeRect&, const RelativeRect&) = default;
};

// The field's position relative to the overlay (left = field left − overlay left, right =
// overlay right − field right ...).
RelativeRect relativeRectOf(const QRectF& field, const QRectF& overlay);

// The form dropdown's menu in its overlay: the body's largest size, and where it stands. The
// menu covers the field; a field in the right part of the window right-aligns it (+2 for its
// outside border); then it is fitted into the display area nearest the field's centre within
// the window padding. An unmeasured position counts as the whole overlay.
QSizeF dropdownMenuMaxSize(QSizeF overlay, QMarginsF padding);
QPointF dropdownMenuPosition(QSizeF overlay, std::optional<RelativeRect> field, QSizeF body,
                             QMarginsF padding, const QList<QRectF>& displayFeatures = {});

}  // namespace zyn
