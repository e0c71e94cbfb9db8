/*
 * Checks the diffing list with real widgets in a scrolling view, on a fake clock that moves when a
 * test tells it to. Each test gives the list new items or scrolls, runs frames by delivering
 * posted events, advancing the clock and laying the view out, and then reads the labels and
 * heights of the built rows. Plain changes share a fixture whose labels can be rebound to another
 * item. Two tests set up their own window: one puts the list inside a folding section, the other
 * leaves out the rebinding.
 */
#include "ui/quillane/ui/common/animated_list/diff_util_zyn_sliver_list.h"

#include "ui/quillane/ui/common/animated_list/collapsible_sliver.h"

#include "kit/async/fake_clock.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quillane {
namespace {

using namespace std::chrono_literals;

std::vector<QString> keys(const char* letters) {
    std::vector<QString> out;
    for (const char* c = letters; *c; ++c) out.push_back(QString(QChar(*c)));
    return out;
}

class DiffUtilZynSliverListTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the clock outlives its scope, the window and the
    // list.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::sliver::SliverScrollView* view = nullptr;
    std::unique_ptr<DiffUtilZynSliverList> list;

    void SetUp() override {
        window.resize(400, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        view = new kit::sliver::SliverScrollView(&window);
        view->setGeometry(window.rect());
        list = std::make_unique<DiffUtilZynSliverList>(
            *view, keys("abcde"),
            [](const QString& item) {
                auto* label = new QLabel(item);
                label->setFixedHeight(40);
                return label;
            },
            [](QWidget* content, const QString& item) {
                // The cast holds because the builder above makes nothing but QLabels. Returning
                // true keeps the content for the new item instead of having another one built.
                static_cast<QLabel*>(content)->setText(item);
                return true;
            });
        window.show();
        frame();
    }
    void TearDown() override { list.reset(); }
    // One frame, after the rows' requests for a new measure have been delivered.
    void frame() {
        QCoreApplication::sendPostedEvents();
        clock.elapse(16ms);
        QCoreApplication::sendPostedEvents();
        view->layoutNow();
    }
    // The shown rows from the top: their text and height.
    QString rows() {
        QStringList out;
        for (int i = 0; i < list->state().itemsCount(); ++i) {
            // `i` counts shown rows, going ones included, and a row that is not built is left out.
            // The height is the row's own: the label inside has a fixed 40, so it would not tell
            // of shrinking.
            QWidget* row = list->list().rowFor(i);
            if (!row) continue;
            const auto* label = row->findChild<QLabel*>();
            out << QStringLiteral("%1:%2").arg(label ? label->text() : "?").arg(row->height());
        }
        return out.join(' ');
    }
};

TEST_F(DiffUtilZynSliverListTest, ARemovedRowShrinksAwayShowingItsOldItem) {
    EXPECT_EQ(rows(), "a:40 b:40 c:40 d:40 e:40");
    list->setItems(keys("acde"));
    frame();
    EXPECT_EQ(list->state().itemsCount(), 5);
    // The frame before and the frame after add 16 ms each: 16 + 168 + 16 = 200.
    clock.elapse(168ms);
    frame();  // about 200 of the 400 ms (the rows follow the last frame): about half the height
    const QStringList halfway = rows().split(' ');
    ASSERT_EQ(halfway.size(), 5);
    EXPECT_TRUE(halfway[1].startsWith("b:")) << "the going row shows its old item";
    EXPECT_NEAR(halfway[1].mid(2).toInt(), 20, 2);
    EXPECT_EQ(halfway[2], "c:40");
    clock.elapse(400ms);
    frame();
    EXPECT_EQ(list->state().itemsCount(), 4);
    EXPECT_EQ(rows(), "a:40 c:40 d:40 e:40");
}

// The content shown for an item: the built row's, through moves; while a removed item goes and
// comes back, the row showing it now; none for an item without a built row.
TEST_F(DiffUtilZynSliverListTest, TheContentForAnItemIsTheRowShowingItNow) {
    QWidget* c = list->contentFor("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<QLabel*>(c)->text(), "c");
    list->setItems(keys("abdec"));
    frame();
    EXPECT_EQ(list->contentFor("c"), c) << "moved";
    list->setItems(keys("abde"));
    frame();
    EXPECT_EQ(list->contentFor("c"), c) << "going";
    // One frame into its 400 ms the old c is still going at the end, so two rows show "c" for a
    // while. The new one stands at row 0, and contentFor must prefer it whichever it meets first.
    list->setItems(keys("cabde"));
    frame();
    QWidget* back = list->contentFor("c");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(list->state().rowAt(0).outgoing);
    EXPECT_EQ(back, list->animatedList().contentAt(0)) << "the row showing it again, not the one going";
    EXPECT_EQ(list->contentFor("z"), nullptr);
}

TEST_F(DiffUtilZynSliverListTest, AnInsertedRowGrowsInAndMovesShowAtOnce) {
    list->setItems(keys("eabXcd"));
    frame();
    EXPECT_EQ(rows().left(10), "e:40 a:40 ") << rows().toStdString();
    // 16 of 400 ms is 1/25 of the run, and 1/25 of 40 is 1.6, laid out as 2. The space in the
    // pattern keeps "X:20" from matching.
    EXPECT_TRUE(rows().contains("X:2 ")) << "16 ms into 400" << rows().toStdString();
    clock.elapse(500ms);
    frame();
    EXPECT_EQ(rows(), "e:40 a:40 b:40 X:40 c:40 d:40");
}

// A diffing list in a folding section, which gives it its list: items changed while the section
// is folded show once it unfolds, the rows built before keeping their content, and what follows
// the section moves with it.
TEST(DiffUtilZynSliverListInAFold, ChangesWhileFoldedShowOnceItUnfolds) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(400, 600);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    auto* view = new kit::sliver::SliverScrollView(&window);
    view->setGeometry(window.rect());
    const auto label = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setFixedHeight(40);
        return label;
    };
    view->addBoxRow(label("header"));
    // Filled by the callback that the list gets below, and declared ahead of the list so that it
    // is destroyed after it.
    std::unique_ptr<CollapsibleSliver> fold;
    auto list = std::make_unique<DiffUtilZynSliverList>(
        *view, keys("abc"), label, [](QWidget* content, const QString& item) {
                static_cast<QLabel*>(content)->setText(item);
                return true;
            },
        [&](std::function<QWidget*(int)> builder, int count) -> kit::sliver::WidgetSliverList& {
            // The section is added to the view here, between the header and the `after` row, and
            // the list then works on the section's own inner list.
            fold = std::make_unique<CollapsibleSliver>(*view, std::move(builder), count, false, kit::curves::linear());
            return fold->list();
        });
    QLabel* after = label("after");
    view->addBoxRow(after);
    window.show();
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            QCoreApplication::sendPostedEvents();
            clock.elapse(16ms);
            QCoreApplication::sendPostedEvents();
            view->layoutNow();
        }
    };
    frames(2);
    EXPECT_EQ(after->y(), 40 + 3 * 40);
    QWidget* b = list->animatedList().contentAt(1);
    ASSERT_NE(b, nullptr);
    fold->setCollapsed(true);
    // 20 frames are 320 ms, well past the 140 ms of a fold.
    frames(20);
    EXPECT_EQ(after->y(), 40) << "folded";
    list->setItems(keys("xabc"));
    // 640 ms outlast the 400 ms insertion, so x has its full height when the section unfolds and
    // four rows of 40 follow the header.
    frames(40);
    fold->setCollapsed(false);
    frames(20);
    EXPECT_EQ(after->y(), 40 + 4 * 40);
    // x came in above, so b has moved from index 1 to 2 and must still have the same widget.
    EXPECT_EQ(list->animatedList().contentAt(2), b);
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        auto* content = qobject_cast<QLabel*>(list->animatedList().contentAt(i));
        shown << (content && content->isVisible() ? content->text() : "?");
    }
    EXPECT_EQ(shown.join(' '), "x a b c");
    list.reset();
    fold.reset();
}

// Without a rebinding, a row shown for another item (scrolled to, taken from the pool) gets new
// content from the builder, the old one deleted; rows of items still shown keep theirs through a
// change.
TEST(DiffUtilZynSliverListWithoutRebinding, ARowShownForAnotherItemGetsNewContent) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    window.resize(400, 600);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    auto* view = new kit::sliver::SliverScrollView(&window);
    view->setGeometry(window.rect());
    std::vector<QString> items;
    for (int i = 0; i < 100; ++i) items.push_back(QString("i%1").arg(i));
    int built = 0;
    auto list = std::make_unique<DiffUtilZynSliverList>(*view, items, [&built](const QString& item) {
        ++built;
        auto* label = new QLabel(item);
        label->setFixedHeight(40);
        return label;
    }, DiffUtilZynSliverList::Rebind());
    window.show();
    const auto frame = [&] {
        QCoreApplication::sendPostedEvents();
        clock.elapse(16ms);
        QCoreApplication::sendPostedEvents();
        view->layoutNow();
    };
    frame();
    QPointer<QWidget> first = list->animatedList().contentAt(0);
    const auto shownRight = [&] {
        int shown = 0;
        for (int i = 0; i < list->state().itemsCount(); ++i) {
            // Row `i` and item `i` agree because this test removes nothing: a going row would
            // shift the rows below it against the items.
            auto* content = qobject_cast<QLabel*>(list->animatedList().contentAt(i));
            if (!content) continue;
            ++shown;
            EXPECT_EQ(content->text(), list->items()[static_cast<std::size_t>(i)]) << i;
        }
        return shown;
    };
    EXPECT_GT(shownRight(), 10);
    const int before = built;
    // 2000 is 50 rows of 40, more than the 600-high view shows, so rows for quite different items
    // are needed.
    view->scrollBy(2000);
    frame();
    EXPECT_GT(shownRight(), 10);
    EXPECT_GT(built - before, 10) << "new content for the rows scrolled to";
    // sendPostedEvents without a type does not promise to carry out a deleteLater outside an event
    // loop, so those deletions are asked for by name. The QPointer turns null once the widget is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the first row's content went once its row served another item";
    // A row in the middle of those built keeps its content through an insertion above it.
    const auto& children = list->list().render().children();
    const int at = children[children.size() / 2].index;
    QWidget* middle = list->animatedList().contentAt(at);
    ASSERT_NE(middle, nullptr);
    // The new item goes three places above the middle row, which pushes that row's item from `at`
    // to `at + 1`; 500 ms then outlast the insertion.
    items.insert(items.begin() + at - 3, "new");
    list->setItems(items);
    clock.elapse(500ms);
    frame();
    EXPECT_EQ(list->animatedList().contentAt(at + 1), middle);
    shownRight();
    list.reset();
}

}  // namespace
}  // namespace quillane
