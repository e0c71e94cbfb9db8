#pragma once

#include "kit/codec/value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace quillane::plugins {

enum class AudioEventSource { system, mic };

// One converted buffer: 16-bit little-endian, 16 kHz, mono samples of one source, stamped in
// microseconds since the first buffer of the capture.
struct AudioEvent {
    AudioEventSource source = AudioEventSource::system;
    std::uint64_t timestamp = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const AudioEvent&) const = default;
};

// {"source": "system" or "mic", "timestamp": integer, "data": byte list}.
panecraft::Value toValue(AudioEvent event);

// Host-clock ticks as whole microseconds: (ticks × numer ÷ denom) ÷ 1000, each division
// truncating. The product is taken in 128 bits; a result beyond 64 bits saturates.
std::uint64_t ticksToMicroseconds(std::uint64_t ticks, std::uint32_t numer, std::uint32_t denom);

// The timestamp origin of one capture, shared by its two streams' threads: the first buffer of
// either sets it, every later one reads that one value.
class CaptureOrigin {
public:
    // Sets the origin to `hostTime` when none is set, and returns the ticks since the origin;
    // a host time before the origin (the other stream's clock ran ahead) gives 0.
    std::uint64_t elapsed(std::uint64_t hostTime);
    bool isSet() const { return origin_.load() != kUnset; }
    void reset() { origin_.store(kUnset); }

private:
    static constexpr std::uint64_t kUnset = std::numeric_limits<std::uint64_t>::max();
    std::atomic<std::uint64_t> origin_{kUnset};
};

// The event of one read: the origin is taken first (so a buffer dropped afterwards may still
// set it); a hole (no data) or a read without a whole frame gives none. The host time is in
// nanoseconds.
std::optional<AudioEvent> audioEventFromBuffer(CaptureOrigin& origin, AudioEventSource source, const void* data,
                                               std::size_t size, std::uint64_t hostTimeNs);

}  // namespace quillane::plugins
