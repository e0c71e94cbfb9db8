#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/app_layout/card_layout.h"

#include "kit/async/fake_clock.h"

#include <QLabel>

#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class AppLayoutTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
};

TEST_F(AppLayoutTest, HidingTheSidebarSlidesItOutFrameByFrame) {
    QWidget window;
    window.resize(1600, 900);
    int toggles = 0;
    AppLayout::Props props;
    props.sidebar = new QLabel("sidebar");
    props.content = new QLabel("content");
    props.onToggleAutoHide = [&] { ++toggles; };
    auto* layout = new AppLayout(props, &window);
    layout->resize(1600, 900);
    window.show();
    std::vector<double> widths;
    layout->onDimensionsChanged([&](AppLayoutDimensions d) { widths.push_back(d.sidebarWidth); });
    EXPECT_EQ(layout->dimensions().sidebarWidth, 260);
    EXPECT_EQ(props.sidebar->geometry(), QRect(0, 0, 260, 900));

    props.autoHide = true;
    layout->setProps(props);
    for (int i = 0; i < 15; ++i) clock.elapse(16ms);
    ASSERT_GE(widths.size(), 5u) << "the width passes through values on the frames of the slide";
    for (std::size_t i = 1; i < widths.size(); ++i) EXPECT_LT(widths[i], widths[i - 1]);
    EXPECT_EQ(widths.back(), 0);
    EXPECT_EQ(layout->sidebarOffset(), -1);
    EXPECT_FALSE(props.sidebar->isVisible());

    // Auto-hide off again: the sidebar comes back with its room.
    props.autoHide = false;
    layout->setProps(props);
    for (int i = 0; i < 15; ++i) clock.elapse(16ms);
    EXPECT_EQ(layout->dimensions().sidebarWidth, 260);
    EXPECT_EQ(toggles, 0);
}

TEST_F(AppLayoutTest, TheWidthRuleAsksTheOwnerAndAFlagChangedWhileInactiveLandsOnActivation) {
    QWidget window;
    AppLayout::Props props;
    props.sidebar = new QLabel("sidebar");
    props.content = new QLabel("content");
    int toggles = 0;
    AppLayout* layout = nullptr;
    props.onToggleAutoHide = [&] {
        ++toggles;
        AppLayout::Props next = layout->props();
        next.autoHide = !next.autoHide;
        layout->setProps(next);
    };
    layout = new AppLayout(props, &window);
    layout->resize(1600, 900);
    window.show();
    clock.flush();
    layout->resize(899, 900);
    EXPECT_EQ(toggles, 1);
    for (int i = 0; i < 15; ++i) clock.elapse(16ms);
    EXPECT_EQ(layout->dimensions().sidebarWidth, 0);
    EXPECT_TRUE(layout->props().autoHide);

    // Widened behind another window: the flag flips but nothing moves until activation.
    layout->windowStateChanged(false);
    layout->resize(900, 900);
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(layout->props().autoHide);
    for (int i = 0; i < 15; ++i) clock.elapse(16ms);
    EXPECT_EQ(layout->dimensions().sidebarWidth, 0);
    layout->windowStateChanged(true);
    for (int i = 0; i < 15; ++i) clock.elapse(16ms);
    EXPECT_EQ(layout->dimensions().sidebarWidth, 260) << "activation runs both controllers to the flag";
}

TEST_F(AppLayoutTest, WithoutASidebarNothingTakesRoom) {
    QWidget window;
    AppLayout::Props props;
    props.content = new QLabel("content");
    auto* layout = new AppLayout(props, &window);
    layout->resize(1000, 600);
    window.show();
    EXPECT_EQ(layout->dimensions().sidebarWidth, 0);
    EXPECT_EQ(props.content->geometry(), QRect(0, 0, 1000, 600));
}

TEST_F(AppLayoutTest, CardsTakeTheirColumnsAndASecondCardSlidesIn) {
    QWidget window;
    std::vector<bool> taps;
    CardLayout::Props props{260, 10, 10, true, true, Qt::white, QStringLiteral("Inbox"), [&](bool single) { taps.push_back(single); }};
    auto* cards = new CardLayout(props, &window);
    cards->resize(1600, 900);
    window.show();
    auto* first = new QLabel("first");
    cards->setCards({{"/inbox", first}});
    for (int i = 0; i < 20; ++i) clock.elapse(16ms);
    EXPECT_FALSE(cards->isSingleColumnLayout());
    const double shared = 1600 - 260 - 30;
    const double hero = 400.0 / shared;
    // The single card and the hero panel share the row exactly.
    EXPECT_NEAR(cards->cardGeometry(0).width(), shared * (twoColumnDimensions.hero - hero + twoColumnDimensions.singleItem), 1);
    EXPECT_EQ(cards->cardGeometry(0).left(), 270);
    EXPECT_EQ(cards->spineState(), SpineState::gone);

    auto* second = new QLabel("second");
    cards->setCards({{"/inbox", first}, {"/inbox/tasks/T", second}});
    clock.elapse(16ms);
    clock.elapse(16ms);
    const int midway = cards->cardGeometry(1).left();
    for (int i = 0; i < 30; ++i) clock.elapse(16ms);
    const int settled = cards->cardGeometry(1).left();
    EXPECT_GT(midway, settled) << "the second card comes in from the right";
    EXPECT_NEAR(cards->cardGeometry(0).width(), shared * twoColumnDimensions.firstItem, 1);
    EXPECT_NEAR(cards->cardGeometry(1).width(), shared * twoColumnDimensions.secondary, 1);
    EXPECT_EQ(cards->heroOpacity(), 0);
    EXPECT_EQ(cards->spineState(), SpineState::hiding);

    // One column below 1250: a third card scrolls the first out of view and the spine peeks.
    cards->resize(1000, 900);
    auto* third = new QLabel("third");
    cards->setCards({{"/inbox", first}, {"/inbox/tasks/T", second}, {"/inbox/tasks/T/tasks/S", third}});
    for (int i = 0; i < 30; ++i) clock.elapse(16ms);
    EXPECT_TRUE(cards->isSingleColumnLayout());
    EXPECT_DOUBLE_EQ(cards->scrollOffset(), cards->maxScrollExtent());
    EXPECT_EQ(cards->spineState(), SpineState::peeking);
    // The spine slides its 48-wide column into view right of the sidebar.
    EXPECT_EQ(cards->spineLeft(), 260 - 80);
    EXPECT_TRUE(cards->spine()->isVisible());
    auto* back = cards->spine()->findChild<QWidget*>(QStringLiteral("spineBack"));
    ASSERT_TRUE(back);
    auto* button = dynamic_cast<zyn::ZynIconButton*>(back);
    ASSERT_TRUE(button);
    button->props().onPressed();
    EXPECT_EQ(taps, std::vector<bool>{true});
    cards->setCards({});
    EXPECT_TRUE(cards->cards().empty());
}

}  // namespace
}  // namespace quillane
