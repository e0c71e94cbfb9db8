#include "ui/quillane/ui/common/animated_list/zyn_sliver_animated_list.h"

#include "kit/async/fake_clock.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/transform_effect.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// A line of text 40 high, or as high as it is asked to be.
class Line final : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {QLabel::sizeHint().width(), height_}; }
    void setLineHeight(int height) {
        height_ = height;
        updateGeometry();
    }

private:
    int height_ = 40;
};

QLabel* label(const QString& text) { return new Line(text); }

// The animated list over a caller's list of names, changed by index as a caller does.
class ZynSliverAnimatedListTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::sliver::SliverScrollView* view = nullptr;
    std::vector<QString> items{"a", "b", "c", "d", "e"};
    std::unique_ptr<ZynSliverAnimatedList> list;
    int built = 0;

    void SetUp() override {
        window.resize(400, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        view = new kit::sliver::SliverScrollView(&window);
        view->setGeometry(window.rect());
        list = std::make_unique<ZynSliverAnimatedList>(
            *view, static_cast<int>(items.size()),
            [this](int index) {
                ++built;
                return label(items.at(static_cast<std::size_t>(index)));
            },
            [this](QWidget* content, int index) {
                auto* shown = static_cast<QLabel*>(content);
                const QString& item = items.at(static_cast<std::size_t>(index));
                if (shown->text() == item) return ZynSliverAnimatedList::Rebound::same;
                shown->setText(item);
                return ZynSliverAnimatedList::Rebound::changed;
            },
            [this](const QString& key) -> std::optional<int> {
                const auto found = std::find(items.begin(), items.end(), key);
                if (found == items.end()) return std::nullopt;
                return static_cast<int>(found - items.begin());
            });
        window.show();
        frame();
    }
    void TearDown() override { list.reset(); }
    void frame() {
        QCoreApplication::sendPostedEvents();
        clock.elapse(16ms);
        QCoreApplication::sendPostedEvents();
        view->layoutNow();
    }
    void remove(int index) {
        const QString item = items.at(static_cast<std::size_t>(index));
        items.erase(items.begin() + index);
        list->removeItem(index, [item] { return label("gone-" + item); }, 400);
    }
    // The shown rows from the top: their text and height.
    QString rows() {
        QStringList out;
        for (int i = 0; i < list->state().itemsCount(); ++i) {
            QWidget* row = list->list().rowFor(i);
            if (!row) continue;
            const auto* shown = qobject_cast<QLabel*>(list->contentAt(i));
            out << QStringLiteral("%1:%2").arg(shown ? shown->text() : "?").arg(row->height());
        }
        return out.join(' ');
    }
};

TEST_F(ZynSliverAnimatedListTest, AGoingRowShowsItsRemovalsContentAndKeysFindTheRowsAroundIt) {
    remove(1);
    frame();
    EXPECT_EQ(list->state().itemsCount(), 5);
    clock.elapse(168ms);
    frame();
    const QStringList halfway = rows().split(' ');
    ASSERT_EQ(halfway.size(), 5) << rows().toStdString();
    EXPECT_TRUE(halfway[1].startsWith("gone-b:")) << rows().toStdString();
    EXPECT_NEAR(halfway[1].section(':', 1).toInt(), 20, 2);
    EXPECT_EQ(halfway[2], "c:40") << "the rows after it keep what stands at their index";
    // The caller's index of "c" is 1; its row is the third.
    EXPECT_EQ(list->findChildIndex("c"), 2);
    EXPECT_EQ(list->findChildIndex("a"), 0);
    EXPECT_EQ(list->findChildIndex("b"), std::nullopt);
    clock.elapse(400ms);
    frame();
    EXPECT_EQ(rows(), "a:40 c:40 d:40 e:40");
    EXPECT_EQ(list->findChildIndex("c"), 1);
}

TEST_F(ZynSliverAnimatedListTest, AnInsertionTurnedBackGoesFromWhereItWasAndTheRowsAreRebuiltAfter) {
    items.insert(items.begin(), "X");
    list->insertItem(0);
    frame();
    clock.elapse(84ms);
    frame();  // about 100 of 400 ms in
    const int grown = rows().section(' ', 0, 0).section(':', 1).toInt();
    EXPECT_NEAR(grown, 10, 3) << rows().toStdString();
    remove(0);
    frame();
    const QString first = rows().section(' ', 0, 0);
    EXPECT_TRUE(first.startsWith("gone-X:")) << rows().toStdString();
    EXPECT_LE(first.section(':', 1).toInt(), grown) << "it turns back from where it was";
    // A removal in a batch with an insertion after it: one rebuild, the rows in order.
    list->batch([&] {
        remove(2);  // "c"
        items.insert(items.begin() + 2, "Y");
        list->insertItem(2);
    });
    clock.elapse(600ms);
    frame();
    EXPECT_EQ(rows(), "a:40 b:40 Y:40 d:40 e:40");
    EXPECT_EQ(list->state().itemsCount(), 5);
    EXPECT_FALSE(list->state().animating());
}

// Twenty rows arriving in one frame: the first ten grow to their height as they fade in, the
// other ten fade in at their full height. The count starts over after the frame; a row that came
// in at full height and is turned back shrinks as it goes, like any going row.
TEST_F(ZynSliverAnimatedListTest, OfTheInsertionsOfOneFrameTheFirstTenGrowAndTheOthersOnlyFadeIn) {
    const auto height = [this](int itemIndex) {
        QWidget* row = list->list().rowFor(itemIndex);
        return row ? row->height() : -1;
    };
    list->batch([&] {
        for (int i = 0; i < 20; ++i) {
            items.insert(items.begin() + i, QString("n%1").arg(i));
            list->insertItem(i);
        }
    });
    frame();
    clock.elapse(84ms);
    frame();  // about 100 of 400 ms in
    for (int i = 0; i < 20; ++i) {
        if (i < ZynSliverAnimatedList::kGrowingInsertionsPerFrame) {
            EXPECT_NEAR(height(i), 10, 3) << "row " << i << " grows: " << rows().toStdString();
            EXPECT_FALSE(list->fadesInOnly(i)) << i;
        } else {
            EXPECT_EQ(height(i), 40) << "row " << i << " only fades in: " << rows().toStdString();
            EXPECT_TRUE(list->fadesInOnly(i)) << i;
        }
    }
    items.insert(items.begin(), "late");
    list->insertItem(0);
    frame();
    clock.elapse(84ms);
    frame();
    EXPECT_NEAR(height(0), 10, 3) << "a later frame's insertion grows again: " << rows().toStdString();
    EXPECT_FALSE(list->fadesInOnly(0));
    remove(16);  // "n15", still coming in at its full height
    frame();
    clock.elapse(84ms);
    frame();
    EXPECT_TRUE(rows().split(' ').at(16).startsWith("gone-n15:")) << rows().toStdString();
    EXPECT_LT(height(16), 40) << "it shrinks as it goes: " << rows().toStdString();
    EXPECT_FALSE(list->fadesInOnly(16));
    clock.elapse(600ms);
    frame();
    EXPECT_FALSE(list->state().animating());
    for (const QString& row : rows().split(' ')) EXPECT_TRUE(row.endsWith(":40")) << rows().toStdString();
}

// Built rows follow their items: after an insertion before them, a move and a row gone, each
// item's content is the same widget at the item's new place; only the new item is built.
TEST_F(ZynSliverAnimatedListTest, BuiltRowsFollowTheirItemsThroughInsertionsMovesAndRowsGone) {
    QWidget* c = list->contentAt(2);
    QWidget* e = list->contentAt(4);
    const int before = built;
    items.insert(items.begin(), "X");
    list->insertItem(0);
    frame();
    EXPECT_EQ(list->contentAt(3), c);
    EXPECT_EQ(list->contentAt(5), e);
    items = {"X", "a", "b", "d", "e", "c"};
    list->moveItem(3, 5);
    frame();
    EXPECT_EQ(list->contentAt(5), c);
    EXPECT_EQ(list->contentAt(4), e);
    remove(0);
    clock.elapse(600ms);
    frame();
    EXPECT_EQ(list->contentAt(4), c);
    EXPECT_EQ(list->contentAt(3), e);
    EXPECT_EQ(built, before + 1) << "only X was built";
    EXPECT_EQ(rows(), "a:40 b:40 d:40 e:40 c:40");
}

// The row holding the keyboard, kept alive far above the view, follows its item through an
// insertion before it: back in view it is the same widget, still with the keyboard, showing its
// item at the item's new place.
TEST_F(ZynSliverAnimatedListTest, AKeptAliveRowFollowsItsItemWhileScrolledAway) {
    list->batch([&] {
        for (int i = 0; i < 100; ++i) {
            items.push_back(QString("t%1").arg(i));
            list->insertItem(static_cast<int>(items.size()) - 1, 0);
        }
    });
    frame();
    QApplication::setActiveWindow(&window);
    list->list().setKeepAlive([](QWidget* row) { return row->isAncestorOf(QApplication::focusWidget()); });
    QWidget* b = list->contentAt(1);
    ASSERT_NE(b, nullptr);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFocus();
    ASSERT_TRUE(b->hasFocus());
    view->scrollBy(3000);
    frame();
    EXPECT_EQ(list->contentAt(1), b) << "kept alive";
    EXPECT_EQ(list->list().render().keptAlive().count(1), 1U);
    items.insert(items.begin(), {"Y", "Z"});
    list->batch([&] {
        list->insertItem(0, 0);
        list->insertItem(0, 0);
    });
    frame();
    EXPECT_EQ(list->contentAt(3), b);
    EXPECT_EQ(list->list().render().keptAlive().count(3), 1U);
    view->scrollBy(-1e6);
    frame();
    frame();
    EXPECT_EQ(list->contentAt(3), b);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(static_cast<QLabel*>(b)->text(), "b");
    EXPECT_EQ(list->list().rowFor(3)->y(), list->list().itemRect(3).top());
    EXPECT_EQ(rows().section(' ', 0, 3), "Y:40 Z:40 a:40 b:40");
}

// A removal keeping the built row: the going row is the same content widget, shrinking away; a
// row not built when removed shows nothing (it is not built to go) when it comes into view.
TEST_F(ZynSliverAnimatedListTest, ARemovedBuiltRowKeepsItsContentAndAnUnbuiltOneShowsNothing) {
    list->batch([&] {
        for (int i = 0; i < 100; ++i) {
            items.push_back(QString("t%1").arg(i));
            list->insertItem(static_cast<int>(items.size()) - 1, 0);
        }
    });
    frame();
    QWidget* b = list->contentAt(1);
    ASSERT_NE(b, nullptr);
    items.erase(items.begin() + 1);
    list->removeBuiltItem(1, 400);
    // "t90" (the caller's 94, the row after the going one 95) is far below the built rows.
    ASSERT_EQ(list->list().rowFor(95), nullptr);
    items.erase(items.begin() + 94);
    list->removeBuiltItem(94, 400);
    frame();
    clock.elapse(168ms);
    frame();
    EXPECT_EQ(list->contentAt(1), b);
    EXPECT_EQ(static_cast<QLabel*>(b)->text(), "b");
    EXPECT_NEAR(list->list().rowFor(1)->height(), 20, 2) << rows().toStdString();
    view->scrollBy(list->list().itemRect(95).top() - 100);
    frame();
    ASSERT_NE(list->list().rowFor(95), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(list->contentAt(95)), nullptr) << "an empty row, nothing built for it";
    EXPECT_EQ(static_cast<QLabel*>(list->contentAt(96))->text(), "t91");
    clock.elapse(600ms);
    frame();
    EXPECT_EQ(list->state().itemsCount(), 103);
    EXPECT_EQ(static_cast<QLabel*>(list->contentAt(93))->text(), "t89");
    EXPECT_EQ(static_cast<QLabel*>(list->contentAt(94))->text(), "t91");
}

// The caller's opacity over the rows' own: drawn in the content's one effect, multiplied with a
// row's fade while it comes in, and gone (no effect at all) where both are whole again.
TEST_F(ZynSliverAnimatedListTest, TheCallersOpacityIsDrawnWithTheRowsOwnFadeInOneEffect) {
    const auto opacityOf = [](QWidget* content) {
        auto* effect = qobject_cast<kit::TransformEffect*>(content->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    QString dimmed = "b";
    list->setOpacity([&dimmed](QWidget* content) {
        auto* label = qobject_cast<QLabel*>(content);
        return label && label->text() == dimmed ? 0.2 : 1.0;
    });
    EXPECT_DOUBLE_EQ(opacityOf(list->contentAt(1)), 0.2);
    EXPECT_EQ(list->contentAt(0)->graphicsEffect(), nullptr);
    items.insert(items.begin(), "X");
    list->insertItem(0);
    frame();
    clock.elapse(184ms);
    frame();  // halfway in
    dimmed = "X";
    list->opacityChanged();
    const double fade = opacityOf(list->contentAt(0));
    EXPECT_GT(fade, 0.0);
    EXPECT_LT(fade, 0.2) << "its fade times the caller's 0.2";
    EXPECT_EQ(list->contentAt(2)->graphicsEffect(), nullptr) << "b is whole again";
    for (QWidget* w = list->contentAt(0)->parentWidget(); w && w != view; w = w->parentWidget()) {
        EXPECT_EQ(w->graphicsEffect(), nullptr) << "no effect around the content's";
    }
    dimmed.clear();
    clock.elapse(400ms);
    frame();
    list->opacityChanged();
    EXPECT_EQ(list->contentAt(0)->graphicsEffect(), nullptr);
}

// A content that asks for another height (a row opening a second line) is measured again, its
// row and those after it following.
TEST_F(ZynSliverAnimatedListTest, AContentAskingForAnotherHeightMovesItsRowAndThoseAfter) {
    QWidget* b = list->contentAt(1);
    static_cast<Line*>(b)->setLineHeight(58);
    frame();
    frame();
    EXPECT_EQ(rows(), "a:40 b:58 c:40 d:40 e:40");
    EXPECT_EQ(list->list().rowFor(2)->y(), 98);
}

}  // namespace
}  // namespace quillane
