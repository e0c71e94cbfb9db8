#pragma once

#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/long_press_handler.h"
#include "ui/zyn_native_extensions/menu_context.h"
#include "ui/zyn_native_extensions/pointer_tracking.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

struct WritingToolsProviderResult {
    QString text;
    QRectF rect;
    std::function<void(QString)> replace;
};

// Wraps content that has a context menu: a secondary click (or a primary click with only the
// left Control key held) from a mouse asks the menu provider for the menu at that position and
// shows it as the system's context menu, or drawn in the window where the platform shows none.
// A finger held on the content (the window's touch router hands its points over, taking none)
// lifts the content out of the page after 150 ms and, recognised at 300 ms, opens the touch menu
// beside its preview over the dimmed window; let go earlier, the lift falls back and the press
// stays the content's tap. Events still reach the content. Stylus presses open no menu.
class ContextMenuWidget : public QWidget {
public:
    using MenuProvider = std::function<QCoro::Task<std::shared_ptr<const Menu>>(std::shared_ptr<MenuRequest>)>;
    using PermissionTest = std::function<bool(QPointF globalPosition)>;
    using WritingToolsProvider = std::function<std::optional<WritingToolsProviderResult>()>;

    ContextMenuWidget(kit::EngineInstance& engine, QWidget* child, MenuProvider menuProvider, PermissionTest allow = {},
                      WritingToolsProvider writingTools = {}, QWidget* parent = nullptr);
    ~ContextMenuWidget() override;

    // Fired when the opening button is released more than 300 ms after the menu was shown.
    SimpleNotifier& pointerUpNotifier() { return pointerUp_; }
    bool isMenuOpen() const;
    // Whether the drawn menu takes its dark look; by default when the palette's window colour is dark.
    void setDrawnMenuDark(std::function<bool()> dark) { drawnMenuDark_ = std::move(dark); }
    bool drawnMenuDark() const;
    // Who paints the items' images in the drawn and the touch menu (by default only icon-font
    // glyphs show).
    // The touch menu takes the same painter.
    void setDrawnMenuImages(desktop_menu::Look::ImagePainter painter);
    // The drawn menu even where the platform shows its own (see `DesktopContextMenuRequest::preferFallback`).
    void setPrefersDrawnMenu(bool prefers) { prefersDrawnMenu_ = prefers; }
    // The look the drawn menu takes now.
    desktop_menu::Look drawnMenuLook() const { return {drawnMenuDark(), drawnMenuImages_}; }

    // The long press that opens the touch menu (its lift and preview builders).
    TouchMenuDetector& touchMenu() { return *touchMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> pointerDown(QPointF globalPosition, int pointerId);
    // Calls `report` once it knows whether a menu will be shown.
    QCoro::Task<> showMenu(QPointF globalPosition, std::function<void(bool)> report);
    MenuSerializationOptions serializationOptions() const;
    // The drawn menu over this widget's window, for a menu context without platform menus.
    std::function<QCoro::Task<MenuResult>()> drawnFallback(std::shared_ptr<const Menu> menu, QPointF globalPosition);
    static QCoro::Task<MenuResult> presentDrawn(QPointer<ContextMenuWidget> self, std::shared_ptr<const Menu> menu, QPointF globalPosition);
    // Whether the menu this widget opened is on its way out: every drawn menu it shows fades.
    bool menuClosing() const;

    kit::EngineInstance& engine_;
    QWidget* child_;
    MenuProvider menuProvider_;
    PermissionTest allow_;
    WritingToolsProvider writingTools_;
    SimpleNotifier pointerUp_;
    std::function<bool()> drawnMenuDark_;
    desktop_menu::Look::ImagePainter drawnMenuImages_;
    bool prefersDrawnMenu_ = false;
    std::optional<int> pointerId_;
    // When the menu was confirmed (the context clock's microseconds).
    std::optional<std::int64_t> shownAt_;
    // The window system's time of the press that opened the menu (milliseconds).
    std::optional<quint64> pressedAtMs_;
    std::pair<int, quint64> lastSeen_{0, 0};
    // The drawn menus shown for this widget, the one open and any still fading out.
    std::vector<QPointer<desktop_menu::DrawnMenu>> drawn_;
    TouchMenuDetector* touchMenu_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zyn
