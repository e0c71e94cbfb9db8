/*
 * Converts a feature flag between its SQL row, its JSON form and the struct, and lists its fields
 * for text and hash. The two forms differ in one name, set_by_user in SQL and setByUser in JSON,
 * so each has its own reading code.
 */
#include "ui/quillane/database/feature_flag.h"

#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

// The values fill the struct by position, so their order must follow the declaration; swapping
// name and description would still compile.
FeatureFlag FeatureFlag::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.text("key"), r.text("name"), r.text("description"), r.boolean("value"), r.boolean("set_by_user")};
}

FeatureFlag FeatureFlag::fromJson(const kit::Json& json) {
    const JsonReader r(json);
    return {r.text("key"), r.text("name"), r.text("description"), r.boolean("value"), r.boolean("setByUser")};
}

Companion::ColumnValues FeatureFlag::toColumns() const {
    return ColumnWriter()
        .add(u"key"_s, key)
        .add(u"name"_s, name)
        .add(u"description"_s, description)
        .add(u"value"_s, value)
        .add(u"set_by_user"_s, setByUser)
        .take();
}

// The keys must match those fromJson asks for, not the column names.
kit::Json FeatureFlag::toJson() const {
    return kit::Json{{"key", key}, {"name", name}, {"description", description}, {"value", value}, {"setByUser", setByUser}};
}

const std::tuple featureFlagFields{QUILLANE_ROW_FIELD(FeatureFlag, key),
                                   QUILLANE_ROW_FIELD(FeatureFlag, name),
                                   QUILLANE_ROW_FIELD(FeatureFlag, description),
                                   QUILLANE_ROW_FIELD(FeatureFlag, value),
                                   QUILLANE_ROW_FIELD(FeatureFlag, setByUser)};
QUILLANE_ROW_VALUE_BEHAVIOUR(FeatureFlag, featureFlagFields)

}  // namespace quillane
