#include "kit/async/fake_clock.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace kit::sliver {
namespace {

using namespace std::chrono_literals;

// Rows of 40 with a label inside; a 60-high pinned header above them.
class Row : public QWidget {
public:
    explicit Row(int index) : label_(new QLabel(QString("Row %1").arg(index), this)) { label_->setGeometry(8, 10, 100, 20); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 40; }
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
};

class SliverRevealTest : public ::testing::Test {
protected:
    FakeClock clock;
    ClockScope scope{clock, clock};
    std::unique_ptr<SliverScrollView> view;
    QWidget* header = new QWidget;
    WidgetSliverList* list = nullptr;

    void SetUp() override {
        view = std::make_unique<SliverScrollView>();
        view->addPinnedHeader(header, 60, 60);
        list = &view->addList([](int i) { return new Row(i); }, 100'000);
        view->resize(400, 600);
        view->show();
        settle();
    }
    void settle(int frames = 30) {
        for (int i = 0; i < frames; ++i) clock.elapse(16ms);
    }
    QRect inView(QWidget* w) const { return QRect(w->mapTo(view.get(), QPoint(0, 0)), w->size()); }
};

TEST_F(SliverRevealTest, RevealMovesTheLeastBelowThePinnedHeader) {
    EXPECT_EQ(view->pinnedObstruction(), 60);
    // Row 19 lies below the screen (60 + 19 × 40 = 820, in the cache area): its bottom comes to
    // the end.
    QWidget* row = list->rowFor(19);
    ASSERT_NE(row, nullptr);  // in the cache area
    view->reveal(row, QRectF(row->rect()), 0);
    settle();
    row = list->rowFor(19);
    EXPECT_EQ(inView(row).bottom() + 1, 600);
    EXPECT_DOUBLE_EQ(view->viewport().pixels(), 820 + 40 - 600);

    // Already in view: nothing moves.
    QWidget* visible = list->rowFor(10);
    view->reveal(visible, QRectF(visible->rect()), 0);
    settle();
    EXPECT_DOUBLE_EQ(view->viewport().pixels(), 260);

    // Partly under the header: its top comes to the header's bottom.
    QWidget* under = list->rowFor(6);  // at 60 + 240 − 260 = 40, under the header
    ASSERT_NE(under, nullptr);
    view->reveal(under, QRectF(under->rect()), 0);
    settle();
    EXPECT_EQ(inView(list->rowFor(6)).top(), 60);

    // A widget inside the header is always in view.
    const double before = view->viewport().pixels();
    auto* inHeader = new QWidget(header);
    view->reveal(inHeader, QRectF(0, 0, 10, 10), 0);
    settle();
    EXPECT_DOUBLE_EQ(view->viewport().pixels(), before);
}

TEST_F(SliverRevealTest, RevealInAncestorsReachesTheViewAndAnimates) {
    auto* row = static_cast<Row*>(list->rowFor(18));
    ASSERT_NE(row, nullptr);
    // Through the widget layer's walk, from a label inside the row, animated over 200 ms.
    revealInAncestors(row->label(), QRectF(row->label()->rect()), 200);
    clock.elapse(16ms);
    clock.elapse(96ms);
    const double mid = view->viewport().pixels();
    EXPECT_GT(mid, 0);
    // The label's bottom (row 18 at 60 + 720, label at 10..30) comes to the end.
    const double target = 60 + 18 * 40 + 30 - 600;
    EXPECT_LT(mid, target);
    settle();
    EXPECT_DOUBLE_EQ(view->viewport().pixels(), target);
    EXPECT_EQ(inView(static_cast<Row*>(list->rowFor(18))->label()).bottom() + 1, 600);
}

}  // namespace
}  // namespace kit::sliver
