/*
 * Drives the search field, the result tile and the result list with key and mouse events, in a
 * themed window and on a fake clock. The fixture's callbacks append a line to one shared string
 * list, so a test reads there which callbacks ran and in what order, and clears it before the step
 * it examines. The field and the list meet only in the shared controller, which holds the results
 * and the selected index. Time moves by explicit steps, which lets a test look at the state before
 * and after deferred work.
 */
#include "ui/quillane/ui/common/search/view/search_views.h"

#include "kit/async/fake_clock.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/scroll_view.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using Item = std::shared_ptr<const SearchItem>;

// Builds n people with ids from u0 up, the one at index 1 pending and the others active; people(3)
// gives u0, u1 (pending) and u2.
std::vector<Item> people(int n) {
    std::vector<Item> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(std::make_shared<SearchUser>(QStringLiteral("u%1").arg(i), QStringLiteral("Person %1").arg(i), std::nullopt,
                                                   QStringLiteral("p%1@x.org").arg(i), i == 1 ? UserStatus::pending : UserStatus::active));
    }
    return out;
}

class SearchViewsTest : public ::testing::Test {
protected:
    // Declared first because the scope is built from it. Members go in reverse order, so the
    // window and its widgets are destroyed while the fake clock is still in place.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    // Before the window: the lists in the window stop listening to it as the window goes.
    SearchPopoverController controller;
    // As the Qt parent it deletes the fields and lists the tests make with new.
    QWidget window;
    QStringList calls;

    void SetUp() override {
        window.resize(420, 520);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
        // Keyboard focus takes effect only in the active window, and field() relies on it.
        QApplication::setActiveWindow(&window);
    }
    SearchItemField* field(bool invite = false) {
        SearchItemField::Props p;
        p.controller = &controller;
        p.onSearchTermChanged = [this](const QString& t) { calls << "term " + t; };
        p.onItemSelected = [this](const Item& item) { calls << "picked " + item->id; };
        p.onEscape = [this] { calls << "escape"; };
        // Left empty without the flag, which is what makes Enter pick a result instead of
        // inviting.
        if (invite) p.onInvite = [this](const QString& t) { calls << "invite " + t; };
        auto* f = new SearchItemField(std::move(p), &window);
        f->setGeometry(10, 10, 400, 40);
        f->show();
        // Focus goes to the inner editor, the same widget that key() sends its events to.
        f->formField().field().setFocus();
        return f;
    }
    void key(SearchItemField* f, Qt::Key k) { QTest::keyClick(&f->formField().field(), k); }
};

TEST_F(SearchViewsTest, TheFieldReportsTermsMovesTheSelectionAndPicks) {
    auto* f = field();
    calls.clear();  // the caret placed on focus is a change too
    QTest::keyClicks(&f->formField().field(), "pe");
    EXPECT_EQ(calls, QStringList({"term p", "term pe"}));
    calls.clear();
    // New results start with index 0 selected, so Down, Down, Up goes 1, 2, 1 and Enter picks u1.
    controller.updateItems(people(3));
    key(f, Qt::Key_Down);
    key(f, Qt::Key_Down);
    key(f, Qt::Key_Up);
    EXPECT_EQ(controller.selectedIndex(), 1);
    EXPECT_EQ(f->controller().selection().extentOffset, 2) << "the arrows never move the caret";
    key(f, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList({"picked u1"}));
    calls.clear();
    // Escape empties the field and the results, a second one goes to the owner.
    key(f, Qt::Key_Escape);
    EXPECT_EQ(f->controller().text().text(), "");
    EXPECT_EQ(controller.selectedIndex(), -1);
    EXPECT_TRUE(controller.items()->empty());
    key(f, Qt::Key_Escape);
    // Only the last call is compared, since emptying the field on the first Escape is a text
    // change and may be reported as well.
    EXPECT_EQ(calls.last(), "escape");
    // Enter without a selection does nothing here.
    calls.clear();
    key(f, Qt::Key_Return);
    EXPECT_TRUE(calls.filter("picked").isEmpty());
}

TEST_F(SearchViewsTest, WithAnInviteEnterAlwaysInvites) {
    auto* f = field(true);
    // With results present there is a selection that Enter could pick, so the test shows that the
    // invite wins over it.
    controller.updateItems(people(2));
    QTest::keyClicks(&f->formField().field(), "ann@x.org");
    calls.clear();
    key(f, Qt::Key_Return);
    // The first call is compared because the field is emptied after the invite, which may report a
    // further term.
    EXPECT_EQ(calls.first(), "invite ann@x.org");
    EXPECT_EQ(f->controller().text().text(), "");
    EXPECT_EQ(controller.selectedIndex(), -1);
}

TEST_F(SearchViewsTest, DisablingAFieldWithTextEmptiesItAfterTheFrame) {
    auto* f = field();
    QTest::keyClicks(&f->formField().field(), "abc");
    f->setEnabledFlag(false);
    // The text is still there right after the call; it goes only once the fake clock has moved
    // past the frame.
    EXPECT_EQ(f->controller().text().text(), "abc");
    clock.elapse(50ms);
    EXPECT_EQ(f->controller().text().text(), "");
}

// A row names its person, with the address below; a person the backend knows by address alone
// (an account without names) is named by the address on the title's line, with nothing below,
// in both themes.
TEST_F(SearchViewsTest, ARowWithoutANameShowsTheAddressAsItsTitle) {
    struct Case {
        QString name, email, title, subtitle;
    };
    const Case cases[] = {
        {"Bob Builder", "bob@example.com", "Bob Builder", "bob@example.com"},
        {"", "bob@example.com", "bob@example.com", ""},
        {"  ", "bob@example.com", "bob@example.com", ""},
    };
    for (const bool dark : {false, true}) {
        zyn::QuillaneThemeData theme;
        if (dark) theme = zyn::QuillaneThemeData(zyn::QuillaneThemeData::Args{.brightness = zyn::Brightness::dark});
        zyn::QuillaneTheme::provide(&window, theme);
        for (const auto& c : cases) {
            SCOPED_TRACE((c.name + "|" + (dark ? "dark" : "light")).toStdString());
            // Lives on the stack and takes itself out of the window at the end of each pass,
            // before the next case is drawn.
            SearchTile tile(nullptr, c.name, c.email, nullptr, &window);
            EXPECT_EQ(tile.title(), c.title);
            EXPECT_EQ(tile.subtitle(), c.subtitle);
            tile.setGeometry(0, 0, 320, tile.sizeHint().height());
            tile.show();
            // Text is drawn in the upper half only when a second line follows it.
            const QImage shown = tile.grab().toImage();
            // This pixel lies inside the tile's padding (16 left, 10 above), so it shows bare
            // background.
            const QColor background = shown.pixelColor(2, 2);
            int topRows = 0, bottomRows = 0;
            for (int y = 0; y < shown.height(); ++y) {
                bool inked = false;
                // Starts at 54, the left edge of the text: 16 padding, 28 for the leading box and
                // 10 between. One differing pixel is enough to count the row as inked.
                for (int x = 54; x < shown.width() && !inked; ++x) inked = shown.pixelColor(x, y) != background;
                if (inked) (y < shown.height() / 2 ? topRows : bottomRows) += 1;
            }
            EXPECT_GT(topRows, 0);
            EXPECT_GT(bottomRows, 0) << "a single line sits across the middle; two lines fill both halves";
            if (c.subtitle.isEmpty()) {
                // A centred line has nearly as many inked rows above the middle as below; the
                // margin allows for the uneven shape of letters.
                EXPECT_LT(std::abs(topRows - bottomRows), 6) << topRows << " above, " << bottomRows << " below";
            }
        }
    }
}

TEST_F(SearchViewsTest, TheListHighlightsTheSelectionExceptDisabledRows) {
    const auto items = people(12);
    // The controller and the list get the same items, so an index means the same person in both.
    controller.updateItems(items);
    SearchResultList::Props p;
    p.controller = &controller;
    p.items = items;
    p.rowBuilder = [](const Item& item) {
        const auto& user = static_cast<const SearchUser&>(*item);
        return new SearchTile(makeSearchUserAvatar(user), user.name, user.email);
    };
    p.onItemSelected = [this](const Item& item) { calls << "picked " + item->id; };
    p.isEnabled = [](const Item& item) { return item->id != "u2"; };
    auto* list = new SearchResultList(std::move(p), &window);
    list->setGeometry(10, 60, 400, 200);
    list->show();
    clock.elapse(200ms);
    EXPECT_TRUE(list->rowHighlighted(0));
    controller.moveSelectionDown();
    controller.moveSelectionDown();  // the disabled row's position
    // The selection stops on the disabled row rather than skipping it, and for that step no row is
    // highlighted.
    EXPECT_EQ(controller.selectedIndex(), 2);
    EXPECT_FALSE(list->rowHighlighted(2));
    EXPECT_FALSE(list->rowHighlighted(0));
    QTest::mouseClick(list->rowAt(2), Qt::LeftButton, {}, list->rowAt(2)->rect().center());
    EXPECT_TRUE(calls.isEmpty()) << "a disabled row ignores clicks";
    QTest::mouseClick(list->rowAt(3), Qt::LeftButton, {}, list->rowAt(3)->rect().center());
    EXPECT_EQ(calls, QStringList({"picked u3"}));
    // Moving down past the view scrolls the selected row in at the end of the view.
    for (int i = 0; i < 8; ++i) controller.moveSelectionDown();
    // Eight steps from index 2 lead to row 10; the elapsed time lets the scrolling finish before
    // it is measured.
    clock.elapse(400ms);
    QWidget* row = list->rowAt(10);
    const int bottom = row->mapTo(list->scrollView(), QPoint(0, row->height())).y();
    EXPECT_LE(bottom, list->scrollView()->height());
    // Rules out that the row was in view without any scrolling.
    EXPECT_GT(list->scrollView()->position().pixels(), 0);
}

}  // namespace
}  // namespace quillane
