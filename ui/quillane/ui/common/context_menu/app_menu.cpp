/*
 * Shows one `zyn::Menu` tree as a context menu, either as a QMenu popup or drawn in the window.
 * `openAppContextMenu` picks between them by `platformShowsAppMenus`, and both get their image
 * painter from `appMenuLook`. For the popup, `fillPlatformMenu` walks the tree, and a triggered
 * entry only records its action in a slot shared by all levels. `openPlatformContextMenu` reads
 * that slot once the menu has hidden, runs the action and then reports the close.
 */
#include "ui/quillane/ui/common/context_menu/app_menu.h"

#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace quillane {

std::optional<zyn::QuillaneIconData> appIconForSystemImage(const QString& name) {
    namespace icons = zyn::QuillaneIcons;
    // Matched exactly and case-sensitively. The entries point at the icons, and the caller gets a
    // copy of the one found.
    static const std::pair<const char*, const zyn::QuillaneIconData*> table[] = {
        {"trash", &icons::delete_},
        {"link", &icons::link},
        {"arrow.right", &icons::arrow_right},
        {"remove", &icons::dismiss},
        {"square.and.pencil", &icons::pencil},
        {"plus", &icons::add},
        {"tag", &icons::label},
        {"calendar", &icons::calendar},
        {"person", &icons::person},
        {"arrow.turn.up.left", &icons::leave},
        {"star.slash", &icons::star},
        {"arrow.counterclockwise", &icons::arrow_counterclockwise},
        {"arrow.down.to.line", &icons::download},
        {"bell", &icons::notification},
        {"eye.slash", &icons::visibility_off},
    };
    for (const auto& [system, icon] : table)
        if (name == QLatin1String(system)) return *icon;
    return std::nullopt;
}

std::optional<zyn::MenuActivator> menuActivatorFromText(const QString& shortcut) {
    // The last part is the key, the ones before it its modifiers: "Ctrl+Shift+R" gives "Ctrl",
    // "Shift" and "R".
    QStringList parts = shortcut.split(QLatin1Char('+'));
    // "Ctrl++" ends in the plus key itself.
    if (shortcut.endsWith(QLatin1String("++"))) {
        // "Ctrl++" splits into "Ctrl", "" and "": dropping one empty part and turning the other
        // into "+" leaves "Ctrl" and "+".
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }
    // An empty text still splits into one empty part, so `last()` always has something to read. A
    // text such as "Ctrl+" names no key and gives none either.
    if (shortcut.isEmpty() || parts.last().isEmpty()) return std::nullopt;
    zyn::MenuActivator activator;
    activator.trigger = parts.takeLast();
    // One unknown modifier refuses the whole text. So does a sequence of two strokes: "Ctrl+K,
    // Ctrl+C" splits into "Ctrl", "K, Ctrl" and "C", and the middle part is no modifier.
    for (const QString& modifier : parts) {
        if (modifier == QLatin1String("Ctrl")) activator.meta = true;
        else if (modifier == QLatin1String("Meta")) activator.control = true;
        else if (modifier == QLatin1String("Alt")) activator.alt = true;
        else if (modifier == QLatin1String("Shift")) activator.shift = true;
        else return std::nullopt;
    }
    return activator;
}

zyn::MenuImage appMenuImage(const zyn::QuillaneIconData& icon) { return zyn::MenuImage::file(icon.fileFor(16)); }

zyn::desktop_menu::Look appMenuLook(const QWidget* context) {
    zyn::desktop_menu::Look look;
    // Without a context the look is the light one.
    look.dark = context && zyn::QuillaneTheme::of(context).isDark();
    // Captures nothing, so a copy of the look does not depend on the context widget staying alive.
    look.paintImage = [](QPainter& painter, const QRectF& box, const zyn::MenuImage& image, const QColor& colour) {
        QString file;
        switch (image.kind) {
        case zyn::MenuImage::Kind::file:
            file = image.name;
            break;
        case zyn::MenuImage::Kind::system:
            // A name with no app icon leaves `file` empty, and the check after the switch then
            // paints nothing.
            if (const auto icon = appIconForSystemImage(image.name)) file = icon->fileFor(box.width());
            break;
        // A glyph is drawn as text, as tall in pixels as the box is wide, and needs no file, so
        // this case returns on its own.
        case zyn::MenuImage::Kind::icon: {
            QFont font(QStringLiteral("MaterialIcons"));
            font.setPixelSize(int(box.width()));
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&image.codePoint, 1));
            return;
        }
        }
        if (file.isEmpty()) return;
        // The box is in logical pixels; the ratio goes along so that the image can be made for the
        // device's real pixels. A painter without a device counts as 1.
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawImage(box, zyn::quillaneIconImage(file, box.size().toSize(), colour, ratio));
    };
    return look;
}

bool platformShowsAppMenus() {
    // On xcb any value but "drawn", or none, keeps the platform's menus; elsewhere the variable
    // changes nothing.
    return QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariable("QUILLANE_CONTEXT_MENUS") != QLatin1String("drawn");
}

namespace {

// The platform menu's entries for `children`; `chosen` is set to the action picked. A destructive
// entry is marked so, its icon drawn in the menu's destructive red (in the other entries' colour
// while highlighted).
void fillPlatformMenu(ContextMenu& menu, const std::vector<zyn::MenuElementPtr>& children, const zyn::desktop_menu::Look& look,
                      const std::shared_ptr<const zyn::MenuAction*>& chosen) {
    const QColor colour = menu.palette().color(QPalette::Active, QPalette::Text);
    const double ratio = menu.devicePixelRatioF();
    const auto pixmapOf = [&](const zyn::MenuImage& image, const QColor& tint) {
        // Sized in device pixels but painted in logical ones: at a ratio of 1.5 the pixmap is 24
        // by 24, while the painter still sees a box of 16 by 16. The ratio has to be set before
        // the painter opens.
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        look.paintImage(painter, QRectF(0, 0, 16, 16), image, tint);
        return pixmap;
    };
    const auto iconOf = [&](const std::optional<zyn::MenuImage>& image, bool destructive) {
        if (!image || !look.paintImage) return QIcon();
        QIcon icon(pixmapOf(*image, destructive ? menu.destructiveColor() : colour));
        if (destructive) icon.addPixmap(pixmapOf(*image, colour), QIcon::Active);
        return icon;
    };
    for (const auto& child : children) {
        switch (child->kind()) {
        case zyn::MenuElement::Kind::separator:
            menu.addSeparator();
            break;
        case zyn::MenuElement::Kind::menu: {
            // Owned by the parent menu, since `addMenu` does not take ownership of a menu it is
            // given.
            auto* sub = new ContextMenu(look.dark, &menu);
            sub->setTitle(child->title().value_or(QString()));
            sub->setIcon(iconOf(child->image(), false));
            menu.addMenu(sub);
            // The submenu writes to the same `chosen`, so a pick at any depth reaches the one step
            // that runs it.
            fillPlatformMenu(*sub, static_cast<const zyn::Menu&>(*child).children(), look, chosen);
            break;
        }
        case zyn::MenuElement::Kind::action: {
            // A bare pointer into the menu tree: whoever reads `chosen` must keep the tree alive
            // until then.
            const auto* action = static_cast<const zyn::MenuAction*>(child.get());
            QString title = action->title().value_or(QString());
            // Shown beside the title as the platform writes it, not registered as a shortcut.
            if (action->activator()) title += QLatin1Char('\t') + zyn::desktop_menu::activatorText(*action->activator());
            const bool destructive = action->attributes().destructive;
            QAction* entry = menu.addAction(iconOf(action->image(), destructive), title);
            entry->setEnabled(!action->attributes().disabled);
            if (destructive) ContextMenu::markDestructive(*entry);
            QObject::connect(entry, &QAction::triggered, entry, [chosen, action] { *chosen = action; });
            break;
        }
        }
    }
}

}  // namespace

QPointer<QMenu> openPlatformContextMenu(QWidget* context, std::shared_ptr<const zyn::Menu> menu, QPoint globalPosition,
                                        std::function<void()> onClosed) {
    if (!context || !menu) return nullptr;
    const zyn::desktop_menu::Look look = appMenuLook(context);
    auto* popup = new ContextMenu(look.dark, context->window());
    popup->setObjectName(QStringLiteral("platformContextMenu"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Stays null when the menu is dismissed without a choice. It is shared because `popup()`
    // returns while the menu is still open, so locals of this function would be gone by the time
    // an entry is triggered.
    auto chosen = std::make_shared<const zyn::MenuAction*>(nullptr);
    fillPlatformMenu(*popup, menu->children(), look, chosen);
    // Qt hides the menu before it triggers the chosen entry: the choice runs a pass later, with the
    // focus back where it was, then the close.
    // The menu's elements live as long as this step may run the choice; a window that goes with
    // the menu open ends it too.
    auto ended = std::make_shared<bool>(false);
    // Called on hiding and again on destruction, so it can queue two passes. The timer has no
    // context object, which lets a queued pass run even after the popup is deleted.
    const auto end = [menu, chosen, ended, onClosed = std::move(onClosed)] {
        QTimer::singleShot(0, [menu, chosen, ended, onClosed] {
            // The flag is set before anything runs, so the second pass finds it true and neither
            // the action nor `onClosed` runs twice.
            if (std::exchange(*ended, true)) return;
            if (*chosen) (*chosen)->run();
            if (onClosed) onClosed();
        });
    };
    QObject::connect(popup, &QMenu::aboutToHide, end);
    QObject::connect(popup, &QObject::destroyed, end);
    popup->popup(globalPosition);
    return popup;
}

QPointer<zyn::desktop_menu::DrawnMenu> openAppContextMenu(QWidget* context, std::shared_ptr<const zyn::Menu> menu, QPoint globalPosition,
                                                          std::function<void()> onClosed) {
    if (!context || !menu) return nullptr;
    if (platformShowsAppMenus()) {
        openPlatformContextMenu(context, std::move(menu), globalPosition, std::move(onClosed));
        return nullptr;
    }
    // The result is dropped because `onClosed` is told only that the menu has gone, not what was
    // picked.
    zyn::desktop_menu::DrawnMenu::OnClose close = [onClosed = std::move(onClosed)](zyn::MenuResult) {
        if (onClosed) onClosed();
    };
    return zyn::desktop_menu::DrawnMenu::show(context, std::move(menu), QPointF(globalPosition), std::move(close), nullptr,
                                              appMenuLook(context));
}

}  // namespace quillane
