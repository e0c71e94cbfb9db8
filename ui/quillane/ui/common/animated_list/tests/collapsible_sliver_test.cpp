#include "ui/quillane/ui/common/animated_list/collapsible_sliver.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// A row of a fixed height that can take the keyboard.
class FoldRow final : public QWidget {
public:
    explicit FoldRow(int height = 30) : height_(height) { setFocusPolicy(Qt::StrongFocus); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return height_; }

private:
    int height_;
};

// A 40-high header over a section of ten 30-high rows (300), then another header, in a
// 1,000-high view on a fake clock.
class CollapsibleSliverTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::sliver::SliverScrollView* view = nullptr;
    QWidget* after = nullptr;
    std::unique_ptr<CollapsibleSliver> section;
    int settled = 0;

    void build(bool collapsed) {
        window.resize(400, 1000);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        view = new kit::sliver::SliverScrollView(&window);
        view->setGeometry(window.rect());
        view->addBoxRow(new FoldRow(40));
        section = std::make_unique<CollapsibleSliver>(
            *view, [](int) { return new FoldRow; }, 10, collapsed, kit::curves::linear(), [this] { ++settled; });
        after = new FoldRow(40);
        view->addBoxRow(after);
        window.show();
        frame();
    }
    void TearDown() override { section.reset(); }
    void frame() {
        QCoreApplication::sendPostedEvents();
        clock.elapse(14ms);
        QCoreApplication::sendPostedEvents();
        view->layoutNow();
    }
};

TEST_F(CollapsibleSliverTest, ASectionMadeFoldedBuildsNothingAndTakesNoRoom) {
    build(true);
    EXPECT_EQ(section->scrollExtent(), 0);
    EXPECT_EQ(section->list().rowFor(0), nullptr) << "no row is built";
    EXPECT_EQ(after->y(), 40) << "what follows stands right below the header";
}

TEST_F(CollapsibleSliverTest, FoldingSlidesTheRowsUnderTheHeaderAndTurnsBackFromWhereItIs) {
    build(false);
    EXPECT_EQ(section->scrollExtent(), 300);
    EXPECT_EQ(after->y(), 340);
    QWidget* first = section->list().rowFor(0);
    ASSERT_NE(first, nullptr);
    first->setFocus();
    section->setCollapsed(true);
    // Part way through 140 ms (a linear curve): the section shows less than its 300, the rows
    // scrolled up under the header and what follows right below the part shown; no row takes the
    // keyboard while it runs.
    for (int i = 0; i < 5; ++i) frame();
    const double shown = section->scrollExtent();
    EXPECT_GT(shown, 100);
    EXPECT_LT(shown, 250);
    EXPECT_EQ(after->y(), 40 + static_cast<int>(shown));
    EXPECT_FALSE(first->hasFocus());
    EXPECT_EQ(first->focusPolicy(), Qt::NoFocus);
    QWidget* last = section->list().rowFor(9);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->y(), 40 + shown - 30, 1) << "the last row sits at the bottom of the part shown";
    EXPECT_TRUE(first->isHidden() || !first->mask().isEmpty()) << "rows under the header are clipped away";
    // Turned back: unfolds from 150, not from 0.
    section->setCollapsed(false);
    frame();
    frame();
    EXPECT_GT(section->scrollExtent(), shown);
    EXPECT_LT(section->scrollExtent(), 300);
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_EQ(section->scrollExtent(), 300);
    EXPECT_EQ(after->y(), 340);
    EXPECT_EQ(section->list().rowFor(0)->focusPolicy(), Qt::StrongFocus) << "at rest the rows take the keyboard again";
    EXPECT_GE(settled, 1);
}

TEST_F(CollapsibleSliverTest, AFoldedSectionHidesItsRowsOnceTheRunEnds) {
    build(false);
    section->setCollapsed(true);
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_EQ(section->scrollExtent(), 0);
    EXPECT_EQ(after->y(), 40);
    for (int i = 0; i < 10; ++i) {
        if (QWidget* row = section->list().rowFor(i)) {
            EXPECT_FALSE(row->isVisible()) << i;
        }
    }
}

}  // namespace
}  // namespace quillane
