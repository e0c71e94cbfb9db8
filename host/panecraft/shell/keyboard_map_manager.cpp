/*
 * Turns the user's keyboard layout into a table of key codes and characters, caches it, and pushes
 * it to the engines that asked for it. X server notifications reach the native event filter, which
 * calls layout_changed; that empties the cache and runs a callback into KeyboardMapManager, which
 * sends the new map on. The table is built lazily: the first get_current_map after a change reads
 * the keymap through KeymapSource and feeds it to keys_for. An engine joins the receivers by
 * calling KeyboardMap.get.
 */
#include "host/panecraft/shell/keyboard_map_manager.h"

#include "host/panecraft/shell/hot_key_manager.h"
#include "host/panecraft/shell/platform/linux/platform_utils.h"
#include "host/panecraft/util/ok_log.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>
// xcb/xkb.h names a member `explicit`, which C++ reads as its keyword.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace panecraft {
namespace {

// Holds the xkb context and keymap for the length of one read and releases both at the end of the
// scope. layout is the index of the group in effect in that keymap, and stays 0 when the state
// can't be read or the fallback keymap is used.
struct KeymapSource {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;
    std::uint32_t layout = 0;

    KeymapSource() {
        if (!context) return;
        if (xcb_connection_t* connection = x11_connection()) {
            const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
            if (device >= 0) {
                keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
                if (keymap) {
                    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, device)) {
                        layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
                        xkb_state_unref(state);
                    }
                }
            }
        }
        // Null names ask xkbcommon for its default rules, model and layout, so the printable keys
        // get characters even without an X server.
        if (!keymap) keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~KeymapSource() {
        if (keymap) xkb_keymap_unref(keymap);
        if (context) xkb_context_unref(context);
    }
};

// Gives the character one key yields with the named modifiers held. A new state is made for each
// call, so keys the user is really holding have no influence. On a US layout keycode 38 gives 97
// with no modifier and 65 with Shift.
std::optional<std::int64_t> logical_of(xkb_keymap* keymap, std::uint32_t layout, xkb_keycode_t keycode,
                                       std::initializer_list<const char*> modifiers) {
    xkb_state* state = xkb_state_new(keymap);
    if (!state) return std::nullopt;
    xkb_mod_mask_t mask = 0;
    for (const char* name : modifiers) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        // A modifier the keymap doesn't know is left out, so the result equals the one without it.
        // With the usual indexes, Shift at 0 and Mod5 at 7, the two together make the mask 0x81.
        if (index != XKB_MOD_INVALID) mask |= xkb_mod_mask_t(1) << index;
    }
    // The mask goes in as pressed modifiers and layout as the locked group; latched and locked
    // modifiers stay zero, so Caps Lock does not count.
    xkb_state_update_mask(state, mask, 0, 0, 0, 0, layout);
    // The keysym's character, without the Ctrl transformation into control characters.
    const std::uint32_t ch = xkb_keysym_to_utf32(xkb_state_key_get_one_sym(state, keycode));
    xkb_state_unref(state);
    // Zero means the keysym stands for no character, or the key has no single keysym.
    if (ch == 0) return std::nullopt;
    return std::int64_t(ch);
}

}  // namespace

const std::vector<PlatformKeyboardMap::Entry>& PlatformKeyboardMap::key_table() {
    // Built once, on the first call. The two lists are joined and sorted by platform code, so that
    // 0x24 from the fixed list lands between 0x23 and 0x25 from the layout list.
    static const std::vector<Entry> table = [] {
        const std::vector<std::pair<std::int64_t, std::int64_t>> layout_keys = {
            {0x00, 0x70004}, {0x01, 0x70016}, {0x02, 0x70007}, {0x03, 0x70009}, {0x04, 0x7000B}, {0x05, 0x7000A},
            {0x06, 0x7001D}, {0x07, 0x7001B}, {0x08, 0x70006}, {0x09, 0x70019}, {0x0A, 0x70064}, {0x0B, 0x70005},
            {0x0C, 0x70014}, {0x0D, 0x7001A}, {0x0E, 0x70008}, {0x0F, 0x70015}, {0x10, 0x7001C}, {0x11, 0x70017},
            {0x12, 0x7001E}, {0x13, 0x7001F}, {0x14, 0x70020}, {0x15, 0x70021}, {0x16, 0x70023}, {0x17, 0x70022},
            {0x18, 0x7002E}, {0x19, 0x70026}, {0x1A, 0x70024}, {0x1B, 0x7002D}, {0x1C, 0x70025}, {0x1D, 0x70027},
            {0x1E, 0x70030}, {0x1F, 0x70012}, {0x20, 0x70018}, {0x21, 0x7002F}, {0x22, 0x7000C}, {0x23, 0x70013},
            {0x25, 0x7000F}, {0x26, 0x7000D}, {0x27, 0x70034}, {0x28, 0x7000E}, {0x29, 0x70033}, {0x2A, 0x70031},
            {0x2B, 0x70036}, {0x2C, 0x70038}, {0x2D, 0x70011}, {0x2E, 0x70010}, {0x2F, 0x70037}, {0x31, 0x7002C},
            {0x32, 0x70035},
        };
        const std::vector<Entry> fixed = {
            {0x24, 0x70028, 0x100000000D},  {0x30, 0x7002B, 0x1000000009},  {0x33, 0x7002A, 0x1000000008},
            {0x35, 0x70029, 0x100000001B},  {0x36, 0x700E7, 0x40000000109}, {0x37, 0x700E3, 0x30000000109},
            {0x38, 0x700E1, 0x3000000010D}, {0x39, 0x70039, 0x1000000104},  {0x3A, 0x700E2, 0x30000000102},
            {0x3B, 0x700E0, 0x30000000105}, {0x3C, 0x700E5, 0x4000000010D}, {0x3D, 0x700E6, 0x40000000102},
            {0x3E, 0x700E4, 0x40000000105}, {0x3F, 0x12, 0x1000000106},     {0x40, 0x7006C, 0x1000000811},
            {0x41, 0x70063, 0x5000000002E}, {0x43, 0x70055, 0x5000000002A}, {0x45, 0x70057, 0x5000000002B},
            {0x47, 0x70053, 0x100000010A},  {0x48, 0x70080, 0x1000000A10},  {0x49, 0x70081, 0x1000000A0F},
            {0x4A, 0x7007F, 0x1000000A11},  {0x4B, 0x70054, 0x5000000002F}, {0x4C, 0x70058, 0x5000000000D},
            {0x4E, 0x70056, 0x5000000002D}, {0x4F, 0x7006D, 0x1000000812},  {0x50, 0x7006E, 0x1000000813},
            {0x51, 0x70067, 0x5000000003D}, {0x52, 0x70062, 0x50000000030}, {0x53, 0x70059, 0x50000000031},
            {0x54, 0x7005A, 0x50000000032}, {0x55, 0x7005B, 0x50000000033}, {0x56, 0x7005C, 0x50000000034},
            {0x57, 0x7005D, 0x50000000035}, {0x58, 0x7005E, 0x50000000036}, {0x59, 0x7005F, 0x50000000037},
            {0x5A, 0x7006F, 0x1000000814},  {0x5B, 0x70060, 0x50000000038}, {0x5C, 0x70061, 0x50000000039},
            {0x5D, 0x70089, 0x1100070089},  {0x5E, 0x70087, 0x1100070087},  {0x5F, 0x70085, 0x5000000002C},
            {0x60, 0x7003E, 0x1000000805},  {0x61, 0x7003F, 0x1000000806},  {0x62, 0x70040, 0x1000000807},
            {0x63, 0x7003C, 0x1000000803},  {0x64, 0x70041, 0x1000000808},  {0x65, 0x70042, 0x1000000809},
            {0x66, 0x70091, 0x1100070091},  {0x67, 0x70044, 0x100000080B},  {0x68, 0x70090, 0x1100070090},
            {0x69, 0x70068, 0x100000080D},  {0x6A, 0x7006B, 0x1000000810},  {0x6B, 0x70069, 0x100000080E},
            {0x6D, 0x70043, 0x100000080A},  {0x6E, 0x70065, 0x1000000505},  {0x6F, 0x70045, 0x100000080C},
            {0x71, 0x7006A, 0x100000080F},  {0x72, 0x70049, 0x1000000407},  {0x73, 0x7004A, 0x1000000306},
            {0x74, 0x7004B, 0x1000000308},  {0x75, 0x7004C, 0x100000007F},  {0x76, 0x7003D, 0x1000000804},
            {0x77, 0x7004D, 0x1000000305},  {0x78, 0x7003B, 0x1000000802},  {0x79, 0x7004E, 0x1000000307},
            {0x7A, 0x7003A, 0x1000000801},  {0x7B, 0x70050, 0x1000000302},  {0x7C, 0x7004F, 0x1000000303},
            {0x7D, 0x70051, 0x1000000301},  {0x7E, 0x70052, 0x1000000304},
        };
        std::vector<Entry> out;
        for (const auto& [platform, physical] : layout_keys) out.push_back({platform, physical, 0});
        out.insert(out.end(), fixed.begin(), fixed.end());
        std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.platform < b.platform; });
        return out;
    }();
    return table;
}

// Listens to the XKB extension's notifications: a new keyboard or keymap, or a change of the
// layout group (state notifications also come with every modifier press; those are ignored).
class PlatformKeyboardMap::Filter : public QAbstractNativeEventFilter {
public:
    // xkb_event is the event number the server gave the XKB extension at run time. XKB events
    // share it and differ by a subtype.
    Filter(PlatformKeyboardMap* owner, std::uint8_t xkb_event) : owner_(owner), xkb_event_(xkb_event) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client, so it is masked off before comparing:
        // 213 (0x80 + 85) counts as event 85.
        if ((event->response_type & ~0x80) != xkb_event_) return false;
        // XKB puts the subtype in the second byte of the event, which the generic struct calls
        // pad0.
        const std::uint8_t xkb_type = event->pad0;
        if (xkb_type == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb_type == XCB_XKB_MAP_NOTIFY) {
            owner_->layout_changed();
        } else if (xkb_type == XCB_XKB_STATE_NOTIFY) {
            auto* state = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
            if (state->changed & (XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_LOCK)) {
                if (state->group != last_group_) {
                    last_group_ = state->group;
                    owner_->layout_changed();
                }
            }
        }
        return false;
    }

private:
    PlatformKeyboardMap* owner_;
    std::uint8_t xkb_event_;
    std::uint8_t last_group_ = 0;
};

// Without an X11 connection or the XKB extension no filter is installed. get_current_map still
// works then, but only a direct call of layout_changed refreshes it.
PlatformKeyboardMap::PlatformKeyboardMap(std::function<void()> on_changed) : on_changed_(std::move(on_changed)) {
    xcb_connection_t* connection = x11_connection();
    if (!connection) return;
    std::uint8_t first_event = 0;
    // The extension has to be set up before other XKB requests on this connection, and this is
    // also where the event number for the filter comes from.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &first_event, nullptr))
        return;
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    // Map notifications have their own mask pair, which limits them to the parts that decide a
    // key's character.
    const std::uint16_t map_parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    // Qt selects its own XKB events on the same connection; this adds ours for the core device.
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, map_parts, map_parts, nullptr);
    xcb_flush(connection);
    filter_ = std::make_unique<Filter>(this, first_event);
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

PlatformKeyboardMap::~PlatformKeyboardMap() {
    if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

// Walks the key table in order and gives one Key for each entry. Fixed entries take their logical
// value from the table; the rest are looked up in the keymap, and stay without one if keymap is
// null or the key has no evdev code.
std::vector<Key> PlatformKeyboardMap::keys_for(xkb_keymap* keymap, std::uint32_t layout) {
    std::vector<Key> keys;
    for (const Entry& entry : key_table()) {
        Key key{entry.platform, entry.physical};
        if (entry.logical != 0) {
            key.logical = entry.logical;
        } else if (keymap) {
            // The low 16 bits of the physical code are the HID usage: 0x70004 gives 0x04, the A
            // key, whose evdev code is 30.
            const auto evdev = keycodes::evdev_for_hid_usage(std::uint32_t(entry.physical & 0xFFFF));
            if (evdev) {
                // X11 keycodes are evdev codes plus 8, so 30 becomes 38.
                const xkb_keycode_t code = *evdev + 8;
                key.logical = logical_of(keymap, layout, code, {});
                key.logical_shift = logical_of(keymap, layout, code, {XKB_MOD_NAME_SHIFT});
                // Mod5 is where X11 layouts usually put AltGr, so this asks for the third level of
                // the key.
                key.logical_alt = logical_of(keymap, layout, code, {"Mod5"});
                key.logical_alt_shift = logical_of(keymap, layout, code, {"Mod5", XKB_MOD_NAME_SHIFT});
                key.logical_meta = logical_of(keymap, layout, code, {XKB_MOD_NAME_CTRL});
            }
        }
        keys.push_back(key);
    }
    return keys;
}

KeyboardMap PlatformKeyboardMap::get_current_map() {
    if (!cached_) {
        KeymapSource source;
        cached_ = keys_for(source.keymap, source.layout);
        ++builds_;
    }
    return KeyboardMap{*cached_};
}

// The cache has to go first: the callback may call get_current_map at once and would otherwise get
// the old layout.
void PlatformKeyboardMap::layout_changed() {
    cached_.reset();
    if (on_changed_) on_changed_();
}

RegisteredMethodCallHandler<KeyboardMapManager> KeyboardMapManager::new_(const ContextRef& context) {
    auto handler = std::make_shared<RefCell<KeyboardMapManager>>();
    // The handler owns the platform map, which owns the callback. A strong pointer in the callback
    // would close a cycle and neither would be freed.
    std::weak_ptr<RefCell<KeyboardMapManager>> weak = handler;
    handler->borrow_mut()->platform_ = std::make_unique<PlatformKeyboardMap>([weak] {
        // If the manager is borrowed at this moment nothing is sent, but the cache is already
        // empty, so the next KeyboardMap.get reads the new layout.
        if (auto manager = weak.lock(); manager && !manager->is_borrowed()) manager->borrow_mut()->keyboard_map_did_change();
    });
    return RegisteredMethodCallHandler<KeyboardMapManager>::new_ref(context, kKeyboardMapManagerChannel, handler);
}

void KeyboardMapManager::on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) {
    if (call.method != "KeyboardMap.get") return;
    // Asking for the map also subscribes the engine to later changes. The engines are kept in a
    // set, so asking again doesn't lead to double messages.
    listening_engines_.insert(engine);
    std::move(reply).send(MethodCallResult(to_value(platform_->get_current_map())));
}

void KeyboardMapManager::keyboard_map_did_change() {
    const Value map = to_value(platform_->get_current_map());
    for (EngineHandle engine : listening_engines_)
        ok_log(invoker_provider().get_method_invoker_for_engine(engine).call_method("KeyboardMap.onChanged", map,
                                                                                 [](MethodCallResult) {}));
}

}  // namespace panecraft
