/*
 * Checks where the log lines of a window's lists go. Two windows, each with its own engine and
 * loggers, are connected through connectWindowLog; a test then provokes list messages and looks at
 * both the engine's logger records and the window's default sink. A line should reach just one of
 * them, depending on whether a living engine is connected.
 */
#include "ui/quillane/di/run_app/window_log.h"

#include "kit/async/fake_clock.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/root_window.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// One engine's window: a root with a long list in it, the engine and its own loggers, and what
// reached its "ZynSliverList" logger.
struct EngineWindow {
    QWidget root;
    kit::sliver::SliverScrollView* view = nullptr;
    kit::sliver::WidgetSliverList* list = nullptr;
    kit::sliver::ListController controller;
    kit::EngineInstance engine;
    zyn::LoggerRegistry loggers;
    std::vector<zyn::LogRecord> records;
    QStringList defaultLines;

    EngineWindow() {
        view = new kit::sliver::SliverScrollView(&root);
        // Labels come from a callback by index, so the list can be long enough to scroll far.
        list = &view->addList([](int i) { return new QLabel(QStringLiteral("Task %1").arg(i)); }, 100'000);
        list->setController(&controller);
        view->resize(300, 400);
        root.resize(300, 400);
        root.show();
        // Catches the lines that no engine's logger takes, so a test can see them fall back.
        kit::WindowContext::of(&root).setLogSink([this](const QString& line) { defaultLines << line; });
        loggers.logger(QStringLiteral("ZynSliverList")).onRecord([this](const zyn::LogRecord& r) { records.push_back(r); });
        // Ties the engine to this window; an engine without this link has nothing to connect.
        kit::rootWindowOf(engine).widget = &root;
    }
    // A jump that cannot be computed: the list writes a warning.
    void badJump() { controller.jumpToItem(10, view->viewport(), std::nan("")); }
};

class WindowLogTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    EngineWindow first;
    EngineWindow second;
    // Each step is one 16 ms frame of fake time; 20 of them make 320 ms.
    void settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) clock.elapse(16ms);
    }
    void connectBoth() {
        connectWindowLog(first.engine, first.loggers);
        connectWindowLog(second.engine, second.loggers);
        settle();
    }
};

TEST_F(WindowLogTest, EachWindowsListLinesReachOnlyItsOwnEnginesLogger) {
    connectBoth();

    first.badJump();
    ASSERT_EQ(first.records.size(), 1u);
    EXPECT_EQ(first.records[0].level, zyn::Level::WARNING);
    EXPECT_EQ(first.records[0].loggerName, QStringLiteral("ZynSliverList"));
    EXPECT_EQ(first.records[0].message, QStringLiteral("getOffsetToReveal returned non-finite value."));
    EXPECT_TRUE(second.records.empty());

    // Two jumps here against one in the first window, so mixed-up loggers would show in the
    // counts.
    second.badJump();
    second.badJump();
    EXPECT_EQ(first.records.size(), 1u);
    EXPECT_EQ(second.records.size(), 2u);
    EXPECT_TRUE(first.defaultLines.isEmpty());
    EXPECT_TRUE(second.defaultLines.isEmpty());
}

TEST_F(WindowLogTest, FineLinesFollowTheLoggersLevel) {
    connectBoth();
    const auto scrollFar = [&](EngineWindow& w) {
        for (int i = 0; i < 10; ++i) {
            w.view->scrollBy(1500);
            settle(2);
        }
    };
    // At the default level (INFO) the layout's fine lines are not even built.
    scrollFar(first);
    EXPECT_TRUE(first.records.empty());

    // Set on the root, the level also applies to the list's logger below it.
    first.loggers.root().setLevel(zyn::Level::ALL);  // this engine's loggers only
    // Goes back further than the 15,000 scrolled before, so the next scroll lays rows out again.
    first.view->scrollBy(-20'000);
    settle();
    scrollFar(first);
    ASSERT_FALSE(first.records.empty());
    for (const zyn::LogRecord& r : first.records) EXPECT_LT(r.level, zyn::Level::INFO) << r.message.toStdString();
    EXPECT_TRUE(second.records.empty());
}

TEST_F(WindowLogTest, AfterItsEngineEndsTheWindowsListsWriteTheirDefaultLinesAgain) {
    connectWindowLog(first.engine, first.loggers);
    settle();
    first.badJump();
    ASSERT_EQ(first.records.size(), 1u);

    first.engine.shutDown();
    first.badJump();
    EXPECT_EQ(first.records.size(), 1u);
    // The default line carries the logger's name as a prefix, while a record keeps name and
    // message apart.
    EXPECT_EQ(first.defaultLines, QStringList{QStringLiteral("ZynSliverList: getOffsetToReveal returned non-finite value.")});

    // An engine without a window connects nothing.
    kit::EngineInstance windowless;
    zyn::LoggerRegistry loggers;
    // The first window must not be picked up by this engine: its next line still goes to the
    // default sink, making two.
    connectWindowLog(windowless, loggers);
    first.badJump();
    EXPECT_EQ(first.defaultLines.size(), 2);
}

}  // namespace
}  // namespace quillane
