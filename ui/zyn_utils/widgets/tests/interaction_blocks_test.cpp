/*
 * Sends real mouse and key events to a shown window and checks what the hover, press, tap and
 * button widgets report. Events go to the window's native handle, so Qt picks the receiving widget
 * as it would for a user, which also covers clicks on nested children. Each test places its widget
 * at (20, 20), calls show(), then plays events and compares the recorded callbacks with the
 * expected sequence. The fake clock matters where a state is held until the next frame.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/scope.h"
#include "ui/zyn_utils/widgets/interaction_blocks.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

// The window is the last member and so the first destroyed, while the clock scope is still in
// place. It also outlives the locals of a test body, which matters for callbacks that record into
// them.
class InteractionBlocksTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override { window.resize(300, 200); }
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus starts on the window itself, so a widget under test gains it through the test's
        // own action.
        window.setFocus();
        // Parks the pointer in the far corner, outside the widgets under test, so that hovering
        // starts as false.
        QTest::mouseMove(handle(), {295, 195});
    }
    // Null until the window has been created natively, so events can be sent after show() and not
    // before.
    QWindow* handle() { return window.windowHandle(); }
};

TEST_F(InteractionBlocksTest, HoverBuilderRebuildsOnlyOnChange) {
    std::vector<bool> hovers;
    auto* child = new QWidget;
    auto* hover = new HoverBuilder(child, [&](bool h) { hovers.push_back(h); }, Qt::PointingHandCursor, &window);
    hover->setGeometry(20, 20, 100, 50);
    int dependants = 0;
    new kit::ScopeDependency<HoverScope>(child, [&] { ++dependants; });
    show();
    EXPECT_EQ(HoverScope::of(child), false);
    EXPECT_EQ(HoverScope::of(&window), std::nullopt);
    QTest::mouseMove(handle(), {40, 40});
    QTest::mouseMove(handle(), {60, 40});  // a second move inside changes nothing
    EXPECT_EQ(hovers, (std::vector<bool>{true}));
    EXPECT_EQ(HoverScope::of(child), true);
    QTest::mouseMove(handle(), {200, 150});
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
    EXPECT_EQ(HoverScope::of(child), false);
    // One notification for entering and one for leaving; the second move inside adds none.
    EXPECT_EQ(dependants, 2);
    EXPECT_EQ(hover->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(InteractionBlocksTest, TactileBuilderPressAndTapOnlyWhileEnabled) {
    std::vector<QString> events;
    auto* inner = new QPushButton("inner");
    int innerClicks = 0;
    QObject::connect(inner, &QPushButton::clicked, [&] { ++innerClicks; });
    auto* tactile = new TactileBuilder(inner, [&] { events.push_back("tap"); },
                                       [&](bool p) { events.push_back(p ? "pressed" : "released"); }, true, &window);
    tactile->setGeometry(20, 20, 100, 40);
    show();
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {50, 40});
    // The press state is cleared before the tap is reported, so a tap handler already sees the
    // widget released.
    EXPECT_EQ(events, (std::vector<QString>{"pressed", "released", "tap"}));
    EXPECT_EQ(innerClicks, 1);  // the button inside still got its click
    events.clear();
    // Disabled while pressed: the release still clears, no tap.
    QTest::mousePress(handle(), Qt::LeftButton, {}, {50, 40});
    tactile->setEnabled(false);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, {50, 40});
    EXPECT_EQ(events, (std::vector<QString>{"pressed", "released"}));
    events.clear();
    // Pressing while disabled reports nothing at all, unlike the release above, which ended a
    // press begun while enabled.
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {50, 40});
    EXPECT_TRUE(events.empty());
}

TEST_F(InteractionBlocksTest, PointerDownOrHoveredStaysActiveWhileHeldOutside) {
    std::vector<bool> active;
    auto* area = new PointerDownOrHovered(nullptr, [&](bool a) { active.push_back(a); }, std::nullopt, &window);
    area->setGeometry(20, 20, 100, 40);
    show();
    QTest::mouseMove(handle(), {50, 40});
    QTest::mousePress(handle(), Qt::LeftButton, {}, {50, 40});
    QTest::mouseMove(handle(), {250, 150});  // leaves while held
    EXPECT_TRUE(area->isActive());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, {250, 150});
    EXPECT_FALSE(area->isActive());
    // Hover and press merge into one state: pressing while hovered reports nothing new, leaving
    // while held keeps it active, and the release outside ends it.
    EXPECT_EQ(active, (std::vector<bool>{true, false}));
}

TEST_F(InteractionBlocksTest, UserInteractionBuilderShowsAQuickClickForOneFrame) {
    std::vector<QSet<UserInteractionState>> changes;
    auto* builder = new UserInteractionBuilder(nullptr, [&](const QSet<UserInteractionState>& s) { changes.push_back(s); },
                                               &window);
    builder->setGeometry(20, 20, 100, 40);
    show();
    EXPECT_EQ(builder->focusPolicy(), Qt::ClickFocus);  // Tab skips it
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {50, 40});
    // The click is already over, but no frame has passed on the fake clock, so the pressed state
    // is still held for display.
    EXPECT_TRUE(builder->states().contains(UserInteractionState::pressed));
    EXPECT_TRUE(builder->states().contains(UserInteractionState::hovered));
    EXPECT_TRUE(builder->states().contains(UserInteractionState::focused));
    clock.advance(16ms);  // the next frame
    EXPECT_FALSE(builder->states().contains(UserInteractionState::pressed));
    // Each change reported once.
    int pressedOn = 0;
    for (const auto& s : changes) pressedOn += s.contains(UserInteractionState::pressed) ? 1 : 0;
    // A reported set lists all current states, so `pressed` can appear again when another state
    // changes during the hold; hence a lower bound and not an exact count.
    EXPECT_GE(pressedOn, 1);
    EXPECT_FALSE(changes.back().contains(UserInteractionState::pressed));
    // (Before the recording vector goes: the window, which outlives it, would report the focus
    // leaving as it closes.)
    builder->clearFocus();
    EXPECT_FALSE(builder->states().contains(UserInteractionState::focused));
}

// A double click holds two presses and releases but counts as one tap; the separate click after it
// counts again, giving 2.
TEST_F(InteractionBlocksTest, EagerTapDetectorRunsOnceForADoubleClick) {
    int taps = 0;
    auto* detector = new EagerTapDetector(nullptr, [&] { ++taps; }, &window);
    detector->setGeometry(20, 20, 100, 40);
    show();
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, {50, 40});
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {50, 40});
    EXPECT_EQ(taps, 2);
}

TEST_F(InteractionBlocksTest, CustomButtonActivatesByClickAndKeysAndIsDisabledWithoutAction) {
    int presses = 0;
    auto* button = new CustomButton(nullptr, [&] { ++presses; }, {}, &window);
    button->setGeometry(20, 20, 100, 40);
    show();
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {50, 40});
    // Key events go to the focused widget, so the button needs focus before the keys are sent.
    button->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(handle(), key);
    QTest::keyClick(handle(), Qt::Key_Enter, Qt::KeypadModifier);
    // One click plus Space, Return and the keypad's Enter make 4.
    EXPECT_EQ(presses, 4);
    button->setOnPressed(nullptr);
    // Enabled follows from having an action: removing it disables the button, and the next click
    // leaves the count at 4.
    EXPECT_FALSE(button->state().enabled);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {50, 40});
    EXPECT_EQ(presses, 4);
}

}  // namespace
}  // namespace zyn
