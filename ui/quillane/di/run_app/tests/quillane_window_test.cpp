/*
 * Runs a QuillaneWindow against a fake shell window, a fake clock and an engine whose
 * visual-effect calls are recorded. A test changes the fake's state, calls one of the window's
 * entry points, then moves the clock or pumps posted events so that timers and channel messages
 * run. The results are read from the fake's operation log and counters, from the recorded effects
 * and from the saved positions. Windows made within one test share the same fake, so its log and
 * counts add up across them.
 */
#include "ui/quillane/di/run_app/quillane_window.h"

#include "ui/quillane/di/run_app/tests/run_app_test_support.h"
#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/async/stream_controller.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QCoreApplication>
#include <QMap>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// A window of the shell reduced to its state and the log of the operations it was asked for.
struct FakeWindow final : MainWindowPort {
    std::int64_t handle() const override { return 7; }
    // The log entry carries no values; the style itself is kept so that a test can compare its
    // fields.
    void setStyle(const WindowStyle& s) override {
        style = s;
        ops.push_back("setStyle");
    }
    void setTitle(const QString& title) override { ops.push_back("setTitle " + title.toStdString()); }
    void setMinContentSize(QSize size) override { ops.push_back("setMinContentSize " + text(size)); }
    void setContentSize(QSize size) override {
        content = size;
        ops.push_back("setContentSize " + text(size));
    }
    QRect contentGeometry() const override { return QRect(origin, content); }
    // Only the size is logged, so a change of origin does not show in the operations.
    void setContentGeometry(const QRect& geometry) override {
        origin = geometry.topLeft();
        content = geometry.size();
        ops.push_back("setContentGeometry " + text(geometry.size()));
    }
    // The content size is left alone, so whatever sizes the window sets after a restore are based
    // on the content the test chose beforehand.
    QCoro::Task<> restorePositionFromString(const QString& position) override {
        ops.push_back("restore " + position.toStdString());
        co_return;
    }
    void show() override { ops.push_back("show"); }
    void activate() override { ops.push_back("activate"); }
    QSize workAreaSize() const override { return workArea; }
    QSize contentSize() const override { return content; }
    BoolTransition fullScreen() const override { return fullScreenState; }
    // Only begins the transition. The state stays at yesToNo until a test sets it to no, which
    // lets a test decide when the transition ends, or that it never does.
    void leaveFullScreen() override {
        ++leaves;
        fullScreenState = BoolTransition::yesToNo;
    }
    // Counted but not logged: a hide never appears in the operations, whereas a close appears in
    // both.
    void hide() override { ++hides; }
    void close() override {
        ++closes;
        ops.push_back("close");
    }
    // Reads the content size at the moment of the call, so a saved text such as "700x600" tells
    // which size was current when the save ran.
    QCoro::Task<QString> savePositionToString() override { co_return QStringLiteral("%1x%2").arg(content.width()).arg(content.height()); }

    static std::string text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

    // With this work area, 90 % is a width of 900 or a height of 720, the limits the corner test
    // steps around.
    QSize workArea{1000, 800};
    QPoint origin{10, 20};
    QSize content{1280, 720};
    WindowStyle style;
    std::vector<std::string> ops;
    BoolTransition fullScreenState = BoolTransition::no;
    int leaves = 0, hides = 0, closes = 0;
};

class QuillaneWindowTest : public ::testing::Test {
protected:
    QuillaneWindowTest() {
        kit::MethodChannel(engine.binaryMessenger(), kVisualEffectChannel)
            .setMethodCallHandler([this](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
                effects.push_back(call.method);
                co_return panecraft::Value();
            });
    }

    // The answer to the last-window question is fixed here: true makes a close request hide the
    // window, false makes it close. Positions are written to one container and read from another,
    // so a saved position is not found by a window made later unless the test puts it into the
    // preferences.
    QuillaneWindow makeWindow(bool last) {
        return QuillaneWindow(
            engine.uiMessenger(), window, [last]() -> QCoro::Task<bool> { co_return last; },
            [this](const QString& key, const QString& position) { saved.emplace_back(key, position); },
            [this](const QString& key) { return preferences.value(key); });
    }

    // The clock and its scope are declared ahead of the engine, so the engine is built while the
    // fake clock is in force and is destroyed before the scope ends.
    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    kit::EngineInstance engine;
    FakeWindow window;
    std::vector<std::string> effects;
    std::vector<std::pair<QString, QString>> saved;
    QMap<QString, QString> preferences;
};

TEST_F(QuillaneWindowTest, CornersFollowTheWindowsShareOfTheWorkAreaWithOneCallPerChange) {
    QuillaneWindow main = makeWindow(false);
    const std::vector<std::pair<QSize, bool>> steps = {
        {{600, 500}, false},  // first change: small, the corners come on
        {{650, 500}, false},  // still small: nothing sent
        {{900, 500}, true},   // 90 % of the width
        {{500, 720}, true},   // 90 % of the height
        {{899, 719}, false},
    };
    // One dimension at its limit is enough for square corners: 900 of 1000 or 720 of 800. The last
    // step, 899 by 719, is just under both and brings the round corners back.
    for (const auto& [size, squareCorners] : steps) {
        window.content = size;
        // The fake does not announce a new size, so the change has to be reported by hand.
        main.geometryChanged();
        EXPECT_EQ(main.cornerRadiusDisabled(), squareCorners) << size.width() << "x" << size.height();
    }
    // The five steps change the corners at the first, third and fifth only, hence three calls.
    pumpPostedEvents();
    EXPECT_EQ(effects, (std::vector<std::string>{"enableAppCornerRadius", "disableAppCornerRadius", "enableAppCornerRadius"}));
}

TEST_F(QuillaneWindowTest, ThePositionIsSavedHalfASecondAfterTheLastChange) {
    QuillaneWindow main = makeWindow(false);
    main.geometryChanged();
    clock.elapse(std::chrono::milliseconds(400));
    window.content = {700, 600};
    // This second change restarts the wait: the first alone would have been due at 500 ms, but
    // nothing is saved at 899 ms and one save, with the newer size, comes at 900 ms.
    main.geometryChanged();
    clock.elapse(std::chrono::milliseconds(499));
    EXPECT_TRUE(saved.empty());
    clock.elapse(std::chrono::milliseconds(1));
    EXPECT_EQ(saved, (std::vector<std::pair<QString, QString>>{{"mainWindowPosition", "700x600"}}));
}

TEST_F(QuillaneWindowTest, OneOfSeveralWindowsClosesAndTheLastIsHidden) {
    QuillaneWindow other = makeWindow(false);
    kit::startDetached(other.windowCloseRequested());
    EXPECT_EQ(window.closes, 1);
    EXPECT_EQ(window.hides, 0);
    // Both windows act on the same fake, so the earlier close is still counted while this one
    // hides.
    QuillaneWindow last = makeWindow(true);
    kit::startDetached(last.windowCloseRequested());
    EXPECT_EQ(window.hides, 1);
    EXPECT_EQ(window.leaves, 0);
}

TEST_F(QuillaneWindowTest, TheLastWindowLeavesFullScreenFirstButWaitsAtMostTwoSeconds) {
    QuillaneWindow last = makeWindow(true);
    window.fullScreenState = BoolTransition::yes;
    kit::startDetached(last.windowCloseRequested());
    EXPECT_EQ(window.leaves, 1);
    clock.elapse(std::chrono::milliseconds(100));
    EXPECT_EQ(window.hides, 0);
    window.fullScreenState = BoolTransition::no;  // the transition ends
    // The fake sends no signal when its state changes, so the window can notice the end only by
    // reading the state again; it has done so by 150 ms.
    clock.elapse(std::chrono::milliseconds(50));
    EXPECT_EQ(window.hides, 1);

    // A shell that never reports the end of the transition does not keep the window open.
    window.fullScreenState = BoolTransition::noToYes;
    // A window still entering full screen is asked to leave as well. The hide comes at 1950 + 50 =
    // 2000 ms although the state is still yesToNo.
    kit::startDetached(last.windowCloseRequested());
    clock.elapse(std::chrono::milliseconds(1950));
    EXPECT_EQ(window.hides, 1);
    clock.elapse(std::chrono::milliseconds(50));
    EXPECT_EQ(window.hides, 2);
    EXPECT_EQ(window.fullScreenState, BoolTransition::yesToNo);
}

// The set-up of a first start (no remembered position) and of a later one, in the shell's order.
TEST_F(QuillaneWindowTest, InitializingSetsTheWindowUpAndShowsIt) {
    struct Case {
        QString rememberedPosition;
        std::vector<std::string> ops;
    };
    const std::vector<Case> cases = {
        {"", {"setStyle", "setTitle Quillane", "setMinContentSize 550x540", "setContentSize 1280x720", "setContentSize 1281x720",
              "setContentGeometry 1280x720", "show", "activate"}},
        {"100 100 900 700", {"setStyle", "setTitle Quillane", "setMinContentSize 550x540", "restore 100 100 900 700",
                             "setContentSize 901x700", "setContentGeometry 900x700", "show", "activate"}},
    };
    for (const Case& c : cases) {
        // The fake outlives each case, so the previous case's operations must go first.
        window.ops.clear();
        window.content = {900, 700};
        preferences[kMainWindowPositionKey] = c.rememberedPosition;
        QuillaneWindow main = makeWindow(false);
        zyn::LoggerRegistry loggers;
        std::vector<QString> logged;
        zyn::Logger& startup = loggers.detached("startup");
        startup.onRecord([&](const zyn::LogRecord& record) { logged.push_back(record.message); });
        kit::startDetached(main.initializeWindow(MainWindowHooks{&startup, {}, std::nullopt}));
        // The content is nudged by a pixel and put back a millisecond later.
        EXPECT_EQ(window.ops.back(), c.ops[4]);
        clock.elapse(std::chrono::milliseconds(1));
        EXPECT_EQ(window.ops, c.ops) << c.rememberedPosition.toStdString();
        EXPECT_EQ(window.style, WindowStyle{});
        EXPECT_EQ(window.style.frame, "noTitle");
        EXPECT_EQ(window.style.trafficLightOffset, QPoint(-2000, -2000));
        // Both cases reach the 90 % limit: 1280 is over 900, and a width of 900 meets it exactly.
        EXPECT_TRUE(main.cornerRadiusDisabled());
        EXPECT_EQ(logged, (std::vector<QString>{"Initializing main window", "Restoring window position", "Showing main window"}));
    }
}

// The dock's reopen request shows the window again; the helper's close request closes it.
TEST_F(QuillaneWindowTest, TheWindowAnswersReopenAndCloseRequests) {
    QuillaneWindow main = makeWindow(false);
    std::function<void()> reopen;
    kit::StreamController<std::monostate> closeRequests{kit::StreamKind::Broadcast};
    kit::startDetached(main.initializeWindow(
        MainWindowHooks{nullptr, [&](std::function<void()> action) { reopen = std::move(action); }, closeRequests.stream()}));
    clock.elapse(std::chrono::milliseconds(1));
    ASSERT_TRUE(reopen);
    // Showing the window during set-up already logged the same two operations, so they are cleared
    // to leave only what the reopen action does.
    window.ops.clear();
    reopen();
    EXPECT_EQ(window.ops, (std::vector<std::string>{"show", "activate"}));
    closeRequests.add(std::monostate{});
    // The stream's event is checked after the posted events have run; the window then closes
    // instead of hiding because it was made as not the last one.
    pumpPostedEvents();
    EXPECT_EQ(window.closes, 1);
}

}  // namespace
}  // namespace quillane
