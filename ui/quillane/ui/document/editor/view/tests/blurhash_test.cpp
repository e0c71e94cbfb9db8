/*
 * Checks decodeBlurHash by the pixels and size of the image it returns, or by a null image for bad
 * input.
 */
#include "ui/quillane/ui/document/editor/view/blurhash.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(BlurHashTest, AHashWithoutDetailsIsItsColourAllOver) {
    // Size flag 0 (one component), maximum 0, colour 0x00A050 in four base-83 digits.
    const QImage image = decodeBlurHash(QStringLiteral("0005{c"));
    // Stops the test here on a null image, which has no pixels to compare below.
    ASSERT_FALSE(image.isNull());
    // No size was passed, so this also fixes the default.
    EXPECT_EQ(image.size(), QSize(32, 32));
    const QRgb colour = image.pixel(0, 0);
    for (const QPoint p : {QPoint(31, 0), QPoint(0, 31), QPoint(16, 16), QPoint(31, 31)}) EXPECT_EQ(image.pixel(p), colour);
    EXPECT_EQ(qRed(colour), 0);
    EXPECT_EQ(qGreen(colour), 0xA0);
    EXPECT_EQ(qBlue(colour), 0x50);
}

TEST(BlurHashTest, DetailsVaryThePicture) {
    const QImage image = decodeBlurHash(QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj"), 32, 32);
    ASSERT_FALSE(image.isNull());
    EXPECT_NE(image.pixel(0, 0), image.pixel(31, 31));
    EXPECT_NE(image.pixel(0, 16), image.pixel(31, 16));
}

TEST(BlurHashTest, MalformedHashesGiveNoPicture) {
    // Covers empty and short hashes, ones a character off the working lengths, and right lengths
    // with a bad character.
    for (const char* hash : {"", "00", "0005{", "0005{cX", "LEHV6nWB2yk8pyo0adR*.7kCMdn", "00\"5{c", "LEHV6nWB2yk8pyo0adR*.7kCMdn!"}) {
        SCOPED_TRACE(hash);
        EXPECT_TRUE(decodeBlurHash(QString::fromLatin1(hash)).isNull());
    }
    // A good hash still gives nothing at zero width.
    EXPECT_TRUE(decodeBlurHash(QStringLiteral("0005{c"), 0, 32).isNull());
}

}  // namespace
}  // namespace quillane
