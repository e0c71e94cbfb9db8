#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"

#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QMenu>
#include <QWidget>

namespace quillane {

std::optional<std::size_t> execSidebarContextMenu(QWidget* context, QPoint globalPosition, const std::vector<SidebarMenuEntry>& entries,
                                                  const QString& objectName) {
    if (!context || entries.empty()) return std::nullopt;
    SidebarRowsHold hold(context);
    // On the heap and owned by the window: a row built again while the menu is open takes its
    // children with it, and a menu on the stack would then be freed twice.
    QPointer<QMenu> menu = new QMenu(context->window());
    styleContextMenu(*menu, context);
    menu->setObjectName(objectName);
    const auto theme = zyn::QuillaneTheme::of(context);
    const zyn::IconThemeData iconTheme = zyn::iconDefaultsAt(context);
    const qreal ratio = context->devicePixelRatioF();
    std::vector<QAction*> actions;
    for (const auto& entry : entries) {
        QAction* action = menu->addAction(entry.text);
        action->setProperty("destructive", entry.destructive);
        if (entry.icon) {
            QPixmap picture(QSize(16, 16) * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor colour = entry.destructive ? zyn::accentRed() : theme.colorScheme().textSecondary;
            zyn::paintQuillaneIcon(painter, QRectF(0, 0, 16, 16), zyn::QuillaneIconProps{*entry.icon, 16, colour}, iconTheme);
            painter.end();
            action->setIcon(QIcon(picture));
        }
        actions.push_back(action);
    }
    QAction* chosen = menu->exec(globalPosition);
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (chosen && actions[i] == chosen) index = i;
    if (menu) menu->deleteLater();
    return index;
}

}  // namespace quillane
