#include "ui/quillane/ui/document/editor/block_type_selection/block_type_menu_position_delegate.h"

namespace quillane {

QPointF blockTypeMenuPosition(const QSizeF& menuSize, const QRectF& anchorRect, const QRectF& screen) {
    const qreal w = menuSize.width();
    const qreal h = menuSize.height();
    qreal x = anchorRect.left() - w;
    qreal y = anchorRect.top() - h / 2;
    if (x < screen.left() + 8) x = anchorRect.right();
    else if (x + w > screen.right() - 8) x = screen.right() - w - 8;
    // The top limit is the window's, not the screen area's: the title bar's height.
    if (y < screen.top() + 48) y = 48;
    else if (y + h > screen.bottom() - 8) y = screen.bottom() - h - 8;
    return {x, y};
}

}  // namespace quillane
