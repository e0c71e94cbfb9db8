/*
 * Checks the smaller design-system widgets, such as sidebar tiles, collapsible sections, metadata
 * buttons, chips and dots, along with the plain functions behind them. Widget tests place children
 * in the fixture's window, call show(), then send mouse events or advance the fake clock and read
 * back looks, colours and sizes. Functions without widgets are run through tables of cases. The
 * order matters: show() must come before mouse events, since these go to the window's native
 * handle.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/color_math.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"
#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"
#include "ui/quillane/design_system/components/sections/expanded_section.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class ComponentsTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // The order of these members matters: the window is destroyed first, then the scope, and the
    // clock they use last.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(400, 300);
    }
    // Kept apart from SetUp() so that a test can add its children first; those come into view
    // together with the window.
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        // Parks the pointer on the last pixel of the 400 x 300 window, away from the widgets under
        // test, so that none starts out hovered. The window handle exists only once the window has
        // been shown.
        QTest::mouseMove(window.windowHandle(), {399, 299});
    }
    // Expected colours come from the light scheme, so these tests rely on default theme data
    // giving that scheme.
    const zyn::ColorScheme& colours() { return zyn::ColorScheme::light(); }
};

TEST(SidebarLook, SelectedWinsOverHoveredOverHighlighted) {
    using L = SidebarTileLook;
    // The second row sets all three flags and must give selected; the third drops the selection
    // and must give hovered. Highlighted wins only when it stands alone.
    struct Case {
        bool selected, hovered, highlighted;
        L look;
    } cases[] = {{false, false, false, L::idle},        {true, true, true, L::selected}, {false, true, true, L::hovered},
                 {false, false, true, L::highlighted}, {true, false, false, L::selected}};
    for (const auto& c : cases) EXPECT_EQ(sidebarTileLook(c.selected, c.hovered, c.highlighted), c.look);
}

TEST_F(ComponentsTest, ANewHighlightedTileKeepsItsTintTwoSecondsThenFadesInOne) {
    // The highlight is set at construction, which is what starts the hold and the fade.
    auto* tile = new SidebarTile({.title = new QLabel("New list"), .isHighlighted = true, .onTap = [] {}}, &window);
    tile->setGeometry(0, 100, 240, 32);
    show();
    const QColor full = kit::withOpacity(colours().purple, 0.1);
    EXPECT_EQ(tile->look(), SidebarTileLook::highlighted);
    EXPECT_EQ(tile->shownBackground(), full);
    // Just short of the two-second hold. The next step reaches 2,490 ms, about 490 ms into the
    // fade, and the last one 3,090 ms, past its end at 3,000 ms.
    clock.advance(1990ms);
    EXPECT_EQ(tile->shownBackground(), full);
    clock.advance(500ms);  // half way through the fade (ease-out: past half)
    EXPECT_LT(tile->shownBackground().alpha(), full.alpha() / 2);
    EXPECT_GT(tile->highlightFade(), 0);
    clock.advance(600ms);
    EXPECT_EQ(tile->highlightFade(), 0);
    EXPECT_EQ(tile->shownBackground().alpha(), 0);
    // A tile highlighted later, with no fade run, keeps a steady tint.
    auto* later = new SidebarTile({.title = new QLabel("Old list"), .onTap = [] {}}, &window);
    later->setGeometry(0, 140, 240, 32);
    // Needed because the window is already visible: Qt does not show a child added after its
    // parent was shown.
    later->show();
    // Here the highlight comes through setProps() instead of the constructor. Five seconds would
    // outlast hold and fade together, so a full tint afterwards means that no fade ran.
    later->setProps({.isHighlighted = true, .onTap = [] {}});
    clock.advance(5s);
    EXPECT_EQ(later->shownBackground(), full);
    EXPECT_EQ(tile->height(), 32);
}

TEST_F(ComponentsTest, TilesShowHoverAndSelectionAndTapOnTheirEmptyParts) {
    int taps = 0;
    auto* tile = new SidebarTile({.title = new QLabel("Inbox"), .isHighlighted = true, .onTap = [&] { ++taps; }}, &window);
    tile->setGeometry(0, 0, 240, 32);
    show();
    // Well to the right of the short title, so the tile has to react on its empty part. It is
    // highlighted as well, and hovering must win.
    QTest::mouseMove(window.windowHandle(), {200, 16});
    EXPECT_EQ(tile->look(), SidebarTileLook::hovered);
    EXPECT_EQ(tile->shownBackground(), colours().fillSubtle);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {200, 16});
    EXPECT_EQ(taps, 1);
    // The pointer has not moved, so the tile is still hovered and selection has to win over that.
    tile->setProps({.isSelected = true, .isHighlighted = true, .onTap = [&] { ++taps; }});
    EXPECT_EQ(tile->look(), SidebarTileLook::selected);
    EXPECT_EQ(tile->shownBackground(), colours().fill);
    const QImage image = tile->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(239, 10), zyn::accentRed());  // the selection line on the right edge
    // Two pixels further in the accent is gone, so the line covers at most the last two columns.
    EXPECT_NE(image.pixelColor(237, 10), zyn::accentRed());
    // A drag preview is not held to the row height of 32.
    auto* preview = new SidebarTile({.title = new QLabel("Dragged"), .isDragPreview = true}, &window);
    EXPECT_NE(preview->maximumHeight(), 32);
}

TEST_F(ComponentsTest, GroupHeadersAccentOnlyWhenHighlightedOnTheDesktop) {
    // Neither header has a parent, so both lie outside the window's theme provider, yet the plain
    // icon must still have the light scheme's colour.
    SidebarGroupHeader plain({.title = new QLabel("Work"), .isExpanded = true});
    SidebarGroupHeader lit({.title = new QLabel("Work"), .isHighlighted = true});
    EXPECT_EQ(plain.iconColor(), colours().textSecondary);
    EXPECT_EQ(lit.iconColor(), zyn::accentRed());
    EXPECT_EQ(plain.sizeHint().height(), 32);
}

TEST_F(ComponentsTest, ExpandedSectionsOpenCloseAndReverseMidway) {
    auto* content = new QWidget;
    content->setFixedSize(100, 80);
    auto* open = new ExpandedSection({.expand = true, .durationMs = 100, .collapseToNothing = true}, content, &window);
    // A section created expanded has its full height from the start, with no opening animation.
    EXPECT_EQ(open->sizeHint().height(), 80);  // shown at once
    auto* inner = new QWidget;
    inner->setFixedSize(100, 40);
    auto* closed = new ExpandedSection({.expand = false, .durationMs = 100, .collapseToNothing = true}, inner, &window);
    show();
    EXPECT_EQ(closed->sizeHint().height(), 0);
    EXPECT_FALSE(inner->isVisible());  // nothing of it laid out
    closed->setProps({.expand = true, .durationMs = 100, .collapseToNothing = true});
    // About half of the 100 ms duration, so the factor must lie strictly between closed and open.
    clock.advance(48ms);
    const double midway = closed->sizeFactor();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    EXPECT_TRUE(inner->isVisible());
    // Reversed while still opening. After 16 ms the factor must be below midway but above 0, which
    // rules out both a jump to closed and a restart from fully open.
    closed->setProps({.expand = false, .durationMs = 100, .collapseToNothing = true});
    clock.advance(16ms);
    EXPECT_LT(closed->sizeFactor(), midway);  // turned back from where it was
    EXPECT_GT(closed->sizeFactor(), 0);
    // Longer than the whole duration, so the section is closed wherever it turned back.
    clock.advance(200ms);
    EXPECT_EQ(closed->sizeFactor(), 0);
    auto* kept = new QWidget;
    kept->setFixedSize(100, 40);
    // With collapseToNothing off, a closed section also reports a height of 0 but keeps its child
    // visible, unlike the closed section above.
    auto* zero = new ExpandedSection({.expand = false, .collapseToNothing = false}, kept, &window);
    zero->show();
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(zero->sizeHint().height(), 0);
}

TEST(NearestTitle, DistancesAndTies) {
    using Box = std::optional<std::pair<double, double>>;
    // Each pair is a left edge and a width, so the titles cover 10 to 50, 62 to 122 and 134 to
    // 154.
    const std::vector<Box> titles{std::pair(10.0, 40.0), std::pair(62.0, 60.0), std::pair(134.0, 20.0)};
    // The distance runs to the nearest edge. At 55 it is 5 to the first title and 7 to the second,
    // giving 0; at 57 it is 7 and 5, giving 1. At 56 both are 6, and at 128 the second and third
    // tie at 6 as well: the earlier title wins.
    struct Case {
        double x;
        std::optional<int> index;
    } cases[] = {{0, 0}, {30, 0}, {55, 0}, {57, 1}, {56, 0}, {128, 1}, {129, 2}, {300, 2}};
    for (const auto& c : cases) EXPECT_EQ(nearestTitleIndex(titles, c.x), c.index) << c.x;
    // Titles without a box are passed over but still count in the numbering, so the result is 1
    // and not 0.
    EXPECT_EQ(nearestTitleIndex({std::nullopt, std::pair(50.0, 10.0)}, 0), 1);
    EXPECT_EQ(nearestTitleIndex({std::nullopt, std::nullopt}, 0), std::nullopt);
    EXPECT_EQ(nearestTitleIndex({}, 0), std::nullopt);
}

TEST_F(ComponentsTest, ListParentsLightTheNearestTitleAndOpenIt) {
    std::vector<int> opened;
    auto* parents = new ListParentsButton({.parentTitles = {"Work", "Projects", "Q3"},
                                           .onParentPressed = [&](int i) { opened.push_back(i); }},
                                          &window);
    // Sized to its own hint, so the titles have the room they ask for.
    parents->setGeometry(0, 0, parents->sizeHint().width(), 22);
    show();
    const auto boxes = parents->titleBoxes();
    ASSERT_TRUE(boxes[0] && boxes[1]);
    // Over the separator, nearer to "Projects".
    const int x = int(boxes[1]->left() - 2);
    QTest::mouseMove(window.windowHandle(), {x, 11});
    EXPECT_EQ(parents->nearestLabelIndex(), 1);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {x, 11});
    EXPECT_EQ(opened, (std::vector<int>{1}));
    // A click also puts the light out; it comes back with the next move over the titles.
    EXPECT_EQ(parents->nearestLabelIndex(), std::nullopt);
    QTest::mouseMove(window.windowHandle(), {int(boxes[2]->center().x()), 11});
    EXPECT_EQ(parents->nearestLabelIndex(), 2);
    // Below the 22 px high button, so no title is nearest any more.
    QTest::mouseMove(window.windowHandle(), {399, 200});
    EXPECT_EQ(parents->nearestLabelIndex(), std::nullopt);
}

TEST_F(ComponentsTest, MetadataButtons) {
    const auto& l10n = AppLocalizations::current();
    int presses = 0;
    auto* inert = new TaskParentsButton({.parentTitles = {"Work", "Q3"}, .onPressed = [&] { ++presses; }, .isInteractive = false}, &window);
    inert->setGeometry(0, 0, 200, 22);
    // The tooltip builder gets the number of labels: two give the edit text here, and the empty
    // button below gets the add text.
    auto* labels = new LabelsButton({.labels = {"home", "urgent"}, .onPressed = [] {},
                                     .tooltipBuilder = [&](int n) { return l10n.generalMetadataLabelsTooltip(n); }},
                                    &window);
    auto* noLabels = new LabelsButton({.onPressed = [] {}, .tooltipBuilder = [&](int n) { return l10n.generalMetadataLabelsTooltip(n); }},
                                      &window);
    auto* none = new MessageCountButton(0, l10n.generalMetadataUnreadMessagesTooltip(), &window);
    auto* three = new SubTasksLabel(3, 4, [&](int n) { return l10n.generalMetadataSubtaskCountTooltip(n); }, &window);
    show();
    EXPECT_EQ(inert->labelText(), "Work, Q3");
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {20, 11});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(inert->button()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(labels->button()->props().label, "home, urgent");
    EXPECT_EQ(labels->tooltipText(), "Edit labels");
    EXPECT_EQ(noLabels->tooltipText(), "Add label");
    // Without labels the button shrinks to a fixed 24 x 22.
    EXPECT_EQ(noLabels->button()->sizeHint(), QSize(24, 22));
    EXPECT_EQ(labels->button()->sizeHint().height(), 22);
    // A count of zero takes up no room in a layout.
    EXPECT_EQ(none->sizeHint(), QSize(0, 0));
    EXPECT_EQ(three->text(), "3/4");
    // The tooltip counts all four subtasks, not the three in front of the slash.
    EXPECT_EQ(three->tooltipText(), "4 subtasks");
    EXPECT_EQ(three->sizeHint().height(), 22);
}

TEST(SubTasksCircle, APieFromTwelveOClockClockwise) {
    const QColor colour(Qt::black);
    // The centre is at (6, 6), so (7, 4) lies in the upper right quarter, (7, 7) lower right, (4,
    // 7) lower left and (4, 4) upper left. Clockwise from the top, 0.75 leaves only the upper left
    // unfilled, and 0.25 fills only the upper right.
    struct Case {
        double progress;
        QPoint inside;  // a point of the pie's quadrant
        bool filled;
    } cases[] = {{0.75, {7, 4}, true}, {0.75, {4, 4}, false}, {0.75, {4, 7}, true}, {0.25, {7, 4}, true}, {0.25, {7, 7}, false},
                 {0, {7, 4}, false}};
    for (const auto& c : cases) {
        QImage image(12, 12, QImage::Format_ARGB32);
        // On white, the full black has a lightness near 0 and the 20 % fill one near 204, so the
        // threshold of 60 separates them clearly.
        image.fill(Qt::white);
        QPainter painter(&image);
        paintSubTasksCircle(painter, QPointF(0, 0), colour, c.progress);
        painter.end();
        // Inside the pie the colour is full, outside it the 20 % fill shows.
        EXPECT_EQ(image.pixelColor(c.inside).lightness() < 60, c.filled) << c.progress << " at " << c.inside.x() << "," << c.inside.y();
    }
}

TEST_F(ComponentsTest, ChipsFrameWhenSelectedOrUnderThePointer) {
    int presses = 0;
    auto* chip = new EmojiChip(QString::fromUtf8("\xF0\x9F\x8C\xB1"), false, [&] { ++presses; }, &window);
    chip->setGeometry(10, 10, 37, 37);
    auto* selected = new EmojiChip(QString::fromUtf8("\xF0\x9F\x9A\x80"), true, [] {}, &window);
    selected->setGeometry(100, 10, 37, 37);
    show();
    EXPECT_EQ(chip->shownBorder().alpha(), 0);
    EXPECT_EQ(selected->shownBorder(), colours().textPrimary);
    // The middle of the 37 px chip placed at (10, 10).
    QTest::mouseMove(window.windowHandle(), {28, 28});
    // Border and scale are animated, so each change of the pointer is followed by 100 ms for it to
    // settle.
    clock.advance(100ms);
    EXPECT_EQ(chip->shownBorder(), colours().textPrimary);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {28, 28});
    clock.advance(100ms);
    EXPECT_DOUBLE_EQ(chip->shownScale(), 0.95);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, {28, 28});
    // The press is reported by the time the button is released.
    EXPECT_EQ(presses, 1);
    QTest::mouseMove(window.windowHandle(), {399, 299});
    clock.advance(100ms);
    EXPECT_EQ(chip->shownBorder().alpha(), 0);
    EXPECT_DOUBLE_EQ(chip->shownScale(), 1);
    // The selected chip keeps its frame although the pointer was never over it.
    EXPECT_EQ(selected->shownBorder(), colours().textPrimary);
}

TEST_F(ComponentsTest, DotsAndTheDetailsButton) {
    Dot plain;
    // This dot has no parent to take a theme from, so one is provided on the dot itself. The one
    // below is given its colour outright.
    zyn::QuillaneTheme::provide(&plain, zyn::QuillaneThemeData());
    EXPECT_EQ(plain.sizeHint(), QSize(6, 6));
    EXPECT_EQ(plain.dotColor(), colours().purple);
    Dot big(10, QColor(Qt::green));
    EXPECT_EQ(big.sizeHint(), QSize(10, 10));
    EXPECT_EQ(big.dotColor(), QColor(Qt::green));
    int opened = 0;
    auto* details = new OpenTaskDetailsButton([&] { ++opened; }, &window);
    details->setGeometry(50, 50, 20, 20);
    // The callback is null, which makes this a plain icon without a button inside.
    auto* source = new ExternalSourceButton("http://127.0.0.1:9/icon.png", 24, nullptr, &window);
    source->setGeometry(100, 50, 24, 24);
    show();
    EXPECT_EQ(details->button()->props().tooltip, "Open task details");
    EXPECT_EQ(details->button()->shownBackground(), colours().textSecondary);
    // A double click opens once, on the first release.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, {60, 60});
    EXPECT_EQ(opened, 1);
    // A separate click after the double click opens again, so ignoring the second release does not
    // last.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {60, 60});
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(source->button(), nullptr);  // no tooltip, no hover look without an action
    // The icon's size follows from the 24 px passed in and does not wait for a picture to load.
    EXPECT_EQ(source->icon()->sizeHint(), QSize(17, 17));
}

}  // namespace
}  // namespace quillane
