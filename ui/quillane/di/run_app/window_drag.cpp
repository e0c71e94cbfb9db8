/*
 * Sets how far a pointer must travel to pan, and turns a pan begun in the top strip into a window
 * drag.
 */
#include "ui/quillane/di/run_app/window_drag.h"

namespace quillane {

double WindowDrag::panSlop(PointerKind kind, std::optional<double> deviceTouchSlop) {
    if (kind == PointerKind::mouse) return kMousePanSlop;
    return deviceTouchSlop ? 2 * *deviceTouchSlop : kDefaultTouchPanSlop;
}

bool WindowDrag::onPanStart(QPointF start, bool onEnabledControl) const {
    // A start at exactly y = 56 still drags.
    if (start.y() > kDragStripHeight || onEnabledControl) return false;
    performWindowDrag_();
    return true;
}

}  // namespace quillane
