#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillane {

// One row of the boxes table.
struct Box {
    QString id;
    std::int64_t sequenceId = 0;

    bool operator==(const Box&) const = default;
    static Box fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Box fromJson(const kit::Json& json);
    QString toString() const;
};

// One row of boxes_tasks: a task in a box, why it is there and its place.
struct BoxTask {
    std::int64_t id = 0;
    QString boxId;
    QString taskId;
    QString reasonInBox;
    double position = 0.0;

    bool operator==(const BoxTask&) const = default;
    static BoxTask fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static BoxTask fromJson(const kit::Json& json);
    QString toString() const;
};

// The insert form: box, task and reason present, the id left to SQLite, the position only
// when given (else the column's default 0.0).
Companion boxesTasksCompanionInsert(const QString& boxId, const QString& taskId, const QString& reasonInBox,
                                    std::optional<double> position = std::nullopt);

}  // namespace quillane
