#include "ui/quillane/ui/common/context_menu/menu_probe.h"

#include "ui/quillane/ui/common/context_menu/menu_style.h"

#include "ui/zyn_native_extensions/context_menu_widget.h"
#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quillane {
namespace {

kit::Json rectJson(const QRectF& r) {
    return kit::Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

const char* kindName(zyn::MenuElement::Kind kind) {
    switch (kind) {
    case zyn::MenuElement::Kind::menu:
        return "menu";
    case zyn::MenuElement::Kind::action:
        return "action";
    case zyn::MenuElement::Kind::separator:
        break;
    }
    return "separator";
}

kit::Json drawnMenu(const zyn::desktop_menu::DrawnMenu& drawn, int level) {
    const zyn::Menu& menu = drawn.menuAt(level);
    const auto& panel = drawn.panel(level);
    kit::Json items = kit::Json::array();
    const auto& children = menu.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& child = *children[i];
        const auto* action = child.kind() == zyn::MenuElement::Kind::action ? static_cast<const zyn::MenuAction*>(&child) : nullptr;
        QRectF row = panel.rowRect(i);
        if (child.kind() == zyn::MenuElement::Kind::separator) row.setHeight(1);
        items.push_back(kit::Json{{"title", child.title() ? kit::Json(child.title()->toStdString()) : kit::Json()},
                                  {"kind", kindName(child.kind())},
                                  {"shortcut", action && action->activator()
                                                   ? kit::Json(zyn::desktop_menu::activatorText(*action->activator()).toStdString())
                                                   : kit::Json()},
                                  {"selected", drawn.selected(level) == int(i)},
                                  {"destructive", action && action->attributes().destructive},
                                  {"rect", rectJson(row)}});
    }
    const QPoint origin = drawn.window()->mapToGlobal(QPoint(0, 0));
    return kit::Json{{"kind", "drawn"},
                     {"level", level},
                     {"origin", kit::Json{{"x", origin.x()}, {"y", origin.y()}}},
                     {"title", menu.title() ? kit::Json(menu.title()->toStdString()) : kit::Json()},
                     {"rect", rectJson(panel.rect)},
                     {"scale", drawn.devicePixelRatioF()},
                     {"focused", drawn.focusedLevel() == level},
                     {"keyboard", drawn.hasFocus()},
                     {"items", items}};
}

const char* rowKindName(zyn::mobile_menu::MenuStack::RowInfo::Kind kind) {
    using Kind = zyn::mobile_menu::MenuStack::RowInfo::Kind;
    switch (kind) {
    case Kind::header:
        return "header";
    case Kind::menu:
        return "menu";
    case Kind::action:
        return "action";
    case Kind::separator:
        break;
    }
    return "separator";
}

// The touch menu over the window: its levels, the root first, in the window's coordinates.
// The top-level widgets that have a window of the platform's, from the application's windows (a
// handful): QApplication::topLevelWidgets walks every widget of the application, thousands while
// a long list is shown, and the probe asks many times a second.
std::vector<QWidget*> widgetsWithWindows() {
    std::vector<QWidget*> tops;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->handle()) continue;
        if (QWidget* widget = QWidget::find(window->winId()); widget && widget->isWindow()) tops.push_back(widget);
    }
    return tops;
}

void touchMenus(const QWidget* window, kit::Json& out) {
    const auto overlay = zyn::drag_interaction::OverlayWidget::shownIn(window);
    if (!overlay || !overlay->menuStack() || overlay->menuFactor() <= 0 || overlay->hiding()) return;
    const auto geometry = overlay->geometry();
    if (!geometry.menu) return;
    const QPointF at = geometry.menu->rect.topLeft();
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    int index = 0;
    for (const auto& level : overlay->menuStack()->levels()) {
        if (level.closing) continue;
        kit::Json items = kit::Json::array();
        for (const auto& row : level.rows) {
            QRectF rect = row.rect.translated(at);
            if (row.kind == zyn::mobile_menu::MenuStack::RowInfo::Kind::separator) rect.setHeight(1);
            items.push_back(kit::Json{{"title", row.title.toStdString()},
                                      {"kind", rowKindName(row.kind)},
                                      {"shortcut", kit::Json()},
                                      {"selected", row.pressed},
                                      {"destructive", row.destructive},
                                      {"rect", rectJson(rect)}});
        }
        out.push_back(kit::Json{{"kind", "touch"},
                                {"level", index++},
                                {"origin", kit::Json{{"x", origin.x()}, {"y", origin.y()}}},
                                {"title", level.title.isEmpty() ? kit::Json() : kit::Json(level.title.toStdString())},
                                {"rect", rectJson(level.rect.translated(at))},
                                {"scale", level.scale},
                                {"preview", geometry.preview ? rectJson(geometry.preview->rect) : kit::Json()},
                                {"geometry", overlay->placement() ? kit::Json(overlay->placement()->toStdString()) : kit::Json()},
                                {"items", items}});
    }
}

}  // namespace

kit::Json probeOpenMenus(const QWidget* window) {
    kit::Json out = kit::Json::array();
    if (!window) return out;
    // A drawn menu is a child of the top-level window it opens over: the windows at or inside
    // `window` are asked for theirs (the probe asks many times a second, and a walk of all the
    // window's widgets cost it more than its own drawing while a list scrolled).
    std::vector<const zyn::desktop_menu::DrawnMenu*> drawnMenus;
    const std::vector<QWidget*> tops = widgetsWithWindows();
    for (QWidget* top : tops) {
        bool inside = false;
        for (const QObject* up = top; up && !inside; up = up->parent()) inside = up == window;
        if (!inside) continue;
        for (const QObject* child : top->children())
            if (const auto* drawn = qobject_cast<const zyn::desktop_menu::DrawnMenu*>(child)) drawnMenus.push_back(drawn);
    }
    for (const auto* drawn : drawnMenus) {
        if (drawn->isHiding()) continue;
        for (int level = 0; level < drawn->levels(); ++level) out.push_back(drawnMenu(*drawn, level));
    }
    touchMenus(window->window(), out);
    // The platform's menus are windows of their own, parented to the window they opened over.
    for (QWidget* top : tops) {
        const auto* menu = qobject_cast<const QMenu*>(top);
        if (!menu || !menu->isVisible() || menu->parentWidget() == nullptr || menu->parentWidget()->window() != window->window()) continue;
        const QPoint at = window->mapFromGlobal(menu->pos());
        kit::Json items = kit::Json::array();
        for (QAction* action : menu->actions()) {
            // "Title\tShortcut": the shortcut as the platform writes it beside the title.
            const QStringList parts = action->text().split(QLatin1Char('\t'));
            const char* kind = action->isSeparator() ? "separator" : action->menu() ? "menu" : "action";
            items.push_back(kit::Json{{"title", parts.front().toStdString()},
                                      {"kind", kind},
                                      {"shortcut", parts.size() > 1 ? kit::Json(parts.back().toStdString()) : kit::Json()},
                                      {"selected", menu->activeAction() == action},
                                      {"enabled", action->isEnabled()},
                                      {"destructive", ContextMenu::isDestructive(*action)},
                                      {"rect", rectJson(QRectF(menu->actionGeometry(action).translated(at)))}});
        }
        out.push_back(kit::Json{{"kind", "platform"},
                                {"level", 0},
                                {"title", menu->title().toStdString()},
                                {"rect", rectJson(QRectF(at, menu->size()))},
                                {"items", items}});
    }
    return out;
}

bool probeContextMenuHeld(const QWidget* window) {
    if (!window) return false;
    // The menu views carry no meta-object of their own: found by their type.
    for (const QWidget* widget : window->findChildren<QWidget*>())
        if (const auto* view = dynamic_cast<const zyn::ContextMenuWidget*>(widget); view && view->isMenuOpen()) return true;
    return false;
}

namespace {

// Follows the menus over one window: looks at them when something in the application may have
// opened or closed one (a widget or window shown or hidden, a menu's paint, which every fade in
// or out of a menu draws, or any paint while a touch menu's overlay shows, a child of the window
// added or removed, the focus moving), at most once an event-loop turn, and at once for a menu
// shown or hidden. Nothing runs while nothing happens.
class MenuFollower final : public QObject {
public:
    MenuFollower(QWidget* window, std::function<void(const kit::Json& line)> changed)
        : QObject(window), window_(window), changed_(std::move(changed)) {
        look_.setSingleShot(true);
        look_.setInterval(0);
        connect(&look_, &QTimer::timeout, this, [this] { look(); });
        qApp->installEventFilter(this);
        look_.start();
    }
    ~MenuFollower() override { qApp->removeEventFilter(this); }
    MenuFollower(const MenuFollower&) = delete;
    MenuFollower& operator=(const MenuFollower&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        const bool menu = qobject_cast<QMenu*>(watched) || qobject_cast<zyn::desktop_menu::DrawnMenu*>(watched);
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            // A menu shown and hidden again within one turn is still told.
            if (menu) look();
            lookSoon();
            break;
        case QEvent::Paint:
            // A menu's fade in or out paints the menu, a touch menu's the overlay it is drawn in:
            // the paints of the rest of the window (a scroll, an animation) change no menu.
            if (menu || (window_ && zyn::drag_interaction::OverlayWidget::shownIn(window_->window()))) lookSoon();
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            // A drawn menu is a child of the top-level window, deleted once it has faded.
            if (window_ && watched == window_->window()) lookSoon();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            lookSoon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void lookSoon() {
        if (!look_.isActive()) look_.start();
    }
    void look() {
        static constexpr std::array<const char*, 3> kinds{"platform", "drawn", "touch"};
        if (!window_) return;
        std::array<bool, 3> now{};
        for (const auto& menu : probeOpenMenus(window_->window())) {
            const std::string kind = menu.value("kind", std::string());
            for (std::size_t i = 0; i < kinds.size(); ++i)
                if (kind == kinds[i]) now[i] = true;
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (now[i] == open_[i]) continue;
            open_[i] = now[i];
            changed_(kit::Json{{"menu", kinds[i]}, {"open", now[i]}});
        }
    }

    QPointer<QWidget> window_;
    std::function<void(const kit::Json& line)> changed_;
    std::array<bool, 3> open_{};
    QTimer look_{this};
};

}  // namespace

void followOpenMenus(QWidget* window, std::function<void(const kit::Json& line)> changed) {
    if (!window) return;
    new MenuFollower(window, std::move(changed));
}

}  // namespace quillane
