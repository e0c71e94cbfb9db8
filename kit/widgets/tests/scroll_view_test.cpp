/*
 * Checks that scrolling to reveal a child moves a view by the least distance, on either axis, at
 * once or animated, and through nested views. Each test fills a view with the same strip of ten
 * cells, shows its window, asks for a cell by its own rectangle and compares the scroll offset
 * with arithmetic on cell edges. Offsets carry over from one step to the next, so the order of the
 * reveals matters.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/scroll_view.h"

#include <QVBoxLayout>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace kit {
namespace {

using namespace std::chrono_literals;

// A column (or row) of ten 50-pixel cells.
QWidget* strip(ScrollAxis axis, std::vector<QWidget*>& cells) {
    auto* content = new QWidget;
    // The cast gives both branches a common type, since neither layout class's pointer converts to
    // the other's.
    QBoxLayout* layout = axis == ScrollAxis::vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(content))
                                                      : new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 10; ++i) {
        auto* cell = new QWidget;
        cell->setFixedSize(50, 50);
        layout->addWidget(cell);
        // Kept in layout order, so cells[i] covers 50 * i to 50 * i + 50 along the axis.
        cells.push_back(cell);
    }
    return content;
}

TEST(BoxScrollViewTest, RevealsAChildOnEitherAxisWithTheLeastMove) {
    for (ScrollAxis axis : {ScrollAxis::vertical, ScrollAxis::horizontal}) {
        SCOPED_TRACE(axis == ScrollAxis::vertical ? "vertical" : "horizontal");
        QWidget window;
        auto* view = new BoxScrollView(axis, &window);
        // 120 is no multiple of 50, so aligning a cell by its leading or its trailing edge gives
        // different offsets: 250 or 180 for cell 5.
        view->resize(axis == ScrollAxis::vertical ? QSize(50, 120) : QSize(120, 50));
        std::vector<QWidget*> cells;
        view->setContent(strip(axis, cells));
        window.show();
        EXPECT_EQ(view->position().maxExtent(), 500 - 120);
        // Already visible: nothing moves.
        revealInAncestors(cells[1], QRectF(0, 0, 50, 50));
        EXPECT_EQ(view->position().pixels(), 0);
        // After the end: its trailing edge comes to the end of the view.
        revealInAncestors(cells[5], QRectF(0, 0, 50, 50));
        EXPECT_EQ(view->position().pixels(), 300 - 120);
        // Before the start: its leading edge to the start.
        revealInAncestors(cells[2], QRectF(0, 0, 50, 50));
        // Cell 2 covers 100 to 150, which lies before the view only because the last reveal left
        // the offset at 180.
        EXPECT_EQ(view->position().pixels(), 100);
        const QPoint shown = cells[2]->mapTo(view, QPoint(0, 0));
        EXPECT_EQ(axis == ScrollAxis::vertical ? shown.y() : shown.x(), 0);
        // Jumps clamp.
        view->position().jumpTo(10000);
        EXPECT_EQ(view->position().pixels(), 380);
    }
}

TEST(BoxScrollViewTest, AnimatedRevealAndSilentCorrection) {
    FakeClock clock;
    ClockScope scope(clock, clock);
    QWidget window;
    auto* view = new BoxScrollView(ScrollAxis::vertical, &window);
    view->resize(50, 100);
    std::vector<QWidget*> cells;
    view->setContent(strip(ScrollAxis::vertical, cells));
    window.show();
    int changes = 0;
    QObject::connect(&view->position(), &ScrollPosition::changed, [&] { ++changes; });
    revealInAncestors(cells[9], QRectF(0, 0, 50, 50), 200);
    EXPECT_EQ(view->position().pixels(), 0);
    clock.advance(96ms);
    EXPECT_GT(view->position().pixels(), 0);
    EXPECT_LT(view->position().pixels(), 400);
    // 96 + 128 = 224 ms in all, past the 200 given to the reveal, so the offset has settled at 500
    // - 100.
    clock.advance(128ms);
    EXPECT_EQ(view->position().pixels(), 400);
    // The animation has already raised the count, so the silent correction is measured from here.
    const int before = changes;
    view->position().correctBy(-30);
    EXPECT_EQ(view->position().pixels(), 370);
    EXPECT_EQ(changes, before);
}

TEST(BoxScrollViewTest, NestedViewsRevealOutward) {
    QWidget window;
    auto* outer = new BoxScrollView(ScrollAxis::vertical, &window);
    outer->resize(120, 100);
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto* spacer = new QWidget;
    spacer->setFixedSize(120, 300);
    auto* inner = new BoxScrollView(ScrollAxis::horizontal);
    inner->setFixedSize(120, 50);
    std::vector<QWidget*> cells;
    inner->setContent(strip(ScrollAxis::horizontal, cells));
    columnLayout->addWidget(spacer);
    columnLayout->addWidget(inner);
    outer->setContent(column);
    window.show();
    revealInAncestors(cells[7], QRectF(0, 0, 50, 50));
    EXPECT_EQ(inner->position().pixels(), 400 - 120);
    // The inner view sits below the spacer at 300 to 350, so the same call must bring its bottom
    // edge to the end of the outer one.
    EXPECT_EQ(outer->position().pixels(), 350 - 100);
    // The cell ends at x 350 - 280 = 70 and y 300 - 250 = 50, flush with the outer view's far
    // corner.
    EXPECT_TRUE(QRect(QPoint(0, 0), outer->size()).contains(QRect(cells[7]->mapTo(outer, QPoint(0, 0)), QSize(50, 50))));
}

}  // namespace
}  // namespace kit
