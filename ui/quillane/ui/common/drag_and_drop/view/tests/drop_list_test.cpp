#include "ui/quillane/ui/common/drag_and_drop/view/drop_list.h"
#include "ui/quillane/ui/common/drag_and_drop/view/tests/played_window.h"

#include "kit/json/json.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using zyn::testing::run;

QWidget* fixedRow() {
    auto* w = new QWidget;
    w->setFixedHeight(40);
    return w;
}

// A window of the played native side's engine: its drop monitor around two drop lists side by
// side (a section of rows each), the second list's section faded while the drag is refused.
class DropListTest : public testing::PlayedWindowTest {
protected:
    ZynDropMonitor* monitor = nullptr;
    DropList* lists[2] = {};
    DropSectionWidget* sections[2] = {};
    DropFade* fade = nullptr;
    bool secondAccepts = true;
    std::vector<std::string> dropped;

    void SetUp() override {
        prepare(600, 300);
        auto* content = new QWidget;
        auto* columns = new QHBoxLayout(content);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(0);
        for (int i = 0; i < 2; ++i) {
            auto* inside = new QWidget;
            auto* column = new QVBoxLayout(inside);
            column->setContentsMargins(0, 0, 0, 0);
            lists[i] = new DropList(native.engine(), inside);
            DropSectionModel::Callbacks callbacks;
            callbacks.canDrop = [this, i](const DropData&, DropOperation operation, DropIdentity) -> QCoro::Task<bool> {
                co_return operation == DropOperation::move && (i == 0 || secondAccepts);
            };
            callbacks.onDrop = [this, i](const DropData& data, DropOperation, DropIdentity after) {
                const auto* task = data.localDragData() ? data.localDragData()->as<LocalDragData::Task>() : nullptr;
                dropped.push_back(std::to_string(i) + " " + (task ? task->taskId.toStdString() : "?") + " after " +
                                  (after ? after->toStdString() : "none"));
            };
            callbacks.decodeIdentifier = [](const DropData& data) -> QCoro::Task<std::optional<QString>> {
                const auto* task = data.localDragData() ? data.localDragData()->as<LocalDragData::Task>() : nullptr;
                co_return task ? std::optional<QString>(task->taskId) : std::nullopt;
            };
            sections[i] = new DropSectionWidget(lists[i]->model(), lists[i], std::move(callbacks));
            for (const char* key : {"a", "b", "c"}) sections[i]->addRow(fixedRow(), QString::fromLatin1(key) + QString::number(i));
            if (i == 1) {
                fade = new DropFade(sections[i], [this](const DropData&) { return secondAccepts; });
                column->addWidget(fade);
            } else {
                column->addWidget(sections[i]);
            }
            column->addStretch(1);
            columns->addWidget(lists[i]);
        }
        monitor = new ZynDropMonitor(native.engine(), content, &window);
        monitor->setGeometry(window.rect());
        showWindow();
    }

    static zyn::DropEvent update(QPointF at, const QString& taskId = QStringLiteral("a0")) { return taskDrag(at, 9, taskId); }
};

TEST_F(DropListTest, ARowDraggedIntoTheOtherListsSecondGapDrawsTheLineThereAndDropsAfterTheRowBeforeIt) {
    // The second list starts at x 300; its rows at 4..44, 44..84, 84..124 of the section.
    EXPECT_EQ(run(registry().onDropUpdate(update({400, 50}))), DropOperation::move) << "the upper half of b1: the second gap";
    EXPECT_EQ(sections[1]->model().place().dropAfter, DropIdentity("a1"));
    EXPECT_EQ(sections[1]->model().place().indicatorOffset, 44.0);
    EXPECT_EQ(sections[0]->model().place().indicatorOffset, std::nullopt);
    // The line is painted there, in the scheme's third colour.
    const QImage image = sections[1]->grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 43).rgb(), zyn::QuillaneTheme::of(sections[1]).colorScheme().blue.rgb());
    // Over the first list the second one's line goes.
    EXPECT_EQ(run(registry().onDropUpdate(update({100, 100}))), DropOperation::move) << "the lower half of b0";
    EXPECT_EQ(sections[1]->model().place().indicatorOffset, std::nullopt);
    EXPECT_EQ(sections[0]->model().place().dropAfter, DropIdentity("b0"));
    // Back over the second gap, and dropped: the owner hears the row before it.
    run(registry().onDropUpdate(update({400, 50})));
    zyn::DropEvent drop = update({400, 50});
    drop.acceptedOperation = DropOperation::move;
    run(registry().onPerformDrop(drop));
    run(registry().onDropEnded(zyn::BaseDropEvent{9}));
    EXPECT_EQ(dropped, std::vector<std::string>{"1 a0 after a1"});
    EXPECT_EQ(sections[1]->model().place().indicatorOffset, std::nullopt) << "the line goes with the drag";
}

TEST_F(DropListTest, AnItemBesideItselfShowsNoLineAndTheRefusedListFadesWhileTheDragIsOverTheWindow) {
    // a0 over the lower half of a0 in its own list: the drop would leave it where it is.
    EXPECT_EQ(run(registry().onDropUpdate(update({100, 30}))), DropOperation::none);
    EXPECT_EQ(sections[0]->model().place().indicatorOffset, std::nullopt);
    EXPECT_EQ(lists[0]->lastAnswer(), DropOperation::none);
    EXPECT_EQ(fade->opacity(), 1);
    ASSERT_TRUE(monitor->data().has_value()) << "the monitor publishes the drag's data";
    EXPECT_TRUE(monitor->data()->hasLocalTask());

    // The second list refuses the next drag: it fades to 0.3 within 200 ms, and comes back
    // once the drag has left the window.
    run(registry().onDropEnded(zyn::BaseDropEvent{9}));
    EXPECT_FALSE(monitor->data().has_value());
    secondAccepts = false;
    EXPECT_EQ(run(registry().onDropUpdate(update({400, 50}))), DropOperation::none) << "the refusing list takes nothing";
    clock.elapse(100ms);
    EXPECT_NEAR(fade->opacity(), 0.65, 1e-6);
    clock.elapse(100ms);
    EXPECT_NEAR(fade->opacity(), 0.3, 1e-6);
    run(registry().onDropLeave(zyn::BaseDropEvent{9}));
    clock.elapse(200ms);
    EXPECT_NEAR(fade->opacity(), 1, 1e-6);
}

TEST_F(DropListTest, APayloadThatIsNotADragsJsonIsDataOfNothing) {
    zyn::DropEvent event = update({400, 50});
    event.items.front().localData = panecraft::Value(std::string("not json"));
    secondAccepts = false;
    // Data of nothing: the list refuses it, the monitor publishes it, the refusing part fades.
    EXPECT_EQ(run(registry().onDropUpdate(event)), DropOperation::none);
    ASSERT_TRUE(monitor->data().has_value());
    EXPECT_TRUE(monitor->data()->isEmpty());
}

TEST_F(DropListTest, AScrollerMovesItsListWhileADragRestsPastItsBottomEdge) {
    auto* area = new QScrollArea;
    auto* tall = new QWidget;
    tall->setFixedSize(200, 2000);
    area->setWidget(tall);
    auto* scroller = new DragScroller(native.engine(), area, area->verticalScrollBar(), 75, 75, &window);
    scroller->setGeometry(0, 0, 220, 300);
    scroller->show();
    scroller->raise();
    QApplication::processEvents();
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // 45 past the bottom zone's edge (300 − 75): 50 × ease-in-cubic(0.5) per 10 ms.
    run(registry().onDropUpdate(update({100, 270})));
    const double step = DragScrollerModel::stepFor(45);
    EXPECT_NEAR(scroller->step(), step, 1e-9);
    clock.elapse(10ms);
    clock.elapse(10ms);
    clock.elapse(10ms);
    long expected = 0;  // each tick jumps from the bar's whole value
    for (int tick = 0; tick < 3; ++tick) expected = std::lround(double(expected) + step);
    EXPECT_EQ(bar->value(), expected);
    // Beyond its width (over the drop lists) it stops.
    run(registry().onDropUpdate(update({400, 270})));
    EXPECT_EQ(scroller->step(), 0);
    const int at = bar->value();
    clock.elapse(50ms);
    EXPECT_EQ(bar->value(), at);
    run(registry().onDropEnded(zyn::BaseDropEvent{9}));
}

}  // namespace
}  // namespace quillane
