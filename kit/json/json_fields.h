#pragma once

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json.h"

#include <optional>
#include <string_view>

namespace kit {

namespace detail {
[[noreturn]] void throwFieldError(std::string_view className, std::string_view key, const char* problem);
[[noreturn]] void throwMissingField(std::string_view className, std::string_view key);
void requireObject(const Json& json, std::string_view className, std::string_view key);
}  // namespace detail

// Reading fields of a JSON object into values (through nlohmann's conversions, which know
// QString and std::optional from kit/json/json.h). A value of the wrong type, or input that is
// not an object, fails with CheckedFromJsonException naming `className` and the key; errors of
// nested conversions that are already project exceptions pass through unchanged.

// True when the object has the key, whatever its value (null included).
inline bool hasField(const Json& object, std::string_view key) {
    return object.is_object() && object.contains(key);
}

// The value of a key that must be present and not null.
template <class T>
T readField(const Json& object, std::string_view key, std::string_view className = {}) {
    detail::requireObject(object, className, key);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) detail::throwMissingField(className, key);
    try {
        return it->template get<T>();
    } catch (const Json::exception& e) {
        detail::throwFieldError(className, key, e.what());
    }
}

// The value of a key that may be absent or null (both give nullopt).
template <class T>
std::optional<T> readOptionalField(const Json& object, std::string_view key, std::string_view className = {}) {
    detail::requireObject(object, className, key);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    try {
        return it->template get<T>();
    } catch (const Json::exception& e) {
        detail::throwFieldError(className, key, e.what());
    }
}

// Like readOptionalField, with `fallback` for an absent or null value.
template <class T>
T readFieldOr(const Json& object, std::string_view key, T fallback, std::string_view className = {}) {
    auto value = readOptionalField<T>(object, key, className);
    return value ? std::move(*value) : std::move(fallback);
}

}  // namespace kit
