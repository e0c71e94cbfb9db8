/*
 * Checks how shell image records and floating-point coordinates turn into Qt values. A builder
 * makes well-formed pixel records, and the cases then alter the stride, the size or the buffer, so
 * that a refusal points to the rule that was broken. Bad records are reported through the returned
 * expected value, while coordinates have no failure result and get a fallback or a limit instead.
 */
#include "host/panecraft/shell/platform/linux/platform_utils.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <limits>

namespace panecraft {
namespace {

// Rows are packed at four bytes per pixel, so a 2 by 3 image has a stride of 8 and 24 bytes of
// data.
ImageData solid(int width, int height, std::uint8_t red) {
    ImageData image{width, height, width * 4, {}};
    for (int i = 0; i < width * height; ++i) image.data.insert(image.data.end(), {red, 0x20, 0x30, 0xFF});
    return image;
}

TEST(PlatformUtils, ImagesKeepTheirPixelsAndInconsistentRecordsAreAValueError) {
    const auto image = image_from(solid(2, 3, 0x10));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(2, 3));
    EXPECT_EQ(image->pixelColor(1, 2), QColor(0x10, 0x20, 0x30, 0xFF));

    ImageData padded = solid(1, 2, 0x40);
    padded.bytes_per_row = 8;  // rows with four bytes of padding each
    padded.data = {0x40, 0x20, 0x30, 0xFF, 0, 0, 0, 0, 0x50, 0x20, 0x30, 0xFF, 0, 0, 0, 0};
    // Row 1 starts at byte 8. Ignoring the stride would read the padding at byte 4 and yield
    // zeros.
    EXPECT_EQ(image_from(padded)->pixelColor(0, 1), QColor(0x50, 0x20, 0x30, 0xFF));

    struct Case {
        const char* name;
        ImageData image;
    };
    ImageData short_buffer = solid(4, 4, 1);
    // Sixteen pixels need 64 bytes, so this buffer is one pixel short.
    short_buffer.data.resize(60);
    ImageData narrow_rows = solid(4, 4, 1);
    // Four pixels need 16 bytes per row. The buffer keeps its 64 bytes, so the stride is the one
    // thing wrong.
    narrow_rows.bytes_per_row = 12;
    const std::vector<Case> refused = {
        {"buffer shorter than its rows", short_buffer},
        {"rows narrower than the width", narrow_rows},
        {"negative width", ImageData{-1, 1, 4, Bytes(4)}},
        {"zero height", ImageData{1, 0, 4, Bytes(4)}},
        {"zero bytes per row", ImageData{1, 1, 0, Bytes(4)}},
        {"huge height", ImageData{1, 2147483647, 4, Bytes(4)}},
        // 2^31-1 bytes per row times 2^31-1 rows overflows 32 bits but not the check.
        {"product beyond 32 bits", ImageData{536870911, 2147483647, 2147483647, Bytes(16)}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto result = image_from(c.image);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), ValueError::message(kInvalidImageData));
    }

    const auto icon = icon_from({solid(16, 16, 1), solid(32, 32, 2)});
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    EXPECT_TRUE(icon_from({})->isNull());
    // One bad representation refuses the whole icon.
    EXPECT_EQ(icon_from({solid(16, 16, 1), short_buffer}), std::unexpected(ValueError::message(kInvalidImageData)));
}

TEST(PlatformUtils, CoordinatesBecomeQtIntegersWithoutUndefinedConversions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A plain cast is undefined for NaN and for doubles outside the int range, hence zero for NaN
    // and a clamp at the widget size limit. Ordinary values drop their fraction towards zero.
    const std::pair<double, int> cases[] = {{12.9, 12}, {-3.5, -3}, {nan, 0}, {inf, QWIDGETSIZE_MAX},
                                            {-inf, -QWIDGETSIZE_MAX}, {1e300, QWIDGETSIZE_MAX}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(to_int(value), expected) << value;
}

}  // namespace
}  // namespace panecraft
