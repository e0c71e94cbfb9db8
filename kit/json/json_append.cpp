/*
 * Works on the entry vector beneath a Json object; any value that is neither null nor an object
 * makes get_ref throw.
 */
#include "kit/json/json_append.h"

#include <utility>

namespace kit {

void appendNewKey(Json& object, std::string key, Json value) {
    if (object.is_null()) object = Json::object();
    auto& entries = object.get_ref<Json::object_t&>();
    // The vector's emplace_back does not search, unlike ordered_map's own emplace.
    entries.Json::object_t::Container::emplace_back(std::move(key), std::move(value));
}

void reserveKeys(Json& object, std::size_t count) {
    if (object.is_null()) object = Json::object();
    auto& entries = object.get_ref<Json::object_t&>();
    entries.reserve(entries.size() + count);
}

}  // namespace kit
