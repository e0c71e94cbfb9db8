#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/json_serializer.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillane {

// Reads a result row's columns under "<prefix>.<name>" (or "<name>"), failing on NULL where a
// value is required.
class RowReader {
public:
    RowReader(const kit::SqlRow& row, const QString& prefix)
        : row_(row), prefix_(prefix.isEmpty() ? QString() : prefix + QLatin1Char('.')) {}

    QString text(const char* column) const { return row_.text(key(column)); }
    std::optional<QString> textOrNull(const char* column) const { return row_.textOrNull(key(column)); }
    std::int64_t integer(const char* column) const { return row_.integer(key(column)); }
    std::optional<std::int64_t> integerOrNull(const char* column) const { return row_.integerOrNull(key(column)); }
    double real(const char* column) const { return row_.real(key(column)); }
    bool boolean(const char* column) const { return row_.boolean(key(column)); }
    std::optional<bool> booleanOrNull(const char* column) const { return row_.booleanOrNull(key(column)); }
    DateTime dateTime(const char* column) const { return converters::dateTimeFromSql(text(column)); }
    std::optional<DateTime> dateTimeOrNull(const char* column) const;
    std::optional<zyn::LocalDate> localDateOrNull(const char* column) const;
    std::optional<zyn::UtcDateTime> utcDateTimeOrNull(const char* column) const;
    // A column holding JSON text, decoded.
    std::optional<kit::Json> jsonOrNull(const char* column) const;
    // A JSON object column; an empty text reads as an empty object.
    std::optional<kit::Json> mapOrNull(const char* column) const;
    // A rich-text delta column: the JSON text of its operation list.
    std::optional<kit::Json> deltaOrNull(const char* column) const;
    std::optional<std::vector<QString>> stringListOrNull(const char* column) const;

private:
    QString key(const char* column) const { return prefix_ + QLatin1String(column); }

    const kit::SqlRow& row_;
    QString prefix_;
};

// Collects a row's column values in table order; optional fields without a value are left out.
// Column names are string literals (u"id"_s), which cost no allocation per row.
class ColumnWriter {
public:
    ColumnWriter() = default;
    // Room for `columns` values at once: a row written at every insert is not grown by doubling.
    explicit ColumnWriter(std::size_t columns) { values_.reserve(columns); }
    template <typename T>
    ColumnWriter& add(const QString& column, T value) {
        values_.emplace_back(column, kit::SqlValue(std::move(value)));
        return *this;
    }
    template <typename T>
    ColumnWriter& addOptional(const QString& column, const std::optional<T>& value) {
        if (value) add(column, *value);
        return *this;
    }
    ColumnWriter& addDateTime(const QString& column, const DateTime& value) {
        return add(column, converters::dateTimeToSql(value));
    }
    ColumnWriter& addOptionalDateTime(const QString& column, const std::optional<DateTime>& value) {
        if (value) addDateTime(column, *value);
        return *this;
    }
    Companion::ColumnValues take() { return std::move(values_); }

private:
    Companion::ColumnValues values_;
};

// Reads a row's JSON form: a missing key reads as null; a null where a value is required, or a
// value of the wrong JSON type, fails with kit::StateError.
class JsonReader {
public:
    explicit JsonReader(const kit::Json& json);

    QString text(const char* key) const;
    std::optional<QString> textOrNull(const char* key) const;
    std::int64_t integer(const char* key) const;
    std::optional<std::int64_t> integerOrNull(const char* key) const;
    // An integer reads as the same number.
    double real(const char* key) const;
    bool boolean(const char* key) const;
    std::optional<bool> booleanOrNull(const char* key) const;
    // ISO-8601 text, or an integer of milliseconds since the epoch giving a local date-time.
    DateTime dateTime(const char* key) const;
    std::optional<DateTime> dateTimeOrNull(const char* key) const;
    std::optional<zyn::LocalDate> localDateOrNull(const char* key) const;
    std::optional<zyn::UtcDateTime> utcDateTimeOrNull(const char* key) const;
    // A nested JSON value.
    std::optional<kit::Json> jsonOrNull(const char* key) const;
    // A nested JSON object.
    std::optional<kit::Json> mapOrNull(const char* key) const;
    // A delta travels as its stored JSON text.
    std::optional<kit::Json> deltaOrNull(const char* key) const;
    std::optional<std::vector<QString>> stringListOrNull(const char* key) const;
    // Any value the serializer reads, by its type.
    template <typename T>
    T value(const char* key) const {
        return zynDatabaseJson.fromJson<T>(raw(key), key);
    }
    const kit::Json& raw(const char* key) const;
    bool isNull(const char* key) const { return raw(key).is_null(); }

private:
    const kit::Json& json_;
};

// The identity and ownership columns that tasks and attachments share: id, sequence_id,
// owner_id, owner_type and author_id.
template <typename Row, typename Reader>
void readOwnedIdentity(const Reader& r, Row& row) {
    row.id = r.text("id");
    row.sequenceId = r.integerOrNull("sequence_id");
    row.ownerId = r.text("owner_id");
    row.ownerType = converters::ownerTypeFromName(r.text("owner_type"));
    row.authorId = r.text("author_id");
}

}  // namespace quillane
