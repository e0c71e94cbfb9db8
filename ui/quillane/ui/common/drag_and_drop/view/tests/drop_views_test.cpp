/*
 * Checks a drop section's hit testing and line painting, and the timing of a refusing part's fade.
 * The fixture gives both tests a themed, shown window and a clock they advance by hand. The first
 * sends a drag through the list model to the section registered with it, then reads the section's
 * model and its grabbed pixels. The second steps the clock and reads the opacity between steps.
 */
#include "ui/quillane/ui/common/drag_and_drop/view/drop_views.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

using namespace std::chrono_literals;

struct Items final : DropSession {
    std::vector<DropItem> items() const override { return {DropItem{std::nullopt, {QStringLiteral("text/uri-list")}, nullptr}}; }
};

QWidget* row() {
    auto* w = new QWidget;
    w->setFixedHeight(40);
    return w;
}

class DropViewsTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Declared after the clock it refers to, so it is destroyed before that clock.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        window.resize(400, 400);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
    }
};

TEST_F(DropViewsTest, ASectionMeasuresItsRowsAndDrawsTheLineBetweenThem) {
    DropListModel list;
    DropSectionModel::Callbacks callbacks;
    callbacks.canDrop = [](const DropData&, DropOperation, DropIdentity) -> QCoro::Task<bool> { co_return true; };
    auto* section = new DropSectionWidget(list, &window, std::move(callbacks), &window);
    for (const char* key : {"a", "b", "c"}) section->addRow(row(), key);
    // 128 is three rows of 40 with 4 above and 4 below. The window's y of 130 is 30 in the
    // section, past the middle of "a" at 24, hence the drop after "a" and the line at 44.
    section->setGeometry(0, 100, 400, 128);
    section->show();
    QApplication::processEvents();
    // 30 into the section: the lower half of "a" (rows from 4: a 4..44, b 44..84, c 84..124).
    auto over = list.dragOver(DropData::fromDropSession(Items()), {DropOperation::move}, {50, 130});
    ASSERT_TRUE(over.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(over)), DropOperation::move);
    EXPECT_EQ(section->model().place().dropAfter, DropIdentity("a"));
    EXPECT_EQ(section->model().place().indicatorOffset, 44.0);
    EXPECT_EQ(DropSectionWidget::lineRect(44, 400), QRectF(0, 43, 400, 2));
    // The line is painted in the scheme's third colour across the section.
    const QImage image = section->grab().toImage();
    // The line covers y 43 to 45, so 43 is its first pixel row; 60 lies inside row "b" and must
    // differ.
    const QColor line = image.pixelColor(200, 43);
    EXPECT_EQ(line.rgb(), zyn::QuillaneTheme::of(section).colorScheme().blue.rgb());
    EXPECT_NE(image.pixelColor(200, 60).rgb(), line.rgb());
    list.leave();
    EXPECT_EQ(section->model().place().indicatorOffset, std::nullopt);
}

TEST_F(DropViewsTest, ARefusingPartFadesTo30PercentIn200ms) {
    auto* content = new QWidget;
    auto* fade = new DropFadeWidget(content, &window);
    fade->setGeometry(0, 0, 200, 200);
    fade->show();
    fade->setAccepts(true);
    EXPECT_EQ(fade->opacity(), 1) << "the first state at once";
    fade->setAccepts(false);
    clock.elapse(100ms);
    // Halfway through the 200ms, 0.35 of the 0.7 between 1 and 0.3 is gone.
    EXPECT_NEAR(fade->opacity(), 0.65, 1e-6);
    clock.elapse(100ms);
    EXPECT_NEAR(fade->opacity(), 0.3, 1e-6);
    fade->setAccepts(true);  // the drag left the application
    clock.elapse(100ms);
    EXPECT_NEAR(fade->opacity(), 0.65, 1e-6);
    fade->setAccepts(false);  // back from part way: the rest of the way, no longer
    clock.elapse(100ms);
    // From 0.65 the remaining 0.35 takes 100ms, the same pace as a full fade; a restarted 200ms
    // would still be above 0.3 here.
    EXPECT_NEAR(fade->opacity(), 0.3, 1e-6);
}

}  // namespace
}  // namespace quillane
