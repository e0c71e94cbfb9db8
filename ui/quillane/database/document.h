#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>

namespace quillane {

// One row of the documents table (a list).
struct Document {
    // The fields copyWith can replace, each left out by default (replaceField).
    struct Changes {
        std::optional<QString> title;
        std::optional<QString> ownerId;
        std::optional<OwnerType> ownerType;
        std::optional<DateTime> updatedAt;
        std::optional<QString> emoji;
        ColumnValue<std::int64_t> sequenceId;
        ColumnValue<DateTime> deletedAt;
        ColumnValue<DateTime> archivedAt;
        ColumnValue<QString> coverImageId;
        ColumnValue<bool> isSeen;
        ColumnValue<bool> showCompletedTasks;
        ColumnValue<QString> shareLinkToken;
    };
    QString id;
    std::optional<std::int64_t> sequenceId;
    QString title;
    QString ownerId;
    OwnerType ownerType = OwnerType::account;
    QString authorId;
    DateTime createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    DateTime updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> deletedAt;
    std::optional<DateTime> archivedAt;
    QString emoji;
    std::optional<QString> coverImageId;
    std::optional<bool> isSeen;
    std::optional<bool> showCompletedTasks;
    std::optional<QString> shareLinkToken;

    bool operator==(const Document&) const = default;

    static Document fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Document fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
    // A new row with the given fields replaced; this row stays as it was.
    Document copyWith(const Changes& changes) const;
};

// One row of the documents_shared view: a document and whether it is shared (1) or not (0).
struct DocumentsSharedData {
    Document document;
    std::int64_t isShared = 0;

    bool operator==(const DocumentsSharedData&) const = default;

    static DocumentsSharedData fromRow(const kit::SqlRow& row, const QString& prefix = {});
    kit::Json toJson() const;
    static DocumentsSharedData fromJson(const kit::Json& json);
    // The document's fields, then isShared.
    QString toString() const;
    std::size_t hashCode() const;
};

}  // namespace quillane
