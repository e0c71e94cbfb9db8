/*
 * Turns channel calls into X11 key grabs and reports presses back to the engine that asked for
 * them. HotKeyManager decodes the calls and numbers the handles, while PlatformHotKeyManager owns
 * the grabs and the table of registrations. A press travels from the Qt event filter to
 * on_key_event, which matches it against that table and drops auto-repeat, then through a callback
 * to on_hot_key_pressed and out as "HotKey.onPressed". The table's ascending ids matter, because
 * they decide which of two equal registrations wins.
 */
#include "host/panecraft/shell/hot_key_manager.h"

#include "host/panecraft/shell/platform/linux/platform_utils.h"
#include "host/panecraft/util/ok_log.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <vector>

namespace panecraft {
namespace {

// Virtual key code → USB HID usage (keyboard page).
constexpr std::array<std::pair<std::int64_t, std::uint32_t>, 70> kVirtualToHid = {{
    {0x00, 0x04}, {0x0B, 0x05}, {0x08, 0x06}, {0x02, 0x07}, {0x0E, 0x08}, {0x03, 0x09}, {0x05, 0x0A}, {0x04, 0x0B},
    {0x22, 0x0C}, {0x26, 0x0D}, {0x28, 0x0E}, {0x25, 0x0F}, {0x2E, 0x10}, {0x2D, 0x11}, {0x1F, 0x12}, {0x23, 0x13},
    {0x0C, 0x14}, {0x0F, 0x15}, {0x01, 0x16}, {0x11, 0x17}, {0x20, 0x18}, {0x09, 0x19}, {0x0D, 0x1A}, {0x07, 0x1B},
    {0x10, 0x1C}, {0x06, 0x1D}, {0x12, 0x1E}, {0x13, 0x1F}, {0x14, 0x20}, {0x15, 0x21}, {0x17, 0x22}, {0x16, 0x23},
    {0x1A, 0x24}, {0x1C, 0x25}, {0x19, 0x26}, {0x1D, 0x27}, {0x24, 0x28}, {0x35, 0x29}, {0x33, 0x2A}, {0x30, 0x2B},
    {0x31, 0x2C}, {0x1B, 0x2D}, {0x18, 0x2E}, {0x21, 0x2F}, {0x1E, 0x30}, {0x2A, 0x31}, {0x29, 0x33}, {0x27, 0x34},
    {0x32, 0x35}, {0x2B, 0x36}, {0x2F, 0x37}, {0x2C, 0x38}, {0x7A, 0x3A}, {0x78, 0x3B}, {0x63, 0x3C}, {0x76, 0x3D},
    {0x60, 0x3E}, {0x61, 0x3F}, {0x62, 0x40}, {0x64, 0x41}, {0x65, 0x42}, {0x6D, 0x43}, {0x67, 0x44}, {0x6F, 0x45},
    {0x73, 0x4A}, {0x74, 0x4B}, {0x75, 0x4C}, {0x77, 0x4D}, {0x79, 0x4E}, {0x7C, 0x4F},
}};
// Searched after the main table, which ends with 0x7C → 0x4F; these three carry on with usages
// 0x50 to 0x52. No virtual key is in both tables, so the search order does not affect the result.
constexpr std::array<std::pair<std::int64_t, std::uint32_t>, 3> kVirtualToHidArrows = {{{0x7B, 0x50}, {0x7D, 0x51}, {0x7E, 0x52}}};

// USB HID usage → evdev code.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 75> kHidToEvdev = {{
    {0x04, 30}, {0x05, 48}, {0x06, 46}, {0x07, 32}, {0x08, 18}, {0x09, 33}, {0x0A, 34}, {0x0B, 35}, {0x0C, 23},
    {0x0D, 36}, {0x0E, 37}, {0x0F, 38}, {0x10, 50}, {0x11, 49}, {0x12, 24}, {0x13, 25}, {0x14, 16}, {0x15, 19},
    {0x16, 31}, {0x17, 20}, {0x18, 22}, {0x19, 47}, {0x1A, 17}, {0x1B, 45}, {0x1C, 21}, {0x1D, 44}, {0x1E, 2},
    {0x1F, 3},  {0x20, 4},  {0x21, 5},  {0x22, 6},  {0x23, 7},  {0x24, 8},  {0x25, 9},  {0x26, 10}, {0x27, 11},
    {0x28, 28}, {0x29, 1},  {0x2A, 14}, {0x2B, 15}, {0x2C, 57}, {0x2D, 12}, {0x2E, 13}, {0x2F, 26}, {0x30, 27},
    {0x31, 43}, {0x32, 43}, {0x64, 86}, {0x33, 39}, {0x34, 40}, {0x35, 41}, {0x36, 51}, {0x37, 52}, {0x38, 53}, {0x3A, 59}, {0x3B, 60},
    {0x3C, 61}, {0x3D, 62}, {0x3E, 63}, {0x3F, 64}, {0x40, 65}, {0x41, 66}, {0x42, 67}, {0x43, 68}, {0x44, 87},
    {0x45, 88}, {0x4A, 102}, {0x4B, 104}, {0x4C, 111}, {0x4D, 107}, {0x4E, 109}, {0x4F, 106}, {0x50, 105}, {0x51, 108},
    {0x52, 103},
}};

// Lock modifiers a grab must ignore: Caps Lock, Num Lock (Mod2), and both.
constexpr std::array<std::uint16_t, 4> kLockCombinations = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                            XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The bits compared when a key event arrives. They are the same four that modifiers_for can set;
// lock and pointer button bits are masked away, so a state of 0x15 (Ctrl, Shift and Num Lock)
// compares as 0x05.
constexpr std::uint16_t kRelevantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Takes the root of the first screen only. The setup data belongs to the connection and must not
// be freed.
xcb_window_t root_window(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return xcb_setup_roots_iterator(setup).data->root;
}

}  // namespace

namespace keycodes {
std::optional<std::uint32_t> hid_usage_for_virtual_key(std::int64_t virtual_key) {
    for (const auto& [vk, usage] : kVirtualToHid)
        if (vk == virtual_key) return usage;
    for (const auto& [vk, usage] : kVirtualToHidArrows)
        if (vk == virtual_key) return usage;
    return std::nullopt;
}
// Several usages may share one code: 0x31 and 0x32 both give 43. The mapping therefore cannot be
// reversed without losing information.
std::optional<std::uint32_t> evdev_for_hid_usage(std::uint32_t usage) {
    for (const auto& [hid, evdev] : kHidToEvdev)
        if (hid == usage) return evdev;
    return std::nullopt;
}
// Chains the two tables and gives nullopt if either step has no entry. Virtual key 0x00 becomes
// usage 0x04, then evdev 30, then X11 key code 38.
std::optional<std::uint32_t> x11_keycode_for_virtual_key(std::int64_t virtual_key) {
    auto usage = hid_usage_for_virtual_key(virtual_key);
    if (!usage) return std::nullopt;
    auto evdev = evdev_for_hid_usage(*usage);
    if (!evdev) return std::nullopt;
    return *evdev + 8;
}
}  // namespace keycodes

// Feeds the application's X events to the manager. It keeps a plain pointer to its owner, which
// owns the filter in turn and removes it from the application on destruction.
class PlatformHotKeyManager::Filter : public QAbstractNativeEventFilter {
public:
    explicit Filter(PlatformHotKeyManager* owner) : owner_(owner) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client with SendEvent, so it is cleared
        // before the type is compared.
        const std::uint8_t kind = event->response_type & ~0x80;
        if (kind == XCB_BUTTON_PRESS) owner_->on_button_press();
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        // Press and release events share one layout in xcb, so this cast serves both; detail holds
        // the key code.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        owner_->on_key_event(kind == XCB_KEY_PRESS, key->detail, key->state, key->time);
        // Qt goes on with the event, ours too: a grab's event is the root window's, which Qt
        // delivers nowhere, but it takes the event's time as the time of the last input. A
        // window shown for the key then gets that time as its _NET_WM_USER_TIME and asks for
        // the focus with it, as a window manager that prevents focus stealing requires (taken
        // here, the press left Qt with the time of older input, and the window stayed behind).
        return false;
    }

private:
    PlatformHotKeyManager* owner_;
};

// Meta with Shift gives 0x04 | 0x01 = 0x05. Lock bits are left out here and added per grab from
// kLockCombinations.
std::uint16_t PlatformHotKeyManager::modifiers_for(const Accelerator& a) {
    std::uint16_t mods = 0;
    if (a.meta) mods |= XCB_MOD_MASK_CONTROL;
    if (a.shift) mods |= XCB_MOD_MASK_SHIFT;
    if (a.alt) mods |= XCB_MOD_MASK_1;
    if (a.control) mods |= XCB_MOD_MASK_4;
    return mods;
}

PlatformHotKeyManager::PlatformHotKeyManager(std::function<void(HotKeyHandle, EngineHandle)> on_pressed)
    : on_pressed_(std::move(on_pressed)) {
    // Without an X11 connection no filter is installed, and create_hot_key fails before it stores
    // anything, so the table stays empty.
    if (x11_connection()) {
        filter_ = std::make_unique<Filter>(this);
        QCoreApplication::instance()->installNativeEventFilter(filter_.get());
    }
}

PlatformHotKeyManager::~PlatformHotKeyManager() {
    std::vector<HotKeyHandle> handles;
    // Handles are copied first because destroy_hot_key erases from the map this loop walks.
    for (const auto& [id, entry] : hot_keys_) handles.push_back(entry.handle);
    for (HotKeyHandle handle : handles) destroy_hot_key(handle);
    // The application object may already be gone at this point, hence the second check.
    if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

std::expected<void, MethodCallError> PlatformHotKeyManager::create_hot_key(const HotKeyCreateRequest& request, HotKeyHandle handle,
                                                                           EngineHandle engine) {
    xcb_connection_t* connection = x11_connection();
    if (!connection) return std::unexpected(MethodCallError::from_code_message("NotAvailable", kHotKeyNoX11));
    const auto keycode = keycodes::x11_keycode_for_virtual_key(request.platform_key);
    if (!keycode) return std::unexpected(MethodCallError::from_code_message("UnknownKey", kHotKeyUnknownKey));
    const std::uint16_t modifiers = modifiers_for(request.accelerator);
    const xcb_window_t root = root_window(connection);
    // All four grabs are sent before the first reply is checked, which saves waiting for the
    // server once per grab.
    std::vector<xcb_void_cookie_t> cookies;
    // X matches a grab's modifiers exactly, so each lock state needs its own grab. For modifiers
    // 0x05 these are 0x05, 0x07, 0x15 and 0x17. The asynchronous modes keep keyboard and pointer
    // events flowing while the grab is active.
    for (std::uint16_t lock : kLockCombinations)
        cookies.push_back(xcb_grab_key_checked(connection, 1, root, modifiers | lock, xcb_keycode_t(*keycode),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    // Runs through all cookies even after a refusal, so that each error is collected and freed.
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            refused = true;
            free(error);
        }
    }
    // One refusal fails the whole registration, since the key would otherwise work only in some
    // lock states. Releasing a combination that was not granted has no effect.
    if (refused) {
        for (std::uint16_t lock : kLockCombinations) xcb_ungrab_key(connection, xcb_keycode_t(*keycode), root, modifiers | lock);
        // The ungrabs are only queued until the flush sends them.
        xcb_flush(connection);
        return std::unexpected(MethodCallError::from_code_message("HotKeyRefused", kHotKeyRefused));
    }
    // Stored only once all four grabs hold. Ids ascend, so map order is registration order, which
    // on_key_event relies on.
    hot_keys_[next_id_++] = Entry{handle, engine, *keycode, modifiers};
    return {};
}

// Removes the first entry with this handle and releases its grabs if no other entry needs them. An
// unknown handle is ignored.
void PlatformHotKeyManager::destroy_hot_key(HotKeyHandle handle) {
    for (auto it = hot_keys_.begin(); it != hot_keys_.end(); ++it) {
        if (it->second.handle != handle) continue;
        // The grab is the process's: while another registration holds the same combination (an
        // engine that took the key over), it stays.
        const bool shared = std::any_of(hot_keys_.begin(), hot_keys_.end(), [&](const auto& other) {
            return other.first != it->first && other.second.keycode == it->second.keycode && other.second.modifiers == it->second.modifiers;
        });
        if (xcb_connection_t* connection = shared ? nullptr : x11_connection()) {
            const xcb_window_t root = root_window(connection);
            for (std::uint16_t lock : kLockCombinations)
                xcb_ungrab_key(connection, xcb_keycode_t(it->second.keycode), root, it->second.modifiers | lock);
            xcb_flush(connection);
        }
        // The entry goes last because the ungrab above still reads it; returning at once avoids
        // advancing the erased iterator.
        hot_keys_.erase(it);
        return;
    }
}

// Works entry by entry through destroy_hot_key, so a combination that another engine has also
// registered stays grabbed.
void PlatformHotKeyManager::engine_destroyed(EngineHandle engine) {
    std::vector<HotKeyHandle> handles;
    for (const auto& [id, entry] : hot_keys_)
        if (entry.engine == engine) handles.push_back(entry.handle);
    for (HotKeyHandle handle : handles) destroy_hot_key(handle);
}

// Reports a fresh press once. A press at time 100 is reported; while the key is held, a release
// and a press both stamped 600 count as repeat; after a release at 900, a press at 1000 is
// reported again.
bool PlatformHotKeyManager::on_key_event(bool press, std::uint32_t keycode, std::uint16_t state, std::uint32_t time) {
    const std::uint16_t modifiers = state & kRelevantModifiers;
    // The newest registration of the combination takes its presses.
    const Entry* found = nullptr;
    // No break on purpose: ids ascend, so the last match is the newest registration.
    for (const auto& [id, entry] : hot_keys_)
        if (entry.keycode == keycode && entry.modifiers == modifiers) found = &entry;
    if (!found) {
        // Any key of ours released with other modifiers still ends the hold.
        if (!press && held_keycode_ == keycode) held_keycode_.reset();
        // Typed after the hot key: the press is no longer the last input.
        if (press) unanswered_press_.reset();
        return false;
    }
    if (!press) {
        held_keycode_.reset();
        // Kept because X auto-repeat can arrive as a release and a press with equal times;
        // held_keycode_ has just been cleared, so only the time can reveal the pair. Zero means no
        // release has been seen yet.
        last_release_time_ = time;
        return true;
    }
    // Auto-repeat: a held key, or a press stamped with the time of the release just before it.
    const bool repeat = held_keycode_ == keycode || (last_release_time_ != 0 && time == last_release_time_);
    // Set for repeats too, so the key counts as held again after the release half of a repeat
    // cleared it.
    held_keycode_ = keycode;
    if (repeat) return true;
    // Recorded before the callback, so a window shown during the callback can already take the
    // time. Repeats return earlier and leave the first press's time in place.
    unanswered_press_ = time;
    on_pressed_(found->handle, found->engine);
    return true;
}

// The handler is created first because the platform half's callback needs a pointer to it. That
// pointer is weak: the manager owns the platform half, which owns the callback, so a shared one
// would form a cycle and keep all three alive.
RegisteredMethodCallHandler<HotKeyManager> HotKeyManager::new_(const ContextRef& context) {
    auto handler = std::make_shared<RefCell<HotKeyManager>>();
    std::weak_ptr<RefCell<HotKeyManager>> weak = handler;
    handler->borrow_mut()->platform_ = std::make_unique<PlatformHotKeyManager>([weak](HotKeyHandle handle, EngineHandle engine) {
        if (auto manager = weak.lock()) manager->borrow()->on_hot_key_pressed(handle, engine);
    });
    // Registered only after platform_ is set, since the method handlers use it without a null
    // check.
    return RegisteredMethodCallHandler<HotKeyManager>::new_ref(context, kHotKeyManagerChannel, handler);
}

void HotKeyManager::on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) {
    if (call.method == "HotKey.create") {
        auto request = from_value<HotKeyCreateRequest>(call.arguments);
        if (!request) {
            std::move(reply).send(std::unexpected(method_call_error_from(Error::value(request.error()))));
            return;
        }
        // The number is used up even if the grab fails: after a refused handle 1, the next attempt
        // gets 2.
        const HotKeyHandle handle{next_handle_++};
        // The grab comes before the answer, so the caller receives a handle only for a key that is
        // registered.
        if (auto created = platform_->create_hot_key(*request, handle, engine); !created) {
            std::move(reply).send(std::unexpected(created.error()));
            return;
        }
        std::move(reply).send(MethodCallResult(Value(handle.value)));
    } else if (call.method == "HotKey.destroy") {
        auto request = from_value<HotKeyDestroyRequest>(call.arguments);
        if (!request) {
            std::move(reply).send(std::unexpected(method_call_error_from(Error::value(request.error()))));
            return;
        }
        // Reports no result, so destroying an unknown handle is also answered with success.
        platform_->destroy_hot_key(request->handle);
        std::move(reply).send(MethodCallResult(Value()));
    }
}

void HotKeyManager::on_engine_destroyed(EngineHandle engine) { platform_->engine_destroyed(engine); }

// Const because the platform callback reaches it through a shared borrow. The engine's answer is
// ignored, and the outcome of the call goes to ok_log.
void HotKeyManager::on_hot_key_pressed(HotKeyHandle handle, EngineHandle engine) const {
    ok_log(invoker_provider().get_method_invoker_for_engine(engine).call_method(
        "HotKey.onPressed", to_value(HotKeyPressed{handle}), [](MethodCallResult) {}));
}

}  // namespace panecraft
