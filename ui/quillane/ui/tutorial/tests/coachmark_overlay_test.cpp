// The coachmark overlay's state on a fake clock: the forward-only walk (skips, refusals, going
// back, hiding), pending keys and removal, the hole's tween, the card's placement and Enter.
#include "ui/quillane/ui/tutorial/coachmark_overlay.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using K = CoachmarkKeys;

// SetUp builds the state, whose callbacks write into the members. `state` is declared last and so
// destroyed first, while the owner, the clock and the lists it reports to still exist.
class CoachmarkOverlayTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget owner;
    QStringList started, canceled, calls;
    // Empty until the state first reports, so that a reported false can be told from no report.
    std::optional<bool> backDisabled;
    std::unique_ptr<CoachmarkOverlayState> state;

    void SetUp() override {
        owner.resize(800, 600);
        owner.show();
        CoachmarkOverlayState::Params p;
        p.marchingOrder = K::marchingOrder(true);
        p.onStarted = [this] { started << "started"; };
        p.onCanceled = [this](const CoachmarkKey& key) { canceled << key; };
        p.setBackDisabled = [this](bool disabled) { backDisabled = disabled; };
        state = std::make_unique<CoachmarkOverlayState>(&owner, std::move(p));
    }
    CoachmarkTargetConfiguration configuration(const QString& name) {
        CoachmarkTargetConfiguration c;
        c.padding = QMarginsF(8, 8, 8, 8);
        c.onShow = [this, name] { calls << "show " + name; };
        c.onHide = [this, name](const CoachmarkKey& next) { calls << "hide " + name + " for " + next; };
        return c;
    }
    void target(const CoachmarkKey& key, QRectF rect) {
        // `this` serves only as the element's identity. The builder pointer is set but holds an
        // empty function, which is enough for tests that never build a card.
        state->addTarget(key, this, configuration(key), std::make_shared<CoachmarkCardBuilder>(), rect);
    }
    // Longer than the hole's animation, which the tests still find running at 150 ms.
    void settle() { clock.advance(400ms); }
};

TEST(CoachmarkKeysTest, TheOrderHasElevenKeysOnMacosAndTheListSteps) {
    const auto order = K::marchingOrder(true);
    ASSERT_EQ(order.size(), 11u);
    EXPECT_EQ(order.front(), "create-your-first-list");
    EXPECT_EQ(order[2], "commit-list-selection");
    EXPECT_EQ(order[3], "give this list a title");
    EXPECT_EQ(order[9], "commit-blocktype");
    EXPECT_EQ(order.back(), "youre-all-done");
    EXPECT_EQ(K::marchingOrder(false).size(), 9u);
    // These four steps are not the root stage's; the checks after them show that a later step and
    // the absence of a key are.
    for (const QString& inner : {K::giveThisListATitle, K::commitListTitle, K::addYourFirstTask, K::commitYourFirstTask})
        EXPECT_FALSE(K::useRootCoachmarkStage(inner)) << inner.toStdString();
    EXPECT_TRUE(K::useRootCoachmarkStage(K::selectBlocktype));
    EXPECT_TRUE(K::useRootCoachmarkStage(std::nullopt));
    EXPECT_TRUE(K::useInnerTopMostCoachmarkStage(K::commitListTitle));
}

// Each row brings a new state to `from`, applies one operation and compares the resulting key and
// whether the callback ran. No targets are registered, so a key here is at most pending, which is
// why activeOrPendingCoachmark is compared. Going back from the first key is the odd row: the key
// stays, yet the callback runs.
TEST_F(CoachmarkOverlayTest, ShowMovesOnlyForwardGoBackOneStepAndHideOnlyTheCurrent) {
    enum class Op { show, goBack, hide };
    struct Case {
        const char* name;
        bool enabled;
        std::optional<QString> from;  // none: after a hide
        Op op;
        QString key;
        std::optional<QString> expected;
        bool fnRuns;
    } cases[] = {
        {"skips forward", true, K::createYourFirstList, Op::show, K::giveThisListATitle, K::giveThisListATitle, true},
        {"the current key", true, K::selectNewList, Op::show, K::selectNewList, K::selectNewList, false},
        {"an earlier key", true, K::commitListTitle, Op::show, K::selectNewList, K::commitListTitle, false},
        {"a key outside the order", true, K::selectNewList, Op::show, "somewhere-else", K::selectNewList, false},
        {"disabled", false, K::createYourFirstList, Op::show, K::selectNewList, K::createYourFirstList, false},
        {"after a hide any key", true, std::nullopt, Op::show, K::selectNewList, K::selectNewList, true},
        {"back from the second", true, K::selectNewList, Op::goBack, K::selectNewList, K::createYourFirstList, true},
        {"back from the first", true, K::createYourFirstList, Op::goBack, K::createYourFirstList, K::createYourFirstList, true},
        {"back from another key", true, K::commitListTitle, Op::goBack, K::selectNewList, K::commitListTitle, false},
        {"back while disabled", false, K::createYourFirstList, Op::goBack, K::createYourFirstList, K::createYourFirstList, false},
        {"hide the current", true, K::youreAllDone, Op::hide, K::youreAllDone, std::nullopt, true},
        {"hide another", true, K::commitBlocktype, Op::hide, K::youreAllDone, K::commitBlocktype, false},
    };
    for (const Case& c : cases) {
        // Called by hand because the framework runs it once per test, while each row must start
        // from the first key.
        SetUp();
        state->setEnabled(true);
        if (c.from) {
            state->show(*c.from);
        } else {
            // The last key is shown and hidden to leave no current key; the order then no longer
            // applies and an earlier key is accepted.
            state->show(K::youreAllDone);
            state->hide(K::youreAllDone);
        }
        // Set only once the starting key is reached, as show is ignored while disabled.
        state->setEnabled(c.enabled);
        bool ran = false;
        const auto fn = [&] { ran = true; };
        if (c.op == Op::show) state->show(c.key, fn);
        else if (c.op == Op::goBack) state->goBackFrom(c.key, fn);
        else state->hide(c.key, fn);
        EXPECT_EQ(state->activeOrPendingCoachmark(), c.expected) << c.name;
        EXPECT_EQ(ran, c.fnRuns) << c.name;
    }
}

// Enabling already made the first key current, so both shows of it are refused and no callback
// runs. Moving on to select-new-list runs the old target's onHide with the new key, then the new
// target's onShow.
TEST_F(CoachmarkOverlayTest, TheTargetsCallbacksRunOnAnAcceptedShowOnly) {
    state->setEnabled(true);
    target(K::createYourFirstList, {100, 500, 40, 40});
    target(K::selectNewList, {300, 100, 200, 120});
    state->show(K::createYourFirstList);
    state->show(K::createYourFirstList);
    EXPECT_TRUE(calls.isEmpty()) << "the current key again is no step";
    state->show(K::selectNewList);
    EXPECT_EQ(calls, (QStringList{"hide create-your-first-list for select-new-list", "show select-new-list"}));
    state->show(K::createYourFirstList);
    EXPECT_EQ(calls.size(), 2) << "backwards is refused";
}

TEST_F(CoachmarkOverlayTest, StartingCallsOnStartedOnlyAtTheFirstKeyAndShownCoachmarksDisableBack) {
    state->setEnabled(true);
    EXPECT_EQ(started, QStringList{"started"});
    // An empty optional would not equal false, so this also proves that the callback was called.
    EXPECT_EQ(backDisabled, false) << "nothing shown yet: the first key is pending";
    target(K::createYourFirstList, {100, 500, 40, 40});
    EXPECT_EQ(state->activeCoachmark(), K::createYourFirstList);
    EXPECT_EQ(backDisabled, true);
    state->setEnabled(false);
    EXPECT_EQ(state->activeCoachmark(), std::nullopt);
    EXPECT_EQ(backDisabled, false);
    // Were this accepted, the next enabling would not be at the first key and the count below
    // would stay at 1.
    state->show(K::selectNewList);  // ignored while disabled
    state->setEnabled(true);
    EXPECT_EQ(started.size(), 2) << "enabled again at the first key";
    state->show(K::selectNewList);
    state->setEnabled(false);
    state->setEnabled(true);
    EXPECT_EQ(started.size(), 2) << "not at the first key";
}

TEST_F(CoachmarkOverlayTest, APendingKeyKeepsThePreviousHoleThenAnimatesFromItAndRemovalCancels) {
    state->setEnabled(true);
    const QRectF first(100, 500, 40, 40);
    target(K::createYourFirstList, first);
    // The first hole grows out of the window's top-left corner.
    clock.advance(150ms);
    const auto growing = state->drawnHole();
    ASSERT_TRUE(growing.has_value());
    const QRectF padded = first.marginsAdded({8, 8, 8, 8});
    EXPECT_GT(growing->rect.left(), 0);
    EXPECT_LT(growing->rect.left(), padded.left());
    // With one factor t for all values the left edge is 92t and the top 492t, so both quotients
    // equal t; a hole growing out of its own centre would give two different ones.
    EXPECT_NEAR(growing->rect.left() / padded.left(), growing->rect.top() / padded.top(), 1e-6) << "a scaling from the origin";
    settle();
    EXPECT_EQ(state->drawnHole()->rect, padded);
    EXPECT_FALSE(state->isAnimating());

    state->show(K::selectNewList);
    EXPECT_EQ(state->activeCoachmark(), std::nullopt) << "no target yet";
    EXPECT_EQ(state->activeOrPendingCoachmark(), K::selectNewList);
    EXPECT_TRUE(state->barrierEnabled());
    EXPECT_EQ(state->drawnHole()->rect, padded) << "the scrim keeps the previous hole";
    EXPECT_EQ(state->cardBuilder(), nullptr);

    const QRectF second(300, 100, 200, 120);
    target(K::selectNewList, second);
    EXPECT_EQ(state->activeCoachmark(), K::selectNewList);
    clock.advance(150ms);
    const QRectF mid = state->drawnHole()->rect;
    EXPECT_GT(mid.left(), padded.left());
    // The padded second hole starts at 292, so halfway through the left edge must lie between 92
    // and 292.
    EXPECT_LT(mid.left(), second.marginsAdded({8, 8, 8, 8}).left()) << "between the two targets";
    settle();
    EXPECT_EQ(state->drawnHole()->rect, second.marginsAdded({8, 8, 8, 8}));
    EXPECT_EQ(state->tween().begin, state->tween().end) << "the next animation starts where this one ended";

    // The target of the current key goes: cancelled, nothing current, the scrim off.
    state->removeTarget(K::selectNewList);
    EXPECT_EQ(canceled, QStringList{"select-new-list"});
    EXPECT_EQ(state->activeOrPendingCoachmark(), std::nullopt);
    EXPECT_FALSE(state->barrierEnabled());
    EXPECT_EQ(backDisabled, false);
    state->show(K::giveThisListATitle);
    EXPECT_EQ(state->activeOrPendingCoachmark(), K::giveThisListATitle) << "a later show restarts at any key";
    // The first target is still registered but its key is not current, so the number of
    // cancellations stays at 1.
    state->removeTarget(K::createYourFirstList);
    EXPECT_EQ(canceled.size(), 1) << "a target of another key goes quietly";
}

TEST_F(CoachmarkOverlayTest, ATutorialEnabledAfterItsFirstTargetWasMeasuredShowsTheHoleAtOnce) {
    target(K::createYourFirstList, {100, 500, 40, 40});
    EXPECT_FALSE(state->barrierEnabled());
    EXPECT_EQ(state->drawnHole(), std::nullopt);
    // Time passes while the tutorial is off, so enabling finds the hole already at its end: (100 -
    // 8, 500 - 8) with sides of 40 + 16.
    settle();
    state->setEnabled(true);
    EXPECT_FALSE(state->isAnimating());
    EXPECT_EQ(state->drawnHole()->rect, QRectF(92, 492, 56, 56));
    // A second target for a registered key is not taken.
    target(K::createYourFirstList, {0, 0, 10, 10});
    // Had the second target replaced the first, the box would be (-8, -8) of 26 by 26.
    EXPECT_EQ(state->activeHole()->rect, QRectF(92, 492, 56, 56));
    // A target without a box: no hole, but its builder counts.
    target(K::selectNewList, {});
    // The helper takes a QRectF, so `{}` is an empty box and not a missing one; the target is
    // removed and added again with std::nullopt to test the missing one.
    state->removeTarget(K::selectNewList);
    state->addTarget(K::selectNewList, this, configuration("x"), std::make_shared<CoachmarkCardBuilder>(), std::nullopt);
    state->show(K::selectNewList);
    EXPECT_EQ(state->activeCoachmark(), std::nullopt);
    EXPECT_EQ(state->activeOrPendingCoachmark(), K::selectNewList);
}

TEST_F(CoachmarkOverlayTest, MovedTargetsMoveTheHoleWithoutRestartingAndAFullscreenTargetJumps) {
    state->setEnabled(true);
    target(K::createYourFirstList, {100, 500, 40, 40});
    settle();
    // The new configuration pads by 8 too, so the left edge goes from 92 to 112 without the clock
    // advancing.
    state->targetMetricsChanged(K::createYourFirstList, this, configuration("x"), QRectF(120, 500, 40, 40));
    EXPECT_FALSE(state->isAnimating()) << "a move is followed, not animated";
    EXPECT_EQ(state->drawnHole()->rect, QRectF(112, 492, 56, 56));
    int entered = 0;
    state->addFullscreenTarget(K::youreAllDone, [&] { ++entered; }, std::make_shared<CoachmarkCardBuilder>());
    state->show(K::youreAllDone);
    EXPECT_EQ(state->activeCoachmark(), K::youreAllDone);
    EXPECT_FALSE(state->isAnimating());
    // A full-screen coachmark has no hole to move to, so the end is a zero shape, reached at once.
    EXPECT_EQ(state->tween().end, CoachmarkShape{});
    ASSERT_TRUE(state->enterAction());
    state->enterAction()();
    EXPECT_EQ(entered, 1);
    state->removeFullscreenTarget(K::youreAllDone);
    // The key is current at this point, which for an ordinary target would cancel the tutorial.
    EXPECT_TRUE(canceled.isEmpty()) << "a full-screen target's removal never cancels";
}

// Between two shapes each value is interpolated: x from 0 to 100 gives 50, width from 100 to 200
// gives 150, radius from 8 to 16 gives 12. A missing begin scales the end shape by t, so (100,
// 200) at 0.5 is (50, 100). A missing end scales the begin by 1 - t, so at 0.75 a width of 100 is
// 25 and a radius of 8 is 2.
TEST(CoachmarkTweenTest, EndsBetweenShapesAndWithOneMissing) {
    const CoachmarkShape a{{0, 0, 100, 100}, {8, 8, 8, 8}};
    const CoachmarkShape b{{100, 200, 200, 100}, {16, 16, 16, 16}};
    EXPECT_EQ((CoachmarkTween{a, b}.at(0.5)), (CoachmarkShape{{50, 100, 150, 100}, {12, 12, 12, 12}}));
    EXPECT_EQ((CoachmarkTween{std::nullopt, b}.at(0.5)), (CoachmarkShape{{50, 100, 100, 50}, {8, 8, 8, 8}}));
    EXPECT_EQ((CoachmarkTween{a, std::nullopt}.at(0.75)), (CoachmarkShape{{0, 0, 25, 25}, {2, 2, 2, 2}}));
    EXPECT_EQ(CoachmarkTween{}.at(0.5), std::nullopt);
}

// The alignment picks a point of the hole from -1 (left, top) to 1, fractionalOffset shifts by
// parts of the card's size and offset by pixels. In the first row the top centre (320, 500) less
// half of 272, and less 100 and 8, gives (184, 392). The result is then kept 12 inside the stage,
// where left and top win if the card does not fit: 800 - 900 - 12 is -112, so x is 12.
TEST(CoachmarkPlacementTest, TheCardSitsAtItsAnchorAndStaysTwelveInsideTheStage) {
    CoachmarkTargetConfiguration above;  // the quick-command button's: centred above the hole
    above.alignment = {0, -1};
    above.fractionalOffset = {-0.5, -1};
    above.offset = {0, -8};
    CoachmarkTargetConfiguration below;  // under the hole's bottom-left corner
    below.alignment = {-1, 1};
    below.offset = {56, 8};
    struct Case {
        const char* name;
        CoachmarkTargetConfiguration c;
        QRectF hole;
        QSizeF card;
        QPointF expected;
    } cases[] = {
        {"centred above", above, {300, 500, 40, 40}, {272, 100}, {320 - 136, 392}},
        {"pushed in from the left", above, {10, 500, 40, 40}, {272, 100}, {12, 392}},
        {"below the corner", below, {300, 100, 200, 120}, {322, 90}, {356, 228}},
        {"pushed up from the bottom", below, {300, 500, 200, 90}, {322, 90}, {356, 600 - 90 - 12}},
        {"pushed left from the right", below, {700, 100, 50, 50}, {322, 90}, {800 - 322 - 12, 158}},
        {"wider than the stage: 12 from the left", below, {300, 100, 50, 50}, {900, 90}, {12, 158}},
        {"taller than the stage: 12 from the top", below, {300, 100, 50, 50}, {322, 700}, {356, 12}},
    };
    for (const Case& c : cases) EXPECT_EQ(placeCoachmarkCard({800, 600}, c.hole, c.card, c.c), c.expected) << c.name;
}

// The conductor is found from `child` through its parents; from a widget with none above, show
// does nothing and no key is reported.
TEST(CoachmarkConductorTest, EnterRunsTheShownCoachmarksActionAndTheOperationsNeedAConductorAbove) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget root;
    root.resize(400, 300);
    auto* child = new QWidget(&root);
    CoachmarkOverlayState::Params p;
    p.marchingOrder = K::marchingOrder(true);
    auto* conductor = new CoachmarkConductor(&root, std::move(p));
    root.show();
    QWidget elsewhere;
    EXPECT_EQ(CoachmarkConductor::of(child), conductor);
    EXPECT_EQ(CoachmarkConductor::of(&elsewhere), nullptr);
    CoachmarkConductor::show(&elsewhere, K::selectNewList);
    EXPECT_EQ(CoachmarkConductor::activeOrPendingCoachmark(&elsewhere), std::nullopt);

    conductor->setEnabled(true);
    int entered = 0;
    CoachmarkTargetConfiguration c;
    c.onEnter = [&] { ++entered; };
    // A null builder suffices: the key becomes active through its box, and Enter works without a
    // card.
    conductor->state().addTarget(K::createYourFirstList, child, c, nullptr, QRectF(10, 10, 20, 20));
    std::vector<std::optional<CoachmarkKey>> heard;
    ActiveCoachmarkBuilder builder(child, [&](const std::optional<CoachmarkKey>& active) { heard.push_back(active); });
    // sendEvent delivers the event before it returns, so the flag on the local event tells whether
    // Enter was taken.
    const auto press = [&](Qt::KeyboardModifiers modifiers, bool repeat) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, modifiers, QString("\r"), repeat);
        QApplication::sendEvent(&root, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(press(Qt::NoModifier, false));
    EXPECT_TRUE(press(Qt::NoModifier, true)) << "repeats too";
    EXPECT_EQ(entered, 2);
    press(Qt::ShiftModifier, false);
    EXPECT_EQ(entered, 2) << "not with a modifier";
    CoachmarkConductor::show(child, K::selectNewList);
    EXPECT_EQ(builder.activeCoachmark(), std::nullopt) << "select-new-list has no target yet";
    // One entry: the change to no active coachmark is heard, the value at creation is not.
    ASSERT_EQ(heard.size(), 1u);
    press(Qt::NoModifier, false);
    EXPECT_EQ(entered, 2) << "nothing shown: Enter is the content's";
    // No target is registered for this key, so the hide that follows has to clear one that is
    // merely pending.
    CoachmarkConductor::show(child, K::youreAllDone);
    CoachmarkConductor::hide(child);
    EXPECT_EQ(CoachmarkConductor::activeOrPendingCoachmark(child), std::nullopt);
}

}  // namespace
}  // namespace quillane
