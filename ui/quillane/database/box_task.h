#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>

namespace quillane {

// One row of the boxes table.
struct Box {
    // The fields copyWith can replace, each left out by default (replaceField).
    struct Changes {
        std::optional<std::int64_t> sequenceId;
    };
    QString id;
    std::int64_t sequenceId = 0;

    bool operator==(const Box&) const = default;
    static Box fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Box fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
    // A new row with the given fields replaced; this row stays as it was.
    Box copyWith(const Changes& changes) const;
};

// One row of boxes_tasks: a task in a box, why it is there and its place.
struct BoxTask {
    std::int64_t id = 0;
    QString boxId;
    QString taskId;
    QString reasonInBox;
    double position = 0.0;

    // A row equals itself even when its position is NaN, which equals no other number.
    friend bool operator==(const BoxTask& a, const BoxTask& b) {
        return &a == &b || (a.id == b.id && a.boxId == b.boxId && a.taskId == b.taskId && a.reasonInBox == b.reasonInBox &&
                            a.position == b.position);
    }
    static BoxTask fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static BoxTask fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

// The insert form: box, task and reason present, the id left to SQLite, the position only
// when given (else the column's default 0.0).
Companion boxesTasksCompanionInsert(const QString& boxId, const QString& taskId, const QString& reasonInBox,
                                    std::optional<double> position = std::nullopt);
// A copy of a boxes_tasks companion with its position slot replaced when one is given; every
// other slot is kept. Another table's companion fails with kit::ArgumentError.
Companion boxesTasksCompanionCopyWith(const Companion& companion, std::optional<double> position = std::nullopt);

}  // namespace quillane
