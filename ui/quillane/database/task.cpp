#include "ui/quillane/database/task.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

template <typename T, typename F>
kit::Json optionalJson(const std::optional<T>& value, F&& convert) {
    if (!value) return nullptr;
    return convert(*value);
}


}  // namespace

// A row's columns and its JSON form are read alike: the readers differ only in where a value
// comes from.
template <typename Reader>
Task readTask(const Reader& r) {
    Task t;
    readOwnedIdentity(r, t);
    t.title = r.text("title");
    t.inceptionAt = r.dateTime("inception_at");
    t.updatedAt = r.dateTime("updated_at");
    t.completedAt = r.dateTimeOrNull("completed_at");
    t.dueDate = r.localDateOrNull("due_date");
    t.dueDateWithTime = r.utcDateTimeOrNull("due_date_with_time");
    t.reminderOffsetInMinutes = r.integerOrNull("reminder_offset_in_minutes");
    if (auto json = r.jsonOrNull("repetition")) t.repetition = taskRepetitionFromJson(*json);
    t.deletedAt = r.dateTimeOrNull("deleted_at");
    t.archivedAt = r.dateTimeOrNull("archived_at");
    t.assigneeId = r.textOrNull("assignee_id");
    t.externalSourceSourceAppId = r.textOrNull("external_source_source_app_id");
    if (auto json = r.jsonOrNull("external_source")) t.externalSource = externalSourceFromJson(*json);
    t.isSeen = r.booleanOrNull("is_seen");
    t.subscribed = r.booleanOrNull("subscribed");
    t.hasCompleteAccessInformation = r.booleanOrNull("has_complete_access_information");
    return t;
}

Task Task::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTask(RowReader(row, prefix)); }

Companion::ColumnValues Task::toColumns() const {
    ColumnWriter w;
    w.add(u"id"_s, id).addOptional(u"sequence_id"_s, sequenceId).add(u"owner_id"_s, ownerId);
    w.add(u"owner_type"_s, converters::ownerTypeName(ownerType)).add(u"author_id"_s, authorId).add(u"title"_s, title);
    w.addDateTime(u"inception_at"_s, inceptionAt).addDateTime(u"updated_at"_s, updatedAt);
    w.addOptionalDateTime(u"completed_at"_s, completedAt);
    w.addOptional(u"due_date"_s, zyn::NullableLocalDateTypeConverter::toSql(dueDate));
    w.addOptional(u"due_date_with_time"_s, zyn::NullableUtcDateTimeTypeConverter::toSql(dueDateWithTime));
    w.addOptional(u"reminder_offset_in_minutes"_s, reminderOffsetInMinutes);
    if (repetition) w.add(u"repetition"_s, kit::dumpJsonText(taskRepetitionToJson(*repetition)));
    w.addOptionalDateTime(u"deleted_at"_s, deletedAt).addOptionalDateTime(u"archived_at"_s, archivedAt);
    w.addOptional(u"assignee_id"_s, assigneeId).addOptional(u"external_source_source_app_id"_s, externalSourceSourceAppId);
    if (externalSource) w.add(u"external_source"_s, kit::dumpJsonText(externalSourceToJson(*externalSource)));
    w.addOptional(u"is_seen"_s, isSeen).addOptional(u"subscribed"_s, subscribed);
    w.addOptional(u"has_complete_access_information"_s, hasCompleteAccessInformation);
    return w.take();
}

Companion Task::toCompanion() const { return Companion::of(QStringLiteral("tasks"), toColumns()); }

kit::Json Task::toJson() const {
    return kit::Json{
        {"id", id},
        {"sequence_id", rowjson::optional(sequenceId)},
        {"owner_id", ownerId},
        {"owner_type", converters::ownerTypeName(ownerType)},
        {"author_id", authorId},
        {"title", title},
        {"inception_at", rowjson::dateTime(inceptionAt)},
        {"updated_at", rowjson::dateTime(updatedAt)},
        {"completed_at", rowjson::dateTime(completedAt)},
        {"due_date", optionalJson(dueDate, [](const zyn::LocalDate& d) { return kit::Json(d.toString()); })},
        {"due_date_with_time",
         optionalJson(dueDateWithTime, [](const zyn::UtcDateTime& d) { return kit::Json(d.toIso8601String()); })},
        {"reminder_offset_in_minutes", rowjson::optional(reminderOffsetInMinutes)},
        {"repetition", optionalJson(repetition, taskRepetitionToJson)},
        {"deleted_at", rowjson::dateTime(deletedAt)},
        {"archived_at", rowjson::dateTime(archivedAt)},
        {"assignee_id", rowjson::optional(assigneeId)},
        {"external_source_source_app_id", rowjson::optional(externalSourceSourceAppId)},
        {"external_source", optionalJson(externalSource, externalSourceToJson)},
        {"is_seen", rowjson::optional(isSeen)},
        {"subscribed", rowjson::optional(subscribed)},
        {"has_complete_access_information", rowjson::optional(hasCompleteAccessInformation)},
    };
}

Task Task::fromJson(const kit::Json& json) { return readTask(JsonReader(json)); }

}  // namespace quillane
