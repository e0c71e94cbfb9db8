#include "host/panecraft/shell/platform/linux/platform_utils.h"

#include <gtest/gtest.h>

namespace panecraft {
namespace {

ImageData solid(int width, int height, std::uint8_t red) {
    ImageData image{width, height, width * 4, {}};
    for (int i = 0; i < width * height; ++i) image.data.insert(image.data.end(), {red, 0x20, 0x30, 0xFF});
    return image;
}

TEST(PlatformUtils, ImagesKeepTheirPixelsAndInconsistentRecordsAreRefused) {
    const QImage image = image_from(solid(2, 3, 0x10));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(2, 3));
    EXPECT_EQ(image.pixelColor(1, 2), QColor(0x10, 0x20, 0x30, 0xFF));

    ImageData padded = solid(1, 2, 0x40);
    padded.bytes_per_row = 8;  // rows with four bytes of padding each
    padded.data = {0x40, 0x20, 0x30, 0xFF, 0, 0, 0, 0, 0x50, 0x20, 0x30, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(image_from(padded).pixelColor(0, 1), QColor(0x50, 0x20, 0x30, 0xFF));

    struct Case {
        const char* name;
        ImageData image;
    };
    ImageData short_buffer = solid(4, 4, 1);
    short_buffer.data.resize(60);
    ImageData narrow_rows = solid(4, 4, 1);
    narrow_rows.bytes_per_row = 12;
    const std::vector<Case> refused = {
        {"buffer shorter than its rows", short_buffer},
        {"rows narrower than the width", narrow_rows},
        {"negative width", ImageData{-1, 1, 4, Bytes(4)}},
        {"huge height", ImageData{1, 2147483647, 4, Bytes(4)}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(image_from(c.image).isNull());
    }

    const QIcon icon = icon_from({solid(16, 16, 1), short_buffer, solid(32, 32, 2)});
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
}

}  // namespace
}  // namespace panecraft
