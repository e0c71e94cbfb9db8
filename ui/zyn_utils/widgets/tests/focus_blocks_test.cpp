/*
 * Runs the focus, keyboard, scrolling, visibility and measuring widgets against a fake clock and a
 * real 300 × 200 window, and compares their state and callback counts with worked-out values.
 * Window cases build children under the fixture's window, call show() so that focus and geometry
 * become real, then act. Timed behaviour, such as the reveal animation or the one-second wait,
 * moves on when the test advances the clock. The inset tracker is plain logic and runs from a
 * table without a window. Callbacks write to locals of a test body while the window lives in the
 * fixture and goes later.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/scope.h"
#include "kit/widgets/scroll_view.h"
#include "ui/zyn_utils/widgets/focus_blocks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace zyn {
namespace {

using namespace std::chrono_literals;

// Member order matters: members are destroyed in reverse, so the window and its children go first,
// while the fake clock and its scope still exist for anything they do on the way out.
class BlocksTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override { window.resize(300, 200); }
    // Focus checks need an active window, since hasFocus() is false for widgets of an inactive
    // one; processing the events then delivers pending activation and layout before the test goes
    // on.
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // A vertical scroll view filling the window over a 1000-high content with a field at
    // y = 500 (50 high).
    QLineEdit* fieldInScrollView(kit::BoxScrollView** viewOut) {
        auto* layout = new QVBoxLayout(&window);
        // The expected offsets count on a view exactly as high as the window (200); the default
        // layout margins would make it lower.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new kit::BoxScrollView(kit::ScrollAxis::vertical);
        layout->addWidget(view);
        auto* content = new QWidget;
        content->setMinimumSize(300, 1000);
        auto* field = new QLineEdit(content);
        field->setGeometry(0, 500, 200, 50);
        view->setContent(content);
        *viewOut = view;
        return field;
    }
};

TEST_F(BlocksTest, FocusNodeListGrowsShrinksAndFocusesByIndex) {
    FocusNodeList list("rows");
    EXPECT_TRUE(list.isEmpty());
    // With no nodes there is no first one to focus, and the call throws instead of doing nothing.
    EXPECT_THROW(list.requestFocusOnFirstNode(), std::logic_error);
    list.setSize(3);
    ASSERT_EQ(list.length(), 3);
    EXPECT_TRUE(list.isNotEmpty());
    QStringList labels;
    for (ListFocusNode* node : list.nodes()) labels << node->debugLabel();
    EXPECT_EQ(labels, QStringList({"rows[0]", "rows[1]", "rows[2]"}));
    std::vector<QLineEdit*> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(new QLineEdit(&window));
        rows.back()->setGeometry(0, i * 30, 100, 25);
    }
    show();
    window.setFocus();  // activation gave the first row focus
    list.nodes()[0]->attach(rows[0]);
    list.nodes()[1]->attach(rows[1]);
    list.requestFocusAt(2);  // not attached yet: given when its row comes
    // The pending request for index 2 does not count as focus: the index stays −1 until attaching
    // the row hands it over.
    EXPECT_EQ(list.focusedNodeIndex(), -1);
    list.nodes()[2]->attach(rows[2]);
    EXPECT_EQ(list.focusedNodeIndex(), 2);
    list.requestFocusAt(1);
    EXPECT_EQ(list.focusedNodeIndex(), 1);
    // With three nodes the valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(list.requestFocusAt(3), std::out_of_range);
    // Shrinking drops the last nodes: the focused one leaves the focus tree.
    list.setSize(1);
    EXPECT_EQ(list.length(), 1);
    // Focus was on index 1, which setSize(1) drops. The row widget itself still exists and merely
    // loses focus; node 0 stays attached to its row and can take focus next.
    EXPECT_FALSE(rows[1]->hasFocus());
    EXPECT_EQ(list.focusedNodeIndex(), -1);
    list.requestFocusOnFirstNode();
    EXPECT_EQ(list.focusedNodeIndex(), 0);
    // The copy does not change the list.
    QList<ListFocusNode*> copy = list.nodes();
    copy.clear();
    EXPECT_EQ(list.length(), 1);
}

// The direction of the last change decides, not the height: in 0, 100, 100, 80, 200 the repeated
// 100 keeps the keyboard visible, the fall to 80 hides it although the inset is above zero, and
// the rise to 200 shows it again. The initial inset has no direction, so it counts as visible when
// above zero.
TEST(KeyboardVisibility, RisingAndFallingInsets) {
    struct Case {
        std::vector<double> insets;  // the first one is the initial inset
        std::vector<bool> visibleAfterEach;
    } cases[] = {
        {{0, 100, 250}, {false, true, true}},
        {{250, 120, 0}, {true, false, false}},
        {{0, 100, 100, 80, 200}, {false, true, true, false, true}},
        {{0, 0}, {false, false}},
    };
    for (const Case& c : cases) {
        KeyboardVisibilityTracker tracker(c.insets[0]);
        std::vector<bool> seen{tracker.visible()};
        for (std::size_t i = 1; i < c.insets.size(); ++i) {
            const bool before = tracker.visible();
            const bool changed = tracker.onInset(c.insets[i]);
            EXPECT_EQ(changed, tracker.visible() != before);
            seen.push_back(tracker.visible());
        }
        EXPECT_EQ(seen, c.visibleAfterEach);
    }
}

// Metrics come as an inset in physical pixels and a pixel ratio: 600 at ratio 2 and 300 at ratio 1
// both give a height of 300, so the four calls notify twice, for 0 → 300 and 300 → 0.
TEST_F(BlocksTest, KeyboardHeightNotifiesOnlyWhenTheHeightDiffers) {
    auto* child = new QWidget;
    auto* height = new KeyboardHeight(child, &window);
    EXPECT_EQ(KeyboardHeight::maybeOf(child), 0.0);
    // The lookup goes upwards from the given widget, and the window sits above the KeyboardHeight,
    // so it finds none.
    EXPECT_EQ(KeyboardHeight::maybeOf(&window), std::nullopt);
    int notified = 0;
    new kit::ScopeDependency<KeyboardHeightData>(child, [&] { ++notified; });
    height->metricsChanged(600, 2);
    EXPECT_EQ(KeyboardHeight::maybeOf(child), 300.0);
    height->metricsChanged(600, 2);
    height->metricsChanged(300, 1);
    EXPECT_EQ(notified, 1);
    height->metricsChanged(0, 2);
    EXPECT_EQ(KeyboardHeight::maybeOf(child), 0.0);
    EXPECT_EQ(notified, 2);
}

TEST_F(BlocksTest, SafeShowOnScreenMovesOnlyPastTheMarginLines) {
    kit::BoxScrollView* view = nullptr;
    QLineEdit* field = fieldInScrollView(&view);
    show();
    // The lines below use the free space, view height minus field height: 200 − 50 = 150. Another
    // view height would shift both.
    ASSERT_EQ(view->height(), 200);
    // Lines at p = 0.05: top = 500 − 150 × 0.05 = 492.5, bottom = 500 − 150 × 0.95 = 357.5.
    struct Case {
        double from;
        bool allowScrollingDown;
        double to;
    } cases[] = {
        {0, true, 357.5},     // below the view: up to the bottom line
        {600, true, 492.5},   // above: down to the top line
        {600, false, 600},    // above, but scrolling down is not allowed
        {400, true, 400},     // between the lines: stays
        {492.5, true, 492.5},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting offset, so no case depends on where the one before it
        // ended.
        view->position().jumpTo(c.from);
        const bool moved = safeShowOnScreen(field, {.extraSpacingPercent = 0.05, .allowScrollingDown = c.allowScrollingDown});
        EXPECT_EQ(view->position().pixels(), c.to) << c.from;
        EXPECT_EQ(moved, c.to != c.from);
    }
    // Outside any scrolling view nothing happens.
    QWidget loose;
    EXPECT_FALSE(safeShowOnScreen(&loose));
}

TEST_F(BlocksTest, EnsureVisibleWhenFocusedRevealsOnFocusAndAfterTheWindowShrinks) {
    kit::BoxScrollView* view = nullptr;
    QLineEdit* field = fieldInScrollView(&view);
    new EnsureVisibleWhenFocused(field);
    show();
    field->setFocus();
    EXPECT_TRUE(view->position().isAnimating());
    // Gaining focus scrolls by animation, so the offset is read after the clock has carried it to
    // its end.
    clock.advance(416ms);
    EXPECT_EQ(view->position().pixels(), 357.5);
    // The window shrinks by 50: the field, at the bottom line, is now hidden: it jumps back.
    window.resize(300, 150);
    QApplication::processEvents();
    // At a height of 150 the free space is 150 − 50 = 100, which puts the bottom line at 500 − 95
    // = 405. The clock has not moved since the resize, so this is a jump and not an animation.
    EXPECT_EQ(view->position().pixels(), 500 - 100 * 0.95);
    // Above the view, a size change does not move it.
    view->position().jumpTo(700);
    window.resize(300, 140);
    QApplication::processEvents();
    EXPECT_EQ(view->position().pixels(), 700);
    // Unfocused, nothing moves.
    field->clearFocus();
    // At offset 0 the field at y = 500 is well below the view, so a focused field would be brought
    // in by the resize; staying at 0 shows that focus is required.
    view->position().jumpTo(0);
    window.resize(300, 160);
    QApplication::processEvents();
    EXPECT_EQ(view->position().pixels(), 0);
}

// An item counts as seen after a full second without a disturbing report. A lower visible fraction
// spoils the wait, and so does a changed size at full visibility: 1100 ms at the new size still
// leave it unseen. In the last case the second stay lasts 100 ms and yet adds a run, because an
// item already seen needs no new second.
TEST_F(BlocksTest, MarkWidgetAsSeenAfterOneSteadySecond) {
    const kit::VisibilityInfo full{1.0, QRectF(0, 0, 100, 40), QSizeF(100, 40)};
    const kit::VisibilityInfo shrunk{1.0, QRectF(0, 0, 100, 30), QSizeF(100, 30)};
    const kit::VisibilityInfo half{0.5, QRectF(0, 0, 100, 20), QSizeF(100, 40)};
    const kit::VisibilityInfo gone{0.0, QRectF(), QSizeF(100, 40)};
    struct Step {
        std::optional<kit::VisibilityInfo> report;
        std::chrono::milliseconds wait;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int seenRuns;  // before disposal
        bool seen;
    } cases[] = {
        {"0.9 s then away", {{full, 900ms}, {gone, 500ms}}, 0, false},
        {"1 s then away", {{full, 1000ms}, {gone, 0ms}}, 1, true},
        {"half away during the second", {{full, 500ms}, {half, 600ms}, {gone, 0ms}}, 0, false},
        {"shrank during the second", {{full, 500ms}, {shrunk, 1100ms}, {gone, 0ms}}, 0, false},
        {"seen, back, away again", {{full, 1000ms}, {gone, 0ms}, {full, 100ms}, {gone, 0ms}}, 2, true},
    };
    for (const Case& c : cases) {
        int runs = 0;
        auto seen = std::make_unique<MarkWidgetAsSeenWithDelay>("item", nullptr, [&] { ++runs; });
        for (const Step& step : c.steps) {
            // The report comes before the wait, so the wait measures how long that visibility
            // lasts; a wait of 0 ms just closes the case.
            if (step.report) seen->onVisibility(*step.report);
            clock.advance(step.wait);
        }
        EXPECT_EQ(runs, c.seenRuns) << c.name;
        EXPECT_EQ(seen->isSeen(), c.seen) << c.name;
        seen.reset();
        EXPECT_EQ(runs, c.seenRuns + (c.seen ? 1 : 0)) << c.name;  // once more when it goes
    }
    // Losing the action stops the timer; getting one again starts afresh from the last report.
    int runs = 0;
    // Declared after `runs` and so destroyed before it: once seen, the item runs its action again
    // on destruction, which still writes to the counter.
    MarkWidgetAsSeenWithDelay item("item", nullptr, [&] { ++runs; });
    item.onVisibility(full);
    item.setOnSeen(nullptr);
    clock.advance(1500ms);
    EXPECT_FALSE(item.isSeen());
    item.setOnSeen([&] { ++runs; });
    // No new report is sent here; the full second is counted from the stored one.
    clock.advance(1000ms);
    EXPECT_TRUE(item.isSeen());
}

TEST_F(BlocksTest, MarkWidgetAsSeenFollowsTheRealVisibility) {
    auto* viewport = new QWidget(&window);
    viewport->setGeometry(0, 0, 300, 100);
    int runs = 0;
    auto* item = new MarkWidgetAsSeenWithDelay("row", nullptr, [&] { ++runs; }, viewport);
    item->setGeometry(0, 10, 300, 40);
    show();
    clock.advance(1100ms);
    EXPECT_TRUE(item->isSeen());
    // The viewport is 100 high, so at y = 150 the item lies wholly outside it.
    item->move(0, 150);  // scrolled out of the viewport
    clock.advance(32ms);
    EXPECT_EQ(runs, 1);
    // Deleted here and not left to the window, which outlives the local `runs` that the action
    // writes to.
    delete item;  // and once more as it goes
    EXPECT_EQ(runs, 2);
}

// Construction alone does not run the callback; the first show does, and hiding and showing the
// same widget again does not repeat it.
TEST_F(BlocksTest, InitStateRunsOnceWhenFirstShown) {
    int runs = 0;
    auto* init = new InitState([&] { ++runs; }, nullptr, &window);
    EXPECT_EQ(runs, 0);
    show();
    EXPECT_EQ(runs, 1);
    init->hide();
    init->show();
    EXPECT_EQ(runs, 1);
}

TEST_F(BlocksTest, DistanceMeasuringIncludesTheEdges) {
    auto* item = new DistanceMeasuringWidget(nullptr, &window);
    item->setGeometry(50, 40, 100, 20);
    EXPECT_EQ(item->isWithinBounds(QPointF(0, 0)), std::nullopt);  // not on screen yet
    show();
    // Bounds are checked in global coordinates, so the origin is taken once the window is on
    // screen and each local point is added to it. The item is 100 × 20, and (100, 20) still counts
    // as inside, while half a pixel further does not.
    const QPoint origin = item->mapToGlobal(QPoint(0, 0));
    struct Case {
        QPointF local;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{100, 20}, true}, {{50, 10}, true}, {{100.5, 10}, false},
                 {{-0.5, 10}, false}, {{50, 20.5}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(item->isWithinBounds(QPointF(origin) + c.local), c.inside) << c.local.x() << "," << c.local.y();
    }
}

}  // namespace
}  // namespace zyn
