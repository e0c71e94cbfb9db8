#include "ui/quillane/database/link_rows.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

[[noreturn]] void noEnumValue(const QString& name) {
    throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No enum value with that name"));
}

}  // namespace

QString collaboratorTeamStatusName(CollaboratorTeamStatus status) {
    return status == CollaboratorTeamStatus::active ? QStringLiteral("active") : QStringLiteral("deleted");
}

CollaboratorTeamStatus collaboratorTeamStatusFromName(const QString& name) {
    if (name == QLatin1String("active")) return CollaboratorTeamStatus::active;
    if (name == QLatin1String("deleted")) return CollaboratorTeamStatus::deleted;
    noEnumValue(name);
}

QString taskAccessorTypeName(TaskAccessorType value) {
    return value == TaskAccessorType::individual ? QStringLiteral("individual") : QStringLiteral("team");
}

TaskAccessorType taskAccessorTypeFromName(const QString& name) {
    if (name == QLatin1String("individual")) return TaskAccessorType::individual;
    if (name == QLatin1String("team")) return TaskAccessorType::team;
    noEnumValue(name);
}

namespace {

template <typename Reader>
TasksSubtask readTasksSubtask(const Reader& r) {
    return {r.integer("id"), r.text("task_id"), r.text("subtask_id")};
}

template <typename Reader>
TasksLabel readTasksLabel(const Reader& r) {
    return {r.integer("id"), r.text("task_id"), r.integer("label_id")};
}

template <typename Reader>
TasksAttachment readTasksAttachment(const Reader& r) {
    return {r.integer("id"), r.text("task_id"), r.text("attachment_id")};
}

template <typename Reader>
TaskAccessEntry readTaskAccessEntry(const Reader& r) {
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
    return {r.text("team_id"), r.text("user_id"), r.booleanOrNull("invite_accepted")};
}

template <typename Reader>
CollaboratorTeam readCollaboratorTeam(const Reader& r) {
    return {r.text("id"), r.text("name"), collaboratorTeamStatusFromName(r.text("status")), r.text("avatar_url")};
}

}  // namespace

TasksSubtask TasksSubtask::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTasksSubtask(RowReader(row, prefix)); }
TasksSubtask TasksSubtask::fromJson(const kit::Json& json) { return readTasksSubtask(JsonReader(json)); }
Companion::ColumnValues TasksSubtask::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"task_id"_s, taskId).add(u"subtask_id"_s, subtaskId)
        .take();
}
kit::Json TasksSubtask::toJson() const {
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
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"task_id"_s, taskId)
        .add(u"accessor_id"_s, accessorId)
        .add(u"accessor_type"_s, taskAccessorTypeName(accessorType))
        .add(u"ref_count"_s, refCount)
        .take();
}
kit::Json TaskAccessEntry::toJson() const {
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
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"document_id"_s, documentId)
        .add(u"user_id"_s, userId)
        .add(u"inviter_id"_s, inviterId)
        .addDateTime(u"invited_at"_s, invitedAt)
        .take();
}
kit::Json DocumentsSubscriber::toJson() const {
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
    return ColumnWriter()
        .add(u"team_id"_s, teamId).add(u"user_id"_s, userId).addOptional(u"invite_accepted"_s, inviteAccepted)
        .take();
}
kit::Json TeamsUser::toJson() const {
    return {{"team_id", teamId}, {"user_id", userId}, {"invite_accepted", zynDatabaseJson.toJson(inviteAccepted)}};
}

CollaboratorTeam CollaboratorTeam::fromRow(const kit::SqlRow& row, const QString& prefix) { return readCollaboratorTeam(RowReader(row, prefix)); }
CollaboratorTeam CollaboratorTeam::fromJson(const kit::Json& json) { return readCollaboratorTeam(JsonReader(json)); }
Companion::ColumnValues CollaboratorTeam::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id).add(u"name"_s, name).add(u"status"_s, collaboratorTeamStatusName(status)).add(u"avatar_url"_s, avatarUrl)
        .take();
}
kit::Json CollaboratorTeam::toJson() const {
    return {{"id", id}, {"name", name}, {"status", zynDatabaseJson.toJson(status)}, {"avatar_url", avatarUrl}};
}

const std::tuple teamsUserFields{rowField("teamId", &TeamsUser::teamId),
                                   rowField("userId", &TeamsUser::userId),
                                   rowField("inviteAccepted", &TeamsUser::inviteAccepted)};
QString TeamsUser::toString() const { return rowText("TeamsUser", *this, teamsUserFields); }
std::size_t TeamsUser::hashCode() const { return rowHash(*this, teamsUserFields); }

const std::tuple documentsTaskFields{rowField("id", &DocumentsTask::id),
                                   rowField("documentId", &DocumentsTask::documentId),
                                   rowField("taskId", &DocumentsTask::taskId)};
QString DocumentsTask::toString() const { return rowText("DocumentsTask", *this, documentsTaskFields); }
std::size_t DocumentsTask::hashCode() const { return rowHash(*this, documentsTaskFields); }

const std::tuple documentsSubscriberFields{rowField("id", &DocumentsSubscriber::id),
                                   rowField("documentId", &DocumentsSubscriber::documentId),
                                   rowField("userId", &DocumentsSubscriber::userId),
                                   rowField("inviterId", &DocumentsSubscriber::inviterId),
                                   rowField("invitedAt", &DocumentsSubscriber::invitedAt)};
QString DocumentsSubscriber::toString() const { return rowText("DocumentsSubscriber", *this, documentsSubscriberFields); }
std::size_t DocumentsSubscriber::hashCode() const { return rowHash(*this, documentsSubscriberFields); }

const std::tuple documentsTeamFields{rowField("documentId", &DocumentsTeam::documentId),
                                   rowField("teamId", &DocumentsTeam::teamId),
                                   rowField("inviterId", &DocumentsTeam::inviterId),
                                   rowField("invitedAt", &DocumentsTeam::invitedAt)};
QString DocumentsTeam::toString() const { return rowText("DocumentsTeam", *this, documentsTeamFields); }
std::size_t DocumentsTeam::hashCode() const { return rowHash(*this, documentsTeamFields); }

const std::tuple documentsAttachmentFields{rowField("id", &DocumentsAttachment::id),
                                   rowField("documentId", &DocumentsAttachment::documentId),
                                   rowField("attachmentId", &DocumentsAttachment::attachmentId)};
QString DocumentsAttachment::toString() const { return rowText("DocumentsAttachment", *this, documentsAttachmentFields); }
std::size_t DocumentsAttachment::hashCode() const { return rowHash(*this, documentsAttachmentFields); }

const std::tuple documentsSublistFields{rowField("id", &DocumentsSublist::id),
                                   rowField("documentId", &DocumentsSublist::documentId),
                                   rowField("sublistId", &DocumentsSublist::sublistId)};
QString DocumentsSublist::toString() const { return rowText("DocumentsSublist", *this, documentsSublistFields); }
std::size_t DocumentsSublist::hashCode() const { return rowHash(*this, documentsSublistFields); }

const std::tuple collaboratorTeamFields{rowField("id", &CollaboratorTeam::id),
                                   rowField("name", &CollaboratorTeam::name),
                                   rowField("status", &CollaboratorTeam::status),
                                   rowField("avatarUrl", &CollaboratorTeam::avatarUrl)};
QString CollaboratorTeam::toString() const { return rowText("CollaboratorTeam", *this, collaboratorTeamFields); }
std::size_t CollaboratorTeam::hashCode() const { return rowHash(*this, collaboratorTeamFields); }

const std::tuple tasksSubtaskFields{rowField("id", &TasksSubtask::id),
                                   rowField("taskId", &TasksSubtask::taskId),
                                   rowField("subtaskId", &TasksSubtask::subtaskId)};
QString TasksSubtask::toString() const { return rowText("TasksSubtask", *this, tasksSubtaskFields); }
std::size_t TasksSubtask::hashCode() const { return rowHash(*this, tasksSubtaskFields); }

const std::tuple labelFields{rowField("id", &Label::id),
                                   rowField("title", &Label::title)};
QString Label::toString() const { return rowText("Label", *this, labelFields); }
std::size_t Label::hashCode() const { return rowHash(*this, labelFields); }

const std::tuple tasksLabelFields{rowField("id", &TasksLabel::id),
                                   rowField("taskId", &TasksLabel::taskId),
                                   rowField("labelId", &TasksLabel::labelId)};
QString TasksLabel::toString() const { return rowText("TasksLabel", *this, tasksLabelFields); }
std::size_t TasksLabel::hashCode() const { return rowHash(*this, tasksLabelFields); }

const std::tuple tasksAttachmentFields{rowField("id", &TasksAttachment::id),
                                   rowField("taskId", &TasksAttachment::taskId),
                                   rowField("attachmentId", &TasksAttachment::attachmentId)};
QString TasksAttachment::toString() const { return rowText("TasksAttachment", *this, tasksAttachmentFields); }
std::size_t TasksAttachment::hashCode() const { return rowHash(*this, tasksAttachmentFields); }

const std::tuple taskAccessEntryFields{rowField("id", &TaskAccessEntry::id),
                                   rowField("taskId", &TaskAccessEntry::taskId),
                                   rowField("accessorId", &TaskAccessEntry::accessorId),
                                   rowField("accessorType", &TaskAccessEntry::accessorType),
                                   rowField("refCount", &TaskAccessEntry::refCount)};
QString TaskAccessEntry::toString() const { return rowText("TaskAccessEntry", *this, taskAccessEntryFields); }
std::size_t TaskAccessEntry::hashCode() const { return rowHash(*this, taskAccessEntryFields); }

}  // namespace quillane
