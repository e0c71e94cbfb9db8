/*
 * Runs one whole drag between two windows, each with its own engine, and checks what the target
 * received and what the source was told afterwards. The shell context calls the entrypoint for
 * each window's engine, which registers the plug-ins and collects the engine in engines_. The
 * source supplies its item on request, the region answers with an operation and reads the data,
 * and a monitor around the region counts what passes. Order matters: each window manager is
 * initialized before its window is placed, and the target's formats are known before the pointer
 * moves.
 */
#include "tests/native_clients/native_clients_support.h"

#include "plugins/zyn_native_extensions/native_drag_drop.h"
#include "plugins/zyn_native_extensions/native_engine.h"
#include "ui/panecraft/window_manager.h"
#include "ui/zyn_drag_and_drop/drag_and_drop.h"

#include "kit/engine/root_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace native_clients {
namespace {

using panecraft::client::Geometry;
using panecraft::client::WindowManager;
using zyn::DropOperation;

// Two shell windows with real engines and the real plug-ins: A opens B with init data; a
// draggable item in A, a drop region in B; the drag runs through the stand-in's QDrag and X's
// drag and drop protocol, driven by xdotool.
class DragDropX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        options_ = panecraft::ContextOptions::default_options();
        options_.application_namespace = "com.quillane";
        // Does nothing, since the test program has to go on after the last engine is gone.
        options_.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options_.engine_entrypoint = [this](kit::EngineInstance& engine) {
            auto engineContext = engine.registrarForPlugin("engine_context");
            quillane::plugins::EngineContextPlugin::registerWithRegistrar(engineContext);
            auto extensions = engine.registrarForPlugin("zyn_native_extensions");
            quillane::plugins::ZynNativeExtensionsPlugin::registerWithRegistrar(extensions);
            // Creation order fixes the roles: index 0 becomes the source and index 1 the target.
            // The context owns the engines, so these pointers must not be used once it is reset.
            engines_.push_back(&engine);
            // The manager and the counter are parameters and not captures: the lambda object is a
            // temporary that is gone after the call, while parameters are kept in the coroutine's
            // frame across the await.
            kit::startDetached([](WindowManager* manager, int* ready) -> QCoro::Task<> {
                co_await manager->initialize();
                // Counted after the await, so a value of 2 means that both managers are ready, not
                // merely that two engines exist.
                ++*ready;
            }(&WindowManager::of(engine), &initialized_));
        };
        context_ = *panecraft::ContextImpl::new_(options_);
    }
    void TearDown() override {
        // Both widgets belong to a window's widget tree, so the pointers are cleared and not
        // deleted.
        region_ = nullptr;
        item_ = nullptr;
        context_.reset();
        QCoreApplication::processEvents();
    }

    // Content filling an engine's view, with the window placed and shown.
    void place(kit::EngineInstance& engine, QWidget* content, QPointF origin) {
        auto* slot = qobject_cast<QWidget*>(kit::rootWindowOf(engine).view.data());
        ASSERT_NE(slot, nullptr);
        auto* layout = new QVBoxLayout(slot);
        // In a content area of 300 by 200 these margins leave 220 by 120 for the widget, which
        // holds it away from the window's edges.
        layout->setContentsMargins(40, 40, 40, 40);
        layout->addWidget(content);
        Geometry geometry;
        geometry.contentOrigin = origin;
        geometry.contentSize = QSizeF(300, 200);
        panecraft::client::LocalWindow& window = WindowManager::of(engine).currentWindow();
        // The geometry is set before the window is shown, so that it appears at its final place
        // and the two windows do not cover each other.
        run(window.setGeometry(geometry));
        run(window.readyToShow());
        run(window.show());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slot->window()));
    }

    panecraft::ContextOptions options_;
    std::optional<panecraft::ContextRef> context_;
    std::vector<kit::EngineInstance*> engines_;
    int initialized_ = 0;
    zyn::dnd::DropRegion* region_ = nullptr;
    zyn::dnd::DraggableWidget* item_ = nullptr;
};

TEST_F(DragDropX11Test, AnItemDraggedFromOneWindowIntoAnothersRegionIsCopiedWithItsLocalData) {
    ASSERT_TRUE((*context_)->window_manager.borrow_mut()->create_window(panecraft::Value(), std::nullopt).has_value());
    ASSERT_TRUE(wait_until([&] { return initialized_ == 1; }));
    kit::EngineInstance& a = *engines_[0];
    const panecraft::Value initData = panecraft::ValueMap{{"class", "DropWindow"}};
    // The window is requested through A's manager and not from the context, so the init data has
    // to pass from one engine to the other before B's copy is compared.
    run(WindowManager::of(a).createWindow(initData));
    ASSERT_TRUE(wait_until([&] { return initialized_ == 2; }));
    kit::EngineInstance& b = *engines_[1];
    EXPECT_EQ(WindowManager::of(b).currentWindow().initData(), initData);

    // A: the item "task-42" with its local data.
    int disposed = 0;
    int provided = 0;
    auto* dragItem = new zyn::dnd::DragItemWidget(
        (item_ = new zyn::dnd::DraggableWidget(a, new QLabel(QStringLiteral("task-42")))),
        [&](zyn::dnd::DragItemRequest) -> QCoro::Task<std::optional<zyn::dnd::DragItem>> {
            ++provided;
            auto item = std::make_shared<zyn::DataWriterItem>();
            item->add(zyn::Formats::plainText()(QStringLiteral("task-42")));
            item->onDisposed().addListener([&] { ++disposed; });
            // The map travels beside the item as local data and not as a format: the region finds
            // it in native.localData, while the text is fetched through the data reader.
            co_return zyn::dnd::DragItem{item, panecraft::ValueMap{{"taskId", "42"}}};
        },
        [] { return std::vector<DropOperation>{DropOperation::copy, DropOperation::move}; });
    place(a, dragItem, QPointF(20, 20));

    // B: a region that answers copy and reads what was dropped.
    std::vector<std::string> events;
    std::optional<QString> droppedText;
    panecraft::Value droppedLocal;
    std::optional<DropOperation> performed;
    region_ = new zyn::dnd::DropRegion(
        b, new QLabel(QStringLiteral("Drop here")), {&zyn::Formats::plainText()},
        [&](const zyn::dnd::DropOverEvent&) -> QCoro::Task<DropOperation> { co_return DropOperation::copy; },
        [&](const zyn::dnd::PerformDropEvent& event) -> QCoro::Task<> {
            // Recorded before the early return and before the await, so the wait for the drop ends
            // even if the drop brought no items.
            performed = event.acceptedOperation;
            if (event.session.items().empty()) co_return;
            const zyn::dnd::DropItem& item = event.session.items().front();
            droppedLocal = item.native.localData;
            // Without a reader droppedText stays empty, and the comparison with "task-42" fails
            // instead of the callback crashing.
            if (item.dataReader) droppedText = co_await item.dataReader->readValue(zyn::Formats::plainText());
        },
        [&] { events.push_back("enter"); }, [&] { events.push_back("leave"); });
    // ... inside a monitor that watches the drag go by.
    int monitorInside = 0, monitorLeaves = 0;
    auto* monitor = new zyn::dnd::DropMonitor(
        b, region_, {&zyn::Formats::plainText()},
        [&](const zyn::dnd::MonitorDropOverEvent& event) {
            if (event.isInside) ++monitorInside;
        },
        [&] { ++monitorLeaves; });
    place(b, monitor, QPointF(520, 20));
    // The registered formats reach the stand-in.
    auto* nativeB = quillane::plugins::NativeEngine::forEngine(&b);
    // dragDrop() is tested first because it may still be null. Without this wait the pointer could
    // reach B before B takes text/plain.
    ASSERT_TRUE(wait_until([&] { return nativeB->dragDrop() && nativeB->dragDrop()->dropFormats().contains("text/plain"); }));

    // Touch presses and moves on both do nothing.
    QPointingDevice* touch = QTest::createTouchDevice();
    for (QWidget* target : std::initializer_list<QWidget*>{item_, region_}) {
        // The points are mapped to the window, which is where the events are sent. From (20, 10)
        // to (80, 40) is far beyond Qt's usual distance for starting a drag, so a handler that
        // took touch would react.
        QTest::touchEvent(target->window(), touch).press(0, target->mapTo(target->window(), QPoint(20, 10)));
        QTest::touchEvent(target->window(), touch).move(0, target->mapTo(target->window(), QPoint(80, 40)));
        QTest::touchEvent(target->window(), touch).release(0, target->mapTo(target->window(), QPoint(80, 40)));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(item_->lastSession(), nullptr) << "a touch started a drag";
    EXPECT_EQ(provided, 0);

    // The mouse: press on the item, move a little, then into B, release there. One xdotool run,
    // since the drag's own event loop holds this thread until the release.
    const QPoint from = item_->mapToGlobal(item_->rect().center());
    const QPoint to = region_->mapToGlobal(region_->rect().center());
    // The pauses let this process handle each step on its own; moves sent without them could be
    // merged into one.
    QStringList steps{"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.3", "mousedown", "1", "sleep", "0.3"};
    // Each move adds 6 to the right and 2 down, so the distance from the press is 8 after the
    // first and 16 after the second. That passes Qt's usual start distance of 10 while the pointer
    // is still close to where it pressed.
    for (int i = 1; i <= 4; ++i)
        steps << "mousemove" << QString::number(from.x() + 6 * i) << QString::number(from.y() + 2 * i) << "sleep" << "0.2";
    // Each point is worked out from the start, multiplying before dividing, so rounding does not
    // add up: a distance of 500 gives 62, 125, 187 and, at i = 8, exactly 500.
    for (int i = 1; i <= 8; ++i)
        steps << "mousemove" << QString::number(from.x() + (to.x() - from.x()) * i / 8) << QString::number(from.y() + (to.y() - from.y()) * i / 8)
              << "sleep" << "0.25";
    // In X's protocol the target answers each position with a status, and a release without an
    // accepting one drops nothing. The last small move and the pause leave time for that answer.
    steps << "mousemove" << QString::number(to.x() + 3) << QString::number(to.y()) << "sleep" << "0.4" << "mouseup" << "1";
    QProcess xdotool;
    xdotool.start("xdotool", steps);
    ASSERT_TRUE(xdotool.waitForStarted(5000));
    // The pauses alone add up to 0.6 + 0.8 + 2.0 + 0.4 = 3.8 seconds, so this wait needs a longer
    // limit than the others.
    EXPECT_TRUE(wait_until([&] { return performed.has_value(); }, 20000)) << "nothing was dropped";
    EXPECT_TRUE(wait_until([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));

    EXPECT_EQ(performed, DropOperation::copy);
    EXPECT_EQ(droppedLocal, panecraft::Value(panecraft::ValueMap{{"taskId", "42"}}));
    EXPECT_EQ(droppedText, QStringLiteral("task-42"));
    ASSERT_NE(item_->lastSession(), nullptr);
    // The source learns the result after the drop was handled in B, so completion is waited for,
    // and so is the item's release below.
    EXPECT_TRUE(wait_until([&] { return item_->lastSession()->dragCompleted().has_value(); }));
    EXPECT_EQ(item_->lastSession()->dragCompleted(), DropOperation::copy);
    EXPECT_TRUE(wait_until([&] { return disposed == 1; })) << "the item's provider was not released";
    ASSERT_FALSE(events.empty());
    // The first event is fixed; whether a leave follows the drop is left open here.
    EXPECT_EQ(events.front(), "enter");
    EXPECT_GT(monitorInside, 0) << "the monitor around the region heard the drag over it";
    EXPECT_TRUE(wait_until([&] { return monitorLeaves >= 1; })) << "the drag's end leaves the monitor too";
}

}  // namespace
}  // namespace native_clients
