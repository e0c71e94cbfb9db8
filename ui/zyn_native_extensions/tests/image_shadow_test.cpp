/*
 * Checks the shadow drawing from the blur up to a rendered widget. The fast blur is compared byte
 * for byte with a slow reference on repeatable random data. The shadow tests then check sizes,
 * rectangles and single pixels at several device pixel ratios, where images are measured in pixels
 * and target rectangles in logical units. The last test renders real widgets and also writes
 * shadow pictures to the temp folder.
 */
#include "ui/zyn_native_extensions/image_shadow.h"

#include "kit/async/exception.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <random>

namespace zyn {
namespace {

// The blur written the slow way: each value the triangle-weighted mean (weights r + 1 - |k|,
// edges repeated) of its row, floored, then the same down each column.
std::vector<std::uint8_t> referenceBlur(std::vector<std::uint8_t> values, int width, int height, int radius) {
    // Blurs along one axis. The accessor returns a reference and takes the line first, so swapping
    // its arguments and the two sizes turns the row pass into the column pass.
    const auto pass = [&](int count, int lines, auto at) {
        for (int line = 0; line < lines; ++line) {
            // Results wait here until the line is finished, because its later values still need
            // the unblurred neighbours.
            std::vector<std::uint32_t> out(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                std::uint32_t sum = 0;
                // With radius 1 the weights are 1, 2, 1 and the divisor is 4. For the row 10, 20,
                // 40 the middle is 90 / 4, floored to 22. The left end counts 10 again for the
                // missing neighbour: 50 / 4 gives 12.
                for (int k = -radius; k <= radius; ++k) sum += at(line, std::clamp(i + k, 0, count - 1)) * std::uint32_t(radius + 1 - std::abs(k));
                out[std::size_t(i)] = sum / std::uint32_t((radius + 1) * (radius + 1));
            }
            for (int i = 0; i < count; ++i) at(line, i) = std::uint8_t(out[std::size_t(i)]);
        }
    };
    pass(width, height, [&](int y, int x) -> std::uint8_t& { return values[std::size_t(y * width + x)]; });
    // Works on the floored results of the row pass, so the order of the passes affects the
    // rounding.
    pass(height, width, [&](int x, int y) -> std::uint8_t& { return values[std::size_t(y * width + x)]; });
    return values;
}

TEST(BlurImageData, MatchesTheTriangleKernelOnRandomChannelsAndKeepsFlatOnes) {
    // A fixed seed, so each run blurs the same values and a failure can be repeated.
    std::mt19937 random(7);
    struct Case {
        int width, height, radius;
    };
    // Radius 0 must change nothing, 28 is wider than the whole picture, and 254 is the largest
    // radius accepted, as 255 throws below.
    for (const Case& c : std::vector<Case>{{1, 1, 0}, {9, 4, 1}, {17, 23, 3}, {40, 12, 14}, {5, 7, 28}, {3, 60, 254}}) {
        std::vector<std::uint8_t> values(static_cast<std::size_t>(c.width * c.height));
        for (auto& v : values) v = std::uint8_t(random() % 256);
        // Computed first, because blurImageData overwrites its input.
        const auto expected = referenceBlur(values, c.width, c.height, c.radius);
        blurImageData(values.data(), c.width, c.height, c.radius);
        EXPECT_EQ(values, expected) << c.width << "x" << c.height << " r" << c.radius;

        // The weights add up to the divisor, so flooring loses nothing on an even channel and 85
        // must come back exactly.
        std::vector<std::uint8_t> flat(static_cast<std::size_t>(c.width * c.height), 85);
        blurImageData(flat.data(), c.width, c.height, c.radius);
        EXPECT_EQ(flat, std::vector<std::uint8_t>(flat.size(), 85)) << "an even channel stays as it was";
    }
    std::vector<std::uint8_t> one(4, 1);
    EXPECT_THROW(blurImageData(one.data(), 2, 2, 255), kit::ArgumentError);
    EXPECT_THROW(blurImageData(one.data(), 2, 2, -1), kit::ArgumentError);
}

ImageData filled(int width, int height, QColor colour, std::optional<double> ratio) {
    ImageData data = allocateImageData(width, height, ratio);
    data.image.fill(colour);
    return data;
}

TEST(ImageDataShadowTest, MarginsRectanglesAndWhatTheShadowReplaces) {
    struct Case {
        std::optional<double> ratio;
        int margin;
    };
    // The margin is 14 logical units turned into pixels: 14 at ratio 1 or with none given, 28 at
    // 2, 21 at 1.5. At 1.25 the 17.5 becomes 18.
    for (const Case& c : std::vector<Case>{{std::nullopt, 14}, {1.0, 14}, {2.0, 28}, {1.5, 21}, {1.25, 18}}) {
        SCOPED_TRACE(c.margin);
        const TargetedImageData opaque{filled(30, 20, QColor(10, 200, 30), c.ratio), QRectF(5, 6, 30, 20)};
        const TargetedImageData shadowed = ImageDataShadow::withShadowOnly(opaque);
        const QImage& out = shadowed.imageData.image;
        EXPECT_EQ(out.size(), QSize(30 + 2 * c.margin, 20 + 2 * c.margin));
        // In logical units the margin is 14 at any of these ratios: 5 - 14 = -9, 6 - 14 = -8, 30 +
        // 28 = 58 and 20 + 28 = 48.
        EXPECT_EQ(shadowed.rect, QRectF(-9, -8, 58, 48));
        EXPECT_EQ(shadowed.imageData.devicePixelRatio, c.ratio);
        // The opaque picture keeps every pixel; the margin is black shadow, at most a third opaque.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) ASSERT_EQ(out.pixelColor(x + c.margin, y + c.margin), QColor(10, 200, 30));
        // The pixel just left of the picture at half its height, where the shadow should be
        // strong.
        const QColor beside = out.pixelColor(c.margin - 1, c.margin + 10);
        EXPECT_EQ(beside.red() + beside.green() + beside.blue(), 0);
        EXPECT_GT(beside.alpha(), 0);
        EXPECT_LE(beside.alpha(), 85);
        EXPECT_LT(out.pixelColor(0, 0).alpha(), beside.alpha()) << "the shadow fades outwards";
    }

    const TargetedImageData clear{allocateImageData(12, 9, 2.0), QRectF(0, 0, 6, 4.5)};
    const QImage none = ImageDataShadow::withShadowOnly(clear).imageData.image;
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x) ASSERT_EQ(none.pixel(x, y), 0u) << "a clear picture casts no shadow";

    // Half-transparent edges are replaced by the shadow.
    ImageData edged = filled(10, 10, QColor(255, 0, 0), std::nullopt);
    // With a margin of 14 this pixel lands at (14, 19). It must hold pure shadow without a trace
    // of red, while its opaque neighbour at (15, 19) is kept.
    edged.image.setPixelColor(0, 5, QColor(255, 0, 0, 128));
    const QImage replaced = ImageDataShadow::withShadowOnly({edged, QRectF(0, 0, 10, 10)}).imageData.image;
    EXPECT_EQ(replaced.pixelColor(14, 19).red(), 0);
    EXPECT_EQ(replaced.pixelColor(15, 19), QColor(255, 0, 0));

    // At ratio 19 the 14 units come to 266 pixels, and the call has to throw.
    EXPECT_THROW(ImageDataShadow::withShadowOnly({filled(2, 2, Qt::black, 19.0), QRectF()}), kit::ArgumentError);
}

TEST(ImageDataTest, AllocateIsClearAndToImageCarriesTheRatio) {
    const ImageData data = allocateImageData(3, 2, 2.0);
    // Three pixels of four bytes with no padding, so two rows make the 24 bytes checked below.
    EXPECT_EQ(data.image.bytesPerLine(), 12);
    const panecraft::Value wire = data.toValue();
    const auto& bytes = *wire.as_map()->find_key("data")->as_u8_list();
    EXPECT_EQ(bytes.size(), 24u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; }));
    const QImage image = imageDataToImage(filled(4, 4, QColor(1, 2, 3, 255), 2.0));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.pixelColor(3, 3), QColor(1, 2, 3));
    // A missing ratio becomes 1.0 in the QImage.
    EXPECT_EQ(imageDataToImage(allocateImageData(1, 1, std::nullopt)).devicePixelRatio(), 1.0);
}

TEST(ToImageSyncTest, RendersTheViewAtTheRatioWithinItsBounds) {
    QWidget view;
    view.resize(40, 30);
    // Without this the widget would not paint its palette's window colour itself, and the pixel
    // check would have nothing to rely on.
    view.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(20, 40, 200));
    view.setPalette(palette);
    const QImage whole = toImageSync(view, 2.0);
    EXPECT_EQ(whole.size(), QSize(80, 60));
    EXPECT_EQ(whole.devicePixelRatio(), 2.0);
    EXPECT_EQ(whole.pixelColor(79, 59), QColor(20, 40, 200));
    // 10 by 5 at ratio 1.5 is 15 by 7.5; the half pixel is rounded up so that the bottom edge is
    // not cut off.
    EXPECT_EQ(toImageSync(view, 1.5, QRect(0, 0, 10, 5)).size(), QSize(15, 8));

    // The shadow of a rendered card, saved for looking at.
    QWidget card;
    card.resize(120, 48);
    card.setAutoFillBackground(true);
    card.setPalette(palette);
    const QImage snapshot = toImageSync(card, 2.0);
    const TargetedImageData shadowed = ImageDataShadow::withShadowOnly({ImageData::fromImage(snapshot, 2.0), QRectF(0, 0, 120, 48)});
    QImage sheet(shadowed.imageData.image.size(), QImage::Format_ARGB32);
    // The same shadow is laid over a light and a dark background, since black shadow looks very
    // different on the two.
    for (const auto& [name, background] : {std::pair{"light", QColor(0xFA, 0xFA, 0xFC)}, std::pair{"dark", QColor(0x1C, 0x1C, 0x1E)}}) {
        sheet.fill(background);
        QPainter painter(&sheet);
        painter.drawImage(0, 0, shadowed.imageData.image);
        // Painting has to be finished before the sheet is saved and before the next round fills it
        // again.
        painter.end();
        const QString folder = QDir::tempPath() + "/quillane-grabs";
        // Saving an image does not create missing folders, so the folder has to exist first.
        QDir().mkpath(folder);
        sheet.save(folder + "/drag_shadow_" + name + ".png");
    }
}

}  // namespace
}  // namespace zyn
