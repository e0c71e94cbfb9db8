/*
 * Supplies the shadow and gradient values of the light, dark and blackout themes, and the hashes
 * of the token groups declared with them. The hashes list their fields by hand while equality is
 * defaulted, so a new field is compared at once but enters the hash only when added here.
 */
#include "ui/zyn_design/src/theme/schemes.h"

#include <QHashFunctions>

namespace zyn {

namespace {

kit::BoxShadow shadow(QRgb color, double x, double y, double blur) {
    return {QColor::fromRgba(color), QPointF(x, y), blur, 0};
}

std::size_t hashShadow(std::size_t seed, const kit::BoxShadow& s) {
    return qHashMulti(seed, s.color.rgba(), s.offset.x(), s.offset.y(), s.blurRadius, s.spread);
}

// fromRgb ignores alpha bits, so `alpha` alone decides the opacity. A fraction such as 0.014 falls
// between 8-bit steps (0.014 × 255 = 3.57), which QColor's 16-bit channel resolves more finely.
QColor rgbWithAlpha(QRgb rgb, double alpha) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

LinearGradientStops fade(QColor a, QColor b, QColor c) { return {{0.0, 0.7, 1.0}, {a, b, c}}; }

}  // namespace

BoxShadowScheme BoxShadowScheme::light() {
    // The values follow the member order, edgeAccent to overlay; reordering the members would
    // shift the shadows without a compile error.
    return {shadow(0xFFF84F39, -2, 0, 0), shadow(0xB2181824, 0, 10, 26), shadow(0x26242336, 0, 25, 30),
            shadow(0x26242336, 0, 0, 20), shadow(0xFFCDCDDC, 0, 12, 24), shadow(0x1F242336, 0, 12, 24),
            shadow(0x1F242336, 0, 12, 24)};
}

BoxShadowScheme BoxShadowScheme::dark() {
    return {shadow(0xFFF84F39, -2, 0, 0), shadow(0xB2181824, 0, 10, 26), shadow(0x40242336, 0, 25, 30),
            shadow(0x40242336, 0, 0, 20), shadow(0xFF0B0B11, 0, 12, 24), shadow(0xB2181824, 0, 12, 24),
            shadow(0xB3181824, 0, 12, 24)};
}

BoxShadowScheme BoxShadowScheme::blackout() {
    return {shadow(0xFFF84F39, -2, 0, 0), shadow(0x3326253B, 0, 10, 26), shadow(0x40000000, 0, 25, 30),
            shadow(0x40000000, 0, 0, 20), shadow(0xFF0C0C0C, 0, 12, 24), shadow(0x80000000, 0, 12, 24),
            shadow(0x80000000, 0, 12, 24)};
}

std::size_t BoxShadowScheme::hash() const {
    std::size_t seed = 0;
    for (const auto* s : {&edgeAccent, &raised, &elevated, &glow, &solid, &dialog, &overlay}) seed = hashShadow(seed, *s);
    return seed;
}

// The alpha at stop 0.7 is a fifth of the first: 0.07 / 5 = 0.014. Dark and blackout keep that
// ratio (0.25 to 0.05, and 0x33 = 0.2 to 0.04).
GradientScheme GradientScheme::light() {
    return {fade(rgbWithAlpha(0x0C0C12, 0.07), rgbWithAlpha(0x0C0C12, 0.014), rgbWithAlpha(0x0C0C12, 0))};
}

GradientScheme GradientScheme::dark() {
    return {fade(rgbWithAlpha(0x0C0C12, 0.25), rgbWithAlpha(0x0C0C12, 0.05), rgbWithAlpha(0x0C0C12, 0))};
}

GradientScheme GradientScheme::blackout() {
    return {fade(QColor::fromRgba(0x33000000), rgbWithAlpha(0x000000, 0.04), QColor::fromRgba(0x00000000))};
}

std::size_t GradientScheme::hash() const {
    std::size_t seed = 0;
    for (double s : edgeFade.stops) seed = qHashMulti(seed, s);
    // rgba() reduces alpha to 8 bits, so two nearly equal colours may share a hash although ==
    // tells them apart; equal ones still hash alike.
    for (const QColor& c : edgeFade.colors) seed = qHashMulti(seed, c.rgba());
    return seed;
}

std::size_t SpacingScheme::hash() const {
    return qHashMulti(0, spacingMicro, spacingTiny, spacingSmall, spacingMedium, spacingLarge, spacingHuge, gutter,
                      halfGutter);
}

std::size_t DimensionScheme::hash() const {
    return qHashMulti(0, spacing01, spacing02, spacing03, spacing04, spacing05, spacing06, spacing07, spacing08,
                      spacing09, spacing10, spacing11, spacing12, spacing13, spacing14);
}

std::size_t RadiusScheme::hash() const {
    return qHashMulti(0, radiusMicro, radiusTiny, radiusSmall, radiusMedium, radiusLarge, radiusHuge, radiusFull);
}

std::size_t IconThemeData::hash() const { return qHashMulti(0, size, color.rgba(), opacity); }

}  // namespace zyn
