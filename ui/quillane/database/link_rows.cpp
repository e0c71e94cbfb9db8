/*
 * Moves the link-table rows between SQL result rows, column values and JSON. Each row type has one
 * reader template listing its column names, and fromRow and fromJson call it with a RowReader or a
 * JsonReader, so both sources are read by the same names. toColumns and toJson write under those
 * names again, which is what lets a row come back equal. Enums travel as texts through pairs of
 * name functions, and dates in JSON go through the shared zynDatabaseJson. At the end, a field
 * tuple per row type feeds the macro for its value behaviour.
 */
#include "ui/quillane/database/link_rows.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_text.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

// Being noreturn, it lets the FromName functions end in a call to it without a return value. The
// error carries the rejected text.
[[noreturn]] void noEnumValue(const QString& name) {
    throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No enum value with that name"));
}

}  // namespace

// Every status but active comes out as "deleted", so a new enumerator needs its own branch here as
// well as in collaboratorTeamStatusFromName.
QString collaboratorTeamStatusName(CollaboratorTeamStatus status) {
    return status == CollaboratorTeamStatus::active ? QStringLiteral("active") : QStringLiteral("deleted");
}

// The match is exact and case-sensitive: "active" is accepted, while "Active" and an empty text
// throw kit::ArgumentError.
CollaboratorTeamStatus collaboratorTeamStatusFromName(const QString& name) {
    if (name == QLatin1String("active")) return CollaboratorTeamStatus::active;
    if (name == QLatin1String("deleted")) return CollaboratorTeamStatus::deleted;
    noEnumValue(name);
}

// These names are what the accessor_type column and the JSON hold, so changing one makes rows
// already stored unreadable by taskAccessorTypeFromName.
QString taskAccessorTypeName(TaskAccessorType value) {
    return value == TaskAccessorType::individual ? QStringLiteral("individual") : QStringLiteral("team");
}

// Inverse of taskAccessorTypeName for both enumerators. There is no fallback, so one unknown name
// makes the whole row read fail.
TaskAccessorType taskAccessorTypeFromName(const QString& name) {
    if (name == QLatin1String("individual")) return TaskAccessorType::individual;
    if (name == QLatin1String("team")) return TaskAccessorType::team;
    noEnumValue(name);
}

namespace {

template <typename Reader>
TasksSubtask readTasksSubtask(const Reader& r) {
    // The values fill the struct by position, in the order the header declares the fields. Two
    // neighbours of the same type, such as taskId and subtaskId, could be swapped here without a
    // compile error.
    return {r.integer("id"), r.text("task_id"), r.text("subtask_id")};
}

template <typename Reader>
TasksLabel readTasksLabel(const Reader& r) {
    // label_id is read as an integer, unlike the text task_id beside it, since Label ids are
    // integers.
    return {r.integer("id"), r.text("task_id"), r.integer("label_id")};
}

template <typename Reader>
TasksAttachment readTasksAttachment(const Reader& r) {
    return {r.integer("id"), r.text("task_id"), r.text("attachment_id")};
}

template <typename Reader>
TaskAccessEntry readTaskAccessEntry(const Reader& r) {
    // Braces evaluate their items from left to right, so id, task_id and accessor_id have been
    // read before an unknown accessor type can throw.
    return {r.integer("id"), r.text("task_id"), r.text("accessor_id"), taskAccessorTypeFromName(r.text("accessor_type")),
            r.integer("ref_count")};
}

template <typename Reader>
Label readLabel(const Reader& r) {
    return {r.integer("id"), r.text("title")};
}

template <typename Reader>
DocumentsTask readDocumentsTask(const Reader& r) {
    return {r.integer("id"), r.text("document_id"), r.text("task_id")};
}

template <typename Reader>
DocumentsSubscriber readDocumentsSubscriber(const Reader& r) {
    return {r.integer("id"), r.text("document_id"), r.text("user_id"), r.text("inviter_id"), r.dateTime("invited_at")};
}

template <typename Reader>
DocumentsTeam readDocumentsTeam(const Reader& r) {
    return {r.text("document_id"), r.text("team_id"), r.text("inviter_id"), r.dateTime("invited_at")};
}

template <typename Reader>
DocumentsAttachment readDocumentsAttachment(const Reader& r) {
    return {r.integer("id"), r.text("document_id"), r.text("attachment_id")};
}

template <typename Reader>
DocumentsSublist readDocumentsSublist(const Reader& r) {
    return {r.integer("id"), r.text("document_id"), r.text("sublist_id")};
}

template <typename Reader>
TeamsUser readTeamsUser(const Reader& r) {
    // The answer has three states: no value, false and true. Reading null as false would make ==
    // treat the two alike and lose the difference on the next write.
    return {r.text("team_id"), r.text("user_id"), r.booleanOrNull("invite_accepted")};
}

template <typename Reader>
CollaboratorTeam readCollaboratorTeam(const Reader& r) {
    // The id is a text here, and status passes through the strict name lookup, so a row with a
    // status other than active or deleted fails to read.
    return {r.text("id"), r.text("name"), collaboratorTeamStatusFromName(r.text("status")), r.text("avatar_url")};
}

}  // namespace

// Only the row form takes a prefix, empty by default; the JSON form uses the bare keys.
TasksSubtask TasksSubtask::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTasksSubtask(RowReader(row, prefix)); }
TasksSubtask TasksSubtask::fromJson(const kit::Json& json) { return readTasksSubtask(JsonReader(json)); }
Companion::ColumnValues TasksSubtask::toColumns() const {
    // Column names must stay equal to those in readTasksSubtask, or a written row can't be read
    // back. The add calls chain on one temporary writer, and take hands out the collected values
    // at the end.
    return ColumnWriter()
        .add(u"id"_s, id).add(u"task_id"_s, taskId).add(u"subtask_id"_s, subtaskId)
        .take();
}
kit::Json TasksSubtask::toJson() const {
    // A braced list whose items are all pairs starting with a text becomes a JSON object, not an
    // array, so each entry needs its key first.
    return {{"id", id}, {"task_id", taskId}, {"subtask_id", subtaskId}};
}

TasksLabel TasksLabel::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTasksLabel(RowReader(row, prefix)); }
TasksLabel TasksLabel::fromJson(const kit::Json& json) { return readTasksLabel(JsonReader(json)); }
Companion::ColumnValues TasksLabel::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"task_id"_s, taskId).add(u"label_id"_s, labelId)
        .take();
}
kit::Json TasksLabel::toJson() const {
    // label_id stays a JSON integer, as readTasksLabel asks for an integer under that key.
    return {{"id", id}, {"task_id", taskId}, {"label_id", labelId}};
}

TasksAttachment TasksAttachment::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTasksAttachment(RowReader(row, prefix)); }
TasksAttachment TasksAttachment::fromJson(const kit::Json& json) { return readTasksAttachment(JsonReader(json)); }
Companion::ColumnValues TasksAttachment::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"task_id"_s, taskId).add(u"attachment_id"_s, attachmentId)
        .take();
}
kit::Json TasksAttachment::toJson() const {
    return {{"id", id}, {"task_id", taskId}, {"attachment_id", attachmentId}};
}

TaskAccessEntry TaskAccessEntry::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTaskAccessEntry(RowReader(row, prefix)); }
TaskAccessEntry TaskAccessEntry::fromJson(const kit::Json& json) { return readTaskAccessEntry(JsonReader(json)); }
Companion::ColumnValues TaskAccessEntry::toColumns() const {
    // The enum goes in as its name, since readTaskAccessEntry expects text in accessor_type. For
    // team the column gets "team".
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"task_id"_s, taskId)
        .add(u"accessor_id"_s, accessorId)
        .add(u"accessor_type"_s, taskAccessorTypeName(accessorType))
        .add(u"ref_count"_s, refCount)
        .take();
}
kit::Json TaskAccessEntry::toJson() const {
    // The name function is called directly because the serializer has no overload for this enum,
    // and its generic template would not turn it into a name.
    return {{"id", id},
            {"task_id", taskId},
            {"accessor_id", accessorId},
            {"accessor_type", taskAccessorTypeName(accessorType)},
            {"ref_count", refCount}};
}

Label Label::fromRow(const kit::SqlRow& row, const QString& prefix) { return readLabel(RowReader(row, prefix)); }
Label Label::fromJson(const kit::Json& json) { return readLabel(JsonReader(json)); }
Companion::ColumnValues Label::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"title"_s, title)
        .take();
}
kit::Json Label::toJson() const {
    return {{"id", id}, {"title", title}};
}

DocumentsTask DocumentsTask::fromRow(const kit::SqlRow& row, const QString& prefix) { return readDocumentsTask(RowReader(row, prefix)); }
DocumentsTask DocumentsTask::fromJson(const kit::Json& json) { return readDocumentsTask(JsonReader(json)); }
Companion::ColumnValues DocumentsTask::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"document_id"_s, documentId).add(u"task_id"_s, taskId)
        .take();
}
kit::Json DocumentsTask::toJson() const {
    return {{"id", id}, {"document_id", documentId}, {"task_id", taskId}};
}

DocumentsSubscriber DocumentsSubscriber::fromRow(const kit::SqlRow& row, const QString& prefix) { return readDocumentsSubscriber(RowReader(row, prefix)); }
DocumentsSubscriber DocumentsSubscriber::fromJson(const kit::Json& json) { return readDocumentsSubscriber(JsonReader(json)); }
Companion::ColumnValues DocumentsSubscriber::toColumns() const {
    // The date is the one field that does not go through plain add; addDateTime settles its stored
    // form, and the matching read is dateTime.
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"document_id"_s, documentId)
        .add(u"user_id"_s, userId)
        .add(u"inviter_id"_s, inviterId)
        .addDateTime(u"invited_at"_s, invitedAt)
        .take();
}
kit::Json DocumentsSubscriber::toJson() const {
    // The date needs an explicit conversion to the text form that the serializer's DateTime read
    // accepts; the other fields are passed as they are.
    return {{"id", id},
            {"document_id", documentId},
            {"user_id", userId},
            {"inviter_id", inviterId},
            {"invited_at", zynDatabaseJson.toJson(invitedAt)}};
}

DocumentsTeam DocumentsTeam::fromRow(const kit::SqlRow& row, const QString& prefix) { return readDocumentsTeam(RowReader(row, prefix)); }
DocumentsTeam DocumentsTeam::fromJson(const kit::Json& json) { return readDocumentsTeam(JsonReader(json)); }
Companion::ColumnValues DocumentsTeam::toColumns() const {
    return ColumnWriter()
        .add(u"document_id"_s, documentId)
        .add(u"team_id"_s, teamId)
        .add(u"inviter_id"_s, inviterId)
        .addDateTime(u"invited_at"_s, invitedAt)
        .take();
}
kit::Json DocumentsTeam::toJson() const {
    return {{"document_id", documentId}, {"team_id", teamId}, {"inviter_id", inviterId}, {"invited_at", zynDatabaseJson.toJson(invitedAt)}};
}

DocumentsAttachment DocumentsAttachment::fromRow(const kit::SqlRow& row, const QString& prefix) { return readDocumentsAttachment(RowReader(row, prefix)); }
DocumentsAttachment DocumentsAttachment::fromJson(const kit::Json& json) { return readDocumentsAttachment(JsonReader(json)); }
Companion::ColumnValues DocumentsAttachment::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"document_id"_s, documentId).add(u"attachment_id"_s, attachmentId)
        .take();
}
kit::Json DocumentsAttachment::toJson() const {
    return {{"id", id}, {"document_id", documentId}, {"attachment_id", attachmentId}};
}

DocumentsSublist DocumentsSublist::fromRow(const kit::SqlRow& row, const QString& prefix) { return readDocumentsSublist(RowReader(row, prefix)); }
DocumentsSublist DocumentsSublist::fromJson(const kit::Json& json) { return readDocumentsSublist(JsonReader(json)); }
Companion::ColumnValues DocumentsSublist::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"document_id"_s, documentId).add(u"sublist_id"_s, sublistId)
        .take();
}
kit::Json DocumentsSublist::toJson() const {
    return {{"id", id}, {"document_id", documentId}, {"sublist_id", sublistId}};
}

TeamsUser TeamsUser::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTeamsUser(RowReader(row, prefix)); }
TeamsUser TeamsUser::fromJson(const kit::Json& json) { return readTeamsUser(JsonReader(json)); }
Companion::ColumnValues TeamsUser::toColumns() const {
    // addOptional takes the std::optional itself, so the case without a value is left to the
    // writer rather than decided here.
    return ColumnWriter()
        .add(u"team_id"_s, teamId).add(u"user_id"_s, userId).addOptional(u"invite_accepted"_s, inviteAccepted)
        .take();
}
kit::Json TeamsUser::toJson() const {
    // The key is written even without a value: the serializer's optional overload gives null, and
    // a held bool goes on to its generic overload. So null, false and true stay three different
    // results.
    return {{"team_id", teamId}, {"user_id", userId}, {"invite_accepted", zynDatabaseJson.toJson(inviteAccepted)}};
}

CollaboratorTeam CollaboratorTeam::fromRow(const kit::SqlRow& row, const QString& prefix) { return readCollaboratorTeam(RowReader(row, prefix)); }
CollaboratorTeam CollaboratorTeam::fromJson(const kit::Json& json) { return readCollaboratorTeam(JsonReader(json)); }
Companion::ColumnValues CollaboratorTeam::toColumns() const {
    // The status name is the same text the JSON form holds, since both come from
    // collaboratorTeamStatusName.
    return ColumnWriter()
        .add(u"id"_s, id).add(u"name"_s, name).add(u"status"_s, collaboratorTeamStatusName(status)).add(u"avatar_url"_s, avatarUrl)
        .take();
}
kit::Json CollaboratorTeam::toJson() const {
    // The non-template overload for CollaboratorTeamStatus wins over the serializer's generic one,
    // so active is written as "active" and not as a raw enum value.
    return {{"id", id}, {"name", name}, {"status", zynDatabaseJson.toJson(status)}, {"avatar_url", avatarUrl}};
}

// The tuple keeps the header's field order, which toString promises. A new member belongs here
// too, as == compares it by default and would otherwise tell apart rows whose texts look the same.
const std::tuple teamsUserFields{QUILLANE_ROW_FIELD(TeamsUser, teamId),
                                   QUILLANE_ROW_FIELD(TeamsUser, userId),
                                   QUILLANE_ROW_FIELD(TeamsUser, inviteAccepted)};
QUILLANE_ROW_VALUE_BEHAVIOUR(TeamsUser, teamsUserFields)

const std::tuple documentsTaskFields{QUILLANE_ROW_FIELD(DocumentsTask, id),
                                   QUILLANE_ROW_FIELD(DocumentsTask, documentId),
                                   QUILLANE_ROW_FIELD(DocumentsTask, taskId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(DocumentsTask, documentsTaskFields)

const std::tuple documentsSubscriberFields{QUILLANE_ROW_FIELD(DocumentsSubscriber, id),
                                   QUILLANE_ROW_FIELD(DocumentsSubscriber, documentId),
                                   QUILLANE_ROW_FIELD(DocumentsSubscriber, userId),
                                   QUILLANE_ROW_FIELD(DocumentsSubscriber, inviterId),
                                   QUILLANE_ROW_FIELD(DocumentsSubscriber, invitedAt)};
QUILLANE_ROW_VALUE_BEHAVIOUR(DocumentsSubscriber, documentsSubscriberFields)

const std::tuple documentsTeamFields{QUILLANE_ROW_FIELD(DocumentsTeam, documentId),
                                   QUILLANE_ROW_FIELD(DocumentsTeam, teamId),
                                   QUILLANE_ROW_FIELD(DocumentsTeam, inviterId),
                                   QUILLANE_ROW_FIELD(DocumentsTeam, invitedAt)};
// Equality covers every field, so two rows for the same document and team but with different
// inviters are different values.
QUILLANE_ROW_VALUE_BEHAVIOUR(DocumentsTeam, documentsTeamFields)

const std::tuple documentsAttachmentFields{QUILLANE_ROW_FIELD(DocumentsAttachment, id),
                                   QUILLANE_ROW_FIELD(DocumentsAttachment, documentId),
                                   QUILLANE_ROW_FIELD(DocumentsAttachment, attachmentId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(DocumentsAttachment, documentsAttachmentFields)

const std::tuple documentsSublistFields{QUILLANE_ROW_FIELD(DocumentsSublist, id),
                                   QUILLANE_ROW_FIELD(DocumentsSublist, documentId),
                                   QUILLANE_ROW_FIELD(DocumentsSublist, sublistId)};
// The id counts in comparisons as well, so two rows joining the same document and sublist under
// ids 1 and 2 are not equal.
QUILLANE_ROW_VALUE_BEHAVIOUR(DocumentsSublist, documentsSublistFields)

const std::tuple collaboratorTeamFields{QUILLANE_ROW_FIELD(CollaboratorTeam, id),
                                   QUILLANE_ROW_FIELD(CollaboratorTeam, name),
                                   QUILLANE_ROW_FIELD(CollaboratorTeam, status),
                                   QUILLANE_ROW_FIELD(CollaboratorTeam, avatarUrl)};
// The appendRowText below reads the same tuple, so a field added to it shows up there without a
// further change.
QUILLANE_ROW_VALUE_BEHAVIOUR(CollaboratorTeam, collaboratorTeamFields)

void appendRowText(QString& out, const CollaboratorTeam& row) {
    // The text is appended, never assigned, so what out already holds stays and a team can be
    // written inside a larger text.
    out += QLatin1String("CollaboratorTeam(");
    appendRowFieldsText(out, row, collaboratorTeamFields);
    out += QLatin1Char(')');
}

const std::tuple tasksSubtaskFields{QUILLANE_ROW_FIELD(TasksSubtask, id),
                                   QUILLANE_ROW_FIELD(TasksSubtask, taskId),
                                   QUILLANE_ROW_FIELD(TasksSubtask, subtaskId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(TasksSubtask, tasksSubtaskFields)

const std::tuple labelFields{QUILLANE_ROW_FIELD(Label, id),
                                   QUILLANE_ROW_FIELD(Label, title)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Label, labelFields)

const std::tuple tasksLabelFields{QUILLANE_ROW_FIELD(TasksLabel, id),
                                   QUILLANE_ROW_FIELD(TasksLabel, taskId),
                                   QUILLANE_ROW_FIELD(TasksLabel, labelId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(TasksLabel, tasksLabelFields)

const std::tuple tasksAttachmentFields{QUILLANE_ROW_FIELD(TasksAttachment, id),
                                   QUILLANE_ROW_FIELD(TasksAttachment, taskId),
                                   QUILLANE_ROW_FIELD(TasksAttachment, attachmentId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(TasksAttachment, tasksAttachmentFields)

const std::tuple taskAccessEntryFields{QUILLANE_ROW_FIELD(TaskAccessEntry, id),
                                   QUILLANE_ROW_FIELD(TaskAccessEntry, taskId),
                                   QUILLANE_ROW_FIELD(TaskAccessEntry, accessorId),
                                   QUILLANE_ROW_FIELD(TaskAccessEntry, accessorType),
                                   QUILLANE_ROW_FIELD(TaskAccessEntry, refCount)};
// refCount is part of the value, so otherwise identical entries with counts of 1 and 2 compare
// unequal.
QUILLANE_ROW_VALUE_BEHAVIOUR(TaskAccessEntry, taskAccessEntryFields)

}  // namespace quillane
