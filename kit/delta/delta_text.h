#pragma once

// A delta's JSON text, written from its operations and read back into them without the JSON tree
// of the whole array: a body of thousands of lines is one array of thousands of small objects,
// and building that tree (and taking it apart again) cost more than the text itself.
#include "kit/delta/delta.h"

#include <string>
#include <string_view>

namespace kit {

// The bytes of dumpJson(delta.toJson()).
std::string deltaToJsonText(const Delta& delta);
// Delta::fromJson(parseJson(utf8)): the same operations as written, and the same exceptions for
// text that is no JSON or no delta.
Delta deltaFromJsonText(std::string_view utf8);

}  // namespace kit
