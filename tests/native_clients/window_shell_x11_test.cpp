/*
 * Runs the real window shell on an X server and checks what client code in its engines gets from
 * it: handshake, init data, geometry, menus and content sizing. Creating a window makes the shell
 * create an engine and call the fixture's entry point, which records the engine and runs either
 * the bare handshake or the test's own program_. Tests then await client calls with run(), or poll
 * with wait_until while xdotool reads sizes and sends keys from outside. A test that needs its own
 * program sets program_ before it creates the window.
 */
#include "tests/native_clients/native_clients_support.h"

#include "ui/panecraft/window_manager.h"
#include "ui/panecraft/window_widget.h"
#include "ui/panecraft/tests/sized_content.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace native_clients {
namespace {

using panecraft::client::Geometry;
using panecraft::client::SizedContent;
using panecraft::client::WindowManager;

// The real window shell, whose engines run the window-shell client's handshake.
class WindowShellX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        options_ = panecraft::ContextOptions::default_options();
        options_.application_namespace = "com.quillane";
        // Does nothing, so the test process carries on once the last engine is gone.
        options_.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        // Called for each engine the shell makes, so engines_ is in order of creation. With
        // program_ set the handshake below is left out and initialized_ stays 0.
        options_.engine_entrypoint = [this](kit::EngineInstance& engine) {
            engines_.push_back(&engine);
            if (program_) {
                program_(engine);
                return;
            }
            // The manager and counter are parameters, not captures: parameters are copied into the
            // coroutine's frame, while the lambda object dies at the end of this statement, before
            // a suspended coroutine resumes.
            kit::startDetached([](WindowManager* manager, int* ready) -> QCoro::Task<> {
                co_await manager->initialize();
                ++*ready;
            }(&WindowManager::of(engine), &initialized_));
        };
        context_ = *panecraft::ContextImpl::new_(options_);
    }
    void TearDown() override {
        // The context goes while the fixture's other members still exist, because its entry point
        // captured `this` and uses them.
        context_.reset();
        QCoreApplication::processEvents();
    }

    panecraft::ContextOptions options_;
    std::optional<panecraft::ContextRef> context_;
    // Borrowed pointers, not removed when an engine ends; use them only while the context and the
    // engine's window live.
    std::vector<kit::EngineInstance*> engines_;
    int initialized_ = 0;
    // The UI program of the engines, when not the bare handshake.
    std::function<void(kit::EngineInstance&)> program_;
};

TEST_F(WindowShellX11Test, AWindowOpensASecondWithInitDataAndSizesItself) {
    auto handle = (*context_)->window_manager.borrow_mut()->create_window(panecraft::Value(), std::nullopt);
    ASSERT_TRUE(handle.has_value());
    // The current window is read only after the handshake has ended.
    ASSERT_TRUE(wait_until([&] { return initialized_ == 1; }));
    WindowManager& a = WindowManager::of(*engines_[0]);
    EXPECT_EQ(a.currentWindow().handle().value, handle->value);
    EXPECT_EQ(a.currentWindow().initData(), panecraft::Value());

    panecraft::Value initData = panecraft::ValueMap{{"taskId", "42"}};
    auto b = run(a.createWindow(initData));
    ASSERT_EQ(engines_.size(), 2u);
    // createWindow's end only shows that the second engine exists; its own handshake is waited for
    // separately.
    ASSERT_TRUE(wait_until([&] { return initialized_ == 2; }));
    EXPECT_EQ(WindowManager::of(*engines_[1]).currentWindow().initData(), initData);
    EXPECT_EQ(WindowManager::of(*engines_[1]).currentWindow().handle(), b->handle());

    Geometry geometry;
    geometry.contentSize = QSizeF(640, 480);
    run(a.currentWindow().setGeometry(geometry));
    run(a.currentWindow().readyToShow());
    run(a.currentWindow().show());
    const Geometry now = run(a.currentWindow().getGeometry());
    // contentSize is optional, so this has to stop the test before the dereference below.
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
    // The builder makes new MenuItem objects whenever it is called, so equal ids after a rebuild
    // cannot come from reused items. It captures locals by reference and must not run after the
    // test's end.
    auto menu = panecraft::client::Menu::create(engine, [&] {
        return std::vector<MenuItem>{MenuItem::children(engine, "File", {MenuItem::item("Close Tab", [&] { ++closed; }, cmdOrCtrl + "k")}),
                                     MenuItem::children(engine, "Window", {MenuItem::withRole(panecraft::client::MenuItemRole::minimizeWindow)},
                                                        panecraft::client::MenuRole::window)};
    });
    // setWindowMenu answers with the menu it replaces: null here, and `menu` when the last line of
    // the test takes it off again.
    EXPECT_EQ(run(a.currentWindow().setWindowMenu(menu)), nullptr);
    run(a.currentWindow().readyToShow());
    run(a.currentWindow().show());
    run(a.currentWindow().activate());
    // xdotool sends the key to whatever holds the focus, so the shortcut would be lost if sent
    // before the window has it.
    ASSERT_TRUE(wait_until([] { return QGuiApplication::focusWindow() != nullptr; }));
    runProgram("xdotool", {"key", "ctrl+k"});
    EXPECT_TRUE(wait_until([&] { return closed == 1; }));

    // Lists each top-level id followed by the ids of its submenu, one level deep. Comparing the
    // lists therefore checks order and number as well as the ids.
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

// A window that follows its content's size, shown once it is prepared.
class FitState final : public panecraft::client::WindowState {
public:
    // `content` points to the test's own variable, which build() fills so that the test can reach
    // the widget; that variable must outlive this state.
    explicit FitState(SizedContent** content) : content_(content) {}
    panecraft::client::WindowSizingMode windowSizingMode() const override { return panecraft::client::WindowSizingMode::sizeToContents; }
    QWidget* build(QWidget* parent) override {
        *content_ = new SizedContent(QSize(333, 211));
        return new panecraft::client::WindowLayoutProbe(*content_, parent);
    }
    QCoro::Task<> initializeWindow(QSizeF) override {
        // The title is set before the window is shown, because the test finds the window by that
        // name among the visible ones. No geometry is given: the size has to come from the
        // content.
        kit::startDetached(window().setTitle("Fits its content"));
        kit::startDetached(window().show());
        co_return;
    }

private:
    SizedContent** content_;
};

// Reads the size from outside the process: "Geometry: 333x211" gives QSize(333, 211). Without a
// match the result is the invalid QSize(), which equals none of the expected sizes, so a polling
// caller simply tries again.
QSize xdotoolSize(const QString& window) {
    const QString text = QString::fromUtf8(runProgram("xdotool", {"getwindowgeometry", window}).out);
    const auto match = QRegularExpression("Geometry: (\\d+)x(\\d+)").match(text);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

TEST_F(WindowShellX11Test, ASizeToContentsWindowTakesItsContentsSnappedSize) {
    SizedContent* content = nullptr;
    std::unique_ptr<panecraft::client::WindowWidget> view;
    // The view is created inside the entry point, since it needs the engine that the shell has
    // just made. The lambda holds this test's locals by reference, so no window may be created
    // after they are gone.
    program_ = [&](kit::EngineInstance& engine) {
        view = std::make_unique<panecraft::client::WindowWidget>(engine, [&](const panecraft::Value&) { return std::make_unique<FitState>(&content); });
    };
    ASSERT_TRUE((*context_)->window_manager.borrow_mut()->create_window(panecraft::Value(), std::nullopt).has_value());
    QString window;
    // A search without a match prints nothing, which keeps the loop going; the anchored pattern
    // keeps other titles out.
    wait_until([&] {
        window = QString::fromUtf8(runProgram("xdotool", {"search", "--onlyvisible", "--name", "^Fits its content$"}).out).trimmed();
        return !window.isEmpty();
    });
    ASSERT_FALSE(window.isEmpty()) << "the window was never shown";
    EXPECT_TRUE(wait_until([&] { return xdotoolSize(window) == QSize(333, 211); })) << xdotoolSize(window).width() << "x" << xdotoolSize(window).height();
    // The content's new size, with a height of 0 made 100.
    content->setHint(QSize(420, 0));
    EXPECT_TRUE(wait_until([&] { return xdotoolSize(window) == QSize(420, 100); })) << xdotoolSize(window).width() << "x" << xdotoolSize(window).height();
    EXPECT_EQ(content->size(), QSize(420, 100));
    // The view goes before TearDown drops the context, and with it the engine the view was built
    // on.
    view.reset();
}

// A window whose content fills it, shown with the size its set-up gives.
class FillState final : public panecraft::client::WindowState {
public:
    explicit FillState(QWidget** content) : content_(content) {}
    panecraft::client::WindowSizingMode windowSizingMode() const override { return panecraft::client::WindowSizingMode::manual; }
    QWidget* build(QWidget* parent) override { return *content_ = new QWidget(parent); }
    QCoro::Task<> initializeWindow(QSizeF) override {
        Geometry geometry;
        geometry.contentSize = QSizeF(1280, 720);
        kit::startDetached(window().setTitle("Fills its window"));
        // Size first, then show, so that the window is asked for at 1280 by 720 before it appears.
        kit::startDetached(window().setGeometry(geometry));
        kit::startDetached(window().show());
        co_return;
    }

private:
    QWidget** content_;
};

TEST_F(WindowShellX11Test, AManualWindowsContentFillsTheWholeWindow) {
    QWidget* content = nullptr;
    std::unique_ptr<panecraft::client::WindowWidget> view;
    program_ = [&](kit::EngineInstance& engine) {
        view = std::make_unique<panecraft::client::WindowWidget>(engine, [&](const panecraft::Value&) { return std::make_unique<FillState>(&content); });
    };
    ASSERT_TRUE((*context_)->window_manager.borrow_mut()->create_window(panecraft::Value(), std::nullopt).has_value());
    // `content` is null until build() has run. The top-level window's size is settled first, so a
    // failure of the next check concerns the layout inside the window; its message prints the size
    // of each level between.
    ASSERT_TRUE(wait_until([&] { return content && content->window()->isVisible() && content->window()->size() == QSize(1280, 720); }));
    EXPECT_TRUE(wait_until([&] { return content->size() == QSize(1280, 720); }))
        << content->width() << "x" << content->height() << " view " << view->width() << "x" << view->height() << " slot "
        << view->parentWidget()->width() << "x" << view->parentWidget()->height();
    view.reset();
}

}  // namespace
}  // namespace native_clients
