#pragma once

// Where the quick command window opens on a screen: centred across the screen's whole frame (not
// its work area), its top a quarter of the way down.

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace quillane {

// The content's width: the window is never wider.
inline constexpr int kQuickCommandWidth = 624;

// The window's top-left corner on `screenFrame`, in the shell's screen coordinates.
QPoint quickCommandWindowOrigin(const QRect& screenFrame);

// The frame the window opens on: the main screen's (the focused window's), else the first
// screen's; none without screens.
std::optional<QRect> quickCommandScreenFrame(const std::optional<QRect>& mainScreen, const std::vector<QRect>& screens);

}  // namespace quillane
