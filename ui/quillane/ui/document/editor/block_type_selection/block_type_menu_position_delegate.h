#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace quillane {

// Where the block-type menu of `menuSize` goes beside the anchor `anchorRect` (overlay
// coordinates) on the screen area `screen` (the overlay; a desktop has no display features):
// left of the anchor, centred on its top edge; to its right when the left side has no room;
// pulled inside the screen's 8-pixel margin, and never above 48 from the top.
QPointF blockTypeMenuPosition(const QSizeF& menuSize, const QRectF& anchorRect, const QRectF& screen);

}  // namespace quillane
