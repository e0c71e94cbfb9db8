/*
 * Checks the checkbox and the switch: the notch cut out for an indicator, the sizes per platform,
 * and how both react to the mouse. The interactive tests show a window, send events through its
 * native handle and step a fake clock to sample spring animations partway and at rest. In these
 * tests the owner applies a change by calling setProps from the callback, which is what starts the
 * animation.
 */
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

TEST(CheckboxNotch, CutsACircleAtTheTopRight) {
    EXPECT_EQ(cutoutDiameter(IndicatorCutout::dot), 10);
    EXPECT_EQ(cutoutDiameter(IndicatorCutout::plusIcon), 12);
    // dot on a 20 box: centre (17, 3), radius 5.
    const QPainterPath dot = checkboxNotchClip(20, 10);
    // A point is cut out when it lies within 5 of the centre: (13, 3) is 4 away and lost, (10.5,
    // 3) is 6.5 away and kept.
    struct Case { QPointF p; bool inside; } cases[] = {
        {{17, 3}, false}, {{13, 3}, false}, {{10.5, 3}, true}, {{17, 9.5}, true}, {{10, 10}, true}, {{2, 2}, true}};
    for (const auto& c : cases) EXPECT_EQ(dot.contains(c.p), c.inside) << c.p.x() << "," << c.p.y();
    EXPECT_FALSE(checkboxNotchClip(20, 12).contains(QPointF(11, 4)));
    // This point is about 6.1 from the dot's centre, so the notch of diameter 10 spares it, while
    // the one of 12 above takes it away.
    EXPECT_TRUE(checkboxNotchClip(20, 10).contains(QPointF(11, 4)));
}

TEST(SwitchMetrics, DesktopAndMobile) {
    using M = ZynToggleButton::Metrics;
    EXPECT_EQ(ZynToggleButton::metricsFor(ZynToggleButtonSize::small), (M{30, 16, 12}));
    EXPECT_EQ(ZynToggleButton::metricsFor(ZynToggleButtonSize::large), (M{34, 20, 16}));
    // Sizes are read from the platform at the time of each call, so the desktop expectations have
    // to come before this scope begins.
    HostPlatformScope mobile({.isAndroid = true});
    EXPECT_EQ(ZynToggleButton::metricsFor(ZynToggleButtonSize::small), (M{40, 24, 20}));
    EXPECT_EQ(ZynToggleButton::metricsFor(ZynToggleButtonSize::large), (M{52, 30, 26}));
}

class TogglesTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override {
        window.resize(200, 100);
        QuillaneTheme::provide(&window, QuillaneThemeData());
    }
    void showWindow() {
        window.show();
        QApplication::setActiveWindow(&window);
        // Parks the pointer in the far corner so that no control starts out hovered. The window
        // must be shown first, since windowHandle() is null until the native window exists.
        QTest::mouseMove(window.windowHandle(), {190, 90});
    }
};

TEST_F(TogglesTest, CheckboxEagerTapAndSpring) {
    std::vector<bool> changes;
    // Declared ahead of the callback, which captures the variable by reference and runs only after
    // the checkbox has been created.
    ZynCheckbox* box = nullptr;
    ZynCheckbox::Props props{.value = false, .size = 20, .iconSize = 16, .borderWidth = 1.5};
    props.onChanged = [&](bool v) {
        changes.push_back(v);
        // The owner applies each change.
        ZynCheckbox::Props next{.value = v, .size = 20, .iconSize = 16, .borderWidth = 1.5};
        // The replacement handler only records. If the second release of the double click were
        // counted too, a second value would appear in changes.
        next.onChanged = box->property("keep").isValid() ? nullptr : std::function<void(bool)>([&](bool w) { changes.push_back(w); });
        box->setProps(next);
    };
    box = new ZynCheckbox(props, &window);
    box->move(20, 20);
    showWindow();
    // An unchecked mark waits at twice its size and fully transparent, ready to shrink into place.
    EXPECT_EQ(box->markScale(), 2);
    EXPECT_EQ(box->markOpacity(), 0);
    EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
    // A double click: only the first release of the series counts.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(changes, (std::vector<bool>{true}));
    clock.advance(96ms);
    EXPECT_EQ(box->markOpacity(), 1);
    EXPECT_NEAR(box->markScale(), 1.2828, 0.001);  // the spring at 96 ms
    clock.advance(112ms);  // about 0.21 s: the spring dips below 1
    // The scale runs from 2 down to 1, so a spring that overshoots carries it below 1: at a
    // progress of 1.05 it would stand at 0.95.
    EXPECT_LT(box->markScale(), 0.96);
    clock.advance(400ms);
    EXPECT_NEAR(box->markScale(), 1, 0.01);
}

TEST_F(TogglesTest, CheckboxStartingCheckedAndInert) {
    auto* checked = new ZynCheckbox({.value = true, .size = 20, .iconSize = 16, .borderWidth = 1.5}, &window);
    auto* inert = new ZynCheckbox({.value = false, .size = 20, .iconSize = 16, .borderWidth = 1.5}, &window);
    inert->move(60, 20);
    showWindow();
    // A box created as checked is at rest from the start; the same scale after 32 ms shows that no
    // entrance is played.
    EXPECT_EQ(checked->markScale(), 1);
    EXPECT_EQ(checked->markOpacity(), 1);
    clock.advance(32ms);
    EXPECT_EQ(checked->markScale(), 1);
    // Inert: no cursor of its own, taps ignored, the hover preview still shows.
    EXPECT_NE(inert->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(window.windowHandle(), {70, 30});
    EXPECT_TRUE(inert->isHovered());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {70, 30});
    EXPECT_EQ(inert->markOpacity(), 0);
}

TEST_F(TogglesTest, SwitchMovesItsKnobOnTheSpringAndShrinksWhilePressed) {
    bool on = false;
    ZynToggleButton* toggle = nullptr;
    toggle = new ZynToggleButton({.isOn = false, .onToggle = [&] {
                                      on = !on;
                                      toggle->setProps({.isOn = on, .onToggle = toggle->property("x").isValid() ? nullptr : std::function<void()>([] {})});
                                  }},
                                 &window);
    toggle->move(20, 20);
    showWindow();
    EXPECT_EQ(toggle->sizeHint(), QSize(30, 16));
    // The knob is 12 wide in a track 16 high, which leaves a margin of 2. At the other end its
    // left edge is 30 - 12 - 2 = 16.
    EXPECT_EQ(toggle->knobLeft(), 2);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {35, 28});
    clock.advance(80ms);
    EXPECT_NEAR(toggle->shownScale(), 0.92, 1e-9);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, {35, 28});
    EXPECT_TRUE(on);
    // The knob overshoots its right end (16) on the spring, then settles there.
    double furthest = 0;
    // The peak falls at no fixed frame, so 20 frames, or 320 ms, are sampled and the largest
    // position is kept.
    for (int i = 0; i < 20; ++i) {
        clock.advance(16ms);
        furthest = std::max(furthest, toggle->knobLeft());
    }
    EXPECT_GT(furthest, 16.2);
    clock.advance(800ms);
    // Exact equality is intended: once settled, the knob must rest on its target and not merely
    // near it.
    EXPECT_EQ(toggle->knobLeft(), 16);
    EXPECT_EQ(toggle->shownTrack(), ColorScheme::light().green);
    EXPECT_EQ(toggle->shownScale(), 1);
}

}  // namespace
}  // namespace zyn
