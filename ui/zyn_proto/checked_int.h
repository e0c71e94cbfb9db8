#pragma once

#include "kit/async/exception.h"

#include <concepts>
#include <cstdint>
#include <string_view>
#include <utility>

namespace zyn {

inline constexpr char kOutOfRangeMessage[] = "Value out of range for a 32-bit field";

// Narrows a wider integer for a 32-bit message field (sizes, sequence ids, offsets), refusing a
// value the field cannot hold instead of letting it wrap: an attachment of 4 GiB must fail, not
// travel with a size modulo 2^32. Throws kit::ArgumentError with the value and the field's name.
template <std::integral To, std::integral From>
To checkedNarrow(From value, std::string_view field) {
  if (!std::in_range<To>(value)) {
    throw kit::ArgumentError(QString::number(value),
                             QString::fromUtf8(field.data(), qsizetype(field.size())),
                             QString::fromLatin1(kOutOfRangeMessage));
  }
  return static_cast<To>(value);
}

template <std::integral From>
std::uint32_t checkedUint32(From value, std::string_view field) {
  return checkedNarrow<std::uint32_t>(value, field);
}

template <std::integral From>
std::int32_t checkedInt32(From value, std::string_view field) {
  return checkedNarrow<std::int32_t>(value, field);
}

}  // namespace zyn
