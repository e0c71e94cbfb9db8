#pragma once

#include <QSet>
#include <QString>

#include <vector>

namespace kit {

enum class TableChangeKind { insert, update, remove };

// A notice that a statement changed rows of a table; watches whose read set holds the table
// run again once the change is committed.
struct TableUpdate {
    QString table;
    TableChangeKind kind = TableChangeKind::update;

    bool operator==(const TableUpdate&) const = default;
};

using TableUpdates = std::vector<TableUpdate>;

// The tables named by a set of notices.
QSet<QString> tablesOf(const TableUpdates& updates);

}  // namespace kit
