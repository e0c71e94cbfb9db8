/*
 * Moves a task between its table row, its insert columns, a companion and JSON. Both reading
 * directions share one template, which fromRow runs over a RowReader and fromJson over a
 * JsonReader. Writing has two separate lists, one in toColumns and one in toJson, and their names
 * have to match those the template asks for. toCompanion only wraps the result of toColumns with
 * the table name. A new column therefore needs an entry in the template, in both writers and in
 * the field tuple, and one in copyWith if it may be replaced.
 */
#include "ui/quillane/database/task.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

// A row's columns and its JSON form are read alike: the readers differ only in where a value
// comes from.
template <typename Reader>
Task readTask(const Reader& r) {
    // Starts from the defaults in Task. The lines below set neither id, sequenceId, ownerId,
    // ownerType nor authorId, so those five rest on readOwnedIdentity.
    Task t;
    readOwnedIdentity(r, t);
    t.title = r.text("title");
    t.inceptionAt = r.dateTime("inception_at");
    t.updatedAt = r.dateTime("updated_at");
    t.completedAt = r.dateTimeOrNull("completed_at");
    t.dueDate = r.localDateOrNull("due_date");
    t.dueDateWithTime = r.utcDateTimeOrNull("due_date_with_time");
    t.reminderOffsetInMinutes = r.integerOrNull("reminder_offset_in_minutes");
    // A null leaves the field empty. A value that is there but malformed makes
    // taskRepetitionFromJson throw kit::StateError, which ends the whole read: no task without its
    // repetition comes back. external_source below works the same way.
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
    // Room for every column the row may give.
    ColumnWriter w(21);
    // The id has to stay the first entry: the insert tests give a copied column list a new id by
    // overwriting element 0.
    w.add(u"id"_s, id).addOptional(u"sequence_id"_s, sequenceId).add(u"owner_id"_s, ownerId);
    w.add(u"owner_type"_s, converters::ownerTypeName(ownerType)).add(u"author_id"_s, authorId).add(u"title"_s, title);
    w.addDateTime(u"inception_at"_s, inceptionAt).addDateTime(u"updated_at"_s, updatedAt);
    w.addOptionalDateTime(u"completed_at"_s, completedAt);
    // The two due columns are converted apart, a calendar day here and a UTC time on the next
    // line, and each is left out on its own when empty.
    w.addOptional(u"due_date"_s, zyn::NullableLocalDateTypeConverter::toSql(dueDate));
    w.addOptional(u"due_date_with_time"_s, zyn::NullableUtcDateTimeTypeConverter::toSql(dueDateWithTime));
    w.addOptional(u"reminder_offset_in_minutes"_s, reminderOffsetInMinutes);
    // Stored as JSON text in one column. WeeklyRepetition{52, 7} becomes an object with every 52,
    // dayOfWeek 7 and runtimeType "weekly". The test is for presence, so a task without a
    // repetition gives no such column.
    if (repetition) w.add(u"repetition"_s, kit::dumpJsonText(taskRepetitionToJson(*repetition)));
    w.addOptionalDateTime(u"deleted_at"_s, deletedAt).addOptionalDateTime(u"archived_at"_s, archivedAt);
    w.addOptional(u"assignee_id"_s, assigneeId).addOptional(u"external_source_source_app_id"_s, externalSourceSourceAppId);
    if (externalSource) w.add(u"external_source"_s, kit::dumpJsonText(externalSourceToJson(*externalSource)));
    w.addOptional(u"is_seen"_s, isSeen).addOptional(u"subscribed"_s, subscribed);
    w.addOptional(u"has_complete_access_information"_s, hasCompleteAccessInformation);
    return w.take();
}

Companion Task::toCompanion() const { return Companion::of(QStringLiteral("tasks"), toColumns()); }

// Unlike toColumns, nothing is skipped here: a task with no optional value set still gives all 21
// keys, where toColumns gives 7 columns. Repetition and external source are handed over as values,
// not as JSON text made beforehand.
kit::Json Task::toJson() const {
    return kit::Json{
        {"id", id},
        {"sequence_id", zynDatabaseJson.toJson(sequenceId)},
        {"owner_id", ownerId},
        {"owner_type", zynDatabaseJson.toJson(ownerType)},
        {"author_id", authorId},
        {"title", title},
        {"inception_at", zynDatabaseJson.toJson(inceptionAt)},
        {"updated_at", zynDatabaseJson.toJson(updatedAt)},
        {"completed_at", zynDatabaseJson.toJson(completedAt)},
        {"due_date", zynDatabaseJson.toJson(dueDate)},
        {"due_date_with_time", zynDatabaseJson.toJson(dueDateWithTime)},
        {"reminder_offset_in_minutes", zynDatabaseJson.toJson(reminderOffsetInMinutes)},
        {"repetition", zynDatabaseJson.toJson(repetition)},
        {"deleted_at", zynDatabaseJson.toJson(deletedAt)},
        {"archived_at", zynDatabaseJson.toJson(archivedAt)},
        {"assignee_id", zynDatabaseJson.toJson(assigneeId)},
        {"external_source_source_app_id", zynDatabaseJson.toJson(externalSourceSourceAppId)},
        {"external_source", zynDatabaseJson.toJson(externalSource)},
        {"is_seen", zynDatabaseJson.toJson(isSeen)},
        {"subscribed", zynDatabaseJson.toJson(subscribed)},
        {"has_complete_access_information", zynDatabaseJson.toJson(hasCompleteAccessInformation)},
    };
}

Task Task::fromJson(const kit::Json& json) { return readTask(JsonReader(json)); }

// The list that the macro after it builds the row's value behaviour from; the order here is the
// field order toString promises. The defaulted == takes in a new member of Task by itself, but
// this tuple does not, so the member has to be added by hand.
const std::tuple taskFields{QUILLANE_ROW_FIELD(Task, id),
                                   QUILLANE_ROW_FIELD(Task, sequenceId),
                                   QUILLANE_ROW_FIELD(Task, ownerId),
                                   QUILLANE_ROW_FIELD(Task, ownerType),
                                   QUILLANE_ROW_FIELD(Task, authorId),
                                   QUILLANE_ROW_FIELD(Task, title),
                                   QUILLANE_ROW_FIELD(Task, inceptionAt),
                                   QUILLANE_ROW_FIELD(Task, updatedAt),
                                   QUILLANE_ROW_FIELD(Task, completedAt),
                                   QUILLANE_ROW_FIELD(Task, dueDate),
                                   QUILLANE_ROW_FIELD(Task, dueDateWithTime),
                                   QUILLANE_ROW_FIELD(Task, reminderOffsetInMinutes),
                                   QUILLANE_ROW_FIELD(Task, repetition),
                                   QUILLANE_ROW_FIELD(Task, deletedAt),
                                   QUILLANE_ROW_FIELD(Task, archivedAt),
                                   QUILLANE_ROW_FIELD(Task, assigneeId),
                                   QUILLANE_ROW_FIELD(Task, externalSourceSourceAppId),
                                   QUILLANE_ROW_FIELD(Task, externalSource),
                                   QUILLANE_ROW_FIELD(Task, isSeen),
                                   QUILLANE_ROW_FIELD(Task, subscribed),
                                   QUILLANE_ROW_FIELD(Task, hasCompleteAccessInformation)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Task, taskFields)

Task Task::copyWith(const Changes& changes) const {
    // Works on a copy, so five fields without an entry in Changes keep their values: id, authorId,
    // inceptionAt, externalSourceSourceAppId and hasCompleteAccessInformation. updatedAt does not
    // move by itself either; a caller that wants a new time passes it.
    auto copy = *this;
    replaceField(copy.ownerId, changes.ownerId);
    replaceField(copy.ownerType, changes.ownerType);
    replaceField(copy.title, changes.title);
    replaceField(copy.updatedAt, changes.updatedAt);
    // The four fields above cannot be empty in Task, so an empty std::optional is enough to say
    // "no change". The twelve from here on can be empty, and clearing one must differ from leaving
    // it alone, which is why their changes come as ColumnValue.
    replaceField(copy.sequenceId, changes.sequenceId);
    replaceField(copy.completedAt, changes.completedAt);
    replaceField(copy.dueDate, changes.dueDate);
    replaceField(copy.dueDateWithTime, changes.dueDateWithTime);
    replaceField(copy.reminderOffsetInMinutes, changes.reminderOffsetInMinutes);
    replaceField(copy.repetition, changes.repetition);
    replaceField(copy.deletedAt, changes.deletedAt);
    replaceField(copy.archivedAt, changes.archivedAt);
    replaceField(copy.assigneeId, changes.assigneeId);
    replaceField(copy.externalSource, changes.externalSource);
    replaceField(copy.isSeen, changes.isSeen);
    replaceField(copy.subscribed, changes.subscribed);
    return copy;
}

}  // namespace quillane
