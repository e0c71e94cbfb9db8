/*
 * Builds the menu a right click shows by asking the caller's provider and, when an editor context
 * is at hand, adding that editor's clipboard items. The widget's constructor wraps the caller's
 * provider once; each request then runs the `provide` coroutine, which awaits the caller's menu,
 * extends it and tells the editor where the menu opens. The id source is held as a bare pointer
 * along this path, so it has to outlive the provider and any request still running. The icon
 * accessors at the end are independent of this flow.
 */
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"

#include "ui/quillane/ui/common/context_menu/app_menu.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

namespace quillane {
namespace {

// The control flag is set here and the other fields keep their defaults, so `ctrl("X")` gives the
// trigger "X" with control. The key has to be Latin-1 text.
zyn::MenuActivator ctrl(const char* key) {
    zyn::MenuActivator activator;
    activator.trigger = QString::fromLatin1(key);
    activator.control = true;
    return activator;
}

// Parameters are taken by value because a coroutine keeps them in its own frame: the caller's
// provider, the editor and the request stay alive while the caller's menu is awaited. A reference
// could dangle by then.
QCoro::Task<std::shared_ptr<const zyn::Menu>> provide(zyn::MenuIds* ids, zyn::ContextMenuWidget::MenuProvider callers,
                                                      std::shared_ptr<const EditorMenuContext> editor,
                                                      std::shared_ptr<zyn::MenuRequest> request) {
    std::shared_ptr<const zyn::Menu> menu;
    if (callers) {
        // The request is copied, not moved, since its location is read again after the await.
        auto asking = callers(request);
        menu = co_await std::move(asking);
    }
    if (editor) menu = withEditorItems(*ids, std::move(menu), editor);
    // With an editor the menu is non-null by now, even when the caller gave none, so the editor
    // hears of requests that show just its own items.
    if (menu && editor && editor->onContextMenu) editor->onContextMenu(request->location);
    co_return menu;
}

}  // namespace

void EditorMenuContextProvider::provide(QWidget* host, Data context) { kit::SharedScope<EditorMenuContext>::provide(host, std::move(context)); }

EditorMenuContextProvider::Data EditorMenuContextProvider::maybeOf(const QWidget* widget) {
    return kit::SharedScope<EditorMenuContext>::maybeOf(widget);
}

std::shared_ptr<const zyn::Menu> withEditorItems(zyn::MenuIds& ids, std::shared_ptr<const zyn::Menu> menu,
                                                 const std::shared_ptr<const EditorMenuContext>& editor) {
    if (!editor) return menu;
    // The caller's menu is const and stays untouched: its elements are copied into a new menu. Two
    // caller elements give 2 + separator + 3 = 6, while a null or empty menu gives 3 and no
    // leading separator.
    std::vector<zyn::MenuElementPtr> elements;
    std::optional<QString> title;
    std::optional<zyn::MenuImage> image;
    if (menu) {
        elements = menu->children();
        title = menu->title();
        image = menu->image();
        if (!elements.empty()) elements.push_back(std::make_shared<zyn::MenuSeparator>(ids));
    }
    const AppLocalizations& texts = AppLocalizations::current();
    // Each action owns a copy of its function, so it does not depend on the context's lifetime.
    // The test inside matters because calling an empty `std::function` throws; an item without a
    // function is still listed and does nothing.
    const auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f) f();
        };
    };
    elements.push_back(std::make_shared<zyn::MenuAction>(ids, call(editor->cut), texts.cut(), std::nullopt, ctrl("X")));
    elements.push_back(std::make_shared<zyn::MenuAction>(ids, call(editor->copy), texts.copy(), std::nullopt, ctrl("C")));
    elements.push_back(std::make_shared<zyn::MenuAction>(ids, call(editor->paste), texts.paste(), std::nullopt, ctrl("V")));
    return std::make_shared<zyn::Menu>(ids, std::move(elements), std::move(title), std::move(image));
}

zyn::ContextMenuWidget::MenuProvider zynMenuProvider(zyn::MenuIds& ids, zyn::ContextMenuWidget::MenuProvider callers,
                                                     std::shared_ptr<const EditorMenuContext> editor) {
    zyn::MenuIds* idsOf = &ids;
    // The lambda can be asked many times, so `callers` and `editor` are copied into each request
    // and stay in place for the next one.
    return [idsOf, callers = std::move(callers), editor = std::move(editor)](std::shared_ptr<zyn::MenuRequest> request) {
        return provide(idsOf, callers, editor, std::move(request));
    };
}

// `editor` is copied into the provider because the same argument list reads it again for the
// writing tools, and C++ leaves the order of those evaluations open. A move could empty it first.
ZynContextMenuWidget::ZynContextMenuWidget(kit::EngineInstance& engine, QWidget* child, MenuProvider menuProvider,
                                           std::shared_ptr<const EditorMenuContext> editor, PermissionTest contextMenuIsAllowed,
                                           QWidget* parent)
    : zyn::ContextMenuWidget(engine, child, zynMenuProvider(zyn::MenuIds::of(engine), std::move(menuProvider), editor),
                             contextMenuIsAllowed ? std::move(contextMenuIsAllowed) : PermissionTest([](QPointF) { return true; }),
                             editor ? editor->writingToolsConfiguration : WritingToolsProvider{}, parent) {
    // Where the platform shows no menus of its own, the menu is drawn in the window in the app's
    // theme (which follows the platform's brightness unless the user picked one) with its icons.
    setDrawnMenuDark([this] { return zyn::QuillaneTheme::of(this).isDark(); });
    // Taken once, at construction, unlike the darkness above, which is worked out whenever the
    // callback runs.
    setDrawnMenuImages(appMenuLook(this).paintImage);
}

// The static inside the function builds the image on first use and hands out the same reference
// afterwards. Accessor and system name need not match: `remove` gives "star.slash".
#define QUILLANE_NATIVE_ICON(ICON, SYSTEM_NAME)                                  \
    const zyn::MenuImage& ZynNativeIcons::ICON() {                               \
        static const zyn::MenuImage image = zyn::MenuImage::system(SYSTEM_NAME); \
        return image;                                                            \
    }
QUILLANE_NATIVE_ICON(trash, QStringLiteral("trash"))
QUILLANE_NATIVE_ICON(link, QStringLiteral("link"))
QUILLANE_NATIVE_ICON(arrowRight, QStringLiteral("arrow.right"))
QUILLANE_NATIVE_ICON(minus, QStringLiteral("remove"))
QUILLANE_NATIVE_ICON(pencil, QStringLiteral("square.and.pencil"))
QUILLANE_NATIVE_ICON(plus, QStringLiteral("plus"))
QUILLANE_NATIVE_ICON(label, QStringLiteral("tag"))
QUILLANE_NATIVE_ICON(calendar, QStringLiteral("calendar"))
QUILLANE_NATIVE_ICON(user, QStringLiteral("person"))
QUILLANE_NATIVE_ICON(leave, QStringLiteral("arrow.turn.up.left"))
QUILLANE_NATIVE_ICON(remove, QStringLiteral("star.slash"))
QUILLANE_NATIVE_ICON(replace, QStringLiteral("arrow.counterclockwise"))
QUILLANE_NATIVE_ICON(download, QStringLiteral("arrow.down.to.line"))
QUILLANE_NATIVE_ICON(visibilityOff, QStringLiteral("eye.slash"))
QUILLANE_NATIVE_ICON(notifications, QStringLiteral("bell"))
#undef QUILLANE_NATIVE_ICON

}  // namespace quillane
