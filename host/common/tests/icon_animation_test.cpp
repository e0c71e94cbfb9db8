/*
 * Checks how two app icons are blended, when a pair of icon files qualifies for the animation, and
 * which levels the animation steps through. The levels in the frame list are those blend_icons
 * takes: 0 shows the first icon and 255 the second.
 */
#include "host/common/icon_animation.h"
#include "host/common/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillane::host {
namespace {

QImage filled(QSize size, QImage::Format format, uchar byte) {
    QImage image(size, format);
    // A new QImage has undefined contents, so all its bytes are set, any row padding included.
    std::memset(image.bits(), byte, std::size_t(image.sizeInBytes()));
    return image;
}

TEST(IconAnimation, BlendsBytewiseWithTruncation) {
    const QImage black = filled({4, 4}, QImage::Format_ARGB32, 0);
    const QImage white = filled({4, 4}, QImage::Format_ARGB32, 255);
    struct Case {
        const QImage& from;
        const QImage& to;
        int level;
        uchar expected;
    };
    // At level 128 the two directions give 128 and 127, which add up to 255; levels 0 and 255
    // reproduce one icon exactly.
    const Case cases[] = {{black, white, 128, 128}, {white, black, 128, 127}, {black, white, 0, 0},
                          {black, white, 255, 255}, {white, black, 255, 0}};
    for (const auto& c : cases) {
        auto blended = blend_icons(c.from, c.to, c.level);
        ASSERT_TRUE(blended);
        EXPECT_EQ(blended->constBits()[5], c.expected) << c.level;
    }
}

TEST(IconAnimation, RefusesIconsOfDifferentLayouts) {
    const QImage base = filled({4, 4}, QImage::Format_ARGB32, 1);
    // One difference at a time: first the size, then the format. The last pair is alike, but null.
    EXPECT_FALSE(blend_icons(base, filled({2, 2}, QImage::Format_ARGB32, 1), 10));
    EXPECT_FALSE(blend_icons(base, filled({4, 4}, QImage::Format_RGB888, 1), 10));
    EXPECT_FALSE(blend_icons(QImage(), QImage(), 10));
}

TEST(IconAnimation, NeedsBothIcons256PixelsWideAndAlike) {
    struct Case {
        int normal_width;   // 0: no file
        int highlighted_width;
        bool animated;
    };
    const Case cases[] = {{256, 256, true}, {128, 128, false}, {512, 512, false}, {256, 128, false}, {256, 0, false},
                          {0, 256, false}};
    for (const auto& c : cases) {
        // A new folder for each case, so no icon of an earlier case is found.
        testing::TempFolder folder;
        const QString path = QString::fromStdString(folder.path());
        if (c.normal_width) filled({c.normal_width, c.normal_width}, QImage::Format_ARGB32, 10).save(path + "/AppIcon.png");
        if (c.highlighted_width)
            filled({c.highlighted_width, c.highlighted_width}, QImage::Format_ARGB32, 200).save(path + "/AppIcon-on.png");
        auto icons = load_app_icons(path);
        EXPECT_EQ(icons.has_value(), c.animated) << c.normal_width << " " << c.highlighted_width;
        if (icons) {
            // Compared with the icon as loaded, not with the fill byte, so a conversion on saving
            // or loading does not matter.
            EXPECT_EQ(blend_icons(icons->normal, icons->highlighted, 255)->pixel(3, 3), icons->highlighted.pixel(3, 3));
        }
    }
}

TEST(IconAnimation, GlowsUpHoldsAndFadesBackIn45Frames) {
    const auto frames = icon_animation_frames();
    ASSERT_EQ(frames.size(), 45u);
    EXPECT_EQ(frames[0], (IconFrame{0, 0}));
    EXPECT_EQ(frames[1], (IconFrame{15, 1}));
    // The level rises by 15 a frame up to 255 at index 17, and index 18 holds it with 2000.
    EXPECT_EQ(frames[16], (IconFrame{240, 1}));
    EXPECT_EQ(frames[17], (IconFrame{255, 1}));
    EXPECT_EQ(frames[18], (IconFrame{255, 2000}));
    EXPECT_EQ(frames[19], (IconFrame{245, 30}));
    // It falls by 10 a frame from index 19: 255 - 25 * 10 = 5 here. The next step would give -5,
    // so the last frame stops at 0.
    EXPECT_EQ(frames[43], (IconFrame{5, 30}));
    EXPECT_EQ(frames[44], (IconFrame{0, 30}));
}

}  // namespace
}  // namespace quillane::host
