#pragma once

// Writing large JSON objects key by key.
#include "kit/json/json.h"

#include <cstddef>
#include <string>

namespace kit {

// Adds `key` at the end of `object` (null becomes an empty object first) without looking for it,
// for writers whose keys differ by how they were made (a map's keys). Json keeps its keys in
// order in one vector, so `object[key] = value` compares the key with every key already there: a
// map of n entries written that way costs n² / 2 comparisons (50 million for 10,000 tasks).
// Adding a key the object holds already leaves it there twice; not for that.
void appendNewKey(Json& object, std::string key, Json value);

// Makes room in `object` (null becomes an empty object first) for `count` more keys, for a
// writer that knows how many it will append. An object's entries hold their keys as const
// strings, which its vector cannot move when it grows: each growth copies every entry made so
// far, whole (a value of 10,000 tasks' maps copied some 14 times over while it is written).
void reserveKeys(Json& object, std::size_t count);

}  // namespace kit
