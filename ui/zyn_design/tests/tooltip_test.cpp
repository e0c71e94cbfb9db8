#include "kit/async/fake_clock.h"
#include "kit/widgets/interaction.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

TEST(TooltipPlacement, PositionRule) {
    const QSizeF overlay(400, 300);
    struct Case { QSizeF label; QPointF target; double v; bool preferBelow; QPointF expected; } cases[] = {
        {{80, 28}, {200, 150}, 10, true, {160, 160}},   // both fit: below preferred
        {{80, 28}, {200, 150}, 10, false, {160, 112}},  // both fit: above preferred
        {{80, 28}, {200, 280}, 10, true, {160, 242}},   // only above fits
        {{80, 28}, {200, 15}, 10, false, {160, 25}},    // only below fits
        {{80, 290}, {200, 150}, 10, true, {160, 160}},  // neither: the preferred side, top at ty + v
        {{80, 290}, {200, 295}, 10, true, {160, 290}},  // ... but 10 above the bottom at most
        {{80, 290}, {200, 5}, 10, false, {160, 10}},    // above: 10 below the top at least
        {{385, 28}, {30, 150}, 10, true, {7.5, 160}},   // wider than the overlay less 20: centred
        {{80, 28}, {5, 150}, 10, true, {10, 160}},      // clamped to the left margin
        {{80, 28}, {395, 150}, 10, true, {310, 160}},   // and to the right one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tooltipPosition(overlay, c.label, c.target, c.v, c.preferBelow), c.expected)
            << c.target.x() << "," << c.target.y();
    }
}

class TooltipTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QWidget* outer = nullptr;
    QWidget* inner = nullptr;

    void SetUp() override {
        window.resize(400, 300);
        QuillaneTheme::provide(&window, QuillaneThemeData());
        outer = new QWidget(&window);
        outer->setGeometry(100, 100, 200, 100);
        inner = new QWidget(outer);
        inner->setGeometry(50, 25, 100, 50);
        window.show();
        QApplication::setActiveWindow(&window);
        // The pointer starts inside the window, away from the controls.
        moveTo({5, 5});
        moveTo({6, 6});
    }
    void moveTo(QPoint p) { QTest::mouseMove(window.windowHandle(), p); }
};

TEST_F(TooltipTest, DelayFadeAndPressHidesUntilReentered) {
    auto* tip = new ZynTooltip(outer, {.message = "Outer"});
    moveTo({110, 110});
    clock.advance(384ms);
    EXPECT_FALSE(tip->hasEntry());
    // Leaving before 400 ms cancels the show.
    moveTo({10, 10});
    clock.advance(400ms);
    EXPECT_FALSE(tip->hasEntry());
    moveTo({110, 110});
    clock.advance(400ms);
    ASSERT_TRUE(tip->hasEntry());
    EXPECT_TRUE(tip->label()->isVisible());
    clock.advance(64ms);
    EXPECT_NEAR(tip->labelOpacity(), 1.0, 0.01);
    // Centred below the control's centre (200, 150) by 10.
    EXPECT_EQ(tip->label()->geometry().top(), 160);
    EXPECT_NEAR(tip->label()->geometry().center().x(), 200, 1);
    EXPECT_EQ(tip->label()->height(), 28);
    // A press anywhere removes it at once; resting on, it does not come back.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {110, 110});
    EXPECT_FALSE(tip->hasEntry());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, {110, 110});
    clock.advance(800ms);
    EXPECT_FALSE(tip->hasEntry());
    moveTo({10, 10});
    moveTo({110, 110});
    clock.advance(400ms);
    EXPECT_TRUE(tip->hasEntry());
    // Leaving fades it out and removes it.
    moveTo({10, 10});
    clock.advance(80ms);
    EXPECT_FALSE(tip->hasEntry());
}

// The platform's long-press time.
std::chrono::milliseconds holdTime() {
    return std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

TEST_F(TooltipTest, LongPressShowsItAndTheReleaseFadesItLater) {
    auto* tip = new ZynTooltip(outer, {.message = "Outer", .showOnHover = false});
    // Without hover showing, resting on the control shows nothing.
    moveTo({110, 110});
    clock.advance(1000ms);
    EXPECT_FALSE(tip->hasEntry());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {110, 110});
    clock.advance(holdTime() - 20ms);
    EXPECT_FALSE(tip->hasEntry());
    clock.advance(20ms);
    ASSERT_TRUE(tip->hasEntry());
    clock.advance(80ms);
    EXPECT_NEAR(tip->labelOpacity(), 1.0, 0.01);
    EXPECT_EQ(tip->label()->geometry().top(), 160);
    // Still held: it stays. The release fades it out 400 ms later (40 ms fade).
    clock.advance(1000ms);
    ASSERT_TRUE(tip->hasEntry());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, {110, 110});
    clock.advance(380ms);
    ASSERT_TRUE(tip->hasEntry());
    EXPECT_NEAR(tip->labelOpacity(), 1.0, 0.01);
    clock.advance(100ms);
    EXPECT_FALSE(tip->hasEntry());
    // The next hover still shows nothing.
    moveTo({120, 120});
    clock.advance(1000ms);
    EXPECT_FALSE(tip->hasEntry());
}

TEST_F(TooltipTest, ShortMovedOrOutsidePressesAreNoLongPress) {
    auto* tip = new ZynTooltip(outer, {.message = "Outer", .showOnHover = false});
    struct Case { const char* name; QPoint press; QPoint moveTo; bool releaseEarly; } cases[] = {
        {"released before the time", {110, 110}, {110, 110}, true},
        {"moved past the slop", {110, 110}, {110 + 2 * int(kit::PointerArena::slop()) + 2, 110}, false},
        {"pressed outside the control", {50, 50}, {50, 50}, false},
    };
    for (const auto& c : cases) {
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, c.press);
        if (c.moveTo != c.press) QTest::mouseMove(window.windowHandle(), c.moveTo);
        if (c.releaseEarly) {
            clock.advance(holdTime() / 2);
            QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, c.press);
        }
        clock.advance(holdTime() + 100ms);
        EXPECT_FALSE(tip->hasEntry()) << c.name;
        if (!c.releaseEarly) QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, c.moveTo);
        clock.advance(1000ms);
    }
    // A press held within the slop still counts.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {110, 110});
    QTest::mouseMove(window.windowHandle(), {112, 111});
    clock.advance(holdTime() + 16ms);
    EXPECT_TRUE(tip->hasEntry());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, {112, 111});
}

TEST_F(TooltipTest, LongPressOnAButtonWinsOverItsClick) {
    int clicks = 0;
    auto* interaction = new kit::ButtonInteraction(inner);
    interaction->setOnPressed([&clicks] { ++clicks; });
    auto* tip = new ZynTooltip(inner, {.message = "Inner", .showOnHover = false});
    // A plain click still clicks and shows no tooltip.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {200, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tip->hasEntry());
    // A long press shows the tooltip; its release clicks nothing.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {200, 150});
    clock.advance(holdTime() + 16ms);
    EXPECT_TRUE(tip->hasEntry());
    EXPECT_FALSE(interaction->state().pressed);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, {200, 150});
    EXPECT_EQ(clicks, 1);
    clock.advance(500ms);
    EXPECT_FALSE(tip->hasEntry());
    moveTo({10, 10});
}

TEST_F(TooltipTest, InnerConcealsOuterAndRevealsItOnLeaving) {
    auto* outerTip = new ZynTooltip(outer, {.message = "Outer"});
    auto* innerTip = new ZynTooltip(inner, {.message = "Inner"});
    moveTo({110, 110});
    clock.advance(464ms);
    ASSERT_TRUE(outerTip->hasEntry());
    moveTo({200, 150});
    clock.advance(464ms);
    ASSERT_TRUE(innerTip->hasEntry());
    EXPECT_TRUE(outerTip->isConcealed());
    EXPECT_FALSE(outerTip->label()->isVisible());
    EXPECT_EQ(kit::WindowContext::of(&window).openedTooltips().size(), 2);
    moveTo({110, 110});
    clock.advance(80ms);
    EXPECT_FALSE(innerTip->hasEntry());
    EXPECT_FALSE(outerTip->isConcealed());
    EXPECT_TRUE(outerTip->label()->isVisible());
}

TEST_F(TooltipTest, TwoWindowsKeepSeparateTooltipLists) {
    QWidget other;
    other.resize(200, 200);
    QuillaneTheme::provide(&other, QuillaneThemeData());
    auto* control = new QWidget(&other);
    control->setGeometry(0, 0, 100, 100);
    auto* otherTip = new ZynTooltip(control, {.message = "Other"});
    other.show();
    auto* tip = new ZynTooltip(outer, {.message = "Outer"});
    EXPECT_TRUE(otherTip->ensureTooltipVisible());
    EXPECT_TRUE(tip->ensureTooltipVisible());
    EXPECT_FALSE(tip->ensureTooltipVisible());
    // Each window keeps its own label: neither conceals the other.
    EXPECT_FALSE(otherTip->isConcealed());
    EXPECT_EQ(kit::WindowContext::of(&other).openedTooltips().size(), 1);
    EXPECT_EQ(kit::WindowContext::of(&window).openedTooltips().size(), 1);
}

}  // namespace
}  // namespace zyn
