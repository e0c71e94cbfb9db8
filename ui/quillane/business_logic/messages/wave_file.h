#pragma once

#include <QByteArray>

namespace quillane {

// A WAV file of 16-bit little-endian mono samples at `rate` per second: the 44-byte header, then
// the samples as given.
QByteArray pcm16MonoWav(const QByteArray& samples, int rate);

}  // namespace quillane
