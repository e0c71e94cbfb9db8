#pragma once

#include "ui/zyn_native_extensions/native_extensions_context.h"
#include "ui/zyn_utils/change_notifier.h"

#include "kit/async/mutex.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kit {
class EngineInstance;
}

namespace zyn {

inline constexpr const char* kHotKeyManagerChannel = "HotKeyManager";
inline constexpr const char* kKeyboardLayoutManagerChannel = "KeyboardLayoutManager";

// One key of the keyboard layout: its platform code, its physical id (USB HID usage) and what
// it types.
struct KeyboardKey {
    std::int64_t platform = 0;
    std::int64_t physical = 0;
    std::optional<std::int64_t> logical, logicalShift, logicalAlt, logicalAltShift, logicalMeta;
};

class KeyboardLayout {
public:
    // From {"keys": [...]}; null is a layout without keys. A later key with the same physical id
    // replaces an earlier one.
    static KeyboardLayout fromValue(const panecraft::Value& value);
    std::optional<std::int64_t> getPlatformKeyCode(std::int64_t physical) const;
    std::size_t size() const { return keys_.size(); }

private:
    std::map<std::int64_t, KeyboardKey> keys_;
};

// The engine's keyboard layout, asked for once and then kept current by "onLayoutChanged".
class KeyboardLayoutManager {
public:
    static QCoro::Task<KeyboardLayoutManager*> instance(kit::EngineInstance& engine);
    explicit KeyboardLayoutManager(kit::EngineInstance& engine);

    const KeyboardLayout& currentLayout() const { return layout_; }
    // Told after every layout change.
    ChangeNotifier& changes() { return changes_; }

    // Asks for the first layout (run once, by instance()).
    QCoro::Task<> initialize();

private:
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);

    NativeChannel channel_;
    KeyboardLayout layout_;
    SimpleNotifier changes_;
};

// The hot key as the library registers it: the platform's key code and the modifiers.
struct RawHotKeyDefinition {
    std::int64_t platformCode = 0;
    bool alt = false, shift = false, meta = false, control = false;
    // What the key does, for a desktop that lists the applications' shortcuts (empty: none).
    QString description;
    panecraft::Value toValue() const;
};

// The engine's registered hot keys on "HotKeyManager".
class HotKeyRegistry {
public:
    static HotKeyRegistry& of(kit::EngineInstance& engine);
    explicit HotKeyRegistry(kit::EngineInstance& engine);

    // The handle, or none when the combination cannot be registered.
    QCoro::Task<std::optional<std::int64_t>> createHotKey(RawHotKeyDefinition definition, std::function<void()> onPressed);
    // How this session registers global keys: "grab" (X11), "portal" (the desktop portal's
    // global shortcuts) or "none" (the user binds a command in the desktop's settings).
    QCoro::Task<QString> hotKeySupport();

private:
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);

    NativeChannel channel_;
    std::map<std::int64_t, std::function<void()>> hotKeys_;
};

}  // namespace zyn
