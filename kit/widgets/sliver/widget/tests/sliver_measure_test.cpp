#include "kit/async/fake_clock.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kit::sliver {
namespace {

using namespace std::chrono_literals;

// A row of a settable height that counts its measurements.
class CountingRow : public QWidget {
public:
    explicit CountingRow(int* measurements) : measurements_(measurements) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override {
        ++*measurements_;
        return height_;
    }
    void setRowHeight(int height) {
        height_ = height;
        updateGeometry();
    }

private:
    int* measurements_;
    int height_ = 50;
};

class SliverMeasureTest : public ::testing::Test {
protected:
    FakeClock clock;
    ClockScope scope{clock, clock};
    int measurements = 0;
    std::unique_ptr<SliverScrollView> view;
    WidgetSliverList* list = nullptr;

    void SetUp() override {
        view = std::make_unique<SliverScrollView>();
        list = &view->addList([this](int) { return new CountingRow(&measurements); }, 10'000);
        view->resize(400, 600);
        view->show();
        settle();
    }
    void settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) clock.elapse(16ms);
    }
};

TEST_F(SliverMeasureTest, BuiltRowsAreMeasuredOnceUntilTheyAskAgain) {
    // Scrolling within the built rows measures none of them again.
    view->viewport().jumpTo(100);
    settle(2);
    const int before = measurements;
    for (double offset : {60.0, 90.0, 75.0, 100.0}) {  // the same rows stay built
        view->viewport().jumpTo(offset);
        settle(2);
        EXPECT_EQ(measurements, before) << offset;
    }

    // A row that changes its size asks for a new layout: it is measured again and the rows after
    // it move.
    auto* row = static_cast<CountingRow*>(list->rowFor(5));
    ASSERT_NE(row, nullptr);
    const int nextTop = list->rowFor(6)->y();
    row->setRowHeight(80);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settle();
    EXPECT_EQ(list->rowFor(5)->height(), 80);
    EXPECT_EQ(list->rowFor(6)->y(), nextTop + 30);

    // A new width measures every row again.
    const int atWidth = measurements;
    view->resize(300, 600);
    settle();
    EXPECT_GT(measurements, atWidth);
}

}  // namespace
}  // namespace kit::sliver
