#pragma once

#include "kit/codec/standard_codec.h"

#include <cstdint>
#include <string_view>

namespace panecraft::standard_tags {

// The standard codec's type tags, for the codec itself and for code that writes or reads a known
// form of message straight to or from its bytes (each value is its tag, then its size form and its
// contents).
constexpr std::uint8_t kNull = 0;
constexpr std::uint8_t kTrue = 1;
constexpr std::uint8_t kFalse = 2;
constexpr std::uint8_t kInt32 = 3;
constexpr std::uint8_t kInt64 = 4;
constexpr std::uint8_t kLargeInt = 5;
constexpr std::uint8_t kFloat64 = 6;
constexpr std::uint8_t kString = 7;
constexpr std::uint8_t kUInt8List = 8;
constexpr std::uint8_t kInt32List = 9;
constexpr std::uint8_t kInt64List = 10;
constexpr std::uint8_t kFloat64List = 11;
constexpr std::uint8_t kList = 12;
constexpr std::uint8_t kMap = 13;

// A text as the codec writes it: its tag, its size form and its UTF-8 bytes.
inline void write_text(Writer& writer, std::string_view text) {
    writer.write_u8(kString);
    writer.write_size(text.size());
    writer.write_bytes(text.data(), text.size());
}

}  // namespace panecraft::standard_tags
