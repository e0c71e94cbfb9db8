#pragma once

// In-memory operations on the bitmaps exchanged with the native-extension library: an empty
// bitmap, a bitmap as a drawable image, a soft shadow around a snapshot, and the one-channel
// stack blur the shadow uses; and the synchronous rendering of a view into an image.

#include "ui/zyn_native_extensions/image_data.h"

#include <QRect>

#include <cstdint>
#include <optional>

class QWidget;

namespace zyn {

// A transparent bitmap (every byte zero) of `width` x `height` pixels, 4 x width bytes a row.
ImageData allocateImageData(int width, int height, std::optional<double> devicePixelRatio);

// The bitmap as an image to draw, carrying the bitmap's pixel ratio.
QImage imageDataToImage(const ImageData& data);

// The shadow margin in logical pixels; in physical pixels it is this times the bitmap's ratio,
// rounded.
inline constexpr double kShadowRadius = 14;

struct ImageDataShadow {
    // The image enlarged by the margin on every side, its opaque pixels kept and every other
    // pixel replaced by a blurred black shadow of at most a third of the image's opacity; the
    // rectangle grows by the margin too. Fails with kit::ArgumentError when the margin in
    // physical pixels is not a blur radius (above 254).
    static TargetedImageData withShadowOnly(const TargetedImageData& image);
};

// Blurs one byte channel of width x height values in place: a stack blur (a triangle kernel of
// 2 radius + 1 taps, edges repeated), rows first and then columns; each value is the kernel's
// weighted sum divided exactly by its total weight, (radius + 1)^2. Radii from 0 to 254;
// any other fails with kit::ArgumentError.
void blurImageData(std::uint8_t* channel, int width, int height, int radius);

// A view's picture rendered at once into an image of `pixelRatio` physical pixels per logical
// unit (the ratio attached to it); `bounds` (logical, the view's own coordinates) defaults to
// the whole view.
QImage toImageSync(QWidget& boundary, double pixelRatio, std::optional<QRect> bounds = std::nullopt);

}  // namespace zyn
