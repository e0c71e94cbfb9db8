#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace kit {

enum class TableChangeKind { insert, update, remove };

// A notice that a statement changed rows of a table; watches whose read set holds the table
// run again once the change is committed. `rows`: the keys of the changed rows, when the writer
// knows them (a key as the table's watches are scoped by, see RowScope); empty, any row may have
// changed.
struct TableUpdate {
    QString table;
    TableChangeKind kind = TableChangeKind::update;
    QStringList rows = {};

    bool operator==(const TableUpdate&) const = default;
};

using TableUpdates = std::vector<TableUpdate>;

// A watch that reads only some rows of one of its tables: the rows whose key is in `keys`. A
// change of that table that names its rows runs the watch again only when one of them is a key
// of the watch; one that names none runs it again as any change does.
struct RowScope {
    QString table;
    QSet<QString> keys;

    // Whether the committed updates may change what a watch of this scope reads of `readSet`.
    bool touchedBy(const TableUpdates& updates, const QSet<QString>& readSet) const;
};

// What a watch that follows changes row by row is told when it runs: the rows of its tables named
// by the notices since it last ran, or that anything may have changed (its first run, a notice of
// one of its tables that named no rows).
struct WatchChanges {
    bool anything = false;
    QHash<QString, QSet<QString>> rows;

    // Takes in the notices of the tables of readSet.
    void add(const TableUpdates& updates, const QSet<QString>& readSet);
    // The named rows of one table.
    const QSet<QString>& rowsOf(const QString& table) const;
};

// The tables named by a set of notices.
QSet<QString> tablesOf(const TableUpdates& updates);

}  // namespace kit
