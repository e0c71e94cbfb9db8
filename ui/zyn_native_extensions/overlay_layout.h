#pragma once

// Where the lift overlay draws things: the lifted item (growing out of the page, moving to the
// menu preview's place, shrinking to the drag image under the finger), and the menu beside the
// preview in one of several arrangements, the first that fits, kept for the whole interaction.
// On a narrow portrait screen the menu may be dragged up when preview and menu do not fit
// together. All rectangles are in the overlay's logical coordinates.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace zyn::drag_interaction {

// A rectangle with the same centre, its sides multiplied by `k`.
QRectF inflateBy(const QRectF& rect, double k);
// `rect` scaled down (never up) to fit `outer`, then moved inside it where it sticks out.
QRectF fitIntoRect(const QRectF& rect, const QRectF& outer);
// `rect` moved inside `outer` where it sticks out, its size kept.
QRectF moveIntoRect(const QRectF& rect, const QRectF& outer);
// `size` scaled down (never up) to fit `outer`.
QSizeF fitInto(QSizeF size, QSizeF outer);
// A pull of the open menu beyond its extent, as far as it moves the preview: per axis
// sign(d) × log10(d² + 1).
QPointF rubberBand(QPointF overdrag);
// How much the lifted item grows: 15 % for a small item down to 4 % for one as large as the overlay.
double inflationFactor(QSizeF item, QSizeF overlay);

struct MenuLayoutInput {
    // Lays the menu out within a maximum size and answers its size.
    std::function<QSizeF(QSizeF maximum)> measureMenu;
    QRectF bounds;
    QRectF itemRect;
    QSizeF previewSize;
    double menuDragOffset = 0;
    std::optional<QString> previousName;
};

// The corner of the menu nearest the preview, about which it scales in.
enum class MenuAlignment { topLeft, topRight, bottomLeft, bottomRight };

struct MenuLayout {
    QString name;
    QRectF previewRect;
    // From the lifted item's final rectangle to the menu's top-left corner.
    std::function<QPointF(const QRectF& primary)> menuPosition;
    double menuDragExtent = 0;
    bool menuScrollable = true;
    MenuAlignment alignment = MenuAlignment::topLeft;
};

// The arrangement for an overlay of `overlaySize`: shortest side 550 or more, any placement;
// else portrait, the portrait arrangement; else (a small landscape screen) beside the preview only.
MenuLayout layoutMenu(QSizeF overlaySize, const MenuLayoutInput& input);

// The lifted item's rectangle at a state of the interaction.
struct PrimaryRectInput {
    QRectF itemRect;
    QSizeF overlaySize;
    QRectF bounds;
    double liftFactor = 0, menuFactor = 0, dragFactor = 0;
    QPointF menuOverdrag;
    QPointF globalPosition;  // the finger, in the overlay's coordinates
    QSizeF dragSize;
    // The menu layout's preview (none without a menu), and whether it is a picture of its own.
    std::optional<QRectF> previewRect;
    bool hasCustomPreview = false;
};
struct PrimaryRect {
    QRectF rect;
    std::optional<QRectF> previewRect;  // grown with the item when the preview is the item itself
};
PrimaryRect primaryItemRect(const PrimaryRectInput& input);

// `from` moved towards `to` by `t` (0: from, 1: to), each edge in proportion.
QRectF lerpRect(const QRectF& from, const QRectF& to, double t);

}  // namespace zyn::drag_interaction
