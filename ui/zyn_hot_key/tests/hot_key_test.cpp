#include "ui/zyn_hot_key/hot_key.h"
#include "ui/zyn_native_extensions/hot_keys.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using panecraft::MethodCall;
using panecraft::Value;
using panecraft::ValueMap;
using testing::NativeSide;
using testing::run;

constexpr std::int64_t kSpace = 0x7002C;

Value layoutWith(std::vector<std::pair<std::int64_t, std::int64_t>> physicalToPlatform) {
    Value::List keys;
    for (auto [physical, platform] : physicalToPlatform) keys.push_back(ValueMap{{"platform", platform}, {"physical", physical}, {"logical", Value()}});
    return ValueMap{{"keys", Value(std::move(keys))}};
}

class HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        native_.serve(kKeyboardLayoutManagerChannel, {{"getKeyboardLayout", [](const MethodCall&) { return layoutWith({{kSpace, 49}, {0x70004, 0}}); }}});
        native_.serve(kHotKeyManagerChannel, {{"createHotKey", [this](const MethodCall&) { return refuse_ ? Value() : Value(++handles_); }}});
    }
    NativeSide native_;
    bool refuse_ = false;
    std::int64_t handles_ = 20;
};

TEST_F(HotKeyTest, SpaceWithAltAndShiftRegistersItsPlatformCodeAndRunsOnPress) {
    int pressed = 0;
    auto hotKey = run(HotKey::create(native_.engine(), {kSpace, true, true, false, false}, [&] { ++pressed; }));
    ASSERT_NE(hotKey, nullptr);
    const auto created = native_.callsOf(kHotKeyManagerChannel, "createHotKey");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].arguments, Value(ValueMap{{"platformCode", 49}, {"alt", true}, {"shift", true}, {"meta", false}, {"control", false}}));

    native_.callUi(kHotKeyManagerChannel, "onHotKeyPressed", Value(hotKey->handle()));
    native_.callUi(kHotKeyManagerChannel, "onHotKeyReleased", Value(hotKey->handle()));
    native_.callUi(kHotKeyManagerChannel, "onHotKeyPressed", Value(999));
    EXPECT_EQ(pressed, 1);

    // A new layout replaces the old one and is told; the hot key stays as registered.
    auto* layouts = run(KeyboardLayoutManager::instance(native_.engine()));
    int changes = 0;
    layouts->changes().addListener([&] { ++changes; });
    native_.callUi(kKeyboardLayoutManagerChannel, "onLayoutChanged", layoutWith({{kSpace, 50}}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(layouts->currentLayout().getPlatformKeyCode(kSpace), std::optional<std::int64_t>(50));
    EXPECT_EQ(layouts->currentLayout().size(), 1u);
    EXPECT_EQ(native_.callsOf(kHotKeyManagerChannel, "createHotKey").size(), 1u);
    native_.callUi(kKeyboardLayoutManagerChannel, "onLayoutChanged", Value());
    EXPECT_EQ(layouts->currentLayout().size(), 0u);
}

TEST_F(HotKeyTest, AMissingKeyOrARefusedGrabGivesNoHotKey) {
    EXPECT_EQ(run(HotKey::create(native_.engine(), {0x7003A, false, false, true, false}, [] {})), nullptr);
    EXPECT_TRUE(native_.callsOf(kHotKeyManagerChannel, "createHotKey").empty()) << "a key the layout lacks is not sent";
    refuse_ = true;
    EXPECT_EQ(run(HotKey::create(native_.engine(), {kSpace, true, true, false, false}, [] {})), nullptr);
    EXPECT_EQ(native_.callsOf(kHotKeyManagerChannel, "createHotKey").size(), 1u);
}

TEST_F(HotKeyTest, ConcurrentFirstUsesAskForTheLayoutOnce) {
    auto first = KeyboardLayoutManager::instance(native_.engine());
    auto second = KeyboardLayoutManager::instance(native_.engine());
    EXPECT_EQ(run(std::move(first)), run(std::move(second)));
    EXPECT_EQ(native_.callsOf(kKeyboardLayoutManagerChannel, "getKeyboardLayout").size(), 1u);
}

}  // namespace
}  // namespace zyn
