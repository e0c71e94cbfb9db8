#pragma once

#include "kit/sql/sql_value.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

// One result row, read by column name. Names are those SQLite reports (an alias when the query
// gives one). The typed getters fail with SqlException on a missing column and, for the
// non-optional forms, on NULL.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const std::vector<QString>> names, std::vector<SqlValue> values);

    const std::vector<QString>& columnNames() const { return *names_; }
    const std::vector<SqlValue>& values() const { return values_; }

    bool has(const QString& column) const;
    const SqlValue& value(const QString& column) const;

    QString text(const QString& column) const;
    std::optional<QString> textOrNull(const QString& column) const;
    std::int64_t integer(const QString& column) const;
    std::optional<std::int64_t> integerOrNull(const QString& column) const;
    double real(const QString& column) const;
    std::optional<double> realOrNull(const QString& column) const;
    // 0 reads as false, any other value as true.
    bool boolean(const QString& column) const;
    std::optional<bool> booleanOrNull(const QString& column) const;

private:
    const SqlValue& required(const QString& column) const;

    std::shared_ptr<const std::vector<QString>> names_;
    std::vector<SqlValue> values_;
};

}  // namespace kit
