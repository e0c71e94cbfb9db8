/*
 * Checks the app's ZynButton at two levels: the pure rules that turn an interaction state into
 * colours, and a real button in a window driven by mouse events and a fake clock. The widget tests
 * compute their expected colours with the same resolveBackground the rule test pins, so a change
 * to that rule shows up first in the rule test.
 */
#include "ui/quillane/design_system/components/buttons/zyn_button.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Focus, hover and press each add 0.15 to the alpha: 0.2 becomes 0.35 with one state, 0.5 with two
// and 0.65 with all three. From 0.9 the sum stops at 1.
TEST(AppZynButtonRules, EachStateRaisesTheAlphaTheOneBeforeLeft) {
    struct Case {
        kit::InteractionState state;
        double alpha, from = 0.2;
    } cases[] = {
        {{}, 0.2},
        {{.pressed = true}, 0.35},
        {{.hovered = true}, 0.35},
        {{.focused = true, .pressed = true}, 0.5},
        {{.focused = true, .hovered = true, .pressed = true}, 0.65},
        // Clamped at 1 along the way.
        {{.focused = true, .hovered = true, .pressed = true}, 1.0, 0.9},
        {{.hovered = true}, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        QColor color(0x25, 0x90, 0xF2);
        color.setAlphaF(float(c.from));
        const QColor resolved = ZynButton::resolveBackground(color, c.state);
        EXPECT_NEAR(resolved.alphaF(), c.alpha, 0.005) << c.from << " pressed " << c.state.pressed;
        // rgb() reports full opacity whatever the alpha is, so this compares red, green and blue
        // alone.
        EXPECT_EQ(resolved.rgb(), color.rgb());
    }
    for (zyn::Brightness brightness : {zyn::Brightness::light, zyn::Brightness::dark}) {
        const zyn::QuillaneThemeData theme = zyn::themeFor(std::nullopt, brightness);
        const auto& scheme = theme.colorScheme();
        EXPECT_EQ(ZynButton::resolveForeground(theme, {}), scheme.textSecondary);
        // A press alone does not change the foreground; hover or focus does, in both brightnesses.
        EXPECT_EQ(ZynButton::resolveForeground(theme, {.pressed = true}), scheme.textSecondary);
        EXPECT_EQ(ZynButton::resolveForeground(theme, {.hovered = true}), scheme.textPrimary);
        EXPECT_EQ(ZynButton::resolveForeground(theme, {.focused = true}), scheme.textPrimary);
    }
}

class AppZynButtonTest : public ::testing::Test {
protected:
    // Declared before the window so that both outlive the widgets, which are destroyed first.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override {
        window.resize(200, 100);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    }
    QPoint centreOf(const QWidget* w) { return w->mapTo(&window, w->rect().center()); }
};

TEST_F(AppZynButtonTest, ARoundFixedBoxWhoseBackgroundFollowsThePress) {
    int presses = 0;
    QColor base(0x25, 0x90, 0xF2);
    base.setAlphaF(0.4f);
    ZynButton* button = makeQuillaneIconButton([&] { ++presses; }, base, &window);
    button->move(40, 30);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus would add to the alpha, and the checks below expect the plain base colour at rest.
    button->clearFocus();
    clock.advance(200ms);
    EXPECT_EQ(button->size(), QSize(24, 24));
    // The 24-pixel icon over the whole box, its own colour kept over the button's.
    auto* icon = qobject_cast<zyn::QuillaneIcon*>(button->child());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->geometry(), QRect(0, 0, 24, 24));
    EXPECT_EQ(icon->props().color, QColor::fromRgba(0xFFF7F7FF));
    // The button offers its content a default colour, which changes with its state, while the
    // icon's own colour stays set in its props.
    EXPECT_EQ(zyn::iconDefaultsAt(icon).color, zyn::ColorScheme::light().textSecondary);
    EXPECT_EQ(button->shownBackground(), base);

    // Each change moves the background linearly to the new state's colour: over 100 ms, or
    // 300 ms into the pressed state.
    const auto expectMoves = [&](const char* step, std::chrono::milliseconds duration) {
        // Reads the start from what is shown and the target from the current state, so it must run
        // right after the event, before the clock moves.
        const double from = button->shownBackground().alphaF();
        const double to = ZynButton::resolveBackground(base, button->state()).alphaF();
        ASSERT_GT(to, from) << step;
        clock.advance(duration / 2);
        EXPECT_NEAR(button->shownBackground().alphaF(), (from + to) / 2, 0.02) << step;
        // The halves fall on whole 16 ms frames: 96 ms splits into 48 and 48. The extra frame
        // brings the total to 112 ms, past the 100 ms a hover takes, and likewise 288 ms becomes
        // 304, past 300.
        clock.advance(duration / 2 + 16ms);
        EXPECT_NEAR(button->shownBackground().alphaF(), to, 0.005) << step;
    };
    QTest::mouseMove(window.windowHandle(), centreOf(button));
    ASSERT_TRUE(button->state().hovered);
    EXPECT_EQ(zyn::iconDefaultsAt(icon).color, zyn::ColorScheme::light().textPrimary);
    expectMoves("hovered", 96ms);
    // The base alpha 0.4 plus 0.15 for hover.
    EXPECT_NEAR(button->shownBackground().alphaF(), 0.55, 0.005);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centreOf(button));
    ASSERT_TRUE(button->state().pressed);
    expectMoves("pressed", 288ms);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, centreOf(button));
    EXPECT_EQ(presses, 1);
    clock.advance(112ms);
    // The target comes from the live state because hover, and possibly focus, remain after the
    // release.
    EXPECT_NEAR(button->shownBackground().alphaF(), ZynButton::resolveBackground(base, button->state()).alphaF(), 0.005);

    // The painted box is round: its corner stays clear, its edge has the colour.
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Pixel (3, 12) is on the left edge at mid-height, inside the circle, where the base colour's
    // blue far exceeds its red; (0, 0) is the corner the circle leaves out.
    EXPECT_GT(qBlue(image.pixel(3, 12)), qRed(image.pixel(3, 12)) + 40);
    EXPECT_LT(qBlue(image.pixel(0, 0)), qRed(image.pixel(0, 0)) + 40);
}

TEST_F(AppZynButtonTest, WithoutAPressActionItIgnoresThePointerAndKeys) {
    auto* label = new QWidget;
    label->setFixedSize(10, 10);
    // The null first value is the missing press action; the size is given, so the 10 by 10 label
    // is centred at (30 - 10) / 2 = 10 and (20 - 10) / 2 = 5.
    auto* button = new ZynButton(label, {nullptr, QColor(Qt::gray), QSizeF(30, 20)}, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(button->size(), QSize(30, 20));
    EXPECT_EQ(label->geometry(), QRect(10, 5, 10, 10));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    // The content takes the button's text style.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), zyn::ColorScheme::light().textSecondary);
    EXPECT_EQ(label->font(), zyn::QuillaneTheme::of(button).textTheme().controlsSingle.toFont());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centreOf(button));
    EXPECT_FALSE(button->state().pressed);
    EXPECT_FALSE(button->hasFocus());
}

}  // namespace
}  // namespace quillane
