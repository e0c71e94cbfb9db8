/*
 * Runs a ToggleIconButton on a fake clock and follows one round trip: a click reports the wanted
 * value, the test hands that value back through setProps, and the fill then fades in over the
 * following frames. Time moves only when the test advances the clock, so the fade can be sampled
 * part way.
 */
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class ToggleIconButtonTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the window and its child button go first, while
    // the clock and its scope still exist.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    std::vector<bool> asked;
    ToggleIconButton* star = nullptr;

    void SetUp() override {
        window.resize(200, 100);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        star = new ToggleIconButton(props(false), &window);
        star->setGeometry(40, 30, 32, 32);
        window.show();
        QApplication::setActiveWindow(&window);
        clock.advance(300ms);
    }
    // The callback only records the request in asked and leaves the button's value alone, so the
    // fill can change only after a test passes new props.
    ToggleIconButton::Props props(bool value) {
        return {.value = value, .onChanged = [this](bool v) { asked.push_back(v); },
                .tooltipWhenOff = QStringLiteral("Add to favorites"), .tooltipWhenOn = QStringLiteral("Remove")};
    }
    QPoint centre() const { return star->mapTo(&window, star->rect().center()); }
};

TEST_F(ToggleIconButtonTest, APressAsksForTheOtherValueWhichThenCrossFadesIn) {
    const zyn::ZynButton::Props& button = star->button()->props();
    EXPECT_EQ(star->button()->size(), QSize(32, 32));
    EXPECT_EQ(button.padding, QMarginsF(2, 2, 2, 2));
    EXPECT_EQ(button.borderRadius, 20);
    EXPECT_EQ(button.tooltip, QStringLiteral("Add to favorites"));
    EXPECT_EQ(button.tooltipOffset, std::optional<double>(16));
    EXPECT_EQ(star->shownFilled(), 0);

    QTest::mouseMove(window.windowHandle(), centre());
    ASSERT_TRUE(star->button()->state().hovered);
    clock.advance(300ms);
    EXPECT_EQ(star->button()->shownBackground().alpha(), 0) << "no background while hovered";
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre());
    ASSERT_EQ(asked, std::vector<bool>{true});
    // The press only asks: the star changes once the value does.
    clock.advance(200ms);
    EXPECT_EQ(star->shownFilled(), 0);

    star->setProps(props(true));
    EXPECT_EQ(star->button()->props().tooltip, QStringLiteral("Remove"));
    // Ease-in-out: well behind linear in the first quarter, about half way at half time (the
    // frames land every 16 ms).
    clock.advance(37ms);
    // At 37 ms at most two 16 ms frames have passed, so the fade has been drawn no further than 32
    // ms; at 75 ms it has reached 64 ms, hence the wide band around one half below.
    EXPECT_GT(star->shownFilled(), 0);
    EXPECT_LT(star->shownFilled(), 0.1);
    clock.advance(38ms);
    EXPECT_GT(star->shownFilled(), 0.25);
    EXPECT_LT(star->shownFilled(), 0.75);
    clock.advance(91ms);
    EXPECT_EQ(star->shownFilled(), 1);

    // Back to the outline, from wherever the fade has got to.
    star->setProps(props(false));
    clock.advance(75ms);
    // Kept to show that reversing a running fade continues from this value instead of jumping back
    // to 0.
    const double between = star->shownFilled();
    EXPECT_GT(between, 0.25);
    EXPECT_LT(between, 0.75);
    star->setProps(props(true));
    clock.advance(16ms);
    EXPECT_GE(star->shownFilled(), between) << "the fade back starts where the other had got to";
    clock.advance(150ms);
    EXPECT_EQ(star->shownFilled(), 1);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre());
    // The list still holds the first click's true; the button is now on, so the second click asks
    // for false.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace quillane
