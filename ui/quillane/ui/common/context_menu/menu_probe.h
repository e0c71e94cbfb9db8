#pragma once

#include "kit/json/json.h"

#include <functional>

class QWidget;

namespace quillane {

// What a probe reads of the context menus open over `window` (a top-level window), bottom first:
// per open menu {"kind": "drawn", "level", "title", "rect", "scale", "focused" (the level the keys
// act on), "keyboard" (the menu holds the focus), "items"}, every item
// {"title", "kind" ("action", "menu", "separator"), "shortcut" (its text, null without one),
// "selected", "destructive", "rect"}. An item's rect is its highlight box, a separator's its line;
// rectangles {"x", "y", "width", "height"} in the window's content pixels (unscaled). A menu
// already fading out is no longer open. "origin" is where the window's content stands on the
// screen ({"x", "y"}), for a pointer that goes to an item. A shown platform menu of the window is
// {"kind": "platform", "level": 0, "title", "rect", "items": [{"title", "kind", "shortcut",
// "selected", "enabled", "destructive", "rect"}]}.
kit::Json probeOpenMenus(const QWidget* window);
// Whether a view of `window` holds the context menu it opened: from the press that opens it until
// the menu has closed, fade included. Another view's secondary click opens nothing meanwhile.
bool probeContextMenuHeld(const QWidget* window);
// Follows the context menus over `window`'s top-level window as probeOpenMenus lists them and
// calls `changed` with {"menu": "platform"|"drawn"|"touch", "open": bool} each time a menu of that
// kind opens or the last one of it closes (its submenus are the same menu), while `window`
// lives. It looks when something may have changed a menu (a widget shown or hidden, a menu's or
// a touch overlay's paint, a child of the window added or removed, the focus moving), never on a
// timer of its own: an idle window runs nothing for it.
void followOpenMenus(QWidget* window, std::function<void(const kit::Json& line)> changed);

}  // namespace quillane
