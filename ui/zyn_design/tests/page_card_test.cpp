/*
 * Tests the page card from its arithmetic up to its pixels. The first tests feed numbers to the
 * functions that place a toolbar's parts and turn a scroll offset into title, cover and collapse
 * values. The fixture then builds a themed card with a sliver toolbar over striped rows, scrolls
 * it by jumping the viewport, and lets fake frames run before reading values or grabbing images,
 * because layout, backdrop and fades catch up over frames. Some tests swap in their own scroll
 * view or window, and the fixture's tests run once for each brightness.
 */
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/page_card/item_scaffold.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_legacy.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/zyn_design/tests/test_boxes.h"

namespace zyn {
namespace {

using testing_boxes::Box;
using testing_boxes::Stripes;

using namespace std::chrono_literals;

// A centred title must clear the wider side on both sides: 1000 - 2 × 200 - 16 = 584, starting at
// 500 - 584 / 2 = 208. This holds with no leading slot too. With start alignment the width stays
// 584 but the title begins 8 after the leading slot, at 120 + 8 = 128. With no slots only the two
// gaps of 8 remain, giving 984.
TEST(ToolbarLayout, SlotsAndTitleWidth) {
    struct Case {
        std::optional<QSizeF> leading, trailing;
        std::optional<PageCardToolbarTitleHorizontalAlignment> alignment;
        double maxTitle, titleX;
    };
    const QSizeF title(2000, 30);  // wider than any room: takes the whole allowance
    const Case cases[] = {
        {QSizeF(120, 40), QSizeF(200, 40), std::nullopt, 584, 500 - 292},
        {QSizeF(120, 40), QSizeF(200, 40), PageCardToolbarTitleHorizontalAlignment::center, 584, 500 - 292},
        {QSizeF(120, 40), QSizeF(200, 40), PageCardToolbarTitleHorizontalAlignment::start, 584, 128},
        {std::nullopt, QSizeF(200, 40), std::nullopt, 1000 - 400 - 16, 500 - 292},
        {std::nullopt, std::nullopt, std::nullopt, 984, 8},
    };
    for (const Case& c : cases) {
        const ToolbarPlacement p = toolbarLayout(1000, 80, ToolbarSlots{c.leading, title, c.trailing}, c.alignment);
        EXPECT_EQ(p.middleMaxWidth, c.maxTitle);
        EXPECT_EQ(p.middle->width(), c.maxTitle);
        EXPECT_EQ(p.middle->x(), c.titleX);
        EXPECT_EQ(p.leading.has_value(), c.leading.has_value());
        if (c.trailing) {
            // The trailing slot ends at the bar's right edge, 1000 - 200 = 800, and its top is (80
            // - 40) / 2 = 20.
            EXPECT_EQ(p.trailing->x(), 800);
            EXPECT_EQ(p.trailing->y(), 20);  // centred vertically
        }
    }
    // A short title sits centred on the bar, not between the actions.
    const ToolbarPlacement p = toolbarLayout(1000, 80, ToolbarSlots{QSizeF(120, 40), QSizeF(100, 30), QSizeF(200, 40)}, {});
    // Midway between the actions would be (120 + 800) / 2 = 460, so this tells the two ways of
    // centring apart.
    EXPECT_EQ(p.middle->center().x(), 500);
}

// For a header of one fixed extent the title grows, rises and fades in with the offset s. At 35
// the scale is 0.8 + 35 / 280 = 0.925, the title offset 60 - 35 = 25 and the opacity 35 / 80.
// Scale is full at 56, offset reaches 0 at 60 and opacity is full at 80; past that the values are
// clamped, as the 500 row shows.
TEST(PageCardHeader, TitleValuesFollowTheShrinkOffset) {
    const double min = 80, t = 60;
    struct Case {
        double s, scale, offset, opacity;
        bool collapsed;
    };
    for (const Case& c : {Case{0, 0.8, 60, 0, false}, Case{35, 0.8 + 35 / 280.0, 25, 35 / 80.0, true},
                          Case{56, 1.0, 4, 0.7, true}, Case{80, 1.0, 0, 1, true},
                          Case{500, 1.0, 0, 1, true}}) {
        const PageCardHeaderValues v = persistentHeaderValues(c.s, min, min, t, false);
        EXPECT_DOUBLE_EQ(v.titleScale, c.scale) << c.s;
        EXPECT_DOUBLE_EQ(v.titleOffset, c.offset) << c.s;
        EXPECT_DOUBLE_EQ(v.titleOpacity, c.opacity) << c.s;
        EXPECT_EQ(v.collapsed, c.collapsed) << c.s;
    }
    // The tall cover header: e counts from the extents' difference.
    const PageCardHeaderValues tall = persistentHeaderValues(100, 80, 352, t, true);
    // The header can shrink by 352 - 80 = 272, so at 100 it is not collapsed yet, whereas the
    // fixed header above collapses with any of the tested offsets over 0. The cover has lost the
    // scrolled distance: 280 - 100 = 180.
    EXPECT_FALSE(tall.collapsed);
    EXPECT_EQ(tall.coverHeight, 180);
    EXPECT_DOUBLE_EQ(tall.coverOpacity, 1.0);
    const FadingHeaderValues fading = fadingHeaderValues(40, 80, 48);
    // Halfway through the 80 the title and the auxiliary content cross at 0.5, and the title still
    // has 48 - 40 = 8 to rise.
    EXPECT_DOUBLE_EQ(fading.titleOpacity, 0.5);
    EXPECT_DOUBLE_EQ(fading.auxiliaryOpacity, 0.5);
    EXPECT_DOUBLE_EQ(fading.titleOffset, 8);
    EXPECT_TRUE(fading.collapsed);
}

TEST(PageCardHeader, InsetAndExtentsByPlatform) {
    EXPECT_EQ(toolbarTopInset(28), 28);
    // The extents are a pair, minimum then maximum. Here both are the 80 bar plus the inset of 28,
    // so this header does not shrink.
    EXPECT_EQ(sliverToolbarExtents(28, false, false), QSizeF(108, 108));
    // The override lasts for the rest of the test. The results fit an inset reduced by 16 and
    // stopped at 0: 28 gives 12, 10 gives 0.
    HostPlatformScope mobile({.isAndroid = true});
    EXPECT_EQ(toolbarTopInset(28), 12);
    EXPECT_EQ(toolbarTopInset(10), 0);
    // With the two flags set on mobile the maximum becomes 352, a 280 cover plus a 72 band, while
    // the minimum stays the bar's 80.
    EXPECT_EQ(sliverToolbarExtents(0, true, true), QSizeF(80, 352));
}


// Holds a shown 1200 by 700 card whose toolbar and list have already settled. The clock members
// come before the window so that they outlive its widgets.
class PageCardTest : public ::testing::TestWithParam<Brightness> {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    PageCard* card = nullptr;
    kit::sliver::SliverScrollView* view = nullptr;
    SliverPageCardToolbar* toolbar = nullptr;
    QStringList titles;

    void SetUp() override {
        QuillaneTheme::provide(&window, themeFor(std::nullopt, GetParam()));
        // The hook is set before the card gets its title, so that the first title is recorded as
        // well.
        kit::WindowContext::of(&window).setTitleHook([this](const QString& t) { titles << t; });
        window.resize(1200, 700);
        card = new PageCard(&window);
        card->setGeometry(0, 0, 1200, 700);
        view = new kit::sliver::SliverScrollView;
        // The toolbar is added before the list, so it is the first sliver and the rows scroll
        // under it.
        toolbar = new SliverPageCardToolbar(*view, QStringLiteral("Inbox"));
        view->addList([](int) { return new Stripes; }, 100'000);
        card->setContent(view);
        card->setTitle(QStringLiteral("Inbox"));
        window.show();
        settle();
    }
    // The default of 20 frames is 320 ms, longer than the 150 ms title fade and the 250 ms
    // cross-fade used below, so both have ended afterwards. Pass a smaller count to look at an
    // early frame.
    void settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) clock.elapse(16ms);
    }
    QImage grabAt(double offset) {
        view->viewport().jumpTo(offset);
        settle();
        return card->grab().toImage();
    }
    // Goes into the image names, so the light and dark runs do not overwrite each other's
    // pictures.
    const char* name() const { return GetParam() == Brightness::dark ? "dark" : "light"; }
};

// How much a row of pixels varies: stripes vary a lot, blurred stripes little.
int rowContrast(const QImage& image, int y) {
    // The bounds start reversed, so the first pixel sets both and an even row gives 0. The outer
    // 100 pixels on each side are left out, which keeps the rounded corners from counting.
    int lo = 255, hi = 0;
    for (int x = 100; x < 1100; ++x) {
        const int v = qGray(image.pixel(x, y));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

TEST_P(PageCardTest, HeaderFadesInTheTitleAndBlursOnlyWhenCollapsed) {
    // value() answers a default string for an index out of range, so a hook that was never called
    // fails the comparison instead of reading outside the list.
    EXPECT_EQ(titles.value(titles.size() - 1), "Inbox");  // the page title reached the hook

    const QImage top = grabAt(0);
    top.save(QString("/tmp/page-card-0-%1.png").arg(name()));
    EXPECT_FALSE(toolbar->values().collapsed);
    EXPECT_EQ(toolbar->values().titleOpacity, 0);
    EXPECT_EQ(toolbar->backdropGrabs(), 0);  // an expanded header grabs nothing
    EXPECT_EQ(top.pixel(600, 79), top.pixel(600, 40));  // no border line

    // A child of the toolbar finds the state through its parents. As a local it is destroyed
    // before the fixture's widgets and takes itself off the toolbar, so it is not deleted twice.
    QWidget button(toolbar);  // a toolbar action reads the bar's state
    ASSERT_NE(PageCardToolbarState::maybeOf(&button), nullptr);
    EXPECT_FALSE(PageCardToolbarState::maybeOf(&button)->collapsed);

    const QImage mid = grabAt(35);
    // The state is looked up anew after the scroll. It is collapsed although the title is only at
    // 35 / 80, so collapsed does not mean that the title is fully shown.
    EXPECT_TRUE(PageCardToolbarState::maybeOf(&button)->collapsed);
    mid.save(QString("/tmp/page-card-35-%1.png").arg(name()));
    EXPECT_TRUE(toolbar->values().collapsed);
    EXPECT_DOUBLE_EQ(toolbar->values().titleOpacity, 35.0 / 80);

    const QImage past = grabAt(600);
    past.save(QString("/tmp/page-card-600-%1.png").arg(name()));
    EXPECT_EQ(toolbar->values().titleOpacity, 1);
    EXPECT_EQ(toolbar->values().titleOffset, 0);
    // Content under the band is blurred: the stripes below the header keep their contrast, the
    // band's (away from the title) loses most of it.
    EXPECT_GT(rowContrast(past, 200), 60);
    EXPECT_LT(rowContrast(past, 10), 25);
    EXPECT_NE(past.pixel(600, 79), past.pixel(600, 76));  // the bottom border line
    // settle() runs 20 frames after the single jump below, yet the count may rise by one only:
    // frames in which nothing moved must not take another picture.
    const int grabs = toolbar->backdropGrabs();
    EXPECT_GT(grabs, 0);
    view->viewport().jumpTo(640);
    settle();
    EXPECT_EQ(toolbar->backdropGrabs(), grabs + 1);  // scrolling under it: one refresh per frame
}

// The card's corner as drawn with its children, over nothing (transparent where clipped).
QImage cornerOf(QWidget* card) { return card->grab(QRect(0, 0, 40, 40)).toImage(); }

TEST_P(PageCardTest, ScaffoldWidthAndCornerRadius) {
    EXPECT_EQ(card->cornerRadius(), 12);
    // The children are clipped to the rounded corners too: the stripes under the toolbar leave
    // the corner's outside empty.
    settle();
    QImage corner = cornerOf(card);
    corner.save(QStringLiteral("/tmp/card-corner-%1.png").arg(name()));
    // With a radius of 12 the pixel (1, 1) is about 15 from the arc's centre at (12, 12), so it
    // lies outside. (20, 0) is past the arc and must be opaque.
    EXPECT_EQ(qAlpha(corner.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(corner.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(corner.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(corner.pixel(20, 0)), 255);  // the top edge beyond the corner is covered
    // The grab starts at y 660, so its row 39 is the card's last row, 699. Row 20 is above the
    // 12-pixel corner and therefore covered.
    const QImage bottom = card->grab(QRect(0, 660, 40, 40)).toImage();
    EXPECT_EQ(qAlpha(bottom.pixel(0, 39)), 0);      // a stripe row, clipped at the corner
    EXPECT_EQ(qAlpha(bottom.pixel(5, 20)), 255);

    HostPlatformScope mobile({.isAndroid = true});
    EXPECT_EQ(card->cornerRadius(), 0);
    // One more pixel of height is enough to cause a layout; resizing to the same size would cause
    // none.
    card->resize(1200, 701);  // the clip follows the platform at the next layout
    corner = cornerOf(card);
    EXPECT_EQ(qAlpha(corner.pixel(0, 0)), 255);
}

TEST_P(PageCardTest, BottomBarPaddingFromTheFrameAfterItsFirstLayout) {
    auto* bar = new QWidget;
    bar->setFixedHeight(56);
    card->setBottomBar(bar);
    // The padding is still 0 because the bar's height is taken over only after a frame has laid it
    // out. One frame later it is 56, and the view is left with 700 - 56 = 644.
    EXPECT_EQ(card->contentBottomPadding(), 0);
    settle(1);
    EXPECT_EQ(card->contentBottomPadding(), 56);
    EXPECT_EQ(view->height(), 700 - 56);
}


TEST_P(PageCardTest, ItemScaffoldIsCentredAndBoundedWithHoverTrailing) {
    auto* row = new PageCardItemScaffold(new Box({2000, 36}, QColor(0x60, 0x90, 0xe0)));
    row->setLeading(new Box({20, 20}, QColor(0xe0, 0x50, 0x50)));
    row->setTrailing(new Box({30, 30}, QColor(0x50, 0xb0, 0x50)));
    auto* hover = new Box({40, 30}, QColor(0xf0, 0xa0, 0x20));
    row->setHoverTrailing(hover);
    // The fixture's view is put away in favour of one holding the row. A child added to a window
    // already on screen stays hidden until shown, hence the explicit show() further down.
    view->hide();
    auto* rows = new kit::sliver::SliverScrollView;
    new SliverPageCardToolbar(*rows, QStringLiteral("Rows"));
    rows->addBoxRow(row);
    card->setContent(rows);
    rows->show();
    settle();
    EXPECT_EQ(row->width(), 1200);
    const QRect r = row->rowRect(1200);
    // The row's content asks for 2000 but is held to 670 between two margins of 52, which makes
    // 774. Centred in 1200 that starts at x 213.
    EXPECT_EQ(r.width(), 774);  // 2 × 52 + 670
    EXPECT_EQ(r.x(), (1200 - 774) / 2);
    EXPECT_EQ(row->height(), 36);
    const QImage idle = card->grab().toImage();
    idle.save(QString("/tmp/item-scaffold-%1.png").arg(name()));
    const QPoint origin = row->mapTo(card, QPoint(0, 0));
    // Leading content ends 8 before the 52-wide leading margin ends; content starts after it.
    EXPECT_EQ(QColor(idle.pixel(origin + QPoint(r.x() + 52 - 9, 5))), QColor(0xe0, 0x50, 0x50));
    // Leading content ends at 213 + 44 = 257, so x 256 is its last column and 258 already falls in
    // the 8-wide gap before the content at 265.
    EXPECT_NE(QColor(idle.pixel(origin + QPoint(r.x() + 52 - 7, 5))), QColor(0xe0, 0x50, 0x50));
    EXPECT_EQ(QColor(idle.pixel(origin + QPoint(r.x() + 52 + 1, 20))), QColor(0x60, 0x90, 0xe0));
    EXPECT_EQ(QColor(idle.pixel(origin + QPoint(r.x() + 774 - 52 + 5, 5))), QColor(0x50, 0xb0, 0x50));
    EXPECT_FALSE(hover->isVisible());
    QEnterEvent enter(QPointF(600, 10), QPointF(600, 10), QPointF(600, 10));
    // sendEvent delivers before it returns, so the hover state can be checked without running a
    // frame.
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->hovered());
    EXPECT_TRUE(hover->isVisible());
    const QImage hovered = card->grab().toImage();
    hovered.save(QString("/tmp/item-scaffold-hover-%1.png").arg(name()));
    // The 30-wide trailing box starts at the right margin, so 35 into that margin lies beyond it,
    // on the hover box.
    EXPECT_EQ(QColor(hovered.pixel(origin + QPoint(r.x() + 774 - 52 + 35, 5))), QColor(0xf0, 0xa0, 0x20));
}

TEST_P(PageCardTest, LegacyToolbarAppearsOnceTheWatchedRowPassesTheTop) {
    QWidget window2;
    QuillaneTheme::provide(&window2, themeFor(std::nullopt, GetParam()));
    window2.resize(800, 500);
    auto* rows = new kit::sliver::SliverScrollView;
    auto* title = new Box({800, 60}, QColor(0x60, 0x90, 0xe0));
    rows->addBoxRow(title);
    rows->addList([](int) { return new Stripes; }, 1000);
    // The builder reads this flag by reference each time it runs, so setting it later changes the
    // names of the toolbars built from then on.
    bool keyed = false;  // toolbars named by their visibility are different toolbars
    auto* legacy = new PageCardLegacy(
        [&keyed](bool visible) {
            auto* toolbar = new PageCardToolbarLegacy(visible, QStringLiteral("Licences"));
            if (keyed) toolbar->setObjectName(visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
            return toolbar;
        },
        rows, &window2);
    legacy->setGeometry(0, 0, 800, 500);
    new PageCardOverlapNotifier(*rows, title);
    window2.show();
    settle();
    EXPECT_FALSE(legacy->toolbarVisible());
    EXPECT_FALSE(static_cast<PageCardToolbarLegacy*>(legacy->toolbar())->visible());
    legacy->grab().save(QString("/tmp/legacy-0-%1.png").arg(name()));
    struct Step {
        double offset;
        bool visible;
    };
    // The watched row is 60 high: at 59 one pixel of it still shows, at 61 it has gone. The last
    // step checks the way back.
    for (const Step s : {Step{59, false}, Step{61, true}, Step{300, true}, Step{20, false}}) {
        rows->viewport().jumpTo(s.offset);
        settle();
        EXPECT_EQ(legacy->toolbarVisible(), s.visible) << s.offset;
        EXPECT_EQ(static_cast<PageCardToolbarLegacy*>(legacy->toolbar())->visible(), s.visible) << s.offset;
    }
    const int sent = legacy->notifications();
    rows->viewport().jumpTo(10);
    settle();
    // Moving from 20 to 10 stays on the same side of 60.
    EXPECT_EQ(legacy->notifications(), sent);  // no change of the flag: nothing sent
    rows->viewport().jumpTo(300);
    settle();
    legacy->grab().save(QString("/tmp/legacy-300-%1.png").arg(name()));

    // The builder answers a toolbar of the same name: the shown one is kept and fades its title
    // out in place over 150 ms; nothing cross-fades.
    QPointer<QWidget> kept(legacy->toolbar());
    rows->viewport().jumpTo(20);
    // Three frames make 48 ms, inside the 150 ms fade, so the opacity checked below must lie
    // strictly between 0 and 1.
    clock.elapse(16ms);
    clock.elapse(16ms);
    clock.elapse(16ms);
    ASSERT_FALSE(legacy->toolbarVisible());
    // A QPointer turns null when its widget is destroyed, so a rebuilt toolbar cannot pass for the
    // kept one, even at the same address.
    EXPECT_EQ(legacy->toolbar(), kept.data());
    EXPECT_EQ(legacy->outgoingToolbar(), nullptr);
    auto* inPlace = static_cast<PageCardToolbarLegacy*>(legacy->toolbar());
    EXPECT_FALSE(inPlace->visible());
    EXPECT_GT(inPlace->titleOpacity(), 0);
    EXPECT_LT(inPlace->titleOpacity(), 1);
    // The title fades by its own opacity; an effect on the whole toolbar belongs to the cross-fade
    // only.
    EXPECT_EQ(inPlace->graphicsEffect(), nullptr);
    legacy->grab().save(QString("/tmp/legacy-inplace-%1.png").arg(name()));
    settle();
    EXPECT_DOUBLE_EQ(inPlace->titleOpacity(), 0);
    rows->viewport().jumpTo(300);
    settle();
    EXPECT_EQ(legacy->toolbar(), kept.data());
    EXPECT_DOUBLE_EQ(inPlace->titleOpacity(), 1);
    // The toolbar now shown was built without a name, so the next one, named "hidden", counts as a
    // different toolbar.
    keyed = true;

    // A toolbar of another name cross-fades over 250 ms: both stacked at the top, the new one fading in,
    // the old one out; afterwards only the new one, drawn plainly.
    auto opacityOf = [](QWidget* w) {
        auto* effect = w ? qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()) : nullptr;
        // A missing widget or effect gives -1, which fails the checks for an opacity above 0.
        return effect ? effect->opacity() : -1.0;
    };
    rows->viewport().jumpTo(20);
    clock.elapse(16ms);
    clock.elapse(16ms);
    ASSERT_FALSE(legacy->toolbarVisible());
    ASSERT_NE(legacy->outgoingToolbar(), nullptr);
    EXPECT_TRUE(static_cast<PageCardToolbarLegacy*>(legacy->outgoingToolbar())->visible());
    EXPECT_EQ(legacy->outgoingToolbar()->geometry().top(), 0);
    const double in1 = opacityOf(legacy->toolbar()), out1 = opacityOf(legacy->outgoingToolbar());
    EXPECT_GT(in1, 0);
    EXPECT_LT(in1, 1);
    EXPECT_GT(out1, 0);
    EXPECT_LT(out1, 1);
    legacy->grab().save(QString("/tmp/legacy-fade-%1.png").arg(name()));
    // This brings the fade to 32 + 96 = 128 ms of 250, so the outgoing toolbar must still exist
    // and both opacities must have moved on.
    clock.elapse(96ms);
    ASSERT_NE(legacy->outgoingToolbar(), nullptr);
    EXPECT_GT(opacityOf(legacy->toolbar()), in1);
    EXPECT_LT(opacityOf(legacy->outgoingToolbar()), out1);
    settle();
    EXPECT_EQ(legacy->outgoingToolbar(), nullptr);
    EXPECT_EQ(legacy->toolbar()->graphicsEffect(), nullptr);
    EXPECT_FALSE(legacy->toolbar()->isHidden());

    QWidget lonely;
    kit::sliver::SliverScrollView outside(&lonely);
    QWidget row;
    // Here the view has no legacy card above it and the row was not added to the view; the
    // constructor reports this by throwing.
    EXPECT_THROW(PageCardOverlapNotifier(outside, &row), kit::StateError);
}

// A theme change while the page is shown: the legacy toolbar's band takes the new colours too
// (its picture of the content behind is taken again), at the top and scrolled.
TEST_P(PageCardTest, LegacyToolbarFollowsAThemeChange) {
    QWidget window2;
    QuillaneTheme::provide(&window2, themeFor(std::nullopt, GetParam()));
    window2.resize(800, 500);
    auto* rows = new kit::sliver::SliverScrollView;
    // Rows that paint nothing: what lies behind the band is the card's own colour.
    auto* title = new QWidget;
    title->setFixedHeight(60);
    rows->addBoxRow(title);
    rows->addList([](int) {
        auto* row = new QWidget;
        row->setFixedHeight(50);
        return row;
    }, 1000);
    auto* legacy = new PageCardLegacy([](bool visible) { return new PageCardToolbarLegacy(visible, QStringLiteral("Licences")); }, rows, &window2);
    legacy->setGeometry(0, 0, 800, 500);
    new PageCardOverlapNotifier(*rows, title);
    window2.show();
    settle();
    const Brightness other = GetParam() == Brightness::dark ? Brightness::light : Brightness::dark;
    const QColor otherBackground = themeFor(std::nullopt, other).colorScheme().background;
    // The band's corner pixel, away from the title, is near the new background's lightness.
    auto bandNearOther = [&] {
        // Grabbing the toolbar itself gives coordinates inside the band. Lightness is compared
        // with a tolerance of 40, since the band is blended and not a flat copy of the background.
        const int band = qGray(legacy->toolbar()->grab().toImage().pixel(790, 4));
        return std::abs(band - qGray(otherBackground.rgb())) < 40;
    };
    for (const double offset : {0.0, 300.0}) {
        rows->viewport().jumpTo(offset);
        settle();
        // Shows first that the check can fail: without it, a band already near the other theme's
        // colour would let the wait below succeed at once.
        ASSERT_FALSE(bandNearOther()) << offset;
        QuillaneTheme::provide(&window2, themeFor(std::nullopt, other));
        // The wait runs Qt's event loop in real time, up to 10 seconds, and no call here moves the
        // fake clock meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bandNearOther(); }, 10000)) << "the band keeps the old theme's picture, at " << offset;
        // Putting the first theme back lets the second offset start from the same state.
        QuillaneTheme::provide(&window2, themeFor(std::nullopt, GetParam()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bandNearOther(); }, 10000)) << offset;
    }
}

TEST_P(PageCardTest, FixedToolbarCentresItsTitleBesideLeadingActions) {
    auto* back = new Box({32, 32}, QColor(0xe0, 0x50, 0x50));
    PageCardToolbar bar(QStringLiteral("Something went wrong"), {back}, 0, card);
    bar.setGeometry(0, 0, 1000, 80);
    bar.show();
    EXPECT_EQ(bar.sizeHint().height(), 80);
    EXPECT_NEAR(bar.titleRect().center().x(), 500, 0.5);  // centred on the bar, not between actions
    // 24 is both the side margin and the vertical centring: (80 - 32) / 2.
    EXPECT_EQ(back->geometry(), QRect(24, 24, 32, 32));
    const QImage image = bar.grab().toImage();
    image.save(QString("/tmp/page-card-toolbar-%1.png").arg(name()));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QuillaneTheme::of(&bar).colorScheme().background);
    PageCardToolbar tall(QStringLiteral("Error"), {}, 28);
    EXPECT_EQ(tall.sizeHint().height(), 108);
}

// A trailing action hidden after it was given takes no room: its neighbours close up with the
// usual 8 between them, and take it back once it shows again.
TEST_P(PageCardTest, FixedToolbarClosesUpOverAHiddenTrailingAction) {
    auto* first = new Box({40, 32}, QColor(0xe0, 0x50, 0x50));
    auto* middle = new Box({60, 32}, QColor(0x50, 0xe0, 0x50));
    auto* last = new Box({32, 32}, QColor(0x50, 0x50, 0xe0));
    PageCardToolbar bar(QStringLiteral("Trip"), {}, 0, card);
    bar.setGeometry(0, 0, 1000, 80);
    bar.setTrailingActions({first, middle, last});
    bar.show();
    const double titleRoom = bar.titleRect().width();
    EXPECT_EQ(last->geometry(), QRect(1000 - 24 - 32, 24, 32, 32));
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge. From
    // the right the actions start at 944, 944 - 8 - 60 = 876 and 876 - 8 - 40 = 828.
    EXPECT_EQ(middle->geometry().right() + 1 + 8, last->x());
    EXPECT_EQ(first->geometry().right() + 1 + 8, middle->x());
    middle->hide();
    // With the middle action gone the first moves from 828 to 944 - 8 - 40 = 896. The new layout
    // does not have to be there when hide() returns, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->geometry().right() + 1 + 8 == last->x(); }, 5000)) << first->x();
    EXPECT_EQ(last->geometry(), QRect(1000 - 24 - 32, 24, 32, 32));
    EXPECT_GE(bar.titleRect().width(), titleRoom) << "the title has at least the room it had";
    middle->show();
    // (The hidden one kept its old place: the one before it shows the new layout.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->geometry().right() + 1 + 8 == middle->x(); }, 5000)) << first->x();
    EXPECT_EQ(middle->geometry().right() + 1 + 8, last->x());
}

TEST_P(PageCardTest, MutableToolbarFollowsItsAuxiliaryContentAndFadesTheTitleIn) {
    auto* aux = new Box({1200, 120}, QColor(0x60, 0x90, 0xe0));
    auto* rows = new kit::sliver::SliverScrollView;
    // 84 is only the starting height; the content itself asks for 120, which replaces it once
    // measured.
    auto* header = new MutableSliverPageCardToolbar(*rows, QStringLiteral("Settings"), aux, 84);
    rows->addList([](int) { return new Stripes; }, 1000);
    view->hide();
    card->setContent(rows);
    rows->show();
    settle();
    EXPECT_EQ(header->auxiliaryHeight(), 120);  // measured after the frame: 84 -> 120
    // The bar's 80 plus the measured 120, so the scroll view has taken over the new height too.
    EXPECT_EQ(rows->pinnedHeaderOf(header)->maxExtent(), 200);
    EXPECT_EQ(header->values().titleOpacity, 0);
    card->grab().save(QString("/tmp/mutable-toolbar-0-%1.png").arg(name()));
    rows->viewport().jumpTo(40);
    settle();
    EXPECT_DOUBLE_EQ(header->values().titleOpacity, 0.5);
    EXPECT_DOUBLE_EQ(header->values().auxiliaryOpacity, 0.5);
    // Content that is fading out must let mouse events through.
    EXPECT_TRUE(aux->testAttribute(Qt::WA_TransparentForMouseEvents));
    rows->viewport().jumpTo(400);
    settle();
    EXPECT_EQ(header->values().titleOpacity, 1);
    card->grab().save(QString("/tmp/mutable-toolbar-400-%1.png").arg(name()));
}

INSTANTIATE_TEST_SUITE_P(Themes, PageCardTest, testing::Values(Brightness::light, Brightness::dark));

}  // namespace
}  // namespace zyn
