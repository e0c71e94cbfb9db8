/*
 * Drives popovers, selection lists, tiles, mobile headers and search fields through real Qt focus,
 * mouse and key events, and checks what the user and the caller would see. The fixture builds one
 * active 800 by 600 window with a focused field and an opener button, and puts a fake clock in
 * scope, so animations move only when a test advances it. Popover tests start a coroutine that
 * opens a popover and writes its answer into a local optional; closing the popover resumes that
 * coroutine, and the test reads the answer straight away. Focus checks go through the
 * application's focus widget, which reports the active window alone, so a window has to be
 * activated before its focus is judged. Widget tests further down skip the overlay and place the
 * widget directly on the main content.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/key_handling.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_focus_fence.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace zyn {
namespace {

using namespace std::chrono_literals;

// The outer optional says whether the popover has answered, the inner one whether it answered with
// a value: closing with 7 gives optional(optional(7)), Escape gives an outer optional holding an
// empty one. A QCoro task starts running when called, so the popover is already open when this
// returns. `out` is a reference kept in the coroutine frame, so the caller's variable must outlive
// the popover.
QCoro::Task<> awaitPopover(QWidget* opener, PopoverOptions options, std::optional<std::optional<int>>& out) {
    out = co_await openPopover<int>(opener, std::move(options));
}

// Only the builder is set, so the popover runs on the defaults of its options. Tests that need an
// anchor or a blur change the returned value before opening.
PopoverOptions withContent(std::function<QWidget*()> builder) {
    PopoverOptions o;
    o.builder = std::move(builder);
    return o;
}

// Makes parentless content, to be adopted by whoever called the builder. `button` may be null when
// a test does not need the inner button. The height is a minimum, which the placement test counts
// on when it works out the panel's size.
QWidget* buttonContent(QPushButton** button, int height = 80) {
    auto* content = new QWidget;
    content->setMinimumHeight(height);
    auto* b = new QPushButton("inside", content);
    b->setGeometry(10, 10, 80, 30);
    // Strong focus lets the button take focus by Tab as well as by click, so the popover has
    // something inside it to focus on opening.
    b->setFocusPolicy(Qt::StrongFocus);
    if (button) *button = b;
    return content;
}

// Members are destroyed in reverse order, so the window and its children go while the clock and
// its scope are still there. Keep the clock declared first: a widget that stops an animation in
// its destructor can then still reach it.
class PopoverTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QWidget* main = nullptr;
    QLineEdit* mainField = nullptr;
    QPushButton* opener = nullptr;

    void SetUp() override { setUpWindow(window, &main, &mainField, &opener); }

    // Static and working through out-pointers, so that a test can set up a second window exactly
    // like the fixture's own. The children belong to `w` and are never deleted by the caller.
    static void setUpWindow(QWidget& w, QWidget** content, QLineEdit** field, QPushButton** button) {
        w.resize(800, 600);
        QuillaneTheme::provide(&w, QuillaneThemeData());
        *content = new QWidget(&w);
        (*content)->setGeometry(0, 0, 800, 600);
        PopoverFocusBlocker(*content);
        *field = new QLineEdit(*content);
        (*field)->setGeometry(10, 10, 200, 30);
        *button = new QPushButton("open", *content);
        (*button)->setGeometry(700, 100, 90, 30);
        w.show();
        // Activation comes before the setFocus below. In an inactive window setFocus only marks
        // the widget as that window's focus child, and QApplication::focusWidget() would not
        // report it.
        QApplication::setActiveWindow(&w);
        (*field)->setFocus();
    }
    // The window's overlay, where popovers are counted as routes. It is also the widget that gets
    // the click meant for the barrier.
    kit::OverlayHost& host() { return kit::WindowContext::of(&window).overlay(); }
};

TEST_F(PopoverTest, TheOpenerGetsTheValueOrNothingForEscapeAndTheBarrier) {
    // `expected` is compared with the inner optional, so nullopt here means "answered with
    // nothing", not "no answer yet". The barrier click at (100, 500) is well clear of the panel,
    // which hangs under the opener at the right, from x 470 to 790.
    struct Case {
        const char* name;
        std::function<void(QPushButton* inside)> close;
        std::optional<int> expected;
    } cases[] = {
        {"the content closes with a value", [](QPushButton* inside) { closePopover(inside, 7); }, 7},
        {"Escape", [](QPushButton* inside) { QTest::keyClick(inside, Qt::Key_Escape); }, std::nullopt},
        {"a click on the barrier",
         [this](QPushButton*) { QTest::mouseClick(&host(), Qt::LeftButton, {}, QPoint(100, 500)); }, std::nullopt},
    };
    for (const auto& c : cases) {
        QPushButton* inside = nullptr;
        std::optional<std::optional<int>> result;
        // `result` is declared before `task`, so it is still alive when the task is destroyed at
        // the end of the iteration.
        auto task = awaitPopover(opener, withContent([&] { return buttonContent(&inside); }), result);
        // Filled by the builder, so a null here means the popover never built its content. It must
        // stop the test, since the close step below uses the pointer.
        ASSERT_NE(inside, nullptr) << c.name;
        EXPECT_TRUE(isPopoverOpen(&window)) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), inside) << c.name;
        c.close(inside);
        // Checked with no event loop run and no clock step in between: the answer has to arrive
        // within the close call itself.
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
        EXPECT_FALSE(isPopoverOpen(&window)) << c.name;
        // Focus returns to the field that held it before, not to the opener, although the popover
        // was opened from the opener.
        EXPECT_EQ(QApplication::focusWidget(), mainField) << c.name;
    }
}

// The clock steps are picked around a 250 ms fade-in and a 200 ms fade-out: 125 ms is half of the
// first, 125 + 150 = 275 ms is past its end; 100 ms is half of the second, 100 + 120 = 220 ms is
// past its end.
TEST_F(PopoverTest, APopoverFadesInOverAQuarterSecondThenDrawsWithoutAnEffect) {
    QPushButton* inside = nullptr;
    std::optional<std::optional<int>> result;
    auto task = awaitPopover(opener, withContent([&] { return buttonContent(&inside); }), result);
    ASSERT_NE(inside, nullptr);
    PopoverContainer* panel = popoverPanelOf(inside);
    ASSERT_NE(panel, nullptr);
    auto* effect = qobject_cast<kit::TransformEffect*>(panel->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // No clock time has passed since opening, so the fade must stand at its very start.
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
    clock.advance(std::chrono::milliseconds(125));
    EXPECT_NEAR(effect->opacity(), 0.5, 0.1);  // linear
    // It takes focus from the start, while still fading.
    EXPECT_EQ(QApplication::focusWidget(), inside);
    clock.advance(std::chrono::milliseconds(150));
    // The effect is taken off, not left at opacity 1. Setting another effect on a widget, or none,
    // deletes the old one, so the `effect` pointer must not be used again until it is fetched anew
    // below.
    EXPECT_EQ(panel->graphicsEffect(), nullptr);
    // Kept in window coordinates, because the same point is hit-tested again after the close, when
    // it must find something other than the panel.
    const QPoint middle = panel->mapTo(&window, panel->rect().center());
    // childAt() gives the deepest child at the point, which may be the content inside the panel,
    // hence the two accepted answers.
    EXPECT_TRUE(window.childAt(middle) == panel || panel->isAncestorOf(window.childAt(middle)));
    closePopover(inside, 3);
    // The opener hears at once and focus goes back at once; the panel fades out over 200 ms
    // while the pointer already reaches what lies below it.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::optional<int>(3));
    EXPECT_FALSE(isPopoverOpen(&window));
    EXPECT_EQ(QApplication::focusWidget(), mainField);
    // A QPointer turns null when its widget is deleted, which makes the later check for the
    // panel's removal possible; the raw `panel` would just dangle.
    QPointer<PopoverContainer> fading(panel);
    // Deferred deletes are not run by themselves here, as no event loop is spinning. Flushing them
    // at this point proves that the close has not yet scheduled the panel for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(fading);
    EXPECT_TRUE(fading->isVisible());
    effect = qobject_cast<kit::TransformEffect*>(fading->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // The fade-out gets an effect of its own and starts from full opacity, since the fade-in was
    // complete.
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);
    QWidget* under = window.childAt(middle);
    EXPECT_TRUE(under != fading && !fading->isAncestorOf(under));
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_NEAR(effect->opacity(), 0.5, 0.1);
    // Leaves a picture of the half-faded panel to look at; no check depends on it.
    window.grab().save("/tmp/popover-fading-light.png");
    clock.advance(std::chrono::milliseconds(120));
    // The end of the fade only schedules the deletion, so the flush is needed before the pointer
    // can be expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fading);
    // The host must also drop its own record of the closing panel, not just the widget.
    EXPECT_EQ(host().closingCount(), 0);
}

// Closes at about half opacity and checks that the panel neither jumps to full opacity first nor
// takes the whole fade-out time.
TEST_F(PopoverTest, APopoverClosedWhileFadingInFadesOutFromWhereItWas) {
    QPushButton* inside = nullptr;
    std::optional<std::optional<int>> result;
    auto task = awaitPopover(opener, withContent([&] { return buttonContent(&inside); }), result);
    QPointer<PopoverContainer> panel(popoverPanelOf(inside));
    ASSERT_TRUE(panel);
    clock.advance(std::chrono::milliseconds(125));
    QTest::keyClick(inside, Qt::Key_Escape);
    ASSERT_TRUE(result.has_value());
    auto* effect = qobject_cast<kit::TransformEffect*>(panel->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // Read before the clock moves again, so it is the exact opacity at the moment of closing,
    // against which the later value is compared.
    const double start = effect->opacity();
    EXPECT_NEAR(start, 0.5, 0.1);
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_LT(effect->opacity(), start);
    clock.advance(std::chrono::milliseconds(100));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // 50 + 100 = 150 ms after the close the panel is already gone, while a fade from full opacity
    // would need 200 ms. A fade that starts halfway therefore has to finish sooner.
    EXPECT_FALSE(panel);
}

TEST_F(PopoverTest, StackedPopoversKeepFocusInTheSecondAndHandItBackAfterTheLast) {
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    std::optional<std::optional<int>> a, b;
    auto taskA = awaitPopover(opener, withContent([&] { return buttonContent(&first); }), a);
    // Opened from the button inside the first popover, so the two are stacked in the same window
    // and share one fence.
    auto taskB = awaitPopover(first, withContent([&] { return buttonContent(&second); }), b);
    EXPECT_EQ(PopoverFocusFence::of(&window).count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // The first closes: the second stays open and keeps focus, the fence stays up.
    closePopover(first);
    ASSERT_TRUE(a.has_value());
    // Closing the first popover must answer its own caller only; the one opened from inside it
    // goes on waiting.
    EXPECT_FALSE(b.has_value());
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(isPopoverOpen(&window));
    // The main content cannot take focus meanwhile.
    mainField->setFocus();
    // Checks only that the field did not get focus; where focus ends up after the refused attempt
    // is left open.
    EXPECT_NE(QApplication::focusWidget(), mainField);
    closePopover(second);
    ASSERT_TRUE(b.has_value());
    EXPECT_FALSE(isPopoverOpen(&window));
    // The first popover and its button are closed by now, so focus has to go back to the field
    // that held it before either popover opened.
    EXPECT_EQ(QApplication::focusWidget(), mainField);
}

// Popovers opened and closed in any order: the fence counts them, stays up (the main content
// cannot take focus) while any is showing, and hands focus back to the main content's field only
// after the last close.
TEST_F(PopoverTest, FenceCountsOverOpenAndCloseSequences) {
    // Steps run in order and `count` is checked after each. In "reopened after a close" the counts
    // go 1, 2, 1, 2, 1, 0, and the second opening of popover 0 comes from inside popover 1, which
    // is the last one still open.
    struct Step {
        char op;    // 'o' opens popover i (from the opener, else from the last open one), 'c' closes it
        int index;
        int count;  // the fence's count after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one", {{'o', 0, 1}, {'c', 0, 0}}},
        {"two, first closed first", {{'o', 0, 1}, {'o', 1, 2}, {'c', 0, 1}, {'c', 1, 0}}},
        {"two, last closed first", {{'o', 0, 1}, {'o', 1, 2}, {'c', 1, 1}, {'c', 0, 0}}},
        {"three, middle first", {{'o', 0, 1}, {'o', 1, 2}, {'o', 2, 3}, {'c', 1, 2}, {'c', 0, 1}, {'c', 2, 0}}},
        {"reopened after a close", {{'o', 0, 1}, {'o', 1, 2}, {'c', 0, 1}, {'o', 0, 2}, {'c', 1, 1}, {'c', 0, 0}}},
    };
    for (const auto& c : cases) {
        // Each case starts from the same focus holder, so the check at the end of the case has a
        // known widget to expect.
        mainField->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), mainField) << c.name;
        std::array<QPushButton*, 3> inside{};
        // The coroutines hold references to these elements. A std::array never moves its elements,
        // and it is declared before `tasks`, so the references stay good while the tasks live. The
        // vector may reallocate freely, as that moves the task handles and not the coroutine
        // frames.
        std::array<std::optional<std::optional<int>>, 3> results;
        std::vector<QCoro::Task<>> tasks;
        QWidget* lastOpened = opener;
        for (const Step& step : c.steps) {
            const std::string what = std::string(c.name) + ": " + step.op + std::to_string(step.index);
            if (step.op == 'o') {
                // An index can be opened twice. Without this reset the answer from its first close
                // would satisfy the check after the second one.
                results[step.index].reset();
                // The slot's address is captured by value, so the builder does not depend on this
                // loop's locals and writes to the right entry whichever step runs it.
                QPushButton** slot = &inside[step.index];
                tasks.push_back(awaitPopover(lastOpened, withContent([slot] { return buttonContent(slot); }), results[step.index]));
                ASSERT_NE(inside[step.index], nullptr) << what;
                lastOpened = inside[step.index];
            } else {
                closePopover(inside[step.index]);
                ASSERT_TRUE(results[step.index].has_value()) << what;
                // Must run before the entry is nulled on the next line, or the comparison would be
                // with null and a later step could open from a closed popover's button. It falls
                // back to the opener.
                if (lastOpened == inside[step.index]) lastOpened = opener;
                inside[step.index] = nullptr;
            }
            EXPECT_EQ(PopoverFocusFence::of(&window).count(), step.count) << what;
            EXPECT_EQ(isPopoverOpen(&window), step.count > 0) << what;
            if (step.count > 0) {
                // Tries to steal focus after every step that leaves a popover open, so the fence
                // is tested after closes as well as after opens.
                mainField->setFocus();
                EXPECT_NE(QApplication::focusWidget(), mainField) << what;
            }
        }
        // No setFocus has been called since the last close, so it is the close itself that put
        // focus here.
        EXPECT_EQ(QApplication::focusWidget(), mainField) << c.name;
    }
}

// Each window has its own fence: with a popover open in both, closing either leaves the other
// window fenced (its main content still cannot take focus, which stays in its popover) and hands
// focus back in its own window only.
TEST_F(PopoverTest, TwoWindowsEachWithAPopoverClosingOneLeavesTheOtherFenced) {
    // Both closing orders run, so neither window can pass just because it was the one opened first
    // or last.
    for (const bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst ? "the first window's popover closes first" : "the second window's first");
        QWidget other;
        QWidget* otherMain = nullptr;
        QLineEdit* otherField = nullptr;
        QPushButton* otherOpener = nullptr;
        setUpWindow(other, &otherMain, &otherField, &otherOpener);
        // Each window's focus sits on a field that is not its first one, so "back where it was" shows.
        auto* second = new QLineEdit(main);
        second->setGeometry(10, 50, 200, 30);
        // A child added to a parent that is already showing stays hidden until it is shown itself,
        // and a hidden widget cannot take focus at once.
        second->show();
        auto* otherSecond = new QLineEdit(otherMain);
        otherSecond->setGeometry(10, 50, 200, 30);
        otherSecond->show();

        QPushButton* inA = nullptr;
        QPushButton* inB = nullptr;
        std::optional<std::optional<int>> a, b;
        // Each popover is opened with its own window active, so the fence there sees that window's
        // second field as the holder of focus.
        QApplication::setActiveWindow(&window);
        second->setFocus();
        auto taskA = awaitPopover(opener, withContent([&] { return buttonContent(&inA); }), a);
        ASSERT_EQ(QApplication::focusWidget(), inA);
        QApplication::setActiveWindow(&other);
        otherSecond->setFocus();
        auto taskB = awaitPopover(otherOpener, withContent([&] { return buttonContent(&inB); }), b);
        ASSERT_EQ(QApplication::focusWidget(), inB);
        // One in each window, where a count shared between windows would give 2.
        EXPECT_EQ(PopoverFocusFence::of(&window).count(), 1);
        EXPECT_EQ(PopoverFocusFence::of(&other).count(), 1);

        // Gathers what belongs to one window, so that the checks below are written once in terms
        // of "closing" and "open". `result` is a pointer because the optional is filled in only
        // later, when its popover closes.
        struct Side {
            QWidget* window;
            QPushButton* inside;
            QLineEdit* holder;
            QLineEdit* mainField;
            std::optional<std::optional<int>>* result;
        };
        const Side first{&window, inA, second, mainField, &a};
        const Side last{&other, inB, otherSecond, otherField, &b};
        const Side& closing = firstClosesFirst ? first : last;
        const Side& open = firstClosesFirst ? last : first;

        // Without this, focus handed back in the closing window could not be seen, since the
        // application reports the focus of the active window alone.
        QApplication::setActiveWindow(closing.window);
        closePopover(closing.inside);
        ASSERT_TRUE(closing.result->has_value());
        EXPECT_FALSE(open.result->has_value());
        EXPECT_FALSE(isPopoverOpen(closing.window));
        // The holder is the window's second field, so a fence that merely focused the first field
        // it found would fail here.
        EXPECT_EQ(QApplication::focusWidget(), closing.holder);
        closing.mainField->setFocus();  // free again
        EXPECT_EQ(QApplication::focusWidget(), closing.mainField);
        // The other window is still fenced.
        EXPECT_TRUE(isPopoverOpen(open.window));
        EXPECT_EQ(PopoverFocusFence::of(open.window).count(), 1);
        // Activating a window brings focus back to the child that last held it there, which must
        // be the popover's button and not a field behind the fence.
        QApplication::setActiveWindow(open.window);
        EXPECT_EQ(QApplication::focusWidget(), open.inside);
        open.mainField->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), open.inside);
        // The former holder is refused as well: having had focus before the popover opened gives
        // it no way past the fence.
        open.holder->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), open.inside);
        // Its own close hands focus back in its own window.
        closePopover(open.inside);
        ASSERT_TRUE(open.result->has_value());
        EXPECT_FALSE(isPopoverOpen(open.window));
        EXPECT_EQ(QApplication::focusWidget(), open.holder);
        // QWidget::focusWidget() tells a window's own focus child even while the window is
        // inactive. It is still the field focused earlier, so the second close did not touch this
        // window.
        EXPECT_EQ(closing.window->focusWidget(), closing.mainField);
        // This field is a child of the fixture's main content and would stay into the next
        // iteration, unlike the second window, which goes with its scope. Deleting a child
        // detaches it from its parent, so nothing is deleted twice.
        delete second;
        delete otherSecond;
        // The other window is destroyed at the end of this iteration, so the fixture's window is
        // made active again first.
        QApplication::setActiveWindow(&window);
    }
}

TEST_F(PopoverTest, PlacedByTheTableAtTheRightEdge) {
    // The opener ends at x 790: a 320 popover is right-aligned with it, 2 below it.
    std::optional<std::optional<int>> result;
    auto task = awaitPopover(opener, withContent([] { return buttonContent(nullptr, 100); }), result);
    // Found through the top route, because the builder was given null and no inner button is known
    // here.
    PopoverContainer* panel = popoverPanelOf(host().topRoute());
    ASSERT_NE(panel, nullptr);
    // The content's minimum height of 100 plus 4 of padding above and below, 108 in all.
    const double h = 100 + 4 + 4;
    const QPointF expected = PopoverLayoutDelegate{QRectF(700, 100, 90, 30)}.positionFor(QSizeF(800, 600), h);
    // x is 700 + 90 - 320 = 470 and y is 100 + 30 + 2 = 132. The literal pins the layout rule
    // itself; the next check pins the panel to that rule.
    EXPECT_EQ(expected, QPointF(470, 132));
    // The widget is one pixel larger than the popover's box on each side: (470, 132, 320, 108)
    // becomes (469, 131, 322, 110).
    EXPECT_EQ(panel->geometry(), QRectF(expected, QSizeF(320, h)).adjusted(-1, -1, 1, 1).toRect());
    // A new window size places it again.
    window.resize(600, 600);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. The opener now ends
    // past the window, so the window decides: the box stops 8 short of 600, at 592, and the
    // widget's extra pixel makes it 593.
    EXPECT_EQ(panel->geometry().right() + 1, 600 - 8 + 1);
    closePopover(panel->child());
}

TEST_F(PopoverTest, APopoverButtonDestroyedWhileOpenClosesItAndStillCallsOnClose) {
    QStringList calls;
    std::vector<bool> looks;
    PopoverButton::Props props;
    // The control opens the popover through the PopoverButton it is handed. That button is also
    // the context of the connection, so the lambda cannot run after the button is gone.
    props.buttonBuilder = [&](PopoverButton& button) {
        auto* control = new QPushButton("menu");
        QObject::connect(control, &QPushButton::clicked, &button, [&button] { button.open(); });
        // Here the control is the context, so a look change is recorded only as long as the
        // control exists.
        QObject::connect(&button, &PopoverButton::openChanged, control, [&](bool open) { looks.push_back(open); });
        return control;
    };
    props.popoverBuilder = [] { return buttonContent(nullptr); };
    props.onOpen = [&] { calls << "open"; };
    props.onClose = [&] { calls << "close"; };
    auto* button = new PopoverButton(props, main);
    button->setGeometry(20, 300, 100, 30);
    button->show();
    QTest::mouseClick(button->control(), Qt::LeftButton);
    EXPECT_TRUE(button->isOpen());
    EXPECT_EQ(host().routeCount(), 1);
    // Read while the button is alive; opening must report exactly one change, to true.
    EXPECT_EQ(looks, std::vector<bool>{true});
    // Deleted with the popover still open. The route has to go and onClose has to run within the
    // delete, as nothing runs between it and the checks.
    delete button;
    EXPECT_EQ(host().routeCount(), 0);
    EXPECT_EQ(calls, (QStringList{"open", "close"}));
    EXPECT_FALSE(isPopoverOpen(&window));

    // Disabled: the control's open does nothing.
    props.enabled = false;
    calls.clear();
    auto* disabled = new PopoverButton(props, main);
    disabled->show();
    QTest::mouseClick(disabled->control(), Qt::LeftButton);
    EXPECT_EQ(host().routeCount(), 0);
    // Neither callback may run: a refused open must not be reported as an open followed by a
    // close.
    EXPECT_TRUE(calls.isEmpty());
    delete disabled;
}

TEST_F(PopoverTest, TileHighlightAndDisabledLook) {
    const auto& c = QuillaneThemeData().colorScheme();
    // The last case settles which look wins: a tile both active and highlighted takes the
    // highlight's fill, so the keyboard position can be seen on the active row too.
    struct Case {
        const char* name;
        PopoverTile::Props props;
        QColor background;
    } cases[] = {
        {"plain", {.title = "A"}, Qt::transparent},
        {"keyboard highlight", {.title = "A", .isHighlighted = true}, c.fill},
        {"active", {.title = "A", .isActive = true}, c.fillSubtle},
        {"active and highlighted", {.title = "A", .isActive = true, .isHighlighted = true}, c.fill},
    };
    for (const auto& cs : cases) {
        PopoverTile tile(cs.props, main);
        EXPECT_EQ(tile.shownBackground(), cs.background) << cs.name;
        EXPECT_EQ(tile.sizeHint().height(), 32) << cs.name;
    }
    // A subtitle makes the row taller than the 32 of a plain one. The long-list test relies on
    // this when it checks how far it has scrolled.
    PopoverTile withSubtitle({.title = "A", .subtitle = QString("b")}, main);
    EXPECT_GT(withSubtitle.sizeHint().height(), 32);
    // A disabled tile ignores taps.
    int taps = 0;
    auto* disabled = new PopoverTile({.title = "A", .enabled = false, .onTap = [&] { ++taps; }}, main);
    disabled->setGeometry(0, 300, 200, 32);
    disabled->show();
    // The click is sent straight to the tile, so it is the tile that has to ignore it.
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
}

TEST_F(PopoverTest, MobileHeaderHandleTitleAndButtons) {
    // Without a title: only the handle line, 24 high, transparent, no buttons even when asked.
    MobilePopoverHeader bare({.onDone = [] {}, .onClear = [] {}}, main);
    bare.resize(320, bare.sizeHint().height());
    EXPECT_EQ(bare.sizeHint().height(), 24);
    EXPECT_EQ(bare.doneButton(), nullptr);
    EXPECT_EQ(bare.clearButton(), nullptr);
    // Centred in the 320 width: (320 - 80) / 2 = 120. It covers x 120 to 200 and y 8 to 12, which
    // is what the sampled pixels below are chosen from.
    EXPECT_EQ(bare.handleRect(), QRectF(120, 8, 80, 4));
    // Image pixels are read at widget coordinates here and below, which holds at a device pixel
    // ratio of 1.
    QImage image = bare.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The handle stands out from the transparent box around it (the colours are translucent).
    const QRgb beside = image.pixel(20, 10);
    // (160, 10) lies inside the handle, while (20, 10) is at the same height to its left and (160,
    // 2) is straight above it.
    EXPECT_NE(image.pixel(160, 10), beside);
    EXPECT_EQ(image.pixel(160, 2), beside);
    // With a title: a 20-high handle line, then the title row with Clear then Done at the right.
    int done = 0, cleared = 0;
    auto* header = new MobilePopoverHeader(
        {.title = "A rather long title that cannot fit beside the buttons", .onDone = [&] { ++done; }, .onClear = [&] { ++cleared; }},
        main);
    header->setGeometry(0, 100, 320, header->sizeHint().height());
    header->show();
    EXPECT_EQ(header->sizeHint().height(), 20 + 44 + 6);
    ASSERT_NE(header->doneButton(), nullptr);
    ASSERT_NE(header->clearButton(), nullptr);
    // 12 in from the right edge, and 1 less because QRect::right() is the last pixel inside: 307.
    EXPECT_EQ(header->doneButton()->geometry().right(), 320 - 12 - 1);
    EXPECT_LT(header->clearButton()->geometry().right(), header->doneButton()->geometry().left());
    EXPECT_DOUBLE_EQ(header->doneButton()->boxRect().height(), 36);  // inside a 44-high hit target
    // The title is far too long for the space, so it has to end before the Clear button instead of
    // running under it.
    EXPECT_LE(header->titleRect().right(), header->clearButton()->geometry().left());
    QTest::mouseClick(header->doneButton(), Qt::LeftButton, {}, header->doneButton()->rect().center());
    QTest::mouseClick(header->clearButton(), Qt::LeftButton, {}, header->clearButton()->rect().center());
    // The counts are read only after 50 ms of clock time, so a tap callback that is delayed by a
    // short timer is counted too.
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cleared, 1);
    // The titled box is fillSubtle (with the square bottom corners).
    image = header->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // `beside` still holds the transparent background sampled from the bare header. The bottom
    // left corner must differ from it, since that corner is square and filled.
    EXPECT_NE(image.pixel(2, header->height() - 2), beside);
    EXPECT_EQ(image.pixel(1, 1), beside);  // outside the rounded top corner
}

// Vertical black and white stripes, 4 wide.
class BlackWhiteStripes final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Each step of 8 paints 4 black pixels over the white and leaves 4 white, so x is black
        // when x % 8 is below 4.
        for (int x = 0; x < width(); x += 8) painter.fillRect(QRect(x, 0, 4, height()), Qt::black);
    }
};

TEST_F(PopoverTest, ABlurredPopoverOverStripes) {
    // Made after the field and the opener, so it is stacked above them and the grabbed window
    // shows stripes everywhere outside the popover.
    auto* stripes = new BlackWhiteStripes(main);
    stripes->setGeometry(0, 0, 800, 600);
    stripes->show();
    std::optional<std::optional<int>> result;
    PopoverOptions options = withContent([] { return buttonContent(nullptr, 100); });
    options.blurBackground = true;
    // Fully transparent, so the pixels read inside the panel come from the blurred backdrop and
    // not from a fill.
    options.backgroundColor = QColor(0, 0, 0, 0);
    // Anchors the popover near the top left instead of at the opener, which keeps the sharp
    // samples around (600, 500) well outside the panel.
    options.anchorRect = QRectF(100, 100, 10, 10);
    auto task = awaitPopover(opener, std::move(options), result);
    PopoverContainer* panel = popoverPanelOf(host().topRoute());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->backdrop(), nullptr);
    // A popover starts at opacity 0, and before the fade ends the sharp stripes would show through
    // it.
    clock.advance(300ms);  // past the fade-in
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Inside the panel the stripes are blurred to grey; outside they stay sharp.
    const QPoint inside = panel->geometry().center() + QPoint(60, 30);
    // The offset keeps the sample inside the 320 wide panel but to the right of the content's
    // button, which would otherwise be what is measured.
    const int grey = qGray(shot.pixel(inside));
    // Equal parts of black and white average to about 128. The wide limits accept any blur strong
    // enough to mix neighbouring stripes, while an unblurred pixel would be 0 or 255.
    EXPECT_GT(grey, 60);
    EXPECT_LT(grey, 200);
    // 600 is a multiple of 8, so it begins a black stripe; 604 begins the white one next to it.
    EXPECT_EQ(qGray(shot.pixel(QPoint(600, 500))), 0);
    EXPECT_EQ(qGray(shot.pixel(QPoint(604, 500))), 255);
    closePopover(panel->child());
}

// Ids are the row numbers as text, so "299" is the last of 300 rows. Odd rows carry a subtitle and
// are taller, which makes the list scroll over rows of mixed height. Without `onSelect` the config
// holds an empty function.
SelectionPopoverConfig rowsConfig(int count, std::function<void(const QString&)> onSelect = {}) {
    SelectionPopoverConfig config;
    for (int i = 0; i < count; ++i) {
        PopoverItemValue v;
        v.id = QString::number(i);
        v.title = "Row " + QString::number(i);
        if (i % 2) v.subtitle = "subtitle";
        config.items.push_back(v);
    }
    config.onSelect = std::move(onSelect);
    config.searchHint = "Search";
    return config;
}

TEST_F(PopoverTest, ALongSelectionPopoverReachesItsLastRowByUpAndRevealsIt) {
    QStringList chosen;
    SelectionPopover* popover = nullptr;
    std::optional<std::optional<int>> result;
    auto task = awaitPopover(opener, withContent([&] {
                                 // The builder keeps a plain pointer for the test to use; the
                                 // popover itself belongs to the overlay once it is returned.
                                 popover = new SelectionPopover(rowsConfig(300, [&](const QString& id) { chosen << id; }));
                                 return popover;
                             }),
                             result);
    ASSERT_NE(popover, nullptr);
    EXPECT_LE(popover->height(), 240);
    // Only the rows in view and a view either side exist.
    EXPECT_LT(popover->rows().builtRowCount(), 40);
    QWidget* focus = QApplication::focusWidget();
    // The search field has focus on opening, so the keys below go to its line edit while the
    // highlight moves in the list.
    ASSERT_EQ(focus, popover->searchField()->field().lineEdit());
    QTest::keyClick(focus, Qt::Key_Down);  // row 0
    QTest::keyClick(focus, Qt::Key_Up);    // wraps to row 299
    EXPECT_EQ(popover->model().highlighted(), 299);
    // Lets the scroll to the highlighted row finish before the offset and the tile positions are
    // read.
    clock.advance(250ms);
    // 300 rows of 32 would add up to only 9600, so an offset above 11000 also shows that the extra
    // height of the subtitled rows is counted.
    EXPECT_GT(popover->rows().scrollOffset(), 11000.0);
    PopoverTile* last = popover->rows().tileFor(299);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->props().isHighlighted);
    // Kept visible at the end: its bottom on the view's bottom.
    EXPECT_EQ(last->geometry().bottom() + 1, popover->rows().height());
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{"299"});
    EXPECT_FALSE(result.has_value());  // a choice does not close it
    QTest::keyClick(focus, Qt::Key_Escape);
    ASSERT_TRUE(result.has_value());
    // Choosing row 299 earlier went through onSelect alone; the popover's own answer is still
    // "nothing" when Escape closes it.
    EXPECT_EQ(*result, std::nullopt);
}

TEST_F(PopoverTest, SelectionRowsAskTheIconBuilderForEveryRowTheyBind) {
    SelectionPopover* popover = nullptr;
    QStringList asked;
    std::optional<std::optional<int>> result;
    auto task = awaitPopover(opener, withContent([&] {
                                 SelectionPopoverConfig config = rowsConfig(300);
                                 // The callback does nothing, but it is what makes the list offer
                                 // a new-item row, which the last part of this test needs.
                                 config.onAddNewItem = [](const QString&) {};
                                 config.iconBuilder = [&](const QString& key) -> std::optional<QuillaneIconData> {
                                     asked << key;
                                     bool number = false;
                                     const int id = key.toInt(&number);
                                     // The row ids all parse as numbers, so only a key such as the
                                     // typed "Gar" lands here. After that the parity decides:
                                     // "298" gets the inbox icon, "299" gets none.
                                     if (!number) return QuillaneIcons::add;
                                     if (id % 2 == 0) return QuillaneIcons::inbox;
                                     return std::nullopt;
                                 };
                                 popover = new SelectionPopover(std::move(config));
                                 return popover;
                             }),
                             result);
    ASSERT_NE(popover, nullptr);
    ASSERT_NE(popover->rows().tileFor(0), nullptr);
    EXPECT_EQ(popover->rows().tileFor(0)->props().icon, std::optional<QuillaneIconData>(QuillaneIcons::inbox));
    EXPECT_EQ(popover->rows().tileFor(1)->props().icon, std::nullopt);
    // Rows rebound from the pool for the far end take their own answers.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus, Qt::Key_Down);
    // Down goes to row 0 and Up wraps to row 299, so the far end comes into view and pooled rows
    // are bound to it.
    QTest::keyClick(focus, Qt::Key_Up);
    clock.advance(250ms);
    ASSERT_NE(popover->rows().tileFor(298), nullptr);
    EXPECT_EQ(popover->rows().tileFor(298)->props().icon, std::optional<QuillaneIconData>(QuillaneIcons::inbox));
    // A reused tile may have shown an icon before; binding it to an odd row has to clear that
    // icon.
    EXPECT_EQ(popover->rows().tileFor(299)->props().icon, std::nullopt);
    EXPECT_TRUE(asked.contains("298"));
    // The new-item row asks with the search text.
    QTest::keyClicks(focus, "Gar");
    clock.advance(250ms);
    EXPECT_TRUE(asked.contains("Gar"));
    // The 300 values are still listed after typing, since this config does not replace its items,
    // so the new-item row follows them at index 300.
    PopoverTile* newItem = popover->rows().tileFor(300);
    ASSERT_NE(newItem, nullptr);
    EXPECT_EQ(newItem->props().title, "Gar");
    EXPECT_EQ(newItem->props().icon, std::optional<QuillaneIconData>(QuillaneIcons::add));
    popover->grab().save("/tmp/selection-icons-light.png");
    closePopover(popover);
}

// A list that opens on the current choice far down, and one whose choice appears after it opened,
// show the highlighted row in view once the popup has taken its height (a short popup over
// fourteen rows, as a block-type list is): the row Enter acts on is never out of sight.
TEST_F(PopoverTest, AHighlightedRowIsInViewOnceThePopupTakesItsHeight) {
    // True only if the row's tile is built, is highlighted and lies wholly inside the list's view;
    // a row cut off at an edge does not count.
    const auto rowInView = [](SelectionPopover* popover, int row) {
        const PopoverTile* tile = popover->rows().tileFor(row);
        return tile && tile->props().isHighlighted && popover->rows().rect().contains(tile->geometry());
    };
    for (const bool fromTheStart : {true, false}) {
        SCOPED_TRACE(fromTheStart ? "highlighted when made" : "highlighted after it was made");
        SelectionPopoverConfig config = rowsConfig(14);
        config.showSearchField = false;
        if (fromTheStart) config.highlightedIndex = 10;
        auto* popover = new SelectionPopover(config, main);
        // As a popup does: placed at its full height first, then kept to its maximum.
        popover->setGeometry(20, 60, 360, popover->heightForWidth(360));
        popover->show();
        // The highlight arrives through a new config while the popover still has its full height,
        // where row 10 is in view without any scrolling.
        if (!fromTheStart) {
            config.highlightedIndex = 10;
            popover->setConfig(config);
        }
        // The shrink is what hides the row: ten rows of at least 32 put row 10 at 320 or lower,
        // far below a 148 high popup, so the list has to scroll when its size changes.
        popover->setGeometry(20, 60, 360, 148);
        clock.advance(250ms);
        EXPECT_GT(popover->rows().scrollOffset(), 0.0);
        EXPECT_TRUE(rowInView(popover, 10)) << popover->rows().scrollOffset();
        delete popover;
    }
}

// A list of no values that offers only its new-item row: that row carries the keyboard
// highlight Enter acts on, drawn as every highlighted row is.
TEST_F(PopoverTest, TheNewItemRowShowsTheHighlightEnterActsOn) {
    QStringList added;
    auto config = [&](const QString& term) {
        SelectionPopoverConfig c;
        c.showSearchField = false;
        c.searchTerm = term;
        // With no items the new-item row is row 0, so this index points at it.
        c.highlightedIndex = 0;
        c.onAddNewItem = [&](const QString& t) { added << t; };
        c.newItemLabelBuilder = [](const QString& t) -> std::optional<QString> { return "New label: " + t; };
        return c;
    };
    // Opened on an empty term, then told the term as the caller's search answers.
    auto* popover = new SelectionPopover(config(QString()), main);
    // The label has to follow the term of the new config, and the highlight has to be on a row
    // that the popover may not have had when it was made.
    popover->setConfig(config(QStringLiteral("brandnew")));
    popover->setGeometry(20, 60, 240, popover->heightForWidth(240));
    popover->show();
    PopoverTile* row = popover->rows().tileFor(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->props().title, "New label: brandnew");
    EXPECT_TRUE(row->props().isHighlighted);
    EXPECT_EQ(row->shownBackground(), QuillaneTheme::of(popover).colorScheme().fill);
    // Acts on the model directly, since without a search field there is no line edit to send Enter
    // to.
    popover->model().selectHighlightedItem();
    // The callback gets the plain term, not the "New label: " text that the row displays.
    EXPECT_EQ(added, QStringList{"brandnew"});
    delete popover;
}

// Leading views: one per listed id, made once, kept over rebuilds while the id stays listed,
// shown in the leading slot of its row (text moved past it), let go when the id leaves.
// Icon colours and the trailing key chip come from the caller too.
TEST_F(PopoverTest, RowsTakeLeadingViewsIconColoursAndAKeyChip) {
    std::map<QString, int> made;
    auto config = [&](std::vector<QString> ids) {
        SelectionPopoverConfig c;
        c.showSearchField = false;
        c.selectionType = PopoverSelectionType::none;
        for (const QString& id : ids) {
            PopoverItemValue v;
            v.id = id;
            v.title = "Person " + id;
            if (id == "b") v.trailingShortcut = KeyCombination{Qt::Key_Return};
            c.items.push_back(v);
        }
        c.highlightedIndex = 0;
        // Counts how often each id is asked for, which is how the test tells a kept view from one
        // made again.
        c.leadingViewBuilder = [&](const QString& id, QWidget* parent) -> QWidget* {
            ++made[id];
            auto* view = new QWidget(parent);
            view->setObjectName(id);
            return view;
        };
        c.leadingViewSize = 20;
        c.iconBuilder = [](const QString&) { return std::optional(QuillaneIcons::calendar); };
        // An empty answer leaves the tile's icon colour unset, so only the highlighted row, row 0
        // here, is coloured by the caller.
        c.iconColorBuilder = [](const QString&, bool highlighted) -> std::optional<QColor> {
            if (highlighted) return QColor(Qt::red);
            return std::nullopt;
        };
        return c;
    };
    auto* popover = new SelectionPopover(config({"a", "b"}), main);
    popover->setGeometry(20, 60, 240, popover->heightForWidth(240));
    popover->show();
    // Guarded, so that if the rebuild below deleted this view the pointer would turn null and the
    // comparison with the kept view would fail.
    QPointer<QWidget> a = popover->rows().leadingViewFor("a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(popover->rows().leadingViewFor("b"), nullptr);
    PopoverTile* first = popover->rows().tileFor(0);
    PopoverTile* second = popover->rows().tileFor(1);
    ASSERT_TRUE(first && second);
    // The leading rect is relative to the tile, so it is moved by the tile's position: the view
    // lies over the tile in the list's coordinates and is not placed inside the tile.
    EXPECT_EQ(a->geometry(), PopoverTile::leadingRect(first->height(), 20).translated(first->pos()).toAlignedRect());
    EXPECT_TRUE(a->isVisible());
    // Since the view covers part of the row, it must let mouse events through, or clicks there
    // would miss the tile.
    EXPECT_TRUE(a->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(first->props().leadingSize, 20.0);
    EXPECT_EQ(first->props().iconColor, std::optional<QColor>(QColor(Qt::red)));
    EXPECT_EQ(second->props().iconColor, std::nullopt);
    EXPECT_EQ(second->props().trailingShortcut, std::optional<KeyCombination>(KeyCombination{Qt::Key_Return}));
    // The chip is painted at the row's right end, on the row's plain background around it.
    const QImage shot = second->grab().toImage();
    const int y = second->height() / 2;
    // 13 in from the right edge falls on the chip, 52 in is past its left side. The next check, 4
    // in, falls in the 12 wide margin, where the plain background must show again.
    EXPECT_NE(shot.pixel(second->width() - 12 - 1, y), shot.pixel(second->width() - 12 - 40, y));
    EXPECT_EQ(shot.pixel(second->width() - 4, y), shot.pixel(second->width() - 12 - 40, y));

    // The list changes: "a" stays with its view, "b" goes, "c" comes.
    popover->setConfig(config({"c", "a"}));
    EXPECT_EQ(popover->rows().leadingViewFor("a"), a.data());
    EXPECT_EQ(popover->rows().leadingViewFor("b"), nullptr);
    ASSERT_NE(popover->rows().leadingViewFor("c"), nullptr);
    // "a" was listed in both configs and stays at 1 although it moved from first to second place,
    // so views are kept by id and not by row.
    EXPECT_EQ(made, (std::map<QString, int>{{"a", 1}, {"b", 1}, {"c", 1}}));
    PopoverTile* moved = popover->rows().tileFor(1);
    ASSERT_NE(moved, nullptr);
    // The kept view has to move along with its row, which is now the second one.
    EXPECT_EQ(a->geometry(), PopoverTile::leadingRect(moved->height(), 20).translated(moved->pos()).toAlignedRect());
    delete popover;
}

TEST_F(PopoverTest, TypingCInTheSearchFieldTypesAndRunsNoAncestorShortcut) {
    int shortcuts = 0;
    auto* qtShortcut = new QShortcut(QKeySequence(Qt::Key_C), main);
    QObject::connect(qtShortcut, &QShortcut::activated, [&] { ++shortcuts; });
    // The same key is registered both as a Qt shortcut and with the kit's key handlers on the same
    // ancestor. They share one counter, so either of them running makes the test fail.
    kit::KeyHandlers::on(main).addShortcut({Qt::Key_C}, [&] { ++shortcuts; });
    PlainTextEditingController controller;
    auto* field = new SearchInputField({&controller, {}, "Search", false, false}, main);
    field->setGeometry(10, 200, 300, 40);
    field->show();
    field->field().focusNode().requestFocus();
    QTest::keyClick(field->field().lineEdit(), Qt::Key_C);
    // The key press carries no Shift, so it types a lower-case letter.
    EXPECT_EQ(controller.text(), "c");
    EXPECT_EQ(shortcuts, 0);
    EXPECT_TRUE(field->clearButton()->isVisible());
    QTest::mouseClick(field->clearButton(), Qt::LeftButton, {}, field->clearButton()->rect().center());
    // Clearing has to reach the controller, not just the visible text, and the button hides again
    // because there is nothing left to clear.
    EXPECT_EQ(controller.text(), "");
    EXPECT_FALSE(field->clearButton()->isVisible());
}

TEST_F(PopoverTest, ASearchFieldFollowsTheControllerItIsGivenNow) {
    PlainTextEditingController first, second;
    QStringList reported;
    SearchInputField::Props props{&first, [&](const QString& t) { reported << t; }, "Search", false, false};
    auto* field = new SearchInputField(props, main);
    field->show();
    props.controller = &second;
    // Handing over new props has to drop the listener on the first controller as well as add one
    // to the second.
    field->setProps(props);
    first.setText("old");
    second.setText("new");
    // Both controllers changed, yet only the second one's text is reported; "old" in this list
    // would mean the first is still being listened to.
    EXPECT_EQ(reported, QStringList{"new"});
    EXPECT_EQ(field->field().lineEdit()->text(), "new");
    field->field().focusNode().requestFocus();
    QTest::keyClick(field->field().lineEdit(), Qt::Key_X);
    // Typing has to go to the second controller too, at the end of the text it was given; the
    // first keeps what it had.
    EXPECT_EQ(second.text(), "newx");
    EXPECT_EQ(first.text(), "old");
}

// The search icon lights up with focus, the pill follows `hasBackground`, and moving the caret
// reports the same text again.
TEST_F(PopoverTest, ASearchFieldsIconPillAndCaretReports) {
    const ColorScheme& c = QuillaneTheme::of(main).colorScheme();
    struct Case {
        const char* name;
        bool hasBackground;
        QColor unfocused, focused;
    } cases[] = {
        {"with background", true, c.fillSubtle, c.fill},
        {"without background", false, Qt::transparent, Qt::transparent},
    };
    for (const auto& k : cases) {
        PlainTextEditingController controller;
        QStringList reported;
        auto* field = new SearchInputField({&controller, [&](const QString& t) { reported << t; }, "Search", k.hasBackground, false}, main);
        field->setGeometry(10, 200, 300, 40);
        field->show();
        // Takes focus away from anything else first, so the colours read next are those of the
        // unfocused state.
        mainField->setFocus();
        auto* icon = field->findChild<QuillaneIcon*>("legacyInputFieldIcon");
        ASSERT_NE(icon, nullptr) << k.name;
        EXPECT_EQ(icon->props().color, std::optional<QColor>(c.textSecondary)) << k.name;
        EXPECT_EQ(field->field().shownBackground(), k.unfocused) << k.name;
        field->field().focusNode().requestFocus();
        // The icon changes with focus in both cases; without a background only the pill stays
        // transparent throughout.
        EXPECT_EQ(icon->props().color, std::optional<QColor>(c.textPrimary)) << k.name;
        EXPECT_EQ(field->field().shownBackground(), k.focused) << k.name;
        QTest::keyClicks(field->field().lineEdit(), "ab");
        // Typing has filled the list with its own reports, so it is emptied to leave just what the
        // caret move adds.
        reported.clear();
        QTest::keyClick(field->field().lineEdit(), Qt::Key_Left);
        EXPECT_EQ(reported, QStringList{"ab"}) << k.name;
        // Deleted while its controller, a local of this iteration, still exists, and before the
        // next case puts another field in the same place.
        delete field;
    }
}

// A search field removed while it has focus (the search page closes) goes without reaching
// the field being destroyed.
TEST_F(PopoverTest, AFocusedSearchFieldCanBeDestroyed) {
    PlainTextEditingController controller;
    int focusChanges = 0;
    auto* field = new SearchInputField({&controller, {}, "Search", true, false}, main);
    field->setGeometry(10, 200, 300, 40);
    field->show();
    // Listens to the inner field, whose focus signal could otherwise fire while the outer field is
    // partly destroyed.
    QObject::connect(&field->field(), &LegacyInputField::focusChanged, [&] { ++focusChanges; });
    field->field().focusNode().requestFocus();
    ASSERT_TRUE(field->field().focusNode().hasFocus());
    // Taking focus above may already have been counted; from here on only the delete can add to
    // it.
    focusChanges = 0;
    delete field;
    EXPECT_EQ(focusChanges, 0);
    controller.setText("after");  // the controller outlives the field: nobody listens any more
    EXPECT_EQ(controller.text(), "after");
}

}  // namespace
}  // namespace zyn
