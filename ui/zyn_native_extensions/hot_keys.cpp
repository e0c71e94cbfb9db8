/*
 * Connects the engine to two native channels, one for the keyboard layout and one for global hot
 * keys. The layout manager fetches a layout in initialize and replaces it when the native side
 * reports a change, telling its listeners afterwards. The registry sends a definition, keeps the
 * callback under the handle it gets back, and runs that callback when the handle comes in with a
 * press. Both answer incoming calls with a null value, including methods they do not know.
 */
#include "ui/zyn_native_extensions/hot_keys.h"

#include "ui/zyn_native_extensions/channel_values.h"
#include "ui/zyn_native_extensions/initialized_instance.h"

#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

KeyboardLayout KeyboardLayout::fromValue(const Value& value) {
    KeyboardLayout layout;
    if (value.is_null()) return layout;
    const auto* keys = requireKey(requireMap(value, "keyboard layout"), "keys").as_list();
    if (!keys) throw kit::FormatException(QStringLiteral("keys is not a list"));
    // An absent key and a null one both mean that the key types nothing with that modifier;
    // another value goes through requireInt.
    auto optionalInt = [](const ValueMap& map, std::string_view key) -> std::optional<std::int64_t> {
        const Value* v = map.find_key(key);
        if (!v || v->is_null()) return std::nullopt;
        return requireInt(*v, key);
    };
    for (const Value& entry : *keys) {
        const ValueMap& map = requireMap(entry, "key");
        // The values follow the field order of KeyboardKey. Platform and physical are both plain
        // integers and the rest share one optional type, so a swapped pair would still compile.
        KeyboardKey key{requireIntKey(map, "platform"),     requireIntKey(map, "physical"),          optionalInt(map, "logical"),
                        optionalInt(map, "logicalShift"),  optionalInt(map, "logicalAlt"),          optionalInt(map, "logicalAltShift"),
                        optionalInt(map, "logicalMeta")};
        layout.keys_[key.physical] = key;
    }
    return layout;
}

std::optional<std::int64_t> KeyboardLayout::getPlatformKeyCode(std::int64_t physical) const {
    // The search runs from physical id to platform code, which is why the map is keyed by the
    // physical id. An id the layout lacks gives no code.
    auto it = keys_.find(physical);
    if (it == keys_.end()) return std::nullopt;
    return it->second.platform;
}

QCoro::Task<KeyboardLayoutManager*> KeyboardLayoutManager::instance(kit::EngineInstance& engine) {
    return initializedInstance<KeyboardLayoutManager>(engine);
}

KeyboardLayoutManager::KeyboardLayoutManager(kit::EngineInstance& engine)
    : channel_(NativeExtensionsContext::of(engine).channel(kKeyboardLayoutManagerChannel)) {
    // The handler captures this, so the manager has to stay at its address while the channel can
    // still call it.
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
}

QCoro::Task<> KeyboardLayoutManager::initialize() {
    auto asked = channel_.invokeMethod("getKeyboardLayout");
    const Value reply = co_await std::move(asked);
    layout_ = KeyboardLayout::fromValue(reply);
}

QCoro::Task<Value> KeyboardLayoutManager::handle(panecraft::MethodCall call) {
    if (call.method == "onLayoutChanged") {
        // The new layout is parsed in full before the assignment. If parsing throws, the old
        // layout stays and nobody is notified; on success, listeners already see the new one.
        layout_ = KeyboardLayout::fromValue(call.arguments);
        changes_.notify();
    }
    co_return Value();
}

Value RawHotKeyDefinition::toValue() const {
    ValueMap map{{"platformCode", platformCode}, {"alt", alt}, {"shift", shift}, {"meta", meta}, {"control", control}};
    // An empty description is left out of the map altogether, not sent as an empty string.
    if (!description.isEmpty()) map.insert("description", description.toStdString());
    return map;
}

HotKeyRegistry& HotKeyRegistry::of(kit::EngineInstance& engine) {
    return engine.object<HotKeyRegistry>([&] { return new HotKeyRegistry(engine); });
}

HotKeyRegistry::HotKeyRegistry(kit::EngineInstance& engine)
    : channel_(NativeExtensionsContext::of(engine).channel(kHotKeyManagerChannel)) {
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
}

QCoro::Task<std::optional<std::int64_t>> HotKeyRegistry::createHotKey(RawHotKeyDefinition definition, std::function<void()> onPressed) {
    auto created = channel_.invokeMethod("createHotKey", definition.toValue());
    const Value reply = co_await std::move(created);
    // A null reply means no registration, and the callback is dropped with the coroutine.
    // Otherwise it is stored under the handle, replacing a callback already kept there.
    if (reply.is_null()) co_return std::nullopt;
    const std::int64_t handle = requireInt(reply, "createHotKey reply");
    hotKeys_[handle] = std::move(onPressed);
    co_return handle;
}

QCoro::Task<QString> HotKeyRegistry::hotKeySupport() {
    auto asking = channel_.invokeMethod("hotKeySupport", Value());
    const Value reply = co_await std::move(asking);
    const std::string* support = reply.as_string();
    // A reply that is not a string counts as "none".
    co_return support ? QString::fromStdString(*support) : QStringLiteral("none");
}

QCoro::Task<Value> HotKeyRegistry::handle(panecraft::MethodCall call) {
    if (call.method == "onHotKeyPressed") {
        if (const auto* id = call.arguments.as_i64()) {
            auto it = hotKeys_.find(*id);
            // An unknown handle or an empty std::function is passed over; calling an empty one
            // would throw std::bad_function_call.
            if (it != hotKeys_.end() && it->second) it->second();
        }
    }
    co_return Value();
}

}  // namespace zyn
