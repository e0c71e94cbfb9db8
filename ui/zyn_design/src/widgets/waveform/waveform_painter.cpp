/*
 * Turns the state, levels and clock values of one moment into shapes and colours, then draws them.
 * computeWaveformFrame does the geometry and paintWaveformFrame only paints its result. Bar
 * heights and purple progress carry over from frame to frame in WaveformBarMemory, which must be
 * sized and shuffled before the first frame and is updated by each computation.
 */
#include "ui/zyn_design/src/widgets/waveform/waveform_painter.h"

#include "kit/async/random.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/curves.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zyn {

namespace {

constexpr double purpleShare = 0.6;
constexpr double tilt = 0.0698;

bool isFace(WaveformState s) { return s == WaveformState::smile || s == WaveformState::sad; }

}  // namespace

WaveformBarMemory WaveformBarMemory::forSize(QSizeF size) {
    WaveformBarMemory memory;
    memory.previousHeights.fill(waveformBarWidth(size.width()));
    return memory;
}

// The 22 is nine gaps of 2 between the bars plus a margin of 2 at both ends. A width of 222 gives
// bars of 20, the last one from x = 200 to 220. Widths below 22 give a negative result.
double waveformBarWidth(double width) { return (width - 22) / waveformBarCount; }

// Moves the second of two neighbouring flags to the next free place on the right, keeping their
// number: 1110010101 becomes 1010101011. A pair with no free place to its right stays, as the last
// two do here.
std::array<bool, waveformBarCount> spreadPurpleBars(std::array<bool, waveformBarCount> flags) {
    for (int i = 0; i + 1 < waveformBarCount; ++i) {
        if (!(flags[i] && flags[i + 1])) continue;
        // The first free place after the run that starts at i + 2.
        int j = i + 2;
        while (j < waveformBarCount && flags[j]) ++j;
        if (j < waveformBarCount) {
            flags[i + 1] = false;
            flags[j] = true;
        }
    }
    return flags;
}

// The order of the draws is part of the result: changing it gives another look for the same seed.
void shuffleWaveformLook(WaveformBarMemory& memory, kit::Random& random) {
    for (int i = 0; i < waveformBarCount; ++i) {
        memory.redHeightFactors[i] = random.nextDouble();
        memory.purpleHeightFactors[i] = random.nextDouble();
        memory.purpleOnTop[i] = random.nextInt(2) == 1;
    }
    std::array<bool, waveformBarCount> flags{};
    for (int i = 0; i < int(waveformBarCount * purpleShare); ++i) flags[i] = true;
    // Fisher-Yates shuffle: the number of purple bars stays at six, only their places change.
    for (int i = waveformBarCount - 1; i > 0; --i) std::swap(flags[i], flags[random.nextInt(i + 1)]);
    memory.purpleVisibility = spreadPurpleBars(flags);
    for (int i = 0; i < waveformBarCount; ++i) {
        // Bars that keep their visibility also keep their progress, so their purple layer does not
        // restart.
        if (memory.previousPurpleVisibility[i] != memory.purpleVisibility[i]) memory.purpleAnimationProgress[i] = 0;
    }
}

double waveformTransitionProgress(WaveformState state, WaveformState previous, double x) {
    if (state != WaveformState::paused && previous != WaveformState::paused && state == WaveformState::waiting) {
        if (previous == WaveformState::smile) return kit::Curve::cubic(0.215, 0.61, 0.355, 1.0).transform(x);
        return kit::curves::easeInOutCubic().transform(x);
    }
    return kit::curves::easeInOut().transform(x);
}

QColor waveformStateColor(WaveformState state, int bar, double processingValue, const ColorScheme& scheme) {
    switch (state) {
    case WaveformState::talking:
    case WaveformState::sad:
        return accentRed();
    case WaveformState::smile:
        return scheme.green;
    case WaveformState::processing: {
        // Each bar runs 1.4 / 22 of a loop behind the one before it. It starts at the full text
        // colour, fades to the faint one in the first third and stays faint. For bar 5 at 0.1, m
        // is -0.218, wrapped to 0.782, which is faint; bar 0 is then 30% faded.
        double m = std::fmod(processingValue - bar * 1.4 / 22, 1.0);
        if (m < 0) m += 1;
        QColor faint = scheme.textPrimary;
        faint.setAlpha(25);
        return kit::lerpColor(scheme.textPrimary, faint, std::clamp(m * 3, 0.0, 1.0));
    }
    default:
        return kit::alphaBlend(scheme.fillStrong, scheme.backgroundSecondary);
    }
}

double waveformTilt(WaveformState state) {
    if (state == WaveformState::smile) return tilt;
    if (state == WaveformState::sad) return -tilt;
    return 0;
}

WaveformFrame computeWaveformFrame(const WaveformPaintInput& in, const ColorScheme& scheme, WaveformBarMemory& memory) {
    const double W = in.size.width(), H = in.size.height();
    const double b = waveformBarWidth(W);
    const double p = waveformTransitionProgress(in.state, in.previousState, in.transitionValue);
    const double s = double((in.nowMicros - in.soundChangedAtMicros) / 1000) / 1000.0;
    const auto barColor = [&](int i) {
        return kit::lerpColor(waveformStateColor(in.previousState, i, in.processingValue, scheme),
                              waveformStateColor(in.state, i, in.processingValue, scheme), p);
    };
    const auto pillAt = [&](int i, double height, double centreY) {
        const double x = (b + 2) * i + 2;
        return QRectF(x, centreY - height / 2, b, height);
    };
    WaveformFrame frame;
    if (isFace(in.state)) {
        const double y0 = H / 2 - 55 - b / 2;
        // The eyes open with p: from zero height at 1.6 * b below y0 they grow to 1.6 * b while
        // their top rises to y0.
        const double e = 1.6 * b * p;
        const double top = y0 + (1.6 * b - e) * (1 - p);
        for (int i : {3, 6}) frame.eyes.push_back(QRectF((b + 2) * i + 2, top, b, e));
        frame.eyeColor = barColor(0);
        frame.eyeColor.setAlpha(int(p * 255));
    }
    for (int i = 0; i < waveformBarCount; ++i) {
        WaveformBarShape bar;
        bar.color = barColor(i);
        double height = b;
        double centreY = H / 2;
        switch (in.state) {
        case WaveformState::smile:
        case WaveformState::sad: {
            if (i < 2 || i > 7) {
                bar.color = Qt::transparent;
                break;
            }
            double l;
            if (i == 2 || i == 7) {
                l = 1.05 * b;
            } else {
                // A parabola, lowest in the middle: l is 0.432 * b for bars 3 and 6 and 0.048 * b
                // for bars 4 and 5. With y growing downwards, a smile puts the middle bars lowest
                // (1.752 * b below the centre, against 0.75 * b at the ends) and a sad face puts
                // them highest.
                const double e = (i - 2) / 5.0 - 0.5;
                l = 1.2 * b * 4 * e * e;
            }
            const double h = in.state == WaveformState::smile ? 1.8 * b - l : 0.6 * b + l;
            centreY = H / 2 + h * p;
            break;
        }
        case WaveformState::waiting: {
            // Ranges from b to 2.5 * b. A phase step of a tenth of a turn per bar fits one whole
            // wave across the ten bars.
            const double t = b + 1.5 * b * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * in.waitingValue + i * std::numbers::pi / 5));
            height = b + (t - b) * p;
            break;
        }
        case WaveformState::talking: {
            const double level = in.levels[i];
            // C follows the loudness, from b at level 0 to H at level 1; q is the idle wave,
            // between b and 1.5 * b. They cross-fade for 0.3 s after sound starts or stops.
            const double C = b + (H - b) * level;
            const double q = b * (1 + (1 - std::cos(2 * std::numbers::pi * std::fmod(in.waitingValue + i / 10.0, 1.0))) / 4);
            const double d = std::clamp(s / 0.3, 0.0, 1.0);
            const double t = in.hasSound ? q * (1 - d) + C * d : C * (1 - d) + q * d;
            const double f = b + (t - b) * p;
            height = f;
            const bool purple = memory.purpleVisibility[i];
            const double c = purple ? std::max(b, (0.2 + 0.8 * memory.redHeightFactors[i]) * f) : f;
            const double F = std::max(b, (0.4 + 0.6 * memory.purpleHeightFactors[i]) * f);
            const double o = purple ? std::min(c, F) : 0;
            // c + F - o equals the larger of the two layers; m shrinks them if that exceeds the
            // pill.
            const double G = purple ? c + F - o : f;
            const double m = G > f ? f / G : 1;
            const double k = std::clamp(s / 0.4, 0.0, 1.0);
            // The result is stored and blended again in the next frame, so the pace depends on the
            // number of frames. From 0.4 s on, k is 1 and the progress is exactly 1 with sound or
            // 0 without.
            const double j = memory.purpleAnimationProgress[i] * (1 - k) + (in.hasSound ? 1.0 : 0.0) * k;
            memory.purpleAnimationProgress[i] = j;
            const double eased = kit::curves::easeInOut().transform(std::clamp(j, 0.0, 1.0));
            const QRectF pill = pillAt(i, f, H / 2);
            const double K = F * m * eased;
            QRectF red = pill;
            if (purple && eased > 0) {
                if (memory.purpleOnTop[i]) {
                    bar.purple = QRectF(pill.left(), pill.top(), pill.width(), K);
                    // With f = 40, c = 16, F = 28 and full progress, purple covers 0 to 28 from
                    // the top and red 12 to 40, overlapping by 16. While purple is still small,
                    // red fills the whole pill.
                    red.setTop(std::max(pill.top(), pill.top() + K - o * m));
                } else {
                    bar.purple = QRectF(pill.left(), pill.bottom() - K, pill.width(), K);
                    red.setBottom(std::min(pill.bottom(), pill.bottom() - K + o * m));
                }
                bar.purpleColor = scheme.purple;
                bar.purpleColor.setAlphaF(eased);
                bar.purpleMultiply = in.isLightAppearance;
            }
            // A set red layer is also what tells paintWaveformFrame to draw layers instead of a
            // plain pill.
            bar.red = red;
            bar.color = Qt::transparent;  // the layers fill the pill
            break;
        }
        case WaveformState::paused:
            // Shrinks from the height of the last frame, not from a fixed start, so the steps
            // compound; never below a dot.
            height = std::max(b, memory.previousHeights[i] * (1 - in.pauseValue) + in.pauseValue * b);
            break;
        case WaveformState::processing:
        case WaveformState::inactive:
            if (in.previousState == WaveformState::paused) {
                height = std::max(b, memory.previousHeights[i] * (1 - in.pauseValue) + in.pauseValue * b);
            } else {
                height = std::max(b, memory.previousHeights[i] * (1 - p) + p * b);
            }
            break;
        }
        bar.pill = pillAt(i, height, centreY);
        // Stored in every state, so that a following pause, processing or inactive state shrinks
        // from what was last drawn.
        memory.previousHeights[i] = height;
        frame.bars.push_back(bar);
    }
    return frame;
}

void paintWaveformFrame(QPainter& painter, const WaveformFrame& frame) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const QRectF& eye : frame.eyes) {
        painter.setBrush(frame.eyeColor);
        painter.drawRoundedRect(eye, eye.width() / 2, std::min(eye.width(), eye.height()) / 2);
    }
    for (const auto& bar : frame.bars) {
        const double r = bar.pill.width() / 2;
        QPainterPath pill;
        pill.addRoundedRect(bar.pill, r, std::min(r, bar.pill.height() / 2));
        if (!bar.red) {
            painter.fillPath(pill, bar.color);
            continue;
        }
        // The clip rounds the rectangular layers to the pill; the matching restore drops it and
        // the blend mode before the next bar.
        painter.save();
        painter.setClipPath(pill);
        painter.fillRect(*bar.red, accentRed());
        if (bar.purple) {
            painter.setCompositionMode(bar.purpleMultiply ? QPainter::CompositionMode_Multiply
                                                          : QPainter::CompositionMode_Lighten);
            painter.fillRect(*bar.purple, bar.purpleColor);
        }
        painter.restore();
    }
    painter.restore();
}

}  // namespace zyn
