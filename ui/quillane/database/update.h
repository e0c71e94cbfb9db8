#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>

namespace quillane {

// The kind of an activity-feed entry with its data, as the updates table stores it: the
// "runtimeType" and the kind's keys in their order. The feed's domain owns the meaning.
class UpdateType {
public:
    // Checks the kind and the types of its keys; an unknown kind fails with
    // "Unknown runtimeType: <kind>".
    static UpdateType fromJson(const kit::Json& json);
    kit::Json toJson() const { return json_; }
    QString runtimeType() const;

    friend bool operator==(const UpdateType&, const UpdateType&) = default;

private:
    explicit UpdateType(kit::Json json) : json_(std::move(json)) {}
    kit::Json json_;
};

// One row of the updates table (the activity feed).
struct Update {
    QString id;
    std::optional<std::int64_t> sequenceId;
    UpdateType type;
    std::optional<bool> read;
    DateTime timestamp = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> deletedAt;
    std::optional<bool> quickActionDone;

    bool operator==(const Update&) const = default;
    static Update fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    // The type as the JSON text it is stored as.
    kit::Json toJson() const;
    static Update fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
