/*
 * Streams the rows of one query to a callback straight from SQLite's statement. readRows prepares
 * the SQL, refuses it unless it only reads, binds the parameters, collects the column names once
 * and then steps. The SqlRowView it passes on holds no row data: its getters ask the statement for
 * the current row, so what they return changes with each step.
 */
#include "kit/sql/sql_row_reader.h"

#include <sqlite3.h>

namespace kit {

namespace {

[[noreturn]] void fail(sqlite3* db, const QString& context) {
    // The message and code are those of the connection's latest call, so this must run before
    // another call on it. Both are read before unwinding finalises the statement.
    throw SqlException(QStringLiteral("%1: %2").arg(context, QString::fromUtf8(sqlite3_errmsg(db))), sqlite3_extended_errcode(db));
}

// Finalises on every way out of readRows, including a callback that stops early or throws.
struct Finalize {
    sqlite3_stmt* stmt;
    ~Finalize() { sqlite3_finalize(stmt); }
};

// Each value is copied by SQLite (texts as UTF-16, which it converts once).
void bind(sqlite3* db, sqlite3_stmt* stmt, const QString& sql, const SqlParams& params) {
    // This is the highest parameter index, not how many appear: a query using only ?3 needs three
    // values. Surplus values are ignored.
    const int count = sqlite3_bind_parameter_count(stmt);
    if (int(params.size()) < count) {
        throw SqlException(QStringLiteral("\"%1\" takes %2 parameters but %3 were given").arg(sql).arg(count).arg(params.size()));
    }
    for (int i = 0; i < count; ++i) {
        const SqlValue& value = params[std::size_t(i)];
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt, i + 1, *n);
        } else if (const auto* d = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt, i + 1, *d);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            // SQLite wants the length in bytes and QString counts UTF-16 units, so five units are
            // passed as 10.
            rc = sqlite3_bind_text16(stmt, i + 1, text->utf16(), int(text->size() * 2), SQLITE_TRANSIENT);
        } else if (const auto* bytes = std::get_if<QByteArray>(&value)) {
            rc = sqlite3_bind_blob(stmt, i + 1, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, i + 1);
        }
        if (rc != SQLITE_OK) fail(db, QStringLiteral("Binding parameter %1 of \"%2\"").arg(i + 1).arg(sql));
    }
}

}  // namespace

int SqlRowView::column(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return int(i);
    }
    return -1;
}

SqlType SqlRowView::type(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return SqlType::integer;
    case SQLITE_FLOAT: return SqlType::real;
    case SQLITE_TEXT: return SqlType::text;
    case SQLITE_BLOB: return SqlType::blob;
    default: return SqlType::null;
    }
}

std::int64_t SqlRowView::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqlRowView::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view SqlRowView::utf8(int column) const {
    // The text call must come before the byte count, since it may convert the value and the count
    // then refers to the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

void readRows(SqlDatabase& database, const QString& sql, const std::function<bool(const SqlRowView&)>& row) {
    readRows(database, sql, {}, row);
}

void readRows(SqlDatabase& database, const QString& sql, const SqlParams& params, const std::function<bool(const SqlRowView&)>& row) {
    sqlite3* db = database.handle();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        fail(db, QStringLiteral("Preparing \"%1\"").arg(sql));
    }
    // Empty SQL, or SQL with only comments, prepares successfully but yields no statement.
    if (!stmt) throw SqlException(QStringLiteral("No statement in \"%1\"").arg(sql));
    Finalize finalize{stmt};
    // Checked before the first step, so a refused statement has changed nothing.
    if (!sqlite3_stmt_readonly(stmt)) throw SqlException(QStringLiteral("\"%1\" is not a read").arg(sql));
    bind(db, stmt, sql, params);
    std::vector<std::string> names;
    const int columns = sqlite3_column_count(stmt);
    names.reserve(std::size_t(columns));
    for (int i = 0; i < columns; ++i) names.emplace_back(sqlite3_column_name(stmt, i));
    // One view serves every row, so a callback may look up a column index once and reuse it.
    const SqlRowView view(stmt, names);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!row(view)) return;
    }
    if (rc != SQLITE_DONE) fail(db, QStringLiteral("Running \"%1\"").arg(sql));
}

}  // namespace kit
