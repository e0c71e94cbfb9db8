#pragma once

#include "kit/codec/method_call.h"
#include "kit/codec/shared_bytes.h"
#include "kit/codec/value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace panecraft {

// The reader's error. Ended: at or past the end where a value should begin (or a payload runs
// past the end). Invalid: a List element or Map entry failed, nesting is too deep, or the value
// uses the unsupported large-integer tag.
enum class DecodeError { Invalid, Ended };
const char* debug(DecodeError error);

// A growable byte buffer that the codec appends to. Positions count from byte 0 of the buffer,
// so alignment of nested values is relative to the whole message.
class Writer {
public:
    Writer() = default;
    explicit Writer(Bytes initial) : bytes_(std::move(initial)) {}

    // A writer whose message stays in this process: it notes whether every text it writes is
    // valid UTF-8 (shared texts are by how they were made; owned ones are checked), so that the
    // reader of take_message() need not check them again.
    static Writer for_this_process() {
        Writer writer;
        writer.vouching_ = true;
        return writer;
    }
    bool vouching() const { return vouching_; }
    void note_text(bool valid) { texts_valid_ = texts_valid_ && valid; }
    MessageBytes take_message() { return MessageBytes(SharedBytes::of(std::move(bytes_)), vouching_ && texts_valid_); }

    void write_u8(std::uint8_t b) { bytes_.push_back(b); }
    void write_bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    // 0..253 as one byte; 254..65535 as FE + u16; up to 0xFFFFFFFE as FF + u32. Larger sizes
    // cannot be written and stop the process with "Not implemented".
    void write_size(std::size_t size) {
        if (size < 254) {
            write_u8(std::uint8_t(size));
        } else if (size <= 0xFFFF) {
            const std::uint16_t v = std::uint16_t(size);
            write_u8(254);
            write_bytes(&v, 2);
        } else if (size < 0xFFFFFFFFull) {
            const std::uint32_t v = std::uint32_t(size);
            write_u8(255);
            write_bytes(&v, 4);
        } else {
            size_too_large();
        }
    }
    void write_alignment(std::size_t alignment) {
        const std::size_t mod = bytes_.size() % alignment;
        if (mod != 0) bytes_.resize(bytes_.size() + (alignment - mod), 0);
    }

    std::size_t position() const { return bytes_.size(); }
    Bytes& bytes() { return bytes_; }
    Bytes take() { return std::move(bytes_); }

private:
    [[noreturn]] static void size_too_large();
    Bytes bytes_;
    bool vouching_ = false;
    bool texts_valid_ = true;
};

// A bounds-checked cursor over borrowed bytes. It never reads past the end. Over a message in
// shared storage, texts and byte lists of kShareFrom bytes or more are read as slices of it
// rather than copies, and texts the message's writer vouched for are not checked again.
class Reader {
public:
    static constexpr std::size_t kShareFrom = 4096;

    explicit Reader(ByteView bytes, std::size_t position = 0) : bytes_(bytes), position_(position) {}
    explicit Reader(const MessageBytes& message, std::size_t position = 0)
        : bytes_(message.view()), position_(position), shared_(&message.shared()), texts_valid_(message.texts_valid()) {}

    // The storage the bytes lie in, when they are a shared message; null for borrowed bytes.
    const SharedBytes* shared() const { return shared_; }
    bool texts_valid() const { return texts_valid_; }

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
    bool at_end() const { return position_ >= bytes_.size(); }

    std::optional<std::uint8_t> read_u8() {
        if (position_ >= bytes_.size()) return std::nullopt;
        return bytes_[position_++];
    }
    bool read_bytes(void* out, std::size_t size) {
        if (size > remaining()) return false;
        if (size) std::memcpy(out, bytes_.data() + position_, size);
        position_ += size;
        return true;
    }
    std::optional<ByteView> take(std::size_t size);
    std::optional<std::size_t> read_size() {
        const auto first = read_u8();
        if (!first) return std::nullopt;
        if (*first < 254) return *first;
        if (*first == 254) {
            std::uint16_t v;
            if (!read_bytes(&v, 2)) return std::nullopt;
            return v;
        }
        std::uint32_t v;
        if (!read_bytes(&v, 4)) return std::nullopt;
        return v;
    }
    bool skip_alignment(std::size_t alignment);

private:
    ByteView bytes_;
    std::size_t position_;
    const SharedBytes* shared_ = nullptr;
    bool texts_valid_ = false;
};

// The standard message and method codec of the channels.
class StandardMethodCodec {
public:
    // Deeper nesting than this is refused while reading (untrusted input).
    static constexpr int kMaxDepth = 128;

    // MessageCodec
    static Bytes encode_message(const Value& value);
    static std::optional<Value> decode_message(ByteView bytes);

    // MethodCodec
    static Bytes encode_method_call(const MethodCall& call);
    // None when the name is not text (logged as "Invalid method call") or the bytes do not read.
    static std::optional<MethodCall> decode_method_call(ByteView bytes);
    static Bytes encode_success_envelope(const Value& result);
    static Bytes encode_error_envelope(std::string_view code, std::optional<std::string_view> message,
                                       const Value& details);
    static std::optional<MethodCallResult> decode_envelope(ByteView bytes);
    static Bytes encode_method_call_result(const MethodCallResult& result);

    // The same bytes as the forms above, in shared storage and vouched for (see
    // Writer::vouching), for a reader in this process.
    static MessageBytes encode_message_shared(const Value& value);
    static MessageBytes encode_method_call_shared(const MethodCall& call);
    static MessageBytes encode_success_envelope_shared(const Value& result);
    // As the forms above; large texts and byte lists of the result are slices of `bytes`.
    static std::optional<Value> decode_message_shared(const MessageBytes& bytes);
    static std::optional<MethodCall> decode_method_call_shared(const MessageBytes& bytes);
    static std::optional<MethodCallResult> decode_envelope_shared(const MessageBytes& bytes);

    static void write_value(Writer& writer, const Value& value);
    static std::expected<Value, DecodeError> read_value(Reader& reader);

private:
    static std::optional<Value> decode_message_from(Reader& reader);
    static std::optional<MethodCall> decode_method_call_from(Reader& reader);
    // `kind` is the envelope's first byte; the reader stands after it.
    static std::optional<MethodCallResult> decode_envelope_from(Reader& reader, std::uint8_t kind);
};

// Reads UTF-8 leniently: every invalid sequence becomes U+FFFD.
std::string utf8_lossy(ByteView bytes);
bool is_valid_utf8(ByteView bytes);

}  // namespace panecraft
