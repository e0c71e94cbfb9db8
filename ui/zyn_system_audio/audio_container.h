#pragma once

#include "ui/zyn_utils/native_interface_map_utils.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace zyn {

enum class AudioSource { system, mic };

// "system" or "mic"; "AudioSource.system" as text.
QString audioSourceName(AudioSource source);
QString toString(AudioSource source);

// One packet of captured sound: 16-bit, 16 kHz, mono samples of one source, stamped with the
// time since the first packet of the capture.
struct AudioContainer {
    AudioSource source = AudioSource::system;
    std::chrono::microseconds timestamp{0};
    std::vector<std::uint8_t> data;

    // {"source": name, "timestamp": integer microseconds, "data": byte list}. A missing or
    // mistyped entry, or a source of another name, throws kit::ArgumentError.
    static AudioContainer fromJson(const JsonMap& json);
    JsonMap toJson() const;
    // "AudioContainer{source: AudioSource.mic, timestamp: 0:00:01.500000, data: 4 bytes}".
    QString toString() const;

    bool operator==(const AudioContainer&) const = default;
};

}  // namespace zyn
