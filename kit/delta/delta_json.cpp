#include "kit/delta/delta.h"

#include "kit/async/exception.h"

#include <cmath>

namespace kit {
namespace {

[[noreturn]] void malformed(const QString& what, const Json& json) {
    throw FormatException(QStringLiteral("Malformed delta operation: ") + what, QString::fromStdString(dumpJson(json)));
}

qsizetype readLength(const Json& value, const Json& op) {
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n >= 0) return static_cast<qsizetype>(n);
    } else if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(Delta::kInfinity)) return static_cast<qsizetype>(n);
    } else if (value.is_number_float()) {
        const double n = value.get<double>();
        if (n >= 0 && n < 9.0e15 && std::floor(n) == n) return static_cast<qsizetype>(n);
    }
    malformed(QStringLiteral("a length must be a non-negative integer"), op);
}

}  // namespace

Json DeltaOperation::toJson() const {
    Json object = Json::object();
    switch (kind) {
        case Kind::Insert:
            if (embed) {
                object["insert"] = *embed;
            } else {
                object["insert"] = textToJsonString(text);
            }
            break;
        case Kind::Retain: object["retain"] = static_cast<std::int64_t>(count); break;
        case Kind::Delete: object["delete"] = static_cast<std::int64_t>(count); break;
    }
    if (kind != Kind::Delete && !attributes.empty()) object["attributes"] = attributes.toJson();
    return object;
}

DeltaOperation DeltaOperation::fromJson(const Json& json) {
    if (!json.is_object()) malformed(QStringLiteral("an operation must be an object"), json);
    const int kinds = static_cast<int>(json.contains("insert")) + static_cast<int>(json.contains("retain")) +
                      static_cast<int>(json.contains("delete"));
    if (kinds != 1) malformed(QStringLiteral("an operation needs exactly one of insert, retain and delete"), json);
    DeltaAttributes attributes;
    if (const auto it = json.find("attributes"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) malformed(QStringLiteral("attributes must be an object"), json);
        attributes = DeltaAttributes::fromJson(*it);
    }
    if (const auto it = json.find("insert"); it != json.end()) {
        if (it->is_string()) return insert(jsonStringToText(it->get_ref<const std::string&>()), std::move(attributes));
        if (it->is_object()) return insertEmbed(*it, std::move(attributes));
        malformed(QStringLiteral("an insert must be a text or an object"), json);
    }
    if (const auto it = json.find("retain"); it != json.end()) return retain(readLength(*it, json), std::move(attributes));
    return remove(readLength(json.at("delete"), json));
}

Json Delta::toJson() const {
    Json array = Json::array();
    for (const auto& op : operations_) array.push_back(op.toJson());
    return array;
}

Delta Delta::fromJson(const Json& json) {
    if (!json.is_array()) {
        throw FormatException(QStringLiteral("A delta must be a JSON array"), QString::fromStdString(dumpJson(json)));
    }
    std::vector<DeltaOperation> operations;
    operations.reserve(json.size());
    for (const auto& op : json) operations.push_back(DeltaOperation::fromJson(op));
    return Delta(std::move(operations));
}

}  // namespace kit
