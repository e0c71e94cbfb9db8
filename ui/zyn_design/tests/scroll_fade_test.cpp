#include "kit/async/fake_clock.h"
#include "kit/widgets/scroll_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/scroll_fade/scroll_fade.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace zyn {
namespace {

// A strip of solid colour, `length` long along the view's axis.
class Solid final : public QWidget {
public:
    Solid(QColor color, QSize size) : color_(color) { setMinimumSize(size); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// A grab draws the window's background under the layer: where the red content is cut out, the
// background's green shows.
int greenAt(const QImage& image, int x, int y) { return qGreen(image.pixel(x, y)); }

TEST(ScrollFadeTest, FadesOnlyTheEdgesThatCanStillScroll) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(320, 40);
    QuillaneTheme::provide(&window, QuillaneThemeData());
    auto* view = new kit::BoxScrollView(kit::ScrollAxis::horizontal);
    view->setContent(new Solid(Qt::red, QSize(1000, 40)));
    auto* fade = new ScrollFade(view, 32, &window);
    // Before the view reports anything, nothing fades.
    EXPECT_EQ(fade->state(), (ScrollFadeState{false, false}));
    fade->setGeometry(0, 0, 320, 40);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(fade->axis(), kit::ScrollAxis::horizontal);

    struct Case {
        const char* name;
        double pixels;
        ScrollFadeState state;
    } cases[] = {{"start", 0, {false, true}}, {"middle", 340, {true, true}}, {"end", 680, {true, false}}};
    for (const auto& c : cases) {
        view->position().jumpTo(c.pixels);
        EXPECT_EQ(fade->state(), c.state) << c.name;
        const QImage image = fade->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // At a fading edge the red goes (the window's white shows); inside it stays full.
        const int background = qGreen(fade->palette().color(QPalette::Window).rgb());
        EXPECT_EQ(image.pixel(160, 20), QColor(Qt::red).rgb()) << c.name;
        EXPECT_EQ(greenAt(image, 0, 20) > background - 20, c.state.canScrollBackward) << c.name;
        EXPECT_EQ(greenAt(image, 319, 20) > background - 20, c.state.canScrollForward) << c.name;
        EXPECT_EQ(greenAt(image, 0, 20) == 0, !c.state.canScrollBackward) << c.name;
        // Halfway into a fade the content is half cut.
        if (c.state.canScrollForward) {
            EXPECT_NEAR(greenAt(image, 320 - 16, 20), background / 2, 24) << c.name;
        }
    }
}

TEST(ScrollFadeTest, ContentThatFitsFadesNothingAndOverflowsOne) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(320, 40);
    auto* view = new kit::BoxScrollView(kit::ScrollAxis::horizontal);
    view->setContent(new Solid(Qt::red, QSize(100, 40)));
    auto* overflow = new ScrollViewOverflow(view, {80, 0, 80});
    auto* fade = new ScrollFade(view, 32, &window);
    fade->setGeometry(0, 0, 320, 40);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(fade->state(), (ScrollFadeState{false, false}));
    // Nothing to scroll, yet the laid-out view reports its metrics: no hint at either end.
    EXPECT_EQ(overflow->overflow(), (ScrollOverflow{1, 1}));
    view->content()->setMinimumSize(200, 40);
    QApplication::processEvents();
    EXPECT_EQ(overflow->overflow(), (ScrollOverflow{1, 1}));
}

// A row of white content `width` wide, shown 300 wide in `window`.
GradientOverflow* showGradientRow(QWidget& window, int width, ScrollViewOverflow::Props props, QWidget** content = nullptr) {
    window.resize(300, 40);
    auto* solid = new Solid(Qt::white, QSize(width, 40));
    if (content) *content = solid;
    GradientOverflow* row = makeGradientOverflowRow(solid, props, QColor(0xFF6B66DA), &window);
    row->setGeometry(0, 0, 300, 40);
    window.show();
    QApplication::processEvents();
    return row;
}

TEST(ScrollFadeTest, AGradientRowWhoseContentFitsTintsNeitherEnd) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    GradientOverflow* row = showGradientRow(window, 120, {80, 0, 80});
    EXPECT_DOUBLE_EQ(row->leftExtent(), 1);
    EXPECT_DOUBLE_EQ(row->rightExtent(), 1);
    EXPECT_EQ(row->rightStrip(), QRectF(299, 0, 1, 40));
}

TEST(ScrollFadeTest, OverflowFollowsTheOffsetAndFeedsTheStrips) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QWidget* content = nullptr;
    GradientOverflow* row = showGradientRow(window, 800, {120, 24, 120}, &content);
    auto* view = qobject_cast<kit::BoxScrollView*>(content->parentWidget());
    ASSERT_NE(view, nullptr);
    // Before any scroll the right hint is at full strength.
    EXPECT_DOUBLE_EQ(row->leftExtent(), 1);
    EXPECT_DOUBLE_EQ(row->rightExtent(), 120);
    struct Case {
        double pixels, left, right;
    } cases[] = {{30, 6, 120}, {200, 120, 120}, {500, 120, 1}, {0, 1, 120}};
    for (const auto& c : cases) {
        view->position().jumpTo(c.pixels);
        EXPECT_DOUBLE_EQ(row->leftExtent(), c.left) << c.pixels;
        EXPECT_DOUBLE_EQ(row->rightExtent(), c.right) << c.pixels;
    }
    // A 1-pixel strip at the left edge at alpha 1/120, the right strip 120 wide at full alpha.
    EXPECT_EQ(row->leftStrip(), QRectF(0, 0, 1, 40));
    EXPECT_EQ(row->rightStrip(), QRectF(180, 0, 120, 40));
    const QImage image = row->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_GE(qGreen(image.pixel(0, 20)), 252);  // a faint trace of purple
    EXPECT_LT(qGreen(image.pixel(0, 20)), 255);
    EXPECT_LT(qGreen(image.pixel(299, 20)), 0x80);            // purple at the right edge
    EXPECT_EQ(image.pixel(150, 20), QColor(Qt::white).rgb());
}

TEST(ScrollFadeTest, AVerticalFadeUsesTheHeight) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(100, 200);
    auto* view = new kit::BoxScrollView(kit::ScrollAxis::vertical);
    view->setContent(new Solid(Qt::red, QSize(100, 600)));
    auto* fade = new ScrollFade(view, 32, &window);
    fade->setGeometry(0, 0, 100, 200);
    window.show();
    QApplication::processEvents();
    view->position().jumpTo(200);
    EXPECT_EQ(fade->state(), (ScrollFadeState{true, true}));
    const QImage image = fade->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_GT(greenAt(image, 50, 0), 200);
    EXPECT_GT(greenAt(image, 50, 199), 200);
    EXPECT_EQ(image.pixel(50, 100), QColor(Qt::red).rgb());
}

}  // namespace
}  // namespace zyn
