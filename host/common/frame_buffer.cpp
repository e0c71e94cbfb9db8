/*
 * Packs payloads into length-prefixed frames and cuts a received byte stream back into payloads.
 * Bytes enter through append in whatever pieces they arrive, and take_frame hands out one payload
 * per call until it reports something other than Frame. For a large payload a reader can instead
 * ask announced_length and let take_started pass over what is buffered so far. Taking only moves
 * start_ forward; the space is reclaimed later, in append or once the buffer is used up.
 */
#include "host/common/frame_buffer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quillane::host {

HostResult<Bytes> frame_header(std::size_t size) {
    if (size > kMaxFramePayload)
        return std::unexpected(HostError("Frame payload of " + std::to_string(size) + " bytes exceeds the limit of " +
                                         std::to_string(kMaxFramePayload) + " bytes"));
    // The limit checked above fits in 32 bits, so the narrowing loses nothing. The lowest byte
    // goes first: a size of 258 becomes 2, 1, 0, 0.
    const auto length = std::uint32_t(size);
    return Bytes{std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
}

HostResult<Bytes> encode_frame(std::span<const std::uint8_t> payload) {
    auto frame = frame_header(payload.size());
    if (!frame) return frame;
    frame->resize(kFrameHeaderSize + payload.size());
    if (!payload.empty()) std::memcpy(frame->data() + kFrameHeaderSize, payload.data(), payload.size());
    return frame;
}

void FrameBuffer::append(std::span<const std::uint8_t> bytes) {
    // Drop what was taken before growing, so the buffer holds at most one partial frame extra.
    if (start_ > 0 && (start_ == data_.size() || start_ >= data_.size() / 2)) {
        // Erasing moves the untaken tail to the front, so it waits until about half of the buffer
        // was taken: with 10 bytes held and 4 taken nothing moves yet, with 5 taken it does.
        data_.erase(data_.begin(), data_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

std::optional<std::size_t> FrameBuffer::announced_length() const {
    if (buffered() < kFrameHeaderSize) return std::nullopt;
    const std::uint8_t* head = data_.data() + start_;
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would reach
    // the sign bit.
    return std::size_t(head[0]) | std::size_t(head[1]) << 8 | std::size_t(head[2]) << 16 | std::size_t(head[3]) << 24;
}

std::size_t FrameBuffer::take_started(std::uint8_t* out, std::size_t room) {
    if (buffered() < kFrameHeaderSize) return 0;
    start_ += kFrameHeaderSize;
    // The header is already skipped, so buffered() counts what follows it. The announced length is
    // not consulted here: a room larger than that would also take bytes of the next frame.
    const std::size_t count = std::min(buffered(), room);
    if (count > 0) std::memcpy(out, data_.data() + start_, count);
    start_ += count;
    if (start_ == data_.size()) {
        data_.clear();
        start_ = 0;
    }
    return count;
}

FrameBuffer::Take FrameBuffer::take_frame(Bytes& payload) {
    const auto announced = announced_length();
    if (!announced) return Take::Incomplete;
    const std::size_t length = *announced;
    const std::uint8_t* head = data_.data() + start_;
    // Tested before completeness, so an oversized frame is refused on its header alone instead of
    // being waited for. Nothing is consumed, and a further call gives the same result.
    if (length > kMaxFramePayload) return Take::TooLarge;
    if (buffered() < kFrameHeaderSize + length) return Take::Incomplete;
    payload.assign(head + kFrameHeaderSize, head + kFrameHeaderSize + length);
    start_ += kFrameHeaderSize + length;
    if (start_ == data_.size()) {
        data_.clear();
        start_ = 0;
    }
    return Take::Frame;
}

}  // namespace quillane::host
