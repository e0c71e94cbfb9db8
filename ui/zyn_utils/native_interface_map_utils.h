#pragma once

#include "kit/codec/value.h"

#include <map>
#include <string>

namespace zyn {

// A native map with text keys.
using JsonMap = std::map<std::string, panecraft::Value>;

class NativeInterfaceMapUtils {
public:
    // A text-keyed copy of a native map: null gives an empty map, entries with a null key are
    // skipped, values are copied unchanged (nested maps stay as they are). A key of another type
    // than text, or an argument that is neither a map nor null, throws kit::ArgumentError.
    static JsonMap toJsonMap(const panecraft::Value& map);
};

}  // namespace zyn
