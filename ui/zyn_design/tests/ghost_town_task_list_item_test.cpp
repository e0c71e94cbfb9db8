/*
 * Lays out three ghost rows in a 1200 wide window, in a light and a dark run, and compares their
 * geometry with the text metrics of the titles they stand in for. The fixture puts the theme on
 * the window before the test body builds its widgets, and the body shows the window before it
 * measures. At the end it grabs the window and compares two pixels, so the shapes have to be
 * painted and not just laid out.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town_task_list_item.h"
#include "ui/zyn_design/src/widgets/page_card/item_scaffold.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

class GhostTaskTest : public ::testing::TestWithParam<Brightness> {
protected:
    kit::FakeClock clock;
    // Members are destroyed in reverse order, so the window and its children go while the fake
    // clock is still in place.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override { QuillaneTheme::provide(&window, themeFor(std::nullopt, GetParam())); }
    const char* name() const { return GetParam() == Brightness::dark ? "dark" : "light"; }
};

TEST_P(GhostTaskTest, CheckedBoxBesideTheTitleShapeInAnItemRow) {
    window.resize(1200, 260);
    // The page's background, so the grab shows the shapes as a page would.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QuillaneTheme::of(&window).colorScheme().background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    const QString titles[] = {QStringLiteral("Water the plants"), QStringLiteral("Call the bank about the card"),
                              QStringLiteral("Milk")};
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(0);
    std::vector<GhostTownTaskListItem*> items;
    for (const QString& title : titles) {
        items.push_back(new GhostTownTaskListItem(title, &window));
        layout->addWidget(items.back());
    }
    layout->addStretch();
    auto* town = new GhostTown(column, 0, &window);
    town->setGeometry(window.rect());
    window.show();
    clock.advance(100ms);

    const kit::TextStyle style = QuillaneTheme::of(&window).textTheme().textSingle;
    for (std::size_t i = 0; i < items.size(); ++i) {
        GhostTownTaskListItem* item = items[i];
        const kit::TextMetrics metrics = kit::layoutText(titles[i], style, 0);
        // The size the title would take (whole pixels).
        EXPECT_NEAR(item->text()->sizeHint().width(), metrics.longestLine, 1) << i;
        EXPECT_NEAR(item->text()->sizeHint().height(), metrics.height, 1) << i;
        EXPECT_TRUE(item->checkbox()->sizeHint().width() >= 20);
        // The taller child sets the row's height. With a 20 high box and a 24 high text, the row
        // is 24 and the item 48.
        const int row = std::max(item->checkbox()->sizeHint().height(), item->text()->sizeHint().height());
        EXPECT_EQ(item->heightForWidth(1200), row + 24) << i;
        EXPECT_EQ(item->height(), row + 24) << i;
        // The row sits in the centred 774-wide scaffold, after its 52 leading margin; the text
        // starts 10 after the checkbox, both centred on the row.
        const QPoint box = item->checkbox()->mapTo(item, QPoint(0, 0));
        const QPoint text = item->text()->mapTo(item, QPoint(0, 0));
        // (1200 - 774) / 2 is 213, so the box is expected at x = 265.
        EXPECT_EQ(box.x(), (1200 - 774) / 2 + 52) << i;
        EXPECT_EQ(text.x(), box.x() + item->checkbox()->width() + 10) << i;
        // Whole pixels can't split an odd difference evenly: heights of 20 and 23 leave centres
        // half a pixel apart.
        EXPECT_NEAR(box.y() + item->checkbox()->height() / 2.0, text.y() + item->text()->height() / 2.0, 1) << i;
    }
    const QImage shot = window.grab().toImage();
    // The theme's name in the path keeps the second run from overwriting the first one's picture.
    shot.save(QStringLiteral("/tmp/ghost-tasks-%1.png").arg(name()));
    // Drawn: the shapes show under the shimmer where the text would be, nothing beside them.
    const GhostTownTaskListItem* first = items.front();
    const QPoint inText = first->text()->mapTo(&window, first->text()->rect().center());
    // Same height as the first point, 40 past the shape's right end, so the shape is what tells
    // the two pixels apart.
    const QPoint beside = first->text()->mapTo(&window, QPoint(first->text()->width() + 40, first->text()->height() / 2));
    EXPECT_NE(shot.pixelColor(inText), shot.pixelColor(beside));
}

INSTANTIATE_TEST_SUITE_P(Themes, GhostTaskTest, testing::Values(Brightness::light, Brightness::dark));

}  // namespace
}  // namespace zyn
