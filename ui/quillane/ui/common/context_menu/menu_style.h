#pragma once

class QMenu;
class QWidget;

namespace quillane {

// Gives a right-click menu the theme's look around `context`: the surface colour, rounded
// corners, roomy rows and the rows' hover fill.
void styleContextMenu(QMenu& menu, const QWidget* context);

}  // namespace quillane
