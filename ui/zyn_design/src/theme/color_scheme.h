#pragma once

#include <QColor>

#include <cstddef>

namespace zyn {

// The 27 colour slots of a palette, in their order. The light, dark and blackout palettes hold
// every value; components name colours by slot.
struct ColorScheme {
    QColor red;
    QColor purple;
    QColor blue;
    QColor red2;
    QColor green;
    QColor background;
    QColor backgroundTranslucent;
    QColor fillSubtle;
    QColor fill;
    QColor fillStrong;
    QColor backgroundSecondary;
    QColor textPrimary;
    QColor textSecondary;
    QColor textInverse;
    QColor selection;
    QColor lime;
    QColor cyan;
    QColor purpleFixed;
    QColor purpleFixed2;
    QColor scrim;
    QColor snapshotBackground;
    QColor red3;
    QColor purple2;
    QColor purple3;
    QColor pink;
    QColor purple4;
    QColor purpleTint;

    static const ColorScheme& light();
    static const ColorScheme& dark();
    static const ColorScheme& blackout();

    std::size_t hash() const;
    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// The accent and error red, and the text and marks on it: the same in every theme.
inline QColor accentRed() { return QColor::fromRgba(0xFFF84F39); }
inline QColor onAccentRed() { return QColor::fromRgba(0xFFF7F7FF); }

}  // namespace zyn
