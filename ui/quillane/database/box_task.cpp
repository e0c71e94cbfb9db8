/*
 * Maps Box and BoxTask values to and from SQL rows, column lists and JSON, and builds the
 * companions that write boxes_tasks. Rows and JSON objects are read through readers that share one
 * set of column names, so a name has to agree across the reading, toColumns and toJson code of its
 * type. The two companion functions work on slots instead: one fills a fresh companion, the other
 * changes a copy.
 */
#include "ui/quillane/database/box_task.h"

#include "kit/async/exception.h"

#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

// Works for RowReader and JsonReader alike, because both answer the same calls by name. The braces
// fill BoxTask by position, so the order of the calls has to follow the order in which the struct
// declares its fields.
template <typename Reader>
BoxTask readBoxTask(const Reader& r) {
    return {r.integer("id"), r.text("box_id"), r.text("task_id"), r.text("reason_in_box"), r.real("position")};
}

}  // namespace

Box Box::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.text("id"), r.integer("sequence_id")};
}

Companion::ColumnValues Box::toColumns() const {
    return ColumnWriter().add(u"id"_s, id).add(u"sequence_id"_s, sequenceId).take();
}

kit::Json Box::toJson() const { return kit::Json{{"id", id}, {"sequence_id", sequenceId}}; }

Box Box::fromJson(const kit::Json& json) {
    const JsonReader r(json);
    return {r.text("id"), r.integer("sequence_id")};
}

BoxTask BoxTask::fromRow(const kit::SqlRow& row, const QString& prefix) { return readBoxTask(RowReader(row, prefix)); }

BoxTask BoxTask::fromJson(const kit::Json& json) { return readBoxTask(JsonReader(json)); }

Companion::ColumnValues BoxTask::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"box_id"_s, boxId)
        .add(u"task_id"_s, taskId)
        .add(u"reason_in_box"_s, reasonInBox)
        .add(u"position"_s, position)
        .take();
}

kit::Json BoxTask::toJson() const {
    return kit::Json{{"id", id}, {"box_id", boxId}, {"task_id", taskId}, {"reason_in_box", reasonInBox}, {"position", position}};
}

Companion boxesTasksCompanionInsert(const QString& boxId, const QString& taskId, const QString& reasonInBox,
                                    std::optional<double> position) {
    auto companion = Companion::of(QStringLiteral("boxes_tasks"));
    companion.set(QStringLiteral("box_id"), boxId).set(QStringLiteral("task_id"), taskId);
    companion.set(QStringLiteral("reason_in_box"), reasonInBox);
    // The test is on the optional, not on the number: a given 0.0 makes the slot present, while no
    // position leaves it absent.
    if (position) companion.set(QStringLiteral("position"), *position);
    return companion;
}

Companion boxesTasksCompanionCopyWith(const Companion& companion, std::optional<double> position) {
    if (QLatin1String(companion.table().name) != QLatin1String("boxes_tasks")) {
        throw kit::ArgumentError(companion.className(), QStringLiteral("companion"), QStringLiteral("Not a BoxesTasksCompanion"));
    }
    auto copy = companion;
    // Without a position the slot keeps its state, so this function can't make a present position
    // absent again.
    if (position) copy.set(QStringLiteral("position"), *position);
    return copy;
}

// Fields stand in declaration order, the order toString promises. A new field of Box needs an
// entry here as well as in fromRow, toColumns, toJson and fromJson.
const std::tuple boxFields{QUILLANE_ROW_FIELD(Box, id),
                                   QUILLANE_ROW_FIELD(Box, sequenceId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Box, boxFields)

const std::tuple boxTaskFields{QUILLANE_ROW_FIELD(BoxTask, id),
                                   QUILLANE_ROW_FIELD(BoxTask, boxId),
                                   QUILLANE_ROW_FIELD(BoxTask, taskId),
                                   QUILLANE_ROW_FIELD(BoxTask, reasonInBox),
                                   QUILLANE_ROW_FIELD(BoxTask, position)};
QUILLANE_ROW_VALUE_BEHAVIOUR(BoxTask, boxTaskFields)

Box Box::copyWith(const Changes& changes) const {
    // The id is always carried over. A Box with sequenceId 3 and a change of 7 gives a copy with
    // 7; an empty Changes gives an equal copy.
    auto copy = *this;
    replaceField(copy.sequenceId, changes.sequenceId);
    return copy;
}

}  // namespace quillane
