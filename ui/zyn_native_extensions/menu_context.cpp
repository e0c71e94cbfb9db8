/*
 * Registers and shows menus through the native service and answers the calls that come back from
 * it. An action call is matched by element id against the registered menus, while show, hide and
 * preview calls go to the delegate, which keeps callback lists by configuration id. A
 * configuration request climbs from the view under the finger through its parents; the lists open
 * before a provider runs, so that it can register callbacks for its menu. A registered menu stays
 * findable until its handle is disposed.
 */
#include "ui/zyn_native_extensions/menu_context.h"

#include "ui/zyn_native_extensions/channel_values.h"
#include "ui/zyn_native_extensions/image_data.h"
#include "ui/zyn_native_extensions/initialized_instance.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

#include <QApplication>

#include <algorithm>

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

void NativeMenuHandle::dispose() {
    // The listeners are moved out first, so a second or nested call finds none. The loop then
    // touches only the local list, which matters because a listener may release the last owner of
    // this handle.
    auto listeners = std::move(disposeListeners_);
    disposeListeners_.clear();
    for (auto& l : listeners) l();
}

namespace {
// Appends only to a list that is already open. For an unknown id it returns false and creates
// nothing, so a late registration can't leave a list behind.
template <class C>
bool appendTo(std::map<std::int64_t, std::vector<C>>& lists, std::int64_t id, C callback) {
    auto it = lists.find(id);
    if (it == lists.end()) return false;
    it->second.push_back(std::move(callback));
    return true;
}
// Removes the list before its callbacks run: each list is used once, and a callback that registers
// again for the same id is refused instead of changing the list being walked.
template <class C>
std::vector<C> take(std::map<std::int64_t, std::vector<C>>& lists, std::int64_t id) {
    auto it = lists.find(id);
    if (it == lists.end()) return {};
    auto out = std::move(it->second);
    lists.erase(it);
    return out;
}
}  // namespace

bool MenuContextDelegate::registerOnShowCallback(std::int64_t id, Callback c) { return appendTo(onShow_, id, std::move(c)); }
bool MenuContextDelegate::registerOnHideCallback(std::int64_t id, HideCallback c) { return appendTo(onHide_, id, std::move(c)); }
bool MenuContextDelegate::registerPreviewActionCallback(std::int64_t id, Callback c) { return appendTo(preview_, id, std::move(c)); }

// Assigns rather than inserts, so anything left under the same id is discarded and the next
// provider starts with empty lists.
void MenuContextDelegate::openLists(std::int64_t id) {
    onShow_[id] = {};
    onHide_[id] = {};
    preview_[id] = {};
}

void MenuContextDelegate::closeLists(std::int64_t id) {
    onShow_.erase(id);
    onHide_.erase(id);
    preview_.erase(id);
}

MenuContextDelegate& MenuContextDelegate::of(kit::EngineInstance& engine) {
    return engine.object<MenuContextDelegate>([] { return new MenuContextDelegate(); });
}

void MenuContextDelegate::addRegion(QWidget* region, PermissionTest allow, ConfigurationProvider provider) {
    // Adding the same view again replaces its test and provider. The map key is a bare address;
    // the QPointer inside the region is what tells whether the view still exists.
    regions_[region] = Region{region, std::move(allow), std::move(provider)};
}

void MenuContextDelegate::removeRegion(QWidget* region) { regions_.erase(region); }

namespace {
// The innermost view at a global position: in the window the application finds there, else in
// the last shown visible top-level window that covers it.
QWidget* widgetAtGlobal(QPointF global) {
    // Rounds to the nearest whole point: (10.6, 20.2) becomes (11, 20).
    const QPoint at = global.toPoint();
    if (QWidget* hit = QApplication::widgetAt(at)) return hit;
    const auto windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* window = *it;
        if (!window->isVisible() || !window->geometry().contains(at)) continue;
        QWidget* child = window->childAt(window->mapFromGlobal(at));
        // childAt gives null where no child covers the point; the window itself is then the
        // innermost view.
        return child ? child : window;
    }
    return nullptr;
}
}  // namespace

QCoro::Task<std::optional<MobileMenuConfiguration>> MenuContextDelegate::getMenuConfiguration(MobileMenuConfigurationRequest request) {
    std::vector<Region> path;
    for (QWidget* w = widgetAtGlobal(request.location); w; w = w->parentWidget()) {
        auto found = regions_.find(w);
        // A new view may get the address of a destroyed one. The old region's QPointer is null by
        // then, so the comparison keeps the new view from inheriting its entry. Regions are copied
        // because the map may change while a provider is awaited.
        if (found != regions_.end() && found->second.widget == w) path.push_back(found->second);
    }
    for (const Region& region : path) {
        // Tested at each turn, not once up front, since a view on the path may be destroyed while
        // an inner region's provider is awaited.
        if (!region.widget || !region.provider || (region.allow && !region.allow(request.location))) continue;
        openLists(request.configurationId);
        std::optional<MobileMenuConfiguration> configuration;
        try {
            auto asked = region.provider(request);
            configuration = co_await std::move(asked);
        } catch (...) {
            // A failure ends the walk: the lists are closed, the exception passes on, and the
            // outer regions aren't asked.
            closeLists(request.configurationId);
            throw;
        }
        if (configuration) co_return std::move(configuration);
        // Drops what this provider registered before the next outer region is asked under the same
        // id.
        closeLists(request.configurationId);
    }
    co_return std::nullopt;
}

// The lift snapshot and the menu handle must be set, as both are dereferenced unchecked; only the
// preview may be missing. The snapshots must not have been disposed yet, because their images are
// read here.
Value MobileMenuConfiguration::toValue() const {
    const TargetedImageData lift{ImageData::fromImage(liftImage.snapshot->image()), liftImage.rect};
    return ValueMap{{"configurationId", configurationId},
                    {"previewImage", previewImage ? ImageData::fromImage(previewImage->image()).toValue() : Value()},
                    {"previewSize", Value()},
                    {"liftImage", lift.toValue()},
                    {"menuHandle", menuHandle->handle()}};
}

// Uses up the show list only; the hide and preview lists stay for the rest of the menu's life.
void MenuContextDelegate::onShow(std::int64_t id) {
    for (auto& c : take(onShow_, id)) c();
}

// Ends the configuration: show and preview lists are dropped unrun, so a menu that hides without
// ever showing leaves nothing behind, and then the hide callbacks run once.
void MenuContextDelegate::onHide(std::int64_t id, MenuResult result) {
    take(onShow_, id);
    take(preview_, id);
    for (auto& c : take(onHide_, id)) c(result);
}

void MenuContextDelegate::onPreviewAction(std::int64_t id) {
    auto it = preview_.find(id);
    if (it == preview_.end()) return;
    // The list stays in place, so a later preview action runs the callbacks again. The loop works
    // on a copy because a callback may register another one or close the lists, which would
    // invalidate the iteration.
    const auto callbacks = it->second;
    for (const auto& c : callbacks) c();
}

QCoro::Task<MenuContext*> MenuContext::instance(kit::EngineInstance& engine) { return initializedInstance<MenuContext>(engine); }

MenuContext::MenuContext(kit::EngineInstance& engine)
    : engine_(engine), channel_(NativeExtensionsContext::of(engine).channel(kMenuManagerChannel)) {}

QCoro::Task<> MenuContext::initialize() {
    if (initialized_) co_return;
    // Set before the first await, so a second call returns at once, even while the first is still
    // waiting for its replies.
    initialized_ = true;
    // A delegate set before initialisation is kept.
    if (!delegate_) delegate_ = &MenuContextDelegate::of(engine_);
    const std::int64_t engineHandle = co_await NativeExtensionsContext::of(engine_).engineHandle();
    // Installed before "newContext" is sent, so that native calls arriving ahead of its reply
    // already find a handler.
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
    auto invoked = channel_.invokeMethod("newContext", ValueMap{{"engineHandle", engineHandle}});
    const Value reply = co_await std::move(invoked);
    if (const ValueMap* answer = reply.as_map()) {
        const Value* found = answer->find_key("platformMenus");
        // A reply that isn't a map, or one whose key is absent or null, leaves the default of
        // true.
        if (found && !found->is_null()) platformMenus_ = requireBoolKey(*answer, "platformMenus");
    }
    // Applied last, so the variable wins over the native answer.
    if (qEnvironmentVariable("QUILLANE_CONTEXT_MENUS") == QLatin1String("drawn")) platformMenus_ = false;
}

QCoro::Task<std::shared_ptr<NativeMenuHandle>> MenuContext::registerMenu(std::shared_ptr<const Menu> menu,
                                                                         MenuSerializationOptions options) {
    // Overrides the caller's size. serializeImage needs one to draw a glyph, and 16 at ratio 2
    // gives a picture 32 pixels wide.
    options.iconTheme.size = 16;
    options.destructiveIconTheme.size = 16;
    auto invoked = channel_.invokeMethod("registerMenu", menu->serialize(options));
    const Value reply = co_await std::move(invoked);
    const std::int64_t id = requireInt(reply, "registerMenu reply");
    auto handle = std::make_shared<NativeMenuHandle>(std::move(menu), id, std::move(options));
    // Whoever holds the handle may keep it longer than this context lives; the weak pointer is
    // checked before `this` is used.
    handle->addDisposeListener([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        // From here on findElement no longer sees the menu, without waiting for the native side to
        // finish unregistering it.
        std::erase_if(handles_, [id](const auto& h) { return h->handle() == id; });
        kit::startDetached(channel_.invokeMethod("disposeMenu", Value(id)));
    });
    // The context shares ownership, so the menu stays registered and its actions reachable even if
    // the caller drops the handle without disposing it.
    handles_.push_back(handle);
    co_return handle;
}

QCoro::Task<MenuResult> MenuContext::showContextMenu(DesktopContextMenuRequest request) {
    // With platform menus and preferFallback set, the menu is drawn, unless the variable says
    // "platform". Without platform menus it is drawn whatever the variable says.
    const bool drawn = !platformMenus_ ||
                       (request.preferFallback && qEnvironmentVariable("QUILLANE_CONTEXT_MENUS") != QLatin1String("platform"));
    // A request without a fallback goes to the native side in either case.
    if (drawn && request.fallback) {
        auto presented = request.fallback();
        co_return co_await std::move(presented);
    }
    ValueMap argument{{"menuHandle", request.menuHandle->handle()}, {"location", positionValue(request.location)}};
    if (request.writingToolsConfiguration)
        argument.insert("writingToolsConfiguration", ValueMap{{"rect", rectValue(request.writingToolsConfiguration->rect)},
                                                              {"text", text(request.writingToolsConfiguration->text)}});
    auto invoked = channel_.invokeMethod("showContextMenu", Value(std::move(argument)));
    const Value reply = co_await std::move(invoked);
    // Checks the shape of the reply only; the value isn't passed on, as MenuResult has no fields.
    requireBoolKey(requireMap(reply, "showContextMenu reply"), "itemSelected");
    co_return MenuResult{};
}

// Searches the menus in order of registration. The pointer belongs to the handle's menu, so it
// shouldn't be kept beyond the call.
const MenuElement* MenuContext::findElement(std::int64_t id) const {
    for (const auto& h : handles_)
        if (const MenuElement* hit = h->menu()->find(id)) return hit;
    return nullptr;
}

QCoro::Task<Value> MenuContext::handle(panecraft::MethodCall call) {
    // Handled ahead of the handleError wrapper below, so a malformed argument here isn't covered
    // by a fallback answer.
    if (call.method == "sendWritingToolsReplacement") {
        const QString replacement = requireStringKey(requireMap(call.arguments, call.method), "text");
        if (writingToolsReplacement_) writingToolsReplacement_(replacement);
        co_return Value();
    }
    const std::string method = call.method;
    // Has the same shape as the method's ordinary empty answer, such as a null "configuration";
    // methods not named here fall back to plain null.
    Value fallback;
    if (method == "getConfigurationForLocation") fallback = ValueMap{{"configuration", Value()}};
    else if (method == "getDeferredMenu") fallback = ValueMap{{"elements", Value(Value::List{})}};
    auto guarded = handleError([this, call]() { return handleGuarded(call); }, [fallback] { return fallback; });
    co_return co_await std::move(guarded);
}

QCoro::Task<Value> MenuContext::handleGuarded(panecraft::MethodCall call) {
    if (call.method == "getConfigurationForLocation") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        MobileMenuConfigurationRequest request{requireIntKey(args, "configurationId"), positionFromValue(requireKey(args, "location"))};
        if (!delegate_) co_return ValueMap{{"configuration", Value()}};
        auto asked = delegate_->getMenuConfiguration(request);
        const std::optional<MobileMenuConfiguration> configuration = co_await std::move(asked);
        if (!configuration) co_return ValueMap{{"configuration", Value()}};
        // Must come before the disposals below, since it reads the images of both snapshots.
        Value answer = configuration->toValue();
        // The native side keeps its copies of the pictures.
        configuration->liftImage.dispose();
        if (configuration->previewImage) configuration->previewImage->dispose();
        co_return ValueMap{{"configuration", std::move(answer)}};
    }
    if (call.method == "onAction") {
        const MenuElement* element = findElement(requireInt(call.arguments, "onAction"));
        // The kind check is what makes the cast valid. An unknown id, or that of a submenu or
        // separator, runs nothing.
        if (element && element->kind() == MenuElement::Kind::action) static_cast<const MenuAction*>(element)->run();
        co_return Value();
    }
    if (call.method == "onShowMenu") {
        const std::int64_t id = requireInt(call.arguments, "onShowMenu");
        if (delegate_) delegate_->onShow(id);
        co_return Value();
    }
    if (call.method == "onHideMenu") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        const std::int64_t id = requireIntKey(args, "menuConfigurationId");
        // The key must be present, but its value doesn't reach the hide callbacks.
        requireBoolKey(args, "itemSelected");
        if (delegate_) delegate_->onHide(id, MenuResult{});
        co_return Value();
    }
    if (call.method == "onPreviewAction") {
        const std::int64_t id = requireInt(call.arguments, "onPreviewAction");
        if (delegate_) delegate_->onPreviewAction(id);
        co_return Value();
    }
    if (call.method == "getDeferredMenu") {
        findElement(requireInt(call.arguments, "getDeferredMenu"));
        co_return ValueMap{{"elements", Value(Value::List{})}};
    }
    // An unknown method gets a null answer, not an error.
    co_return Value();
}

}  // namespace zyn
