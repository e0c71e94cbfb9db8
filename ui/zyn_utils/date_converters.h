#pragma once

#include "ui/zyn_utils/local_date.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <optional>
#include <variant>

namespace zyn {

// The lenient ISO-8601 reader behind every date text the app reads: a year of four to six digits
// with optional sign, optional "-" separators, an optional time after "T" or a space (hours,
// optional minutes and seconds with optional ":", an optional fraction after "." or "," of which
// the first six digits count), and an optional zone "Z", "z" or +hh[:mm] / -hh[:mm], each
// optionally after one space. A text with zone gives a UtcDateTime (the offset subtracted), one
// without a LocalDateTime; out-of-range fields are normalised. Absent when the text does not
// match or lies beyond the representable range.
using Iso8601Value = std::variant<LocalDateTime, UtcDateTime>;
std::optional<Iso8601Value> readIso8601(const QString& text);

// The JSON and database form of LocalDate: written as LocalDate::toString(), read by the lenient
// reader (2024-03-05 and 2024-03-05T10:00:00Z both give 5 March 2024; UTC components when the
// text has a zone, local ones otherwise). fromJson throws kit::ArgumentError
// ("Invalid date format.") for other texts.
struct LocalDateSerializer {
    static LocalDate fromJson(const QString& text);
    static QString toJson(const LocalDate& date);
};

// The JSON and database form of UtcDateTime: UtcDateTime::toIso8601String() and
// UtcDateTime::fromIso8601String().
struct UtcDateTimeSerializer {
    static UtcDateTime fromJson(const QString& text);
    static QString toJson(const UtcDateTime& value);
};

// Database column converters; an absent value is a NULL column.
struct NullableLocalDateTypeConverter {
    static std::optional<QString> toSql(const std::optional<LocalDate>& value);
    static std::optional<LocalDate> fromSql(const std::optional<QString>& column);
};

struct NullableUtcDateTimeTypeConverter {
    static std::optional<QString> toSql(const std::optional<UtcDateTime>& value);
    static std::optional<UtcDateTime> fromSql(const std::optional<QString>& column);
};

// JSON field converter; an absent value is JSON null. A field that is neither null nor a string
// is refused like an unreadable text.
struct NullableLocalDateJsonConverter {
    static nlohmann::ordered_json toJson(const std::optional<LocalDate>& value);
    static std::optional<LocalDate> fromJson(const nlohmann::ordered_json& field);
};

}  // namespace zyn
