#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QPixmap>
#include <QMenu>
#include <QWidget>

namespace quillane {
namespace {

constexpr double kMenuRadius = 8;

// Keeps a menu's window to its rounded outline: without a compositing manager a translucent
// window's corners would show black.
class RoundedMask final : public QObject {
public:
    explicit RoundedMask(QWidget* menu) : QObject(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* menu = static_cast<QWidget*>(watched);
            QPainterPath outline;
            outline.addRoundedRect(QRectF(menu->rect()), kMenuRadius, kMenuRadius);
            menu->setMask(QRegion(outline.toFillPolygon().toPolygon()));
        }
        return false;
    }
};

}  // namespace

void styleSidebarContextMenu(QMenu& menu, const QWidget* context) {
    const auto theme = zyn::QuillaneTheme::of(context);
    const auto& c = theme.colorScheme();
    menu.setFont(theme.textTheme().controlsSingle.toFont());
    menu.setWindowFlag(Qt::FramelessWindowHint);
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setAttribute(Qt::WA_TranslucentBackground);
    new RoundedMask(&menu);
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 4px; color: %3; }"
                                      "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 6px; }"
                                      "QMenu::icon { padding-left: 10px; }"
                                      "QMenu::item:selected { background: %4; }"
                                      "QMenu::item:disabled { color: %5; }"
                                      "QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }")
                           .arg(c.background.name(QColor::HexArgb), c.fill.name(QColor::HexArgb), c.textPrimary.name(QColor::HexArgb),
                                c.fillSubtle.name(QColor::HexArgb), c.textSecondary.name(QColor::HexArgb)));
}

std::optional<std::size_t> execSidebarContextMenu(QWidget* context, QPoint globalPosition, const std::vector<SidebarMenuEntry>& entries,
                                                  const QString& objectName) {
    if (!context || entries.empty()) return std::nullopt;
    SidebarRowsHold hold(context);
    // On the heap and owned by the window: a row built again while the menu is open takes its
    // children with it, and a menu on the stack would then be freed twice.
    QPointer<QMenu> menu = new QMenu(context->window());
    styleSidebarContextMenu(*menu, context);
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
