#include "kit/async/fake_clock.h"
#include "kit/widgets/interaction.h"
#include "kit/widgets/scroll_view.h"
#include "ui/zyn_utils/widgets/view_blocks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <tuple>
#include <utility>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

TEST(ViewBlocks, ZombieKeepsItsSubtreeAndState) {
    QWidget window;
    window.resize(200, 100);
    auto* edit = new QLineEdit;
    auto* zombie = new ZombieWidget(edit, true, &window);
    zombie->resize(200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTest::keyClicks(edit, "kept");
    ASSERT_EQ(edit->text(), "kept");
    zombie->setAlive(false);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(window.childAt(50, 50), nullptr);
    zombie->setAlive(true);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "kept");
    EXPECT_EQ(edit->parentWidget(), zombie);
}

TEST(ViewBlocks, EscapeStepsBack) {
    QWidget window;
    int backs = 0;
    auto* child = new QWidget;
    auto* back = new NavigateBackOnEscapeKey(child, [&] { ++backs; }, &window);
    back->resize(100, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(back->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape, Qt::ShiftModifier);
    // A key repeat counts too.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(back, &repeat);
    EXPECT_EQ(backs, 2) << "Escape with Shift does not count";
}

// A field inside that lets the keyboard go gives it to the page, whose next Escape steps back; a
// control beside the page keeps the keyboard it takes.
TEST(ViewBlocks, TheKeyboardAFieldLetsGoComesBackForTheNextEscape) {
    QWidget window;
    window.resize(300, 100);
    int backs = 0;
    auto* page = new QWidget;
    auto* field = new QLineEdit(page);
    field->setGeometry(0, 0, 100, 30);
    auto* back = new NavigateBackOnEscapeKey(page, [&] { ++backs; }, &window);
    back->setGeometry(0, 0, 200, 100);
    auto* beside = new QLineEdit(&window);
    beside->setGeometry(210, 0, 80, 30);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    field->clearFocus();
    EXPECT_TRUE(back->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
    field->setFocus();
    beside->setFocus();
    EXPECT_TRUE(beside->hasFocus());
    // The window's own container taking it counts as letting it go.
    field->setFocus();
    window.setFocus();
    EXPECT_TRUE(back->hasFocus());
    // Hidden, the page takes nothing back.
    field->setFocus();
    back->hide();
    EXPECT_FALSE(back->hasFocus());
}

// A page opened over another (a nested page in a card of its own) that goes while it holds the
// keyboard hands it to the page below, hidden or destroyed; a page that goes without the keyboard,
// or with no such page left shown, moves it nowhere.
TEST(ViewBlocks, APageThatGoesWithTheKeyboardHandsItToThePageItWasOpenedOver) {
    QWidget window;
    window.resize(400, 100);
    int backs = 0;
    auto* lower = new NavigateBackOnEscapeKey(new QWidget, [&] { ++backs; }, &window);
    lower->setGeometry(0, 0, 150, 100);
    auto* beside = new QLineEdit(&window);
    beside->setGeometry(160, 0, 60, 30);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto openUpper = [&] {
        auto* card = new QWidget(&window);
        card->setGeometry(230, 0, 150, 100);
        auto* page = new QWidget;
        auto* field = new QLineEdit(page);
        field->setGeometry(0, 0, 100, 30);
        new NavigateBackOnEscapeKey(page, [&] { ++backs; }, card);
        card->show();
        return std::pair{card, field};
    };
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none"; };

    auto [card, field] = openUpper();
    EXPECT_FALSE(lower->hasFocus()) << "the page opened over it took the keyboard";
    field->setFocus();
    card->hide();
    EXPECT_TRUE(lower->hasFocus()) << focusName();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);

    std::tie(card, field) = openUpper();
    field->setFocus();
    delete card;
    EXPECT_TRUE(lower->hasFocus()) << focusName();

    // Without the keyboard, its going leaves the keyboard where it is.
    std::tie(card, field) = openUpper();
    beside->setFocus();
    delete card;
    EXPECT_TRUE(beside->hasFocus()) << focusName();

    // The lower page hidden too: nothing takes the keyboard of the one that goes.
    std::tie(card, field) = openUpper();
    field->setFocus();
    lower->hide();
    delete card;
    EXPECT_FALSE(lower->hasFocus());
}

TEST(ViewBlocks, DisabledFadesAndBlocksInput) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    QWidget window;
    auto* button = new QWidget;
    int presses = 0;
    auto* interaction = new kit::ButtonInteraction(button);
    interaction->setOnPressed([&] { ++presses; });
    auto* disabled = new DisabledWidget(button, false, &window);
    disabled->resize(100, 40);
    window.show();
    EXPECT_EQ(disabled->shownOpacity(), 1);
    disabled->setDisabled(true);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {50, 20});
    EXPECT_EQ(presses, 0);
    clock.advance(96ms);
    const double midway = disabled->shownOpacity();
    EXPECT_GT(midway, 0.4);
    EXPECT_LT(midway, 1);
    // Toggled again mid-way: back from where it is.
    disabled->setDisabled(false);
    clock.advance(16ms);
    EXPECT_GT(disabled->shownOpacity(), midway - 0.1);
    clock.advance(208ms);
    EXPECT_EQ(disabled->shownOpacity(), 1);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {50, 20});
    EXPECT_EQ(presses, 1);
}

TEST(ViewBlocks, TrafficLightAreaLetsThePointerThrough) {
    QWidget window;
    auto* child = new QWidget;
    auto* screen = new ScreenWithTrafficLights(child, &window);
    screen->resize(300, 200);
    window.show();
    EXPECT_EQ(screen->buttonArea()->geometry(), QRect(22, 22, 54, 16));
    EXPECT_EQ(window.childAt(30, 30), child);
}

// A wheel turn of `pixels` (positive scrolls towards the end) sent to `view`; true when it took it.
bool wheel(QWidget* view, int pixels) {
    const QPointF at(10, 10);
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(0, -pixels), QPoint(0, -pixels * 4), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
    return event.isAccepted();
}

TEST(ViewBlocks, ScrollViewsUnderTheAppsBehaviourClamp) {
    QWidget window;
    QuillaneScrollBehavior::installOn(&window);
    auto* outer = new QWidget(&window);
    auto* view = new kit::BoxScrollView(kit::ScrollAxis::vertical, outer);
    view->resize(50, 100);
    auto* column = new QWidget;
    column->setFixedSize(50, 300);
    view->setContent(column);
    window.show();
    const kit::ScrollBehavior behaviour = kit::ScrollBehavior::of(view);
    EXPECT_EQ(behaviour.physics, kit::ScrollPhysics::clamping);
    EXPECT_EQ(behaviour.overscrollIndicator, kit::OverscrollIndicator::none);
    EXPECT_EQ(behaviour, QuillaneScrollBehavior{});

    EXPECT_TRUE(wheel(view, 150));
    EXPECT_EQ(view->position().pixels(), 150);
    // Far past the end: stops at it, the content's bottom edge on the view's.
    EXPECT_TRUE(wheel(view, 500));
    EXPECT_EQ(view->position().pixels(), 200);
    EXPECT_EQ(column->geometry().bottom() + 1, view->height());
    // At the end the wheel is not taken (it goes on to an outer view).
    EXPECT_FALSE(wheel(view, 40));
    EXPECT_EQ(view->position().pixels(), 200);
    // Far past the start: stops at 0.
    EXPECT_TRUE(wheel(view, -900));
    EXPECT_EQ(view->position().pixels(), 0);
    EXPECT_EQ(column->geometry().top(), 0);
}

TEST(ViewBlocks, EnsureVisibleWrapperRevealsAfterItsDelay) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    QWidget window;
    auto* view = new kit::BoxScrollView(kit::ScrollAxis::vertical, &window);
    view->resize(50, 100);
    auto* column = new QWidget;
    column->setFixedSize(50, 600);
    auto* wrapper = new EnsureVisibleWrapper(new QWidget, false, 300, column);
    wrapper->setGeometry(0, 500, 50, 50);
    view->setContent(column);
    window.show();
    wrapper->setShouldEnsureVisible(true);
    clock.advance(288ms);
    EXPECT_EQ(view->position().pixels(), 0);
    clock.advance(16ms + 208ms);
    EXPECT_EQ(view->position().pixels(), 450);
    // Staying true does nothing more; a wrapper created with true does nothing at creation.
    view->position().jumpTo(0);
    wrapper->setShouldEnsureVisible(true);
    clock.advance(600ms);
    EXPECT_EQ(view->position().pixels(), 0);
    // Gone before the delay: nothing happens afterwards.
    wrapper->setShouldEnsureVisible(false);
    wrapper->setShouldEnsureVisible(true);
    delete wrapper;
    clock.advance(600ms);
    EXPECT_EQ(view->position().pixels(), 0);
}

}  // namespace
}  // namespace zyn
