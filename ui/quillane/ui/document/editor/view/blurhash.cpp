/*
 * Turns a BlurHash text into a picture: its base-83 digits give a grid of colour weights, and a
 * pixel is the sum of those weights times two cosines of its position. The sums are made in linear
 * light, with toLinear bringing the average colour in and toSrgb taking the results back to bytes.
 * The text is decoded in full before the image is allocated, so a malformed one returns early with
 * a null image.
 */
#include "ui/quillane/ui/document/editor/view/blurhash.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace quillane {

namespace {

constexpr QLatin1StringView kDigits("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~");

// The base-83 number the characters [start, end) spell, or none for a character outside the set.
std::optional<int> decode83(const QString& text, int start, int end) {
    int value = 0;
    for (int i = start; i < end; ++i) {
        const qsizetype digit = kDigits.indexOf(text.at(i));
        if (digit < 0) return std::nullopt;
        value = value * 83 + int(digit);
    }
    return value;
}

double toLinear(int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int toSrgb(double linear) {
    // Sums of cosines can leave 0..1, more so with a large punch, so they are cut before the
    // curve.
    const double v = std::clamp(linear, 0.0, 1.0);
    const double srgb = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return std::clamp(int(std::lround(srgb * 255)), 0, 255);
}

double signedPow(double value, double exponent) { return std::copysign(std::pow(std::abs(value), exponent), value); }

}  // namespace

QImage decodeBlurHash(const QString& hash, int width, int height, double punch) {
    if (hash.size() < 6 || width <= 0 || height <= 0) return {};
    const auto sizeFlag = decode83(hash, 0, 1);
    if (!sizeFlag) return {};
    // One digit packs both grid sizes: 'L' is 21, so 21 % 9 + 1 = 4 columns and 21 / 9 + 1 = 3
    // rows, which asks for 4 + 2 * 12 = 28 characters.
    const int columns = *sizeFlag % 9 + 1;
    const int rows = *sizeFlag / 9 + 1;
    if (hash.size() != 4 + 2 * columns * rows) return {};
    const auto quantisedMaximum = decode83(hash, 1, 2);
    const auto dc = decode83(hash, 2, 6);
    if (!quantisedMaximum || !dc) return {};
    const double maximum = (*quantisedMaximum + 1) / 166.0 * punch;

    std::vector<std::array<double, 3>> colours;
    colours.reserve(std::size_t(columns * rows));
    // Component 0 is the average colour, one byte per channel; both its cosines are 1 at any
    // pixel, and punch leaves it alone.
    colours.push_back({toLinear(*dc >> 16), toLinear((*dc >> 8) & 255), toLinear(*dc & 255)});
    for (int i = 1; i < columns * rows; ++i) {
        const auto ac = decode83(hash, 4 + i * 2, 6 + i * 2);
        if (!ac) return {};
        // Base-19 digits centred on 9: 9 gives 0, 0 gives -maximum and 18 gives +maximum.
        const auto component = [&](int quantised) { return signedPow((quantised - 9) / 9.0, 2.0) * maximum; };
        colours.push_back({component(*ac / (19 * 19)), component((*ac / 19) % 19), component(*ac % 19)});
    }

    QImage image(width, height, QImage::Format_RGB32);
    // The horizontal cosines depend on x and i alone, so they are worked out once and reused for
    // each row.
    std::vector<double> cosX(std::size_t(width * columns));
    for (int x = 0; x < width; ++x)
        for (int i = 0; i < columns; ++i) cosX[std::size_t(x * columns + i)] = std::cos(std::numbers::pi * x * i / width);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            for (int j = 0; j < rows; ++j) {
                const double cosY = std::cos(std::numbers::pi * y * j / height);
                for (int i = 0; i < columns; ++i) {
                    const double basis = cosX[std::size_t(x * columns + i)] * cosY;
                    const auto& c = colours[std::size_t(j * columns + i)];
                    r += c[0] * basis;
                    g += c[1] * basis;
                    b += c[2] * basis;
                }
            }
            line[x] = qRgb(toSrgb(r), toSrgb(g), toSrgb(b));
        }
    }
    return image;
}

}  // namespace quillane
