#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace kit {

// One SQLite value: NULL, a 64-bit integer, a double, UTF-16 text or a blob. Plain literals
// convert: text from UTF-8, int and bool to integers.
struct SqlValue : std::variant<std::monostate, std::int64_t, double, QString, QByteArray> {
    using variant::variant;
    SqlValue() = default;
    SqlValue(const char* text) : variant(QString::fromUtf8(text)) {}
    SqlValue(int value) : variant(std::int64_t{value}) {}
    SqlValue(bool value) : variant(std::int64_t{value ? 1 : 0}) {}
};

// Parameters bound to ?1, ?2, ... in order.
using SqlParams = std::vector<SqlValue>;

inline SqlValue sqlNull() { return std::monostate{}; }
inline bool isSqlNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }

// Text form for logs and error messages ("NULL", numbers, quoted text, "<blob n>").
QString describeSqlValue(const SqlValue& value);

}  // namespace kit
