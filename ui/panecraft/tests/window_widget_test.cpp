/*
 * Tests the widget that hosts a window's state: size snapping, the handshake, preparation of the
 * window in both sizing modes, close requests, pointer listeners and the lookup of the state from
 * a child widget. ShellSide answers as the native shell, while TestState logs the calls the widget
 * makes on it. Work is spread over posted events and coroutines, so a test changes something,
 * calls pump, and then compares the log and the calls the shell received.
 */
#include "ui/panecraft/tests/played_shell.h"
#include "ui/panecraft/tests/sized_content.h"
#include "ui/panecraft/window_widget.h"

#include "kit/async/exception.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace panecraft::client {
namespace {

// One step may post the next, as when a reply resumes a coroutine that sends another call, so a
// single pass is not enough. The rounds do not wait for time to pass, so a timer with a real delay
// may not fire here.
void pump(int rounds = 50) {
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST(WindowSizeSnap, ZeroSidesTooWideAndPhysicalPixels) {
    struct Case {
        QSizeF size;
        double ratio;
        QSizeF snapped;
    };
    // A zero side becomes 100, and a width above 10000 replaces the whole size with 800x400.
    // Otherwise sides are rounded up to whole physical pixels: 100.2 at ratio 2 is 200.4 pixels,
    // becomes 201, and gives 100.5. At ratio 3, 33.4 is 100.2 pixels, becomes 101, and gives
    // 101/3.
    const std::vector<Case> cases = {
        {{0, 50}, 1, {100, 50}},
        {{40, 0}, 1, {40, 100}},
        {{0, 0}, 2, {100, 100}},
        {{10001, 5}, 1, {800, 400}},
        {{10000, 5}, 1, {10000, 5}},
        {{5, 20000}, 1, {5, 20000}},  // a large height alone keeps the size
        {{100.2, 50.3}, 2, {100.5, 50.5}},
        {{100.2, 50.3}, 1, {101, 51}},
        {{33.4, 10}, 3, {101.0 / 3, 10}},
    };
    for (const Case& c : cases) {
        const QSizeF snapped = snapWindowSize(c.size, c.ratio);
        EXPECT_DOUBLE_EQ(snapped.width(), c.snapped.width()) << c.size.width() << "x" << c.size.height() << " @" << c.ratio;
        EXPECT_DOUBLE_EQ(snapped.height(), c.snapped.height()) << c.size.width() << "x" << c.size.height() << " @" << c.ratio;
    }
}

// Builds its content with or without a layout probe and writes what it is asked to do into a log
// owned by the test, which must outlive it.
class TestState final : public WindowState {
public:
    TestState(WindowSizingMode mode, bool withProbe, std::vector<std::string>* log) : mode_(mode), withProbe_(withProbe), log_(log) {}
    WindowSizingMode windowSizingMode() const override { return mode_; }
    QCoro::Task<> initializeWindow(QSizeF size) override {
        log_->push_back("initializeWindow " + std::to_string(int(size.width())) + "x" + std::to_string(int(size.height())));
        co_return;
    }
    // With a probe, the probe is the widget handed back and it takes the content; without one, the
    // content itself goes under the parent and probe stays null.
    QWidget* build(QWidget* parent) override {
        content = new SizedContent();
        if (!withProbe_) {
            content->setParent(parent);
            return content;
        }
        probe = new WindowLayoutProbe(content, parent);
        return probe;
    }
    QCoro::Task<> windowCloseRequested() override {
        log_->push_back("closeRequested");
        // The inherited handler is what closes the window. Calling it on demand lets a test tell a
        // request that merely arrived from one that was granted.
        if (closeOnRequest) co_await WindowState::windowCloseRequested();
    }
    SizedContent* content = nullptr;
    WindowLayoutProbe* probe = nullptr;
    bool closeOnRequest = false;

private:
    WindowSizingMode mode_;
    bool withProbe_;
    std::vector<std::string>* log_;
};

class WindowWidgetTest : public ::testing::Test {
protected:
    // The state is made only once the handshake has delivered the init data, so the pump has to
    // come before state() is read. The cast holds because the factory makes nothing but TestState,
    // and the returned reference is good while view_ lives.
    TestState& open(WindowSizingMode mode, bool withProbe) {
        view_ = std::make_unique<WindowWidget>(shell_.engine(), [this, mode, withProbe](const Value& initData) {
            initData_ = initData;
            return std::make_unique<TestState>(mode, withProbe, &log_);
        });
        view_->resize(400, 300);
        view_->show();
        pump();
        EXPECT_EQ(view_->status(), WindowWidget::Status::initialized);
        return *static_cast<TestState*>(view_->state());
    }
    // Reads the sizes back from the recorded calls in the order sent, and checks on the way that
    // no call tries to move the window or set its frame.
    std::vector<QSizeF> contentSizesSent() const {
        std::vector<QSizeF> out;
        for (const Value& call : shell_.callsOf("Window.setGeometry")) {
            const Geometry g = Geometry::fromValue(entry(entry(call, "arguments"), "geometry"));
            EXPECT_FALSE(g.frameSize || g.frameOrigin || g.contentOrigin) << "only the content size is set";
            if (g.contentSize) out.push_back(*g.contentSize);
        }
        return out;
    }

    // Members are destroyed in reverse order, so view_ goes first, while the log its state writes
    // to and the shell it talks to still exist. Keep view_ last.
    ShellSide shell_;
    std::vector<std::string> log_;
    Value initData_;
    std::unique_ptr<WindowWidget> view_;
};

TEST_F(WindowWidgetTest, TheHandshakeRunsOnceAndTheStateIsMadeFromTheInitData) {
    TestState& state = open(WindowSizingMode::manual, false);
    for (int i = 0; i < 3; ++i) {
        // Resizing and repainting give the view reasons to run its start-up again; the counts
        // below must stay at one.
        view_->resize(300 + i, 200);
        view_->update();
        pump();
    }
    EXPECT_EQ(shell_.callsOf("WindowManager.getApiVersion").size(), 1u);
    EXPECT_EQ(shell_.callsOf("WindowManager.initWindow").size(), 1u);
    EXPECT_EQ(initData_, Value(ValueMap{{"taskId", "42"}}));
    EXPECT_EQ(&WindowState::of(state.content), &state);
    EXPECT_EQ(state.window().handle(), WindowHandle{5});
    EXPECT_EQ(view_->content()->size(), view_->size()) << "manual content fills the view";
}

TEST_F(WindowWidgetTest, ManualWindowsArePreparedWithAnEmptySizeAfterTheFirstFrameAndOnlyOnce) {
    for (bool withProbe : {false, true}) {
        SCOPED_TRACE(withProbe ? "with a probe" : "without a probe");
        // A shell, log and view of its own in each round let the counts start from zero. The view
        // is not shown here, and the window is prepared all the same.
        ShellSide shell;
        std::vector<std::string> log;
        WindowWidget view(shell.engine(), [&](const Value&) { return std::make_unique<TestState>(WindowSizingMode::manual, withProbe, &log); });
        view.resize(400, 300);
        pump();
        auto* state = static_cast<TestState*>(view.state());
        if (state->probe) {
            // Forces another layout after preparation, which must not prepare the window a second
            // time.
            state->probe->relayout();
            pump();
        }
        EXPECT_EQ(log, std::vector<std::string>{"initializeWindow 0x0"});
        ASSERT_EQ(shell.callsOf("Window.readyToShow").size(), 1u);
        EXPECT_TRUE(shell.callsOf("Window.setGeometry").empty());
        // readyToShow comes after the window state's initialisation.
        EXPECT_EQ(shell.order.back(), "Window.readyToShow");
    }
}

// In this mode the size comes from the probe's layout. With no probe there is no size to prepare
// with, so neither initializeWindow nor readyToShow follows.
TEST_F(WindowWidgetTest, SizeToContentsWithoutAProbeIsNeverPrepared) {
    open(WindowSizingMode::sizeToContents, false);
    pump();
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(shell_.callsOf("Window.readyToShow").empty());
}

TEST_F(WindowWidgetTest, SizeToContentsFollowsTheContentWithOneUpdateOutstanding) {
    TestState& state = open(WindowSizingMode::sizeToContents, true);
    EXPECT_EQ(log_, std::vector<std::string>{"initializeWindow 120x80"});
    EXPECT_EQ(contentSizesSent(), std::vector<QSizeF>{QSizeF(120, 80)});
    EXPECT_EQ(shell_.callsOf("Window.readyToShow").size(), 1u);
    EXPECT_EQ(state.content->size(), QSize(120, 80));

    // Five changes while the next update is held: the first goes out, then only the last.
    auto gate = std::make_shared<kit::Completer<void>>();
    // While the gate is closed, the reply to the 130x80 update stays outstanding. Later sizes
    // replace one another meanwhile, so 140x90, 150x0 and 160x100 are never sent and 170x110 goes
    // out when the reply comes.
    shell_.holds["Window.setGeometry"] = gate;
    const std::vector<QSize> sizes = {{130, 80}, {140, 90}, {150, 0}, {160, 100}, {170, 110}};
    for (QSize size : sizes) {
        state.content->setHint(size);
        pump();
    }
    EXPECT_EQ(contentSizesSent(), (std::vector<QSizeF>{QSizeF(120, 80), QSizeF(130, 80)}));
    EXPECT_EQ(state.content->size(), QSize(170, 110)) << "the content takes its own size at once";
    // Lifting the hold first means that the update sent after the gate opens is answered without
    // delay.
    shell_.holds.clear();
    gate->complete();
    pump();
    EXPECT_EQ(contentSizesSent(), (std::vector<QSizeF>{QSizeF(120, 80), QSizeF(130, 80), QSizeF(170, 110)}));
    // A layout at the size already sent sends nothing; prepared only once.
    state.probe->relayout();
    pump();
    EXPECT_EQ(contentSizesSent().size(), 3u);
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(shell_.callsOf("Window.readyToShow").size(), 1u);

    // A content of no width is sized to 100 wide.
    state.content->setHint(QSize(0, 40));
    pump();
    EXPECT_EQ(contentSizesSent().back(), QSizeF(100, 40));
}

TEST_F(WindowWidgetTest, CloseRequestsReachTheStateWhoseDefaultClosesTheWindow) {
    TestState& state = open(WindowSizingMode::manual, false);
    shell_.notify(5, "event:Window.closeRequest");
    pump();
    EXPECT_EQ(log_.back(), "closeRequested");
    // The first request was logged but not passed to the inherited handler, so the window stays
    // open.
    EXPECT_TRUE(shell_.callsOf("Window.close").empty());
    state.closeOnRequest = true;
    shell_.notify(5, "event:Window.closeRequest");
    pump();
    EXPECT_EQ(shell_.callsOf("Window.close").size(), 1u);
}

TEST_F(WindowWidgetTest, APressCallsTheStillRegisteredPointerDownListenersOnce) {
    TestState& state = open(WindowSizingMode::manual, false);
    view_->show();
    pump();
    std::vector<std::string> heard;
    // Declared before the first listener because that listener reads it by reference when it runs,
    // by which time the id of the second has been stored.
    std::uint64_t second = 0;
    state.addPointerDownListener([&](QPointF) {
        heard.push_back("first");
        // Removes a listener while the press is being delivered. "second" must then stay silent
        // for this same press, though it was registered when the press began.
        state.removePointerDownListener(second);
    });
    second = state.addPointerDownListener([&](QPointF) { heard.push_back("second"); });
    const std::uint64_t third = state.addPointerDownListener([&](QPointF p) { heard.push_back("third " + std::to_string(int(p.x()))); });
    // A child that ignores the press: Qt offers it to the parents too.
    auto* child = new QWidget(state.content);
    child->setGeometry(10, 10, 50, 50);
    child->show();
    const QPoint local(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, local, child->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The presses have different timestamps, so that the later one stands as a new press and not
    // as the first one reaching another widget.
    press.setTimestamp(1000);
    QApplication::sendEvent(child, &press);
    // Listeners receive the global position, not the one local to the child, hence the mapped x.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third " + std::to_string(child->mapToGlobal(local).x())}));
    state.removePointerDownListener(third);
    heard.clear();
    QMouseEvent again(QEvent::MouseButtonPress, local, child->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    again.setTimestamp(1200);
    QApplication::sendEvent(child, &again);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    // A press outside the window view is not its own.
    QWidget outside;
    heard.clear();
    QMouseEvent elsewhere(QEvent::MouseButtonPress, local, local, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    elsewhere.setTimestamp(1400);
    QApplication::sendEvent(&outside, &elsewhere);
    EXPECT_TRUE(heard.empty());
}

// The lookup climbs the parents for a window view. maybeOf gives null when there is none, while of
// and the probe's constructor throw.
TEST(WindowStateLookup, FailsWithoutAWindowViewAbove) {
    QWidget loose;
    QWidget inner(&loose);
    EXPECT_EQ(WindowState::maybeOf(&inner), nullptr);
    EXPECT_THROW(WindowState::of(&inner), kit::StateError);
    QWidget content;
    EXPECT_THROW(WindowLayoutProbe(&content, &inner), kit::StateError);
}

}  // namespace
}  // namespace panecraft::client
