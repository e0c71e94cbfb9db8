#pragma once

#include "host/common/host_error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillane::host {

using Bytes = std::vector<std::uint8_t>;

// Frames on the helper's socket: a 4-byte little-endian payload length, then the payload.
// Neither side accepts a payload above this: far above any real message (a large sync result
// travels as one frame) and far below what four length bytes could make a reader allocate.
inline constexpr std::size_t kMaxFramePayload = std::size_t(1) << 30;
inline constexpr std::size_t kFrameHeaderSize = 4;

// The 4 length bytes of a payload of `size` bytes; refuses a payload above kMaxFramePayload.
HostResult<Bytes> frame_header(std::size_t size);
// The whole frame of a payload, in one allocation; refuses a payload above kMaxFramePayload.
HostResult<Bytes> encode_frame(std::span<const std::uint8_t> payload);

// Bytes received and not yet taken as frames.
class FrameBuffer {
public:
    enum class Take { Frame, Incomplete, TooLarge };

    void append(std::span<const std::uint8_t> bytes);
    // A frame is complete once its 4 length bytes and its whole payload are buffered (a zero-length
    // frame at once). TooLarge: the announced length is above kMaxFramePayload and the stream
    // cannot be trusted any further.
    Take take_frame(Bytes& payload);
    std::size_t buffered() const { return data_.size() - start_; }
    // The payload length the buffered header announces, once its 4 bytes are there.
    std::optional<std::size_t> announced_length() const;
    // For a frame whose header is buffered: consumes the header and moves the payload bytes
    // buffered so far, at most `room`, to `out`; returns their number. The caller reads the rest
    // of the payload itself, straight into its own buffer.
    std::size_t take_started(std::uint8_t* out, std::size_t room);

private:
    Bytes data_;
    std::size_t start_ = 0;  // bytes before start_ were taken already
};

}  // namespace quillane::host
