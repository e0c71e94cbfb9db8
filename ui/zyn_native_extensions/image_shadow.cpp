/*
 * Builds a drop shadow around a bitmap and renders widgets into images. The shadow is made by
 * enlarging the bitmap with a transparent margin, taking a third of its alpha as a separate plane,
 * blurring that plane and writing it back as black wherever the bitmap is not fully opaque. The
 * blur is a stack blur, run along the rows and then along the columns, whose cost per value does
 * not grow with the radius.
 */
#include "ui/zyn_native_extensions/image_shadow.h"

#include "kit/async/exception.h"

#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <vector>

namespace zyn {

namespace {

constexpr int kMaxBlurRadius = 254;

kit::ArgumentError invalidRadius(long radius) {
    return kit::ArgumentError(QString::number(radius), QStringLiteral("radius"), QStringLiteral("A blur radius must be from 0 to 254"));
}

// One pass of the stack blur over `count` values, `stride` apart, starting at `values`. The
// stack holds the 2r + 1 values under the kernel; `sum` is the kernel's weighted sum, `sumIn`
// the values of its rising half (still gaining weight), `sumOut` those of its falling half.
void blurLine(std::uint8_t* values, int count, int stride, int radius, std::vector<std::uint8_t>& stack) {
    const int size = 2 * radius + 1;
    // The kernel's weights rise to radius + 1 and fall again. For radius 2 they are 1, 2, 3, 2, 1,
    // which add up to 9, or 3 * 3. At radius 254 the largest sum is 255 * 65025, which fits 32
    // bits.
    const std::uint32_t weight = std::uint32_t(radius + 1) * std::uint32_t(radius + 1);
    const int last = count - 1;
    std::uint32_t sum = 0, sumIn = 0, sumOut = 0;
    const std::uint8_t first = values[0];
    // Positions before the line's start count as copies of its first value, so the edge does not
    // darken.
    for (int i = 0; i <= radius; ++i) {
        stack[std::size_t(i)] = first;
        sum += first * std::uint32_t(i + 1);
        sumOut += first;
    }
    for (int i = 1; i <= radius; ++i) {
        // A line shorter than the radius repeats its last value instead of being read past its
        // end.
        const std::uint8_t value = values[std::ptrdiff_t(std::min(i, last)) * stride];
        stack[std::size_t(i + radius)] = value;
        sum += value * std::uint32_t(radius + 1 - i);
        sumIn += value;
    }
    int top = radius;  // the stack's slot of the kernel's centre
    int ahead = std::min(radius, last);
    for (int x = 0; x < count; ++x) {
        values[std::ptrdiff_t(x) * stride] = std::uint8_t(sum / weight);
        // Moving one step takes one weight from each value in the falling half, and adding sumIn
        // below gives one to each in the rising half. sumOut must still include the oldest value
        // here, as that value is leaving with weight 1.
        sum -= sumOut;
        int oldest = top + size - radius;
        if (oldest >= size) oldest -= size;
        sumOut -= stack[std::size_t(oldest)];
        if (ahead < last) ++ahead;
        // Reads run radius + 1 ahead of the writes, so they still see the line's own values.
        const std::uint8_t incoming = values[std::ptrdiff_t(ahead) * stride];
        stack[std::size_t(oldest)] = incoming;
        sumIn += incoming;
        sum += sumIn;
        if (++top >= size) top = 0;
        // The new centre has reached its peak weight, so it passes from the rising half to the
        // falling half.
        sumOut += stack[std::size_t(top)];
        sumIn -= stack[std::size_t(top)];
    }
}

}  // namespace

ImageData allocateImageData(int width, int height, std::optional<double> devicePixelRatio) {
    QImage image(width, height, QImage::Format_RGBA8888);
    // A new QImage has uninitialised pixels; the shadow's margin relies on them being transparent.
    image.fill(Qt::transparent);
    return ImageData{std::move(image), devicePixelRatio};
}

QImage imageDataToImage(const ImageData& data) {
    QImage image = data.image.convertToFormat(QImage::Format_RGBA8888);
    image.setDevicePixelRatio(data.devicePixelRatio.value_or(1.0));
    return image;
}

void blurImageData(std::uint8_t* channel, int width, int height, int radius) {
    if (radius < 0 || radius > kMaxBlurRadius)
        throw invalidRadius(radius);
    // blurLine reads its first value at once, so an empty plane must not reach it.
    if (width <= 0 || height <= 0) return;
    // One buffer serves all the lines, because blurLine fills its 2 * radius + 1 slots before
    // reading them.
    std::vector<std::uint8_t> stack(std::size_t(2 * radius + 1));
    for (int y = 0; y < height; ++y) blurLine(channel + std::ptrdiff_t(y) * width, width, 1, radius, stack);
    // The plane has no row padding, so a column's neighbours are exactly width bytes apart. This
    // pass works on the result of the first.
    for (int x = 0; x < width; ++x) blurLine(channel + x, height, width, radius, stack);
}

TargetedImageData ImageDataShadow::withShadowOnly(const TargetedImageData& targeted) {
    const ImageData& source = targeted.imageData;
    const double ratio = source.devicePixelRatio.value_or(1.0);
    // The margin is in bitmap pixels, so it scales with the ratio, while the rectangle returned at
    // the end grows by the unscaled kShadowRadius. That keeps the picture at its old place inside
    // the larger rectangle.
    const long margin = std::lround(ratio * kShadowRadius);
    if (margin < 0 || margin > kMaxBlurRadius)
        throw invalidRadius(margin);
    const int r = int(margin);
    const QImage original = source.image.convertToFormat(QImage::Format_RGBA8888);
    ImageData enlarged = allocateImageData(original.width() + 2 * r, original.height() + 2 * r, source.devicePixelRatio);
    for (int y = 0; y < original.height(); ++y)
        std::memcpy(enlarged.image.scanLine(y + r) + std::ptrdiff_t(r) * 4, original.constScanLine(y), std::size_t(original.width()) * 4);

    const int w = enlarged.image.width(), h = enlarged.image.height();
    std::vector<std::uint8_t> shadow(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = enlarged.image.constScanLine(y);
        // Alpha is the fourth byte of a pixel. An opaque 255 starts the shadow at 85, and the
        // margin contributes 0.
        for (int x = 0; x < w; ++x) shadow[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint8_t(row[x * 4 + 3] / 3);
    }
    blurImageData(shadow.data(), w, h, r);
    for (int y = 0; y < h; ++y) {
        uchar* row = enlarged.image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            uchar* pixel = row + x * 4;
            // Fully opaque pixels keep their colour. The others, including half-transparent edges,
            // are replaced by black with the blurred alpha.
            if (pixel[3] == 255) continue;
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = shadow[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        }
    }
    return TargetedImageData{std::move(enlarged), targeted.rect.adjusted(-kShadowRadius, -kShadowRadius, kShadowRadius, kShadowRadius)};
}

QImage toImageSync(QWidget& boundary, double pixelRatio, std::optional<QRect> bounds) {
    const QRect area = bounds.value_or(boundary.rect());
    // Rounding up keeps a partly covered last pixel: a width of 101 at ratio 1.5 gives 152 pixels,
    // not 151.
    QImage image(QSize(int(std::ceil(area.width() * pixelRatio)), int(std::ceil(area.height() * pixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    // The ratio has to be set before the painter opens, so that the widget draws in its own units
    // and is scaled to the image's pixels.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    boundary.render(&painter, QPoint(), QRegion(area));
    painter.end();
    return image;
}

}  // namespace zyn
