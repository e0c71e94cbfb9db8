#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/task_values.h"
#include "ui/zyn_utils/local_date.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>

namespace quillane {

// One row of the tasks table.
struct Task {
    // The fields copyWith can replace, each left out by default (replaceField).
    struct Changes {
        std::optional<QString> ownerId;
        std::optional<OwnerType> ownerType;
        std::optional<QString> title;
        std::optional<DateTime> updatedAt;
        ColumnValue<std::int64_t> sequenceId;
        ColumnValue<DateTime> completedAt;
        ColumnValue<zyn::LocalDate> dueDate;
        ColumnValue<zyn::UtcDateTime> dueDateWithTime;
        ColumnValue<std::int64_t> reminderOffsetInMinutes;
        ColumnValue<TaskRepetition> repetition;
        ColumnValue<DateTime> deletedAt;
        ColumnValue<DateTime> archivedAt;
        ColumnValue<QString> assigneeId;
        ColumnValue<ExternalSource> externalSource;
        ColumnValue<bool> isSeen;
        ColumnValue<bool> subscribed;
    };
    QString id;
    std::optional<std::int64_t> sequenceId;
    QString ownerId;
    OwnerType ownerType = OwnerType::account;
    QString authorId;
    QString title;
    DateTime inceptionAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    DateTime updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> completedAt;
    std::optional<zyn::LocalDate> dueDate;
    std::optional<zyn::UtcDateTime> dueDateWithTime;
    std::optional<std::int64_t> reminderOffsetInMinutes;
    std::optional<TaskRepetition> repetition;
    std::optional<DateTime> deletedAt;
    std::optional<DateTime> archivedAt;
    std::optional<QString> assigneeId;
    std::optional<QString> externalSourceSourceAppId;
    std::optional<ExternalSource> externalSource;
    std::optional<bool> isSeen;
    std::optional<bool> subscribed;
    std::optional<bool> hasCompleteAccessInformation;

    bool operator==(const Task&) const = default;

    // Reads the columns under "<prefix>.<column>" when a prefix is given.
    static Task fromRow(const kit::SqlRow& row, const QString& prefix = {});
    // The stored forms of the row's columns in table order, leaving out the optional fields
    // without a value (an insert then takes their DEFAULT or NULL).
    Companion::ColumnValues toColumns() const;
    // The row as a companion with every column it holds present.
    Companion toCompanion() const;
    // One key per column, in column order, every key present.
    kit::Json toJson() const;
    static Task fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
    // A new row with the given fields replaced; this row stays as it was.
    Task copyWith(const Changes& changes) const;
};

}  // namespace quillane
