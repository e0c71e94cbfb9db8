#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <vector>

class QPainter;

namespace quillane {

// One pill of a recorded message's waveform.
struct AudioWaveformBar {
    QRectF rect;
    double radius = 0;
    QColor color;
    friend bool operator==(const AudioWaveformBar&, const AudioWaveformBar&) = default;
};

// The spacing the played-part test counts bars by: (W − 500) / 500 × 22 + 10 when there are
// fewer amplitudes than W / 5 (integer division), else (500 − W) / W + 4.5.
double audioWaveformSpacing(int count, double width);

// The bars of a recorded message: one 2-pixel pill per amplitude, every 5 pixels, 6 pixels tall
// (amplitudes under 0.012) or amplitude × 32 + 6, centred on the middle line; bars before the
// played part (ceil(W × progress) pixels, counted by the spacing above) in the colour, the rest
// in the colour at alpha 0.6; nothing is played at progress 0.
std::vector<AudioWaveformBar> audioWaveformBars(const std::vector<double>& data, double progress, QSizeF size,
                                                QColor color);

// Draws the bars; the player replaces the painting surface at every change, so it never asks
// for a repaint itself.
class AudioWaveformPainter {
public:
    AudioWaveformPainter(std::vector<double> data, double progress, QColor color)
        : data_(std::move(data)), progress_(progress), color_(color) {}
    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const AudioWaveformPainter&) const { return false; }

private:
    std::vector<double> data_;
    double progress_;
    QColor color_;
};

// A surface that shows one painter (the chat player makes a new one per progress).
class AudioWaveformView final : public QWidget {
    Q_OBJECT
public:
    AudioWaveformView(AudioWaveformPainter painter, QWidget* parent = nullptr);
    void setPainter(AudioWaveformPainter painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioWaveformPainter painter_;
};

}  // namespace quillane
