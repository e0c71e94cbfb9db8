#include "ui/quillane/database/link_rows.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_values.h"

namespace quillane {

namespace {

[[noreturn]] void noEnumValue(const QString& name) {
    throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No enum value with that name"));
}

QString statusName(CollaboratorTeamStatus status) {
    return status == CollaboratorTeamStatus::active ? QStringLiteral("active") : QStringLiteral("deleted");
}

CollaboratorTeamStatus statusFromName(const QString& name) {
    if (name == QLatin1String("active")) return CollaboratorTeamStatus::active;
    if (name == QLatin1String("deleted")) return CollaboratorTeamStatus::deleted;
    noEnumValue(name);
}

}  // namespace

QString taskAccessorTypeName(TaskAccessorType value) {
    return value == TaskAccessorType::individual ? QStringLiteral("individual") : QStringLiteral("team");
}

TaskAccessorType taskAccessorTypeFromName(const QString& name) {
    if (name == QLatin1String("individual")) return TaskAccessorType::individual;
    if (name == QLatin1String("team")) return TaskAccessorType::team;
    noEnumValue(name);
}

TasksSubtask TasksSubtask::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("task_id"), r.text("subtask_id")};
}
kit::Json TasksSubtask::toJson() const { return {{"id", id}, {"task_id", taskId}, {"subtask_id", subtaskId}}; }

TasksLabel TasksLabel::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("task_id"), r.integer("label_id")};
}
kit::Json TasksLabel::toJson() const { return {{"id", id}, {"task_id", taskId}, {"label_id", labelId}}; }

TasksAttachment TasksAttachment::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("task_id"), r.text("attachment_id")};
}
kit::Json TasksAttachment::toJson() const { return {{"id", id}, {"task_id", taskId}, {"attachment_id", attachmentId}}; }

TaskAccessEntry TaskAccessEntry::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("task_id"), r.text("accessor_id"), taskAccessorTypeFromName(r.text("accessor_type")),
            r.integer("ref_count")};
}
kit::Json TaskAccessEntry::toJson() const {
    return {{"id", id},
            {"task_id", taskId},
            {"accessor_id", accessorId},
            {"accessor_type", taskAccessorTypeName(accessorType)},
            {"ref_count", refCount}};
}

Label Label::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("title")};
}
kit::Json Label::toJson() const { return {{"id", id}, {"title", title}}; }

DocumentsTask DocumentsTask::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("document_id"), r.text("task_id")};
}
kit::Json DocumentsTask::toJson() const { return {{"id", id}, {"document_id", documentId}, {"task_id", taskId}}; }

DocumentsSubscriber DocumentsSubscriber::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("document_id"), r.text("user_id"), r.text("inviter_id"), r.dateTime("invited_at")};
}
kit::Json DocumentsSubscriber::toJson() const {
    return {{"id", id},
            {"document_id", documentId},
            {"user_id", userId},
            {"inviter_id", inviterId},
            {"invited_at", rowjson::dateTime(invitedAt)}};
}

DocumentsTeam DocumentsTeam::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.text("document_id"), r.text("team_id"), r.text("inviter_id"), r.dateTime("invited_at")};
}
kit::Json DocumentsTeam::toJson() const {
    return {{"document_id", documentId}, {"team_id", teamId}, {"inviter_id", inviterId}, {"invited_at", rowjson::dateTime(invitedAt)}};
}

DocumentsAttachment DocumentsAttachment::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("document_id"), r.text("attachment_id")};
}
kit::Json DocumentsAttachment::toJson() const {
    return {{"id", id}, {"document_id", documentId}, {"attachment_id", attachmentId}};
}

DocumentsSublist DocumentsSublist::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.integer("id"), r.text("document_id"), r.text("sublist_id")};
}
kit::Json DocumentsSublist::toJson() const { return {{"id", id}, {"document_id", documentId}, {"sublist_id", sublistId}}; }

TeamsUser TeamsUser::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.text("team_id"), r.text("user_id"), r.booleanOrNull("invite_accepted")};
}
kit::Json TeamsUser::toJson() const {
    return {{"team_id", teamId}, {"user_id", userId}, {"invite_accepted", rowjson::optional(inviteAccepted)}};
}

CollaboratorTeam CollaboratorTeam::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.text("id"), r.text("name"), statusFromName(r.text("status")), r.text("avatar_url")};
}
kit::Json CollaboratorTeam::toJson() const {
    return {{"id", id}, {"name", name}, {"status", statusName(status)}, {"avatar_url", avatarUrl}};
}

}  // namespace quillane
