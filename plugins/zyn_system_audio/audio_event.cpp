#include "plugins/zyn_system_audio/audio_event.h"

#include <cstring>

namespace quillane::plugins {
namespace {
constexpr std::size_t kBytesPerFrame = 2;  // one channel of 16-bit samples
__extension__ typedef unsigned __int128 Wide;
}  // namespace

panecraft::Value toValue(AudioEvent event) {
    return panecraft::ValueMap{
        {"source", event.source == AudioEventSource::system ? "system" : "mic"},
        {"timestamp", static_cast<long long>(event.timestamp)},
        {"data", std::move(event.data)},
    };
}

std::uint64_t ticksToMicroseconds(std::uint64_t ticks, std::uint32_t numer, std::uint32_t denom) {
    if (denom == 0) return 0;
    const Wide nanoseconds = (static_cast<Wide>(ticks) * numer) / denom;
    const Wide micros = nanoseconds / 1000;
    if (micros > std::numeric_limits<std::uint64_t>::max()) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(micros);
}

std::uint64_t CaptureOrigin::elapsed(std::uint64_t hostTime) {
    std::uint64_t origin = kUnset;
    if (origin_.compare_exchange_strong(origin, hostTime)) return 0;
    return hostTime > origin ? hostTime - origin : 0;
}

std::optional<AudioEvent> audioEventFromBuffer(CaptureOrigin& origin, AudioEventSource source, const void* data,
                                               std::size_t size, std::uint64_t hostTimeNs) {
    const std::uint64_t elapsed = origin.elapsed(hostTimeNs);
    if (!data) return std::nullopt;
    const std::size_t frames = size / kBytesPerFrame;
    if (frames == 0) return std::nullopt;
    AudioEvent event{source, ticksToMicroseconds(elapsed, 1, 1), {}};
    event.data.resize(frames * kBytesPerFrame);
    std::memcpy(event.data.data(), data, event.data.size());
    return event;
}

}  // namespace quillane::plugins
