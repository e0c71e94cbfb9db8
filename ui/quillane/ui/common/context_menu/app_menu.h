#pragma once

// The app's own context menus: the platform's menu where the platform shows menus of its own
// (X11), else drawn in the window, in the app theme's light or dark look; both with the app's
// icons beside the items.

#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/menu.h"

#include <QMenu>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zyn {
struct QuillaneIconData;
}

namespace quillane {

// The drawn menu's look at `context`: dark when the app theme is, and the items' images painted
// as the app's icons: a system image by the app icon that stands for it (none when there is
// none), an icon file (`appMenuImage`) as it is, an icon-font glyph; all in the item's text colour.
zyn::desktop_menu::Look appMenuLook(const QWidget* context);

// An item's image from one of the app's icons (its 16-pixel file).
zyn::MenuImage appMenuImage(const zyn::QuillaneIconData& icon);

// The shortcut of a written key sequence in Qt's native text ("Ctrl+Shift+R": Ctrl is the command
// flag, Meta the control flag), none for an empty text; the drawn menu writes it back the same way.
std::optional<zyn::MenuActivator> menuActivatorFromText(const QString& shortcut);

// The app icon drawn for a system image name, none when the app has no such icon.
std::optional<zyn::QuillaneIconData> appIconForSystemImage(const QString& systemName);

// Whether the app's menus are the platform's: on X11 (where the platform layer shows menus of its
// own), unless QUILLANE_CONTEXT_MENUS=drawn asks for the drawn ones.
bool platformShowsAppMenus();

// Opens `menu` as the app's context menu at `globalPosition` over `context`'s top-level window:
// the platform's menu where `platformShowsAppMenus()`, else the drawn one in
// `appMenuLook(context)`. Pointer and keys as in the drawn menu (hover, arrows, Enter, Escape,
// a press outside closes it). A chosen action runs on the next pass once focus is back where it
// was; `onClosed` runs once after the menu has gone, chosen or not, also when the window goes
// first. The menu deletes itself; the answer is the drawn menu's guard (null for the platform's
// menu, and when `context` or `menu` is none, and then `onClosed` is not called).
QPointer<zyn::desktop_menu::DrawnMenu> openAppContextMenu(QWidget* context, std::shared_ptr<const zyn::Menu> menu, QPoint globalPosition,
                                                          std::function<void()> onClosed = {});

// Pops `menu` up as the platform's menu at `globalPosition`, a popup of `context`'s window: titles
// with their shortcuts as the platform writes them, the app's icons, submenus; separators; a disabled
// action greyed out. The chosen action runs once the menu has hidden, then `onClosed` (once,
// chosen or not). The menu deletes itself; the answer is its guard (null when `context` or `menu`
// is none, and then `onClosed` is not called).
QPointer<QMenu> openPlatformContextMenu(QWidget* context, std::shared_ptr<const zyn::Menu> menu, QPoint globalPosition,
                                        std::function<void()> onClosed = {});

}  // namespace quillane
