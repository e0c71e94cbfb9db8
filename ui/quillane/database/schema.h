#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quillane::schema {

// The one description of the local database's tables, from which the CREATE statements, the
// snapshots of earlier versions, the insert validation and the rows' column lists all come.

inline constexpr int currentVersion = 127;
// The oldest version a file can be upgraded from.
inline constexpr int oldestUpgradableVersion = 96;

struct Column {
    const char* name;          // SQL name
    const char* type;          // "TEXT", "INTEGER" or "REAL"
    const char* constraint;    // written verbatim after the type; may be empty
    bool converted = false;    // stored through a type converter (left out of insert validation)
    int since = 0;             // the version that added the column; 0 for every version

    bool notNull() const;
    bool hasDefault() const;
    bool autoIncrement() const;
    // NOT NULL without a default and not an auto-incremented key.
    bool requiredOnInsert() const;
    // The row field's name: the SQL name in lower camel case.
    QString fieldName() const;
    // "\"name\" TYPE constraint", as a CREATE TABLE or ADD COLUMN writes it.
    QString definition() const;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<const char*> constraints;  // table-level texts, in order
    // Declared in code (messages, feature_flags, integrations): JSON keys are field names.
    bool declaredInCode = false;
    // Whether the insert validation reports missing columns at all.
    bool reportsMissing = true;

    const Column* column(const QString& sqlName) const;
    int columnIndex(const QString& sqlName) const;
    // CREATE TABLE IF NOT EXISTS "name" (...);
    QString createStatement() const;
};

enum class EntityKind { table, index, view };

struct Entity {
    EntityKind kind;
    QString name;
    Table table{};         // for tables: its definition at the version
    QString statement;             // for indexes and the view
};

// The tables of the current schema, in registry order.
const std::vector<Table>& currentTables();
const Table& currentTable(const QString& name);

// The statements of the indexes and the view.
QString indexStatement(const QString& name);
// The view's statement as the schema creates it (no closing ";").
QString viewStatement();
inline const char* const viewName = "documents_shared";

// The entities of a version from 97 to 127 in the order they are created; version 96, which has
// no snapshot of its own, is version 97 without the jobs table.
std::vector<Entity> entitiesAt(int version);
// The definition of a table at a version (earlier forms and columns added later left out).
// Fails for a table the version lacks.
Table tableAt(const QString& name, int version);

// "DROP TABLE IF EXISTS name;" and the like.
QString dropStatement(const Entity& entity);
// The statement that creates the entity.
QString createStatement(const Entity& entity);

}  // namespace quillane::schema
