#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/app_layout/card_layout.h"

#include "kit/async/fake_clock.h"

#include "kit/widgets/scroll_view.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>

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

// A new card margin is reached over 175 ms; a change during a running one goes on from the margin
// shown at that moment.
TEST_F(AppLayoutTest, ACardMarginChangeAnimatesFromTheMarginShownNow) {
    QWidget window;
    auto* cards = new CardLayout(CardLayout::Props{260, 10, 10, true, false, Qt::white, QStringLiteral("Inbox"), {}}, &window);
    cards->resize(1000, 900);
    window.show();
    cards->setCards({{"/inbox", new QLabel("first")}});
    for (int i = 0; i < 20; ++i) clock.elapse(16ms);
    ASSERT_EQ(cards->cardGeometry(0).topLeft(), QPoint(270, 10));
    CardLayout::Props wider = cards->props();
    wider.marginWidth = 30;
    wider.marginHeight = 30;
    cards->setProps(wider);
    EXPECT_EQ(cards->cardGeometry(0).left(), 270) << "nothing jumps";
    for (int i = 0; i < 5; ++i) clock.elapse(16ms);
    const int midway = cards->cardGeometry(0).left();
    EXPECT_GT(midway, 270);
    EXPECT_LT(midway, 290);
    // Back to 10 from where it got to.
    CardLayout::Props narrow = cards->props();
    narrow.marginWidth = 10;
    narrow.marginHeight = 10;
    cards->setProps(narrow);
    EXPECT_EQ(cards->cardGeometry(0).left(), midway);
    for (int i = 0; i < 20; ++i) clock.elapse(16ms);
    EXPECT_EQ(cards->cardGeometry(0).topLeft(), QPoint(270, 10));
    EXPECT_EQ(cards->cardGeometry(0).width(), 1000 - 260 - 2 * 10);
}

// The overlay keeps a bar that views inside ask it to show, and leaves its slot empty: no band
// is reserved and the child keeps the whole height; hiding empties it at once.
TEST_F(AppLayoutTest, TheActionBarOverlayKeepsABarButShowsNoneAndReservesNoBand) {
    QWidget window;
    auto* content = new QWidget;
    auto* inner = new QWidget(content);
    auto* overlay = new ActionBarOverlay(content, &window);
    overlay->resize(260, 900);
    window.show();
    EXPECT_EQ(ActionBarOverlay::maybeOf(inner), overlay);
    EXPECT_EQ(ActionBarOverlay::maybeOf(&window), nullptr) << "outside every overlay: none, and callers do nothing";
    QWidget bar;
    overlay->show(&bar, QStringLiteral("task-row"));
    for (int i = 0; i < 20; ++i) clock.elapse(16ms);
    EXPECT_EQ(overlay->bar(), &bar);
    EXPECT_EQ(overlay->tapRegionGroupId(), QStringLiteral("task-row"));
    EXPECT_EQ(overlay->bandHeight(), 0);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 260, 900));
    EXPECT_FALSE(bar.isVisible());
    overlay->hide();
    EXPECT_EQ(overlay->bar(), nullptr);
    EXPECT_FALSE(overlay->tapRegionGroupId());
}

// A wheel step with a pixel delta, delivered as the application delivers it (its filters first;
// a step sent by a test is not passed on to the parents).
void wheel(QWidget* target, QPoint delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), delta, delta * 2, Qt::NoButton, Qt::NoModifier, phase, false);
    QApplication::sendEvent(target, &event);
}

// Three cards in one column (1000 wide), so the row scrolls by a card at a time.
class CardRowTest : public AppLayoutTest {
protected:
    void SetUp() override {
        cards = new CardLayout(CardLayout::Props{260, 10, 10, true, true, Qt::white, QStringLiteral("Inbox"), {}}, &window);
        cards->resize(1000, 900);
        window.show();
        page = new kit::BoxScrollView(kit::ScrollAxis::vertical);
        auto* tall = new QWidget;
        tall->setMinimumHeight(3000);
        page->setContent(tall);
        cards->setCards({{"/inbox", new QLabel("first")}, {"/inbox/tasks/T", new QLabel("second")}, {"/inbox/tasks/T/tasks/S", page}});
        settleFrames();
    }
    void settleFrames() {
        for (int i = 0; i < 120; ++i) clock.elapse(16ms);
    }
    std::vector<double> snaps() const {
        const double first = cards->cardGeometry(0).width(), secondary = cards->cardGeometry(1).width();
        return snapOffsets(3, first, secondary, 260, 10, 1000);
    }
    QWidget window;
    CardLayout* cards = nullptr;
    kit::BoxScrollView* page = nullptr;
};

TEST_F(CardRowTest, WheelStepsMoveTheRowAndItSettlesOnASnapOffsetOnlyOnceTheGestureEnds) {
    const double end = cards->maxScrollExtent();
    ASSERT_GT(end, 0);
    ASSERT_DOUBLE_EQ(cards->scrollOffset(), end);
    ASSERT_EQ(snaps().back(), end);
    // Steps 40 ms apart keep the row where the wheel left it.
    for (int i = 0; i < 5; ++i) {
        wheel(cards, QPoint(40, 0));
        clock.elapse(40ms);
    }
    EXPECT_DOUBLE_EQ(cards->scrollOffset(), end - 200);
    // 100 ms without a step: the row springs to the snap offset nearest to where it stands.
    settleFrames();
    const std::vector<double> offsets = snaps();
    double nearest = offsets.front();
    for (double o : offsets)
        if (std::abs(o - (end - 200)) <= std::abs(nearest - (end - 200))) nearest = o;
    EXPECT_NEAR(cards->scrollOffset(), nearest, 0.5);
    // Qt's end of a trackpad gesture settles at once, without the wait.
    wheel(cards, QPoint(-30, 0), Qt::ScrollUpdate);
    wheel(cards, QPoint(0, 0), Qt::ScrollEnd);
    for (int i = 0; i < 40; ++i) clock.elapse(16ms);
    EXPECT_NEAR(cards->scrollOffset(), nearest, 0.5);
}

TEST_F(CardRowTest, OverAScrollingPageEachStepMovesTheRowOrThePageAlongTheDominantAxis) {
    QWidget* content = page->content();
    ASSERT_GT(page->position().maxExtent(), 0);
    const double start = cards->scrollOffset();
    // Qt's deltas: a negative y scrolls the page down.
    wheel(content, QPoint(5, -4));
    wheel(content, QPoint(5, -4));
    EXPECT_DOUBLE_EQ(cards->scrollOffset(), start - 10) << "the first two move the row";
    EXPECT_EQ(page->position().pixels(), 0);
    wheel(content, QPoint(-1, -6));
    EXPECT_DOUBLE_EQ(cards->scrollOffset(), start - 10) << "sums 11 and 14: the third scrolls the page";
    EXPECT_EQ(page->position().pixels(), 6);
    // A pause of more than 30 ms starts a new gesture: its first step is locked by itself.
    clock.elapse(31ms);
    wheel(content, QPoint(-5, 1));
    EXPECT_DOUBLE_EQ(cards->scrollOffset(), start - 5);
    EXPECT_EQ(page->position().pixels(), 6);
}

// The peeking spine draws the page's cover picture behind its button and title, so that the card
// scrolled out beneath it does not show through; without a picture the card shows as before.
TEST_F(CardRowTest, ThePeekingSpineDrawsTheCoverPicture) {
    ASSERT_EQ(cards->spineState(), SpineState::peeking);
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(QColor(0, 200, 0));
    const auto spineColour = [&] {
        const QImage shot = cards->grab().toImage();
        // The spine's visible column, below its title, where the first card lies beneath it.
        return shot.pixelColor(qRound(cards->spineLeft()) + 128 - 10, 700);
    };
    const QColor without = spineColour();
    EXPECT_LT(without.green(), without.red() + 60) << "no picture: the card beneath shows, tinted";
    CardLayout::Props props = cards->props();
    props.spineImage = [&] { return cover; };
    cards->setProps(props);
    cards->spineImageChanged();
    settleFrames();
    const QColor with = spineColour();
    EXPECT_GT(with.green(), 150) << with.name().toStdString();
    EXPECT_LT(with.red(), 40) << with.name().toStdString();
    EXPECT_LT(with.green(), 200) << "the picture is tinted while the spine peeks";
}

// Over a page whose rows all fit (a short list on a card of the row), the row is the one view
// there that scrolls: a sideways step moves it, a step straight down leaves it.
TEST_F(CardRowTest, OverAPageThatFitsASidewaysStepMovesTheRow) {
    auto* fits = new kit::BoxScrollView(kit::ScrollAxis::vertical);
    auto* shortContent = new QWidget;
    shortContent->setMinimumHeight(100);
    fits->setContent(shortContent);
    cards->setCards({{"/inbox", new QLabel("first")}, {"/inbox/tasks/T", fits}, {"/inbox/tasks/T/tasks/S", page}});
    settleFrames();
    ASSERT_EQ(fits->position().maxExtent(), 0);
    const double start = cards->scrollOffset();
    ASSERT_GT(start, 0);
    wheel(fits->content(), QPoint(40, 0));
    EXPECT_DOUBLE_EQ(cards->scrollOffset(), start - 40);
    wheel(fits->content(), QPoint(0, -40));
    EXPECT_DOUBLE_EQ(cards->scrollOffset(), start - 40);
    EXPECT_EQ(fits->position().pixels(), 0);
}

// Every new width moves the card edges the row snaps to: after each resize the row settles on the
// nearest one again, so the spine peeks whenever older cards lie beneath it and in one column no
// part of the folded card shows right of it. In two columns the last two cards leave a band of
// the row's width beside the spine where the folded card's end shows, as its widths make it.
TEST_F(CardRowTest, AfterEveryResizeTheRowSettlesOnACardEdgeAndTheSpinePeeks) {
    struct Step {
        int width;
        double offset;
        double firstCardEnd;  // the folded card's right edge in the row
    };
    // 3 cards: one column below 1250 (cards 1 × the width left, later cards 48 less); two columns
    // from 1250 (562 and 468 parts of 1030 of it).
    const Step steps[] = {{1600, 605.24, 379.52}, {1280, 459.83, 350.34}, {1010, 692, 308}, {1280, 459.83, 350.34}, {1600, 605.24, 379.52}};
    for (const Step& step : steps) {
        cards->resize(step.width, 900);
        settleFrames();
        EXPECT_NEAR(cards->scrollOffset(), step.offset, 0.5) << step.width;
        EXPECT_EQ(cards->spineState(), SpineState::peeking) << step.width;
        EXPECT_DOUBLE_EQ(cards->spineLeft(), 260 - 80) << step.width;
        const QRect first = cards->cardGeometry(0);
        EXPECT_NEAR(first.x() + first.width(), step.firstCardEnd, 1) << step.width;
        EXPECT_GE(first.x() + first.width(), 260 + 48) << "the spine's column covers nothing but the folded card";
        EXPECT_FALSE(cards->isMoving()) << step.width;
    }
}

// The spine's background cross-fades over 500 ms: to the cover picture as the spine comes out,
// and from one picture to the next; the back button rests on the picture's dominant colour.
TEST_F(CardRowTest, TheSpinesBackgroundCrossFadesAndItsButtonRestsOnTheDominantColour) {
    QImage green(64, 64, QImage::Format_RGB32), red(64, 64, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    red.fill(QColor(200, 0, 0));
    QImage cover = green;
    std::optional<QColor> dominant;
    CardLayout::Props props = cards->props();
    props.spineImage = [&] { return cover; };
    props.spineColor = [&] { return dominant; };
    cards->setProps(props);
    cards->spineImageChanged();
    settleFrames();
    const auto spineColour = [&] { return cards->grab().toImage().pixelColor(qRound(cards->spineLeft()) + 128 - 10, 700); };
    ASSERT_EQ(cards->spineState(), SpineState::peeking);
    const QColor before = spineColour();
    EXPECT_GT(before.green(), 150) << before.name().toStdString();

    // Another page's picture: half-way through, both show; after 500 ms the new one alone.
    cover = red;
    cards->spineImageChanged();
    EXPECT_TRUE(cards->isMoving());
    for (int i = 0; i < 16; ++i) clock.elapse(16ms);
    const QColor halfway = spineColour();
    EXPECT_GT(cards->spineFade(), 0.3);
    EXPECT_LT(cards->spineFade(), 0.7);
    for (int i = 0; i < 20; ++i) clock.elapse(16ms);
    EXPECT_EQ(cards->spineFade(), 1);
    EXPECT_FALSE(cards->isMoving());
    const QColor after = spineColour();
    EXPECT_GT(after.red(), 150) << after.name().toStdString();
    EXPECT_LT(after.green(), 20) << after.name().toStdString();
    EXPECT_GT(halfway.red(), before.red() + 40) << "half-way the new picture shows: " << halfway.name().toStdString();
    EXPECT_GT(halfway.green(), after.green() + 40) << "half-way it is not yet whole: " << halfway.name().toStdString();

    // Back to the first cards: the spine goes and its background fades with it.
    cards->jumpTo(0);
    EXPECT_EQ(cards->spineState(), SpineState::hiding);
    EXPECT_LT(cards->spineFade(), 1);
    settleFrames();
    EXPECT_EQ(cards->spineFade(), 1);
    cards->jumpTo(cards->maxScrollExtent());
    settleFrames();

    // The button: the theme's plain look without a colour; over the picture's colour, that
    // colour under half of the theme's text colour.
    const QWidget* back = cards->spine()->findChild<QWidget*>(QStringLiteral("spineBack"));
    ASSERT_NE(back, nullptr);
    const auto buttonEdge = [&] {
        const QPoint at = back->mapTo(cards, QPoint(5, back->height() / 2));
        return cards->grab().toImage().pixelColor(at);
    };
    const QColor plain = buttonEdge();
    EXPECT_FALSE(cards->spineButtonColor().has_value());
    dominant = QColor(0, 0, 255);
    cards->spineImageChanged();
    EXPECT_EQ(cards->spineButtonColor(), QColor(0, 0, 255));
    settleFrames();
    const QColor rest = buttonEdge();
    EXPECT_NE(rest, plain);
    EXPECT_GT(rest.blue(), rest.red() + 40) << rest.name().toStdString();
}

TEST_F(CardRowTest, APageThatFitsOrARowThatCannotScrollLeavesTheStepAsItIs) {
    // The row with one card cannot scroll: the page alone takes the step, horizontal part and all.
    cards->setCards({{"/inbox", page}});
    settleFrames();
    ASSERT_EQ(cards->maxScrollExtent(), 0);
    wheel(page, QPoint(5, -4));
    EXPECT_EQ(page->position().pixels(), 4);
    EXPECT_EQ(cards->scrollOffset(), 0);
}

}  // namespace
}  // namespace quillane
