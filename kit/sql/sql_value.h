#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace kit {

// One SQLite value: NULL, a 64-bit integer, a double, UTF-16 text or a blob.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

// Parameters bound to ?1, ?2, ... in order.
using SqlParams = std::vector<SqlValue>;

inline SqlValue sqlNull() { return std::monostate{}; }
inline bool isSqlNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }

// Text form for logs and error messages ("NULL", numbers, quoted text, "<blob n>").
QString describeSqlValue(const SqlValue& value);

}  // namespace kit
