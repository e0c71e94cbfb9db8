#pragma once

// Global hot keys over X11: key grabs on the root window, one per lock-modifier combination;
// presses are reported to the engine that registered the key, auto-repeat suppressed. Qt still
// handles the grab's events (it delivers them nowhere) and so keeps their time as the last input's.
// The time of a press that no window has answered yet is kept for the next window shown, which
// maps with it as its user time.

#include "host/panecraft/shell/api_model.h"
#include "host/panecraft/shell/message_manager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace panecraft {

inline constexpr const char* kHotKeyManagerChannel = "panecraft/hot-key-manager";
inline constexpr const char* kHotKeyNoX11 = "Global hot keys need an X11 session";
inline constexpr const char* kHotKeyRefused = "The key combination is already taken by another application";
inline constexpr const char* kHotKeyUnknownKey = "The key has no key on this keyboard";

// Keyboard translation: the channel's virtual key codes (the macOS set) through their USB HID
// usage to Linux evdev codes; X11 key codes are evdev + 8.
namespace keycodes {
std::optional<std::uint32_t> hid_usage_for_virtual_key(std::int64_t virtual_key);
std::optional<std::uint32_t> evdev_for_hid_usage(std::uint32_t usage);
std::optional<std::uint32_t> x11_keycode_for_virtual_key(std::int64_t virtual_key);
}  // namespace keycodes

class HotKeyManagerDelegate {
public:
    virtual ~HotKeyManagerDelegate() = default;
    virtual void on_hot_key_pressed(HotKeyHandle handle, EngineHandle engine) const = 0;
};

// The X11 half. Absent an X11 connection every registration fails with kHotKeyNoX11.
class PlatformHotKeyManager {
public:
    struct Entry {
        HotKeyHandle handle;
        EngineHandle engine;
        std::uint32_t keycode;
        std::uint16_t modifiers;
    };
    // X11 modifier masks of an accelerator: `meta` is Ctrl, `control` is Super.
    static std::uint16_t modifiers_for(const Accelerator& accelerator);

    explicit PlatformHotKeyManager(std::function<void(HotKeyHandle, EngineHandle)> on_pressed);
    ~PlatformHotKeyManager();
    PlatformHotKeyManager(const PlatformHotKeyManager&) = delete;
    PlatformHotKeyManager& operator=(const PlatformHotKeyManager&) = delete;

    // Grabs the combination; a refused grab is undone and reported.
    std::expected<void, MethodCallError> create_hot_key(const HotKeyCreateRequest& request, HotKeyHandle handle, EngineHandle engine);
    void destroy_hot_key(HotKeyHandle handle);
    void engine_destroyed(EngineHandle engine);
    const std::map<std::uint32_t, Entry>& hot_keys() const { return hot_keys_; }

    // A key event from the X server: true when it was one of ours.
    bool on_key_event(bool press, std::uint32_t keycode, std::uint16_t state, std::uint32_t time);
    // A pointer button pressed in one of this application's windows.
    void on_button_press() { unanswered_press_.reset(); }
    // The X time of the last hot key press, when no other input came after it and no window was
    // shown for it yet; taking it answers the press.
    std::optional<std::uint32_t> take_unanswered_press() { return std::exchange(unanswered_press_, std::nullopt); }

private:
    class Filter;
    std::function<void(HotKeyHandle, EngineHandle)> on_pressed_;
    std::unique_ptr<Filter> filter_;
    std::map<std::uint32_t, Entry> hot_keys_;
    std::uint32_t next_id_ = 1;
    std::optional<std::uint32_t> held_keycode_;
    std::uint32_t last_release_time_ = 0;
    std::optional<std::uint32_t> unanswered_press_;
};

class HotKeyManager : public MethodCallHandler, public HotKeyManagerDelegate {
public:
    static RegisteredMethodCallHandler<HotKeyManager> new_(const ContextRef& context);

    void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) override;
    void on_engine_destroyed(EngineHandle engine) override;
    void on_hot_key_pressed(HotKeyHandle handle, EngineHandle engine) const override;
    PlatformHotKeyManager& platform() { return *platform_; }
    // The platform half's unanswered press, taken under a shared borrow: a window shows while the
    // manager may be reporting a press.
    std::optional<std::uint32_t> take_unanswered_press() const { return platform_->take_unanswered_press(); }

private:
    std::unique_ptr<PlatformHotKeyManager> platform_;
    std::int64_t next_handle_ = 1;
};

}  // namespace panecraft
