#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

namespace quillane {

// One cached feature flag. Its JSON keys are the field names ("setByUser").
struct FeatureFlag {
    QString key;
    QString name;
    QString description;
    bool value = false;
    bool setByUser = false;

    bool operator==(const FeatureFlag&) const = default;
    static FeatureFlag fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static FeatureFlag fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
