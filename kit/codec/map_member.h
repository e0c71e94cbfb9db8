#pragma once

#include "kit/codec/value.h"

#include <string_view>

namespace panecraft {

// The value under a text key when `value` is a map; null when it is not a map or has no such key.
inline const Value* map_member(const Value& value, std::string_view key) {
    const ValueMap* map = value.as_map();
    return map ? map->find_key(key) : nullptr;
}

}  // namespace panecraft
