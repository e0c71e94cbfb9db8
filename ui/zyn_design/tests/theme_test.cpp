/*
 * Pins down the theme layer: palettes, typography, the choice of a variant, window metrics and the
 * spring curve. Most checks compare values with fixed tables, and some compare addresses where an
 * object is meant to be shared. The scope tests provide a theme on a widget, look it up from
 * another and count the notifications that follow. Widgets here are never shown, since lookup and
 * metrics work from the widget tree and sizes alone.
 */
#include "ui/zyn_design/src/theme/mobile_layout.h"
#include "ui/zyn_design/src/theme/quillane_curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QFontInfo>
#include <QWidget>

#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

namespace zyn {
namespace {

TEST(Palettes, SlotsPerVariant) {
    // Colours are written as alpha, red, green, blue, so 0x1F6C6C9E is a tint with alpha 31 of 255
    // and not an opaque colour.
    struct Case { const ColorScheme* scheme; QRgb background, textPrimary, fill, fillStrong, green, scrim; } cases[] = {
        {&ColorScheme::light(), 0xFFFAFAFC, 0xFF26253B, 0x1F6C6C9E, 0x576C6C9E, 0xFF2A966F, 0x4D000000},
        {&ColorScheme::dark(), 0xFF232233, 0xFFF7F7FF, 0x12DEDDF9, 0x3DDEDDF9, 0xFF33B887, 0x80000000},
        {&ColorScheme::blackout(), 0xFF000000, 0xFFFFFFFF, 0x1AFFFFFF, 0x38FFFFFF, 0xFF33B887, 0x80000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.scheme->background.rgba(), c.background);
        EXPECT_EQ(c.scheme->textPrimary.rgba(), c.textPrimary);
        EXPECT_EQ(c.scheme->fill.rgba(), c.fill);
        EXPECT_EQ(c.scheme->fillStrong.rgba(), c.fillStrong);
        EXPECT_EQ(c.scheme->green.rgba(), c.green);
        EXPECT_EQ(c.scheme->scrim.rgba(), c.scrim);
        EXPECT_EQ(c.scheme->red.rgba(), 0xFFF84F39u);
    }
    // Blackout differs from dark only in slots 6-13, 15 and 21.
    ColorScheme patched = ColorScheme::dark();
    const ColorScheme& b = ColorScheme::blackout();
    for (auto slot : {&ColorScheme::background, &ColorScheme::backgroundTranslucent, &ColorScheme::fillSubtle,
                      &ColorScheme::fill, &ColorScheme::fillStrong, &ColorScheme::backgroundSecondary,
                      &ColorScheme::textPrimary, &ColorScheme::textSecondary, &ColorScheme::selection,
                      &ColorScheme::snapshotBackground}) {
        // Each listed slot must really differ before it is overwritten with blackout's value. Once
        // all ten are copied, the full comparison after the loop proves that no other slot
        // differs. A new slot that differs between the two palettes has to be added to the list.
        EXPECT_NE(patched.*slot, b.*slot);
        patched.*slot = b.*slot;
    }
    EXPECT_EQ(patched, b);
}

TEST(ThemeData, DefaultsFollowBrightness) {
    const QuillaneThemeData light;
    EXPECT_EQ(light.brightness(), Brightness::light);
    // The addresses are compared here, because the text theme of a variant is one shared object
    // that theme data points to.
    EXPECT_EQ(&light.textTheme(), &QuillaneTypography::light());
    EXPECT_EQ(light.colorScheme(), ColorScheme::light());
    EXPECT_EQ(light.boxShadowScheme(), BoxShadowScheme::light());
    EXPECT_EQ(light.gradientScheme(), GradientScheme::light());
    EXPECT_EQ(light.iconTheme().size, 14);
    EXPECT_EQ(light.iconTheme().color.rgba(), 0xFF26253Bu);
    const QuillaneThemeData dark({.brightness = Brightness::dark});
    EXPECT_EQ(&dark.textTheme(), &QuillaneTypography::dark());
    EXPECT_EQ(dark.colorScheme(), ColorScheme::dark());
    EXPECT_EQ(dark.boxShadowScheme().dialog.color.rgba(), 0xB2181824u);
    EXPECT_EQ(dark.iconTheme().color.rgba(), 0xFFF7F7FFu);
    // The icon colour comes from the stored palette.
    const QuillaneThemeData blackout = themeFor(InterfaceTheme::blackout, Brightness::light);
    EXPECT_TRUE(blackout.isDark());
    // Blackout's text colour is pure white while dark's is 0xFFF7F7FF, so this value shows that
    // the icon colour was not taken from the default dark palette.
    EXPECT_EQ(blackout.iconTheme().color.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(&blackout.textTheme(), &QuillaneTypography::blackout());
}

TEST(ThemeData, VariantChoiceIsAPureFunction) {
    // Without a setting, or with the system preference, the platform's brightness decides. An
    // explicit setting wins over the platform, and blackout counts as dark on both.
    struct Case { std::optional<InterfaceTheme> setting; Brightness platform; QRgb background; bool dark; } cases[] = {
        {std::nullopt, Brightness::light, 0xFFFAFAFC, false},
        {InterfaceTheme::systemPreference, Brightness::dark, 0xFF232233, true},
        {InterfaceTheme::light, Brightness::dark, 0xFFFAFAFC, false},
        {InterfaceTheme::dark, Brightness::light, 0xFF232233, true},
        {InterfaceTheme::blackout, Brightness::light, 0xFF000000, true},
        {InterfaceTheme::blackout, Brightness::dark, 0xFF000000, true},
    };
    for (const auto& c : cases) {
        const QuillaneThemeData data = themeFor(c.setting, c.platform);
        EXPECT_EQ(data.colorScheme().background.rgba(), c.background);
        EXPECT_EQ(data.isDark(), c.dark);
    }
    // The system preference defaults every token: it equals the explicit variant.
    EXPECT_EQ(themeFor(InterfaceTheme::systemPreference, Brightness::dark), themeFor(InterfaceTheme::dark, Brightness::light));
}

TEST(ThemeData, EqualityAndHash) {
    const QuillaneThemeData a({.brightness = Brightness::dark});
    // Spells out the text theme that the first object gets by default. The two must be equal, as
    // the comparison looks at the resulting tokens and not at which of them were passed in.
    const QuillaneThemeData b({.brightness = Brightness::dark, .textTheme = &QuillaneTypography::dark()});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // Text themes compare by identity: an equal-looking copy is another theme.
    static const QuillaneTextTheme copy = QuillaneTypography::dark();
    const QuillaneThemeData c({.brightness = Brightness::dark, .textTheme = &copy});
    EXPECT_FALSE(a == c);
    RadiusScheme radius;
    radius.radiusTiny = 9;
    const QuillaneThemeData d({.brightness = Brightness::dark, .radiusScheme = radius});
    EXPECT_FALSE(a == d);
    EXPECT_NE(a.hash(), d.hash());
    // Equal data must not wake dependents, while a change in a single token, here one radius,
    // must.
    EXPECT_FALSE(QuillaneTheme::updateShouldNotify(a, b));
    EXPECT_TRUE(QuillaneTheme::updateShouldNotify(a, d));
}

// A scheme read off the theme that `of` answers (a temporary) is a value, not a reference into
// the temporary: bound to a `const auto&`, it lives as long as the reference.
static_assert(std::is_same_v<decltype(QuillaneTheme::of(nullptr).colorScheme()), ColorScheme>);
// decltype does not evaluate its operand, so no theme is looked up for the null widget; the
// assertions look at return types alone.
static_assert(std::is_same_v<decltype(QuillaneTheme::of(nullptr).gradientScheme()), GradientScheme>);
static_assert(std::is_same_v<decltype(QuillaneTheme::of(nullptr).radiusScheme()), RadiusScheme>);
// On a theme that has a name the getter still returns a reference, which spares a copy. Both forms
// are needed, and they are told apart by whether the theme is an lvalue or a temporary.
static_assert(std::is_same_v<decltype(std::declval<const QuillaneThemeData&>().colorScheme()), const ColorScheme&>);

TEST(ThemeScope, ASchemeOfTheAnsweredThemeOutlivesTheAnswer) {
    QWidget outside;
    // The theme returned by of() dies at the end of this statement. The scheme survives because it
    // is returned by value and bound to a const reference, which extends its life; a reference
    // into the theme would dangle here.
    const auto& colours = QuillaneTheme::of(&outside).colorScheme();
    const auto& stops = QuillaneTheme::of(&outside).gradientScheme();
    EXPECT_EQ(colours, QuillaneThemeData().colorScheme());
    EXPECT_EQ(stops, QuillaneThemeData().gradientScheme());
}

TEST(ThemeScope, OutsideAnyScopeTheLightThemeAndEqualDataNotifyNobody) {
    QWidget root;
    auto* child = new QWidget(&root);
    EXPECT_EQ(QuillaneTheme::of(child), QuillaneThemeData());
    QuillaneTheme::provide(&root, themeFor(InterfaceTheme::light, Brightness::light));
    int rebuilds = 0;
    QuillaneTheme::depend(child, [&] { ++rebuilds; });
    // The platform's brightness changes, but the explicit light setting resolves to the same data,
    // so the callback stays silent. The dark theme after it does differ and raises the count to 1
    // within the call, with no events processed in between.
    QuillaneTheme::provide(&root, themeFor(InterfaceTheme::light, Brightness::dark));
    EXPECT_EQ(rebuilds, 0);
    QuillaneTheme::provide(&root, themeFor(InterfaceTheme::dark, Brightness::dark));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(QuillaneTheme::of(child).isDark());
}

TEST(Typography, StylesAndFonts) {
    const QuillaneTextTheme& t = QuillaneTypography::light();
    EXPECT_EQ(&QuillaneTypography::dark(), &QuillaneTypography::dark());
    EXPECT_EQ(t.textLabel.letterSpacing, -0.14);
    // The height is an optional factor of the font size, so the product is the line height in
    // pixels.
    EXPECT_EQ(t.controlsSingle.size * *t.controlsSingle.height, 16);
    EXPECT_TRUE(t.metadataSingle.evenLeading);
    EXPECT_EQ(t.controlsSingleMono.features.last(), (kit::FontFeature{"tnum", 1}));
    EXPECT_EQ(t.h1.wordSpacing, -2.0);
    EXPECT_EQ(t.textMulti.color->rgba(), 0xFF26253Bu);
    EXPECT_EQ(QuillaneTypography::blackout().h4.color->rgba(), 0xFFFFFFFFu);
    // Bold is expressed in two ways: the monospaced style gets a value on its weight axis, while
    // the other is read back as a QFont weight.
    EXPECT_EQ(boldFont(t.metadataSingleMono).variations, (QList<kit::FontAxis>{{"wght", 620}}));
    EXPECT_EQ(boldFont(t.textMulti).toFont().weight(), 600);
    // The heading family draws Inter; an emoji falls back to the colour emoji font.
    EXPECT_EQ(QFontInfo(t.h2.toFont()).family(), "Inter") << "fonts-inter must be installed";
    QFont emoji(QStringLiteral("Apple Color Emoji"));
    EXPECT_EQ(QFontInfo(emoji).family(), "Noto Color Emoji") << "fonts-noto-color-emoji must be installed";
}

TEST(WindowMetricsTest, MinimalPaddingTakesTheLargerSideAndKeepsTheRest) {
    struct Case {
        QMargins own;
        QMargins minimum;
        QMargins expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 34}, {0, 0, 0, 20}, {0, 0, 0, 34}},
        {{0, 0, 0, 0}, {0, 0, 0, 20}, {0, 0, 0, 20}},
        {{5, 44, 3, 0}, {0, 0, 0, 20}, {5, 44, 3, 20}},
        {{1, 2, 3, 4}, {4, 3, 2, 1}, {4, 3, 3, 4}},
    };
    for (const Case& c : cases) {
        // Takes the larger value side by side, in the order left, top, right, bottom. With 1, 2,
        // 3, 4 against 4, 3, 2, 1 the result is 4, 3, 3, 4, so the minimum is neither added nor
        // allowed to shrink a side.
        const WindowMetrics padded = withMinimalPadding(WindowMetrics{QSize(390, 844), c.own}, c.minimum);
        EXPECT_EQ(padded.padding, c.expected) << c.own.left() << "," << c.own.top() << "," << c.own.right() << "," << c.own.bottom();
        EXPECT_EQ(padded.size, QSize(390, 844));
    }
}

TEST(WindowMetricsTest, TheLayoutFollowsTheWindowsOrientation) {
    EXPECT_EQ(mobileLayoutOf(nullptr), MobileLayout::portrait);
    QWidget window;
    QWidget child(&window);
    window.resize(800, 600);
    // The child was never resized, so 800 by 600 can only come from its window.
    EXPECT_EQ(windowMetricsOf(&child), (WindowMetrics{QSize(800, 600), QMargins()}));
    EXPECT_EQ(mobileLayoutOf(&child), MobileLayout::landscape);
    window.resize(600, 800);
    EXPECT_EQ(mobileLayoutOf(&child), MobileLayout::portrait);
}

TEST(SpringCurveTest, Spring01) {
    const kit::Curve& spring = QuillaneCurves::spring01();
    EXPECT_EQ(&spring, &QuillaneCurves::spring01());
    // The curve reaches 1 early, at about 0.1545, overshoots to 1.0583 near 0.21 and is back by
    // 0.5. A tolerance of 0 demands exact values at both ends, so an animation starts and finishes
    // precisely on its targets.
    struct Case { double t, expected, tolerance; } cases[] = {
        {0, 0, 0}, {1, 1, 0}, {0.1545, 1.0, 0.001}, {0.2105, 1.0583, 0.0005}, {0.5, 1.0, 0.002}};
    for (const auto& c : cases) EXPECT_NEAR(spring.transform(c.t), c.expected, c.tolerance) << c.t;
    EXPECT_LT(spring.transform(0.1), 1);
}

}  // namespace
}  // namespace zyn
