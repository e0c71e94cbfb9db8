/*
 * Turns a recorded message's amplitudes and progress into coloured pills and draws them.
 * audioWaveformBars() does the geometry and colouring without a painter; AudioWaveformPainter runs
 * it again at each paint for the size it is given, and AudioWaveformView passes its own size, so a
 * resized view gets its bars laid out anew. Progress moves on only when the view is handed a new
 * painter.
 */
#include "ui/quillane/design_system/components/audio_waveform/audio_waveform_painter.h"

#include <QPainter>

#include <cmath>

namespace quillane {

namespace {

constexpr double barWidth = 2;
constexpr double barStep = 5;
// More than half a bar's width, so paint() cuts it to 1 pixel and the bar's ends come out round.
constexpr double cornerRadius = 12;
constexpr double dimmedAlpha = 0.6;

}  // namespace

double audioWaveformSpacing(int count, double width) {
    if (count < static_cast<int>(width) / 5) return (width - 500) / 500 * 22 + 10;
    return (500 - width) / width + 4.5;
}

std::vector<AudioWaveformBar> audioWaveformBars(const std::vector<double>& data, double progress, QSizeF size,
                                                QColor color) {
    const double played = std::ceil(size.width() * progress);
    const double spacing = audioWaveformSpacing(static_cast<int>(data.size()), size.width());
    QColor dimmed = color;
    dimmed.setAlphaF(dimmedAlpha);
    std::vector<AudioWaveformBar> bars;
    bars.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const double a = data[i];
        const double length = a >= 0.012 ? a * 32 + 6 : 6;
        const QPointF centre(barStep * double(i) + a, size.height() / 2);
        const QRectF rect(centre.x() - barWidth / 2, centre.y() - length / 2, barWidth, length);
        // With 100 bars, width 200 and progress 0.5, played is 100 and the spacing is 300 / 200 +
        // 4.5 = 6, so bars 0 to 16 (16 × 6 = 96) take the full colour and bar 17 (102) is dimmed.
        const bool isPlayed = progress > 0 && double(i) * spacing < played;
        bars.push_back({rect, cornerRadius, isPlayed ? color : dimmed});
    }
    return bars;
}

void AudioWaveformPainter::paint(QPainter& painter, QSizeF size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto& bar : audioWaveformBars(data_, progress_, size, color_)) {
        painter.setBrush(bar.color);
        // A radius beyond half the box draws the full pill.
        const double r = std::min({bar.radius, bar.rect.width() / 2, bar.rect.height() / 2});
        painter.drawRoundedRect(bar.rect, r, r);
    }
    painter.restore();
}

AudioWaveformView::AudioWaveformView(AudioWaveformPainter painter, QWidget* parent)
    : QWidget(parent), painter_(std::move(painter)) {}

void AudioWaveformView::setPainter(AudioWaveformPainter painter) {
    painter_ = std::move(painter);
    // The repaint is requested here for each new painter; shouldRepaint() is not consulted.
    update();
}

void AudioWaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_.paint(painter, size());
}

}  // namespace quillane

#include "moc_audio_waveform_painter.cpp"
