#pragma once

#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_native_extensions/native_extensions_context.h"
#include "ui/zyn_native_extensions/widget_snapshot.h"

#include "kit/async/mutex.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

inline constexpr const char* kMenuManagerChannel = "MenuManager";

// The outcome of a shown menu; it carries nothing.
struct MenuResult {};

class MenuContext;

// One registered menu; disposing it (once) unregisters it natively.
class NativeMenuHandle {
public:
    NativeMenuHandle(std::shared_ptr<const Menu> menu, std::int64_t handle, MenuSerializationOptions options)
        : menu_(std::move(menu)), handle_(handle), options_(std::move(options)) {}
    const std::shared_ptr<const Menu>& menu() const { return menu_; }
    std::int64_t handle() const { return handle_; }
    const MenuSerializationOptions& options() const { return options_; }
    void addDisposeListener(std::function<void()> listener) { disposeListeners_.push_back(std::move(listener)); }
    void dispose();

private:
    std::shared_ptr<const Menu> menu_;
    std::int64_t handle_;
    MenuSerializationOptions options_;
    std::vector<std::function<void()>> disposeListeners_;
};

struct WritingToolsConfiguration {
    QRectF rect;
    QString text;
};

struct DesktopContextMenuRequest {
    std::shared_ptr<NativeMenuHandle> menuHandle;
    QPointF location;
    std::optional<WritingToolsConfiguration> writingToolsConfiguration;
    // Presents the drawn menu; the native context never calls it.
    std::function<QCoro::Task<MenuResult>()> fallback;
    // The drawn menu even where the platform shows menus of its own (the app's menus take its
    // theme and icons), unless QUILLANE_CONTEXT_MENUS=platform asks for the platform's.
    bool preferFallback = false;
};

// What the native side asks a touch menu for: its id for the configuration and the finger's
// position (global).
struct MobileMenuConfigurationRequest {
    std::int64_t configurationId = 0;
    QPointF location;
};

// A touch menu at a position, as the native side shows it: the picture that lifts, the preview
// (none: the lifted picture) and the menu registered for this configuration.
struct MobileMenuConfiguration {
    std::int64_t configurationId = 0;
    TargetedWidgetSnapshot liftImage;
    std::shared_ptr<WidgetSnapshot> previewImage;
    std::shared_ptr<NativeMenuHandle> menuHandle;

    // {"configurationId", "previewImage" (image data or null), "previewSize" (null), "liftImage"
    // ({"imageData", "rect"}), "menuHandle"}.
    panecraft::Value toValue() const;
};

// The touch menu's callback lists by configuration id, and the views with context menus that
// the native side's configuration requests are answered from.
class MenuContextDelegate {
public:
    using Callback = std::function<void()>;
    using HideCallback = std::function<void(MenuResult)>;
    using PermissionTest = std::function<bool(QPointF globalPosition)>;
    // Gives the region's touch menu configuration, or none (a region with only a desktop menu).
    using ConfigurationProvider =
        std::function<QCoro::Task<std::optional<MobileMenuConfiguration>>(MobileMenuConfigurationRequest)>;

    // The engine's delegate, made at first use.
    static MenuContextDelegate& of(kit::EngineInstance& engine);

    // A view with a context menu: asked (when its test accepts the position) for its configuration;
    // an empty provider gives none. A view that is gone is skipped.
    void addRegion(QWidget* region, PermissionTest allow, ConfigurationProvider provider);
    void removeRegion(QWidget* region);

    // Walks the views under the request's location (the top window's innermost one first, then
    // its parents) and answers the first region's configuration; the callback lists of the id are
    // installed while a region is asked and stay with the configuration it gives.
    QCoro::Task<std::optional<MobileMenuConfiguration>> getMenuConfiguration(MobileMenuConfigurationRequest request);

    bool registerOnShowCallback(std::int64_t configurationId, Callback callback);
    bool registerOnHideCallback(std::int64_t configurationId, HideCallback callback);
    bool registerPreviewActionCallback(std::int64_t configurationId, Callback callback);
    // Installs empty lists for a configuration the touch menu gives.
    void openLists(std::int64_t configurationId);
    void closeLists(std::int64_t configurationId);
    void onShow(std::int64_t configurationId);
    void onHide(std::int64_t configurationId, MenuResult result);
    void onPreviewAction(std::int64_t configurationId);

private:
    struct Region {
        QPointer<QWidget> widget;
        PermissionTest allow;
        ConfigurationProvider provider;
    };
    std::unordered_map<const QWidget*, Region> regions_;
    std::map<std::int64_t, std::vector<Callback>> onShow_;
    std::map<std::int64_t, std::vector<HideCallback>> onHide_;
    std::map<std::int64_t, std::vector<Callback>> preview_;
};

// The engine's client of the native menu service on "MenuManager".
class MenuContext {
public:
    // The engine's context, made and initialised ("newContext") at the first call.
    static QCoro::Task<MenuContext*> instance(kit::EngineInstance& engine);
    explicit MenuContext(kit::EngineInstance& engine);

    QCoro::Task<std::shared_ptr<NativeMenuHandle>> registerMenu(std::shared_ptr<const Menu> menu, MenuSerializationOptions options);
    QCoro::Task<MenuResult> showContextMenu(DesktopContextMenuRequest request);

    // The engine's delegate from initialisation on (none: configuration requests answer null).
    MenuContextDelegate* delegate() const { return delegate_; }
    void setDelegate(MenuContextDelegate* delegate) { delegate_ = delegate; }
    // The replacement of the most recently shown menu's writing-tools configuration.
    void setWritingToolsReplacement(std::function<void(QString)> replace) { writingToolsReplacement_ = std::move(replace); }
    std::size_t liveHandles() const { return handles_.size(); }
    // Whether the platform shows its own menus: the native side's "newContext" answer (none
    // counts as yes), unless QUILLANE_CONTEXT_MENUS=drawn asks for the drawn menus. Without
    // them, or when the request prefers it, a show request presents its `fallback`.
    bool platformMenus() const { return platformMenus_; }

    // Fetches the engine handle, installs the callbacks and sends "newContext" (run once, by
    // instance()).
    QCoro::Task<> initialize();

private:
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);
    QCoro::Task<panecraft::Value> handleGuarded(panecraft::MethodCall call);
    const MenuElement* findElement(std::int64_t id) const;

    kit::EngineInstance& engine_;
    NativeChannel channel_;
    std::vector<std::shared_ptr<NativeMenuHandle>> handles_;
    MenuContextDelegate* delegate_ = nullptr;
    std::function<void(QString)> writingToolsReplacement_;
    bool initialized_ = false;
    bool platformMenus_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zyn
