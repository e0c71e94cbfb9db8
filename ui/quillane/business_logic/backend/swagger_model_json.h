#pragma once

// The field-table machinery behind the REST models' JSON form; included by the models' .cpp
// files only. A model's table lists its JSON keys in the order it writes them:
//
//   QUILLANE_SWAGGER_MODEL_JSON(Account, "Account",
//       field("email", &Account::email), field("labels", &Account::labels), ...)
//
// Member types and how their keys read (a missing key or JSON null is always absent, and a
// list is then empty): std::optional<QString> a string, std::optional<std::int64_t> any number
// truncated, std::optional<bool> a boolean, std::optional<zyn::UtcDateTime> an ISO-8601
// string, std::optional<kit::Json> an object passed through, kit::Json any value passed
// through, std::optional<Model> an object read by Model::fromJson, std::vector<X> an array of
// X, std::optional<Enum> the member with the JSON value read (absent for any other value). Any
// other JSON type is a decoding error (kit::CheckedFromJsonException naming model and key).

#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/business_logic/backend/swagger_model.h"
#include "ui/zyn_utils/date_converters.h"

#include <QHash>

#include <concepts>
#include <cstdint>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace quillane::swagger::detail {

template <class M, class V>
struct Field {
    const char* key;
    V M::*member;
};

template <class M, class V>
constexpr Field<M, V> field(const char* key, V M::*member) {
    return {key, member};
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
concept ApiEnum = std::is_enum_v<T> && requires(T member) { jsonValues(member); };

template <class T>
concept ApiModel = requires(const T& model, const kit::Json& json) {
    { T::fromJson(json) } -> std::same_as<T>;
    { model.toJson() } -> std::same_as<kit::Json>;
};

[[noreturn]] void throwWrongType(std::string_view model, const char* key, const char* expected, const kit::Json& value);

// A present, non-null value read as T (the payload type of an optional member, or an element
// of a list).
template <class T>
T readValue(const kit::Json& value, std::string_view model, const char* key) {
    if constexpr (std::is_same_v<T, QString>) {
        if (!value.is_string()) throwWrongType(model, key, "a string", value);
        return QString::fromStdString(value.get_ref<const std::string&>());
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (!value.is_number()) throwWrongType(model, key, "a number", value);
        // Truncated towards zero; a number no 64-bit integer holds is an error, not a wrap.
        if (value.is_number_float()) {
            const double number = value.get<double>();
            if (!(number > -9223372036854775808.0 && number < 9223372036854775808.0)) throwWrongType(model, key, "a 64-bit integer", value);
            return static_cast<std::int64_t>(number);
        }
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
            throwWrongType(model, key, "a 64-bit integer", value);
        }
        return value.get<std::int64_t>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) throwWrongType(model, key, "a boolean", value);
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, zyn::UtcDateTime>) {
        if (!value.is_string()) throwWrongType(model, key, "an ISO-8601 string", value);
        const auto parsed = zyn::readIso8601(QString::fromStdString(value.get_ref<const std::string&>()));
        if (!parsed) throwWrongType(model, key, "an ISO-8601 string", value);
        if (const auto* utc = std::get_if<zyn::UtcDateTime>(&*parsed)) return *utc;
        return std::get<zyn::LocalDateTime>(*parsed).toUtcDateTime();
    } else if constexpr (std::is_same_v<T, kit::Json>) {
        if (!value.is_object()) throwWrongType(model, key, "an object", value);
        return value;
    } else if constexpr (ApiModel<T>) {
        if (!value.is_object()) throwWrongType(model, key, "an object", value);
        return T::fromJson(value);
    } else {
        static_assert(ApiModel<T>, "no JSON reading for this member type");
    }
}

template <class V>
V readMember(const kit::Json* value, std::string_view model, const char* key) {
    const bool absent = value == nullptr || value->is_null();
    if constexpr (std::is_same_v<V, kit::Json>) {
        return absent ? kit::Json() : *value;
    } else if constexpr (IsVector<V>::value) {
        V list;
        if (absent) return list;
        if (!value->is_array()) throwWrongType(model, key, "an array", *value);
        for (const auto& element : *value) {
            if (element.is_null()) throwWrongType(model, key, "an array without nulls", *value);
            list.push_back(readValue<typename V::value_type>(element, model, key));
        }
        return list;
    } else {
        static_assert(IsOptional<V>::value, "model members are optional, lists or plain JSON");
        using T = typename V::value_type;
        if (absent) return std::nullopt;
        if constexpr (ApiEnum<T>) {
            for (const auto& entry : jsonValues(T{})) {
                if (entry.json && value->is_string() && value->get_ref<const std::string&>() == entry.json) return entry.member;
            }
            return std::nullopt;
        } else {
            return readValue<T>(*value, model, key);
        }
    }
}

template <class T>
kit::Json writeValue(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return value.toStdString();
    } else if constexpr (std::is_same_v<T, zyn::UtcDateTime>) {
        return value.toIso8601String().toStdString();
    } else if constexpr (std::is_same_v<T, kit::Json>) {
        return value;
    } else if constexpr (ApiEnum<T>) {
        const auto text = enumJsonValue(value);
        return text ? kit::Json(text->toStdString()) : kit::Json();
    } else if constexpr (ApiModel<T>) {
        return value.toJson();
    } else if constexpr (IsOptional<T>::value) {
        return value ? writeValue(*value) : kit::Json();
    } else if constexpr (IsVector<T>::value) {
        kit::Json list = kit::Json::array();
        for (const auto& element : value) list.push_back(writeValue(element));
        return list;
    } else {
        return kit::Json(value);
    }
}

template <class T>
std::size_t hashValue(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return qHash(value);
    } else if constexpr (ApiModel<T>) {
        return value.hash();
    } else if constexpr (IsOptional<T>::value) {
        return value ? hashValue(*value) : 0;
    } else if constexpr (IsVector<T>::value) {
        std::size_t seed = value.size();
        for (const auto& element : value) seed = seed * 31 + hashValue(element);
        return seed;
    } else {
        return std::hash<T>{}(value);
    }
}

template <class M, class... F>
M readModel(const kit::Json& json, std::string_view name, const std::tuple<F...>& fields) {
    if (!json.is_object()) throwWrongType(name, "", "an object", json);
    const auto valueOf = [&](const char* key) -> const kit::Json* {
        const auto found = json.find(key);
        return found == json.end() ? nullptr : &*found;
    };
    M model;
    std::apply(
        [&](const auto&... f) {
            ((model.*(f.member) = readMember<std::remove_cvref_t<decltype(model.*(f.member))>>(valueOf(f.key), name, f.key)),
             ...);
        },
        fields);
    return model;
}

template <class M, class... F>
kit::Json writeModel(const M& model, const std::tuple<F...>& fields) {
    kit::Json json = kit::Json::object();
    std::apply([&](const auto&... f) { ((json[f.key] = writeValue(model.*(f.member))), ...); }, fields);
    return json;
}

template <class M, class... F>
std::size_t hashModel(const M& model, std::string_view name, const std::tuple<F...>& fields) {
    std::size_t hash = std::hash<std::string_view>{}(name);
    std::apply([&](const auto&... f) { ((hash ^= hashValue(model.*(f.member))), ...); }, fields);
    return hash;
}

}  // namespace quillane::swagger::detail

// Defines the members QUILLANE_SWAGGER_MODEL declared, from a field table (a tuple of fields),
// each definition after `prefix` ("template <class C>" for a model template).
#define QUILLANE_SWAGGER_MODEL_JSON_DEFINE(prefix, Type, name, ...)                                 \
    prefix Type Type::fromJson(const ::kit::Json& json) {                                             \
        using namespace ::quillane::swagger::detail;                                                  \
        return readModel<Type>(json, name, __VA_ARGS__);                                              \
    }                                                                                                 \
    prefix ::kit::Json Type::toJson() const {                                                         \
        using namespace ::quillane::swagger::detail;                                                  \
        return writeModel(*this, __VA_ARGS__);                                                        \
    }                                                                                                 \
    prefix std::size_t Type::hash() const {                                                           \
        using namespace ::quillane::swagger::detail;                                                  \
        return hashModel(*this, name, __VA_ARGS__);                                                   \
    }                                                                                                 \
    prefix QString Type::typeName() { return QString::fromLatin1(name); }

// The same for a plain model, from a table expression or from the fields listed in place.
#define QUILLANE_SWAGGER_MODEL_JSON_TABLE(Type, name, ...) QUILLANE_SWAGGER_MODEL_JSON_DEFINE(, Type, name, __VA_ARGS__)
#define QUILLANE_SWAGGER_MODEL_JSON(Type, name, ...) QUILLANE_SWAGGER_MODEL_JSON_TABLE(Type, name, std::tuple{__VA_ARGS__})
