#pragma once

#include <QColor>
#include <QMenu>

class QAction;
class QStyleOptionMenuItem;
class QWidget;

namespace quillane {

// Gives a right-click menu the theme's look around `context`: the surface colour, rounded
// corners, roomy rows and the rows' hover fill.
void styleContextMenu(QMenu& menu, const QWidget* context);

// A right-click menu of the platform's that draws an entry marked destructive (`markDestructive`)
// as the drawn menu does: its title in the destructive red of the menu's look (light or dark),
// while the entry is not the highlighted one, which keeps the highlight's colours.
class ContextMenu final : public QMenu {
public:
    ContextMenu(bool dark, QWidget* parent);
    static void markDestructive(QAction& action);
    static bool isDestructive(const QAction& action);
    QColor destructiveColor() const { return destructive_; }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    QColor destructive_;
};

}  // namespace quillane
