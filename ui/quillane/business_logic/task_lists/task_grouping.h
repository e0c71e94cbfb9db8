#pragma once

// How the Inbox, Today and All tasks views order their tasks: sorted into one list of ids, or
// grouped into sections by label, list, source, assignee, author or due date. Pure functions of
// the task item models; each use case is a constant object.
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

// The identity of one section.
struct SectionId {
    QString id;

    // The section of the tasks without a key for the grouping at hand.
    static const SectionId noMatch;
    static inline const QString kNoMatchId = QStringLiteral("no-match-group");
    bool isNoMatch() const { return id == kNoMatchId; }

    // "SectionId{id: <id>}"
    QString toString() const;
    friend bool operator==(const SectionId&, const SectionId&) = default;
};

// One section of a grouped task list.
struct SectionModel {
    SectionId id;
    // Every grouping names its sections; a section may come without a name elsewhere.
    std::optional<QString> name;
    QStringList taskIds;

    // "SectionModel(id: <id>, name: <name or null>, taskIds: [<id>, ...])"
    QString toString() const;
    friend bool operator==(const SectionModel&, const SectionModel&) = default;
};

// By the lower-cased title, compared by UTF-16 code units (no collation).
struct SortTasksAlphabeticallyUseCase {
    QStringList call(const std::vector<TaskItemModel>& tasks) const;
};

// Newest first.
struct SortTasksByCreationDateUseCase {
    QStringList call(const std::vector<TaskItemModel>& tasks) const;
};

// A section per distinct label (a task with three labels stands in three sections).
struct GroupTasksByLabelUseCase {
    std::vector<SectionModel> call(const std::vector<TaskItemModel>& tasks, const QString& noMatchGroupName) const;
};

// A section per list parent; task parents do not count.
struct GroupTasksByListUseCase {
    std::vector<SectionModel> call(const std::vector<TaskItemModel>& tasks, const QString& noMatchGroupName) const;
};

// A section per source title.
struct GroupTasksBySourceUseCase {
    std::vector<SectionModel> call(const std::vector<TaskItemModel>& tasks, const QString& noMatchGroupName) const;
};

using UserDisplayName = std::function<QString(const QString& userId)>;

// A section per assignee, named by `displayName` (called once per section).
struct GroupTasksByAssigneeUseCase {
    std::vector<SectionModel> call(const std::vector<TaskItemModel>& tasks, const UserDisplayName& displayName,
                                   const QString& noMatchGroupName) const;
};

// A section per author; every task has one.
struct GroupTasksByAuthorUseCase {
    std::vector<SectionModel> call(const std::vector<TaskItemModel>& tasks, const UserDisplayName& displayName) const;
};

// A section per due-date window in calendar order (overdue ... none), the tasks in due order
// (a date-only due counts at 09:00 local time; equal dues keep the input order).
struct GroupTasksByDueDateUseCase {
    std::vector<SectionModel> call(const std::vector<TaskItemModel>& tasks) const;
};

}  // namespace quillane
