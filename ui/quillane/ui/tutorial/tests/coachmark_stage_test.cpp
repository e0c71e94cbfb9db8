// A window with a conductor, a stage over its content and a target on one element: the scrim
// dims everything but the hole, the pointer reaches only the hole, the card sits by its anchor,
// the element's going cancels, and a full-screen coachmark covers everything.
#include "ui/quillane/ui/tutorial/coachmark_stage.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_target.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using K = CoachmarkKeys;

class Plain final : public QWidget {
public:
    Plain(QWidget* parent, QColor color) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

class CoachmarkStageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget root;
    QStringList canceled;
    CoachmarkConductor* conductor = nullptr;
    QWidget* content = nullptr;
    QWidget* element = nullptr;
    CoachmarkStage* stage = nullptr;

    void SetUp() override {
        root.resize(800, 600);
        CoachmarkOverlayState::Params p;
        p.marchingOrder = K::marchingOrder(true);
        p.onCanceled = [this](const CoachmarkKey& key) { canceled << key; };
        conductor = new CoachmarkConductor(&root, std::move(p));
        content = new Plain(&root, Qt::white);
        content->setGeometry(root.rect());
        element = new Plain(content, QColor(0x20, 0x80, 0x20));
        element->setGeometry(300, 500, 40, 40);
        stage = new CoachmarkStage(&root, [] { return true; });
        root.show();
    }
    static CoachmarkCardBuilderPtr card(const char* name) {
        return std::make_shared<CoachmarkCardBuilder>([name](QWidget* parent) -> QWidget* {
            auto* label = new QLabel(QString::fromUtf8(name), parent);
            label->setObjectName(QString::fromUtf8(name));
            label->setFixedSize(272, 100);
            return label;
        });
    }
    static CoachmarkTargetConfiguration above() {
        CoachmarkTargetConfiguration c;
        c.padding = {8, 8, 8, 8};
        c.alignment = {0, -1};
        c.fractionalOffset = {-0.5, -1};
        c.offset = {0, -8};
        return c;
    }
    void frames() {
        for (int i = 0; i < 30; ++i) {
            clock.advance(16ms);
            QApplication::processEvents();
        }
    }
};

TEST_F(CoachmarkStageTest, TheScrimDimsAllButTheHoleWhichAloneTakesThePointer) {
    new CoachmarkTarget(element, K::createYourFirstList, above(), card("card1"));
    conductor->setEnabled(true);
    frames();
    CoachmarkBarrier* barrier = stage->barrier();
    ASSERT_TRUE(barrier->isVisible());
    EXPECT_EQ(barrier->hole()->rect, QRectF(292, 492, 56, 56));
    const QImage shot = root.grab().toImage();
    const QColor dimmed = shot.pixelColor(100, 100);
    EXPECT_NEAR(dimmed.red(), 179, 1) << "white under black at 30 %";
    EXPECT_EQ(dimmed.red(), dimmed.blue());
    EXPECT_EQ(shot.pixelColor(320, 520), QColor(0x20, 0x80, 0x20)) << "the element shows in the hole undimmed";
    // Only the hole passes the pointer on.
    EXPECT_EQ(root.childAt(100, 100), barrier);
    EXPECT_EQ(root.childAt(320, 520), element);
    EXPECT_EQ(root.childAt(295, 495), content) << "the padding is part of the hole";
    // The card: centred above the button, 8 above the hole.
    ASSERT_NE(stage->card(), nullptr);
    EXPECT_EQ(stage->card()->objectName(), "card1");
    EXPECT_EQ(stage->card()->geometry(), QRect(320 - 136, 492 - 8 - 100, 272, 100));

    // A sibling added later that raises itself (as the window's overlay does) goes back under.
    auto* sibling = new Plain(&root, Qt::red);
    sibling->setGeometry(0, 0, 200, 200);
    sibling->show();
    sibling->raise();
    QApplication::processEvents();
    EXPECT_EQ(root.childAt(100, 100), barrier);
    sibling->raise();
    QApplication::processEvents();
    EXPECT_EQ(root.childAt(100, 100), barrier);
    delete sibling;

    // The element moves: the hole follows once the frame is laid out.
    element->move(400, 500);
    frames();
    EXPECT_EQ(barrier->hole()->rect, QRectF(392, 492, 56, 56));
    EXPECT_EQ(stage->card()->x(), 420 - 136);

    // The element goes: cancelled, no scrim, the content reached everywhere.
    delete element;
    frames();
    EXPECT_EQ(canceled, QStringList{"create-your-first-list"});
    EXPECT_FALSE(barrier->isVisible());
    EXPECT_EQ(stage->card(), nullptr);
    EXPECT_EQ(root.childAt(100, 100), content);
}

TEST_F(CoachmarkStageTest, TwoWidgetsOfOneKeyHandOverWithoutCancellingAndAWidgetPlacedLaterFindsTheConductor) {
    // A page and the one replacing it both hold the key's element for a while.
    auto* later = new Plain(nullptr, Qt::blue);
    later->setGeometry(500, 100, 60, 30);
    new CoachmarkTarget(element, K::createYourFirstList, above(), card("card1"));
    new CoachmarkTarget(later, K::createYourFirstList, above(), card("card1"));
    conductor->setEnabled(true);
    frames();
    EXPECT_EQ(stage->barrier()->hole()->rect, QRectF(292, 492, 56, 56));
    later->setParent(content);
    later->show();
    frames();
    EXPECT_EQ(stage->barrier()->hole()->rect, QRectF(292, 492, 56, 56)) << "the first target keeps the key";
    element->hide();
    frames();
    EXPECT_TRUE(canceled.isEmpty()) << "the other shown target took over";
    EXPECT_EQ(conductor->state().activeHole()->rect, QRectF(492, 92, 76, 46));
    delete later;
    frames();
    EXPECT_EQ(canceled, QStringList{"create-your-first-list"}) << "the last one went";
}

// A view hidden for a frame (its card laid out again under a new theme) keeps its key; one that
// stays hidden loses it a frame later.
TEST_F(CoachmarkStageTest, AnElementHiddenForAFrameKeepsItsKeyAndOneThatStaysHiddenCancels) {
    new CoachmarkTarget(element, K::createYourFirstList, above(), card("card1"));
    conductor->setEnabled(true);
    frames();
    ASSERT_TRUE(conductor->state().activeHole());
    // Hidden for one frame: after a quiet spell the frame the hide asks for runs at once, and the
    // element is back before the next one, 16 ms later.
    element->hide();
    clock.advance(1ms);
    QApplication::processEvents();
    element->show();
    frames();
    EXPECT_TRUE(canceled.isEmpty());
    ASSERT_TRUE(conductor->state().activeHole());
    EXPECT_EQ(conductor->state().activeHole()->rect, QRectF(292, 492, 56, 56));
    element->hide();
    frames();
    EXPECT_EQ(canceled, QStringList{"create-your-first-list"});
}

// A page made again (a new theme's) brings its own last card before the old page's goes: the
// old one's going leaves the new one's card.
TEST_F(CoachmarkStageTest, AFullscreenCoachmarkOfAViewMadeAgainOutlivesTheOldViewsGoing) {
    auto* old = new Plain(content, Qt::white);
    old->show();
    int oldEntered = 0, newEntered = 0;
    new FullscreenCoachmarkTarget(old, K::youreAllDone, [&] { ++oldEntered; }, card("card6"));
    conductor->setEnabled(true);
    CoachmarkConductor::show(content, K::youreAllDone);
    frames();
    ASSERT_NE(stage->card(), nullptr);
    auto* again = new Plain(content, Qt::white);
    again->show();
    new FullscreenCoachmarkTarget(again, K::youreAllDone, [&] { ++newEntered; }, card("card6"));
    delete old;
    frames();
    ASSERT_NE(stage->card(), nullptr) << "still shown";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&root, &enter);
    EXPECT_EQ(newEntered, 1);
    EXPECT_EQ(oldEntered, 0);
}

TEST_F(CoachmarkStageTest, AnInactiveStageDrawsNothingAndAFullscreenCoachmarkCoversTheStage) {
    bool active = false;
    auto* inner = new CoachmarkStage(content, [&] { return active; });
    new CoachmarkTarget(element, K::createYourFirstList, above(), card("card1"));
    conductor->setEnabled(true);
    frames();
    EXPECT_FALSE(inner->barrier()->isVisible()) << "inactive";
    EXPECT_TRUE(stage->barrier()->isVisible());

    int entered = 0;
    new FullscreenCoachmarkTarget(content, K::youreAllDone, [&] { ++entered; }, card("card6"));
    frames();
    CoachmarkConductor::show(content, K::youreAllDone);
    frames();
    ASSERT_NE(stage->fullscreenFill(), nullptr);
    EXPECT_EQ(stage->fullscreenFill()->geometry(), root.rect());
    ASSERT_NE(stage->card(), nullptr);
    EXPECT_EQ(stage->card()->objectName(), "card6");
    EXPECT_EQ(stage->card()->geometry(), QRect(400 - 136, 300 - 50, 272, 100));
    EXPECT_EQ(root.childAt(320, 520), stage->fullscreenFill()) << "nothing below is reached";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&root, &enter);
    EXPECT_EQ(entered, 1);
    CoachmarkConductor::hide(content);
    frames();
    EXPECT_EQ(stage->fullscreenFill(), nullptr);
    EXPECT_FALSE(stage->barrier()->isVisible()) << "no scrim is left";
    EXPECT_TRUE(canceled.isEmpty());
}

}  // namespace
}  // namespace quillane
