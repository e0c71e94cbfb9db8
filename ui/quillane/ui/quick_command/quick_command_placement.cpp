/*
 * Turns a screen's frame into the window's top-left corner, and picks which frame to use.
 */
#include "ui/quillane/ui/quick_command/quick_command_placement.h"

#include <cmath>

namespace quillane {

QPoint quickCommandWindowOrigin(const QRect& screenFrame) {
    const double x = screenFrame.left() + (screenFrame.width() - kQuickCommandWidth) * 0.5;
    const double y = screenFrame.top() + screenFrame.height() * 0.25;
    // A 1920 by 1080 frame at 0, 0 gives 648, 270; at negative coordinates floor still rounds left
    // and up.
    return QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

std::optional<QRect> quickCommandScreenFrame(const std::optional<QRect>& mainScreen, const std::vector<QRect>& screens) {
    if (mainScreen) return mainScreen;
    if (screens.empty()) return std::nullopt;
    return screens.front();
}

}  // namespace quillane
