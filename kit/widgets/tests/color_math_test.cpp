/*
 * Checks the colour helpers against exact packed ARGB values, so a change in rounding shows up as
 * a failure. Opacity is rounded to the nearest alpha, while blending and interpolation drop the
 * fraction.
 */
#include "kit/widgets/color_math.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(ColorMath, OpacityBecomesRoundedAlpha) {
    struct Case { double opacity; int alpha; } cases[] = {
        {0.0, 0}, {0.35, 89}, {0.5, 128}, {0.16, 41}, {1.0, 255}, {1.7, 255}, {-0.2, 0}};
    // Out-of-range opacities clamp to 0 or 255; 0.35 · 255 = 89.25 gives 89, and 0.5 · 255 = 127.5
    // rounds up to 128.
    for (const auto& c : cases) EXPECT_EQ(alphaFromOpacity(c.opacity), c.alpha) << c.opacity;
    EXPECT_EQ(withOpacity(argb(0xFFF84F39), 0.16).rgba(), 0x29F84F39u);
    // The existing alpha is scaled: 128 · 0.5 = 64.
    EXPECT_EQ(scaleOpacity(argb(0x80FFFFFF), 0.5).alpha(), 64);
}

TEST(ColorMath, AlphaBlendTruncatesInIntegers) {
    struct Case { QRgb fg, bg, out; } cases[] = {
        // 50 % of textPrimary over green: (128·0x26 + 127·0x2A) / 255 = 39 (0x27), truncated.
        {0x8026253B, 0xFF2A966F, 0xFF275D54},
        {0x00FFFFFF, 0xFF123456, 0xFF123456},
        {0xFFABCDEF, 0xFF000000, 0xFFABCDEF},
        // Over a translucent background the alphas combine: 128 + 128·127/255 = 191.
        {0x80FF0000, 0x800000FF, 0xBFAA0054},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(alphaBlend(argb(c.fg), argb(c.bg)).rgba(), c.out) << std::hex << c.fg << " over " << c.bg;
    }
}

TEST(ColorMath, LerpIsChannelWiseAndClamped) {
    // Halfway is 127.5 per channel, cut to 127 (0x7F).
    EXPECT_EQ(lerpColor(argb(0xFF000000), argb(0xFFFFFFFF), 0.5).rgba(), 0xFF7F7F7Fu);
    EXPECT_EQ(lerpColor(argb(0x00000000), argb(0xFF0A0A0A), 1.0).rgba(), 0xFF0A0A0Au);
    // A spring's overshoot past 1 clamps every channel.
    EXPECT_EQ(lerpColor(argb(0xFF000000), argb(0xFFFF8000), 1.2).rgba(), 0xFFFF9900u);
}

}  // namespace
}  // namespace kit
