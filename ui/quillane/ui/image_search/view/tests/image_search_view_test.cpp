/*
 * Checks the cover-photo search from outside: grid placement by plain numbers, the view through a
 * real view model whose use cases are lambdas, and the button by a click. The fixture's search
 * lambda answers by term ("nothing" gives an empty page, "broken" throws, other terms give 30
 * photos) and records the calls, so a test steers the view by typing. Time is a fake clock, and a
 * test must let it elapse before it looks at the result.
 */
#include "ui/quillane/ui/image_search/view/image_search_view.h"

#include "kit/async/fake_clock.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/scroll_view.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace quillane {
namespace {

using namespace std::chrono_literals;

TEST(StaggeredGridTest, ColumnsByWidthAndTheShortestColumnNext) {
    EXPECT_EQ(StaggeredGrid::columnsFor(531), 3);
    EXPECT_EQ(StaggeredGrid::columnsFor(530), 2);
    // With 540 of width and 20 of padding on both sides, 500 remain for three columns.
    const double heights[] = {100, 50, 80, 30, 60};
    const auto cells = StaggeredGrid::place(540, 5, [&](double, int i) { return heights[i]; });
    // Columns 20 + 0, 20 + 166.67, 20 + 333.33 wide 166.67: 100 | 50 | 80, then 30 under the 50,
    // then 60 under the 30 (80 against 80 in the third: the leftmost shortest).
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_DOUBLE_EQ(cells[0].left(), 20);
    EXPECT_NEAR(cells[0].width(), 500.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(cells[3].top(), 50);
    EXPECT_DOUBLE_EQ(cells[3].left(), cells[1].left());
    EXPECT_DOUBLE_EQ(cells[4].top(), 80);
    EXPECT_DOUBLE_EQ(cells[4].left(), cells[1].left());
    // Two columns share 530 - 40 = 490, so a cell is 245 wide and, by this callback, 245 high. The
    // first two cells leave the columns level, and the third goes to the leftmost at 20.
    const auto two = StaggeredGrid::place(530, 3, [&](double w, int) { return w; });
    EXPECT_DOUBLE_EQ(two[0].width(), 245);
    EXPECT_DOUBLE_EQ(two[2].left(), 20);
}

// Members go in reverse order of declaration: the window with its views first, then the model, and
// the clock after both. Keep that order when adding members, since timers set by the view or the
// model run on this clock.
class ImageSearchViewTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::vector<std::pair<QString, int>> searches;
    bool selectFails = false;
    QStringList errors;
    // Outlives the window, whose views listen to it.
    std::unique_ptr<ImageSearchViewModel> model;
    QWidget window;

    static ImageSearchResult page(const QString& term, int page, int photos) {
        ImageSearchResult r{term, page, 3, {}};
        for (int i = 0; i < photos; ++i) {
            ImageSearchResultPhoto p;
            // The id carries term, page and index, as in "sun-1-0", so photos of different pages
            // never share one and a test can find a tile by name.
            p.id = QStringLiteral("%1-%2-%3").arg(term).arg(page).arg(i);
            p.width = 300;
            p.height = 200 + 40 * (i % 4);
            p.user.username = "someone";
            p.user.links.html = "https://example.org/@someone";
            r.images.push_back(p);
        }
        return r;
    }
    void SetUp() override {
        window.resize(560, 360);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        ImageSearchViewModel::UseCases u;
        u.search = [this](QString term, int p, int) -> QCoro::Task<ImageSearchResult> {
            // Recorded before the answer is chosen, so failed and empty searches count too.
            searches.emplace_back(term, p);
            if (term == "nothing") co_return page(term, p, 0);
            // Thrown inside a coroutine, the error reaches the model where it awaits the task, as
            // a failed request would.
            if (term == "broken") throw std::runtime_error("500");
            co_return page(term, p, 30);
        };
        u.selectListCover = [this](QString, QString) -> QCoro::Task<> {
            // Read when a choice is made, not at set-up, so a test can search first and let just
            // the choice fail.
            if (selectFails) throw std::runtime_error("500");
            co_return;
        };
        u.selectTeamCover = u.selectListCover;
        model = std::make_unique<ImageSearchViewModel>(ListImageSearch{"l"}, std::move(u));
        window.show();
    }
    ImageSearchView* view() {
        ImageSearchView::Props p;
        p.model = model.get();
        // A plain widget stands for the picture, so no image is loaded from an address.
        p.thumbnail = [](const ImageSearchResultPhoto&) { return new QWidget; };
        p.showError = [this](const QString& m) { errors << m; };
        // The window owns the view as its parent. It is added after the window was shown, so it
        // needs its own show() below.
        auto* v = new ImageSearchView(std::move(p), &window);
        v->setGeometry(0, 0, 560, 340);
        v->show();
        return v;
    }
    void type(ImageSearchView* v, const QString& text) {
        v->searchText().setText(kit::editor::AttributedText(text));
        // Passing 300 ms is enough for the typed term to be searched and its state to be in place,
        // so the tests can look right after this call.
        clock.elapse(300ms);
    }
};

// The message the area shows, if it shows one.
QString message(QWidget* area) {
    // Searches all descendants, and gives an empty string when there is no indicator, which a
    // comparison with a real title then reports as a mismatch.
    for (QWidget* w : area->findChildren<QWidget*>())
        if (auto* indicator = dynamic_cast<ErrorIndicator*>(w)) return indicator->title();
    return {};
}

TEST_F(ImageSearchViewTest, TheAreaFollowsTheState) {
    auto* v = view();
    EXPECT_EQ(v->stateView()->findChildren<QWidget*>().size() >= 5, true) << "five suggestion chips";
    type(v, "nothing");
    EXPECT_EQ(message(v->stateView()), "No results found");
    type(v, "broken");
    EXPECT_EQ(message(v->stateView()), "Something went wrong");
    type(v, "sun");
    ASSERT_NE(v->grid(), nullptr);
    EXPECT_EQ(v->grid()->findChildren<QWidget*>(QRegularExpression("^photo-")).size(), 30);
}

TEST_F(ImageSearchViewTest, ScrollingNearTheEndAsksForTheNextPageOnce) {
    auto* v = view();
    type(v, "sun");
    ASSERT_NE(v->grid(), nullptr);
    clock.elapse(50ms);
    // Time passes without scrolling first: showing the grid must not ask for page 2 by itself.
    EXPECT_EQ(searches.size(), 1u);
    auto& position = v->grid()->position();
    position.jumpTo(position.maxExtent());
    clock.elapse(50ms);
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[1], std::make_pair(QString("sun"), 2));
    // The grid is asked for anew, and `position` is not used past this point, because a rebuild
    // may have replaced the scroll view. Both pages show: 30 + 30 = 60.
    ASSERT_NE(v->grid(), nullptr);
    EXPECT_EQ(v->grid()->findChildren<QWidget*>(QRegularExpression("^photo-")).size(), 60);
}

TEST_F(ImageSearchViewTest, AFailedChoiceShowsTheErrorAndComesBack) {
    auto* v = view();
    type(v, "sun");
    selectFails = true;
    // The name is "photo-" and the id from page(): term "sun", page 1, index 0.
    QWidget* tile = v->grid()->findChild<QWidget*>("photo-sun-1-0");
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 20));
    clock.elapse(10ms);
    EXPECT_EQ(errors, QStringList({"Oops! There was an error selecting the image."}));
    // The failed choice must not stay behind as the selected photo.
    EXPECT_EQ(model->photoId(), std::nullopt);
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST(ImageSearchButtonTest, SearchUnsplashIsAtLeast40SquareAndCallsItsOwnerOnAPress) {
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    int pressed = 0;
    // Made before the window is shown, so it becomes visible with it.
    zyn::ZynButton* button = ImageSearchButton::make([&] { ++pressed; }, ListImageSearch{QStringLiteral("l")}, &window);
    window.show();
    EXPECT_EQ(button->props().label, QStringLiteral("Search Unsplash"));
    EXPECT_EQ(button->props().borderRadius, 16);
    EXPECT_GE(button->sizeHint().width(), 40);
    EXPECT_GE(button->sizeHint().height(), 40);
    // No layout sizes the button, so it takes its hint here; otherwise the click at its centre
    // would depend on a default size.
    button->resize(button->sizeHint());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace quillane
