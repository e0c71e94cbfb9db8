/*
 * Checks the geometry of three containers: a tab bar scaffold, an external window frame and an
 * introductory modal. The fixture supplies a themed 800 by 900 window as parent, and a stub widget
 * with a settable size hint plays the tab bar and the cover pictures. The cover reaches the modal
 * through a builder callback, so the tests can count the calls as well as measure the result. The
 * last test polls the event loop, which lets the modal follow a changed cover with a delay.
 */
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// A widget of a given height (a cover picture).
class Tall final : public QWidget {
public:
    // The width equals the card's 450, so a cover with this hint is shown at its own height until
    // the 320 limit applies.
    explicit Tall(int height) : hint_(450, height) {}
    QSize sizeHint() const override { return hint_; }
    // updateGeometry() announces the new hint; without it the widgets around the cover get no
    // signal to lay themselves out again.
    void setHint(QSize hint) {
        hint_ = hint;
        updateGeometry();
    }

private:
    QSize hint_;
};

class ScaffoldsTest : public ::testing::Test {
protected:
    // Widgets created with this parent are deleted with it after the test body, so the tests don't
    // free them.
    QWidget window;
    void SetUp() override {
        window.resize(800, 900);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    }
};

TEST_F(ScaffoldsTest, TheTabBarIsAtMost774WideWith52OfPaddingAndCentred) {
    ZynTabBarConstraints seen;
    // The builder has to run inside the constructor, because `seen` is checked right after it,
    // before any geometry is set.
    auto* scaffold = new ZynTabBarScaffold(
        [&](const ZynTabBarConstraints& c) {
            seen = c;
            auto* bar = new Tall(40);
            return bar;
        },
        &window);
    EXPECT_EQ(seen.maxWidth, 774);
    EXPECT_EQ(seen.padding, QMarginsF(52, 0, 52, 0));
    EXPECT_EQ(seen.tabsPadding, QMarginsF());
    EXPECT_EQ(seen.searchPadding, QMarginsF());
    scaffold->setGeometry(0, 0, 1000, 40);
    // Qt holds back the resize events of hidden widgets until they are shown, so the tab bar's
    // rectangle is read only from here on.
    window.show();
    // Centred: (1000 - 774) / 2 = 113 on the left. At 600, below the maximum, the bar takes the
    // whole width.
    EXPECT_EQ(scaffold->tabBar()->geometry(), QRect(113, 0, 774, 40));
    scaffold->setGeometry(0, 0, 600, 40);
    EXPECT_EQ(scaffold->tabBar()->geometry(), QRect(0, 0, 600, 40));
}

TEST_F(ScaffoldsTest, AnExternalWindowsContentFillsItsBox8Inside) {
    auto* child = new QWidget;
    auto* frame = new ExternalWindowScaffold(child, &window);
    frame->setGeometry(0, 0, 300, 200);
    window.show();
    EXPECT_EQ(child->geometry(), QRect(8, 8, 284, 184));
    EXPECT_FALSE(child->mask().contains(QPoint(0, 0))) << "the rounded corner clips the content";
}

TEST_F(ScaffoldsTest, TheCoverIsAskedForOnlyWith540OfHeightAndLimitedTo320) {
    int asked = 0;
    int pressed = 0;
    const auto modal = [&](int coverHeight) {
        IntroductoryModal::Props props;
        // The builder outlives this lambda's call and runs from setAvailableHeight(), so the
        // height is captured by value; the counter belongs to the test body and can be a
        // reference.
        props.coverImageBuilder = [&asked, coverHeight](QWidget*) -> QWidget* {
            ++asked;
            return new Tall(coverHeight);
        };
        props.avatar = new QWidget;
        props.title = QStringLiteral("Welcome to Design");
        props.description = QStringLiteral("Lists and tasks shared with your team");
        props.buttonLabel = QStringLiteral("Get started");
        props.onPressed = [&pressed] { ++pressed; };
        auto* m = new IntroductoryModal(std::move(props), &window);
        m->resize(m->sizeHint());
        return m;
    };
    IntroductoryModal* small = modal(200);
    small->setAvailableHeight(539);
    EXPECT_EQ(asked, 0) << "539 of height: the builder is not called";
    EXPECT_FALSE(small->showsCover());
    EXPECT_EQ(small->coverArea()->height(), 86);
    IntroductoryModal* roomy = modal(500);
    roomy->setAvailableHeight(540);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(roomy->showsCover());
    EXPECT_EQ(roomy->coverArea()->height(), 320) << "a taller cover is limited to 320";
    EXPECT_EQ(roomy->cardRect().width(), 450);
    EXPECT_EQ(roomy->cardRect().topLeft(), QPoint(32, 32));
    // The button: 40 high, 48 in from both sides of the card.
    roomy->resize(roomy->sizeHint());
    window.show();
    EXPECT_EQ(roomy->button()->geometry().height(), 40);
    EXPECT_EQ(roomy->button()->geometry().left(), 32 + 48);
    EXPECT_EQ(roomy->button()->geometry().width(), 450 - 96);
    QTest::mouseClick(roomy->button(), Qt::LeftButton, {}, roomy->button()->rect().center());
    EXPECT_EQ(pressed, 1);
}

// A picture keeps its proportions at the card's width (at most 320 high), and the card follows a
// cover whose size changes (its picture arrived) inside the modal that shows it.
TEST_F(ScaffoldsTest, TheCardFollowsTheCoversProportionsAndItsChanges) {
    // A QPointer becomes null when its widget is deleted, so the check below fails both when the
    // builder never ran and when the cover is already gone.
    QPointer<Tall> cover;
    IntroductoryModal::Props props;
    props.coverImageBuilder = [&cover](QWidget*) -> QWidget* {
        cover = new Tall(86);
        return cover;
    };
    props.avatar = new QWidget;
    props.title = QStringLiteral("Welcome");
    props.buttonLabel = QStringLiteral("Go");
    auto* modal = new IntroductoryModal(std::move(props));
    modal->setAvailableHeight(600);
    window.show();
    auto showing = zyn::showZynModalAny(&window, [modal]() -> QWidget* { return modal; });
    ASSERT_TRUE(cover);
    const int before = modal->cardHeight();
    EXPECT_EQ(modal->coverArea()->height(), 86);
    // 900 by 300 scaled to the card's width of 450 is 150 high, so the card has to gain 150 - 86 =
    // 64.
    cover->setHint(QSize(900, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal->coverArea()->height() == 150; })) << modal->coverArea()->height();
    EXPECT_EQ(modal->cardHeight(), before + 150 - 86);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modal->height() == modal->sizeHint().height(); })) << "the modal grows with its card";
    // At a width of 450 this would be 1350 high, so the limit decides.
    cover->setHint(QSize(300, 900));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal->coverArea()->height() == 320; })) << "limited to 320";
    zyn::closeModal(modal);
}

}  // namespace
}  // namespace quillane
