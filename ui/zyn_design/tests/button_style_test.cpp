/*
 * Checks how button styles turn a variant, a theme and an interaction state into colours, borders
 * and dashes, without creating a widget. The plain and the icon style are asked directly; two
 * wrappers, one with overrides and one with a fixed state, are then checked for what they change
 * and what they pass through from the style inside. Expected values mostly come from the theme's
 * own colour scheme, so a palette change moves both sides together.
 */
#include "kit/widgets/color_math.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using V = ZynButtonVariant;

// The four helpers set at most one flag each; the other fields keep their defaults, so idle() is
// an enabled button with neither pointer nor focus.
InteractionState idle() { return {}; }
InteractionState hovered() { return {.hovered = true}; }
InteractionState focused() { return {.focused = true}; }
InteractionState disabled() { return {.enabled = false}; }

TEST(ButtonStyles, VariantTable) {
    const QuillaneThemeData theme;
    const ColorScheme& c = theme.colorScheme();
    const QColor none = Qt::transparent;
    // Active means hovered or focused. bright swaps both of its colours, highContrast changes
    // neither, and adaptive is listed here without a colour of its own, so its idle background is
    // the plain one.
    struct Case { V variant; QColor bgIdle, bgActive, fgIdle, fgActive; } cases[] = {
        {V::contained, c.fill, c.fillStrong, c.textSecondary, c.textPrimary},
        {V::outline, none, none, c.textSecondary, c.textPrimary},
        {V::dashedOutline, none, none, c.textSecondary, c.textPrimary},
        {V::text, none, c.fill, c.textSecondary, c.textPrimary},
        {V::bright, c.fillStrong, c.textPrimary, c.textPrimary, c.textInverse},
        {V::highContrast, c.textPrimary, c.textPrimary, c.textInverse, c.textInverse},
        {V::negative, c.fill, QColor::fromRgba(0x29F84F39), accentRed(), accentRed()},
        {V::adaptive, c.background, c.background, c.textInverse, c.textPrimary},
    };
    for (const auto& k : cases) {
        PlainZynButtonStyle style(k.variant);
        // Adds the variant's number to a failure message, as the loop would otherwise not tell
        // which row failed.
        SCOPED_TRACE(static_cast<int>(k.variant));
        // Comparing rgba() looks at 8 bits per channel; QColor's own equality also takes in the
        // colour spec and finer channel values.
        EXPECT_EQ(style.resolveBackground(theme, idle()).rgba(), k.bgIdle.rgba());
        EXPECT_EQ(style.resolveForeground(theme, idle()).rgba(), k.fgIdle.rgba());
        // Hovered and focused alone both count as active.
        EXPECT_EQ(style.resolveBackground(theme, hovered()).rgba(), k.bgActive.rgba());
        EXPECT_EQ(style.resolveForeground(theme, focused()).rgba(), k.fgActive.rgba());
        EXPECT_EQ(style.resolveTextStyle(theme, hovered()), theme.textTheme().controlsSingle.withColor(k.fgActive));
    }
}

TEST(ButtonStyles, DisabledStatesAndAdaptiveColour) {
    const QuillaneThemeData theme;
    const ColorScheme& c = theme.colorScheme();
    IconZynButtonStyle icon(V::contained);
    EXPECT_EQ(icon.resolveForeground(theme, disabled()), c.textSecondary);
    // Being disabled wins over hover, so the label does not brighten under the pointer.
    EXPECT_EQ(icon.resolveForeground(theme, {.enabled = false, .hovered = true}), c.textSecondary);
    EXPECT_EQ(icon.resolveBackground(theme, disabled()), c.fill);
    PlainZynButtonStyle contrast(V::highContrast);
    // highContrast keeps its idle pair of colours when disabled, unlike a variant that falls back
    // to textSecondary.
    EXPECT_EQ(contrast.resolveForeground(theme, disabled()), c.textInverse);
    EXPECT_EQ(contrast.resolveBackground(theme, disabled()), c.textPrimary);

    PlainZynButtonStyle adaptive(V::adaptive, QColor::fromRgba(0xFF2A966F));
    EXPECT_EQ(adaptive.resolveBackground(theme, idle()),
              kit::alphaBlend(kit::withOpacity(c.textPrimary, 0.5), QColor::fromRgba(0xFF2A966F)));
    // The check above follows the palette and the blend function on both sides, so this literal
    // pins the result itself. The tint is about halfway to textPrimary: green, for one, goes from
    // 0x96 (150) to 0x5D (93).
    EXPECT_EQ(adaptive.resolveBackground(theme, idle()).rgba(), 0xFF275D54u);
    EXPECT_EQ(adaptive.resolveForeground(theme, idle()), c.textInverse);
    EXPECT_EQ(adaptive.resolveBackground(theme, hovered()), c.background);
    EXPECT_EQ(adaptive.resolveForeground(theme, hovered()), c.textPrimary);
    // Focused without hover: the plain background, not the colour.
    EXPECT_EQ(adaptive.resolveBackground(theme, focused()), c.background);
    // In a dark palette the colour is tinted with textInverse and the label is textPrimary.
    const QuillaneThemeData dark({.brightness = Brightness::dark});
    // The same style object is asked again with another theme: the theme is passed with each call,
    // so one style serves both palettes.
    EXPECT_EQ(adaptive.resolveBackground(dark, idle()),
              kit::alphaBlend(kit::withOpacity(dark.colorScheme().textInverse, 0.5), QColor::fromRgba(0xFF2A966F)));
    EXPECT_EQ(adaptive.resolveForeground(dark, idle()), dark.colorScheme().textPrimary);
}

TEST(ButtonStyles, BordersAndDashes) {
    const QuillaneThemeData theme;
    const ColorScheme& c = theme.colorScheme();
    EXPECT_EQ(PlainZynButtonStyle(V::outline).resolveBorder(theme, hovered()), (Border{{c.fillStrong, 1.5}}));
    EXPECT_EQ(IconZynButtonStyle(V::outline).resolveBorder(theme, idle()), (Border{{c.fill, 1.0}}));
    // For a variant without an outline the plain style returns a transparent border of width 0,
    // while the icon style returns nullopt, so a caller has to handle both forms.
    EXPECT_EQ(PlainZynButtonStyle(V::contained).resolveBorder(theme, idle()), (Border{{Qt::transparent, 0}}));
    EXPECT_EQ(IconZynButtonStyle(V::contained).resolveBorder(theme, idle()), std::nullopt);
    // A dash carries its own colour and width beside the lengths of dash and gap. The gap differs
    // between the styles, 4 for plain and 5 for icon.
    EXPECT_EQ(PlainZynButtonStyle(V::dashedOutline).resolveBorderDash(theme, idle()),
              (BorderDashData{{c.fill, 1.5}, {10, 4}}));
    EXPECT_EQ(IconZynButtonStyle(V::dashedOutline).resolveBorderDash(theme, focused()),
              (BorderDashData{{c.fillStrong, 1.5}, {10, 5}}));
    EXPECT_EQ(PlainZynButtonStyle(V::outline).resolveBorderDash(theme, idle()), std::nullopt);
}

TEST(ButtonStyles, OverridesAndFixedState) {
    const QuillaneThemeData theme;
    const ColorScheme& c = theme.colorScheme();
    // Starts as red, which the inner style does not return here, so finding transparent later
    // proves that the override ran and was given the inner result.
    QColor seen = Qt::red;
    auto style = ZynButtonStyle::withOverrides(PlainZynButtonStyle::make(V::text),
                                               {.backgroundOverride = [&](const InteractionState&, QColor inner) {
                                                   seen = inner;
                                                   return QColor(Qt::blue);
                                               }});
    EXPECT_EQ(style->resolveBackground(theme, idle()), QColor(Qt::blue));
    EXPECT_EQ(seen, QColor(Qt::transparent));
    // No override was given for the foreground or the border, so both come from the inner text
    // style.
    EXPECT_EQ(style->resolveForeground(theme, idle()), c.textSecondary);
    EXPECT_EQ(style->resolveBorder(theme, idle()), (Border{{Qt::transparent, 0}}));
    // A style with overrides no longer counts as a plain variant, although it wraps one.
    EXPECT_EQ(style->plainVariant(), std::nullopt);

    // The state passed to a resolve call is ignored in favour of the fixed one: idle() and even
    // disabled() give the hovered colours.
    FixedStateZynButtonStyle fixed(IconZynButtonStyle::make(V::contained), hovered());
    EXPECT_EQ(fixed.resolveBackground(theme, idle()), c.fillStrong);
    EXPECT_EQ(fixed.resolveForeground(theme, disabled()), c.textPrimary);
}

}  // namespace
}  // namespace zyn
