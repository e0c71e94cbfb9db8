#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>
#include <vector>

namespace quillane {

// The rows of the link tables, of labels, task access, team memberships, collaborator teams and
// source apps: read from result rows, written as column values and as JSON, and read back from
// their JSON.

struct TasksSubtask {
    std::int64_t id = 0;
    QString taskId;
    QString subtaskId;
    bool operator==(const TasksSubtask&) const = default;
    static TasksSubtask fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static TasksSubtask fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct TasksLabel {
    std::int64_t id = 0;
    QString taskId;
    std::int64_t labelId = 0;
    bool operator==(const TasksLabel&) const = default;
    static TasksLabel fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static TasksLabel fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct TasksAttachment {
    std::int64_t id = 0;
    QString taskId;
    QString attachmentId;
    bool operator==(const TasksAttachment&) const = default;
    static TasksAttachment fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static TasksAttachment fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

enum class TaskAccessorType { individual, team };
QString taskAccessorTypeName(TaskAccessorType value);
TaskAccessorType taskAccessorTypeFromName(const QString& name);

struct TaskAccessEntry {
    std::int64_t id = 0;
    QString taskId;
    QString accessorId;
    TaskAccessorType accessorType = TaskAccessorType::individual;
    std::int64_t refCount = 0;
    bool operator==(const TaskAccessEntry&) const = default;
    static TaskAccessEntry fromRow(const kit::SqlRow& row, const QString& prefix = {});
    // The accessor type by its name.
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static TaskAccessEntry fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct Label {
    std::int64_t id = 0;
    QString title;
    bool operator==(const Label&) const = default;
    static Label fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Label fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct DocumentsTask {
    std::int64_t id = 0;
    QString documentId;
    QString taskId;
    bool operator==(const DocumentsTask&) const = default;
    static DocumentsTask fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static DocumentsTask fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct DocumentsSubscriber {
    std::int64_t id = 0;
    QString documentId;
    QString userId;
    QString inviterId;
    DateTime invitedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    bool operator==(const DocumentsSubscriber&) const = default;
    static DocumentsSubscriber fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static DocumentsSubscriber fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct DocumentsTeam {
    QString documentId;
    QString teamId;
    QString inviterId;
    DateTime invitedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    bool operator==(const DocumentsTeam&) const = default;
    static DocumentsTeam fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static DocumentsTeam fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct DocumentsAttachment {
    std::int64_t id = 0;
    QString documentId;
    QString attachmentId;
    bool operator==(const DocumentsAttachment&) const = default;
    static DocumentsAttachment fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static DocumentsAttachment fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct DocumentsSublist {
    std::int64_t id = 0;
    QString documentId;
    QString sublistId;
    bool operator==(const DocumentsSublist&) const = default;
    static DocumentsSublist fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static DocumentsSublist fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

struct TeamsUser {
    QString teamId;
    QString userId;
    std::optional<bool> inviteAccepted;
    bool operator==(const TeamsUser&) const = default;
    static TeamsUser fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static TeamsUser fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

enum class CollaboratorTeamStatus { active, deleted };
QString collaboratorTeamStatusName(CollaboratorTeamStatus value);
CollaboratorTeamStatus collaboratorTeamStatusFromName(const QString& name);

struct CollaboratorTeam {
    QString id;
    QString name;
    CollaboratorTeamStatus status = CollaboratorTeamStatus::active;
    QString avatarUrl;
    bool operator==(const CollaboratorTeam&) const = default;
    static CollaboratorTeam fromRow(const kit::SqlRow& row, const QString& prefix = {});
    // The status by its name.
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static CollaboratorTeam fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
