/*
 * Reads the keyboard map through the channel as a UI engine would, then simulates a layout change
 * and watches who is told. The map is built once and reused until the layout changes, which the
 * build counter makes visible. Two engines are launched, and only the one that has asked for the
 * map should receive the change.
 */
#include "host/panecraft/shell/keyboard_map_manager.h"

#include "host/panecraft/shell/tests/shell_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace panecraft {
namespace {

TEST(KeyboardMapManagerTest, OneHundredTwentyKeysReadOnceAndSentToAskingEnginesOnAChange) {
    // Set before the context exists, so that the map is built from the US layout that the key
    // checks below rely on.
    setenv("XKB_DEFAULT_LAYOUT", "us", 1);
    testing::ShellFixture shell;
    ContextRef& context = shell.make_context();
    auto [asking, asking_ui] = shell.launch_engine();
    auto [silent, silent_ui] = shell.launch_engine();
    (void)asking;
    (void)silent;

    const auto answer = testing::call_from_ui(asking_ui->uiMessenger(), kKeyboardMapManagerChannel, "KeyboardMap.get");
    ASSERT_TRUE(answer.value);
    const auto map = from_value<KeyboardMap>(*answer.value);
    ASSERT_TRUE(map.has_value());
    ASSERT_EQ(map->keys.size(), 120u);
    std::set<std::int64_t> codes;
    for (std::size_t i = 0; i < map->keys.size(); ++i) {
        codes.insert(map->keys[i].platform);
        if (i > 0) {
            // Strictly ascending, which rules out duplicates as well as disorder.
            EXPECT_LT(map->keys[i - 1].platform, map->keys[i].platform);
        }
    }
    for (std::int64_t missing : {0x34, 0x42, 0x44, 0x46, 0x4D, 0x6C, 0x70}) EXPECT_EQ(codes.count(missing), 0u) << missing;

    const auto find = [&](std::int64_t platform) {
        for (const Key& key : map->keys)
            if (key.platform == platform) return key;
        // A missing key yields a default Key, so the comparison at the call fails instead of the
        // lookup.
        return Key{};
    };
    EXPECT_EQ(find(0x24), (Key{0x24, 0x70028, 0x100000000D}));
    const Key a = find(0x00);
    EXPECT_EQ(a.physical, 0x70004);
    EXPECT_EQ(a.logical, 97);
    EXPECT_EQ(a.logical_shift, 65);
    EXPECT_EQ(a.logical_meta, 97);
    EXPECT_EQ(find(0x12).logical_shift, '!');

    auto& manager = context->keyboard_map_manager->handler();
    const auto again = testing::call_from_ui(asking_ui->uiMessenger(), kKeyboardMapManagerChannel, "KeyboardMap.get");
    EXPECT_EQ(again.value, answer.value);
    // Still 1 after two requests: the second was answered from the stored map.
    EXPECT_EQ(manager->borrow_mut()->platform().builds(), 1);
    // This engine does use the channel, but an unknown method does not count as asking for the
    // map.
    EXPECT_TRUE(testing::call_from_ui(silent_ui->uiMessenger(), kKeyboardMapManagerChannel, "KeyboardMap.set").not_implemented);

    int asking_told = 0;
    int silent_told = 0;
    for (auto [ui, counter] : {std::pair{asking_ui, &asking_told}, std::pair{silent_ui, &silent_told}}) {
        kit::MethodChannel(ui->uiMessenger(), kKeyboardMapManagerChannel).setMethodCallHandler([counter = counter](MethodCall c) -> QCoro::Task<Value> {
            // Counts only notifications whose arguments decode as a complete map, so an empty
            // message would not pass.
            if (c.method == "KeyboardMap.onChanged" && from_value<KeyboardMap>(c.arguments)) ++*counter;
            co_return Value();
        });
    }
    // The X server's notification, with the manager not borrowed.
    PlatformKeyboardMap* platform = &manager->borrow_mut()->platform();
    platform->layout_changed();
    ASSERT_TRUE(testing::pump_until([&] { return asking_told == 1; }));
    EXPECT_EQ(silent_told, 0);
    // The change caused exactly one rebuild.
    EXPECT_EQ(manager->borrow_mut()->platform().builds(), 2);
}

}  // namespace
}  // namespace panecraft
