#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

class SnackbarTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    ZynSnackbarHost* host = nullptr;
    QWidget* content = nullptr;
    void SetUp() override {
        window.resize(800, 600);
        QuillaneTheme::provide(&window, QuillaneThemeData());
        host = new ZynSnackbarHost({}, &window);
        host->setGeometry(window.rect());
        content = new QWidget;
        host->setChild(content);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    std::function<void()> show(const QString& message, SnackbarPlacement placement, std::function<void()> onDismissed = {}) {
        ZynSnackbarHost::ShowOptions options;
        options.placement = placement;
        options.onDismissed = std::move(onDismissed);
        ZynSnackbarProps props;
        props.badgeColor = Qt::green;
        props.message = message;
        return ZynSnackbarHost::showZynSnackbar(content, makeZynSnackbar(props, host), options);
    }
};

TEST_F(SnackbarTest, StackedPerPlacement) {
    for (int i = 0; i < 3; ++i) show("Bottom " + QString::number(i), SnackbarPlacement::bottomLeft);
    for (int i = 0; i < 3; ++i) show("Top " + QString::number(i), SnackbarPlacement::topRight);
    clock.advance(200ms);
    const auto bottom = host->entries(SnackbarPlacement::bottomLeft);
    const auto top = host->entries(SnackbarPlacement::topRight);
    ASSERT_EQ(bottom.size(), 3u);
    ASSERT_EQ(top.size(), 3u);
    // The first nearest its edge, later ones stacked away from it.
    EXPECT_EQ(bottom[0]->geometry().bottom() + 1, 600 - 8);
    EXPECT_EQ(bottom[1]->geometry().bottom() + 1, bottom[0]->geometry().top());
    EXPECT_EQ(bottom[2]->geometry().bottom() + 1, bottom[1]->geometry().top());
    EXPECT_EQ(top[0]->geometry().top(), 0);
    EXPECT_EQ(top[1]->geometry().top(), top[0]->geometry().bottom() + 1);
    // Each 40-high strip with 8 above and below; bottomLeft strips on the left, topRight on the right.
    EXPECT_EQ(bottom[0]->height(), 56);
    EXPECT_EQ(bottom[0]->snackbar()->geometry().left(), 0);
    EXPECT_EQ(top[0]->snackbar()->geometry().left() + top[0]->snackbar()->stripRect().width(), top[0]->width());
    for (auto* e : bottom) EXPECT_EQ(e->entry().phase(), SnackbarEntry::Phase::idle);
}

TEST_F(SnackbarTest, SwipedAwayAndTimedOut) {
    int dismissed = 0;
    show("Swipe me", SnackbarPlacement::bottomLeft, [&] { ++dismissed; });
    clock.advance(200ms);
    auto* entry = host->entries(SnackbarPlacement::bottomLeft).at(0);
    const QPoint start = entry->snackbar()->geometry().center();
    QTest::mousePress(entry, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-250, 0)), entry->mapToGlobal(QPointF(start + QPoint(-250, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &move);
    EXPECT_EQ(entry->entry().phase(), SnackbarEntry::Phase::dragged);
    EXPECT_NEAR(entry->entry().offset(), -250, 1);
    QTest::mouseRelease(entry, Qt::LeftButton, {}, start + QPoint(-250, 0));
    EXPECT_EQ(entry->entry().phase(), SnackbarEntry::Phase::collapsing);
    clock.advance(400ms);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(host->entries(SnackbarPlacement::bottomLeft).empty());

    // The timer: 4 s, the slide, the collapse.
    auto dismiss = show("Timed", SnackbarPlacement::bottomLeft, [&] { ++dismissed; });
    clock.advance(3900ms);
    EXPECT_EQ(host->entries(SnackbarPlacement::bottomLeft).size(), 1u);
    clock.advance(600ms);
    EXPECT_EQ(dismissed, 2);
    dismiss();  // gone: nothing happens
    EXPECT_EQ(dismissed, 2);
}

TEST_F(SnackbarTest, WithoutAHostItIsAStateError) {
    QWidget lonely;
    ZynSnackbarProps props;
    props.message = "x";
    try {
        ZynSnackbarHost::showZynSnackbar(&lonely, makeZynSnackbar(props, &lonely), {});
        FAIL() << "no error";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), "Could not find ZynSnackbarHost in widget tree.");
    }
    // The launcher on a state that is gone shows nothing.
    auto noop = showSnackbar(nullptr, "x", SnackbarType::error);
    noop();
    EXPECT_TRUE(host->entries(SnackbarPlacement::bottomLeft).empty());
}

TEST_F(SnackbarTest, BannersMeasureBeforeTheyShowOneAndTwoLines) {
    struct Case {
        const char* name;
        QString message;
        bool multiline;
        double height;
    } cases[] = {
        {"one line", "Saved", false, 40},
        {"two lines", "A message long enough that it wraps onto a second line in a strip of this width, and more", true,
         -1},
    };
    for (const auto& c : cases) {
        auto* banner = static_cast<ZynBannerLike*>(
            makeZynBanner(new QWidget, c.message, Qt::black, std::nullopt, std::nullopt, [] {}, false, content));
        EXPECT_EQ(banner->isMultiline(), std::nullopt) << c.name;
        EXPECT_EQ(banner->heightForWidth(400), 0) << c.name;  // no room until measured
        banner->show();
        banner->resize(400, 10);
        ASSERT_TRUE(banner->isMultiline().has_value()) << c.name;
        EXPECT_EQ(*banner->isMultiline(), c.multiline) << c.name;
        EXPECT_EQ(banner->layoutNow().contentPadding,
                  c.multiline ? ZynBannerContentPadding::large : ZynBannerContentPadding::small)
            << c.name;
        if (c.height > 0) {
            EXPECT_EQ(banner->heightForWidth(400), c.height) << c.name;
        } else {
            EXPECT_GT(banner->heightForWidth(400), 40) << c.name;
        }
    }
    EXPECT_EQ(ZynBannerLikeLayout{}.describe(),
              "ZynBannerLikeLayout(contentPadding: ZynBannerContentPadding.small, rowLayout: ZynBannerRowLayout.oneRow, "
              "actionStyleOverride: null)");
}

}  // namespace
}  // namespace zyn
