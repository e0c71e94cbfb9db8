#include "ui/quillane/database/row_values.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

[[noreturn]] void typeError(const char* key, const char* expected, const kit::Json& value) {
    throw kit::StateError(QStringLiteral("Expected %1 under \"%2\", got %3")
                              .arg(QLatin1String(expected), QLatin1String(key), kit::dumpJsonText(value)));
}

}  // namespace

std::optional<DateTime> RowReader::dateTimeOrNull(const char* column) const {
    auto value = textOrNull(column);
    if (!value) return std::nullopt;
    return converters::dateTimeFromSql(*value);
}

std::optional<zyn::LocalDate> RowReader::localDateOrNull(const char* column) const {
    return zyn::NullableLocalDateTypeConverter::fromSql(textOrNull(column));
}

std::optional<zyn::UtcDateTime> RowReader::utcDateTimeOrNull(const char* column) const {
    return zyn::NullableUtcDateTimeTypeConverter::fromSql(textOrNull(column));
}

std::optional<kit::Json> RowReader::jsonOrNull(const char* column) const {
    auto value = textOrNull(column);
    if (!value) return std::nullopt;
    return std::optional<kit::Json>(std::in_place, kit::parseJson(*value));
}

std::optional<kit::Json> RowReader::mapOrNull(const char* column) const {
    auto value = textOrNull(column);
    if (!value) return std::nullopt;
    return std::optional<kit::Json>(std::in_place, converters::mapFromSql(*value));
}

std::optional<kit::Json> RowReader::deltaOrNull(const char* column) const {
    auto value = textOrNull(column);
    if (!value) return std::nullopt;
    return std::optional<kit::Json>(std::in_place, converters::deltaFromSql(*value));
}

std::optional<std::vector<QString>> RowReader::stringListOrNull(const char* column) const {
    auto value = textOrNull(column);
    if (!value) return std::nullopt;
    return converters::stringListFromSql(*value);
}

JsonReader::JsonReader(const kit::Json& json) : json_(json) {
    if (!json_.is_object()) throw kit::StateError(QStringLiteral("Expected a JSON object, got %1").arg(kit::dumpJsonText(json)));
}

const kit::Json& JsonReader::raw(const char* key) const {
    static const kit::Json missing;  // a missing key reads as null
    auto it = json_.find(key);
    return it == json_.end() ? missing : *it;
}

QString JsonReader::text(const char* key) const {
    const auto& v = raw(key);
    if (!v.is_string()) typeError(key, "a text", v);
    return QString::fromStdString(v.get<std::string>());
}

std::optional<QString> JsonReader::textOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    return text(key);
}

std::int64_t JsonReader::integer(const char* key) const {
    const auto& v = raw(key);
    if (!v.is_number_integer()) typeError(key, "an integer", v);
    return v.get<std::int64_t>();
}

std::optional<std::int64_t> JsonReader::integerOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    return integer(key);
}

double JsonReader::real(const char* key) const {
    const auto& v = raw(key);
    if (!v.is_number()) typeError(key, "a number", v);
    return v.get<double>();
}

bool JsonReader::boolean(const char* key) const {
    const auto& v = raw(key);
    if (!v.is_boolean()) typeError(key, "a boolean", v);
    return v.get<bool>();
}

std::optional<bool> JsonReader::booleanOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    return boolean(key);
}

DateTime JsonReader::dateTime(const char* key) const {
    const auto& v = raw(key);
    if (v.is_string()) return converters::dateTimeFromSql(QString::fromStdString(v.get<std::string>()));
    if (v.is_number_integer()) return zyn::LocalDateTime::fromMicrosecondsSinceEpoch(v.get<std::int64_t>() * 1000);
    typeError(key, "a date-time", v);
}

std::optional<DateTime> JsonReader::dateTimeOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    return dateTime(key);
}

std::optional<zyn::LocalDate> JsonReader::localDateOrNull(const char* key) const {
    auto value = textOrNull(key);
    if (!value) return std::nullopt;
    return zyn::LocalDateSerializer::fromJson(*value);
}

std::optional<zyn::UtcDateTime> JsonReader::utcDateTimeOrNull(const char* key) const {
    auto value = textOrNull(key);
    if (!value) return std::nullopt;
    return zyn::UtcDateTimeSerializer::fromJson(*value);
}

std::optional<kit::Json> JsonReader::jsonOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    return std::optional<kit::Json>(std::in_place, raw(key));
}

std::optional<kit::Json> JsonReader::mapOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    if (!raw(key).is_object()) typeError(key, "a JSON object", raw(key));
    return std::optional<kit::Json>(std::in_place, raw(key));
}

std::optional<kit::Json> JsonReader::deltaOrNull(const char* key) const {
    auto value = textOrNull(key);
    if (!value) return std::nullopt;
    return std::optional<kit::Json>(std::in_place, converters::deltaFromSql(*value));
}

std::optional<std::vector<QString>> JsonReader::stringListOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    const auto& list = raw(key);
    if (!list.is_array()) typeError(key, "a list of texts", list);
    std::vector<QString> out;
    for (const auto& item : list) {
        if (!item.is_string()) typeError(key, "a list of texts", list);
        out.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

namespace rowjson {

kit::Json dateTime(const DateTime& value) { return converters::dateTimeToSql(value); }

kit::Json dateTime(const std::optional<DateTime>& value) {
    if (!value) return nullptr;
    return dateTime(*value);
}

kit::Json delta(const std::optional<kit::Json>& operations) {
    if (!operations) return nullptr;
    return converters::deltaToSql(*operations);
}

kit::Json stringList(const std::optional<std::vector<QString>>& list) {
    if (!list) return nullptr;
    kit::Json json = kit::Json::array();
    for (const auto& s : *list) json.push_back(s);
    return json;
}

}  // namespace rowjson
}  // namespace quillane
