#pragma once

// Where on a row a drag stands: in its middle a list becomes the row's sublist; within 4 px of
// its top or bottom edge the drop reorders instead.

namespace quillane {

enum class SidebarRowDropZone { top, middle, bottom };

inline SidebarRowDropZone sidebarRowDropZone(double y, double height) {
    constexpr double edge = 4;
    if (y <= edge) return SidebarRowDropZone::top;
    if (y >= height - edge) return SidebarRowDropZone::bottom;
    return SidebarRowDropZone::middle;
}

}  // namespace quillane
