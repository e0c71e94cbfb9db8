/*
 * Reduces raw PCM chunks to ten peak levels and wraps them in timestamped snapshots that can be
 * merged and printed. Captured bytes go through the level conversion, and the silence test then
 * runs on its result. Merging runs the same test on the joined levels, so the flag agrees with the
 * levels in both paths.
 */
#include "ui/zyn_design/src/widgets/waveform/waveform_snapshot.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zyn {

QString toString(WaveformState state) {
    // Indexed by the enum's numeric value, so the names must stay in the declaration order of
    // WaveformState.
    static const char* const names[] = {"inactive", "waiting", "talking", "paused", "sad", "smile", "processing"};
    return QStringLiteral("WaveformState.") + QLatin1String(names[static_cast<int>(state)]);
}

namespace {

bool silent(const std::vector<double>& levels) {
    // The comparison is strict: a slice at exactly 0.2 counts as sound. An empty list counts as
    // silent.
    return std::all_of(levels.begin(), levels.end(), [](double l) { return l < WaveformSnapshot::silenceThreshold; });
}

QString formatLevel(double value) {
    // Integral values keep their ".0", as doubles print in the rest of the system.
    QString text = QString::number(value, 'g', 17);
    if (!text.contains('.') && !text.contains('e')) text += ".0";
    return text;
}

}  // namespace

std::vector<double> convertToWaveformValues(const QByteArray& bytes) {
    const qsizetype samples = bytes.size() / 2;
    // 1605 bytes hold 802 samples, so a slice is 80 samples and the last two are left out.
    const qsizetype bucket = samples / WaveformSnapshot::segmentCount;
    std::vector<double> levels(WaveformSnapshot::segmentCount, 0.0);
    if (bucket == 0) return levels;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (int k = 0; k < WaveformSnapshot::segmentCount; ++k) {
        double peak = 0;
        for (qsizetype i = k * bucket; i < (k + 1) * bucket; ++i) {
            // The bytes are read unsigned so that the low one cannot sign-extend into the high
            // one; the cast then restores the sign.
            const auto sample = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
            const double v = std::abs(sample / 32767.0);
            // The clamp also covers -32768, whose magnitude is just above 1. The curve reaches 1
            // at about 19% of full scale and the 0.2 threshold at about 6%.
            peak = std::max(peak, std::clamp(10.0 * std::pow(v, 1.4), 0.0, 1.0));
        }
        levels[k] = peak;
    }
    return levels;
}

const WaveformSnapshot& WaveformSnapshot::empty() {
    static const WaveformSnapshot value{std::vector<double>(segmentCount, 0.0), true,
                                        LocalDateTime::fromMicrosecondsSinceEpoch(0)};
    return value;
}

WaveformSnapshot WaveformSnapshot::fromAudioByteData(const QByteArray& bytes) {
    auto levels = convertToWaveformValues(bytes);
    // Must be computed before the levels are moved into the result.
    const bool isSilent = silent(levels);
    return {std::move(levels), isSilent, LocalDateTime::now()};
}

WaveformSnapshot WaveformSnapshot::louderOf(const WaveformSnapshot& a, const WaveformSnapshot& b) {
    std::vector<double> levels(segmentCount, 0.0);
    for (int i = 0; i < segmentCount; ++i) {
        // A source with fewer than ten levels counts as 0 in the slices it lacks.
        levels[i] = std::max(i < int(a.audioSegments.size()) ? a.audioSegments[i] : 0.0,
                             i < int(b.audioSegments.size()) ? b.audioSegments[i] : 0.0);
    }
    const bool isSilent = silent(levels);
    return {std::move(levels), isSilent, std::max(a.timestamp, b.timestamp)};
}

QString WaveformSnapshot::toString() const {
    QStringList levels;
    for (double level : audioSegments) levels << formatLevel(level);
    return QStringLiteral("WaveformSnapshot(audioSegments: [") + levels.join(", ") + "], isSilence: " +
           (isSilence ? "true" : "false") + ", timestamp: " + timestamp.toString() + ")";
}

}  // namespace zyn
