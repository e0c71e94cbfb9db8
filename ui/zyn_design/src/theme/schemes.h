#pragma once

#include "kit/widgets/paint.h"

#include <QColor>
#include <QList>

#include <cstddef>

namespace zyn {

// The seven shadows of a theme.
struct BoxShadowScheme {
    kit::BoxShadow edgeAccent, raised, elevated, glow, solid, dialog, overlay;

    static BoxShadowScheme light();
    static BoxShadowScheme dark();
    static BoxShadowScheme blackout();
    std::size_t hash() const;
    friend bool operator==(const BoxShadowScheme&, const BoxShadowScheme&) = default;
};

// A linear gradient from the centre of the right edge to the centre of the left edge, clamped.
// Alphas are kept as fractions.
struct LinearGradientStops {
    QList<double> stops;
    QList<QColor> colors;
    friend bool operator==(const LinearGradientStops&, const LinearGradientStops&) = default;
};

struct GradientScheme {
    LinearGradientStops edgeFade;

    static GradientScheme light();
    static GradientScheme dark();
    static GradientScheme blackout();
    std::size_t hash() const;
    friend bool operator==(const GradientScheme&, const GradientScheme&) = default;
};

struct SpacingScheme {
    double spacingMicro = 2, spacingTiny = 4, spacingSmall = 8, spacingMedium = 16, spacingLarge = 24,
           spacingHuge = 32, gutter = 52, halfGutter = 26;
    std::size_t hash() const;
    friend bool operator==(const SpacingScheme&, const SpacingScheme&) = default;
};

struct DimensionScheme {
    double spacing01 = 2, spacing02 = 4, spacing03 = 6, spacing04 = 8, spacing05 = 10, spacing06 = 12,
           spacing07 = 14, spacing08 = 16, spacing09 = 18, spacing10 = 20, spacing11 = 22, spacing12 = 24,
           spacing13 = 32, spacing14 = 40;
    std::size_t hash() const;
    friend bool operator==(const DimensionScheme&, const DimensionScheme&) = default;
};

struct RadiusScheme {
    double radiusMicro = 4, radiusTiny = 8, radiusSmall = 10, radiusMedium = 12, radiusLarge = 16,
           radiusHuge = 20, radiusFull = 9999;
    std::size_t hash() const;
    friend bool operator==(const RadiusScheme&, const RadiusScheme&) = default;
};

// Icon defaults: size and colour (opacity 1 unless a component says otherwise).
struct IconThemeData {
    double size = 14;
    QColor color;
    double opacity = 1;
    std::size_t hash() const;
    friend bool operator==(const IconThemeData&, const IconThemeData&) = default;
};

}  // namespace zyn
