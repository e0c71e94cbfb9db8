#pragma once

#include "kit/json/json.h"

#include <string_view>

namespace quillane::testing {

// A JSON text the tests write as a literal (kit::parseJson has overloads a literal cannot choose
// between).
inline kit::Json parse(std::string_view text) { return kit::parseJson(text); }

}  // namespace quillane::testing
