#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

TEST(CoachmarkRadii, TheGrowingCornerIsSharper) {
    using A = CoachmarkAlignment;
    struct Case {
        A alignment;
        CornerRadii radii;
    } cases[] = {
        {A::bottomLeft, {16, 16, 4, 16}}, {A::topRight, {16, 4, 16, 16}}, {A::topLeft, {4, 16, 16, 16}},
        {A::bottomRight, {16, 16, 16, 4}}, {A::bottomCenter, {16, 16, 16, 16}},
    };
    for (const auto& c : cases) EXPECT_EQ(coachmarkRadii(c.alignment), c.radii) << int(c.alignment);
}

TEST(CoachmarkTest, UnrollsOnItsDriverAndRollsItsCounter) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(400, 300);
    QuillaneTheme::provide(&window, QuillaneThemeData());
    int completed = 0;
    Coachmark::Props props;
    props.title = "Plan your day";
    props.progress = std::pair{2, 6};
    props.subtitle = "Drag tasks into Today.";
    props.onAnimationCompleted = [&] { ++completed; };
    auto* bubble = new Coachmark(props, &window);
    bubble->setGeometry(10, 10, 272, bubble->sizeHint().height());
    window.show();
    EXPECT_LT(bubble->appearance(), 0.01);
    clock.advance(150ms);
    EXPECT_GT(bubble->appearance(), 0.3);
    EXPECT_LT(bubble->appearance(), 1.0);
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(bubble->appearance(), 1.0);
    EXPECT_EQ(completed, 1);
    // The content is in the dark theme.
    EXPECT_TRUE(QuillaneTheme::of(bubble->content()).isDark());

    CoachmarkProgress* progress = bubble->progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_NEAR(progress->shownFraction(), 2.0 / 6, 1e-9);
    progress->setCurrent(3);
    clock.advance(100ms);
    // 2 slides up and out while 3 comes in from below.
    ASSERT_TRUE(progress->leavingOffset().has_value());
    EXPECT_LT(*progress->leavingOffset(), 0);
    EXPECT_GT(progress->arrivingOffset(), 0);
    EXPECT_GT(progress->shownFraction(), 2.0 / 6);
    clock.advance(150ms);
    EXPECT_FALSE(progress->leavingOffset().has_value());
    EXPECT_NEAR(progress->shownFraction(), 3.0 / 6, 1e-9);
    progress->setCurrent(2);
    clock.advance(100ms);
    EXPECT_GT(*progress->leavingOffset(), 0);  // the other way
    EXPECT_LT(progress->arrivingOffset(), 0);

    kit::AnimationDriver outside(&window, {300});
    props.controller = &outside;
    EXPECT_THROW(bubble->setProps(props), kit::StateError);
}

}  // namespace
}  // namespace zyn
