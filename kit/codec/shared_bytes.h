#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class QByteArray;

namespace panecraft {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A run of bytes in immutable storage that copies share instead of duplicating: a QByteArray's
// implicitly shared buffer, bytes handed over, or a slice of either (a value read from a received
// message keeps a slice of the message). The storage lives as long as any run that points into it.
class SharedBytes {
public:
    SharedBytes() = default;
    // A run inside `owner`'s storage; `owner` keeps it alive.
    SharedBytes(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size)
        : owner_(std::move(owner)), data_(data), size_(size) {}

    // Takes the bytes over without copying them.
    static SharedBytes of(Bytes bytes);
    static SharedBytes copy_of(ByteView bytes);
    // Shares the array's buffer (a later change of `bytes` detaches it and leaves this run as it was).
    static SharedBytes of(const QByteArray& bytes);

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ByteView view() const { return {data_, size_}; }
    std::string_view chars() const { return {reinterpret_cast<const char*>(data_), size_}; }

    // The run [offset, offset + size) of this one, sharing its storage; clamped to its end.
    SharedBytes slice(std::size_t offset, std::size_t size) const;

    // The bytes as a QByteArray: the very buffer when this run is a whole shared QByteArray,
    // a copy otherwise.
    QByteArray to_qbytearray() const;

    // Equal content.
    bool operator==(const SharedBytes& other) const { return chars() == other.chars(); }

private:
    std::shared_ptr<const void> owner_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    // Set when the run is the whole of a QByteArray held by `owner_`.
    const QByteArray* whole_array_ = nullptr;
};

// An encoded message as the in-process channels carry it: its bytes in shared storage, so what is
// read from it can keep slices instead of copies, and whether this process's writer vouched that
// every text in it is valid UTF-8. Bytes from anywhere else (another process, a file, a relay) are
// not vouched for, and their texts are checked as they are read.
class MessageBytes {
public:
    MessageBytes() = default;
    // Bytes of unknown origin.
    explicit MessageBytes(Bytes bytes) : bytes_(SharedBytes::of(std::move(bytes))) {}
    MessageBytes(SharedBytes bytes, bool texts_valid) : bytes_(std::move(bytes)), texts_valid_(texts_valid) {}

    const SharedBytes& shared() const { return bytes_; }
    bool texts_valid() const { return texts_valid_; }

    ByteView view() const { return bytes_.view(); }
    operator ByteView() const { return bytes_.view(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t operator[](std::size_t i) const { return bytes_.data()[i]; }
    const std::uint8_t* begin() const { return bytes_.data(); }
    const std::uint8_t* end() const { return bytes_.data() + bytes_.size(); }
    Bytes to_bytes() const { return Bytes(begin(), end()); }

private:
    SharedBytes bytes_;
    bool texts_valid_ = false;
};

}  // namespace panecraft
