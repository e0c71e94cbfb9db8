/*
 * Writes recorded samples as a WAV file and reads WAV files back into samples plus the format
 * needed to interpret them. The writer lays out one fixed header, while the reader walks the
 * chunks in whatever number they come, remembers the format chunk and returns at the first data
 * chunk. Both go through explicit little-endian conversion, so the result does not depend on the
 * machine's byte order.
 */
#include "ui/quillane/business_logic/messages/wave_file.h"

#include <QtEndian>

namespace quillane {

QByteArray pcm16MonoWav(const QByteArray& samples, int rate) {
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. With 32000 bytes of samples it is 32036, in a file of 32044
    // bytes.
    u32(36 + static_cast<quint32>(samples.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<quint32>(rate));
    // Bytes per second: one channel of two bytes, so 32000 at a rate of 16000. The next two values
    // are the bytes per frame and the bits per sample.
    u32(static_cast<quint32>(rate) * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(static_cast<quint32>(samples.size()));
    wav.append(samples);
    return wav;
}

std::optional<WavSamples> readWav(const QByteArray& file) {
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") return std::nullopt;
    std::optional<WavSamples> format;
    qsizetype at = 12;
    // A chunk needs its full 8-byte header, a four-letter id and a size, to be looked at.
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > file.size()) return std::nullopt;
            const char* f = file.constData() + body;
            quint16 tag = qFromLittleEndian<quint16>(f);
            const int channels = qFromLittleEndian<quint16>(f + 2);
            const int rate = static_cast<int>(qFromLittleEndian<quint32>(f + 4));
            const int bits = qFromLittleEndian<quint16>(f + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format's first two bytes.
            if (tag == 0xFFFE && size >= 40 && body + 26 <= file.size()) tag = qFromLittleEndian<quint16>(f + 24);
            WavSamples wav;
            if (tag == 1 && bits == 8) {
                wav.encoding = WavSamples::Encoding::unsigned8;
            } else if (tag == 1 && bits == 16) {
                wav.encoding = WavSamples::Encoding::signed16;
            } else if (tag == 1 && bits == 32) {
                wav.encoding = WavSamples::Encoding::signed32;
            } else if (tag == 3 && bits == 32) {
                wav.encoding = WavSamples::Encoding::float32;
            } else {
                return std::nullopt;
            }
            // A rate too large for int turns negative in the cast above and is refused here by the
            // lower bound.
            if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000) return std::nullopt;
            wav.channels = channels;
            wav.rate = rate;
            format = wav;
        } else if (id == "data") {
            // Without a format the frame size is unknown, so a data chunk that comes first is
            // refused.
            if (!format) return std::nullopt;
            const int frameBytes = format->channels * (format->encoding == WavSamples::Encoding::unsigned8    ? 1
                                                       : format->encoding == WavSamples::Encoding::signed16 ? 2
                                                                                                            : 4);
            // The stated size may exceed what the file holds, so it is cut to the bytes present
            // and then to whole frames. With a size of 100, 51 bytes left and 4-byte frames
            // (16-bit stereo), 48 bytes are kept.
            const qsizetype available = std::min<qsizetype>(size, file.size() - body);
            format->samples = file.mid(body, available - available % frameBytes);
            return format;
        }
        // Also steps over chunks of other kinds. A chunk at 36 with size 5 has its body at 44, and
        // the next one starts at 50.
        at = body + size + (size % 2);  // chunks are padded to an even length
    }
    return std::nullopt;
}

}  // namespace quillane
