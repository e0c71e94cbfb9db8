/*
 * Handles the tag under kRuntimeTypeKey that tells which case of a union a JSON object holds:
 * findRuntimeType fetches it for a reader, throwUnknownUnionCase reports one, and placeRuntimeType
 * adds it on writing.
 */
#include "kit/json/json_union.h"

#include "kit/json/json_fields.h"

namespace kit::detail {
namespace {

const QString kRuntimeTypeKeyText = QStringLiteral("runtimeType");
constexpr auto kInvalidUnionType = "Invalid union type \"%1\"!";

}  // namespace

// An absent tag (null pointer) and a JSON null both show as null; a string appears without JSON
// quoting, and the number 3 gives: Invalid union type "3"!
void throwUnknownUnionCase(std::string_view className, const Json* tag) {
    QString value = QStringLiteral("null");
    if (tag && tag->is_string()) {
        value = tag->get<QString>();
    } else if (tag && !tag->is_null()) {
        value = dumpJsonText(*tag);
    }
    throw CheckedFromJsonException(QString::fromUtf8(className.data(), static_cast<qsizetype>(className.size())),
                                   kRuntimeTypeKeyText, QString::fromUtf8(kInvalidUnionType).arg(value));
}

const Json* findRuntimeType(const Json& json, std::string_view className) {
    requireObject(json, className, kRuntimeTypeKey);
    const auto it = json.find(kRuntimeTypeKey);
    // The pointer leads into `json`, so it must not outlive it.
    return it == json.end() ? nullptr : &*it;
}

Json placeRuntimeType(Json body, std::string_view caseName, RuntimeTypePlacement placement) {
    if (body.is_null()) body = Json::object();
    if (!body.is_object()) {
        throw ArgumentError(dumpJsonText(body), QStringLiteral("body"),
                            QStringLiteral("A union case must be written as a JSON object"));
    }
    if (placement == RuntimeTypePlacement::Last) {
        body[kRuntimeTypeKey] = caseName;
        return body;
    }
    // New keys go to the end, so putting the tag first takes a fresh object. A tag already in the
    // body is skipped, or it would overwrite caseName.
    Json out = Json::object();
    out[kRuntimeTypeKey] = caseName;
    for (auto& [key, value] : body.items()) {
        if (key != kRuntimeTypeKey) out[key] = std::move(value);
    }
    return out;
}

}  // namespace kit::detail
