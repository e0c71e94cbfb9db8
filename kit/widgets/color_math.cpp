/*
 * Turns opacities into alpha bytes and combines colours channel by channel, keeping results within
 * 0..255. The opacity helpers are layered, scaleOpacity over withOpacity over alphaFromOpacity, so
 * they share one rounding and one clamp. Nothing here keeps state.
 */
#include "kit/widgets/color_math.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
int clampByte(int v) { return std::clamp(v, 0, 255); }
int lerpByte(int a, int b, double t) { return clampByte(static_cast<int>(a + (b - a) * t)); }
}  // namespace

int alphaFromOpacity(double opacity) {
    return clampByte(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0)));
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlpha(alphaFromOpacity(opacity));
    return color;
}

QColor scaleOpacity(QColor color, double opacity) {
    return withOpacity(color, color.alpha() / 255.0 * opacity);
}

QColor alphaBlend(QColor foreground, QColor background) {
    const int alpha = foreground.alpha();
    if (alpha == 0) return background;
    const int inverse = 255 - alpha;
    int backAlpha = background.alpha();
    if (backAlpha == 255) {
        return QColor((alpha * foreground.red() + inverse * background.red()) / 255,
                      (alpha * foreground.green() + inverse * background.green()) / 255,
                      (alpha * foreground.blue() + inverse * background.blue()) / 255, 255);
    }
    // The background counts only where the foreground lets it through: alpha 128 over alpha 128
    // leaves 128 * 127 / 255 = 63, so outAlpha is 191. The early return keeps alpha at 1 or more,
    // so the divisions below never meet a zero outAlpha.
    backAlpha = backAlpha * inverse / 255;
    const int outAlpha = alpha + backAlpha;
    return QColor((foreground.red() * alpha + background.red() * backAlpha) / outAlpha,
                  (foreground.green() * alpha + background.green() * backAlpha) / outAlpha,
                  (foreground.blue() * alpha + background.blue() * backAlpha) / outAlpha, outAlpha);
}

QColor lerpColor(QColor a, QColor b, double t) {
    // On the packed values: this runs for every colour animation on every frame.
    const QRgb x = a.rgba(), y = b.rgba();
    return QColor::fromRgba(qRgba(lerpByte(qRed(x), qRed(y), t), lerpByte(qGreen(x), qGreen(y), t),
                                  lerpByte(qBlue(x), qBlue(y), t), lerpByte(qAlpha(x), qAlpha(y), t)));
}

}  // namespace kit
