#pragma once

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/widgets/waveform/waveform_snapshot.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kit {
class Random;
}

namespace zyn {

constexpr int waveformBarCount = 10;
using WaveformLevels = std::array<double, waveformBarCount>;

// What one frame of the live waveform is drawn from.
struct WaveformPaintInput {
    WaveformLevels levels{};
    WaveformState state = WaveformState::inactive;
    WaveformState previousState = WaveformState::inactive;
    double waitingValue = 0;
    double processingValue = 0;
    double transitionValue = 0;  // already eased in-out
    double pauseValue = 0;       // already eased in-out
    bool hasSound = false;
    std::int64_t soundChangedAtMicros = 0;
    std::int64_t nowMicros = 0;
    bool isLightAppearance = true;
    QSizeF size;
};

// The painter's memory from frame to frame and its random look of the talking bars.
struct WaveformBarMemory {
    std::array<bool, waveformBarCount> purpleVisibility{};
    std::array<double, waveformBarCount> redHeightFactors{};
    std::array<double, waveformBarCount> purpleHeightFactors{};
    std::array<bool, waveformBarCount> purpleOnTop{};
    std::array<double, waveformBarCount> purpleAnimationProgress{};
    std::array<bool, waveformBarCount> previousPurpleVisibility{};
    std::array<double, waveformBarCount> previousHeights{};

    // Fresh memory for a size: every bar last drawn as a dot.
    static WaveformBarMemory forSize(QSizeF size);
};

// Draws new random factors: heights, top or bottom, and which six bars get a purple layer
// (shuffled, then adjacent pairs broken up where the row allows); a bar whose purple flag did
// not change keeps its purple progress.
void shuffleWaveformLook(WaveformBarMemory& memory, kit::Random& random);
// The flags of six purple bars after a shuffle, adjacent ones moved apart where possible.
std::array<bool, waveformBarCount> spreadPurpleBars(std::array<bool, waveformBarCount> flags);

// The bar width for a drawing width: (W − 22) / 10.
double waveformBarWidth(double width);
// The transition progress for the eased transition value.
double waveformTransitionProgress(WaveformState state, WaveformState previous, double x);
// The colour of a state for bar i (the processing shimmer depends on the bar).
QColor waveformStateColor(WaveformState state, int bar, double processingValue, const ColorScheme& scheme);
// The tilt of the drawing in a state, in radians.
double waveformTilt(WaveformState state);

// One bar as drawn: the pill, its fill (the state colour), and while talking the red and
// purple layers clipped to the pill.
struct WaveformBarShape {
    QRectF pill;
    QColor color;
    std::optional<QRectF> red;
    std::optional<QRectF> purple;
    QColor purpleColor;
    bool purpleMultiply = true;  // multiply in the light appearance, lighten otherwise
};

struct WaveformFrame {
    std::vector<WaveformBarShape> bars;
    std::vector<QRectF> eyes;
    QColor eyeColor;
};

// The frame's geometry and colours; writes each bar's drawn height and purple progress into
// the memory, so the next frame continues from this one.
WaveformFrame computeWaveformFrame(const WaveformPaintInput& input, const ColorScheme& scheme, WaveformBarMemory& memory);
void paintWaveformFrame(QPainter& painter, const WaveformFrame& frame);

}  // namespace zyn
