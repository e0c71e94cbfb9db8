#pragma once

#include "kit/async/exception.h"

#include <string>

namespace zyn {

// A payload that cannot be read as the expected message: not a JSON object, a value of the
// wrong kind, an integer outside its field's range, an unknown key or enum value for the strict
// reader, or bytes that are not a valid binary encoding. It is a FormatException to everyone
// else (its typeName() is that of the base); the subclass lets callers catch decoding failures
// alone.
class ProtoParseException : public kit::FormatException {
 public:
  explicit ProtoParseException(const std::string& message)
      : kit::FormatException(QString::fromStdString(message)) {}
};

}  // namespace zyn
