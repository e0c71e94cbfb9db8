#pragma once

#include "kit/json/json.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// The members every model of the backend's REST API declares: value equality, the JSON form
// (fromJson reads every key as optional, toJson writes every key, null when absent), the hash
// and the model's type name ("UnsplashPhoto$User" for a nested model). The definitions come
// from one field table per model (QUILLANE_SWAGGER_MODEL_JSON in swagger_model_json.h).
#define QUILLANE_SWAGGER_MODEL(Type)                 \
    bool operator==(const Type&) const = default;    \
    static Type fromJson(const ::kit::Json& json);   \
    ::kit::Json toJson() const;                      \
    std::size_t hash() const;                        \
    static QString typeName()

namespace quillane::swagger {

// One member of an enumeration of the API with its JSON value; a null value (the generator's
// `swaggerGeneratedUnknown`) is never read back, since JSON null reads as absent.
template <class E>
struct EnumJsonValue {
    E member;
    const char* json;  // nullptr for JSON null
};

// The JSON value of an enumeration member ("already_invited"); absent for a member whose value
// is null.
template <class E>
std::optional<QString> enumJsonValue(E member) {
    for (const auto& entry : jsonValues(member)) {
        if (entry.member == member && entry.json) return QString::fromLatin1(entry.json);
    }
    return std::nullopt;
}

// For unordered containers of models.
struct ModelHash {
    template <class M>
    std::size_t operator()(const M& model) const {
        return model.hash();
    }
};

}  // namespace quillane::swagger
