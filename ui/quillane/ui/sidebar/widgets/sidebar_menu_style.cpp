#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QMenu>

namespace quillane {

void styleSidebarContextMenu(QMenu& menu, const QWidget* context) {
    const auto theme = zyn::QuillaneTheme::of(context);
    const auto& c = theme.colorScheme();
    menu.setFont(theme.textTheme().controlsSingle.toFont());
    menu.setWindowFlag(Qt::FramelessWindowHint);
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setAttribute(Qt::WA_TranslucentBackground);
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 4px; color: %3; }"
                                      "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 6px; }"
                                      "QMenu::item:selected { background: %4; }"
                                      "QMenu::item:disabled { color: %5; }"
                                      "QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }")
                           .arg(c.background.name(QColor::HexArgb), c.fill.name(QColor::HexArgb), c.textPrimary.name(QColor::HexArgb),
                                c.fillSubtle.name(QColor::HexArgb), c.textSecondary.name(QColor::HexArgb)));
}

}  // namespace quillane
