#pragma once

#include "kit/sql/sql_database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class SqlType { null, integer, real, text, blob };

// One row of a readRows() read where SQLite holds it: valid only inside the callback that gets it.
class SqlRowView {
public:
    // The index of the result column of that name; -1 when the query has none.
    int column(std::string_view name) const;
    // Ask before utf8(): reading a value of another type as text converts it in place.
    SqlType type(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    // A text column's bytes in the database's UTF-8 as stored (not checked); empty for NULL.
    std::string_view utf8(int column) const;

private:
    friend void readRows(SqlDatabase&, const QString&, const SqlParams&, const std::function<bool(const SqlRowView&)>&);
    SqlRowView(sqlite3_stmt* stmt, const std::vector<std::string>& names) : stmt_(stmt), names_(names) {}

    sqlite3_stmt* stmt_;
    const std::vector<std::string>& names_;
};

// Runs a read-only query and hands each row to `row` as SQLite holds it, no
// value copied out; `row` returning false ends the read. For bulk reads that build their own
// form of the rows (select() stays the general read). The statement is prepared for this read
// and finalised after it, outside the connection's statement cache and log. Fails with
// SqlException for SQL that does not prepare, holds no statement or would write.
void readRows(SqlDatabase& database, const QString& sql, const std::function<bool(const SqlRowView&)>& row);
// The same with `params` bound to ?1, ?2, ... in order (texts, integers, reals, NULLs, blobs).
void readRows(SqlDatabase& database, const QString& sql, const SqlParams& params, const std::function<bool(const SqlRowView&)>& row);

}  // namespace kit
