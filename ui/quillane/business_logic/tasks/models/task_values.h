#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_value.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/task_values.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillane {

// The small values the tasks repository, the task events and the task models share.

// "ExternalSource(sourceAppId: <id>, title: <title>, url: <url>, userId: <userId>)"
QString externalSourceToString(const ExternalSource& value);
std::size_t externalSourceHash(const ExternalSource& value);

// The tasks table's external_source column: NULL, or the compact JSON text of the source.
struct ExternalSourceConverter {
    static kit::SqlValue toSql(const std::optional<ExternalSource>& value);
    static std::optional<ExternalSource> fromSql(const kit::SqlValue& value);
};

// "TaskAccessorType.individual"
QString taskAccessorTypeToString(TaskAccessorType type);

// The tasks_access column: the type's name; another name fails with ArgumentError.
struct TaskAccessorTypeConverter {
    static QString toSql(TaskAccessorType type) { return taskAccessorTypeName(type); }
    static TaskAccessorType fromSql(const QString& name);
};

// One user or team that can reach a task, with the reference count the repository keeps.
struct TaskAccess {
    QString taskId;
    QString accessorId;
    TaskAccessorType accessorType = TaskAccessorType::individual;
    std::int64_t refCount = 0;

    // {"taskId", "accessorId", "accessorType": "individual" | "team", "refCount"}
    kit::Json toJson() const;
    static TaskAccess fromJson(const kit::Json& json);
    // "TaskAccess{taskId: t, accessorType: TaskAccessorType.team, accessorId: a, refCount: 1}"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const TaskAccess&, const TaskAccess&) = default;
};

// What a cascading task deletion leaves alone: the ids of the deleted task's parents.
struct CascadeOptions {
    QStringList excludedUuids;

    // {"excludedUuids": [...]}; every element must be text.
    kit::Json toJson() const;
    static CascadeOptions fromJson(const kit::Json& json);
    // "CascadeOptions(excludedUuids: [a, b])"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const CascadeOptions&, const CascadeOptions&) = default;
};

// A set of label titles that keeps the order in which its titles were first added.
class TitleSet {
public:
    TitleSet() = default;
    TitleSet(std::initializer_list<QString> titles);
    // Adds the title unless it is there already; true when it was added.
    bool insert(const QString& title);
    bool contains(const QString& title) const { return titles_.contains(title); }
    bool empty() const { return titles_.isEmpty(); }
    qsizetype size() const { return titles_.size(); }
    const QStringList& titles() const { return titles_; }
    auto begin() const { return titles_.begin(); }
    auto end() const { return titles_.end(); }
    friend bool operator==(const TitleSet&, const TitleSet&) = default;

private:
    QStringList titles_;
};

// "[a, b]": the list's text form.
QString listText(const QStringList& items);

}  // namespace quillane
