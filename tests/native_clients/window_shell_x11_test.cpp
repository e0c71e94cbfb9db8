#include "tests/native_clients/native_clients_support.h"

#include "ui/panecraft/window_manager.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace native_clients {
namespace {

using panecraft::client::Geometry;
using panecraft::client::WindowManager;

// The real window shell, whose engines run the window-shell client's handshake.
class WindowShellX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        options_ = panecraft::ContextOptions::default_options();
        options_.application_namespace = "com.quillane";
        options_.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options_.engine_entrypoint = [this](kit::EngineInstance& engine) {
            engines_.push_back(&engine);
            kit::startDetached([](WindowManager* manager, int* ready) -> QCoro::Task<> {
                co_await manager->initialize();
                ++*ready;
            }(&WindowManager::of(engine), &initialized_));
        };
        context_ = *panecraft::ContextImpl::new_(options_);
    }
    void TearDown() override {
        context_.reset();
        QCoreApplication::processEvents();
    }

    panecraft::ContextOptions options_;
    std::optional<panecraft::ContextRef> context_;
    std::vector<kit::EngineInstance*> engines_;
    int initialized_ = 0;
};

TEST_F(WindowShellX11Test, AWindowOpensASecondWithInitDataAndSizesItself) {
    auto handle = (*context_)->window_manager.borrow_mut()->create_window(panecraft::Value(), std::nullopt);
    ASSERT_TRUE(handle.has_value());
    ASSERT_TRUE(wait_until([&] { return initialized_ == 1; }));
    WindowManager& a = WindowManager::of(*engines_[0]);
    EXPECT_EQ(a.currentWindow().handle().value, handle->value);
    EXPECT_EQ(a.currentWindow().initData(), panecraft::Value());

    panecraft::Value initData = panecraft::ValueMap{{"taskId", "42"}};
    auto b = run(a.createWindow(initData));
    ASSERT_EQ(engines_.size(), 2u);
    ASSERT_TRUE(wait_until([&] { return initialized_ == 2; }));
    EXPECT_EQ(WindowManager::of(*engines_[1]).currentWindow().initData(), initData);
    EXPECT_EQ(WindowManager::of(*engines_[1]).currentWindow().handle(), b->handle());

    Geometry geometry;
    geometry.contentSize = QSizeF(640, 480);
    run(a.currentWindow().setGeometry(geometry));
    run(a.currentWindow().readyToShow());
    run(a.currentWindow().show());
    const Geometry now = run(a.currentWindow().getGeometry());
    ASSERT_TRUE(now.contentSize);
    EXPECT_EQ(*now.contentSize, QSizeF(640, 480));
    EXPECT_EQ(run(a.currentWindow().savePositionToString()).isEmpty(), false);
}

TEST_F(WindowShellX11Test, AWindowMenuAcceleratorRunsItsActionAndARebuildKeepsIds) {
    auto handle = (*context_)->window_manager.borrow_mut()->create_window(panecraft::Value(), std::nullopt);
    ASSERT_TRUE(handle.has_value());
    ASSERT_TRUE(wait_until([&] { return initialized_ == 1; }));
    kit::EngineInstance& engine = *engines_[0];
    WindowManager& a = WindowManager::of(engine);
    using panecraft::client::cmdOrCtrl;
    using panecraft::client::MenuItem;
    int closed = 0;
    auto menu = panecraft::client::Menu::create(engine, [&] {
        return std::vector<MenuItem>{MenuItem::children(engine, "File", {MenuItem::item("Close Tab", [&] { ++closed; }, cmdOrCtrl + "k")}),
                                     MenuItem::children(engine, "Window", {MenuItem::withRole(panecraft::client::MenuItemRole::minimizeWindow)},
                                                        panecraft::client::MenuRole::window)};
    });
    EXPECT_EQ(run(a.currentWindow().setWindowMenu(menu)), nullptr);
    run(a.currentWindow().readyToShow());
    run(a.currentWindow().show());
    run(a.currentWindow().activate());
    ASSERT_TRUE(wait_until([] { return QGuiApplication::focusWindow() != nullptr; }));
    runProgram("xdotool", {"key", "ctrl+k"});
    EXPECT_TRUE(wait_until([&] { return closed == 1; }));

    auto idsOf = [](panecraft::client::Menu& m) {
        std::vector<std::int64_t> out;
        for (const auto& e : m.state().elements()) {
            out.push_back(e.id);
            if (e.item.submenu)
                for (const auto& inner : e.item.submenu->state().transferTarget().elements()) out.push_back(inner.id);
        }
        return out;
    };
    const auto before = idsOf(*menu);
    run(menu->update());
    EXPECT_EQ(idsOf(*menu), before);
    runProgram("xdotool", {"key", "ctrl+k"});
    EXPECT_TRUE(wait_until([&] { return closed == 2; })) << "the rebuilt menu's item still answers";
    EXPECT_EQ(run(a.currentWindow().setWindowMenu(nullptr)), menu);
}

}  // namespace
}  // namespace native_clients
