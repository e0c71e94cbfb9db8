/*
 * Converts an owner to and from JSON and gives it a hash and a log text. Writing and reading both
 * take the type's name from converters::ownerTypeName(), so they cannot drift apart.
 */
#include "ui/quillane/business_logic/event_sourcing/owner.h"

#include "kit/async/exception.h"

#include <QHashFunctions>

namespace quillane {

kit::Json Owner::toJson() const { return kit::Json{{"id", id}, {"type", converters::ownerTypeName(type)}}; }

Owner Owner::fromJson(const kit::Json& json) {
    const auto typeOf = [&]() -> std::optional<OwnerType> {
        if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) return std::nullopt;
        const auto name = json["type"].get<QString>();
        for (auto t : {OwnerType::account, OwnerType::team}) {
            if (converters::ownerTypeName(t) == name) return t;
        }
        return std::nullopt;
    };
    const auto type = typeOf();
    if (!type) {
        throw kit::ArgumentError(json.is_object() && json.contains("type") ? kit::dumpJsonText(json["type"]) : QStringLiteral("null"),
                                 QStringLiteral("type"), QStringLiteral("Supported values: account, team"));
    }
    // `json` is an object by now, since anything else has no type and failed above.
    if (!json.contains("id") || !json["id"].is_string()) {
        throw kit::ArgumentError(kit::dumpJsonText(json), QStringLiteral("id"), QStringLiteral("Expected a text id"));
    }
    return {json["id"].get<QString>(), *type};
}

// Covers both fields that equality compares, so equal owners hash alike.
std::size_t Owner::hash() const { return qHashMulti(0, id, int(type)); }

// Shows the low 20 bits of the hash, which fit five hex digits: 0x12345678 prints as 45678, and
// 0x2A as 0002a.
QString Owner::toString() const {
    return QStringLiteral("Owner{id: %1, type: OwnerType.%2, hashcode: %3}")
        .arg(id, converters::ownerTypeName(type))
        .arg(qulonglong(hash() & 0xFFFFF), 5, 16, QLatin1Char('0'));
}

}  // namespace quillane
