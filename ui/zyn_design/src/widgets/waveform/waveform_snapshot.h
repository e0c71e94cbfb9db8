#pragma once

#include "ui/zyn_utils/local_date_time.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zyn {

// What the voice capture is doing; the live waveform draws each state its own way.
enum class WaveformState { inactive, waiting, talking, paused, sad, smile, processing };

// "WaveformState.<name>".
QString toString(WaveformState state);

// The loudness of one captured chunk of audio: ten levels (0 to 1) of ten equal slices in time
// order, and whether every slice peaks below the silence threshold.
struct WaveformSnapshot {
    static constexpr double silenceThreshold = 0.2;
    static constexpr int segmentCount = 10;

    std::vector<double> audioSegments;
    bool isSilence = true;
    LocalDateTime timestamp = LocalDateTime::now();

    // Ten levels of 0, silent, at the epoch.
    static const WaveformSnapshot& empty();
    // From 16-bit signed little-endian mono PCM; stamped now.
    static WaveformSnapshot fromAudioByteData(const QByteArray& bytes);
    // Two sources of one moment joined: the louder level of each slice, silence recomputed.
    static WaveformSnapshot louderOf(const WaveformSnapshot& a, const WaveformSnapshot& b);

    QString toString() const;
    friend bool operator==(const WaveformSnapshot&, const WaveformSnapshot&) = default;
};

// The ten levels of a chunk: each sample's level is 10 × |s / 32767|^1.4 clamped to 0..1, and a
// slice's level is the largest sample level of its n / 10 samples; the remainder of the
// division is ignored. A chunk of fewer than ten samples gives ten zeros; an odd last byte
// (without its partner) is ignored.
std::vector<double> convertToWaveformValues(const QByteArray& bytes);

}  // namespace zyn
