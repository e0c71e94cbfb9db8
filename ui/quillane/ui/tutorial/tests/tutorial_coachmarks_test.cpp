// The tutorial's cards on a fake clock: the suggestions in order with what they hand over, the
// counter rising once the card has grown in, card 5 letting clicks through, and card 6's strike,
// counter and doodle after its own entrance.
#include "ui/quillane/ui/tutorial/tutorial_coachmarks.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/animated_strike_through/animated_strikethrough.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class TutorialCoachmarksTest : public ::testing::Test {
protected:
    // Declared before the window, the clock and its scope are destroyed after it, so cards still
    // standing when a test ends are torn down while the fake clock is in place.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override {
        window.resize(1000, 700);
        // The theme has to be on the window before a card is made, since the cards' parts look it
        // up through their parents.
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
    }
    // The window has no layout, so a card gets its size hint as its geometry by hand; the events
    // run here let the show and layout settle before a test measures or clicks.
    template <class Card>
    Card* place(Card* card) {
        card->setGeometry(QRect(QPoint(20, 20), card->sizeHint()));
        card->show();
        QApplication::processEvents();
        return card;
    }
    // Time moves in frames of 16 ms with the events run after each, so work queued by one frame is
    // done before the next. The span is rounded up to whole frames: 300 ms takes 19 steps and ends
    // at 304.
    void advance(std::chrono::milliseconds ms) {
        for (auto left = ms; left > 0ms; left -= 16ms) {
            clock.advance(16ms);
            QApplication::processEvents();
        }
    }
    static QStringList labels(QWidget* card) {
        QStringList texts;
        for (auto* button : card->findChildren<zyn::ZynButton*>()) texts << button->props().label;
        return texts;
    }
};

// The labels are compared as a list, so the order of the buttons is checked along with their text.
// Clicking them in that order must hand over the same entries as the shared list holds.
TEST_F(TutorialCoachmarksTest, TheTitleSuggestionsComeInOrderAndHandOverEmojiAndTitle) {
    std::vector<ListTitleSuggestion> chosen;
    zyn::Coachmark* card = place(TutorialCoachmark3(&window, [&](const ListTitleSuggestion& s) { chosen.push_back(s); }));
    EXPECT_EQ(labels(card), (QStringList{"📓  Meeting notes", "✍\uFE0F  Project plan", "🍎  Groceries"}));
    const auto buttons = card->findChildren<zyn::ZynButton*>();
    ASSERT_EQ(buttons.size(), 3);
    advance(400ms);
    for (zyn::ZynButton* button : buttons) QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(chosen, listTitleSuggestions());
    EXPECT_EQ(chosen.front(), (ListTitleSuggestion{"📓", "Meeting notes"}));
    EXPECT_EQ(chosen[1].emoji, QString::fromUtf8("\u270D\uFE0F")) << "the writing hand with the emoji selector";
}

TEST_F(TutorialCoachmarksTest, TheTaskCardCountsFromThreeToFourOnceGrownInAndHandsOverItsTasks) {
    QStringList tasks;
    zyn::Coachmark* card = place(TutorialCoachmark4(&window, [&](const QString& task) { tasks << task; }));
    ASSERT_NE(card->progress(), nullptr);
    // Card 4 starts one short of its own step and rises only from its completion callback.
    EXPECT_EQ(card->progress()->current(), 3) << "while it grows in";
    advance(400ms);
    EXPECT_EQ(card->progress()->current(), 4);
    EXPECT_EQ(labels(card), taskSuggestions());
    for (auto* button : card->findChildren<zyn::ZynButton*>()) QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(tasks, (QStringList{"Update slide deck", "Share outline doc", "Apples"}));
    // The intermediate card has no counter.
    EXPECT_EQ(place(TutorialCoachmark4p2(&window))->progress(), nullptr);
}

// The widget under is made first, so the cards stack above it; childAt() skips a widget that is
// transparent for mouse events, together with its children, and so finds what lies below.
TEST_F(TutorialCoachmarksTest, ClicksOnTheBlockTypeCardsReachWhatLiesUnder) {
    auto* under = new QWidget(&window);
    under->setGeometry(window.rect());
    under->show();
    for (zyn::Coachmark* card : {TutorialCoachmark5(&window), TutorialCoachmark5p2(&window), TutorialCoachmark5p3(&window)}) {
        place(card);
        advance(400ms);
        EXPECT_EQ(window.childAt(card->geometry().center()), under);
        delete card;
    }
    // The counter-check: without it the loop above would also pass if no card ever took the
    // pointer.
    zyn::Coachmark* other = place(TutorialCoachmark1(&window));
    EXPECT_NE(window.childAt(other->geometry().center()), under) << "other cards take the pointer";
}

TEST_F(TutorialCoachmarksTest, TheLastCardStrikesDoneAfterItsEntranceThenPlaysTheDoodle) {
    int done = 0;
    zyn::Coachmark* card = place(TutorialCoachmark6(&window, [&] { ++done; }));
    auto* strike = card->findChild<zyn::AnimatedStrikethrough*>();
    ASSERT_NE(strike, nullptr);
    EXPECT_FALSE(strike->props().struck);
    EXPECT_EQ(card->progress()->current(), 5);
    EXPECT_DOUBLE_EQ(strike->props().thickness, 4);
    // Long enough for the entrance to end and strike the word, but short of the 250 ms the doodle
    // then waits.
    advance(320ms);
    EXPECT_TRUE(strike->props().struck);
    EXPECT_EQ(card->progress()->current(), 6);
    EXPECT_EQ(card->findChild<QWidget*>("tutorialDoneDoodle"), nullptr) << "250 ms after the strike";
    advance(300ms);
    QWidget* doodle = card->findChild<QWidget*>("tutorialDoneDoodle");
    ASSERT_NE(doodle, nullptr);
    QWidget* title = card->findChild<QWidget*>("tutorialDoneTitle");
    // The doodle is a sibling of the title, not its child, so the title is mapped into their
    // common parent before the two boxes are compared.
    const QRect box(title->mapTo(doodle->parentWidget(), QPoint(0, 0)), title->size());
    EXPECT_EQ(doodle->geometry(), box.adjusted(0, -36, 24, 4));
    auto* button = card->findChildren<zyn::ZynButton*>().value(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->props().label, "Sounds good 👍");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(done, 1);
    // At most 374 ms of the doodle's 900 can have passed here, so the card is deleted in mid-play
    // and the frames after it would reach any callback left behind.
    delete card;
    advance(100ms);  // the card's timers and controller went with it
}

}  // namespace
}  // namespace quillane
