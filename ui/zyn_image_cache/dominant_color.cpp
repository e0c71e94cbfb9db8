/*
 * Reduces a picture to one colour and remembers the answer per URL. The extractor looks in its
 * hash first, and on a miss awaits the loader it was built with and passes the picture to the
 * sampling function. That function makes two passes: one over the pixels to fill the boxes, one
 * over the boxes to choose among them.
 */
#include "ui/zyn_image_cache/dominant_color.h"

#include <array>
#include <cmath>

namespace zyn {

namespace {

constexpr int sampleEdge = 96;      // longest edge after scaling down
constexpr int levelsBits = 4;       // 16 levels per channel: 4096 boxes
constexpr double greyChroma = 0.12;  // below this chroma a box counts as grey
constexpr double minColourShare = 0.01;  // a colourful box needs 1 % of the pixels to count

struct Box {
    std::int64_t count = 0;
    std::int64_t r = 0, g = 0, b = 0;
};

}  // namespace

std::optional<QColor> dominantColorOf(const QImage& source) {
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return std::nullopt;
    // A 1000x500 picture becomes 96x48, which bounds the pixel loop. Fast scaling picks existing
    // pixels instead of blending neighbours into colours the picture lacks.
    QImage image = source.width() > sampleEdge || source.height() > sampleEdge
                       ? source.scaled(sampleEdge, sampleEdge, Qt::KeepAspectRatio, Qt::FastTransformation)
                       : source;
    // The loop below reads each line as QRgb, which needs this 32-bit layout; its channels are not
    // premultiplied, so translucent pixels keep their true colour.
    image = image.convertToFormat(QImage::Format_ARGB32);
    std::array<Box, 1 << (3 * levelsBits)> boxes{};
    std::int64_t opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < 128) continue;
            const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            constexpr int shift = 8 - levelsBits;
            // The top four bits of each channel form the index: (200, 30, 40) gives 12, 1, 2, so
            // box 12*256 + 1*16 + 2 = 3090.
            Box& box = boxes[((r >> shift) << (2 * levelsBits)) | ((g >> shift) << levelsBits) | (b >> shift)];
            ++box.count;
            box.r += r;
            box.g += g;
            box.b += b;
            ++opaque;
        }
    }
    if (opaque == 0) return std::nullopt;
    const Box* bestColour = nullptr;
    double bestColourScore = 0;
    const Box* bestGrey = nullptr;
    for (const Box& box : boxes) {
        if (box.count == 0) continue;
        const double r = double(box.r) / box.count, g = double(box.g) / box.count, b = double(box.b) / box.count;
        const double chroma = (std::max({r, g, b}) - std::min({r, g, b})) / 255.0;
        // Chroma comes from the box's mean colour: a channel spread of 30 is grey (0.118), 31 is
        // colourful (0.122).
        if (chroma < greyChroma) {
            if (!bestGrey || box.count > bestGrey->count) bestGrey = &box;
            continue;
        }
        if (double(box.count) < minColourShare * double(opaque)) continue;
        // Vivid boxes can beat larger dull ones: 100 pixels at chroma 0.8 score 110, 200 at 0.2
        // score 100.
        const double score = double(box.count) * (0.3 + chroma);
        if (score > bestColourScore) {
            bestColourScore = score;
            bestColour = &box;
        }
    }
    const Box* best = bestColour ? bestColour : bestGrey;
    return QColor(int(std::lround(double(best->r) / best->count)), int(std::lround(double(best->g) / best->count)),
                  int(std::lround(double(best->b) / best->count)));
}

DominantColorExtractor::DominantColorExtractor(ImageLoader loader)
    : loader_(std::move(loader)), cache_(std::make_shared<QHash<QString, QColor>>()) {}

std::optional<QColor> DominantColorExtractor::cached(const QString& url) const {
    auto it = cache_->constFind(url);
    if (it == cache_->constEnd()) return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QColor>> DominantColorExtractor::getDominantColorForUrl(QString url) {
    // The coroutine holds its own copies of the hash pointer and the loader, so nothing after the
    // await touches the extractor, which may be gone by then.
    auto cache = cache_;
    if (auto it = cache->constFind(url); it != cache->constEnd()) co_return *it;
    auto loader = loader_;
    std::optional<QColor> colour;
    try {
        QImage image = co_await loader(url);
        colour = dominantColorOf(image);
    } catch (...) {
        // Not stored: the next call tries again.
        co_return std::nullopt;
    }
    if (colour) cache->insert(url, *colour);
    co_return colour;
}

}  // namespace zyn
