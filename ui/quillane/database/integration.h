#pragma once

// The integrations table's row, apart from the message rows so that code over the IPC can name it
// (the IPC has a Message of its own).
#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace quillane {

// One connectable outside service. Its JSON keys are the field names ("connectedAccounts").
struct Integration {
    QString id;
    QString title;
    QString type;
    QString icon;
    QString description;
    std::int64_t connectedAccounts = 0;
    QString integrationUrl;

    bool operator==(const Integration&) const = default;
    static Integration fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Integration fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
