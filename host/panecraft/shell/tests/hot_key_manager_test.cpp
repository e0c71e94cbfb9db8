/*
 * Checks how a hot key request is translated for X11 and what the channel answers when no X11
 * connection can serve it. The first two tests call the key code and modifier translations
 * directly. The last goes through a UI engine's channel, where a refused registration must come
 * back as an error code and never as a handle.
 */
#include "host/panecraft/shell/hot_key_manager.h"

#include "host/panecraft/shell/tests/shell_test_support.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace panecraft {
namespace {

// X11 keycodes are evdev codes plus 8: virtual key 49 is Space, evdev 57, hence 65. A key without
// a counterpart and a negative number both give no value, not a default keycode.
TEST(HotKeyKeycodesTest, VirtualKeysReachX11KeycodesThroughHidAndEvdev) {
    struct Case {
        std::int64_t virtual_key;
        std::optional<std::uint32_t> x11;
    };
    // Space, A, Z, 1, 0, Escape, Return, F1, F12, left and up arrows, forward delete; 0x34 has none.
    const std::vector<Case> cases = {{49, 65},  {0x00, 38}, {0x06, 52}, {0x12, 10},  {0x1D, 19},  {0x35, 9},
                                     {0x24, 36}, {0x7A, 67}, {0x6F, 96}, {0x7B, 113}, {0x7E, 111}, {0x75, 119},
                                     {0x34, std::nullopt}, {-1, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(keycodes::x11_keycode_for_virtual_key(c.virtual_key), c.x11) << c.virtual_key;
}

TEST(HotKeyKeycodesTest, MetaIsCtrlAndControlIsSuper) {
    // The flags after the label are alt, shift, meta and control, so this is shift with meta.
    EXPECT_EQ(PlatformHotKeyManager::modifiers_for(Accelerator{"", false, true, true, false}),
              XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(PlatformHotKeyManager::modifiers_for(Accelerator{"", true, false, false, true}), XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
}

TEST(HotKeyManagerTest, WithoutX11ARegistrationIsRefusedWithAnErrorNotAHandle) {
    testing::ShellFixture shell;
    shell.make_context();
    auto [engine, ui] = shell.launch_engine();
    (void)engine;
    const Value request = to_value(HotKeyCreateRequest{Accelerator{"Space", false, false, true, false}, 49});
    const auto created = testing::call_from_ui(ui->uiMessenger(), kHotKeyManagerChannel, "HotKey.create", request);
    EXPECT_FALSE(created.value.has_value());
    EXPECT_EQ(created.error_code, "NotAvailable");
    // A number is not a request map; it has to produce an error reply.
    const auto bad = testing::call_from_ui(ui->uiMessenger(), kHotKeyManagerChannel, "HotKey.create", Value(3));
    EXPECT_TRUE(bad.error_code.has_value());
    // Handle 7 was never given out, yet destroying it succeeds with null, so callers need not
    // track whether a registration worked.
    const auto destroyed = testing::call_from_ui(ui->uiMessenger(), kHotKeyManagerChannel, "HotKey.destroy",
                                                 to_value(HotKeyDestroyRequest{HotKeyHandle{7}}));
    ASSERT_TRUE(destroyed.value.has_value());
    EXPECT_TRUE(destroyed.value->is_null());
    EXPECT_TRUE(testing::call_from_ui(ui->uiMessenger(), kHotKeyManagerChannel, "HotKey.list").not_implemented);
}

}  // namespace
}  // namespace panecraft
