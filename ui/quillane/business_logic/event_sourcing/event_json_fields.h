#pragma once

// Reading and writing the common fields of an event union's stored JSON: texts, the sequence
// id from any number (a fraction dropped), the UTC timestamp as ISO-8601 text, lists of texts.
// A key of the wrong type fails with kit::CheckedFromJsonException naming the union and the key.
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillane::event_json {

[[noreturn]] inline void wrongType(std::string_view className, std::string_view key, const char* expected) {
    throw kit::CheckedFromJsonException(QString::fromLatin1(className.data(), qsizetype(className.size())),
                                        QString::fromLatin1(key.data(), qsizetype(key.size())),
                                        QStringLiteral("Expected ") + QString::fromLatin1(expected));
}

// The value of the key, or none when it is missing or null.
inline const kit::Json* valueOf(const kit::Json& json, std::string_view key) {
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

inline std::optional<QString> optionalText(std::string_view className, const kit::Json& json, std::string_view key) {
    const kit::Json* value = valueOf(json, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(className, key, "a string");
    return QString::fromStdString(value->get<std::string>());
}

inline QString requiredText(std::string_view className, const kit::Json& json, std::string_view key) {
    auto text = optionalText(className, json, key);
    if (!text) wrongType(className, key, "a string");
    return *text;
}

inline QStringList requiredTextList(std::string_view className, const kit::Json& json, std::string_view key) {
    const kit::Json* list = valueOf(json, key);
    if (!list || !list->is_array()) wrongType(className, key, "a list of strings");
    QStringList texts;
    for (const auto& element : *list) {
        if (!element.is_string()) wrongType(className, key, "a list of strings");
        texts.push_back(QString::fromStdString(element.get<std::string>()));
    }
    return texts;
}

inline std::optional<std::int64_t> optionalSequenceId(std::string_view className, const kit::Json& json) {
    const kit::Json* value = valueOf(json, "sequenceId");
    if (!value) return std::nullopt;
    if (!value->is_number()) wrongType(className, "sequenceId", "a number");
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
        wrongType(className, "sequenceId", "a number within the 64-bit range");
    }
    if (!value->is_number_float()) return value->get<std::int64_t>();
    const double number = value->get<double>();
    // Casting a number outside the 64-bit range is undefined, so such a number is refused.
    const double truncated = std::trunc(number);
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) {
        wrongType(className, "sequenceId", "a number within the 64-bit range");
    }
    return static_cast<std::int64_t>(truncated);
}

inline std::optional<zyn::UtcDateTime> optionalTimestamp(std::string_view className, const kit::Json& json) {
    const auto text = optionalText(className, json, "timestamp");
    if (!text) return std::nullopt;
    try {
        return zyn::UtcDateTime::fromIso8601String(*text);
    } catch (const kit::ArgumentError& e) {
        throw kit::FormatException(e.message(), *text);
    }
}

inline kit::Json textList(const QStringList& texts) {
    kit::Json list = kit::Json::array();
    for (const QString& text : texts) list.push_back(text);
    return list;
}

inline kit::Json optionalJson(const std::optional<QString>& text) { return text ? kit::Json(*text) : kit::Json(nullptr); }

// A JSON value in an event's text form: texts without quotes, the rest as JSON.
inline QString jsonText(const kit::Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : kit::dumpJsonText(value);
}

// Writes "id", "origin", then "sequenceId", "actorId", "timestamp" (a snapshot writes
// "actorId", "timestamp" before "sequenceId"); empty fields as null.
inline void writeCommonFields(kit::Json& json, const QString& id, const std::optional<QString>& origin,
                              std::optional<std::int64_t> sequenceId, const std::optional<QString>& actorId,
                              const std::optional<zyn::UtcDateTime>& timestamp, bool actorBeforeSequenceId) {
    const kit::Json sequence = sequenceId ? kit::Json(*sequenceId) : kit::Json(nullptr);
    const kit::Json time = timestamp ? kit::Json(timestamp->toIso8601String()) : kit::Json(nullptr);
    json["id"] = id;
    json["origin"] = optionalJson(origin);
    if (actorBeforeSequenceId) {
        json["actorId"] = optionalJson(actorId);
        json["timestamp"] = time;
        json["sequenceId"] = sequence;
    } else {
        json["sequenceId"] = sequence;
        json["actorId"] = optionalJson(actorId);
        json["timestamp"] = time;
    }
}

// "<base>.<case>(key: value, ...)" over the event's JSON in its key order, without its tag.
inline QString eventText(const QString& baseName, const QString& caseName, const kit::Json& json) {
    QStringList fields;
    for (const auto& [key, value] : json.items()) {
        if (key == "runtimeType") continue;
        fields.push_back(QString::fromStdString(key) + QStringLiteral(": ") + (value.is_null() ? QStringLiteral("null") : jsonText(value)));
    }
    return baseName + u'.' + caseName + u'(' + fields.join(QStringLiteral(", ")) + u')';
}

}  // namespace quillane::event_json
