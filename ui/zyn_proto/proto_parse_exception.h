#pragma once

#include <stdexcept>
#include <string>

namespace zyn {

// A payload that cannot be read as the expected message: not a JSON object, a value of the
// wrong kind, an integer outside its field's range, an unknown key or enum value for the strict
// reader, or bytes that are not a valid binary encoding.
class ProtoParseException : public std::runtime_error {
 public:
  explicit ProtoParseException(const std::string& message) : std::runtime_error(message) {}

  // Stable name of the error, the one that crosses process boundaries.
  static constexpr const char* kTypeName = "ProtoParseException";
  const char* typeName() const noexcept { return kTypeName; }
};

}  // namespace zyn
