#include "ui/quillane/di/run_app/quillane_window.h"

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quillane {
namespace {

struct FakeWindow final : MainWindowPort {
    std::int64_t handle() const override { return 7; }
    QSize workAreaSize() const override { return workArea; }
    QSize contentSize() const override { return content; }
    BoolTransition fullScreen() const override { return fullScreenState; }
    void leaveFullScreen() override {
        ++leaves;
        fullScreenState = BoolTransition::yesToNo;
    }
    void hide() override { ++hides; }
    void close() override { ++closes; }
    QString savePositionToString() const override { return QStringLiteral("%1x%2").arg(content.width()).arg(content.height()); }

    QSize workArea{1000, 800};
    QSize content{1280, 720};
    BoolTransition fullScreenState = BoolTransition::no;
    int leaves = 0, hides = 0, closes = 0;
};

void pump() {
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class QuillaneWindowTest : public ::testing::Test {
protected:
    QuillaneWindowTest() {
        kit::MethodChannel(engine.binaryMessenger(), kVisualEffectChannel)
            .setMethodCallHandler([this](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
                effects.push_back(call.method);
                co_return panecraft::Value();
            });
    }

    QuillaneWindow makeWindow(bool last) {
        return QuillaneWindow(
            engine.uiMessenger(), window, [last]() -> QCoro::Task<bool> { co_return last; },
            [this](const QString& key, const QString& position) { saved.emplace_back(key, position); });
    }

    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    kit::EngineInstance engine;
    FakeWindow window;
    std::vector<std::string> effects;
    std::vector<std::pair<QString, QString>> saved;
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
    for (const auto& [size, squareCorners] : steps) {
        window.content = size;
        main.geometryChanged();
        EXPECT_EQ(main.cornerRadiusDisabled(), squareCorners) << size.width() << "x" << size.height();
    }
    pump();
    EXPECT_EQ(effects, (std::vector<std::string>{"enableAppCornerRadius", "disableAppCornerRadius", "enableAppCornerRadius"}));
}

TEST_F(QuillaneWindowTest, ThePositionIsSavedHalfASecondAfterTheLastChange) {
    QuillaneWindow main = makeWindow(false);
    main.geometryChanged();
    clock.elapse(std::chrono::milliseconds(400));
    window.content = {700, 600};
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
    clock.elapse(std::chrono::milliseconds(50));
    EXPECT_EQ(window.hides, 1);

    // A shell that never reports the end of the transition does not keep the window open.
    window.fullScreenState = BoolTransition::noToYes;
    kit::startDetached(last.windowCloseRequested());
    clock.elapse(std::chrono::milliseconds(1950));
    EXPECT_EQ(window.hides, 1);
    clock.elapse(std::chrono::milliseconds(50));
    EXPECT_EQ(window.hides, 2);
    EXPECT_EQ(window.fullScreenState, BoolTransition::yesToNo);
}

}  // namespace
}  // namespace quillane
