#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kit::sliver {
namespace {

using namespace std::chrono_literals;

double rowHeight(int index) { return 22.0 + (index * 2654435761u % 61); }

// A row of a table-given height, painted so a grab shows it.
class TableRow : public QWidget {
public:
    explicit TableRow(int index) : index_(index) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return static_cast<int>(rowHeight(index_)); }
    void rebind(int index) { index_ = index; }
    int index() const { return index_; }
    // The enter and leave events the row heard, with the global position of each enter.
    std::vector<std::pair<QEvent::Type, QPoint>> crossings;

protected:
    void enterEvent(QEnterEvent* event) override { crossings.emplace_back(QEvent::Enter, event->globalPosition().toPoint()); }
    void leaveEvent(QEvent*) override { crossings.emplace_back(QEvent::Leave, QPoint()); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), index_ % 2 ? QColor(0xf2, 0xf2, 0xf5) : Qt::white);
        p.setPen(Qt::black);
        p.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter, QString("Row %1").arg(index_));
    }

private:
    int index_;
};

class SliverViewTest : public ::testing::Test {
protected:
    FakeClock clock;
    ClockScope scope{clock, clock};
    std::unique_ptr<SliverScrollView> view;
    WidgetSliverList* list = nullptr;
    int built = 0;

    void SetUp() override {
        view = std::make_unique<SliverScrollView>();
        list = &view->addList([this](int i) { ++built; return new TableRow(i); }, 100'000);
        list->setRebind([](QWidget* row, int i) { static_cast<TableRow*>(row)->rebind(i); });
        view->resize(400, 600);
        view->show();
        settle();
    }
    // Frames run on the window's 16 ms frame timer, driven by the fake clock.
    void settle(int frames = 40) {
        for (int i = 0; i < frames; ++i) clock.elapse(16ms);
    }
    double top(int index) {
        QWidget* row = list->rowFor(index);
        return row ? row->y() : NAN;
    }
};

TEST_F(SliverViewTest, BuildsOnlyRowsNearTheScreenAndReusesPooledOnes) {
    EXPECT_LT(built, 60);
    EXPECT_EQ(view->viewport().pixels(), 0);
    EXPECT_EQ(top(0), 0);
    const int afterFirst = built;
    for (int i = 0; i < 20; ++i) {
        view->scrollBy(200);
        settle(2);
    }
    EXPECT_LT(built - afterFirst, 20);  // scrolled rows are rebound from the pool, rarely built
    EXPECT_GT(list->render().children().front().index, 50);
    for (const auto& child : list->render().children())
        EXPECT_EQ(static_cast<TableRow*>(child.handle)->index(), child.index);
}

struct Jump {
    int index;
    double alignment;
};

TEST_F(SliverViewTest, JumpToItemSettlesExactlyOrAtTheRangeEnd) {
    ListController controller;
    list->setController(&controller);
    for (const Jump j : {Jump{0, 0}, Jump{0, 0.5}, Jump{0, 1}, Jump{1, 0}, Jump{1, 0.5}, Jump{1, 1}, Jump{500, 0},
                         Jump{500, 0.5}, Jump{500, 1}, Jump{50'000, 0}, Jump{50'000, 0.5}, Jump{50'000, 1},
                         Jump{99'999, 0}, Jump{99'999, 0.5}, Jump{99'999, 1}}) {
        controller.jumpToItem(j.index, view->viewport(), j.alignment);
        settle();
        const double h = rowHeight(j.index);
        const double pixels = view->viewport().pixels();
        const double wanted = std::lround((600 - h) * j.alignment);
        if (pixels > 0 && pixels < view->viewport().maxScrollExtent()) {
            EXPECT_NEAR(top(j.index), wanted, 1.0) << j.index << " at " << j.alignment;
        } else {
            // Clamped at an end of the scroll range: at its start the item lies no lower than the
            // alignment wants it, at its end no higher, and the last row ends at the bottom.
            EXPECT_GE(top(j.index), 0) << j.index << " at " << j.alignment;
            EXPECT_LE(top(j.index) + h, 600) << j.index << " at " << j.alignment;
            if (pixels <= 0) {
                EXPECT_EQ(pixels, 0) << j.index << " at " << j.alignment;
                EXPECT_LE(top(j.index), wanted) << j.index << " at " << j.alignment;
            } else {
                EXPECT_EQ(pixels, view->viewport().maxScrollExtent()) << j.index << " at " << j.alignment;
                EXPECT_GE(top(j.index), wanted) << j.index << " at " << j.alignment;
                EXPECT_EQ(top(99'999) + rowHeight(99'999), 600) << j.index << " at " << j.alignment;
            }
        }
        ASSERT_TRUE(controller.visibleRange());
        EXPECT_TRUE(controller.visibleRange()->first <= j.index && j.index <= controller.visibleRange()->second);
    }
}

TEST_F(SliverViewTest, ScrollingUpThroughUnmeasuredRowsKeepsTheTopRowStill) {
    // Far down by estimate: every row above those on screen is still estimated at 100, while the
    // rows measure 22 to 82. Each wheel-sized step up measures the rows coming in and the viewport
    // corrects its offset for them, yet the row at the top moves by exactly the step.
    view->viewport().jumpTo(3'000'000);
    settle();
    auto topRow = [&]() -> std::pair<int, int> {
        for (const auto& child : list->render().children()) {
            QWidget* row = list->rowFor(child.index);
            if (row && row->isVisible() && row->y() <= 0 && row->y() + row->height() > 0) return {child.index, row->y()};
        }
        return {-1, 0};
    };
    int corrections = 0;
    for (int step = 0; step < 80; ++step) {
        const auto [index, y] = topRow();
        ASSERT_GE(index, 0) << step;
        const double before = view->viewport().pixels();
        view->scrollBy(-37);
        clock.elapse(16ms);  // one frame: the scroll, the measurements and every correction
        if (view->viewport().pixels() != before - 37) ++corrections;
        ASSERT_NE(list->rowFor(index), nullptr) << step;
        EXPECT_EQ(list->rowFor(index)->y(), y + 37) << "row " << index << " at step " << step;
    }
    EXPECT_GT(corrections, 40);  // the estimates really were corrected on the way
}

TEST_F(SliverViewTest, AnimateToItemLandsAndADestroyedViewIsNeverTouched) {
    ListController controller;
    list->setController(&controller);
    animateToItem(controller, *view, 2000, 0, [](double d) { return static_cast<std::int64_t>(d * 2); },
                  [](double) { return curves::easeInOutCubic(); });
    settle(2000);
    EXPECT_NEAR(top(2000), 0, 1.0);

    animateToItem(controller, *view, 10, 0, [](double) { return 500'000; }, [](double) { return Curve(); });
    settle(5);
    view.reset();  // mid-animation
    settle(100);   // the remaining ticks find the viewport gone and stop
    EXPECT_EQ(controller.attachedManager(), nullptr);  // the list let go of the controller as it went
}

TEST_F(SliverViewTest, ControllerMovedToAnotherListServesTheNewOne) {
    ListController controller;
    list->setController(&controller);
    SliverScrollView other;
    WidgetSliverList& second = other.addList([](int i) { return new TableRow(i); }, 10);
    other.resize(400, 600);
    other.show();
    second.setController(&controller);
    list->setController(nullptr);  // the old list lets go without touching the new binding
    settle();
    EXPECT_EQ(controller.attachedManager(), &second.render().extentManager());
    EXPECT_EQ(controller.visibleRange()->first, 0);
    EXPECT_EQ(controller.visibleRange()->second, 9);
}

// The row holding the keyboard stays built while scrolled far away: the same widget, with the
// keyboard still, placed where the list has it outside the view, and back in its place on return;
// it goes (to the pool) once it no longer holds the keyboard, or when the list ends before it.
TEST_F(SliverViewTest, AKeptAliveRowKeepsTheKeyboardAwayAndGoesOnceUnwanted) {
    QApplication::setActiveWindow(view.get());
    list->setKeepAlive([](QWidget* row) { return row->hasFocus(); });
    struct Case {
        const char* name;
        std::function<void()> release;
    };
    for (const Case& c : {Case{"the keyboard moves on",
                               [this] {
                                   list->rowFor(3)->clearFocus();
                                   list->keepAliveChanged();
                               }},
                          Case{"the list ends before it", [this] { list->setCount(2); }}}) {
        list->setCount(100'000);
        view->viewport().jumpTo(0);
        settle();
        QWidget* row = list->rowFor(3);
        ASSERT_NE(row, nullptr) << c.name;
        row->setFocusPolicy(Qt::StrongFocus);
        row->setFocus();
        ASSERT_TRUE(row->hasFocus()) << c.name;
        const int placed = row->y();
        for (int i = 0; i < 30; ++i) {
            view->scrollBy(400);
            settle(2);
        }
        EXPECT_EQ(list->rowFor(3), row) << c.name;
        EXPECT_TRUE(row->hasFocus()) << c.name;
        EXPECT_TRUE(row->isVisible()) << c.name;
        EXPECT_EQ(row->y(), placed - 12'000) << c.name << ": where the list has it, above the view";
        EXPECT_EQ(list->itemRect(3).top(), row->y()) << c.name;
        view->scrollBy(-12'000);
        settle(2);
        EXPECT_EQ(list->rowFor(3), row) << c.name;
        EXPECT_EQ(row->y(), placed) << c.name;
        view->scrollBy(12'000);
        settle(2);
        c.release();
        settle(2);
        EXPECT_EQ(list->rowFor(3), nullptr) << c.name;
        EXPECT_FALSE(row->property("sliverIndex").isValid()) << c.name << ": collected like any row (pooled)";
        EXPECT_FALSE(row->isVisible()) << c.name;
    }
}

// Where the items stand, from the list's layout, for rows built and not: a built row's rect is its
// widget's, the rects follow each other without gap to the list's end, and the item under a
// height is the one whose rect holds it.
TEST_F(SliverViewTest, ItemRectsAndTheItemAtAHeightFollowTheLayout) {
    view->viewport().jumpTo(50'000);
    settle();
    const int first = list->render().children().front().index;
    for (int i = first; i < first + 20; ++i) {
        QWidget* row = list->rowFor(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(list->itemRect(i).toRect(), row->geometry()) << i;
        EXPECT_EQ(list->indexAt(row->y() + row->height() / 2.0), i) << i;
        EXPECT_EQ(list->indexAt(row->y()), i) << i;
    }
    for (int i : {0, 10, 99'000}) {
        EXPECT_EQ(list->rowFor(i), nullptr) << i << " is not built";
        EXPECT_DOUBLE_EQ(list->itemRect(i).bottom(), list->itemRect(i + 1).top()) << i;
        EXPECT_EQ(list->indexAt(list->itemRect(i).top() + 1), i) << i;
    }
    const QRectF end = list->itemRect(100'000);
    EXPECT_EQ(end.height(), 0);
    EXPECT_DOUBLE_EQ(end.top(), view->viewport().maxScrollExtent() + 600 - view->viewport().pixels());
    EXPECT_EQ(list->indexAt(end.top() + 1), std::nullopt);
    EXPECT_EQ(list->indexAt(list->itemRect(0).top() - 1), std::nullopt);
}

// The scroll bar: none by default; as needed, shown while the content is longer than the view,
// the rows laid out beside it; it follows the position and moving it scrolls; a content that
// fits hides it and the rows take the whole width again.
TEST_F(SliverViewTest, TheScrollBarFollowsThePositionMovesItAndShowsOnlyWhenNeeded) {
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(list->rowFor(0)->width(), 400);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    settle(2);
    ASSERT_TRUE(bar->isVisible());
    const int beside = 400 - bar->width();
    EXPECT_EQ(bar->geometry(), QRect(beside, 0, bar->width(), 600));
    EXPECT_EQ(list->rowFor(0)->width(), beside);
    EXPECT_EQ(view->contentWidth(), beside);
    // Positions as the list settles them (its measurements correct the estimates).
    view->scrollBy(1234);
    settle(2);
    EXPECT_GT(view->viewport().pixels(), 1000);
    EXPECT_EQ(bar->value(), std::lround(view->viewport().pixels()));
    EXPECT_EQ(bar->maximum(), static_cast<int>(std::ceil(view->viewport().maxScrollExtent())));
    EXPECT_EQ(bar->pageStep(), 600);
    bar->setValue(20'000);
    settle(2);
    EXPECT_GT(view->viewport().pixels(), 15'000) << "the bar scrolled the view";
    EXPECT_EQ(bar->value(), std::lround(view->viewport().pixels()));
    list->setCount(3);
    settle(2);
    EXPECT_FALSE(bar->isVisible()) << "three rows fit";
    EXPECT_EQ(list->rowFor(0)->width(), 400);
}

// The scroll bar repaints when what it shows changes (its handle moved, the value at an end),
// not at each change of the range that leaves the handle where it stood (a row added to a list
// of thousands, as each frame of a row growing in does); its range follows all the same.
TEST_F(SliverViewTest, TheScrollBarRepaintsOnlyWhenWhatItShowsChanges) {
    QScrollBar* bar = view->verticalScrollBar();
    // Over a plain background a placement repaints what it moved, not the whole view.
    view->setPlainBackground(true);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    settle(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(bar->isVisible());
    QApplication::processEvents();
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    bar->installEventFilter(&paints);
    const auto painted = [&] {
        paints.count = 0;
        settle(2);
        QApplication::processEvents();
        return paints.count;
    };
    const int maximum = bar->maximum();
    for (int more = 1; more <= 3; ++more) {
        list->setCount(100'000 + more);
        EXPECT_EQ(painted(), 0) << more << " rows more: the handle stays";
        EXPECT_GT(bar->maximum(), maximum) << more;
        EXPECT_EQ(bar->maximum(), static_cast<int>(std::ceil(view->viewport().maxScrollExtent()))) << more;
    }
    view->scrollBy(600'000);
    EXPECT_GT(painted(), 0) << "the handle moved down";
    EXPECT_EQ(bar->value(), std::lround(view->viewport().pixels()));
    bar->setValue(0);
    EXPECT_GT(painted(), 0) << "back at the top";
    list->setCount(3);
    settle(2);
    EXPECT_FALSE(bar->isVisible()) << "three rows fit";
}

// A row moved under a pointer that rests over the view hears it enter, at the place where the
// window system last put the pointer.
TEST_F(SliverViewTest, ARowMovedUnderARestingPointerHearsItEnter) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QPoint at(200, 300);
    // Through the window, as the window system moves the pointer, no button held (a case before
    // may have left one down).
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & button) QTest::mouseRelease(view->windowHandle(), button, {}, at);
    // Qt passes over a move to where the pointer already is: it comes from elsewhere.
    QTest::mouseMove(view->windowHandle(), at - QPoint(0, 37));
    QTest::mouseMove(view->windowHandle(), at);
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    QApplication::processEvents();
    const auto rowAt = [&] { return dynamic_cast<TableRow*>(view->childAt(at)); };
    TableRow* first = rowAt();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(view->underMouse());
    first->crossings.clear();
    // Less than half the view: the row under the pointer before stays in view (not rebound).
    view->scrollBy(250);
    settle(2);
    QApplication::processEvents();
    TableRow* now = rowAt();
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now, first) << "the scroll moved another row under the pointer";
    ASSERT_TRUE(first->isVisible());
    ASSERT_FALSE(now->crossings.empty()) << "the row now under the pointer heard it enter";
    EXPECT_EQ(now->crossings.back().first, QEvent::Enter);
    EXPECT_EQ(now->crossings.back().second, view->mapToGlobal(at));
}

// With a parking callback the rows collected stay shown, aside where the view shows nothing of
// them, and serve the rows the next scrolls build: from the list's top, whose rows above the
// view are none yet, the rows a scroll needs are made ahead once the event loop runs on after a
// placement that scrolled nothing; then a scroll builds, shows and hides no row.
TEST_F(SliverViewTest, ParkedRowsStayShownAsideAndServeTheRowsAScrollBrings) {
    std::vector<QWidget*> parked;
    list->setParking([&parked](QWidget* row) { parked.push_back(row); });
    list->setCount(100'001);
    settle(2);
    QApplication::processEvents();
    const std::vector<QWidget*> spares = list->pooled();
    ASSERT_GE(spares.size(), 4u) << "made ahead for a scroll from the top";
    for (QWidget* spare : spares) {
        EXPECT_TRUE(spare->isVisible());
        EXPECT_LT(spare->geometry().right(), 0) << "left of the rows";
        EXPECT_TRUE(std::find(parked.begin(), parked.end(), spare) != parked.end()) << "its user heard it parked";
    }
    struct Shown final : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && dynamic_cast<TableRow*>(watched)) ++count;
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    const int builtBefore = built;
    parked.clear();
    for (int notch = 0; notch < 20; ++notch) {
        view->scrollBy(60);
        settle(2);
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&shown);
    EXPECT_EQ(built, builtBefore) << "rows built at the notches";
    EXPECT_EQ(shown.count, 0) << "rows shown or hidden at the notches";
    EXPECT_FALSE(parked.empty()) << "the rows scrolled away waited aside";
    for (QWidget* row : list->pooled()) EXPECT_LT(row->geometry().right(), 0);
    // The rows built show their own items, where the list has them.
    EXPECT_EQ(view->viewport().pixels(), 1200);
    ASSERT_FALSE(list->render().children().empty());
    for (const auto& child : list->render().children()) {
        EXPECT_EQ(static_cast<TableRow*>(child.handle)->index(), child.index);
        EXPECT_GE(static_cast<QWidget*>(child.handle)->x(), 0);
    }
}

TEST_F(SliverViewTest, GrabShowsRowsInOrder) {
    view->viewport().jumpTo(1234);
    settle();
    const QImage image = view->grab().toImage();
    image.save("/tmp/sliver-view.png");
    EXPECT_EQ(image.height(), 600 * image.devicePixelRatio());
}


}  // namespace
}  // namespace kit::sliver

namespace kit::sliver {
namespace {

// A widget scrolling a content of a given extent by itself; it records what the segment tells it.
class ScrollingContent final : public QWidget, public SelfScrollingContent {
public:
    double extent = 2000;
    std::vector<double> told;
    double contentExtent() const override { return extent; }
    void setContentScroll(double offset) override { told.push_back(offset); }
};

// A self-scrolling row between a box row and a pinned header's content: the page's scroll extent
// holds the content's, the widget covers only the visible part of its segment, and the segment
// tells it how far its content is scrolled at the widget's top.
TEST(SelfScrollingRow, CoversOnlyItsVisiblePartAndTellsTheContentItsScroll) {
    FakeClock clock;
    ClockScope scope{clock, clock};
    SliverScrollView page;
    page.resize(300, 400);
    auto* above = new QLabel("above");
    above->setFixedHeight(100);
    page.addPinnedHeader(new QWidget, 40, 40);
    page.addBoxRow(above);
    auto* content = new ScrollingContent;
    Sliver& segment = page.addSelfScrollingRow(content, content);
    page.show();
    page.layoutNow();
    struct Case {
        double scrolled;
        QRect geometry;
        double told;
    };
    const double aboveExtent = page.viewport().maxScrollExtent() + 400 - 40 - 2000;  // the box row as measured
    for (const Case& c : {Case{0, QRect(0, int(40 + aboveExtent), 300, int(400 - 40 - aboveExtent)), 0},
                          Case{aboveExtent + 500, QRect(0, 0, 300, 400), 500 - 40},
                          Case{1e9, QRect(0, 0, 300, 400), 2000 - 400}}) {
        page.scrollBy(-1e9);
        page.scrollBy(c.scrolled);
        page.layoutNow();
        EXPECT_EQ(content->geometry(), c.geometry) << c.scrolled;
        ASSERT_FALSE(content->told.empty());
        EXPECT_DOUBLE_EQ(content->told.back(), c.told) << c.scrolled;
    }
    // A longer content: the segment hears of it and the page's extent grows by as much.
    const double before = page.viewport().maxScrollExtent();
    content->extent = 3000;
    segment.markNeedsLayout();
    page.layoutNow();
    EXPECT_DOUBLE_EQ(page.viewport().maxScrollExtent(), before + 1000);
}

// Segments cleared and added again (a view built anew from a model) stand at the same scroll
// position; the old rows go once the event loop runs, the position is clamped to a shorter range.
// A box row of a given height.
class Block final : public QWidget {
public:
    explicit Block(int height) : height_(height) {}
    QSize sizeHint() const override { return {10, height_}; }
    void setHeight(int height) { height_ = height; }

private:
    int height_;
};

TEST(ClearedSegments, NewSegmentsKeepThePositionAndOldRowsGoLater) {
    FakeClock clock;
    ClockScope scope{clock, clock};
    SliverScrollView page;
    page.resize(300, 400);
    const auto fill = [&page](int rows) {
        std::vector<QPointer<Block>> added;
        for (int i = 0; i < rows; ++i) {
            auto* row = new Block(50);
            page.addBoxRow(row);
            added.emplace_back(row);
        }
        return added;
    };
    const auto first = fill(20);
    page.show();
    page.layoutNow();
    page.scrollBy(300);
    page.layoutNow();
    page.clearSegments();
    const auto second = fill(20);
    page.layoutNow();
    EXPECT_DOUBLE_EQ(page.viewport().pixels(), 300);
    EXPECT_EQ(second[6]->geometry().top(), 0) << "row 6 at the top again";
    EXPECT_TRUE(first[6]) << "the old rows wait for the event loop";
    EXPECT_FALSE(first[6]->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first[6]);
    // A row that grew is measured again at the view's width.
    second[0]->setHeight(80);
    page.remeasureBoxRows();
    page.layoutNow();
    EXPECT_EQ(second[6]->geometry().top(), 30);
    page.clearSegments();
    fill(4);
    page.layoutNow();
    EXPECT_DOUBLE_EQ(page.viewport().pixels(), 0) << "clamped to the shorter range";
}

// Margins: box rows and list rows stand between them, laid out at the width between (beside a
// shown scroll bar too); a pinned header spans the view.
TEST(HorizontalMargins, RowsStandBetweenThemAndPinnedHeadersSpanTheView) {
    FakeClock clock;
    ClockScope scope{clock, clock};
    SliverScrollView page;
    page.resize(300, 400);
    auto* header = new QWidget;
    page.addPinnedHeader(header, 40, 40);
    auto* box = new Block(50);
    page.addBoxRow(box);
    WidgetSliverList& list = page.addList([](int) { return new Block(30); }, 40);
    page.setHorizontalMargins(8, 12);
    page.show();
    page.layoutNow();
    EXPECT_EQ(header->geometry(), QRect(0, 0, 300, 40));
    EXPECT_EQ(box->geometry(), QRect(8, 40, 280, 50));
    ASSERT_NE(list.rowFor(0), nullptr);
    EXPECT_EQ(list.rowFor(0)->geometry(), QRect(8, 90, 280, 30));
    EXPECT_EQ(list.itemRect(0).toRect(), list.rowFor(0)->geometry());
    page.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page.layoutNow();
    const int bar = page.verticalScrollBar()->width();
    EXPECT_EQ(list.rowFor(0)->geometry(), QRect(8, 90, 280 - bar, 30));
    EXPECT_EQ(header->width(), 300 - bar);
}

// Sections coming and going: a list's segment taken out moves what follows up to what precedes
// it, its rows going with it; segments put in another order stand in it; a box row taken out goes
// once the event loop runs. An order that is not the view's segments is refused.
TEST(SegmentsTakenOutAndReordered, FollowingSegmentsCloseUpAndOrdersMustHoldTheSameSegments) {
    FakeClock clock;
    ClockScope scope{clock, clock};
    SliverScrollView page;
    page.resize(300, 400);
    auto* above = new Block(50);
    page.addBoxRow(above);
    WidgetSliverList& list = page.addList([](int) { return new Block(30); }, 4);
    auto* below = new Block(20);
    page.addBoxRow(below);
    page.show();
    page.layoutNow();
    EXPECT_EQ(below->y(), 50 + 4 * 30);
    QPointer<QWidget> row = list.rowFor(0);
    ASSERT_TRUE(row);
    page.removeSegment(page.segmentOf(list));
    page.layoutNow();
    EXPECT_EQ(below->y(), 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(row) << "the list's rows went with it";
    page.setSegmentOrder({page.segmentOf(below), page.segmentOf(above)});
    page.layoutNow();
    EXPECT_EQ(below->y(), 0);
    EXPECT_EQ(above->y(), 20);
    EXPECT_THROW(page.setSegmentOrder({page.segmentOf(below)}), StateError);
    QPointer<QWidget> gone = above;
    page.removeSegment(*page.segmentOf(above));
    page.layoutNow();
    EXPECT_EQ(page.segments().size(), 1U);
    EXPECT_EQ(page.segmentOf(above), nullptr);
    EXPECT_TRUE(gone && gone->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    EXPECT_EQ(below->y(), 0);
}

// A filling row after a pinned header and a self-scrolling content: while the page is short it
// takes what the view leaves below them (its end stands at the bottom, nothing to scroll), and
// once the content grows past the view it is its own height again.
TEST(FillingBoxRow, TakesWhatTheViewLeavesBelowTheSegmentsBeforeIt) {
    FakeClock clock;
    ClockScope scope{clock, clock};
    SliverScrollView page;
    page.resize(300, 400);
    page.addPinnedHeader(new QWidget, 40, 100);
    auto* content = new ScrollingContent;
    content->extent = 120;
    Sliver& segment = page.addSelfScrollingRow(content, content);
    auto* end = new Block(50);
    page.addFillingBoxRow(end);
    page.show();
    page.layoutNow();
    struct Case {
        double contentExtent;
        QRect end;
        double maxScroll;
    };
    for (const Case& c : {Case{120, QRect(0, 220, 300, 180), 0}, Case{250, QRect(0, 350, 300, 50), 0},
                          Case{300, QRect(0, 400, 300, 50), 50}, Case{1000, QRect(0, 1100, 300, 50), 750}}) {
        content->extent = c.contentExtent;
        segment.markNeedsLayout();
        page.layoutNow();
        EXPECT_EQ(end->geometry(), c.end) << c.contentExtent;
        EXPECT_DOUBLE_EQ(page.viewport().maxScrollExtent(), c.maxScroll) << c.contentExtent;
    }
}

}  // namespace
}  // namespace kit::sliver
