#pragma once

#include "kit/delta/delta.h"
#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>
#include <vector>

namespace quillane {

// One row of delta_documents: the rich-text body of a document or of a task's notes, with the
// state of its push. Deltas are held parsed, their operations as stored.
struct PersistedDeltaDocument {
    // The fields copyWith can replace, each left out by default (replaceField).
    struct Changes {
        std::optional<std::int64_t> version;
        std::optional<kit::Delta> contents;
        ColumnValue<DateTime> lastUpdated;
        ColumnValue<kit::Delta> queuedChanges;
        ColumnValue<std::vector<QString>> queuedChangesOrigins;
        ColumnValue<kit::Delta> changesBeingCurrentlyPushed;
    };
    QString parentId;
    QString parentType;
    std::int64_t version = 0;
    std::optional<DateTime> lastUpdated;
    kit::Delta contents;
    std::optional<kit::Delta> queuedChanges;
    std::optional<std::vector<QString>> queuedChangesOrigins;
    std::optional<kit::Delta> changesBeingCurrentlyPushed;

    bool operator==(const PersistedDeltaDocument&) const = default;

    static PersistedDeltaDocument fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    // The deltas as strings holding their stored JSON text.
    kit::Json toJson() const;
    static PersistedDeltaDocument fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
    // A new row with the given fields replaced; this row stays as it was.
    PersistedDeltaDocument copyWith(const Changes& changes) const;
};

// One row of delta_documents_list_sublists.
struct PersistedDeltaDocumentListSublist {
    QString parentId;
    QString sublistId;
    std::int64_t position = 0;

    bool operator==(const PersistedDeltaDocumentListSublist&) const = default;
    static PersistedDeltaDocumentListSublist fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static PersistedDeltaDocumentListSublist fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
