#include "plugins/zyn_native_extensions/native_hot_keys.h"

#include "plugins/zyn_native_extensions/native_engine.h"

#include "host/panecraft/shell/hot_key_manager.h"
#include "host/panecraft/shell/keyboard_map_manager.h"

#include "kit/async/detached.h"
#include "kit/codec/record.h"

namespace quillane::plugins {

using panecraft::Value;

namespace {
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

QCoro::Task<Value> NativeHotKeys::hotKeys(panecraft::MethodCall call) {
    if (call.method != "createHotKey") co_return Value();
    const Value* code = call.arguments.as_map() ? call.arguments.as_map()->find_key("platformCode") : nullptr;
    if (!code || !code->as_i64()) co_return Value();
    panecraft::HotKeyCreateRequest request{
        panecraft::Accelerator{"", flag(call.arguments, "alt"), flag(call.arguments, "shift"), flag(call.arguments, "meta"),
                               flag(call.arguments, "control")},
        *code->as_i64()};
    const std::int64_t handle = nextHandle_++;
    if (!grabs_->create_hot_key(request, panecraft::HotKeyHandle{handle}, engine_.handle())) co_return Value();
    co_return Value(handle);
}

QCoro::Task<Value> NativeHotKeys::layouts(panecraft::MethodCall call) {
    if (call.method != "getKeyboardLayout") co_return Value();
    layoutAsked_ = true;
    co_return panecraft::to_value(keyboard_->get_current_map());
}

}  // namespace quillane::plugins
