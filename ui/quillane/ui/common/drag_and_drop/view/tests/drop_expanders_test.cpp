/*
 * Drives drag updates from the played native side into a collapsed header, a row that watches for
 * long hovers and the scope around both, then checks what fires and when. The tests move the clock
 * by hand, and the fixture's callbacks count into plain fields that the checks then read. Waits
 * are split into 499 ms and 1 ms where a limit is pinned, so firing early fails just as firing
 * late does.
 */
#include "ui/quillane/ui/common/drag_and_drop/view/drop_expanders.h"
#include "ui/quillane/ui/common/drag_and_drop/view/tests/played_window.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using zyn::testing::run;

// A collapsed section header (an expander, 0..40) and a row that reports long hovers
// (100..140), inside a scope, in a window of the played native side; 200..300 lies outside all.
class DropExpandersTest : public testing::PlayedWindowTest {
protected:
    DropExpanderScope* expanderScope = nullptr;
    DelayedDropExpander* header = nullptr;
    DelayedDropDetector* row = nullptr;
    int expanded = 0, collapsed = 0, longHovers = 0, updates = 0;
    std::vector<QString> highlights;

    void SetUp() override {
        prepare(400, 300);
        auto* section = new QWidget;
        expanderScope = new DropExpanderScope(native.engine(), section, [this] { ++collapsed; }, &window);
        expanderScope->setGeometry(0, 0, 400, 150);
        DelayedDropExpander::Props props;
        props.onExpand = [this] { ++expanded; };
        props.canDrop = [](const DropData&, DropOperation operation) -> QCoro::Task<bool> { co_return operation == DropOperation::move; };
        props.builder = [this](bool highlighted) {
            // Builds are recorded in order, so the last entry tells the state of the newest one.
            highlights.push_back(highlighted ? "highlighted" : "plain");
            return new QLabel(QStringLiteral("Later"));
        };
        header = new DelayedDropExpander(native.engine(), std::move(props), section);
        header->setGeometry(0, 0, 400, 40);
        DelayedDropDetector::Props detector;
        detector.onDelayedHover = [this] { ++longHovers; };
        detector.onDropOver = [this](const zyn::dnd::DropOverEvent&) { ++updates; };
        detector.canDrop = [](const DropData&, DropOperation) -> QCoro::Task<bool> { co_return true; };
        row = new DelayedDropDetector(native.engine(), new QLabel(QStringLiteral("A list")), std::move(detector), section);
        row->setGeometry(0, 100, 400, 40);
        showWindow();
    }
    static zyn::DropEvent update(QPointF at) { return taskDrag(at, 4, QStringLiteral("t")); }
};

TEST_F(DropExpandersTest, AHeaderHoveredFor500msExpandsShowsExpanded300msLaterAndFoldsOnceTheDragIsAway) {
    EXPECT_EQ(run(registry().onDropUpdate(update({50, 20}))), DropOperation::move);
    EXPECT_EQ(highlights.back(), "highlighted");
    clock.elapse(499ms);
    EXPECT_EQ(expanded, 0);
    clock.elapse(1ms);
    EXPECT_EQ(expanded, 1);
    // The owner expands it: shown expanded 300 ms later, and no drop target from then on.
    header->setExpanded(true);
    clock.elapse(300ms);
    EXPECT_TRUE(header->model().shownExpanded());
    // canDrop would still accept this move; the refusal comes from the header being shown
    // expanded.
    EXPECT_EQ(run(registry().onDropUpdate(update({50, 21}))), DropOperation::none);
    // The drag away from the section and its scope for 500 ms folds it again.
    run(registry().onDropUpdate(update({50, 250})));
    // The wait runs from the update at y 250, which lies below the scope's 0..150.
    clock.elapse(499ms);
    EXPECT_EQ(collapsed, 0);
    clock.elapse(1ms);
    EXPECT_EQ(collapsed, 1);
    run(registry().onDropEnded(zyn::BaseDropEvent{4}));
}

TEST_F(DropExpandersTest, LeavingEarlierExpandsNothingAndALongHoverOverARowIsReportedOnce) {
    run(registry().onDropUpdate(update({50, 20})));
    clock.elapse(300ms);
    run(registry().onDropUpdate(update({50, 120})));  // over the row now
    clock.elapse(500ms);
    // By now 300 + 500 = 800 ms have passed since the drag reached the header, more than its 500,
    // so a count still at 0 shows that moving to the row cancelled the wait.
    EXPECT_EQ(expanded, 0) << "the header was left before 500 ms";
    clock.elapse(500ms);
    EXPECT_EQ(longHovers, 1);
    // One pixel away in the same row: the stay goes on, so another 2000 ms brings no second
    // report.
    run(registry().onDropUpdate(update({51, 121})));
    clock.elapse(2000ms);
    EXPECT_EQ(longHovers, 1) << "once per stay";
    // The updates at y 120 and 121 count; the first, at y 20, was over the header.
    EXPECT_EQ(updates, 2) << "the row hears every update over it";
    EXPECT_TRUE(row->over());
    run(registry().onDropEnded(zyn::BaseDropEvent{4}));
    EXPECT_FALSE(row->over());
}

}  // namespace
}  // namespace quillane
