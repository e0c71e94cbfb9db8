/*
 * Builds runs over storage held by a shared pointer and cuts slices from them. Each slice copies
 * the owner pointer, so even a short one keeps the whole storage alive.
 */
#include "kit/codec/shared_bytes.h"

#include <QByteArray>

#include <algorithm>

namespace panecraft {

SharedBytes SharedBytes::of(Bytes bytes) {
    auto owner = std::make_shared<const Bytes>(std::move(bytes));
    // Read before the return, which moves `owner` away in the same argument list.
    const std::uint8_t* data = owner->data();
    const std::size_t size = owner->size();
    return SharedBytes(std::move(owner), data, size);
}

SharedBytes SharedBytes::copy_of(ByteView bytes) { return of(Bytes(bytes.begin(), bytes.end())); }

SharedBytes SharedBytes::of(const QByteArray& bytes) {
    auto owner = std::make_shared<const QByteArray>(bytes);
    SharedBytes run(owner, reinterpret_cast<const std::uint8_t*>(owner->constData()), std::size_t(owner->size()));
    run.whole_array_ = owner.get();
    return run;
}

SharedBytes SharedBytes::slice(std::size_t offset, std::size_t size) const {
    // Clamping the offset first keeps `size_ - offset` from wrapping: slice(12, 5) of 10 bytes
    // gives offset 10, size 0.
    offset = std::min(offset, size_);
    size = std::min(size, size_ - offset);
    SharedBytes run(owner_, data_ + offset, size);
    if (offset == 0 && size == size_) run.whole_array_ = whole_array_;
    return run;
}

QByteArray SharedBytes::to_qbytearray() const {
    if (whole_array_) return *whole_array_;
    return QByteArray(reinterpret_cast<const char*>(data_), qsizetype(size_));
}

}  // namespace panecraft
