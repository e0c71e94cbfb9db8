#pragma once

// The keyboard map: 120 physical keys with their codes and, for printable keys, what the user's
// current layout gives under five modifier states. Read through xkbcommon (the X server's keymap
// when there is one, else the default layout), rebuilt and sent only when the layout changes.

#include "host/panecraft/shell/api_model.h"
#include "host/panecraft/shell/message_manager.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

struct xkb_keymap;

namespace panecraft {

inline constexpr const char* kKeyboardMapManagerChannel = "panecraft/keyboard-map-manager";

class PlatformKeyboardMap {
public:
    // Entries of the key table: platform code, physical code, fixed logical value (0 when the
    // layout gives the logical values).
    struct Entry {
        std::int64_t platform;
        std::int64_t physical;
        std::int64_t logical;
    };
    static const std::vector<Entry>& key_table();

    explicit PlatformKeyboardMap(std::function<void()> on_changed);
    ~PlatformKeyboardMap();
    PlatformKeyboardMap(const PlatformKeyboardMap&) = delete;
    PlatformKeyboardMap& operator=(const PlatformKeyboardMap&) = delete;

    KeyboardMap get_current_map();
    // The keys of a keymap in one of its layouts.
    static std::vector<Key> keys_for(xkb_keymap* keymap, std::uint32_t layout);
    // How often the layout was read; the cache keeps it at one between changes.
    int builds() const { return builds_; }
    // Drops the cache and tells the delegate (what the X server's notifications do).
    void layout_changed();

private:
    class Filter;
    std::function<void()> on_changed_;
    std::unique_ptr<Filter> filter_;
    std::optional<std::vector<Key>> cached_;
    int builds_ = 0;
};

class KeyboardMapManager : public MethodCallHandler {
public:
    static RegisteredMethodCallHandler<KeyboardMapManager> new_(const ContextRef& context);

    void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) override;
    void on_engine_destroyed(EngineHandle engine) override { listening_engines_.erase(engine); }
    void keyboard_map_did_change();
    PlatformKeyboardMap& platform() { return *platform_; }

private:
    std::unordered_set<EngineHandle> listening_engines_;
    std::unique_ptr<PlatformKeyboardMap> platform_;
};

}  // namespace panecraft
