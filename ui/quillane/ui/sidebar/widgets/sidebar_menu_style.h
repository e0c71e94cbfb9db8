#pragma once

class QMenu;
class QWidget;

namespace quillane {

// Gives a sidebar context menu the theme's look: the surface colour, rounded corners, roomy
// rows and the hover fill of the sidebar's rows.
void styleSidebarContextMenu(QMenu& menu, const QWidget* context);

}  // namespace quillane
