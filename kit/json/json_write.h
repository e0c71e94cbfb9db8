#pragma once

// Writers that append JSON text to a buffer, for serializers that write a large value straight
// from their own data instead of building its tree first. They write exactly what dumpJson
// writes for the same value (its escapes, its numbers, a lone surrogate kept in its three-byte
// form as its \u escape), so that the text reads back the same.
#include "kit/json/json.h"

#include <string>
#include <string_view>

namespace kit {

// dumpJson(json) appended to `out`.
void appendJson(std::string& out, const Json& json);
// The JSON string of `utf8` (as a Json string holding those bytes dumps it), quotes included.
void appendJsonString(std::string& out, std::string_view utf8);

}  // namespace kit
