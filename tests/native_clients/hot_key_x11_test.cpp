/*
 * Drives global hot keys and keyboard layout changes through a real X server, with xdotool, xev
 * and setxkbmap playing the outside world. The fixture gives each test a fresh engine with its
 * plug-ins, and each test causes an X event from another process, then runs the event loop until a
 * counter moves or a time limit passes. The layout belongs to the shared server, so tests that
 * switch it to "de" put "us" back.
 */
#include "tests/native_clients/native_clients_support.h"

#include "ui/zyn_hot_key/hot_key.h"
#include "ui/zyn_native_extensions/hot_keys.h"
#include "ui/zyn_native_extensions/native_extensions_context.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace native_clients {
namespace {

constexpr std::int64_t kSpace = 0x7002C;

class HotKeyX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here still leads to TearDown, which copes with a null engine and a process that
        // was not started.
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        engine_ = engineWithPlugins();
    }
    void TearDown() override {
        if (other_.state() != QProcess::NotRunning) {
            other_.kill();
            other_.waitForFinished(2000);
        }
        engine_.reset();
        QCoreApplication::processEvents();
    }
    // Another X client, mapped and holding the input focus.
    void focusAnotherClient() {
        other_.start("xev", {"-name", "other-client"});
        ASSERT_TRUE(other_.waitForStarted(5000));
        // With --sync the search waits for the window to appear, as a started xev may not have
        // mapped it yet.
        const auto found = runProgram("xdotool", {"search", "--sync", "--name", "other-client"});
        const QByteArray window = found.out.split('\n').value(0).trimmed();
        ASSERT_FALSE(window.isEmpty());
        runProgram("xdotool", {"windowfocus", "--sync", QString::fromLatin1(window)});
        EXPECT_EQ(runProgram("xdotool", {"getwindowfocus"}).out.trimmed(), window);
    }

    std::unique_ptr<kit::EngineInstance> engine_;
    QProcess other_;
};

TEST_F(HotKeyX11Test, AltShiftSpaceFiresWhileAnotherClientHasTheFocus) {
    int pressed = 0;
    auto hotKey = run(zyn::HotKey::create(*engine_, {kSpace, true, true, false, false}, [&] { ++pressed; }));
    ASSERT_NE(hotKey, nullptr);
    focusAnotherClient();
    runProgram("xdotool", {"key", "alt+shift+space"});
    EXPECT_TRUE(wait_until([&] { return pressed == 1; }));
    runProgram("xdotool", {"key", "shift+space"});
    // The result is ignored on purpose: this only gives a wrong second press 300 ms to arrive
    // before the count is checked.
    wait_until([&] { return pressed > 1; }, 300);
    EXPECT_EQ(pressed, 1) << "only the registered combination";

}

TEST_F(HotKeyX11Test, AChangedLayoutArrivesAsOnLayoutChanged) {
    auto* layouts = run(zyn::KeyboardLayoutManager::instance(*engine_));
    ASSERT_GT(layouts->currentLayout().size(), 0u);
    int changes = 0;
    layouts->changes().addListener([&] { ++changes; });
    ASSERT_EQ(runProgram("setxkbmap", {"de"}).exitCode, 0);
    EXPECT_TRUE(wait_until([&] { return changes >= 1; }));
    EXPECT_EQ(layouts->currentLayout().getPlatformKeyCode(kSpace), std::optional<std::int64_t>(49));
    runProgram("setxkbmap", {"us"});
    wait_until([&] { return changes >= 2; });
}

// An engine that never asked for the layout (a developer window's) is not told of its changes;
// once it asks, it is.
TEST_F(HotKeyX11Test, OnlyAnEngineThatAskedForTheLayoutHearsItChange) {
    // The handler sits on the bare channel, without a KeyboardLayoutManager, so the test itself
    // decides when the layout is first asked for.
    const zyn::NativeChannel channel = zyn::NativeExtensionsContext::of(*engine_).channel(zyn::kKeyboardLayoutManagerChannel);
    int changes = 0;
    channel.setMethodCallHandler([&](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
        if (call.method == "onLayoutChanged") ++changes;
        co_return panecraft::Value();
    });
    ASSERT_EQ(runProgram("setxkbmap", {"de"}).exitCode, 0);
    wait_until([&] { return changes > 0; }, 500);
    EXPECT_EQ(changes, 0);
    // This request is the only thing that differs between the silent change above and the reported
    // one below.
    const panecraft::Value layout = run(channel.invokeMethod("getKeyboardLayout"));
    EXPECT_FALSE(layout.is_null());
    ASSERT_EQ(runProgram("setxkbmap", {"us"}).exitCode, 0);
    EXPECT_TRUE(wait_until([&] { return changes >= 1; }));
}

}  // namespace
}  // namespace native_clients
