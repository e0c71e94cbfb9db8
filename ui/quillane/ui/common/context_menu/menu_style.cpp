#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QEvent>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>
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

void styleContextMenu(QMenu& menu, const QWidget* context) {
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

}  // namespace quillane
