// The peek-a-boo layout's two beats and its desktop targets, widget-free.
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillane {
namespace {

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
        auto callbacks = std::exchange(afterFrame, {});
        for (auto& callback : callbacks) callback();
    }
    std::vector<std::function<void()>> afterFrame;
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
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{64, -0.05, QPointF(0, 120), 0.9});

    // The panel grows: the content follows. Then straight to the bottom slot.
    layout.slotHeightChanged(PeekABooLayoutSlot::topSlot, 150);
    endFrame();
    layout.peekFromBottom();
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{0, 0.05, QPointF(0, 0), 1});
    layout.slotHeightChanged(PeekABooLayoutSlot::bottomSlot, 80);
    endFrame();
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{64, 0.05, QPointF(0, -80), 0.9});
    layout.stopPeeking();
    layout.stopPeeking();  // equal: nothing changes
    expectTargets(desktopPeekABooTargets(layout.state()), PeekABooTargets{});
    EXPECT_EQ(states, (std::vector<QString>{
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.topSlot, height: 0.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.topSlot, height: 120.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.topSlot, height: 150.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.bottomSlot, height: 0.0}",
                          "_PeekABooState{activeSlot: PeekABooLayoutSlot.bottomSlot, height: 80.0}",
                          "_PeekABooState{activeSlot: null, height: 0.0}",
                      }));
}

TEST_F(PeekABooTest, AReportThatArrivesAfterTheLayoutWentAwayChangesNothing) {
    layout.peekFromBottom();
    layout.slotHeightChanged(PeekABooLayoutSlot::bottomSlot, 50);
    layout.dispose();
    endFrame();
    EXPECT_EQ(layout.state().height, 0);
}

}  // namespace
}  // namespace quillane
