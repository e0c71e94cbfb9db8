// The peek-a-boo layout's two beats and its desktop targets, widget-free.
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_state.h"
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_layout.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace quillane {
namespace {

// Checks the layout in two halves: its controller alone, with a queue of after-frame callbacks run
// by hand, and the real widget on a fake clock. In both, a peek first makes a slot active with
// height 0, which moves nothing. The panel's measured height is taken over only after the frame
// that measured it, and from then on the content is inset, scaled and shifted by that height.
// `endFrame()` stands for the end of a frame in the first half, and `run()` moves events and clock
// forward in the second.
void expectTargets(const PeekABooTargets& actual, const PeekABooTargets& expected) {
    EXPECT_NEAR(actual.sideInset, expected.sideInset, 1e-12);
    EXPECT_NEAR(actual.fractionalSlide, expected.fractionalSlide, 1e-12);
    EXPECT_NEAR(actual.translation.x(), expected.translation.x(), 1e-12);
    EXPECT_NEAR(actual.translation.y(), expected.translation.y(), 1e-12);
    EXPECT_NEAR(actual.scale, expected.scale, 1e-12);
}

class PeekABooTest : public ::testing::Test {
protected:
    void endFrame() {
        // The list is emptied before its callbacks run, so one that schedules another adds it to
        // the next frame and doesn't change the vector being walked.
        auto callbacks = std::exchange(afterFrame, {});
        for (auto& callback : callbacks) callback();
    }
    std::vector<std::function<void()>> afterFrame;
    // Declared after the queue its scheduler writes to, so the queue exists first and is destroyed
    // last.
    PeekABooController layout{[this](std::function<void()> callback) { afterFrame.push_back(std::move(callback)); }};
};

TEST_F(PeekABooTest, APeekShowsThePanelFirstAndMovesTheContentOnceItIsMeasured) {
    std::vector<QString> states;
    layout.addListener([&] { states.push_back(layout.state().toString()); });
    layout.peekFromTop();
    EXPECT_EQ(desktopPeekABooTargets(layout.state()).translation, QPointF(0, 0));
    EXPECT_FALSE(layout.state().isPeeking());
    layout.slotHeightChanged(PeekABooLayoutSlot::topSlot, 120);
    EXPECT_FALSE(layout.state().isPeeking());  // not during the frame that measured it
    endFrame();
    EXPECT_TRUE(layout.state().isPeeking());
    // A top panel of 120 pushes the content 120 down, while the slide of -0.05 takes it up by that
    // part of its own height.
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{64, -0.05, QPointF(0, 120), 0.9});

    // The panel grows: the content follows. Then straight to the bottom slot.
    layout.slotHeightChanged(PeekABooLayoutSlot::topSlot, 150);
    endFrame();
    layout.peekFromBottom();
    // Changing slots drops the old height to 0, so inset, shift and scale are back at rest until
    // the new panel is measured. The slide depends on the slot alone and is already 0.05.
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{0, 0.05, QPointF(0, 0), 1});
    layout.slotHeightChanged(PeekABooLayoutSlot::bottomSlot, 80);
    endFrame();
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{64, 0.05, QPointF(0, -80), 0.9});
    layout.stopPeeking();
    layout.stopPeeking();  // equal: nothing changes
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{});
    // One entry for each real change. The second `stopPeeking()` leaves the state equal and so
    // notifies nobody.
    EXPECT_EQ(states, (std::vector<QString>{
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.topSlot, height: 0.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.topSlot, height: 120.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.topSlot, height: 150.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.bottomSlot, height: 0.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.bottomSlot, height: 80.0}",
                          "_PeekABooState{activeSlot: null, height: 0.0}",
                      }));
}

// The height report is queued before `dispose()` and run after it, so the callback itself has to
// notice that the controller is gone. The height stays at the 0 set by `peekFromBottom()`.
TEST_F(PeekABooTest, AReportThatArrivesAfterTheLayoutWentAwayChangesNothing) {
    layout.peekFromBottom();
    layout.slotHeightChanged(PeekABooLayoutSlot::bottomSlot, 50);
    layout.dispose();
    endFrame();
    EXPECT_EQ(layout.state().height, 0);
}

// A panel of a fixed height.
class Panel final : public QWidget {
public:
    explicit Panel(int height, QWidget* parent) : QWidget(parent), height_(height) {}
    void setPanelHeight(int height) {
        height_ = height;
        // Tells the parent that the size hint has changed. Without it the layout would not learn
        // of the new height.
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(100, height_); }

private:
    int height_;
};

class PeekABooLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        auto* content = new QPushButton(QStringLiteral("content"));
        // Counts the clicks that get through to the content's own button.
        QObject::connect(content, &QPushButton::clicked, [this] { ++contentClicks; });
        PeekABooLayout::Props props;
        // `top` is set anew whenever the panel is built, so it is only good while that panel is
        // shown.
        props.topSlotBuilder = [this](QWidget* parent) { return top = new Panel(120, parent); };
        props.bottomSlotBuilder = [](QWidget* parent) { return new Panel(80, parent); };
        props.child = content;
        layout = new PeekABooLayout(std::move(props), &window);
        layout->setGeometry(window.rect());
        window.show();
        // With 0 only pending events are handled and the clock stays where it is.
        run(0);
    }
    // Steps whole frames of 16 ms: 400 is 25 steps, enough for the measuring and the movement
    // after it.
    void run(int ms) {
        QApplication::processEvents();
        for (int t = 0; t < ms; t += 16) {
            clock.elapse(std::chrono::milliseconds(16));
            QApplication::processEvents();
        }
    }

    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    PeekABooLayout* layout = nullptr;
    Panel* top = nullptr;
    int contentClicks = 0;
};

TEST_F(PeekABooLayoutTest, TheContentStepsAsideAFrameAfterThePanelAndAPressBringsItBack) {
    layout->controller().peekFromTop();
    ASSERT_TRUE(layout->panel(PeekABooLayoutSlot::topSlot));
    EXPECT_EQ(layout->shownContentRect(), QRectF(0, 0, 800, 600));  // not moved yet
    run(400);
    EXPECT_EQ(layout->state(), (PeekABooState{PeekABooLayoutSlot::topSlot, 120}));
    // 64 in from both sides, down by the panel and 0.05 of its height up, at 0.9.
    const QRectF shown = layout->shownContentRect();
    EXPECT_NEAR(shown.left(), 64, 1e-6);
    // The rectangle is the one before scaling: 800 - 2 * 64 = 672. The 0.9 is reported separately
    // by `shownScale()`.
    EXPECT_NEAR(shown.width(), 800 - 128, 1e-6);
    // 120 - 30 = 90.
    EXPECT_NEAR(shown.top(), 120 - 0.05 * 600, 1e-6);
    EXPECT_NEAR(layout->shownScale(), 0.9, 1e-9);
    EXPECT_NEAR(layout->shownRadius(), 20, 1e-9);

    // A taller panel moves the content on.
    top->setPanelHeight(150);
    // The new height comes in through the size hint, and the top moves from 90 to 150 - 30 = 120.
    run(400);
    EXPECT_EQ(layout->state().height, 150);
    EXPECT_NEAR(layout->shownContentRect().top(), 150 - 0.05 * 600, 1e-6);

    // A press on the content reaches the layout, not the content's button.
    const QPoint inside = layout->mapTo(&window, layout->shownContentRect().center().toPoint());
    // `QTest` sends events straight to the widget it is given, so the topmost one at this point is
    // looked up first, as a real press would find it.
    QWidget* under = window.childAt(inside);
    ASSERT_TRUE(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, inside));
    EXPECT_EQ(contentClicks, 0);
    // State and panel are reset at once by the press, while the content still needs the run below
    // to get back to its place.
    EXPECT_EQ(layout->state(), PeekABooState{});
    EXPECT_FALSE(layout->panel(PeekABooLayoutSlot::topSlot));
    run(400);
    EXPECT_EQ(layout->shownContentRect(), QRectF(0, 0, 800, 600));
    EXPECT_NEAR(layout->shownScale(), 1, 1e-9);
}

TEST_F(PeekABooLayoutTest, FromTheTopSlotStraightToTheBottomSlot) {
    layout->controller().peekFromTop();
    run(400);
    layout->controller().peekFromBottom();
    // The old panel is gone and the new one built within the call, before any event or frame.
    EXPECT_FALSE(layout->panel(PeekABooLayoutSlot::topSlot));
    ASSERT_TRUE(layout->panel(PeekABooLayoutSlot::bottomSlot));
    run(400);
    EXPECT_EQ(layout->state(), (PeekABooState{PeekABooLayoutSlot::bottomSlot, 80}));
    // The mirror image of the top slot: up by the panel's 80 and down by 0.05 * 600 = 30, which
    // gives -50.
    EXPECT_NEAR(layout->shownContentRect().top(), -80 + 0.05 * 600, 1e-6);
}

}  // namespace
}  // namespace quillane
