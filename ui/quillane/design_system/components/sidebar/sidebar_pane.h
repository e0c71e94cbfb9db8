#pragma once

// What the home page's sidebar pane and the sidebar page tell each other through properties of
// the page's widget (neither library knows the other's classes).
//
// The page sets `kSidebarPageFramesBars` (true) when it draws the floating panel round the pane's
// top and bottom bars itself, and `kSidebarPageFloating` (0 docked, 1 floating, between while it
// animates) on each frame. The pane then gives such a page its whole rectangle, with
// `kSidebarPageBarRoom` (a QPoint: the top bar's height, the bottom bar's) for the room its
// column leaves free, and stands its bars over it.

namespace quillane {

inline constexpr char kSidebarPageFramesBars[] = "sidebarPageFramesBars";
inline constexpr char kSidebarPageFloating[] = "sidebarPageFloating";
inline constexpr char kSidebarPageBarRoom[] = "sidebarPageBarRoom";

}  // namespace quillane
