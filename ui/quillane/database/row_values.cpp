/*
 * Decodes optional column values of a result row, and the fields of a row's JSON form, into typed
 * values. RowReader fetches the text under the prefixed column name and hands it to a converter,
 * with SQL NULL becoming an empty optional. JsonReader sends most types through value(), which
 * looks the key up with raw() and leaves the type checks to the serializer; maps and deltas take
 * their own path.
 */
#include "ui/quillane/database/row_values.h"

#include "kit/async/exception.h"

namespace quillane {

std::optional<DateTime> RowReader::dateTimeOrNull(const char* column) const {
    auto value = textOrNull(column);
    // NULL is handled before the converter, which takes a text and not an optional.
    if (!value) return std::nullopt;
    return converters::dateTimeFromSql(*value);
}

std::optional<zyn::LocalDate> RowReader::localDateOrNull(const char* column) const {
    // This converter takes the optional itself, so NULL is passed on without a test here.
    return zyn::NullableLocalDateTypeConverter::fromSql(textOrNull(column));
}

std::optional<zyn::UtcDateTime> RowReader::utcDateTimeOrNull(const char* column) const {
    return zyn::NullableUtcDateTimeTypeConverter::fromSql(textOrNull(column));
}

std::optional<kit::Json> RowReader::jsonOrNull(const char* column) const {
    auto value = textOrNull(column);
    if (!value) return std::nullopt;
    // in_place builds the JSON value inside the optional, so a column with the JSON text null
    // gives an optional holding JSON null, not an empty one.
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

// Keeps a reference, not a copy, so the JSON value must outlive the reader. Refusing anything but
// an object here lets the later lookups by key assume one.
JsonReader::JsonReader(const kit::Json& json) : json_(json) {
    if (!json_.is_object()) throw kit::StateError(QStringLiteral("Expected a JSON object, got %1").arg(kit::dumpJsonText(json)));
}

const kit::Json& JsonReader::raw(const char* key) const {
    // It is static because raw() returns a reference, which must stay valid after the call.
    static const kit::Json missing;  // a missing key reads as null
    auto it = json_.find(key);
    return it == json_.end() ? missing : *it;
}

QString JsonReader::text(const char* key) const { return value<QString>(key); }
std::optional<QString> JsonReader::textOrNull(const char* key) const { return value<std::optional<QString>>(key); }
std::int64_t JsonReader::integer(const char* key) const { return value<std::int64_t>(key); }
std::optional<std::int64_t> JsonReader::integerOrNull(const char* key) const {
    return value<std::optional<std::int64_t>>(key);
}
double JsonReader::real(const char* key) const { return value<double>(key); }
bool JsonReader::boolean(const char* key) const { return value<bool>(key); }
std::optional<bool> JsonReader::booleanOrNull(const char* key) const { return value<std::optional<bool>>(key); }
DateTime JsonReader::dateTime(const char* key) const { return value<DateTime>(key); }
std::optional<DateTime> JsonReader::dateTimeOrNull(const char* key) const { return value<std::optional<DateTime>>(key); }
std::optional<zyn::LocalDate> JsonReader::localDateOrNull(const char* key) const {
    return value<std::optional<zyn::LocalDate>>(key);
}
std::optional<zyn::UtcDateTime> JsonReader::utcDateTimeOrNull(const char* key) const {
    return value<std::optional<zyn::UtcDateTime>>(key);
}
std::optional<kit::Json> JsonReader::jsonOrNull(const char* key) const { return value<std::optional<kit::Json>>(key); }

std::optional<kit::Json> JsonReader::mapOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    // Null and missing keys have already returned as empty, so this rejects real values of another
    // type, such as an array.
    if (!raw(key).is_object()) throwJsonTypeError(key, "a JSON object", raw(key));
    return std::optional<kit::Json>(std::in_place, raw(key));
}

std::optional<kit::Json> JsonReader::deltaOrNull(const char* key) const {
    if (isNull(key)) return std::nullopt;
    // The key goes along with the value so that the serializer knows which field it is reading.
    return std::optional<kit::Json>(std::in_place, zynDatabaseJson.deltaFromJson(raw(key), key));
}

std::optional<std::vector<QString>> JsonReader::stringListOrNull(const char* key) const {
    return value<std::optional<std::vector<QString>>>(key);
}

}  // namespace quillane
