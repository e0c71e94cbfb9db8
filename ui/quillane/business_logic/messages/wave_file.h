#pragma once

#include <QByteArray>

#include <optional>

namespace quillane {

// A WAV file of 16-bit little-endian mono samples at `rate` per second: the 44-byte header, then
// the samples as given.
QByteArray pcm16MonoWav(const QByteArray& samples, int rate);

// The samples of a WAV file and how to read them.
struct WavSamples {
    enum class Encoding { unsigned8, signed16, signed32, float32 };
    Encoding encoding = Encoding::signed16;
    int channels = 1;
    int rate = 0;
    // The data chunk, whole frames only.
    QByteArray samples;
};

// The samples of a RIFF/WAVE file of integer PCM (8, 16 or 32 bits) or 32-bit float, one or two
// channels; none for anything else or for a file cut short before its data chunk.
std::optional<WavSamples> readWav(const QByteArray& file);

}  // namespace quillane
