/*
 * Pins the size, place and colour of the waveform's bars, first as computed values and then as
 * painted pixels.
 */
#include "ui/quillane/design_system/components/audio_waveform/audio_waveform_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillane {
namespace {

const QColor blue = QColor::fromRgba(0xFF2196F3);

TEST(AudioWaveform, BarLengthsAndPlaces) {
    // Length is amplitude * 32 + 6, so 0.5 gives 16 + 6 = 22. The 0.005 case expects a flat 6, not
    // 6.16: very small amplitudes add nothing, while 0.012 already does.
    struct Case {
        double amplitude;
        double length;
    } cases[] = {{0.005, 6}, {0.0, 6}, {0.012, 0.012 * 32 + 6}, {0.5, 22}, {1.0, 38}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        const auto bars = audioWaveformBars({0.2, c.amplitude}, 0, QSizeF(300, 40), blue);
        EXPECT_DOUBLE_EQ(bars[1].rect.height(), c.length);
        EXPECT_DOUBLE_EQ(bars[1].rect.width(), 2);
        EXPECT_DOUBLE_EQ(bars[1].rect.center().x(), 5 + c.amplitude);
        EXPECT_DOUBLE_EQ(bars[1].rect.center().y(), 20);
        EXPECT_EQ(bars[1].radius, 12);
    }
}

TEST(AudioWaveform, SpacingOfTheProgressTest) {
    // At width 500, 100 samples give 4.5 and 99 give 10, so the rule changes between those counts.
    // The last case works out to -0.5 + 4.5 = 4.
    struct Case {
        int count;
        double width;
        double spacing;
    } cases[] = {{100, 500, 4.5}, {99, 500, 10}, {50, 1000, 32}, {300, 1000, (500 - 1000) / 1000.0 + 4.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(audioWaveformSpacing(c.count, c.width), c.spacing);
}

TEST(AudioWaveform, PlayedBarsInTheColourTheRestDimmed) {
    QColor dimmed = blue;
    dimmed.setAlphaF(0.6);
    const std::vector<double> data(100, 0.3);
    // Half progress ends at bar 55, not 49: the split follows the position across the width, and
    // 250 / 4.5 is about 55.6.
    struct Case {
        double progress;
        int lastPlayed;  // -1: none
    } cases[] = {{0, -1}, {0.5, 55}, {1, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const auto bars = audioWaveformBars(data, c.progress, QSizeF(500, 40), blue);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(bars[i].color, i <= c.lastPlayed ? blue : dimmed) << i;
    }
    // Painted: a played pill in the colour, a dimmed one lighter.
    QImage image(500, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    AudioWaveformPainter(data, 0.5, blue).paint(painter, image.size());
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 20), blue);  // bar 1 spans x 4.3 .. 6.3
    EXPECT_NE(image.pixelColor(5 * 80, 20), blue);
    // A bar of 15.6 centred on y 20 spans 12.2 to 27.8, so y 2 is background.
    EXPECT_EQ(image.pixelColor(5 * 80, 2), QColor(Qt::white));  // 15.6 px tall bars
}

}  // namespace
}  // namespace quillane
