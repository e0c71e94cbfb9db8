#pragma once

#include <QColor>
#include <QRgb>

namespace kit {

// Colour arithmetic in the toolkit's integers: 8-bit channels, truncating divisions, so that
// colours computed here match the design values bit for bit.

// The alpha byte of an opacity in [0, 1]: round(o × 255), clamped.
int alphaFromOpacity(double opacity);

// `color` with its alpha replaced by alphaFromOpacity(opacity).
QColor withOpacity(QColor color, double opacity);

// `color` with its alpha multiplied by `opacity` (the alpha's fraction times the opacity).
QColor scaleOpacity(QColor color, double opacity);

// Composites `foreground` over `background` (source-over). Over an opaque background every
// channel is (a·fg + (255 − a)·bg) / 255, truncated; over a translucent one the alphas combine
// first and the channels are weighted by them.
QColor alphaBlend(QColor foreground, QColor background);

// Channel-wise linear interpolation of ARGB bytes at t, truncated and clamped to 0..255 (t may
// leave [0, 1] on overshooting curves).
QColor lerpColor(QColor a, QColor b, double t);

// The colour from a 0xAARRGGBB value.
inline QColor argb(QRgb value) { return QColor::fromRgba(value); }

}  // namespace kit
