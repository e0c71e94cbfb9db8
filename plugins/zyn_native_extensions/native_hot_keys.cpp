/*
 * Serves global hot keys and the keyboard layout to one engine. With an X connection keys are
 * grabbed directly; otherwise they are bound through the desktop portal, whose object is made on
 * first need. Either way a press reaches the program as "onHotKeyPressed" with the handle that
 * "createHotKey" returned. The engine may go away during a wait, so callbacks and coroutines test
 * its alive token before they touch members again.
 */
#include "plugins/zyn_native_extensions/native_hot_keys.h"

#include "plugins/zyn_native_extensions/native_engine.h"

#include "plugins/zyn_native_extensions/portal_shortcuts.h"

#include "host/panecraft/shell/hot_key_manager.h"
#include "host/panecraft/shell/keyboard_map_manager.h"
#include "host/panecraft/shell/platform/linux/platform_utils.h"

#include "kit/async/detached.h"
#include "kit/codec/record.h"

namespace quillane::plugins {

using panecraft::Value;

namespace {
// True only for a boolean true: a missing key, another type or arguments that are not a map all
// count as false.
bool flag(const Value& v, std::string_view key) {
    const Value* b = v.as_map() ? v.as_map()->find_key(key) : nullptr;
    return b && b->as_bool() && *b->as_bool();
}
}  // namespace

NativeHotKeys::NativeHotKeys(NativeEngine& engine) : engine_(engine) {
    auto alive = engine_.aliveToken();
    grabs_ = std::make_unique<panecraft::PlatformHotKeyManager>([this, alive](panecraft::HotKeyHandle handle, panecraft::EngineHandle) {
        if (alive.expired()) return;
        kit::startDetached(engine_.channel("HotKeyManager").invokeMethod("onHotKeyPressed", Value(handle.value)));
    });
    keyboard_ = std::make_unique<panecraft::PlatformKeyboardMap>([this, alive] {
        // Only an engine that asked for the layout listens for its changes: the developer
        // windows' engines never do, and a call they do not handle fails as a missing handler.
        if (alive.expired() || !layoutAsked_) return;
        kit::startDetached(engine_.channel("KeyboardLayoutManager").invokeMethod("onLayoutChanged", panecraft::to_value(keyboard_->get_current_map())));
    });
    engine_.channel("HotKeyManager").setMethodCallHandler([this](panecraft::MethodCall call) { return hotKeys(std::move(call)); });
    engine_.channel("KeyboardLayoutManager").setMethodCallHandler([this](panecraft::MethodCall call) { return layouts(std::move(call)); });
}

NativeHotKeys::~NativeHotKeys() = default;

// Gives null when the portal offers no shortcuts or the engine has gone. Only success is
// remembered, so after a refusal the next call asks again.
QCoro::Task<PortalShortcuts*> NativeHotKeys::portal() {
    if (portal_) co_return portal_.get();
    auto alive = engine_.aliveToken();
    auto asking = PortalShortcuts::offered(QDBusConnection::sessionBus());
    const bool offered = co_await std::move(asking);
    if (alive.expired() || !offered) co_return nullptr;
    // Tested again because two calls can wait for the offer at the same time. The second to resume
    // must keep the object the first one made, along with any keys already bound through it.
    if (!portal_) {
        portal_ = std::make_unique<PortalShortcuts>(QDBusConnection::sessionBus(), [this, alive](std::int64_t handle) {
            if (alive.expired()) return;
            kit::startDetached(engine_.channel("HotKeyManager").invokeMethod("onHotKeyPressed", Value(handle)));
        });
    }
    co_return portal_.get();
}

QCoro::Task<Value> NativeHotKeys::hotKeys(panecraft::MethodCall call) {
    if (call.method == "hotKeySupport") {
        // Tells the program how keys would be bound: "grab", "portal" or "none".
        if (panecraft::x11_connection()) co_return Value(std::string("grab"));
        auto finding = portal();
        PortalShortcuts* found = co_await std::move(finding);
        co_return Value(std::string(found ? "portal" : "none"));
    }
    if (call.method != "createHotKey") co_return Value();
    const Value* code = call.arguments.as_map() ? call.arguments.as_map()->find_key("platformCode") : nullptr;
    // A null reply is how this method reports that no hot key was made, here and in the failures
    // below.
    if (!code || !code->as_i64()) co_return Value();
    panecraft::HotKeyCreateRequest request{
        panecraft::Accelerator{"", flag(call.arguments, "alt"), flag(call.arguments, "shift"), flag(call.arguments, "meta"),
                               flag(call.arguments, "control")},
        *code->as_i64()};
    // Taken before the attempt, since both the grab and the portal need the handle to report
    // presses. A failed attempt uses the number up.
    const std::int64_t handle = nextHandle_++;
    if (panecraft::x11_connection()) {
        if (!grabs_->create_hot_key(request, panecraft::HotKeyHandle{handle}, engine_.handle())) co_return Value();
        co_return Value(handle);
    }
    // No X server to grab keys on (a Wayland session): the desktop portal binds the key, where
    // it offers global shortcuts.
    auto alive = engine_.aliveToken();
    auto finding = portal();
    PortalShortcuts* shortcuts = co_await std::move(finding);
    // The engine may have ended during the wait. The request and the call live in the coroutine's
    // frame, so they are still usable after it.
    if (alive.expired()) co_return Value();
    // The portal's trigger is built from the key's HID usage, so a key that has none cannot be
    // bound this way.
    const auto usage = panecraft::keycodes::hid_usage_for_virtual_key(request.platform_key);
    if (!shortcuts || !usage) co_return Value();
    // The arguments are known to be a map here, because the key code was found in them above.
    const Value* text = call.arguments.as_map()->find_key("description");
    const QString description = text && text->as_string() && !text->as_string()->empty() ? QString::fromStdString(*text->as_string())
                                                                                          : QStringLiteral("Quillane");
    const QString trigger = PortalShortcuts::triggerFor(*usage, request.accelerator.alt, request.accelerator.shift,
                                                        request.accelerator.meta, request.accelerator.control);
    auto binding = shortcuts->bind(handle, description, trigger);
    const bool bound = co_await std::move(binding);
    // The handle is given out only once the portal has confirmed the binding.
    if (alive.expired() || !bound) co_return Value();
    co_return Value(handle);
}

QCoro::Task<Value> NativeHotKeys::layouts(panecraft::MethodCall call) {
    if (call.method != "getKeyboardLayout") co_return Value();
    // From this first request on, the callback set in the constructor also sends later layout
    // changes.
    layoutAsked_ = true;
    co_return panecraft::to_value(keyboard_->get_current_map());
}

}  // namespace quillane::plugins
