#pragma once

#include "kit/async/exception.h"
#include "kit/sql/sql_value.h"
#include "ui/quillane/database/schema.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quillane {

// An insert or update refused by the insert validation, before any SQL ran.
class InvalidDataException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

// The optional column values of one write to a table: each slot is absent, present with a
// value in its stored form, or present NULL. Tables whose rows keep SQLite's implicit row id
// have one more slot, rowid. An insert writes only the present slots (the others take their
// DEFAULT or NULL); an update changes only them.
class Companion {
public:
    using ColumnValues = std::vector<std::pair<QString, kit::SqlValue>>;

    explicit Companion(const schema::Table& table);
    static Companion of(const QString& table) { return Companion(schema::currentTable(table)); }
    // A companion with exactly these slots present (a row's column values, say).
    static Companion of(const QString& table, const ColumnValues& values) {
        auto companion = of(table);
        for (const auto& [column, value] : values) companion.set(column, value);
        return companion;
    }

    // column is the SQL name (or "rowid"); a null value makes the slot present NULL.
    Companion& set(const QString& column, kit::SqlValue value);
    Companion& setAbsent(const QString& column);
    bool isPresent(const QString& column) const;
    std::optional<kit::SqlValue> slot(const QString& column) const;

    const schema::Table& table() const { return *table_; }
    bool hasRowId() const;
    // The present slots in column order, rowid last.
    ColumnValues columnValues() const;
    // The present slots' values as columnValues() orders them, appended to values, and each one's
    // slot number (two bytes; the rowid's is the column count) appended to slotNumbers: an
    // update's shape without making a single column name.
    void appendPresent(kit::SqlParams& values, QByteArray& slotNumbers) const;
    // The SQL name of the slot of that number: a column's, or "rowid" after the columns.
    QString slotName(std::size_t number) const;

    // "TasksCompanion": the table's name in upper camel case.
    QString className() const;
    // "TasksCompanion(id: Value.absent(), title: Value(x), completedAt: Value(null))".
    QString toString() const;

    // The failures of the insert validation, in column order, each "<field>: <message>".
    QStringList validationFailures(bool inserting) const;
    // Throws InvalidDataException naming every failure.
    void validate(bool inserting) const;

    friend bool operator==(const Companion& a, const Companion& b);

private:
    int indexOf(const QString& column) const;

    const schema::Table* table_;
    std::vector<std::optional<kit::SqlValue>> slots_;  // one per column, then rowid
};

}  // namespace quillane
