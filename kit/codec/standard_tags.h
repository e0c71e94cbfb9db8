#pragma once

#include <cstdint>

namespace panecraft::standard_tags {

// The standard codec's type tags, for code that writes or reads a known form of message straight
// to or from its bytes (each value is its tag, then its size form and its contents).
constexpr std::uint8_t kNull = 0;
constexpr std::uint8_t kTrue = 1;
constexpr std::uint8_t kFalse = 2;
constexpr std::uint8_t kInt32 = 3;
constexpr std::uint8_t kInt64 = 4;
constexpr std::uint8_t kString = 7;
constexpr std::uint8_t kList = 12;
constexpr std::uint8_t kMap = 13;

}  // namespace panecraft::standard_tags
