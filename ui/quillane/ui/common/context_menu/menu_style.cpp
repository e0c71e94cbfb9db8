/*
 * Gives a QMenu the app theme's look and lets single entries stand out as destructive.
 * `styleContextMenu` sets the font, window flags, palette and style sheet, and a `RoundedMask`
 * then follows the menu's size. `ContextMenu` keeps the destructive mark as a property on the
 * action and reads it back whenever Qt asks for the entry's style option.
 */
#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_native_extensions/desktop_menu.h"

#include <QAction>
#include <QStyleOptionMenuItem>

#include <QEvent>
#include <QMenu>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace quillane {
namespace {

// Must equal the `border-radius` of QMenu in the style sheet below, or the mask cuts the border or
// leaves corners outside it.
constexpr double kMenuRadius = 8;
constexpr const char* kDestructive = "destructive";

// Keeps a menu's window to its rounded outline: without a compositing manager a translucent
// window's corners would show black.
class RoundedMask final : public QObject {
public:
    // Being the menu's child, the filter is deleted with it.
    explicit RoundedMask(QWidget* menu) : QObject(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // At this point the menu already has its new size, so `rect()` is the one to outline.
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

// Call it once per menu, before it is shown: changing window flags hides a visible widget, and
// each call adds another mask filter.
void styleContextMenu(QMenu& menu, const QWidget* context) {
    const auto theme = zyn::QuillaneTheme::of(context);
    const auto& c = theme.colorScheme();
    menu.setFont(theme.textTheme().controlsSingle.toFont());
    menu.setWindowFlag(Qt::FramelessWindowHint);
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setAttribute(Qt::WA_TranslucentBackground);
    new RoundedMask(&menu);
    // The entries' text colour is the menu's palette's, not the style sheet's: a style sheet colour
    // would hold for every entry, and a destructive entry draws in its own red.
    QPalette palette = menu.palette();
    // HighlightedText is among them so that an entry keeps its text colour while selected.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::HighlightedText})
        palette.setColor(role, c.textPrimary);
    menu.setPalette(palette);
    // Colours are written with their alpha, so translucent theme colours stay so. The second one
    // serves both the border and the separator.
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 4px; }"
                                      "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 6px; }"
                                      "QMenu::icon { padding-left: 10px; }"
                                      "QMenu::item:selected { background: %3; }"
                                      "QMenu::item:disabled { color: %4; }"
                                      "QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }")
                           .arg(c.background.name(QColor::HexArgb), c.fill.name(QColor::HexArgb), c.fillSubtle.name(QColor::HexArgb),
                                c.textSecondary.name(QColor::HexArgb)));
}

ContextMenu::ContextMenu(bool dark, QWidget* parent) : QMenu(parent), destructive_(zyn::desktop_menu::destructiveTextColor(dark)) {}

void ContextMenu::markDestructive(QAction& action) { action.setProperty(kDestructive, true); }

// An action never marked has no such property, which reads as false.
bool ContextMenu::isDestructive(const QAction& action) { return action.property(kDestructive).toBool(); }

void ContextMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // Disabled entries keep their greyed text, and selected ones the common text colour, as their
    // icon does.
    if (!action || !action->isEnabled() || !isDestructive(*action) || (option->state & QStyle::State_Selected)) return;
    // Changes only this entry's option; the menu's own palette stays as it is for the others.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) option->palette.setColor(role, destructive_);
}

}  // namespace quillane
