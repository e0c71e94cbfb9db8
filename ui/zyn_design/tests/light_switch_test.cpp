/*
 * Exercises a light switch that is published on a widget and looked up from its descendants,
 * together with the widgets that react to it: dimmable wrappers, the Done action, dimming overlays
 * and two page toolbars. Tests drive changes by providing new data on an ancestor and then reading
 * the state below it. Fades and presses run on a fake clock, so time passes when a test moves that
 * clock. Colours are checked by grabbing widgets into images and comparing pixels, and the fixture
 * with a brightness parameter repeats this in both themes.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/pointer.h"
#include "ui/zyn_design/src/theme/mobile_layout.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/text_field/quillane_text_field_tap_region.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/zyn_design/tests/test_boxes.h"

namespace zyn {
namespace {

using testing_boxes::Stripes;

using namespace std::chrono_literals;

// The style is held through a base pointer, so the cast decides: a null style or one without a
// variant gives nullopt, which then fails a comparison with an expected variant.
std::optional<ZynButtonVariant> variantOf(const ZynButton* button) {
    const auto* style = dynamic_cast<const VariantZynButtonStyle*>(button->props().style.get());
    return style ? std::optional(style->variant()) : std::nullopt;
}

// Pixels within a small distance of `colour` (opaque ones only).
int pixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    // ARGB32 is not premultiplied, so the channels of a partly transparent pixel compare directly
    // with `colour`.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = QColor::fromRgba(argb.pixel(x, y));
            // The distance is the sum of the three channel differences and must stay under 40:
            // differences of 20, 10 and 9 count, 20, 10 and 10 do not. This lets slightly blended
            // text pixels count while faint edges drop out.
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                           std::abs(c.blue() - colour.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

// The revision numbers serve as labels: 1 sits on the root and 2 on the middle widget, so the
// revision read from the leaf tells which of the two was found.
TEST(LightSwitchLookup, FindsTheNearestSwitchOrNone) {
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    EXPECT_EQ(LightSwitch::maybeOf(leaf), nullptr);
    EXPECT_EQ(LightSwitch::maybeOf(nullptr), nullptr);

    LightSwitch::provide(&root, {.isEnabled = false, .revision = 1});
    ASSERT_NE(LightSwitch::maybeOf(leaf), nullptr);
    EXPECT_EQ(LightSwitch::maybeOf(leaf)->revision, 1u);
    LightSwitch::provide(middle, {.isEnabled = true, .revision = 2});
    EXPECT_EQ(LightSwitch::maybeOf(leaf)->revision, 2u);  // the nearer switch
    EXPECT_EQ(LightSwitch::maybeOf(&root)->revision, 1u);
    // Counting starts after both switches are in place, so the earlier calls to provide do not
    // show up in `changes`.
    int changes = 0;
    LightSwitch::depend(leaf, [&] { ++changes; });

    // Equal data notifies nobody; new operations (a new revision) or a new flag do.
    struct Case { LightSwitchData data; bool notifies; } cases[] = {
        {{.isEnabled = true, .revision = 2}, false},
        {{.isEnabled = false, .revision = 2}, true},
        {{.isEnabled = false, .revision = 3}, true},
        {{.isEnabled = false, .actionsBuilder = [](QWidget*) { return new QWidget; }, .revision = 3}, true},
    };
    // The cases depend on their order, because each is compared with the data the previous one
    // left on `middle`. The last keeps flag and revision and adds an actions builder, which is
    // enough to notify.
    for (const auto& k : cases) {
        const int before = changes;
        LightSwitch::provide(middle, k.data);
        EXPECT_EQ(changes - before, k.notifies ? 1 : 0) << k.data.isEnabled << " " << k.data.revision;
        EXPECT_EQ(LightSwitch::maybeOf(leaf)->isEnabled, k.data.isEnabled);
    }
}

// Runs the same checks without a switch and with one that is on, and expects identical results:
// the content is built undimmed, fills its wrapper and carries no graphics effect.
TEST(DimmableLook, ContentIsNeverDimmed) {
    QWidget root;
    root.resize(200, 100);
    root.show();
    for (bool switchOn : {false, true}) {
        if (switchOn) LightSwitch::provide(&root, {.isEnabled = true, .revision = 1});
        std::vector<bool> received;
        QWidget* context = nullptr;
        auto* builder = new DimmableBuilder(
            [&](QWidget* c, bool dimmed) {
                received.push_back(dimmed);
                context = c;
                auto* label = new QLabel(QStringLiteral("Title"));
                return label;
            },
            &root);
        builder->show();
        // Comparing the whole vector checks two things: the builder ran exactly once, and it was
        // told false even with the switch on.
        EXPECT_EQ(received, std::vector<bool>{false});
        EXPECT_EQ(context, builder);
        ASSERT_NE(builder->content(), nullptr);
        EXPECT_EQ(builder->content()->parentWidget(), builder);
        builder->resize(120, 30);
        EXPECT_EQ(builder->content()->geometry(), QRect(0, 0, 120, 30));

        auto* child = new QLabel(QStringLiteral("Row"));
        auto* dimmable = new Dimmable(child, &root);
        dimmable->show();
        dimmable->resize(90, 20);
        EXPECT_EQ(dimmable->content(), child);
        EXPECT_EQ(child->geometry(), QRect(0, 0, 90, 20));
        EXPECT_EQ(dimmable->sizeHint(), child->sizeHint());
        EXPECT_EQ(child->graphicsEffect(), nullptr);  // nothing fades it
        EXPECT_FALSE(child->isHidden());
    }
}

// Members are destroyed in reverse order, so the window and its child widgets go first, while the
// clock they may hold timers on is still installed. Keep `window` declared after `clock` and
// `scope`.
class DoneActionTest : public ::testing::TestWithParam<Brightness> {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override { QuillaneTheme::provide(&window, themeFor(std::nullopt, GetParam())); }
    // Goes into the image file names, so the light and the dark run do not overwrite each other.
    const char* name() const { return GetParam() == Brightness::dark ? "dark" : "light"; }
    // An 800 x 400 page in the theme under a light switch that is on or off, with a scroll view
    // filling it.
    kit::sliver::SliverScrollView* scrollPage(QWidget& page, bool switchOn) {
        // Theme and switch are provided before the scroll view exists, so whatever a test builds
        // inside it finds both from the start.
        QuillaneTheme::provide(&page, themeFor(std::nullopt, GetParam()));
        LightSwitch::provide(&page, {.isEnabled = switchOn, .revision = 1});
        page.resize(800, 400);
        auto* view = new kit::sliver::SliverScrollView(&page);
        // The view copies the page's rectangle here, so the page has to have its size already.
        view->setGeometry(page.rect());
        return view;
    }
};

// One action widget lives through a window resize and swaps its inner button: 600 x 300 gives the
// floating pill, 300 x 600 the toolbar button. Both forms report to the same counter, hence 1
// press and then 2.
TEST_P(DoneActionTest, FormFollowsTheWindowShape) {
    int presses = 0;
    window.resize(600, 300);
    auto* action = new LightSwitchDoneAction([&] { ++presses; }, QColor(0x2590F2), &window);
    action->move(40, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(mobileLayoutOf(action), MobileLayout::landscape);

    // Landscape: the floating high-contrast pill with its enlarged hit area.
    ASSERT_NE(action->overlayButton(), nullptr);
    EXPECT_EQ(action->toolbarButton(), nullptr);
    const ZynButton::Props& pill = action->overlayButton()->props();
    EXPECT_EQ(pill.label, QStringLiteral("Done"));
    EXPECT_EQ(pill.borderRadius, 999);
    EXPECT_EQ(pill.hitTargetPadding, QMarginsF(32, 24, 32, 24));
    EXPECT_EQ(pill.animationScale, 0.95);
    EXPECT_EQ(pill.style->plainVariant(), ZynButtonVariant::highContrast);
    ASSERT_NE(kit::TapRegion::on(action), nullptr);
    // The pill shares its tap region group with the text field, so the two are grouped as one
    // region.
    EXPECT_EQ(kit::TapRegion::on(action)->props().groupId, QuillaneTextFieldTapRegion::groupId());
    action->resize(action->sizeHint());
    const QImage landscape = action->grab().toImage();
    landscape.save(QStringLiteral("/tmp/done-landscape-%1.png").arg(name()));
    EXPECT_GT(pixelsNear(landscape, action->overlayButton()->shownForeground()), 20);
    // The centre is taken after the action got its hinted size, and in window coordinates, because
    // the click below is sent to the window handle. Qt then finds the target by position, which
    // tests the real hit area.
    const QPoint centre = action->overlayButton()->mapTo(&window, action->overlayButton()->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    clock.elapse(500ms);
    EXPECT_EQ(presses, 1);

    // Portrait: the toolbar's "Done" button, high contrast, given the adaptive colour.
    window.resize(300, 600);
    // The resize alone changes the form. `pill` refers to the button of the previous form, so it
    // must not be read from here on.
    ASSERT_EQ(mobileLayoutOf(action), MobileLayout::portrait);
    ASSERT_NE(action->toolbarButton(), nullptr);
    EXPECT_EQ(action->overlayButton(), nullptr);
    ToolbarButton* toolbar = action->toolbarButton();
    EXPECT_FALSE(toolbar->isAdaptive());  // no expanded toolbar around it
    EXPECT_EQ(variantOf(toolbar->activeButton()), ZynButtonVariant::highContrast);
    // The size set earlier was the hint of the pill, so the action is sized again for its new
    // button.
    action->resize(action->sizeHint());
    clock.elapse(500ms);
    const QImage portrait = action->grab().toImage();
    portrait.save(QStringLiteral("/tmp/done-portrait-%1.png").arg(name()));
    // The text is drawn in the button's own foreground (it read black on the dark pill once).
    EXPECT_GT(pixelsNear(portrait, toolbar->activeButton()->shownForeground()), 20);
    EXPECT_GT(pixelsNear(portrait, toolbar->activeButton()->shownBackground()), 100);
    const QPoint toolbarCentre = toolbar->mapTo(&window, toolbar->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, toolbarCentre);
    clock.elapse(500ms);
    EXPECT_EQ(presses, 2);
}


// Follows one overlay through off, on and off again, beside a second overlay that ignores the
// switch. Blocking of clicks flips at once in both directions, while the visible alpha needs 80
// ms.
TEST_P(DoneActionTest, DimmingOverlayCoversWhileDimmedAndLetsEventsThroughOtherwise) {
    window.resize(400, 200);
    auto* content = new Stripes(&window);
    content->setGeometry(0, 0, 400, 120);
    LightSwitch::provide(&window, {.isEnabled = false, .revision = 1});
    // Created after the stripes, so as a later sibling it is stacked above them and can catch
    // their clicks.
    auto* overlay = new DimmingOverlay(&window);
    overlay->setGeometry(0, 0, 400, 120);
    auto* fixed = new DimmingOverlay(&window, false);  // a header that does not dim with the page
    fixed->setGeometry(0, 120, 400, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    const QColor background = QuillaneTheme::of(&window).colorScheme().background;
    // Reference image without any cover; the later pixel checks compare with it.
    const QImage clear = window.grab().toImage();

    // The point lies inside both the stripes and the first overlay, so whether `presses` grows
    // shows which of the two took the click.
    auto click = [&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {205, 60}); };
    EXPECT_FALSE(overlay->isDimmed());
    EXPECT_EQ(overlay->shownAlpha(), 0);
    click();
    EXPECT_EQ(content->presses, 1);

    // The switch turns on: the cover absorbs at once and fades in along the curve.
    LightSwitch::provide(&window, {.isEnabled = true, .revision = 2});
    EXPECT_TRUE(overlay->isDimmed());
    EXPECT_FALSE(fixed->isDimmed());
    click();
    EXPECT_EQ(content->presses, 1);
    const kit::Curve curve = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93);
    // The steps are increments over an 80 ms fade: 16 / 80 = 0.2, (16 + 32) / 80 = 0.6 and 80 / 80
    // = 1.0.
    struct Step { std::chrono::milliseconds by; double progress; } steps[] = {{16ms, 0.2}, {32ms, 0.6}, {32ms, 1.0}};
    for (const auto& step : steps) {
        clock.advance(step.by);
        // The alpha ends at 0.8 and not at 1, because the curve's value is scaled by that maximum.
        EXPECT_NEAR(overlay->shownAlpha(), 0.8 * curve.transform(step.progress), 1e-9) << step.progress;
    }
    const QImage dimmed = window.grab().toImage();
    dimmed.save(QStringLiteral("/tmp/dimming-%1.png").arg(name()));
    // A blue stripe shows through at a fifth of its strength over the background colour.
    const QColor stripe(0x20, 0x40, 0xd0);
    // Mixes 80 % background into the stripe: its red of 32 over a background red of 255 would give
    // 32 + 0.8 * 223, about 210. The tolerance of 3 absorbs rounding.
    const QColor expected = kit::lerpColor(stripe, background, 0.8);
    const QColor shown = dimmed.pixelColor(5, 60);
    EXPECT_NEAR(shown.red(), expected.red(), 3);
    EXPECT_NEAR(shown.blue(), expected.blue(), 3);
    EXPECT_EQ(dimmed.pixelColor(5, 160), clear.pixelColor(5, 160));  // the fixed header stays clear

    // Off again: events pass at once, the cover fades out.
    LightSwitch::provide(&window, {.isEnabled = false, .revision = 3});
    click();
    EXPECT_EQ(content->presses, 2);
    clock.advance(80ms);
    EXPECT_EQ(overlay->shownAlpha(), 0);
    EXPECT_EQ(window.grab().toImage().pixelColor(5, 60), clear.pixelColor(5, 60));
}

TEST_P(DoneActionTest, PinnedPageToolbarIsCoveredWhileThePageIsDimmed) {
    for (bool on : {false, true}) {
        QWidget page;
        auto* view = scrollPage(page, on);
        auto* toolbar = new SliverPageCardToolbar(*view, QStringLiteral("Inbox"));
        // A thousand rows leave far more than 300 pixels to scroll, so the jump below is not cut
        // short.
        view->addList([](int) { return new Stripes; }, 1000);
        page.show();
        view->viewport().jumpTo(300);  // collapsed: title, band and border under the cover
        // Ten frames make 160 ms, twice the length of the overlay's fade.
        for (int i = 0; i < 10; ++i) clock.elapse(16ms);
        DimmingOverlay* overlay = toolbar->dimmingOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->isDimmed(), on);
        EXPECT_EQ(overlay->geometry(), toolbar->rect());
        EXPECT_EQ(overlay->testAttribute(Qt::WA_TransparentForMouseEvents), !on);
        // childAt skips widgets that are transparent for mouse events, so it names the widget a
        // click would reach: the overlay while dimmed, something else otherwise.
        EXPECT_EQ(toolbar->childAt(10, 10) == overlay, on);
        page.grab().save(QStringLiteral("/tmp/%1-toolbar-%2.png").arg(on ? "dimmed" : "undimmed", name()));
    }
}

// The switch stays on for the whole test, so the toolbar's own flag is what decides about dimming
// here.
TEST_P(DoneActionTest, MutableToolbarDimsOnlyWithItsFlagAndTakesItsAuxiliaryColour) {
    QWidget page;
    auto* view = scrollPage(page, true);
    // Has a size but paints nothing, so the pixel sampled in it shows the auxiliary colour behind.
    class Band final : public QWidget {
    public:
        QSize sizeHint() const override { return {400, 120}; }
    };
    auto* aux = new Band;
    auto* toolbar = new MutableSliverPageCardToolbar(*view, QStringLiteral("Settings"), aux, 120);
    view->addList([](int) { return new Stripes; }, 1000);
    const QColor own(0xE0, 0x80, 0x20);
    toolbar->setAuxiliaryBackground(own);
    page.show();
    for (int i = 0; i < 10; ++i) clock.elapse(16ms);
    DimmingOverlay* overlay = toolbar->dimmingOverlay();
    ASSERT_NE(overlay, nullptr);
    // Not dimming with the page: interactive while the switch is on.
    EXPECT_FALSE(overlay->isDimmed());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage clear = page.grab().toImage();
    clear.save(QStringLiteral("/tmp/mutable-aux-%1.png").arg(name()));
    EXPECT_EQ(clear.pixelColor(400, 150), own);  // in the auxiliary band, at full opacity at the top
    // With the flag, the cover follows the switch; without it again, the header clears.
    struct Case { bool dim; bool dimmed; } cases[] = {{true, true}, {false, false}, {true, true}};
    // No time passes between the cases, which shows that state and hit testing follow the flag
    // without waiting for the fade. The last case leaves the flag on for the image below.
    for (const auto& k : cases) {
        toolbar->setDimWithPage(k.dim);
        EXPECT_EQ(overlay->isDimmed(), k.dimmed);
        EXPECT_EQ(toolbar->childAt(400, 150) == overlay, k.dimmed);
    }
    // Completes the fade started by the last case, so the pixels are compared at the full 0.8.
    clock.advance(80ms);
    EXPECT_EQ(overlay->geometry(), toolbar->rect());
    const QImage dimmed = page.grab().toImage();
    dimmed.save(QStringLiteral("/tmp/mutable-dimmed-%1.png").arg(name()));
    const QColor background = QuillaneTheme::of(&page).colorScheme().background;
    const QColor expected = kit::lerpColor(own, background, 0.8);
    EXPECT_NEAR(dimmed.pixelColor(400, 150).red(), expected.red(), 3);
    EXPECT_NEAR(dimmed.pixelColor(400, 150).blue(), expected.blue(), 3);
}

// Runs the four parameterised tests once per brightness, eight in all.
INSTANTIATE_TEST_SUITE_P(Themes, DoneActionTest, testing::Values(Brightness::light, Brightness::dark));

}  // namespace
}  // namespace zyn
