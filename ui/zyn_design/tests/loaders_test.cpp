/*
 * Checks the placeholders and containers shown around loading content: a delayed ghost box,
 * helpers that size themselves to text or a child, and a switcher that fades between states.
 * Delays and fades run on a fake clock, so the tests can stop just before and just after a
 * deadline.
 */
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/loaders/state_switcher.h"

#include <QGraphicsOpacityEffect>

#include <QWidget>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

class LoadersTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override { QuillaneTheme::provide(&window, QuillaneThemeData()); }
};

TEST_F(LoadersTest, GhostTownShowsAfterItsDelayAndKeepsItsSpace) {
    auto* town = new GhostTown(new GhostTownBox({100, 20}, GhostShape::rectangle), 500, &window);
    window.show();
    EXPECT_EQ(town->sizeHint(), QSize(100, 20));
    // 496 and 496 + 16 = 512 ms are the frame times on either side of the 500 ms delay.
    clock.advance(496ms);
    EXPECT_FALSE(town->isShown());
    clock.advance(16ms);
    EXPECT_TRUE(town->isShown());
    clock.advance(752ms);
    EXPECT_GT(town->shimmerPhase(), 0.4);
    auto* atOnce = new GhostTown(new GhostTownBox({10, 10}, GhostShape::circle), 0, &window);
    // A delay of 0 shows the box during construction, without the clock moving.
    EXPECT_TRUE(atOnce->isShown());
}

TEST_F(LoadersTest, ReplacedBeforeTheDelayNeverShows) {
    auto* town = new GhostTown(new GhostTownBox({100, 20}, GhostShape::rectangle), 500, &window);
    window.show();
    clock.advance(300ms);
    delete town;
    // Deleting the placeholder must also cancel its timer; otherwise the timer would fire on freed
    // memory 200 ms later.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(400ms);  // nothing fires on the dead placeholder
    // A new delay restarts the wait.
    auto* other = new GhostTown(new GhostTownBox({100, 20}, GhostShape::rectangle), 500, &window);
    clock.advance(400ms);
    // The wait starts over at 400 ms, so the box is due at 400 + 300 = 700 ms: still hidden at
    // 600, shown at 700. Time already waited does not count.
    other->setDelay(300);
    clock.advance(200ms);
    EXPECT_FALSE(other->isShown());
    clock.advance(100ms);
    EXPECT_TRUE(other->isShown());
}

TEST_F(LoadersTest, ShapesPillAndOffsetBox) {
    const kit::TextStyle h1 = QuillaneTypography::light().h1;
    GhostTownBox* text = ghostTownText("Loading list title", h1, &window);
    const kit::TextMetrics m = kit::layoutText("Loading list title", h1, 0);
    EXPECT_EQ(text->sizeHint(), QSize(static_cast<int>(std::ceil(m.longestLine)), 48));
    EXPECT_EQ(text->shape(), GhostShape::rectangle);
    ZynPill pill("New", &window);
    EXPECT_EQ(pill.sizeHint().height(), 24);
    auto* icon = new QWidget;
    icon->setFixedSize(16, 16);
    OffsetBox compact(icon, true, &window);
    // Compact height is at least 24, with the child centred: (24 - 16) / 2 = 4. A child of 40
    // stretches the box to 40, and without the compact flag the minimum is 30.
    EXPECT_EQ(compact.sizeHint().height(), 24);
    window.show();
    compact.resize(compact.sizeHint());
    EXPECT_EQ(icon->y(), 4);
    auto* tall = new QWidget;
    tall->setFixedSize(16, 40);
    EXPECT_EQ(OffsetBox(tall, true).sizeHint().height(), 40);
    auto* small = new QWidget;
    small->setFixedSize(16, 16);
    EXPECT_EQ(OffsetBox(small, false).sizeHint().height(), 30);
}

// A changed key starts a 192 ms fade, sampled halfway and at its end. The new child's opacity
// equals the progress, and its effect is removed when the fade is done.
TEST_F(LoadersTest, StateSwitcherCrossFadesOnANewKeyOnly) {
    auto* switcher = new StateSwitcher(&window);
    switcher->resize(100, 40);
    switcher->setChild(new QWidget, "loading");
    window.show();
    EXPECT_FALSE(switcher->isSwitching());
    auto* content = new QWidget;
    switcher->setChild(content, "content");
    ASSERT_TRUE(switcher->isSwitching());
    EXPECT_EQ(switcher->progress(), 0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(content->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 0);
    clock.advance(96ms);
    EXPECT_GT(switcher->progress(), 0);
    EXPECT_LT(switcher->progress(), 1);
    EXPECT_EQ(effect->opacity(), switcher->progress());
    clock.advance(96ms);
    EXPECT_EQ(switcher->progress(), 1);
    EXPECT_FALSE(switcher->isSwitching());
    EXPECT_EQ(content->graphicsEffect(), nullptr);
    // The same key replaces at once.
    auto* again = new QWidget;
    switcher->setChild(again, "content");
    EXPECT_FALSE(switcher->isSwitching());
    EXPECT_EQ(switcher->child(), again);
}

}  // namespace
}  // namespace zyn
