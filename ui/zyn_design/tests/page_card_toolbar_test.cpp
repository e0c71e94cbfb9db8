#include "kit/async/fake_clock.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_legacy.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/zyn_design/tests/test_boxes.h"

namespace zyn {
namespace {

using namespace std::chrono_literals;

using testing_boxes::Box;
using Rows = testing_boxes::Stripes;

// A page card of the given size in the theme with a scroll view of striped rows.
class ToolbarTest : public ::testing::TestWithParam<Brightness> {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    PageCard* card = nullptr;
    kit::sliver::SliverScrollView* view = nullptr;
    std::vector<bool> leadingCalls;

    void SetUp() override { QuillaneTheme::provide(&window, themeFor(std::nullopt, GetParam())); }
    const char* name() const { return GetParam() == Brightness::dark ? "dark" : "light"; }
    void page(QSize size) {
        window.resize(size);
        card = new PageCard(&window);
        card->setGeometry(window.rect());
        view = new kit::sliver::SliverScrollView;
    }
    void show() {
        view->addList([](int) { return new Rows; }, 1000);
        card->setContent(view);
        window.show();
        settle();
    }
    void settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) clock.elapse(16ms);
    }
    void scrollTo(double offset) {
        view->viewport().jumpTo(offset);
        settle();
    }
    ToolbarActionsBuilder leading(QSize size, QColor colour) {
        return [this, size, colour](bool collapsed) {
            leadingCalls.push_back(collapsed);
            return std::vector<QWidget*>{new Box(size, colour)};
        };
    }
};

TEST_P(ToolbarTest, ActionsTakeTheirSlotsAndTheTitleCentresOnTheBar) {
    struct Case {
        std::optional<PageCardToolbarTitleHorizontalAlignment> alignment;
        double titleLeft;  // -1: centred on the bar
    } cases[] = {{std::nullopt, -1}, {PageCardToolbarTitleHorizontalAlignment::center, -1},
                 {PageCardToolbarTitleHorizontalAlignment::start, 24 + 120 + 8}};
    for (const Case& c : cases) {
        page(QSize(1048, 600));
        std::vector<std::pair<bool, QSizeF>> trailingCalls;
        SliverPageCardToolbar::Options options;
        options.titleAlignment = c.alignment;
        options.leadingActionsBuilder = leading(QSize(120, 32), QColor(0xe0, 0x30, 0x30));
        options.trailingActionsBuilder = [&](bool collapsed, QSizeF constraints) {
            trailingCalls.emplace_back(collapsed, constraints);
            return std::vector<QWidget*>{new Box(QSize(96, 32), Qt::darkGreen), new Box(QSize(96, 32), Qt::darkGreen)};
        };
        auto* toolbar = new SliverPageCardToolbar(*view, QStringLiteral("A long title for the bar"), options);
        show();
        ASSERT_NE(toolbar->leadingSlot(), nullptr);
        ASSERT_NE(toolbar->trailingSlot(), nullptr);
        EXPECT_EQ(toolbar->leadingSlot()->geometry(), QRect(24, 0, 120, 80));
        // Two trailing actions 8 apart: 200 wide, at the box's right edge, centred vertically.
        EXPECT_EQ(toolbar->trailingSlot()->geometry(), QRect(1048 - 24 - 200, 24, 200, 32));
        ASSERT_FALSE(trailingCalls.empty());
        EXPECT_EQ(trailingCalls.back(), std::make_pair(false, QSizeF(1048, 80)));
        EXPECT_EQ(leadingCalls, std::vector<bool>{false});

        scrollTo(600);
        ASSERT_TRUE(toolbar->values().collapsed);
        EXPECT_EQ(leadingCalls, (std::vector<bool>{false, true}));  // rebuilt for the collapsed bar
        EXPECT_TRUE(trailingCalls.back().first);
        const QRectF title = toolbar->titleRect();
        EXPECT_LE(title.width(), 1000 - 400 - 16);
        if (c.titleLeft < 0) EXPECT_NEAR(title.center().x(), 524, 0.5);
        else EXPECT_NEAR(title.left(), c.titleLeft, 1e-9);
        if (!c.alignment) {
            const QImage shot = card->grab().toImage();
            shot.save(QStringLiteral("/tmp/toolbar-actions-%1.png").arg(name()));
            EXPECT_EQ(shot.pixelColor(24 + 60, 40), QColor(0xe0, 0x30, 0x30));
        }
        delete card;
        leadingCalls.clear();
    }
}

TEST_P(ToolbarTest, TallCoverHeaderShrinksToTheBarOnMobileOnly) {
    HostPlatformScope iOS({.isIOS = true});
    page(QSize(420, 800));
    int longPresses = 0;
    SliverPageCardToolbar::Options options;
    options.cover = new Box(QSize(420, 280), QColor(0xf0, 0xa0, 0x30));
    options.leadingActionsBuilder = leading(QSize(90, 36), QColor(0xe0, 0x30, 0x30));
    options.alternativeLeadingBuilder = [](bool) { return std::vector<QWidget*>{new Box(QSize(40, 40), Qt::black)}; };
    options.onCoverLongPress = [&] { ++longPresses; };
    auto* toolbar = new SliverPageCardToolbar(*view, QStringLiteral("Garden"), options);
    show();
    ASSERT_TRUE(toolbar->isTall());
    EXPECT_EQ(toolbar->height(), 280 + 72);
    EXPECT_EQ(toolbar->coverFrame()->geometry(), QRect(0, 0, 420, 280));
    ASSERT_NE(toolbar->actionsBand(), nullptr);
    EXPECT_EQ(toolbar->actionsBand()->geometry(), QRect(0, 280, 420, 72));
    // The bar holds the alternative leading actions in the tall header.
    ASSERT_NE(toolbar->leadingSlot(), nullptr);
    EXPECT_EQ(toolbar->leadingSlot()->sizeHint(), QSize(40, 40));
    QImage shot = window.grab().toImage();
    shot.save(QStringLiteral("/tmp/tall-header-0-%1.png").arg(name()));
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(0xf0, 0xa0, 0x30));  // the cover through the clear bar
    EXPECT_EQ(shot.pixelColor(24 + 45, 280 + 36), QColor(0xe0, 0x30, 0x30));  // the band's actions

    // A long press on the cover.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 200));
    clock.advance(400ms);
    EXPECT_EQ(longPresses, 0);
    clock.advance(150ms);
    EXPECT_EQ(longPresses, 1);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 200));

    // Shrinking: the cover follows clamp(280 − s, min, 280) and fades over the second half.
    scrollTo(100);
    EXPECT_EQ(toolbar->coverFrame()->height(), 180);
    EXPECT_NEAR(toolbar->values().coverOpacity, 1 - std::clamp((100 - 176.0) / 176.0, 0.0, 1.0), 1e-9);
    scrollTo(250);
    EXPECT_NEAR(toolbar->values().coverOpacity, 1 - (250 - 176.0) / 176.0, 1e-9);
    shot = window.grab().toImage();
    shot.save(QStringLiteral("/tmp/tall-header-250-%1.png").arg(name()));
    scrollTo(600);
    EXPECT_TRUE(toolbar->values().collapsed);
    EXPECT_EQ(toolbar->actionsBand(), nullptr);  // the band goes once collapsed
    EXPECT_EQ(toolbar->height(), 80 - 0);  // the bar alone (no safe area here)
    shot = window.grab().toImage();
    shot.save(QStringLiteral("/tmp/tall-header-600-%1.png").arg(name()));
    // The dimming overlay stays above every layer of the tall header.
    const QObjectList& children = toolbar->children();
    const auto at = [&](QObject* o) { return std::find(children.begin(), children.end(), o) - children.begin(); };
    EXPECT_GT(at(toolbar->dimmingOverlay()), at(toolbar->bar()));
    EXPECT_GT(at(toolbar->bar()), at(toolbar->coverFrame()));
}

TEST_P(ToolbarTest, DesktopIgnoresTheCover) {
    page(QSize(800, 600));
    SliverPageCardToolbar::Options options;
    options.cover = new Box(QSize(420, 280), QColor(0xf0, 0xa0, 0x30));
    options.leadingActionsBuilder = leading(QSize(90, 36), Qt::red);
    auto* toolbar = new SliverPageCardToolbar(*view, QStringLiteral("Garden"), options);
    show();
    EXPECT_FALSE(toolbar->isTall());
    EXPECT_EQ(toolbar->height(), 80);
    EXPECT_EQ(toolbar->coverFrame(), nullptr);
    EXPECT_TRUE(options.cover->isHidden());
    ASSERT_NE(toolbar->leadingSlot(), nullptr);
    EXPECT_EQ(toolbar->leadingSlot()->sizeHint(), QSize(90, 36));
}

TEST_P(ToolbarTest, ANewTopSafeAreaGrowsTheHeaderAtOnceAndSlidesTheBarDownIn80ms) {
    page(QSize(800, 600));
    SliverPageCardToolbar::Options options;
    options.leadingActionsBuilder = leading(QSize(90, 36), QColor(0xe0, 0x30, 0x30));
    auto* toolbar = new SliverPageCardToolbar(*view, QStringLiteral("Garden"), options);
    show();
    ASSERT_NE(toolbar->leadingSlot(), nullptr);
    EXPECT_EQ(toolbar->leadingSlot()->geometry(), QRect(24, 0, 90, 80));
    toolbar->setSafeTop(44);
    settle(1);
    EXPECT_EQ(toolbar->height(), 44 + 80);
    EXPECT_EQ(toolbar->bar()->height(), 44 + 80);
    settle(2);
    const double midway = toolbar->barTopPadding();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 44);
    EXPECT_NEAR(toolbar->leadingSlot()->geometry().top(), midway, 1);
    settle();
    EXPECT_DOUBLE_EQ(toolbar->barTopPadding(), 44);
    EXPECT_EQ(toolbar->leadingSlot()->geometry(), QRect(24, 44, 90, 80));
    EXPECT_GT(toolbar->titleRect().top(), 44);
    EXPECT_LT(toolbar->titleRect().bottom(), 44 + 80);
    card->grab().save(QStringLiteral("/tmp/toolbar-safetop-%1.png").arg(name()));
    // Back up, the same way.
    toolbar->setSafeTop(0);
    settle();
    EXPECT_EQ(toolbar->height(), 80);
    EXPECT_EQ(toolbar->leadingSlot()->geometry(), QRect(24, 0, 90, 80));
}

TEST_P(ToolbarTest, LightSwitchActionsReplaceTheTrailingOnesInPortrait) {
    page(QSize(420, 800));
    SliverPageCardToolbar::Options options;
    options.trailingActionsBuilder = [](bool, QSizeF) {
        return std::vector<QWidget*>{new Box(QSize(32, 32), Qt::darkGreen)};
    };
    auto* lightSwitch = new LightSwitch(card);
    auto* toolbar = new SliverPageCardToolbar(*view, QStringLiteral("Notes"), options);
    show();
    auto doneShown = [&] {
        return toolbar->trailingSlot() && toolbar->trailingSlot()->findChild<LightSwitchDoneAction*>() != nullptr;
    };
    ASSERT_NE(toolbar->trailingSlot(), nullptr);
    EXPECT_FALSE(doneShown());

    auto enable = [&] {
        LightSwitch::maybeOf(toolbar)->enable(toolbar, [](QWidget*) { return new LightSwitchDoneAction([] {}); });
        settle(1);
    };
    enable();
    ASSERT_TRUE(lightSwitch->isEnabled());
    EXPECT_TRUE(doneShown());  // at once
    EXPECT_EQ(toolbar->trailingSlot()->geometry().right() + 1, 420 - 24);
    settle();
    const QImage shot = card->grab().toImage();
    shot.save(QStringLiteral("/tmp/toolbar-switch-%1.png").arg(name()));
    // The page is dimmed, but "Done" stays above the cover and takes the press.
    EXPECT_TRUE(toolbar->dimmingOverlay()->isDimmed());
    QWidget* done = toolbar->trailingSlot()->findChild<LightSwitchDoneAction*>();
    QWidget* hit = window.childAt(done->mapTo(&window, done->rect().center()));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == done || done->isAncestorOf(hit));

    // Off and on again within 50 ms: the actions stay.
    lightSwitch->disable();
    clock.advance(30ms);
    EXPECT_TRUE(doneShown());
    enable();
    clock.advance(60ms);
    EXPECT_TRUE(doneShown());

    // Off for 50 ms: the trailing actions come back.
    lightSwitch->disable();
    clock.advance(40ms);
    EXPECT_TRUE(doneShown());
    clock.advance(20ms);
    EXPECT_FALSE(doneShown());
    ASSERT_NE(toolbar->trailingSlot(), nullptr);
    EXPECT_EQ(toolbar->trailingSlot()->sizeHint(), QSize(32, 32));

    // In a landscape window the switch's actions are not the toolbar's.
    window.resize(900, 500);
    card->resize(900, 500);
    settle();
    enable();
    EXPECT_FALSE(doneShown());
}

INSTANTIATE_TEST_SUITE_P(Themes, ToolbarTest, testing::Values(Brightness::light, Brightness::dark));

}  // namespace
}  // namespace zyn

namespace zyn {
namespace {

TEST(ColorBlend, TakesHueAndSaturationAtTheOriginalLuminosity) {
    struct Case {
        QRgb blurred, original, expected;
    } cases[] = {
        {qRgb(200, 100, 50), qRgb(200, 100, 50), qRgb(200, 100, 50)},  // same pixel: unchanged
        {qRgb(128, 128, 128), qRgb(0, 0, 0), qRgb(0, 0, 0)},            // grey at black's luminosity
        {qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(77, 77, 77)},       // grey at red's luminosity 0.3
        {qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255)},    // clipped to white
        {qRgb(0, 0, 255), qRgb(0, 0, 0), qRgb(0, 0, 0)},                // clipped to black
    };
    for (const Case& c : cases) {
        QImage blurred(1, 1, QImage::Format_ARGB32), original(1, 1, QImage::Format_ARGB32);
        blurred.setPixel(0, 0, c.blurred);
        original.setPixel(0, 0, c.original);
        const QRgb shown = colorBlend(blurred, original).pixel(0, 0);
        EXPECT_NEAR(qRed(shown), qRed(c.expected), 1) << std::hex << c.blurred << " " << c.original;
        EXPECT_NEAR(qGreen(shown), qGreen(c.expected), 1) << std::hex << c.blurred << " " << c.original;
        EXPECT_NEAR(qBlue(shown), qBlue(c.expected), 1) << std::hex << c.blurred << " " << c.original;
    }
    // A saturated colour keeps its hue at another luminosity: orange stays orange.
    QImage blurred(1, 1, QImage::Format_ARGB32), original(1, 1, QImage::Format_ARGB32);
    blurred.setPixel(0, 0, qRgb(240, 140, 40));
    original.setPixel(0, 0, qRgb(60, 60, 60));
    const QColor shown = QColor::fromRgb(colorBlend(blurred, original).pixel(0, 0));
    EXPECT_NEAR(shown.hslHue(), QColor(240, 140, 40).hslHue(), 2);
    EXPECT_NEAR(0.3 * shown.red() + 0.59 * shown.green() + 0.11 * shown.blue(), 60, 1.5);
}

TEST_P(ToolbarTest, LegacyToolbarFadesItsTitleInPlaceAndFollowsTheScrollingContent) {
    window.resize(600, 400);
    auto* rows = new kit::sliver::SliverScrollView;
    rows->addList([](int) { return new Rows; }, 1000);
    PageCardToolbarLegacy* shown = nullptr;
    auto* legacy = new PageCardLegacy(
        [&](bool visible) { return shown = new PageCardToolbarLegacy(visible, QStringLiteral("Licences")); }, rows,
        &window);
    legacy->setGeometry(window.rect());
    window.show();
    settle();
    ASSERT_NE(shown, nullptr);
    PageCardToolbarLegacy* toolbar = shown;
    EXPECT_NE(qobject_cast<Dimmable*>(toolbar->column()), nullptr);
    EXPECT_NE(qobject_cast<Dimmable*>(toolbar->divider()), nullptr);
    EXPECT_TRUE(toolbar->divider()->isHidden());
    EXPECT_EQ(toolbar->titleOpacity(), 0.0);

    // Hidden: the fillSubtle box spans the whole width, over the colour-blended blur.
    QImage shot = legacy->grab().toImage();
    shot.save(QStringLiteral("/tmp/legacy-hidden-%1.png").arg(name()));
    // The blend keeps the content's luminosity: the stripes still read under the band, but their
    // blue is gone (the blur's hue and saturation are those of the mixed stripes).
    const QColor band = shot.pixelColor(305, 32), stripe = shot.pixelColor(305, 100);
    EXPECT_NE(band, stripe);
    EXPECT_LT(band.hslSaturation(), stripe.hslSaturation());
    EXPECT_NE(shot.pixelColor(3, 32), shot.pixelColor(3, 100));  // covered up to the left edge
    // Content scrolling under the toolbar refreshes its backdrop once per layout.
    const int grabs = toolbar->backdropGrabs();
    for (int step = 1; step <= 3; ++step) {
        rows->viewport().jumpTo(step * 7);
        clock.elapse(16ms);
    }
    EXPECT_EQ(toolbar->backdropGrabs(), grabs + 3);

    // In place: the title fades in over 150 ms and the divider shows at once.
    toolbar->setToolbarVisible(true);
    EXPECT_FALSE(toolbar->divider()->isHidden());
    EXPECT_EQ(toolbar->divider()->geometry(), QRect(0, 64, 600, 1));
    clock.advance(80ms);
    EXPECT_GT(toolbar->titleOpacity(), 0.0);
    EXPECT_LT(toolbar->titleOpacity(), 1.0);
    clock.advance(100ms);
    EXPECT_EQ(toolbar->titleOpacity(), 1.0);
    shot = legacy->grab().toImage();
    shot.save(QStringLiteral("/tmp/legacy-visible-%1.png").arg(name()));
    EXPECT_NE(shot.pixelColor(300, 64), shot.pixelColor(300, 62));  // the divider
    toolbar->setToolbarVisible(false);
    clock.advance(200ms);
    EXPECT_EQ(toolbar->titleOpacity(), 0.0);
    EXPECT_TRUE(toolbar->divider()->isHidden());
}

}  // namespace
}  // namespace zyn

namespace zyn {
namespace {

TEST_P(ToolbarTest, MutableToolbarTakesActionsAndScrollsItsContentUnderTheBar) {
    page(QSize(420, 800));
    const QColor orange(0xf0, 0xa0, 0x30);
    auto* aux = new Box(QSize(420, 120), orange);
    MutableSliverPageCardToolbar::Options options;
    options.initialAuxiliaryHeight = 120;
    options.leadingActionsBuilder = leading(QSize(40, 40), QColor(0xe0, 0x30, 0x30));
    options.trailingActionsBuilder = [](bool) { return std::vector<QWidget*>{new Box(QSize(32, 32), Qt::darkGreen)}; };
    auto* lightSwitch = new LightSwitch(card);
    auto* toolbar = new MutableSliverPageCardToolbar(*view, QStringLiteral("Settings"), aux, options);
    show();
    ASSERT_NE(toolbar->leadingSlot(), nullptr);
    EXPECT_EQ(toolbar->leadingSlot()->geometry(), QRect(24, 0, 40, 80));
    ASSERT_NE(toolbar->trailingSlot(), nullptr);
    EXPECT_EQ(toolbar->trailingSlot()->geometry(), QRect(420 - 24 - 32, 24, 32, 32));
    EXPECT_EQ(leadingCalls, std::vector<bool>{false});

    // The content fades as the title comes in, seen through the header's blur (it draws as
    // itself under it): fainter at 60 than at 20, in the band below the bar.
    auto orangeness = [](QColor c) { return c.red() - c.blue(); };
    scrollTo(20);
    const int at20 = orangeness(window.grab().toImage().pixelColor(200, 110));
    scrollTo(60);
    EXPECT_EQ(leadingCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(aux->graphicsEffect(), nullptr);
    EXPECT_EQ(aux->y(), 20);
    const QImage shot = window.grab().toImage();
    EXPECT_GT(at20, orangeness(shot.pixelColor(200, 110)) + 40);
    shot.save(QStringLiteral("/tmp/mutable-actions-60-%1.png").arg(name()));
    // The content that went under the bar is behind it, not over it.
    EXPECT_NE(shot.pixelColor(200, 40), orange);
    EXPECT_NE(shot.pixelColor(200, 40), shot.pixelColor(200, 90));

    // The switch's actions replace the trailing ones and stay above the dimming.
    toolbar->setDimWithPage(true);
    LightSwitch::maybeOf(toolbar)->enable(toolbar, [](QWidget*) { return new LightSwitchDoneAction([] {}); });
    settle();
    ASSERT_TRUE(lightSwitch->isEnabled());
    ASSERT_NE(toolbar->trailingSlot(), nullptr);
    QWidget* done = toolbar->trailingSlot()->findChild<LightSwitchDoneAction*>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(toolbar->trailingSlot()->geometry().right() + 1, 420 - 24);  // in the trailing slot
    EXPECT_EQ(toolbar->leadingSlot()->geometry().left(), 24);
    EXPECT_TRUE(toolbar->dimmingOverlay()->isDimmed());
    QWidget* hit = window.childAt(done->mapTo(&window, done->rect().center()));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == done || done->isAncestorOf(hit));
    window.grab().save(QStringLiteral("/tmp/mutable-switch-%1.png").arg(name()));
}

}  // namespace
}  // namespace zyn

namespace zyn {
namespace {

TEST(BackdropBlur, EdgesDoNotFadeIntoNothing) {
    // A uniform backdrop stays uniform up to its edges; half black, half white blurs across the
    // middle only.
    QImage uniform(300, 80, QImage::Format_ARGB32_Premultiplied);
    uniform.fill(QColor(0x20, 0x40, 0xd0));
    QImage blurred = uniform;
    blurWithClampedEdges(blurred, 46.688);
    for (QPoint p : {QPoint(0, 0), QPoint(299, 79), QPoint(150, 40), QPoint(0, 79)}) {
        const QColor c = blurred.pixelColor(p);
        EXPECT_NEAR(c.red(), 0x20, 2) << p.x() << "," << p.y();
        EXPECT_NEAR(c.blue(), 0xd0, 2) << p.x() << "," << p.y();
        EXPECT_GE(c.alpha(), 254) << p.x() << "," << p.y();
    }
    QImage halves(300, 80, QImage::Format_ARGB32_Premultiplied);
    halves.fill(Qt::white);
    QPainter(&halves).fillRect(0, 0, 150, 80, Qt::black);
    blurWithClampedEdges(halves, 15);
    EXPECT_LT(halves.pixelColor(0, 40).red(), 10);
    EXPECT_GT(halves.pixelColor(299, 40).red(), 245);
    EXPECT_GT(halves.pixelColor(150, 40).red(), 60);
    EXPECT_LT(halves.pixelColor(150, 40).red(), 200);
}

}  // namespace
}  // namespace zyn

namespace zyn {
namespace {

// Whether a grabbed pixel shows the orange box (at any opacity over the card's colours).
bool looksOrange(QColor c) { return std::abs(c.hslHue() - 35) <= 12 && c.hslSaturation() > 90; }

TEST_P(ToolbarTest, MutableToolbarDrawsItsAuxiliaryContentInsideItsOwnBand) {
    // In a rounded card (whose clip renders its children through a picture) the auxiliary content
    // lies in the header's band below the bar, and scrolls up from there: never lower.
    page(QSize(420, 600));
    const QColor orange(0xf0, 0xa0, 0x30);
    auto* aux = new Box(QSize(420, 84), orange);
    auto* toolbar = new MutableSliverPageCardToolbar(*view, QStringLiteral("Search"), aux, 84);
    show();
    ASSERT_EQ(view->pinnedHeaderOf(toolbar)->maxExtent(), 164);
    for (const int offset : {0, 20, 40}) {
        scrollTo(offset);
        const int top = 80 - offset;  // the content's top in the card
        EXPECT_EQ(aux->geometry(), QRect(0, top, 420, 84)) << offset;
        const QImage onCard = card->grab().toImage();
        onCard.save(QStringLiteral("/tmp/mutable-band-%1-%2.png").arg(offset).arg(name()));
        // Below the bar, inside the content's own band: the content.
        EXPECT_TRUE(looksOrange(onCard.pixelColor(300, top + 84 - 4))) << offset;
        // Just below its band: the list, not the content.
        EXPECT_FALSE(looksOrange(onCard.pixelColor(300, top + 84 + 4))) << offset;
        EXPECT_FALSE(looksOrange(onCard.pixelColor(300, top + 84 + 60))) << offset;
    }
}

// How far apart a blue and a white stripe of a grabbed row look (their red channels); a blur of
// sigma 46.688 washes 10-wide stripes out to one shade.
int stripeContrast(const QImage& shot, int y) {
    return std::abs(shot.pixelColor(205, y).red() - shot.pixelColor(215, y).red());
}

TEST_P(ToolbarTest, CollapsedMutableToolbarBlursWhateverShowsInItsWholeHeader) {
    // Striped auxiliary content 40 high over striped rows. Expanded, nothing is blurred; from the
    // first pixel of scroll the blur covers the whole header: the content where it still shows
    // below the bar as well as under it; past the content's travel, the rows under the bar. Below
    // the header the rows stay sharp.
    page(QSize(420, 600));
    auto* toolbar = new MutableSliverPageCardToolbar(*view, QStringLiteral("Shared"), new Rows, 40);
    show();
    ASSERT_EQ(view->pinnedHeaderOf(toolbar)->maxExtent(), 120);
    EXPECT_FALSE(toolbar->blur()->isVisible());
    EXPECT_EQ(toolbar->backdropGrabs(), 0);  // an expanded header takes no pictures
    struct Case {
        int offset;
        int y;  // a row of the card to probe
        bool blurred;
    };
    for (const Case c : {Case{0, 100, false}, Case{0, 140, false}, Case{10, 100, true}, Case{25, 90, true},
                         Case{25, 100, false}, Case{300, 40, true}, Case{300, 200, false}}) {
        scrollTo(c.offset);
        const QImage shot = card->grab().toImage();
        shot.save(QStringLiteral("/tmp/mutable-blur-%1-%2.png").arg(c.offset).arg(name()));
        EXPECT_EQ(toolbar->blur()->isVisible(), c.offset > 0) << c.offset;
        if (c.blurred) EXPECT_LT(stripeContrast(shot, c.y), 16) << c.offset << " at " << c.y;
        else EXPECT_GT(stripeContrast(shot, c.y), 150) << c.offset << " at " << c.y;
    }
}

TEST_P(ToolbarTest, HiddenLegacyToolbarLetsTheTitleUnderItShowAtTheTop) {
    // A title row as the licences page has it: padded 48 at the top inside a laid-out row, so its
    // upper part lies under the hidden toolbar's 65-high band at scroll 0.
    window.resize(560, 500);
    auto* rows = new kit::sliver::SliverScrollView;
    auto* titleRow = new QWidget;
    auto* column = new QVBoxLayout(titleRow);
    column->setContentsMargins(24, 48, 24, 16);
    const QColor ink(0x90, 0x90, 0x98);  // mid grey: apart from both themes' card colours
    column->addWidget(new Box(QSize(300, 40), ink));
    rows->addBoxRow(titleRow);
    rows->addList([](int) { return new Rows; }, 1000);
    auto* legacy = new PageCardLegacy(
        [](bool visible) { return new PageCardToolbarLegacy(visible, QStringLiteral("Licences")); }, rows, &window);
    legacy->setGeometry(window.rect());
    new PageCardOverlapNotifier(*rows, titleRow);
    window.show();
    settle();
    ASSERT_FALSE(legacy->toolbarVisible());
    const QImage shot = legacy->grab().toImage();
    shot.save(QStringLiteral("/tmp/legacy-title-0-%1.png").arg(name()));
    const ColorScheme colors = QuillaneTheme::of(legacy).colorScheme();
    // The title's top (48 to 65) under the band keeps its own shade (its luminosity shows through
    // the band's faint tint); beside it (in the row's left padding) the band is the card's colour
    // under the tint.
    const QColor title = shot.pixelColor(100, 56), beside = shot.pixelColor(10, 56), below = shot.pixelColor(100, 75);
    EXPECT_NEAR(qGray(title.rgb()), qGray(below.rgb()), 12);
    EXPECT_GT(std::abs(qGray(beside.rgb()) - qGray(title.rgb())), 40);
    EXPECT_NEAR(qGray(beside.rgb()), qGray(colors.background.rgb()), 16);
}

}  // namespace
}  // namespace zyn
