#pragma once

// Every right-click menu of the screens: the system's context menu over the caller's menu, with
// one rule: inside the document editor the editor's Cut, Copy and Paste are appended, and the
// editor hears that a menu opens there. And the shared images of menu items.

#include "kit/widgets/scope.h"
#include "ui/zyn_native_extensions/context_menu_widget.h"
#include "ui/zyn_native_extensions/menu.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

// What the document editor's content offers the menus inside it.
struct EditorMenuContext {
    std::function<void()> cut, copy, paste;
    std::function<void(QPointF position)> onContextMenu;
    zyn::ContextMenuWidget::WritingToolsProvider writingToolsConfiguration;
};

// The editor's context for the views below a widget (compared by identity).
class EditorMenuContextProvider {
public:
    using Data = std::shared_ptr<const EditorMenuContext>;
    static void provide(QWidget* host, Data context);
    // The nearest context above `widget`, none outside the editor.
    static Data maybeOf(const QWidget* widget);
};

// The menu the caller gave, with the editor's items appended when there is an editor context:
// its elements, a separator when it had any, then "Cut" (Ctrl+X), "Copy" (Ctrl+C) and "Paste"
// (Ctrl+V); the caller's title and image are kept. Without an editor the caller's menu as it is.
std::shared_ptr<const zyn::Menu> withEditorItems(zyn::MenuIds& ids, std::shared_ptr<const zyn::Menu> menu,
                                                 const std::shared_ptr<const EditorMenuContext>& editor);

// The provider the system menu asks: the caller's menu (none without a provider), then the
// editor's items; a menu opening inside the editor is told to it with the request's position.
zyn::ContextMenuWidget::MenuProvider zynMenuProvider(zyn::MenuIds& ids, zyn::ContextMenuWidget::MenuProvider callers,
                                                     std::shared_ptr<const EditorMenuContext> editor);

// A view with its context menu. Hit testing stays the content's (translucent), and the menu
// opens where `contextMenuIsAllowed` says (everywhere without it).
class ZynContextMenuWidget final : public zyn::ContextMenuWidget {
public:
    ZynContextMenuWidget(kit::EngineInstance& engine, QWidget* child, MenuProvider menuProvider,
                         std::shared_ptr<const EditorMenuContext> editor, PermissionTest contextMenuIsAllowed = {},
                         QWidget* parent = nullptr);
};

// The images of menu items, as the system menu names them.
struct ZynNativeIcons {
    static const zyn::MenuImage& trash();
    static const zyn::MenuImage& link();
    static const zyn::MenuImage& arrowRight();
    static const zyn::MenuImage& minus();
    static const zyn::MenuImage& pencil();
    static const zyn::MenuImage& edit() { return pencil(); }
    static const zyn::MenuImage& plus();
    static const zyn::MenuImage& label();
    static const zyn::MenuImage& calendar();
    static const zyn::MenuImage& user();
    static const zyn::MenuImage& leave();
    static const zyn::MenuImage& remove();
    static const zyn::MenuImage& replace();
    static const zyn::MenuImage& download();
    static const zyn::MenuImage& visibilityOff();
    static const zyn::MenuImage& notifications();
};

}  // namespace quillane
